#pragma once

#include "framework/common/WebRequest.h"
#include "framework/services/QZOAuthToken.h"
#include "framework/services/QZURLParameter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The one HTTP request engine of the online services: builds blocking GET, form POST and
// multipart POST requests from an endpoint, parameters and a token, signed with OAuth 1.0a
// or authorised with a bearer token, Basic credentials or a raw token header, and obtains
// tokens. One controller serves one thread at a time.
class QZOAuthRequestController {
public:
    using HeaderList = QList<QPair<QString, QString>>;
    using NonceSource = std::function<QString()>;

    QZOAuthRequestController(const QString& consumerKey, const QString& consumerSecret);

    // Parameters.
    void clearToken() { m_token.reset(); }
    void clearUserParameters() { m_userParameters.clear(); }
    void setUserParameter(const QString& name, const QString& value);
    std::optional<QString> valueOfOAuthParameter(const QString& name) const;
    std::optional<QString> valueOfUserParameter(const QString& name) const;
    static const QZURLParameter* parametersNamed(const QString& name, const QList<QZURLParameter>& parameters);
    QList<QZURLParameter> combinedParameters(bool withSignature) const;
    // Null for an empty list.
    static QString URLParametersWithParameters(const QList<QZURLParameter>& parameters, bool encoded);

    // Signing.
    QString signatureBaseString() const;
    QString signatureSecret() const;
    void sign();
    QString OAuthTimestamp() const;
    QString OAuthNonce() const;
    void fillOAuthParameters();
    void prepare();

    // Building.
    QString requestURLParameters() const;
    QString requestURLStringWithParameters() const;
    QUrl requestURL() const;
    void setOAuthHeaderForRequest(URLRequest& request) const;
    URLRequest prepareRequestForFetchUsingURL(const QUrl& url) const;

    // Sending: every call blocks until the response is complete; nil (no value) on failure.
    std::optional<QString> fetchDataUsingRequest(const URLRequest& request);
    std::optional<QByteArray> fetchBinaryDataUsingRequest(const URLRequest& request, URLResponse* response = nullptr);
    std::optional<QString> fetchDataUsingGetWithURL(const QUrl& url);
    std::optional<QByteArray> fetchBinaryDataUsingGetWithURL(const QUrl& url);
    std::optional<QString> fetchDataUsingPostWithBody(const std::optional<QString>& body);
    std::optional<QString> fetchDataUsingPost() { return fetchDataUsingPostWithBody(std::nullopt); }
    std::optional<QString> fetchDataUsingPostBinaryData(const QByteArray& data, const QString& filename);
    URLRequest postRequestWithBody(const std::optional<QString>& body) const;
    URLRequest multipartRequestWithData(const QByteArray& data, const QString& filename) const;

    // Tokens and data.
    bool requestToken();
    std::optional<QString> fetchTokenUsingPost();
    std::optional<QString> fetchTokenUsingURL(const QUrl& url);
    bool setTokenWithResponseBody(const std::optional<QString>& body);
    std::optional<QString> requestData();
    std::optional<QByteArray> requestBinaryData();

    // Fields.
    const QString& consumerKey() const { return m_consumerKey; }
    const QString& consumerSecret() const { return m_consumerSecret; }
    const std::optional<QZOAuthToken>& token() const { return m_token; }
    void setToken(std::optional<QZOAuthToken> token) { m_token = std::move(token); }
    QString URLString() const { return m_URLString; }
    void setURLString(const QString& value) { m_URLString = value; }
    QString authorizationCallbackURL() const { return m_authorizationCallbackURL; }
    void setAuthorizationCallbackURL(const QString& value) { m_authorizationCallbackURL = value; }
    const QList<QZURLParameter>& oauthParameters() const { return m_oauthParameters; }
    const QList<QZURLParameter>& userParameters() const { return m_userParameters; }
    const QZURLParameter& signatureParameter() const { return m_signatureParameter; }
    const QZHMAC_SHA1SignatureProvider& signatureProvider() const { return m_signatureProvider; }
    void setNonceSource(NonceSource source) { m_nonceSource = std::move(source); }

    bool useHTTPPost = false;
    bool useOAuth = true;
    bool useOAuthHeaderForRequest = false;
    bool useCallbackURLInOAuthRequestHeader = false;
    bool useBearerAuthorizationHeaderForRequest = false;
    bool usesJSONTokenResponse = false;
    bool usesJSONTokenExpiryRefreshResponse = false;
    QString acceptHeader;
    QString cookieHeader;
    QString userAgent;
    QString referer;
    QString contentTypeHeader;
    bool useTokenAsAuthorizationHeader = false;
    HeaderList userHeaders;
    QString expiryTokenResponseFieldName = QStringLiteral("expires_in");
    bool expiryTokenIsRelative = true;
    bool acceptTokenOnlyResponses = false;
    QByteArray basicAuthCredentials;
    QString additionalRequiredTokenFieldname;
    QString HTTPPostBody;
    bool requiresLogin = false;
    QString loginUsername;
    QString loginPassword;
    // Requests go through the process-wide cookie store (services that log in by cookie).
    bool usesSharedCookieStore = false;
    // Bodies longer than this fail the request; set from the user default of the services.
    qint64 maximumBodyLength;
    // Path parts that carry a key (replaced in every log line).
    QStringList secretPathParts;

    const QList<QPair<QString, QString>>& responseHeaders() const { return m_responseHeaders; }
    int lastHTTPResponseStatusCode() const { return m_lastHTTPResponseStatusCode; }

    // The user default of the response cap and its value when unset.
    static const QString maximumResponseLengthKey;
    static constexpr qint64 defaultMaximumResponseLength = 256LL * 1024 * 1024;

private:
    std::optional<QByteArray> sendSynchronousRequest(URLRequest request, URLResponse* response, bool isTokenRequest);
    bool answersLoginChallenges();

    QString m_consumerKey;
    QString m_consumerSecret;
    std::optional<QZOAuthToken> m_token;
    QString m_URLString;
    QString m_authorizationCallbackURL;
    QList<QZURLParameter> m_oauthParameters;
    QList<QZURLParameter> m_userParameters;
    QZURLParameter m_signatureParameter{QStringLiteral("oauth_signature"), QString()};
    QZHMAC_SHA1SignatureProvider m_signatureProvider;
    NonceSource m_nonceSource;
    QList<QPair<QString, QString>> m_responseHeaders;
    int m_lastHTTPResponseStatusCode = 0;
    // Decided at the first send, like a session's delegate.
    std::optional<bool> m_sessionAnswersChallenges;
};
