/*
 * Builds and sends the services' HTTP requests from one mutable controller. A caller sets the
 * endpoint, user parameters and flags, then calls prepare, which gives the OAuth 1.0a parameters a
 * fresh timestamp and nonce and signs them over the sorted parameter list. The caller then uses
 * requestData, requestBinaryData or requestToken. These pick GET (parameters in the query, or
 * OAuth values in an Authorization header) or a form or raw POST. All of them end in
 * sendSynchronousRequest, which demands a secure connection and the body cap, logs failures with
 * secrets redacted, records status and headers, and turns any status above 399 into no value.
 * Token bodies are parsed into m_token in the format the flags select.
 */
#include "framework/services/QZOAuthRequestController.h"

#include "framework/common/StringAdditions.h"
#include "framework/services/QZLogRedaction.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <QUuid>
#include <algorithm>

namespace {

// Applied to every request this controller builds.
constexpr double requestTimeout = 30.0;
// Separates the multipart parts, so it must not occur inside any part's content.
const QByteArray multipartBoundary = "----_=_A_MIME_Part_82a931a585e477062cfbaee3db80fd9erandomStuff_=_-_-------";

// Example: [("oauth_nonce","N")] gives OAuth oauth_nonce="N". Values are inserted as given, so
// callers pass them already percent-encoded.
QString quotedPairs(const QList<QPair<QString, QString>>& pairs)
{
    QStringList parts;
    for (const auto& [name, value] : pairs)
        parts.append(name + QStringLiteral("=\"") + value + QLatin1Char('"'));
    return QStringLiteral("OAuth ") + parts.join(QStringLiteral(", "));
}

} // namespace

const QString QZOAuthRequestController::maximumResponseLengthKey = QStringLiteral("QZServicesMaximumResponseLength");

QZOAuthRequestController::QZOAuthRequestController(const QString& consumerKey, const QString& consumerSecret)
    : m_consumerKey(consumerKey), m_consumerSecret(consumerSecret)
{
    // A stored value of zero or less, including an unset key read as zero, falls back to
    // defaultMaximumResponseLength (256 MiB).
    const qint64 cap = platform::UserDefaults::standard().integerForKey(maximumResponseLengthKey);
    maximumBodyLength = cap > 0 ? cap : defaultMaximumResponseLength;
}

void QZOAuthRequestController::setUserParameter(const QString& name, const QString& value)
{
    // The first parameter with the same name keeps its position and takes the new value. Otherwise
    // the parameter is appended, so names stay unique when only this method adds them.
    for (QZURLParameter& parameter : m_userParameters)
        if (parameter.name == name) {
            parameter.value = value;
            return;
        }
    m_userParameters.append({name, value});
}

const QZURLParameter* QZOAuthRequestController::parametersNamed(const QString& name,
                                                                const QList<QZURLParameter>& parameters)
{
    // Linear search that answers the first match. The pointer points into the list and is valid
    // only while that list is unchanged.
    const auto found = std::find_if(parameters.begin(), parameters.end(),
                                    [&](const QZURLParameter& parameter) { return parameter.name == name; });
    return found == parameters.end() ? nullptr : &*found;
}

std::optional<QString> QZOAuthRequestController::valueOfOAuthParameter(const QString& name) const
{
    if (const QZURLParameter* parameter = parametersNamed(name, m_oauthParameters))
        return parameter->value;
    return std::nullopt;
}

std::optional<QString> QZOAuthRequestController::valueOfUserParameter(const QString& name) const
{
    if (const QZURLParameter* parameter = parametersNamed(name, m_userParameters))
        return parameter->value;
    return std::nullopt;
}

QList<QZURLParameter> QZOAuthRequestController::combinedParameters(bool withSignature) const
{
    QList<QZURLParameter> parameters;
    // The order is OAuth parameters, then user parameters, then the signature. The signature is
    // added only when asked for, when OAuth is on, and after sign() has given it a value.
    if (useOAuth)
        parameters = m_oauthParameters;
    parameters.append(m_userParameters);
    if (withSignature && useOAuth && !m_signatureParameter.value.isEmpty())
        parameters.append(m_signatureParameter);
    return parameters;
}

