/*
 * Links a Withings account over OAuth 2 and downloads its body measures through the base class's
 * request controller, reached via oauthCtrl. startAuthorization opens the login sheet with a fresh
 * state, and the sheet's callback value reaches concludeAuthorization half a second later, which
 * trades it for a token in performTokenRequest. needsAuthorization is also where a stored OAuth 1
 * pair is upgraded once or an expired token is refreshed. doDownload sends getmeas; QZWithingsAPI
 * turns each measure group into a dictionary, which returns through the delegate into m_history,
 * and that list is handed over when the reply status is 0.
 */
#include "framework/services/QZWithingsAccessController.h"

#include "framework/services/QZOAuthState.h"
#include "framework/services/QZServiceConfiguration.h"
#include "framework/services/QZServiceItemHelpers.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace {

// The one service name used for the base class, the URL configuration lookups and the debug file.
const QString kWithingsService = QStringLiteral("Withings");

// Login page on the "Account" host; the sheet opens it with the query that startAuthorization
// builds.
QString withingsAuthorizationPage()
{
    return QZServiceConfiguration::serviceURL(kWithingsService, QStringLiteral("Account"))
        + QStringLiteral("/oauth2_user/authorize2");
}

// Token endpoint on the "API" host, shared by the code exchange and the refresh.
QString withingsTokenEndpoint()
{
    return QZServiceConfiguration::serviceURL(kWithingsService, QStringLiteral("API")) + QStringLiteral("/oauth2/token");
}

// category and detail only go to the log; userKey is a localization key for the text the user
// sees.
struct WithingsStatusText {
    QString category;
    QString detail;
    QString userKey;
};

// Listed codes get their own detail, and any other falls back by range: positive is a service
// error, -2000 to -1000 a network error, anything else an HTTP or protocol error. For example, 301
// gives "Webservice error"/"unknown", -1500 gives "Network error"/"unknown" and -50 gives "HTTP
// error"/"unknown".
WithingsStatusText withingsStatusText(int status)
{
    const QString webservice = QStringLiteral("Webservice error");
    const QString network = QStringLiteral("Network error");
    const QString http = QStringLiteral("HTTP error");
    const QString authentication = QStringLiteral("CLOUD:WT:AuthenticationFailed");
    const QString unknown = QStringLiteral("CLOUD:WT:UnknownError");
    const QString networkKey = QStringLiteral("CLOUD:WT:NetworkError");
    const QString protocol = QStringLiteral("CLOUD:WT:ProtocolError");
    switch (status) {
    case 100: return {webservice, QStringLiteral("Authentication failed for account : wrong email/password"), authentication};
    case 250: return {webservice, QStringLiteral("Authentication failed for user : wrong user/publickey"), authentication};
    case 2555: return {webservice, QStringLiteral("Unspecified error"), unknown};
    case -1000: return {network, QStringLiteral("bad URL"), networkKey};
    case -1001: return {network, QStringLiteral("Network timeout"), networkKey};
    case -1003: return {network, QStringLiteral("Cannot find host"), networkKey};
    case -1004: return {network, QStringLiteral("Cannot connect to host"), networkKey};
    case -1005: return {network, QStringLiteral("Connection lost"), networkKey};
    case -1006: return {network, QStringLiteral("DNS Lookup error"), networkKey};
    case -1009: return {network, QStringLiteral("Not connected to internet"), networkKey};
    case -1: return {http, QStringLiteral("Reply was not a JSON message"), protocol};
    case -2:
    case -3:
    // -1 to -4 are the parse statuses of QZWithingsAPI; the last three share one text with the
    // number filled in, so -3 reads "Incorrect JSON message, error -3".
    case -4: return {http, QStringLiteral("Incorrect JSON message, error %1").arg(status), protocol};
    case -10: return {http, QStringLiteral("A mandatory JSON element was not found"), protocol};
    case -11: return {http, QStringLiteral("A mandatory JSON array was empty"), protocol};
    case -97: return {http, QStringLiteral("Internal error, WBSAPI called with incorrect initialization"), protocol};
    case -100: return {http, QStringLiteral("Generic URL error"), protocol};
    default: break;
    }
    // Reached only after the switch, so a listed code that falls inside a range, such as -1001,
    // keeps its own detail.
    if (status > 0)
        return {webservice, QStringLiteral("unknown"), unknown};
    if (status >= -2000 && status <= -1000)
        return {network, QStringLiteral("unknown"), networkKey};
    return {http, QStringLiteral("unknown"), protocol};
}

} // namespace

