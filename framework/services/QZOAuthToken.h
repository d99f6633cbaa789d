#pragma once

#include "platform/core/Date.h"

#include <QString>
#include <optional>

// The credential a request carries: an OAuth 1.0a token with its secret, or an OAuth 2 access
// token with expiry, refresh token and one further field. A null key means no usable token;
// the parsers never fail, they answer such a token.
class QZOAuthToken {
public:
    QZOAuthToken() = default;

    static QZOAuthToken tokenWithKey(const QString& key, const QString& secret);
    static QZOAuthToken tokenWithKey(const QString& key, std::optional<platform::Date> expiry);
    static QZOAuthToken tokenWithKey(const QString& key, std::optional<platform::Date> expiry,
                                     const QString& additionalFieldValue);
    static QZOAuthToken tokenWithKeyRefreshToken(const QString& key, const QString& refreshToken,
                                                 std::optional<platform::Date> expiry);

    // A form body ("name=value&..."); the secret and expiry names may be empty (not read).
    static QZOAuthToken tokenWithHTTPResponseBody(const QString& body, const QString& keyParameter,
                                                  const QString& secretParameter, const QString& expiryParameter);
    static QZOAuthToken tokenWithHTTPOAuthResponseBody(const QString& body);
    static QZOAuthToken tokenWithHTTPFacebookResponseBody(const QString& body);
    static QZOAuthToken tokenWithJSONBody(const QString& body, const QString& keyParameter = QStringLiteral("access_token"));
    static QZOAuthToken tokenWithJSONBody(const QString& body, const QString& keyParameter, const QString& expiresParameter,
                                          bool expiresIsRelative, const QString& refreshTokenParameter,
                                          bool acceptTokenOnlyResponses, const QString& additionalRequiredTokenFieldname);

    const QString& key() const { return m_key; }
    const QString& secret() const { return m_secret; }
    const std::optional<platform::Date>& expiry() const { return m_expiry; }
    const QString& refreshToken() const { return m_refreshToken; }
    const QString& additionalFieldValue() const { return m_additionalFieldValue; }
    void setKey(const QString& key) { m_key = key; }
    void setSecret(const QString& secret) { m_secret = secret; }
    void setExpiry(std::optional<platform::Date> expiry) { m_expiry = expiry; }
    void setRefreshToken(const QString& token) { m_refreshToken = token; }
    void setAdditionalFieldValue(const QString& value) { m_additionalFieldValue = value; }

    bool operator==(const QZOAuthToken&) const = default;

private:
    QString m_key;
    QString m_secret;
    std::optional<platform::Date> m_expiry;
    QString m_refreshToken;
    QString m_additionalFieldValue;
};
