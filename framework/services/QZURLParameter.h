#pragma once

#include <QString>

// One name-value pair of a request.
struct QZURLParameter {
    QString name;
    QString value;

    static QZURLParameter URLParameterWithName(const QString& name, const QString& value) { return {name, value}; }

    QString URLName() const;
    QString URLValue() const;
    // "name=value", encoded or raw.
    QString URLParameter() const;
    QString parameter() const;
    // By raw name only; values never take part.
    static bool compareByName(const QZURLParameter& a, const QZURLParameter& b) { return a.name < b.name; }
};

// HMAC-SHA1 in Base64, the one signature method of OAuth 1.0a requests.
struct QZHMAC_SHA1SignatureProvider {
    QString name() const { return QStringLiteral("HMAC-SHA1"); }
    QString signClearText(const QString& text, const QString& secret) const;
};