QZWithingsAccessController::QZWithingsAccessController(const QString& consumerKey, qint64 downloadLimit,
                                                       qint64 syncDays, const QString& consumerSecret,
                                                       QZAuthorizationAccessControllerDelegate* delegate,
                                                       const QString& callbackURLString)
    : QZCloudAccessController(kWithingsService, downloadLimit, syncDays, consumerKey, consumerSecret, delegate,
                              callbackURLString, QStringLiteral("code"))
{
    // Makes this object the sheet's delegate, so the three authorizeWindowController handlers
    // below receive its cancel and callback events. Token expiry is read from the reply's
    // "expires_in" field, flagged as relative.
    oauthAuthorizeController().setAuthorizationDelegate(this);
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.useOAuth = false;
    ctrl.expiryTokenResponseFieldName = QStringLiteral("expires_in");
    ctrl.expiryTokenIsRelative = true;
}

QZWithingsAccessController::~QZWithingsAccessController()
{
    // Drops any concludeAuthorization still queued by the callback handler, whose lambda holds
    // this pointer.
    platform::MainQueue::cancelAll(this);
}

QStringList QZWithingsAccessController::requiredCredentials() const
{
    QZOAuthRequestController& ctrl = const_cast<QZWithingsAccessController*>(this)->oauthCtrl();
    return {ctrl.consumerKey(), ctrl.consumerSecret()};
}

// ---- Login

void QZWithingsAccessController::startAuthorization()
{
    // Both hosts' cookies are cleared first, so the sheet does not start from a session kept from
    // an earlier login.
    clearCookieStorageForURLString(withingsAuthorizationPage());
    clearCookieStorageForURLString(withingsTokenEndpoint());
    const QString callback = oauthAuthorizeController().startCallbackListener();
    // Without a local callback listener the redirect could never arrive, so the login ends as
    // failed before any sheet opens.
    if (callback.isEmpty()) {
        platform::logLine(QStringLiteral("Withings: no local port for the login callback"));
        tellDelegateLoginEnded(false);
        return;
    }
    // Stored so that concludeAuthorization sends this same redirect_uri with the code, as the
    // OAuth 2 code exchange requires.
    setAuthorizationCallbackURLString(callback);
    // A fresh random state in place of a fixed one: the sheet checks it in the callback.
    const QString state = QZOAuthState::makeState();
    oauthAuthorizeController().setExpectedState(state);

    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(withingsAuthorizationPage());
    ctrl.clearUserParameters();
    ctrl.setAuthorizationCallbackURL(callback);
    // A plain GET with no OAuth 1 signing and no bearer header; the user parameters below are what
    // prepare builds into requestURL.
    ctrl.useOAuth = ctrl.useOAuthHeaderForRequest = ctrl.useCallbackURLInOAuthRequestHeader = false;
    ctrl.useHTTPPost = ctrl.useBearerAuthorizationHeaderForRequest = false;
    ctrl.setUserParameter(QStringLiteral("response_type"), QStringLiteral("code"));
    ctrl.setUserParameter(QStringLiteral("client_id"), ctrl.consumerKey());
    ctrl.setUserParameter(QStringLiteral("state"), state);
    ctrl.setUserParameter(QStringLiteral("scope"), QStringLiteral("user.metrics"));
    ctrl.setUserParameter(QStringLiteral("redirect_uri"), callback);
    ctrl.prepare();
    oauthAuthorizeController().displaySheetInWindow(sheetHost(), ctrl.requestURL());
}

