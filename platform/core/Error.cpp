/*
 * Builds error values from a domain, a code and a user-info map, and reads the localized texts
 * back out of that map by their keys.
 */
#include "platform/core/Error.h"

namespace platform {

Error::Error(QString domain, qint64 code, QVariantMap userInfo)
    : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo))
{
}

Error::Error(QString domain, qint64 code, const QString& description)
    : Error(std::move(domain), code, QVariantMap{{LocalizedDescriptionKey, description}})
{
}

QString Error::localizedDescription() const
{
    const QString description = m_userInfo.value(LocalizedDescriptionKey).toString();
    if (!description.isEmpty())
        return description;
    // With no description stored, the text is built from domain and code, e.g. domain
    // POSIXErrorDomain and code 2 give "The operation couldn't be completed. (POSIXErrorDomain
    // error 2.)".
    return QStringLiteral("The operation couldn't be completed. (%1 error %2.)").arg(m_domain).arg(m_code);
}

// An absent key yields an empty string, since an invalid QVariant converts to one.
QString Error::localizedFailureReason() const
{
    return m_userInfo.value(LocalizedFailureReasonKey).toString();
}

QString Error::localizedRecoverySuggestion() const
{
    return m_userInfo.value(LocalizedRecoverySuggestionKey).toString();
}

} // namespace platform
