/*
 * Drives the Suunto App account. A browser login returns an authorization code, which is exchanged
 * at the token endpoint for a token that is refreshed when close to expiry. Workouts are listed
 * page by page and then fetched one by one as FIT data. One shared OAuth request controller is
 * reconfigured by each step (authorize page, token request, API request), so every step sets all
 * the switches it relies on rather than trusting what the previous step left behind. Login spans
 * the sheet callbacks: the sheet reports the code, a delayed main-queue call concludes it, and the
 * destructor cancels that call. Token state lives in the request controller and round-trips
 * through the authorization info map.
 */
#include "framework/services/QZSuuntoAppAccessController.h"

#include "framework/services/QZOAuthState.h"
#include "framework/services/QZServiceConfiguration.h"
#include "framework/services/QZServiceItemHelpers.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

#include <cmath>

namespace {

const QString kSuuntoAppService = QStringLiteral("Suunto App");
const QString kSuuntoAppSettingsName = QStringLiteral("SuuntoApp");
// The page size is also the stop test: a page with fewer than 50 items is the last one. For
// example, 120 workouts arrive as pages of 50, 50 and 20.
constexpr qint64 kSuuntoAppPageSize = 50;
// A token closer than this to its expiry is refreshed before a run.
constexpr double kSuuntoAppRefreshMargin = 1800.0;

// The base comes from the service configuration for one endpoint kind ("OAuth" or "API"), and the
// path is appended to it as is.
QString suuntoAppURL(const QString& endpointKind, const QString& path)
{
    return QZServiceConfiguration::serviceURL(kSuuntoAppSettingsName, endpointKind) + path;
}

QString suuntoAppAuthorizationPage()
{
    return suuntoAppURL(QStringLiteral("OAuth"), QStringLiteral("/oauth/authorize"));
}

QString suuntoAppTokenEndpoint()
{
    return suuntoAppURL(QStringLiteral("OAuth"), QStringLiteral("/oauth/token"));
}

// Only a string workoutKey counts. A summary with any other key type yields none, so filterItems
// keeps it and no FIT data is fetched for it.
std::optional<QString> suuntoAppWorkoutKey(const QVariantMap& workout)
{
    const QVariant key = workout.value(QStringLiteral("workoutKey"));
    if (key.typeId() != QMetaType::QString)
        return std::nullopt;
    return key.toString();
}

// Passes the named debug copy to the shared helper along with this client's settings name and
// service name.
void suuntoAppDump(const QString& name, const QByteArray& data)
{
    QZServiceItemHelpers::writeDebugFile(kSuuntoAppSettingsName, kSuuntoAppService, name, data);
}

} // namespace

QZSuuntoAppAccessController::QZSuuntoAppAccessController(const QString& consumerKey, qint64 downloadLimit,
                                                         qint64 syncDays, const QString& consumerSecret,
                                                         QZAuthorizationAccessControllerDelegate* delegate,
                                                         const QString& callbackURLString)
    : QZCloudAccessController(kSuuntoAppService, downloadLimit, syncDays, consumerKey, consumerSecret, delegate,
                              callbackURLString, QStringLiteral("code"))
{
    // Expiry arrives as "expires_in", a number of seconds relative to the answer, and an answer
    // carrying only a token is accepted.
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.useOAuth = false;
    ctrl.expiryTokenResponseFieldName = QStringLiteral("expires_in");
    ctrl.expiryTokenIsRelative = true;
    ctrl.acceptTokenOnlyResponses = true;
    // The engine answers the Basic challenge of token requests only (and only over https).
    ctrl.requiresLogin = true;
    // The consumer key and secret double as the Basic login name and password for the token
    // endpoint.
    ctrl.loginUsername = consumerKey;
    ctrl.loginPassword = consumerSecret;
    // Makes this object the receiver of the authorize sheet callbacks below.
    oauthAuthorizeController().setAuthorizationDelegate(this);
}

QZSuuntoAppAccessController::~QZSuuntoAppAccessController()
{
    // Drops any pending delayed concludeAuthorization queued with this object as owner, so it
    // cannot run after destruction.
    platform::MainQueue::cancelAll(this);
}