bool QZWithingsAccessController::performTokenRequest(const QList<QZURLParameter>& parameters)
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    // Kept so that an incomplete answer puts the earlier token back. A failed refresh therefore
    // leaves the old token in use, while the code exchange, which clears the token first, leaves
    // none.
    const std::optional<QZOAuthToken> previous = ctrl.token();
    ctrl.setURLString(withingsTokenEndpoint());
    ctrl.clearUserParameters();
    ctrl.setAuthorizationCallbackURL(QString());
    ctrl.useOAuth = ctrl.useOAuthHeaderForRequest = ctrl.useCallbackURLInOAuthRequestHeader = false;
    ctrl.useBearerAuthorizationHeaderForRequest = false;
    ctrl.useHTTPPost = true;
    ctrl.usesJSONTokenExpiryRefreshResponse = true;
    for (const QZURLParameter& parameter : parameters)
        ctrl.setUserParameter(parameter.name, parameter.value);
    ctrl.prepare();
    const bool answered = ctrl.requestToken();
    // Cleared whatever the outcome, so the client secret, code or refresh token do not stay set on
    // the shared controller.
    ctrl.clearUserParameters();
    // Only a token with everything the authorization info needs is a success.
    const std::optional<QZOAuthToken>& token = ctrl.token();
    // For example, a reply with an access token and an expiry but no refresh token counts as a
    // failure.
    const bool complete = answered && token && !token->key().isEmpty() && !token->refreshToken().isEmpty()
        && token->expiry().has_value();
    if (!complete)
        ctrl.setToken(previous);
    return complete;
}

void QZWithingsAccessController::concludeAuthorization(const QString& code)
{
    oauthAuthorizeController().dismissSheet();
    QZOAuthRequestController& ctrl = oauthCtrl();
    // Cleared first, so a failed exchange leaves no token rather than one from an earlier account.
    ctrl.clearToken();
    const bool finished = performTokenRequest({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                               {QStringLiteral("client_id"), ctrl.consumerKey()},
                                               {QStringLiteral("client_secret"), ctrl.consumerSecret()},
                                               {QStringLiteral("code"), code},
                                               {QStringLiteral("redirect_uri"), authorizationCallbackURLString()}});
    tellDelegateLoginEnded(finished);
}

bool QZWithingsAccessController::refreshAuthorizationWithRefreshToken(const QString& refreshToken)
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    const bool success = performTokenRequest({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                              {QStringLiteral("client_id"), ctrl.consumerKey()},
                                              {QStringLiteral("client_secret"), ctrl.consumerSecret()},
                                              {QStringLiteral("refresh_token"), refreshToken}});
    // The delegate hears every outcome, including that of the OAuth 1 upgrade.
    if (QZAuthorizationAccessControllerDelegate* d = delegate())
        d->authorizationAccessControllerDidUpdateAuthorization(*this, success);
    return success;
}

bool QZWithingsAccessController::refreshAuthorization()
{
    const std::optional<QZOAuthToken>& token = oauthCtrl().token();
    // Without a token the request still goes out, carrying an empty refresh token.
    return refreshAuthorizationWithRefreshToken(token ? token->refreshToken() : QString());
}

bool QZWithingsAccessController::upgradeAuthorizationFromOauth1()
{
    // The old pair is sent as the refresh token in "key:secret" form; for example, key "k1" and
    // secret "s1" give "k1:s1".
    return refreshAuthorizationWithRefreshToken(
        QStringLiteral("%1:%2").arg(m_oldWithingsCredentials.value(kQZWithingsAccessInfoTokenKeyKey).toString(),
                                    m_oldWithingsCredentials.value(kQZWithingsAccessInfoTokenSecretKey).toString()));
}