QString QZOAuthRequestController::URLParametersWithParameters(const QList<QZURLParameter>& parameters, bool encoded)
{
    if (parameters.isEmpty())
        return QString();
    QStringList texts;
    for (const QZURLParameter& parameter : parameters)
        texts.append(encoded ? parameter.URLParameter() : parameter.parameter());
    return texts.join(QLatin1Char('&'));
}

QString QZOAuthRequestController::signatureBaseString() const
{
    QList<QZURLParameter> parameters = combinedParameters(false);
    // A stable sort by name only, so entries with equal names keep their insertion order. Example:
    // GET to endpoint U with b=2 and a=1 gives "GET&" + enc(U) + "&" + enc("a=1&b=2"). The
    // signature is excluded because combinedParameters(false) leaves it out.
    std::stable_sort(parameters.begin(), parameters.end(), &QZURLParameter::compareByName);
    const QString joined = URLParametersWithParameters(parameters, true);
    return QStringLiteral("%1&%2&%3")
        .arg(useHTTPPost ? QStringLiteral("POST") : QStringLiteral("GET"), URLEncodedString(m_URLString),
             URLEncodedString(joined));
}

QString QZOAuthRequestController::signatureSecret() const
{
    if (m_token)
        return URLEncodedString(m_consumerSecret) + QLatin1Char('&') + URLEncodedString(m_token->secret());
    // Without a token the key is the encoded consumer secret followed by a bare "&", keeping the
    // consumerSecret&tokenSecret shape with an empty token part.
    return URLEncodedString(m_consumerSecret) + QLatin1Char('&');
}

void QZOAuthRequestController::sign()
{
    // Must follow fillOAuthParameters, because the base string includes the timestamp and nonce it
    // sets.
    m_signatureParameter.value = m_signatureProvider.signClearText(signatureBaseString(), signatureSecret());
}

QString QZOAuthRequestController::OAuthTimestamp() const
{
    // Whole seconds since the Unix epoch, rounded down: 1.9 s gives "1".
    return QString::number(qint64(std::floor(platform::Clock::current().now().timeIntervalSince1970())));
}

