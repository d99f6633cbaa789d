#pragma once

#include "framework/services/QZCloudAccessController.h"

#include <QMutex>
#include <atomic>

inline const QString kQZGarminConnectAccessInfoNameKey = QStringLiteral("kQZGarminConnectAccessInfoNameKey");
inline const QString kQZGarminConnectAccessInfoPasswordKey = QStringLiteral("kQZGarminConnectAccessInfoPasswordKey");
inline const QString kQZGarminConnectDownloadStateSuccessfullyRetrievedActivities =
    QStringLiteral("kQZGarminConnectDownloadStateSuccessfullyRetrievedActivities");

// The Garmin Connect client: signs in like a browser with the user's name and password at the
// single-sign-on service, exchanges the service ticket on the site, then reads the site's JSON
// services. Each activity's summary, details and splits are joined into one JSON text for the
// importer. Requests are spaced by a process-wide rate limit.
class QZGarminConnectAccessController : public QZCloudAccessController {
public:
    QZGarminConnectAccessController(qint64 downloadLimit, qint64 syncDays);

    void setAuthorizationInfo(const QVariant& info) override;
    QVariant authorizationInfo() const override;

    // Returns no earlier than 1 s after the previous call began (waiting on platform::Clock).
    static void rateLimit();
    // For tests: forgets the previous call.
    static void resetRateLimit();

    bool login_cas();
    std::optional<QString> loginTicket() const;
    std::optional<QString> downloadActivityJSONDataForActivityId(const QString& activityId, bool details, bool splits);
    std::optional<QStringList> activityChildIdsForActivityId(const QString& activityId);
    std::optional<QString> downloadActivityJSONForId(const QString& activityId);
    QStringList filterItems(const QStringList& items, const QSet<QString>& successLog) const;
    std::optional<QStringList> downloadActivityList();
    std::optional<QVariantList> downloadActivities(const QStringList& ids, QSet<QString>& successLog);
    bool doDownload() override;

    // The start of a list item as the listing reads it: "beginTimestamp", else "startTimeGMT".
    static std::optional<platform::Date> startDateOfListItem(const QVariantMap& item);

    QString loginName() const;
    void setLoginName(const QString& name);
    QString loginPassword() const;
    void setLoginPassword(const QString& password);
    bool loginFailed() const override { return m_loginFailed; }
    void setLoginFailed(bool failed) { m_loginFailed = failed; }

private:
    std::optional<QString> rateLimitedGet(const QString& url, const QList<QZURLParameter>& parameters = {});
    std::optional<QString> postLoginWithURL(const QUrl& url, const QString& formData);
    std::optional<QString> downloadActivityListJSON(qint64 start, qint64 pageSize);
    void debugDumpContentForActivityId(const QString& activityId, const QString& json, const QString& suffix) const;

    mutable QMutex m_loginMutex;
    QString m_loginName;
    QString m_loginPassword;
    std::atomic<bool> m_loginFailed = false;
};