// True means the user must log in again.
bool QZWithingsAccessController::refreshNeeded()
{
    // When the base class finds no usable authorization, only a stored OAuth 1 pair can avoid a
    // new login.
    if (QZCloudAccessController::needsAuthorization()) {
        if (m_oldWithingsCredentials.isEmpty())
            return true;
        // One attempt only, whatever its outcome.
        const bool upgraded = upgradeAuthorizationFromOauth1();
        m_oldWithingsCredentials.clear();
        return !upgraded;
    }
    const std::optional<platform::Date> expiry = oauthCtrl().token()->expiry();
    // A non-negative interval means the expiry is now or later, so no request is sent. For
    // example, an expiry 10 s ahead gives 10 and false; one 5 s ago gives -5 and a refresh, and a
    // failed refresh answers true.
    if (expiry->timeIntervalSinceDate(platform::Clock::current().now()) >= 0)
        return false;
    return !refreshAuthorization();
}

bool QZWithingsAccessController::needsAuthorization() const
{
    // Can send a refresh or upgrade request, and replace the token, before it answers.
    return const_cast<QZWithingsAccessController*>(this)->refreshNeeded();
}

void QZWithingsAccessController::setAuthorizationInfo(const QVariant& info)
{
    // A complete OAuth 2 triple sets the token and ignores any OAuth 1 pair; otherwise a pair with
    // both parts is kept for the upgrade. Info with neither changes nothing, and the current token
    // and pair stay as they are.
    const QVariantMap map = info.toMap();
    const QString accessToken = map.value(kQZNokiaWithingsAccessInfoAccessTokenKey).toString();
    const QString refreshToken = map.value(kQZNokiaWithingsAccessInfoRefreshTokenKey).toString();
    const std::optional<platform::Date> expiry =
        QZServiceItemHelpers::dateFromInfoValue(map.value(kQZNokiaWithingsAccessInfoExpiryKey));
    if (!accessToken.isEmpty() && !refreshToken.isEmpty() && expiry) {
        oauthCtrl().setToken(QZOAuthToken::tokenWithKeyRefreshToken(accessToken, refreshToken, expiry));
        return;
    }
    const QString tokenKey = map.value(kQZWithingsAccessInfoTokenKeyKey).toString();
    const QString tokenSecret = map.value(kQZWithingsAccessInfoTokenSecretKey).toString();
    if (!tokenKey.isEmpty() && !tokenSecret.isEmpty())
        m_oldWithingsCredentials = {{kQZWithingsAccessInfoTokenKeyKey, tokenKey},
                                    {kQZWithingsAccessInfoTokenSecretKey, tokenSecret}};
}

QVariant QZWithingsAccessController::authorizationInfo() const
{
    const std::optional<QZOAuthToken>& token = const_cast<QZWithingsAccessController*>(this)->oauthCtrl().token();
    // Uses the same completeness rule as the token request, so only a token that
    // setAuthorizationInfo would accept back gets stored.
    if (!token || token->key().isEmpty() || token->refreshToken().isEmpty() || !token->expiry())
        return QVariant();
    return QVariantMap{{kQZNokiaWithingsAccessInfoAccessTokenKey, token->key()},
                       {kQZNokiaWithingsAccessInfoRefreshTokenKey, token->refreshToken()},
                       {kQZNokiaWithingsAccessInfoExpiryKey, token->expiry()->toDateTime()}};
}

void QZWithingsAccessController::authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController&)
{
    // Token and parameters are cleared before the failed login is reported.
    oauthCtrl().clearToken();
    oauthCtrl().clearUserParameters();
    tellDelegateLoginEnded(false);
}

void QZWithingsAccessController::authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController&,
                                                                              const QString&, const QString& value)
{
    // The parameter name is not checked, and the value is taken as the code. The exchange runs
    // half a second later on the main queue, owned by this object so that the destructor can
    // cancel it.
    platform::MainQueue::after(0.5, [this, value] { concludeAuthorization(value); }, this);
}

void QZWithingsAccessController::authorizeWindowControllerDidNotFindParameterInCallback(
    QZOAuthAuthorizeWindowController& controller)
{
    // Dismissed here because no concludeAuthorization will run to do it.
    controller.dismissSheet();
    tellDelegateLoginEnded(false);
}

