/*
 * Runs the Polar login and download through the shared request controller from the base class,
 * reconfiguring it before each call because each request needs different settings.
 * startAuthorization opens the authorization page with a fresh state. The callback delegate method
 * schedules concludeAuthorization, which exchanges the code for a token. registerUser then
 * registers the document id and checks the returned user id against the token's extra field.
 * Downloading lists exercises, drops those already logged or older than the cut-off, and fetches
 * each one's FIT data; authorization info saves the token as access token, expiry and user id.
 */
#include "framework/services/QZPolarAccessController.h"

#include "framework/common/DateParsing.h"
#include "framework/services/QZOAuthState.h"
#include "framework/services/QZServiceConfiguration.h"
#include "framework/services/QZServiceItemHelpers.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

#include <QJsonDocument>

namespace {

const QString kPolarService = QStringLiteral("Polar");

// The configured base URL for the service and endpoint kind, with the path appended as given.
QString polarURL(const QString& endpointKind, const QString& path)
{
    return QZServiceConfiguration::serviceURL(kPolarService, endpointKind) + path;
}

QString polarAuthorizationPage()
{
    return polarURL(QStringLiteral("Flow"), QStringLiteral("/oauth2/authorization"));
}

QString polarTokenEndpoint()
{
    return polarURL(QStringLiteral("Remote"), QStringLiteral("/v2/oauth2/token"));
}

// Only string ids count; an exercise with a numeric or missing id cannot be filtered by the log or
// downloaded.
std::optional<QString> polarExerciseId(const QVariantMap& exercise)
{
    const QVariant id = exercise.value(QStringLiteral("id"));
    if (id.typeId() != QMetaType::QString)
        return std::nullopt;
    return id.toString();
}

} // namespace

QZPolarAccessController::QZPolarAccessController(const QString& consumerKey, qint64 downloadLimit, qint64 syncDays,
                                                 const QString& consumerSecret,
                                                 QZAuthorizationAccessControllerDelegate* delegate,
                                                 const QString& callbackURLString, const QString& documentId)
    : QZCloudAccessController(kPolarService, downloadLimit, syncDays, consumerKey, consumerSecret, delegate,
                              callbackURLString, QStringLiteral("code")),
      m_documentId(documentId)
{
    oauthAuthorizeController().setAuthorizationDelegate(this);
    QZOAuthRequestController& ctrl = oauthCtrl();
    // Token replies are read as JSON with expires_in in seconds from now, may lack a refresh
    // token, and x_user_id is kept as the token's extra field.
    ctrl.useOAuth = false;
    ctrl.expiryTokenResponseFieldName = QStringLiteral("expires_in");
    ctrl.expiryTokenIsRelative = true;
    ctrl.acceptTokenOnlyResponses = true;
    ctrl.additionalRequiredTokenFieldname = QStringLiteral("x_user_id");
}

QZPolarAccessController::~QZPolarAccessController()
{
    // Drops a pending concludeAuthorization scheduled with this as owner, so it cannot run after
    // destruction.
    platform::MainQueue::cancelAll(this);
}

QStringList QZPolarAccessController::requiredCredentials() const
{
    // oauthCtrl is not const, hence the cast; the answer lists the consumer key, then the secret.
    QZOAuthRequestController& ctrl = const_cast<QZPolarAccessController*>(this)->oauthCtrl();
    return {ctrl.consumerKey(), ctrl.consumerSecret()};
}

// ---- Login