QString QZOAuthRequestController::OAuthNonce() const
{
    // A set nonce source replaces the random upper-case UUID, so a signature can be reproduced
    // from known inputs.
    if (m_nonceSource)
        return m_nonceSource();
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void QZOAuthRequestController::fillOAuthParameters()
{
    // Cleared so that preparing again replaces the list rather than growing it. The callback is
    // sent whenever it is non-null, even if empty, while oauth_token needs a non-empty token key.
    m_oauthParameters.clear();
    if (!m_authorizationCallbackURL.isNull())
        m_oauthParameters.append({QStringLiteral("oauth_callback"), m_authorizationCallbackURL});
    m_oauthParameters.append({QStringLiteral("oauth_consumer_key"), m_consumerKey});
    m_oauthParameters.append({QStringLiteral("oauth_signature_method"), m_signatureProvider.name()});
    m_oauthParameters.append({QStringLiteral("oauth_timestamp"), OAuthTimestamp()});
    m_oauthParameters.append({QStringLiteral("oauth_nonce"), OAuthNonce()});
    m_oauthParameters.append({QStringLiteral("oauth_version"), QStringLiteral("1.0")});
    if (m_token && !m_token->key().isEmpty())
        m_oauthParameters.append({QStringLiteral("oauth_token"), m_token->key()});
}

void QZOAuthRequestController::prepare()
{
    // Without OAuth there is nothing to fill or sign. With OAuth, each send needs its own prepare,
    // because the timestamp and nonce are renewed only here.
    if (!useOAuth)
        return;
    fillOAuthParameters();
    sign();
}

QString QZOAuthRequestController::requestURLParameters() const
{
    return URLParametersWithParameters(combinedParameters(true), true);
}

QString QZOAuthRequestController::requestURLStringWithParameters() const
{
    // In header mode the bare endpoint is returned with no query at all.
    if (useOAuthHeaderForRequest)
        return m_URLString;
    const QString query = requestURLParameters();
    return query.isEmpty() ? m_URLString : m_URLString + QLatin1Char('?') + query;
}

QUrl QZOAuthRequestController::requestURL() const
{
    // StrictMode makes QUrl reject a malformed address instead of repairing it.
    return QUrl(requestURLStringWithParameters(), QUrl::StrictMode);
}

void QZOAuthRequestController::setOAuthHeaderForRequest(URLRequest& request) const
{
    // Without OAuth, the bearer header carries the encoded token key, or an empty key when there
    // is no token.
    if (!useOAuth) {
        if (useBearerAuthorizationHeaderForRequest)
            request.setValueForHTTPHeaderField(
                "Bearer " + URLEncodedString(m_token ? m_token->key() : QString()).toLatin1(), "Authorization");
        return;
    }
    const auto encoded = [this](const QString& name) {
        // The signature lives in m_signatureParameter, not in m_oauthParameters, so it is looked
        // up separately. A missing name encodes as an empty value.
        if (name == m_signatureParameter.name)
            return URLEncodedString(m_signatureParameter.value);
        return URLEncodedString(valueOfOAuthParameter(name).value_or(QString()));
    };
    QList<QPair<QString, QString>> pairs;
    // oauth_token wins. oauth_callback is sent only when there is no token and the flag is set.
    // The remaining six fields follow in a fixed order.
    if (valueOfOAuthParameter(QStringLiteral("oauth_token")))
        pairs.append({QStringLiteral("oauth_token"), encoded(QStringLiteral("oauth_token"))});
    else if (useCallbackURLInOAuthRequestHeader && !m_authorizationCallbackURL.isNull())
        pairs.append({QStringLiteral("oauth_callback"), URLEncodedString(m_authorizationCallbackURL)});
    for (const char* name : {"oauth_consumer_key", "oauth_signature_method", "oauth_signature", "oauth_timestamp",
                             "oauth_nonce", "oauth_version"})
        pairs.append({QLatin1String(name), encoded(QLatin1String(name))});
    request.setValueForHTTPHeaderField(quotedPairs(pairs).toUtf8(), "Authorization");
}

URLRequest QZOAuthRequestController::prepareRequestForFetchUsingURL(const QUrl& url) const
{
    URLRequest request(url);
    request.timeoutInterval = requestTimeout;
    // OAuth, bearer and raw-token Authorization values are applied in that order. Null header
    // strings are skipped, but an empty non-null string is still sent as an empty header.
    if (useOAuthHeaderForRequest || useBearerAuthorizationHeaderForRequest)
        setOAuthHeaderForRequest(request);
    const QList<QPair<QByteArray, QString>> fields = {{"Accept", acceptHeader},   {"Cookie", cookieHeader},
                                                      {"User-Agent", userAgent},  {"Referer", referer},
                                                      {"Content-Type", contentTypeHeader}};
    for (const auto& [field, value] : fields)
        if (!value.isNull())
            request.setValueForHTTPHeaderField(value.toUtf8(), field);
    if (useTokenAsAuthorizationHeader)
        request.setValueForHTTPHeaderField(m_token ? m_token->key().toUtf8() : QByteArray(), "Authorization");
    // Both the names and the values of user headers are percent-encoded before they are set.
    for (const auto& [field, value] : userHeaders)
        request.setValueForHTTPHeaderField(URLEncodedString(value).toLatin1(), URLEncodedString(field).toLatin1());
    return request;
}

URLRequest QZOAuthRequestController::postRequestWithBody(const std::optional<QString>& body) const
{
    URLRequest request{QUrl(m_URLString)};
    request.httpMethod = "POST";
    request.timeoutInterval = requestTimeout;
    QByteArray contentType;
    // With a body, it is sent as UTF-8 under contentTypeHeader, and an empty content type sends no
    // Content-Type. Without a body, only the user parameters are form-encoded into it; the OAuth
    // values go in the header.
    if (body) {
        request.httpBody = body->toUtf8();
        contentType = contentTypeHeader.toUtf8();
    } else {
        request.httpBody = URLParametersWithParameters(m_userParameters, true).toLatin1();
        contentType = "application/x-www-form-urlencoded";
    }
    if (useOAuth)
        setOAuthHeaderForRequest(request);
    // Counts bytes after encoding, so a body of "é" gives Content-Length 2.
    request.setValueForHTTPHeaderField(QByteArray::number(request.httpBody.size()), "Content-Length");
    if (!contentType.isEmpty())
        request.setValueForHTTPHeaderField(contentType, "Content-Type");
    if (useBearerAuthorizationHeaderForRequest)
        request.setValueForHTTPHeaderField(
            "Bearer " + URLEncodedString(m_token ? m_token->key() : QString()).toLatin1(), "Authorization");
    const QList<QPair<QByteArray, QString>> fields = {
        {"Accept", acceptHeader}, {"Cookie", cookieHeader}, {"User-Agent", userAgent}, {"Referer", referer}};
    for (const auto& [field, value] : fields)
        if (!value.isNull())
            request.setValueForHTTPHeaderField(value.toUtf8(), field);
    if (!basicAuthCredentials.isNull())
        request.setValueForHTTPHeaderField("Basic " + basicAuthCredentials.toBase64(), "Authorization");
    return request;
}

URLRequest QZOAuthRequestController::multipartRequestWithData(const QByteArray& data, const QString& filename) const
{
    QByteArray body;
    for (const QZURLParameter& parameter : m_userParameters)
        body += "--" + multipartBoundary + "\nContent-Disposition: form-data; name=\"" + parameter.name.toUtf8()
            + "\"\n\n" + parameter.value.toUtf8() + '\n';
    // Each user parameter becomes its own part, then the data follows as the part named "source"
    // with the given filename. The final boundary ends with "--". No Authorization header is set
    // on this request.
    body += "--" + multipartBoundary + "\nContent-Disposition: form-data; name=\"source\"; filename=\""
        + filename.toUtf8() + "\"\n\n" + data + '\n';
    body += "--" + multipartBoundary + "--\n\n";
    URLRequest request{QUrl(m_URLString)};
    request.httpMethod = "POST";
    request.timeoutInterval = requestTimeout;
    request.httpBody = body;
    request.headerFields.append({QByteArray("Content-Transfer-Encoding"), QByteArray("8bit")});
    request.setValueForHTTPHeaderField("multipart/form-data; boundary=" + multipartBoundary, "Content-Type");
    return request;
}

std::optional<QString> QZOAuthRequestController::fetchDataUsingRequest(const URLRequest& request)
{
    URLResponse response;
    const std::optional<QByteArray> data = fetchBinaryDataUsingRequest(request, &response);
    if (!data)
        return std::nullopt;
    // decodedResponseText turns the bytes into text using the received response.
    return decodedResponseText(*data, response);
}

std::optional<QByteArray> QZOAuthRequestController::fetchBinaryDataUsingRequest(const URLRequest& request,
                                                                                URLResponse* response)
{
    return sendSynchronousRequest(request, response, false);
}

std::optional<QString> QZOAuthRequestController::fetchDataUsingGetWithURL(const QUrl& url)
{
    return fetchDataUsingRequest(prepareRequestForFetchUsingURL(url));
}

std::optional<QByteArray> QZOAuthRequestController::fetchBinaryDataUsingGetWithURL(const QUrl& url)
{
    return fetchBinaryDataUsingRequest(prepareRequestForFetchUsingURL(url));
}

std::optional<QString> QZOAuthRequestController::fetchDataUsingPostWithBody(const std::optional<QString>& body)
{
    return fetchDataUsingRequest(postRequestWithBody(body));
}

std::optional<QString> QZOAuthRequestController::fetchDataUsingPostBinaryData(const QByteArray& data,
                                                                              const QString& filename)
{
    return fetchDataUsingRequest(multipartRequestWithData(data, filename));
}

bool QZOAuthRequestController::requestToken()
{
    // Answers true for any received body, whatever the parsing left in m_token, and false only
    // when the fetch failed.
    return setTokenWithResponseBody(useHTTPPost ? fetchTokenUsingPost() : fetchTokenUsingURL(requestURL()));
}

std::optional<QString> QZOAuthRequestController::fetchTokenUsingPost()
{
    URLResponse response;
    // Marked as a token request, so login challenges may be answered and the error body is kept
    // out of the log.
    const std::optional<QByteArray> data = sendSynchronousRequest(postRequestWithBody(std::nullopt), &response, true);
    return data ? decodedResponseText(*data, response) : std::nullopt;
}

std::optional<QString> QZOAuthRequestController::fetchTokenUsingURL(const QUrl& url)
{
    URLResponse response;
    const std::optional<QByteArray> data =
        sendSynchronousRequest(prepareRequestForFetchUsingURL(url), &response, true);
    return data ? decodedResponseText(*data, response) : std::nullopt;
}

bool QZOAuthRequestController::setTokenWithResponseBody(const std::optional<QString>& body)
{
    if (!body)
        return false;
    // Checked in order: an OAuth 1 form body, then plain JSON, then JSON with expiry and refresh
    // fields. Any other case goes through the remaining form-style parser.
    if (useOAuth)
        m_token = QZOAuthToken::tokenWithHTTPOAuthResponseBody(*body);
    else if (usesJSONTokenResponse)
        m_token = QZOAuthToken::tokenWithJSONBody(*body);
    else if (usesJSONTokenExpiryRefreshResponse)
        m_token = QZOAuthToken::tokenWithJSONBody(*body, QStringLiteral("access_token"), expiryTokenResponseFieldName,
                                                  expiryTokenIsRelative, QStringLiteral("refresh_token"),
                                                  acceptTokenOnlyResponses, additionalRequiredTokenFieldname);
    else
        m_token = QZOAuthToken::tokenWithHTTPFacebookResponseBody(*body);
    return true;
}

std::optional<QString> QZOAuthRequestController::requestData()
{
    // A null HTTPPostBody sends the form-encoded user parameters. An empty non-null string is sent
    // as an empty raw body.
    if (useHTTPPost)
        return fetchDataUsingPostWithBody(HTTPPostBody.isNull() ? std::nullopt : std::optional<QString>(HTTPPostBody));
    return fetchDataUsingGetWithURL(requestURL());
}

std::optional<QByteArray> QZOAuthRequestController::requestBinaryData()
{
    // Binary data is fetched by GET only; in POST mode this answers no value without sending
    // anything.
    if (useHTTPPost)
        return std::nullopt;
    return fetchBinaryDataUsingGetWithURL(requestURL());
}

bool QZOAuthRequestController::answersLoginChallenges()
{
    // Decided at the first send and cached. Later changes to requiresLogin or to the login fields
    // no longer change the answer.
    if (!m_sessionAnswersChallenges)
        m_sessionAnswersChallenges = requiresLogin && !loginUsername.isEmpty() && !loginPassword.isEmpty();
    return *m_sessionAnswersChallenges;
}

std::optional<QByteArray> QZOAuthRequestController::sendSynchronousRequest(URLRequest request, URLResponse* response,
                                                                          bool isTokenRequest)
{
    // Set on every request, so no caller can send over an insecure connection or skip the body
    // cap.
    request.requiresSecureConnection = true;
    request.maximumBodyLength = maximumBodyLength;
    request.usesSharedCookieStore = usesSharedCookieStore;
    // Login fields answer the token endpoint's own challenge only, never a page it sends us on to.
    if (answersLoginChallenges() && isTokenRequest)
        request.basicChallengeCredentials = qMakePair(loginUsername, loginPassword);
    URLResponse received;
    platform::Error error;
    std::optional<QByteArray> data = ::sendSynchronousRequest(request, &received, &error);
    const QString shownURL = QZLogRedaction::redactedURLString(request.url, secretPathParts);
    if (data) {
        // Headers are replaced only when data arrived; after a transport failure the previous
        // response's headers remain. A 404 is logged and turns into no value, yet its headers and
        // status are kept, while a 302 passes as success.
        m_responseHeaders.clear();
        for (const auto& [field, value] : received.headerFields)
            m_responseHeaders.append({QString::fromLatin1(field), QString::fromLatin1(value)});
        if (received.statusCode > 399) {
            // Token bodies may echo what was sent; they stay out of the log.
            const QString shownBody = isTokenRequest
                ? QStringLiteral("(token response not shown)")
                : QZLogRedaction::redactedText(QString::fromUtf8(*data), request.url, secretPathParts);
            platform::logLine(
                QStringLiteral("Server Error %1 while getting URL: %2\n%3").arg(received.statusCode).arg(shownURL, shownBody));
            data.reset();
        }
    } else {
        const QString shownError = QZLogRedaction::redactedText(
            QStringLiteral("%1 %2 \"%3\"").arg(error.domain()).arg(error.code()).arg(error.localizedDescription()),
            request.url, secretPathParts);
        platform::logLine(QStringLiteral("Error while fetching URL: %1\nError: %2").arg(shownURL, shownError));
    }
    // -1 marks a failure that produced no HTTP status at all.
    m_lastHTTPResponseStatusCode = received.statusCode > 0 ? received.statusCode : -1;
    if (response)
        *response = received;
    return data;
}