QStringList QZSuuntoAppAccessController::requiredCredentials() const
{
    // Only reads from the controller; the cast lets this const override reach the non-const
    // accessor.
    QZOAuthRequestController& ctrl = const_cast<QZSuuntoAppAccessController*>(this)->oauthCtrl();
    // Three credentials: the consumer key, the consumer secret, and the subscription key that
    // setupRequestWithPath sends with every API request.
    return {ctrl.consumerKey(), ctrl.consumerSecret(),
            QZServiceConfiguration::credential(QZServiceCredential::SuuntoSubscriptionKey)};
}

// ---- Login

void QZSuuntoAppAccessController::startAuthorization()
{
    // Cookies for both the authorize page and the token endpoint are cleared, so the sheet opens
    // without an earlier session.
    clearCookieStorageForURLString(suuntoAppAuthorizationPage());
    clearCookieStorageForURLString(suuntoAppTokenEndpoint());
    // The callback is a local listener URL. Without one no redirect could reach the app, so the
    // login ends as failed at once.
    const QString callback = oauthAuthorizeController().startCallbackListener();
    if (callback.isEmpty()) {
        platform::logLine(QStringLiteral("Suunto App: no local port for the login callback"));
        tellDelegateLoginEnded(false);
        return;
    }
    setAuthorizationCallbackURLString(callback);
    // A fresh state value for each login is handed to the authorize controller as the value
    // expected back in the callback.
    const QString state = QZOAuthState::makeState();
    oauthAuthorizeController().setExpectedState(state);

    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(suuntoAppAuthorizationPage());
    ctrl.clearUserParameters();
    // The old token and parameters are cleared, so the authorize URL carries only the four
    // code-grant parameters set below.
    ctrl.clearToken();
    ctrl.setAuthorizationCallbackURL(callback);
    // A plain GET with query parameters: no OAuth 1 signing, no POST, and no bearer header.
    ctrl.useOAuth = ctrl.useOAuthHeaderForRequest = ctrl.useCallbackURLInOAuthRequestHeader = false;
    ctrl.useHTTPPost = ctrl.usesJSONTokenResponse = ctrl.useBearerAuthorizationHeaderForRequest = false;
    ctrl.setUserParameter(QStringLiteral("response_type"), QStringLiteral("code"));
    ctrl.setUserParameter(QStringLiteral("client_id"), ctrl.consumerKey());
    ctrl.setUserParameter(QStringLiteral("redirect_uri"), callback);
    ctrl.setUserParameter(QStringLiteral("state"), state);
    // prepare builds the request URL that the sheet then opens.
    ctrl.prepare();
    oauthAuthorizeController().displaySheetInWindow(sheetHost(), ctrl.requestURL());
}

// Posts the given grant parameters to the token endpoint and keeps the answer only if it is a
// complete token. Both concludeAuthorization and refreshAuthorizationWithRefreshToken call it.
bool QZSuuntoAppAccessController::performTokenRequest(const QList<QZURLParameter>& parameters)
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    // Saved before the request so that an incomplete answer can be rolled back to it.
    const std::optional<QZOAuthToken> previous = ctrl.token();
    ctrl.setURLString(suuntoAppTokenEndpoint());
    ctrl.clearUserParameters();
    // User headers are cleared, so the subscription-key header left by setupRequestWithPath is not
    // sent to the token endpoint.
    ctrl.userHeaders.clear();
    ctrl.useOAuth = ctrl.useOAuthHeaderForRequest = ctrl.useCallbackURLInOAuthRequestHeader = false;
    ctrl.useBearerAuthorizationHeaderForRequest = ctrl.useTokenAsAuthorizationHeader = false;
    ctrl.useHTTPPost = true;
    ctrl.usesJSONTokenExpiryRefreshResponse = true;
    for (const QZURLParameter& parameter : parameters)
        ctrl.setUserParameter(parameter.name, parameter.value);
    ctrl.prepare();
    const bool answered = ctrl.requestToken();
    // Cleared straight after the request, so the code or refresh token does not stay in the
    // controller for the next request.
    ctrl.clearUserParameters();
    // Any body counts as an answer; only a token with everything the authorization info
    // needs is a success, and a useless answer keeps the token we had.
    const std::optional<QZOAuthToken>& token = ctrl.token();
    // For example, an answer with an access token and an expiry but no refresh token is not
    // complete: the previous token is restored and false is returned.
    const bool complete = answered && token && !token->key().isEmpty() && !token->refreshToken().isEmpty()
        && token->expiry().has_value();
    if (!complete)
        ctrl.setToken(previous);
    return complete;
}