void QZPolarAccessController::startAuthorization()
{
    // Cookies for both hosts are cleared so a previous session's cookies are not sent with this
    // login.
    clearCookieStorageForURLString(polarAuthorizationPage());
    clearCookieStorageForURLString(polarTokenEndpoint());
    // The redirect goes to a local listener; an empty URL means none could start, and the login
    // ends as failed.
    const QString callback = oauthAuthorizeController().startCallbackListener();
    if (callback.isEmpty()) {
        platform::logLine(QStringLiteral("Polar: no local port for the login callback"));
        tellDelegateLoginEnded(false);
        return;
    }
    setAuthorizationCallbackURLString(callback);
    // The state is stored before the page opens so the value in the callback can be checked
    // against it.
    const QString state = QZOAuthState::makeState();
    oauthAuthorizeController().setExpectedState(state);

    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(polarAuthorizationPage());
    ctrl.clearUserParameters();
    ctrl.setAuthorizationCallbackURL(callback);
    // Settings left by earlier POST, Bearer or Basic requests on the shared controller are reset,
    // so the page opens as a plain URL built by prepare from the parameters below.
    ctrl.useOAuth = ctrl.useOAuthHeaderForRequest = ctrl.useCallbackURLInOAuthRequestHeader = false;
    ctrl.useHTTPPost = ctrl.useBearerAuthorizationHeaderForRequest = false;
    ctrl.basicAuthCredentials = QByteArray();
    ctrl.usesJSONTokenExpiryRefreshResponse = false;
    ctrl.setUserParameter(QStringLiteral("response_type"), QStringLiteral("code"));
    ctrl.setUserParameter(QStringLiteral("client_id"), ctrl.consumerKey());
    ctrl.setUserParameter(QStringLiteral("scope"), QStringLiteral("accesslink.read_all"));
    ctrl.setUserParameter(QStringLiteral("state"), state);
    ctrl.prepare();
    oauthAuthorizeController().displaySheetInWindow(sheetHost(), ctrl.requestURL());
}

void QZPolarAccessController::concludeAuthorization(const QString& code)
{
    oauthAuthorizeController().dismissSheet();
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(polarTokenEndpoint());
    ctrl.clearUserParameters();
    ctrl.useOAuth = ctrl.useOAuthHeaderForRequest = ctrl.useCallbackURLInOAuthRequestHeader = false;
    ctrl.useHTTPPost = true;
    ctrl.useBearerAuthorizationHeaderForRequest = false;
    ctrl.acceptHeader = QStringLiteral("application/json;charset=UTF-8");
    ctrl.usesJSONTokenExpiryRefreshResponse = true;
    // Client credentials go as Basic authentication for this one request and are cleared right
    // after it, whether or not it succeeded.
    ctrl.basicAuthCredentials = QStringLiteral("%1:%2").arg(ctrl.consumerKey(), ctrl.consumerSecret()).toUtf8();
    ctrl.setUserParameter(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    ctrl.setUserParameter(QStringLiteral("code"), code);
    ctrl.prepare();
    // Clearing first keeps an old token from passing the checks below when the reply holds none.
    ctrl.clearToken();
    // The JSON reply is parsed into the controller's token using the expiry, token-only and
    // extra-field settings from the constructor.
    const bool answered = ctrl.requestToken();
    ctrl.basicAuthCredentials = QByteArray();
    ctrl.clearUserParameters();
    // Any body counts as an answer; the login needs what the authorization info holds.
    const bool finished = answered && authorizationInfo().isValid() && registerUser();
    // On any failure the partial token is dropped, so authorizationInfo offers nothing to store;
    // the delegate hears the outcome either way.
    if (!finished)
        ctrl.clearToken();
    tellDelegateLoginEnded(finished);
}

bool QZPolarAccessController::registerUser()
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(polarURL(QStringLiteral("AccessLink"), QStringLiteral("/v3/users")));
    ctrl.clearUserParameters();
    ctrl.useOAuth = ctrl.useOAuthHeaderForRequest = ctrl.useCallbackURLInOAuthRequestHeader = false;
    ctrl.basicAuthCredentials = QByteArray();
    ctrl.usesJSONTokenExpiryRefreshResponse = false;
    ctrl.useBearerAuthorizationHeaderForRequest = true;
    ctrl.acceptHeader = QStringLiteral("application/json");
    ctrl.contentTypeHeader = QStringLiteral("application/xml");
    ctrl.useHTTPPost = true;
    // The document id is XML-escaped into the member id, so a&b becomes a&amp;b.
    ctrl.HTTPPostBody = registrationBody(m_documentId);
    const std::optional<QString> answer = ctrl.requestData();
    // Body, content type and POST are reset so later API requests, which set only some of these,
    // do not inherit them.
    ctrl.HTTPPostBody = QString();
    ctrl.contentTypeHeader = QString();
    ctrl.useHTTPPost = false;
    if (!answer)
        return false;
    const std::optional<QVariantMap> user = dictionaryFromJSONData(*answer);
    // The reply must be a JSON object whose polar-user-id is a number equal to the x_user_id from
    // the token reply; user id 123 matches a stored field of "123".
    const QVariant userId = user ? user->value(QStringLiteral("polar-user-id")) : QVariant();
    const std::optional<QZOAuthToken>& token = ctrl.token();
    if (!token || !isJSONNumber(userId))
        return false;
    bool ok = false;
    // A field that is not an integer string fails the check.
    const qint64 expected = token->additionalFieldValue().toLongLong(&ok);
    return ok && userId.toLongLong() == expected;
}

