#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {

inline const QString CocoaErrorDomain = QStringLiteral("CocoaErrorDomain");
inline const QString OSStatusErrorDomain = QStringLiteral("OSStatusErrorDomain");
inline const QString POSIXErrorDomain = QStringLiteral("POSIXErrorDomain");

// Error codes that cross the document architecture.
enum ErrorCode : qint64 {
    OSStatusUnimplementedError = -4,   // an unreadable legacy file
    FileReadCorruptFileError = 259,    // missing or damaged package parts
    UserCancelledError = 3072,         // a refused (cancelled) autosave
};

inline const QString LocalizedDescriptionKey = QStringLiteral("LocalizedDescription");
inline const QString LocalizedFailureReasonKey = QStringLiteral("LocalizedFailureReason");
inline const QString LocalizedRecoverySuggestionKey = QStringLiteral("LocalizedRecoverySuggestion");
inline const QString UnderlyingErrorKey = QStringLiteral("UnderlyingError");
inline const QString FilePathErrorKey = QStringLiteral("FilePath");

// An error as a value: domain, code and user info.
class Error {
public:
    Error() = default;
    Error(QString domain, qint64 code, QVariantMap userInfo = {});
    Error(QString domain, qint64 code, const QString& description);

    const QString& domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QVariantMap& userInfo() const { return m_userInfo; }

    // The user info's description, or a generic text naming domain and code.
    QString localizedDescription() const;
    QString localizedFailureReason() const;
    QString localizedRecoverySuggestion() const;

    bool is(const QString& domain, qint64 code) const { return m_domain == domain && m_code == code; }
    bool operator==(const Error&) const = default;

private:
    QString m_domain;
    qint64 m_code = 0;
    QVariantMap m_userInfo;
};

} // namespace platform