void QZSuuntoAppAccessController::concludeAuthorization()
{
    oauthAuthorizeController().dismissSheet();
    // Clearing first makes the saved "previous" token inside performTokenRequest empty, so a
    // failed exchange leaves no token at all.
    oauthCtrl().clearToken();
    // OAuth 2 requires redirect_uri to repeat the callback URL used on the authorize page, which
    // startAuthorization stored.
    const bool finished = performTokenRequest({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                               {QStringLiteral("code"), m_stravaAuthorizationCode},
                                               {QStringLiteral("redirect_uri"), authorizationCallbackURLString()}});
    // The code is dropped whatever the outcome, since an OAuth 2 code can be exchanged only once.
    m_stravaAuthorizationCode.clear();
    tellDelegateLoginEnded(finished);
}

bool QZSuuntoAppAccessController::refreshAuthorizationWithRefreshToken(const QString& refreshToken)
{
    // redirect_uri is whatever callback URL the controller holds at this moment.
    const bool success = performTokenRequest({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                              {QStringLiteral("refresh_token"), refreshToken},
                                              {QStringLiteral("redirect_uri"), oauthCtrl().authorizationCallbackURL()}});
    // The delegate is told the outcome of every refresh attempt, successful or not.
    if (QZAuthorizationAccessControllerDelegate* d = delegate())
        d->authorizationAccessControllerDidUpdateAuthorization(*this, success);
    return success;
}

bool QZSuuntoAppAccessController::refreshAuthorization()
{
    const std::optional<QZOAuthToken>& token = oauthCtrl().token();
    // With no token at all, an empty refresh token is sent.
    return refreshAuthorizationWithRefreshToken(token ? token->refreshToken() : QString());
}

bool QZSuuntoAppAccessController::refreshNeeded()
{
    // When the base check already reports that authorization is needed, no refresh is tried.
    if (QZCloudAccessController::needsAuthorization())
        return true;
    const std::optional<platform::Date> expiry = oauthCtrl().token()->expiry();
    // For example, an expiry 600 s ahead is inside the 1800 s margin, so a refresh runs; an expiry
    // 7200 s ahead returns false with no request.
    if (expiry->timeIntervalSinceDate(platform::Clock::current().now()) >= kSuuntoAppRefreshMargin)
        return false;
    // A failed refresh means authorization is needed; a successful one means it is not.
    return !refreshAuthorization();
}

bool QZSuuntoAppAccessController::needsAuthorization() const
{
    return const_cast<QZSuuntoAppAccessController*>(this)->refreshNeeded();
}

void QZSuuntoAppAccessController::setAuthorizationInfo(const QVariant& info)
{
    // All three values must be present. Partial info leaves the current token untouched.
    const QVariantMap map = info.toMap();
    const QString accessToken = map.value(kQZSuuntoAppAccessInfoAccessTokenKey).toString();
    const QString refreshToken = map.value(kQZSuuntoAppAccessInfoRefreshTokenKey).toString();
    const std::optional<platform::Date> expiry =
        QZServiceItemHelpers::dateFromInfoValue(map.value(kQZSuuntoAppAccessInfoExpiryKey));
    if (!accessToken.isEmpty() && !refreshToken.isEmpty() && expiry)
        oauthCtrl().setToken(QZOAuthToken::tokenWithKeyRefreshToken(accessToken, refreshToken, expiry));
}

QVariant QZSuuntoAppAccessController::authorizationInfo() const
{
    // Mirrors the three checks of setAuthorizationInfo, so a partial token produces no info rather
    // than info that could not be restored.
    const std::optional<QZOAuthToken>& token = const_cast<QZSuuntoAppAccessController*>(this)->oauthCtrl().token();
    if (!token || token->key().isEmpty() || token->refreshToken().isEmpty() || !token->expiry())
        return QVariant();
    return QVariantMap{{kQZSuuntoAppAccessInfoAccessTokenKey, token->key()},
                       {kQZSuuntoAppAccessInfoRefreshTokenKey, token->refreshToken()},
                       {kQZSuuntoAppAccessInfoExpiryKey, token->expiry()->toDateTime()}};
}