QString QZPolarAccessController::registrationBody(const QString& documentId)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<register>\n    <member-id>%1</member-id>\n</register>")
        .arg(documentId.toHtmlEscaped());
}

bool QZPolarAccessController::refreshAuthorization()
{
    // refreshAuthorizationWithRefreshToken always answers false, so an expired token means logging
    // in again.
    const std::optional<QZOAuthToken>& token = oauthCtrl().token();
    if (!token || token->refreshToken().isEmpty())
        return false;
    return refreshAuthorizationWithRefreshToken(token->refreshToken());
}

bool QZPolarAccessController::needsAuthorization() const
{
    // Once the base checks pass, a token expiring now or later is accepted; an expired one leads
    // to a refresh attempt.
    if (QZCloudAccessController::needsAuthorization())
        return true;
    const std::optional<QZOAuthToken>& token = const_cast<QZPolarAccessController*>(this)->oauthCtrl().token();
    if (token->expiry()->timeIntervalSinceDate(platform::Clock::current().now()) >= 0)
        return false;
    return !const_cast<QZPolarAccessController*>(this)->refreshAuthorization();
}

void QZPolarAccessController::setAuthorizationInfo(const QVariant& info)
{
    // Restoring needs all three values; if any is missing or the date cannot be read, the current
    // token is left as it is.
    const QVariantMap map = info.toMap();
    const QString accessToken = map.value(kQZPolarAccessInfoAccessTokenKey).toString();
    const QString userId = map.value(kQZPolarAccessInfoUserIdKey).toString();
    const std::optional<platform::Date> expiry =
        QZServiceItemHelpers::dateFromInfoValue(map.value(kQZPolarAccessInfoExpiryKey));
    if (!accessToken.isEmpty() && !userId.isEmpty() && expiry)
        oauthCtrl().setToken(QZOAuthToken::tokenWithKey(accessToken, expiry, userId));
}

QVariant QZPolarAccessController::authorizationInfo() const
{
    const std::optional<QZOAuthToken>& token = const_cast<QZPolarAccessController*>(this)->oauthCtrl().token();
    // Answers an invalid QVariant unless key, expiry and user id are all present;
    // concludeAuthorization relies on this through isValid.
    if (!token || token->key().isEmpty() || !token->expiry() || token->additionalFieldValue().isEmpty())
        return QVariant();
    return QVariantMap{{kQZPolarAccessInfoAccessTokenKey, token->key()},
                       {kQZPolarAccessInfoExpiryKey, token->expiry()->toDateTime()},
                       {kQZPolarAccessInfoUserIdKey, token->additionalFieldValue()}};
}

void QZPolarAccessController::authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController&)
{
    // A cancelled sheet clears the token and parameters so nothing half-finished is kept.
    oauthCtrl().clearToken();
    oauthCtrl().clearUserParameters();
    tellDelegateLoginEnded(false);
}

void QZPolarAccessController::authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController&,
                                                                           const QString&, const QString& value)
{
    // The parameter name is not checked. The code is handed over half a second later on the main
    // queue, owned by this, so the token exchange runs outside this delegate call.
    platform::MainQueue::after(0.5, [this, value] { concludeAuthorization(value); }, this);
}

void QZPolarAccessController::authorizeWindowControllerDidNotFindParameterInCallback(
    QZOAuthAuthorizeWindowController& controller)
{
    // The sheet is closed here; on cancel it is not.
    controller.dismissSheet();
    tellDelegateLoginEnded(false);
}

// ---- Download

void QZPolarAccessController::setupAPIRequest(const QString& path, const QString& accept)
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    // Each API call starts as a GET with the stored token sent as Bearer, whatever login or
    // earlier requests had set.
    ctrl.setURLString(polarURL(QStringLiteral("AccessLink"), path));
    ctrl.clearUserParameters();
    ctrl.setAuthorizationCallbackURL(QString());
    ctrl.useOAuth = ctrl.useOAuthHeaderForRequest = ctrl.useCallbackURLInOAuthRequestHeader = false;
    ctrl.basicAuthCredentials = QByteArray();
    ctrl.usesJSONTokenExpiryRefreshResponse = false;
    ctrl.useBearerAuthorizationHeaderForRequest = true;
    ctrl.acceptHeader = accept;
    ctrl.useHTTPPost = false;
}