// ---- Measures

std::optional<QString> QZWithingsAccessController::getMeasurementData()
{
    // May first refresh or upgrade the token; returns none while a login is still needed.
    if (needsAuthorization())
        return std::nullopt;
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(QZServiceConfiguration::serviceURL(kWithingsService, QStringLiteral("API")) + QStringLiteral("/measure"));
    ctrl.setAuthorizationCallbackURL(QString());
    ctrl.clearUserParameters();
    ctrl.useOAuth = ctrl.useHTTPPost = ctrl.useBearerAuthorizationHeaderForRequest = false;
    // The service takes the token in the query; the engine keeps it out of every log line.
    ctrl.setUserParameter(QStringLiteral("access_token"), ctrl.token()->key());
    ctrl.setUserParameter(QStringLiteral("action"), QStringLiteral("getmeas"));
    ctrl.setUserParameter(QStringLiteral("category"), QStringLiteral("1"));
    // None on a failed request, which doDownload turns into a failed download.
    const std::optional<QString> reply = requestAPIText();
    ctrl.clearUserParameters();
    return reply;
}

void QZWithingsAccessController::importHistoryEntry(const QVariantMap& entry)
{
    // Entries without a platform::Date under "date" are dropped.
    const QVariant dateValue = entry.value(QStringLiteral("date"));
    if (dateValue.typeId() != qMetaTypeId<platform::Date>())
        return;
    const platform::Date date = dateValue.value<platform::Date>();
    // An entry exactly at the cut-off is dropped too: with cut-off t, an entry at t gives 0 and is
    // skipped, while one at t+1 s is kept.
    if (cutOffDate() && date.timeIntervalSinceDate(*cutOffDate()) <= 0)
        return;
    // m_latestEntryDate only moves forward. Entries are not checked for duplicates, so the same
    // entry passed twice is appended twice.
    if (!m_latestEntryDate || date.timeIntervalSinceDate(*m_latestEntryDate) > 0)
        m_latestEntryDate = date;
    m_history.append(entry);
}

void QZWithingsAccessController::QZWithingsAPIReceivedMeasures(QZWithingsAPI&, const QVariantMap& measures)
{
    // Called once for each measure group while parseMeasures runs.
    importHistoryEntry(measures);
}

bool QZWithingsAccessController::doDownload()
{
    // Reports the download step with zero counts before the request is sent.
    sendDownloadStepCompletedNotification(platform::localized(QStringLiteral("CLOUD:WT:DL_Data")), 0, 0);
    const std::optional<QString> reply = getMeasurementData();
    // No reply is a failure, never an empty success.
    if (!reply)
        return false;
    // The raw reply is written as withings.json before any parsing.
    QZServiceItemHelpers::writeDebugFile(kWithingsService, kWithingsService, QStringLiteral("withings.json"),
                                         reply->toUtf8());
    QZWithingsAPI api;
    // A body comes only with status 0; parseMeasures' own result does not change the outcome.
    if (const std::optional<QVariantMap> body = api.getUserMeasuresFromBody(*reply))
        api.parseMeasures(*body, this);
    // Only the status decides: a non-zero value, whether from the service or from parsing, fails
    // the download and m_history is not handed over.
    if (api.status != 0)
        return false;
    // The whole history list is handed over in one call.
    setOutputDataObjects(m_history);
    return true;
}

QString QZWithingsAccessController::printStatusToConsole(int status)
{
    // Status 0 means success: nothing is logged and the text is empty.
    if (status == 0)
        return QString();
    const WithingsStatusText text = withingsStatusText(status);
    platform::logLine(QStringLiteral("Withings Download Failed\nError: %1\nDetails: %2").arg(text.category, text.detail));
    // For example, -1001 logs "Network error" and "Network timeout" and returns the localized
    // CLOUD:WT:NetworkError text.
    return platform::localized(text.userKey);
}