void QZSuuntoAppAccessController::authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController&)
{
    // Discards any token and parameters left over from the authorize request.
    oauthCtrl().clearToken();
    oauthCtrl().clearUserParameters();
    tellDelegateLoginEnded(false);
}

void QZSuuntoAppAccessController::authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController&,
                                                                               const QString&, const QString& value)
{
    // The parameter name is ignored; the value is taken as the authorization code.
    m_stravaAuthorizationCode = value;
    // Concluding is deferred half a second on the main queue and tied to this object, so the
    // destructor's cancelAll drops it if the controller goes away first.
    platform::MainQueue::after(0.5, [this] { concludeAuthorization(); }, this);
}

void QZSuuntoAppAccessController::authorizeWindowControllerDidNotFindParameterInCallback(
    QZOAuthAuthorizeWindowController& controller)
{
    // With no code in the callback, the login ends as failed and the token is left as it was.
    controller.dismissSheet();
    tellDelegateLoginEnded(false);
}

// ---- Requests

void QZSuuntoAppAccessController::setupRequestWithPath(const QString& path)
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    // Every API path sits under "/v2" of the configured API base, so "/workouts" becomes the base
    // plus "/v2/workouts".
    ctrl.setURLString(suuntoAppURL(QStringLiteral("API"), QStringLiteral("/v2") + path));
    // The callback URL and parameters are wiped, so nothing from login or from an earlier page
    // leaks into this request.
    ctrl.setAuthorizationCallbackURL(QString());
    ctrl.clearUserParameters();
    ctrl.useOAuth = false;
    ctrl.useHTTPPost = false;
    ctrl.useBearerAuthorizationHeaderForRequest = false;
    ctrl.acceptHeader = QString();
    // The token itself goes into the authorization header, with the bearer option switched off.
    ctrl.useTokenAsAuthorizationHeader = true;
    // Replaces all user headers with the subscription key alone; performTokenRequest clears it
    // again before token requests.
    ctrl.userHeaders = {{QStringLiteral("Ocp-Apim-Subscription-Key"),
                         QZServiceConfiguration::credential(QZServiceCredential::SuuntoSubscriptionKey)}};
}

QString QZSuuntoAppAccessController::sinceParameter(const platform::Date& date)
{
    // For example, 12.3 s is rounded up to 13 and sent as "13000". The %.0f format prints a whole
    // number with no exponent, even for large values.
    return QString::asprintf("%.0f", std::ceil(date.timeIntervalSince1970()) * 1000.0);
}