std::optional<QVariantList> QZPolarAccessController::downloadActivitiesSince(const std::optional<platform::Date>& date)
{
    setupAPIRequest(QStringLiteral("/v3/exercises"), QStringLiteral("application/json"));
    const std::optional<QString> text = requestAPIText();
    if (!text)
        return std::nullopt;
    QVariantList kept;
    // A body that is not a JSON array gives an empty list. Non-object entries, entries without a
    // string id, and entries whose start_time is missing or unparseable are skipped.
    for (const QVariant& entry : arrayFromJSONData(*text).value_or(QVariantList())) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap exercise = entry.toMap();
        const QVariant startTime = exercise.value(QStringLiteral("start_time"));
        const std::optional<platform::Date> start =
            startTime.typeId() == QMetaType::QString ? dateWithGPSTimeStamp(startTime.toString(), true) : std::nullopt;
        if (!polarExerciseId(exercise) || !start)
            continue;
        // With no date every valid exercise is kept; otherwise only those starting at or after it,
        // so a 10:00 cut-off keeps a 10:00 start.
        if (!date || start->timeIntervalSinceDate(*date) >= 0)
            kept.append(exercise);
    }
    // An empty list, even after a successful request, is answered as nullopt.
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

QVariantList QZPolarAccessController::filterItems(const QVariantList& items, const QSet<QString>& successLog) const
{
    QVariantList remaining = items;
    // Walking backwards keeps removeAt from shifting entries not yet visited; items without a
    // string id stay in.
    for (qsizetype i = remaining.size() - 1; i >= 0; --i) {
        const std::optional<QString> id = polarExerciseId(remaining[i].toMap());
        if (id && successLog.contains(*id))
            remaining.removeAt(i);
    }
    // For example, 10 listed with 3 in the log logs 10, 3 and 7.
    platform::logLine(QStringLiteral("Items available: %1; already downloaded: %2; will download: %3")
                          .arg(items.size())
                          .arg(items.size() - remaining.size())
                          .arg(remaining.size()));
    return remaining;
}

std::optional<QByteArray> QZPolarAccessController::fitDataForExercise(const QString& exerciseId)
{
    // The id must be usable as a path segment; if pathSegment refuses it, no request is made.
    const std::optional<QString> segment = QZServiceItemHelpers::pathSegment(exerciseId);
    if (!segment) {
        platform::logLine(QStringLiteral("Polar: exercise id not usable in a request path, skipped"));
        return std::nullopt;
    }
    setupAPIRequest(QStringLiteral("/v3/exercises/%1/fit").arg(*segment), QStringLiteral("*/*"));
    return oauthCtrl().requestBinaryData();
}

bool QZPolarAccessController::downloadActivities()
{
    return downloadListedFiles(
        kQZPolarDownloadStateSuccessfullyRetrievedActivities,
        [this](const QSet<QString>& successLog) -> std::optional<QVariantList> {
            const std::optional<QVariantList> listed = downloadActivitiesSince(cutOffDate());
            // Logged exercises are filtered out before the download limit applies, so they do not
            // use it up.
            return listed ? std::optional(limitDownloadedItems(filterItems(*listed, successLog))) : std::nullopt;
        },
        [this](const QVariantMap& item) {
            const std::optional<QString> id = polarExerciseId(item);
            // A missing id or failed fetch yields nullopt in the matching slot.
            return ListedFile{id, id ? fitDataForExercise(*id) : std::nullopt};
        },
        [this](const QString& id, const QByteArray& data) { debugDumpContentForWorkoutKey(id, data); });
}

bool QZPolarAccessController::doDownload()
{
    platform::logLine(QStringLiteral("Starting Polar download"));
    bool success = false;
    // An unauthorized session, including one whose expired token cannot be refreshed, only logs an
    // error and reports failure.
    if (needsAuthorization())
        platform::logLine(QStringLiteral(
            "Error: Polar download not authorized, use \"Login and Import from Polar…\" to authorize."));
    else
        success = downloadActivities();
    platform::logLine(QStringLiteral("Polar download finished"));
    return success;
}

void QZPolarAccessController::debugDumpContentForWorkoutKey(const QString& exerciseId, const QByteArray& data) const
{
    // The file is named after the exercise id with a .fit suffix.
    QZServiceItemHelpers::writeDebugFile(kPolarService, kPolarService, exerciseId + QStringLiteral(".fit"), data);
}
