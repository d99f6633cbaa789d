#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

class QZWithingsAPI;

// Receives each measure group as a measure dictionary.
class QZWithingsAPIDelegate {
public:
    virtual ~QZWithingsAPIDelegate() = default;
    virtual void QZWithingsAPIReceivedMeasures(QZWithingsAPI& api, const QVariantMap& measures) = 0;
};

// Reads the Withings measure reply: its status, its body and the measure groups, each turned
// into a dictionary of "date" and the non-zero values by key ("weight", "fat", ...).
class QZWithingsAPI {
public:
    // Statuses of a reply that did not read (a service status is 0 or positive).
    static constexpr int kStatusNotJSON = -1;
    static constexpr int kStatusNotObject = -2;
    static constexpr int kStatusStatusNotNumber = -3;
    static constexpr int kStatusBodyNotObject = -4;

    // The reply's "body"; none with a malformed reply or without a body. Sets `status`.
    std::optional<QVariantMap> getBody(const QString& reply, int* status);
    // The body when the status is 0, else logged and none; the status stays in `status`.
    std::optional<QVariantMap> getUserMeasuresFromBody(const QString& reply);
    // True when every group was read; a malformed group ends the parse (groups handed over
    // before it stay handed over).
    bool parseMeasures(const QVariantMap& body, QZWithingsAPIDelegate* delegate);

    QString user_publickey;
    qint32 user_id = 0;
    qint32 status = 0;
};