std::optional<QVariantList> QZSuuntoAppAccessController::downloadActivitiesWithPath(
    const QString& path, qint64 page, const std::optional<platform::Date>& date)
{
    setupRequestWithPath(path);
    QZOAuthRequestController& ctrl = oauthCtrl();
    // The offset counts items, not pages: page 2 sends offset 100.
    ctrl.setUserParameter(QStringLiteral("offset"), QString::number(page * kSuuntoAppPageSize));
    ctrl.setUserParameter(QStringLiteral("limit"), QString::number(kSuuntoAppPageSize));
    if (date)
        ctrl.setUserParameter(QStringLiteral("since"), sinceParameter(*date));
    // A failed request makes this page none.
    const std::optional<QString> text = requestAPIText();
    if (!text)
        return std::nullopt;
    // The raw page is dumped before parsing. When a since date was given, the file is named after
    // it in UTC ISO form.
    suuntoAppDump(date ? QStringLiteral("activitylist-%1.json").arg(date->toDateTime().toUTC().toString(Qt::ISODate))
                       : QStringLiteral("activitylist.json"),
                  text->toUtf8());
    const std::optional<QVariantMap> answer = dictionaryFromJSONData(*text);
    const QVariant payload = answer ? answer->value(QStringLiteral("payload")) : QVariant();
    // Only a "payload" array counts. Any other shape, or text that is not a JSON object, gives
    // none.
    if (payload.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return payload.toList();
}

std::optional<QVariantList> QZSuuntoAppAccessController::downloadActivitiesForPath(
    const QString& path, const std::optional<platform::Date>& date)
{
    QVariantList all;
    // Requests pages until one fails or comes back short. With exactly 100 workouts, the third
    // request returns 0 items and the loop stops. A failure after earlier pages still returns what
    // was gathered, while a cancel discards everything.
    for (qint64 page = 0;; ++page) {
        const std::optional<QVariantList> items = downloadActivitiesWithPath(path, page, date);
        if (canceled())
            return std::nullopt;
        if (items)
            all.append(*items);
        if (!items || items->size() < kSuuntoAppPageSize)
            break;
    }
    return all;
}

std::optional<QVariantList> QZSuuntoAppAccessController::downloadActivitiesSince(const std::optional<platform::Date>& date)
{
    return downloadActivitiesForPath(QStringLiteral("/workouts"), date);
}

std::optional<QByteArray> QZSuuntoAppAccessController::downloadActivityDetailsWithWorkoutKey(const QString& workoutKey)
{
    // A key that cannot be used as one path segment is skipped before any request is made.
    const std::optional<QString> segment = QZServiceItemHelpers::pathSegment(workoutKey);
    if (!segment) {
        platform::logLine(QStringLiteral("Suunto App: workout key not usable in a request path, skipped"));
        return std::nullopt;
    }
    setupRequestWithPath(QStringLiteral("/workout/exportFit/%1").arg(*segment));
    // The FIT body comes back as binary data, or none on failure.
    const std::optional<QByteArray> data = oauthCtrl().requestBinaryData();
    // The delegate is told of a load after every attempt, with an empty value, even when the
    // download failed.
    if (QZAuthorizationAccessControllerDelegate* d = delegate())
        d->authorizationAccessControllerDidLoadData(*this, QVariant());
    return data;
}

std::optional<QByteArray> QZSuuntoAppAccessController::activityFitDataForActivitySummary(const QVariantMap& summary)
{
    const std::optional<QString> key = suuntoAppWorkoutKey(summary);
    // A summary without a string key gives none without any request.
    return key ? downloadActivityDetailsWithWorkoutKey(*key) : std::nullopt;
}

QVariantList QZSuuntoAppAccessController::filterItems(const QVariantList& items, const QSet<QString>& successLog) const
{
    QVariantList remaining = items;
    // Walking from the end lets removeAt drop items without shifting those not yet visited. Items
    // without a key are never removed.
    for (qsizetype i = remaining.size() - 1; i >= 0; --i) {
        const std::optional<QString> key = suuntoAppWorkoutKey(remaining[i].toMap());
        if (key && successLog.contains(*key))
            remaining.removeAt(i);
    }
    // For example, 10 listed workouts with 3 already in the log are reported as 10, 3 and 7.
    platform::logLine(QStringLiteral("Items available: %1; already downloaded: %2; will download: %3")
                          .arg(items.size())
                          .arg(items.size() - remaining.size())
                          .arg(remaining.size()));
    return remaining;
}

bool QZSuuntoAppAccessController::downloadActivities()
{
    // downloadListedFiles receives the state key for the success log and three callbacks: one
    // lists what to fetch, one fetches a single file, and one dumps it.
    return downloadListedFiles(
        kQZSuuntoAppDownloadStateSuccessfullyRetrievedActivities,
        [this](const QSet<QString>& successLog) -> std::optional<QVariantList> {
            // Lists workouts since the cut-off date, removes those already in the success log,
            // then caps the rest with limitDownloadedItems.
            const std::optional<QVariantList> listed = downloadActivitiesSince(cutOffDate());
            return listed ? std::optional(limitDownloadedItems(filterItems(*listed, successLog))) : std::nullopt;
        },
        [this](const QVariantMap& summary) {
            // Pairs the workout key with its FIT data. The dump callback below names its file
            // after that key plus ".fit".
            return ListedFile{suuntoAppWorkoutKey(summary), activityFitDataForActivitySummary(summary)};
        },
        [](const QString& key, const QByteArray& data) { suuntoAppDump(key + QStringLiteral(".fit"), data); });
}

bool QZSuuntoAppAccessController::doDownload()
{
    platform::logLine(QStringLiteral("Starting Suunto App download"));
    bool success = false;
    // needsAuthorization may refresh an expiring token here, so a session close to expiry can
    // still download when the refresh succeeds.
    if (needsAuthorization())
        platform::logLine(QStringLiteral(
            "Error: Suunto App download not authorized, use \"Login and Import from Suunto App…\" to authorize."));
    else
        success = downloadActivities();
    platform::logLine(QStringLiteral("Suunto App download finished"));
    return success;
}
