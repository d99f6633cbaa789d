/*
 * Builds tokens from given parts or by parsing a server's token reply, either as a form body or as
 * JSON. Each parser starts from an empty token and fills only the fields it recognises, so a
 * malformed or unexpected body yields a token with a null key rather than an error. Expiry values
 * from both formats pass through one helper that turns a positive count of seconds into a date.
 */
#include "framework/services/QZOAuthToken.h"

#include "framework/common/StringAdditions.h"
#include "platform/core/Clock.h"
#include "platform/core/NumberParsing.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<platform::Date> expiryAfterSeconds(qint64 seconds, bool relative)
{
    // Zero or negative counts mean no expiry. If relative, the count is seconds from now, so 3600
    // gives one hour ahead; otherwise it is seconds since the Unix epoch.
    if (seconds <= 0)
        return std::nullopt;
    if (relative)
        return platform::Clock::current().now().addingTimeInterval(double(seconds));
    return platform::Date::fromUnixTime(double(seconds));
}

// Only objects: scalars and arrays at the top level hold no token.
std::optional<QJsonObject> tokenObject(const QString& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    // A syntax error, a top level that is not an object, or an empty object all count as no token.
    if (error.error != QJsonParseError::NoError || !document.isObject() || document.object().isEmpty())
        return std::nullopt;
    return document.object();
}

std::optional<QString> stringMember(const QJsonObject& object, const QString& name)
{
    const QJsonValue value = object.value(name);
    // Numbers, null and missing members all give nullopt, so a numeric token value is not
    // accepted.
    if (!value.isString())
        return std::nullopt;
    return value.toString(QLatin1String(""));
}

} // namespace

QZOAuthToken QZOAuthToken::tokenWithKey(const QString& key, const QString& secret)
{
    QZOAuthToken token;
    token.m_key = key;
    token.m_secret = secret;
    return token;
}

QZOAuthToken QZOAuthToken::tokenWithKey(const QString& key, std::optional<platform::Date> expiry)
{
    QZOAuthToken token;
    token.m_key = key;
    token.m_expiry = expiry;
    return token;
}

QZOAuthToken QZOAuthToken::tokenWithKey(const QString& key, std::optional<platform::Date> expiry,
                                        const QString& additionalFieldValue)
{
    QZOAuthToken token = tokenWithKey(key, expiry);
    token.m_additionalFieldValue = additionalFieldValue;
    return token;
}

QZOAuthToken QZOAuthToken::tokenWithKeyRefreshToken(const QString& key, const QString& refreshToken,
                                                    std::optional<platform::Date> expiry)
{
    QZOAuthToken token = tokenWithKey(key, expiry);
    token.m_refreshToken = refreshToken;
    return token;
}

QZOAuthToken QZOAuthToken::tokenWithHTTPResponseBody(const QString& body, const QString& keyParameter,
                                                     const QString& secretParameter, const QString& expiryParameter)
{
    QZOAuthToken token;
    // Each piece must split into exactly two parts, so "x" and "a=b=c" are skipped. A later pair
    // with the same name overwrites an earlier one.
    for (const QString& piece : body.split(QLatin1Char('&'))) {
        const QStringList pair = piece.split(QLatin1Char('='));
        if (pair.size() != 2)
            continue;
        const QString value = URLDecodedString(pair[1]);
        // The key name is tested first, so if the secret or expiry name equals it, the key takes
        // the value.
        if (pair[0] == keyParameter)
            token.m_key = value;
        else if (!secretParameter.isEmpty() && pair[0] == secretParameter)
            token.m_secret = value;
        else if (!expiryParameter.isEmpty() && pair[0] == expiryParameter)
            token.m_expiry = expiryAfterSeconds(platform::NumberParsing::longLongValue(value), true);
    }
    return token;
}

QZOAuthToken QZOAuthToken::tokenWithHTTPOAuthResponseBody(const QString& body)
{
    // OAuth 1.0a replies carry a secret but no expiry.
    return tokenWithHTTPResponseBody(body, QStringLiteral("oauth_token"), QStringLiteral("oauth_token_secret"), QString());
}

QZOAuthToken QZOAuthToken::tokenWithHTTPFacebookResponseBody(const QString& body)
{
    // No secret is read here; expiry comes from "expires".
    return tokenWithHTTPResponseBody(body, QStringLiteral("access_token"), QString(), QStringLiteral("expires"));
}

QZOAuthToken QZOAuthToken::tokenWithJSONBody(const QString& body, const QString& keyParameter)
{
    QZOAuthToken token;
    if (const std::optional<QJsonObject> object = tokenObject(body))
        token.m_key = stringMember(*object, keyParameter).value_or(QString());
    return token;
}

QZOAuthToken QZOAuthToken::tokenWithJSONBody(const QString& body, const QString& keyParameter,
                                             const QString& expiresParameter, bool expiresIsRelative,
                                             const QString& refreshTokenParameter, bool acceptTokenOnlyResponses,
                                             const QString& additionalRequiredTokenFieldname)
{
    QZOAuthToken token;
    const std::optional<QJsonObject> object = tokenObject(body);
    if (!object)
        return token;
    const std::optional<QString> access = stringMember(*object, keyParameter);
    const std::optional<QString> refresh = stringMember(*object, refreshTokenParameter);
    const QJsonValue expires = object->value(expiresParameter);
    std::optional<platform::Date> expiry;
    // Expiry may be a numeric string or a JSON number; a number is truncated toward zero, so
    // 3599.9 gives 3599. Any other type leaves no expiry.
    if (expires.isString())
        expiry = expiryAfterSeconds(platform::NumberParsing::longLongValue(expires.toString()), expiresIsRelative);
    else if (expires.isDouble())
        expiry = expiryAfterSeconds(qint64(expires.toDouble()), expiresIsRelative);
    // A full reply needs all three values. Otherwise, when allowed, an access token without a
    // refresh token is kept with whatever expiry was found, possibly none. A reply with access and
    // refresh tokens but no usable expiry leaves the key empty.
    if (access && expiry && refresh) {
        token.m_key = *access;
        token.m_expiry = expiry;
        token.m_refreshToken = *refresh;
    } else if (acceptTokenOnlyResponses && access && !refresh) {
        token.m_key = *access;
        token.m_expiry = expiry;
    }
    // The extra field is copied even when the key stayed empty. Numbers are written with 17
    // significant digits, so integral ids keep every digit; 12345 becomes "12345". Other JSON
    // types leave it empty.
    if (!additionalRequiredTokenFieldname.isEmpty() && object->contains(additionalRequiredTokenFieldname)) {
        const QJsonValue extra = object->value(additionalRequiredTokenFieldname);
        if (extra.isDouble())
            token.m_additionalFieldValue = QString::number(extra.toDouble(), 'g', 17);
        else if (extra.isString())
            token.m_additionalFieldValue = extra.toString();
    }
    return token;
}
