/*
 * Client for the MapMyFitness API using a three-legged OAuth token flow, together with signed GET
 * reads of the user, workout pages, routes, elevation and track data. Login runs in order:
 * startAuthorization gets a request token and shows the authorize sheet, the authorize window
 * reports the verifier, and concludeAuthorization exchanges it for an access token after a
 * half-second delay on the main queue. Every path through login ends by telling the delegate
 * whether it succeeded. All reads pass through signedGet, which resets the single shared OAuth
 * request controller before each request, so requests must not overlap.
 */
#include "framework/services/QZMapMyFitnessAccessController.h"

#include "framework/services/QZServiceConfiguration.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace {

const QString kMapMyFitnessService = QStringLiteral("MapMyFitness");
// downloadActivityList treats a page shorter than this as the last one.
constexpr qint64 kMapMyFitnessPageSize = 25;

QString mapMyFitnessURL(const QString& path)
{
    // The path is appended directly to the configured base URL, e.g. base + "/3.1/users/get_user".
    return QZServiceConfiguration::serviceURL(kMapMyFitnessService, QStringLiteral("API")) + path;
}

// "result" → "output" → `name`, each level only of the expected kind.
QVariant mapMyFitnessOutputValue(const std::optional<QString>& text, const QString& name)
{
    // Missing text, unparsable JSON or a wrong kind at any level each give an invalid QVariant, so
    // callers only need to check the type of the result.
    const std::optional<QVariantMap> root = text ? QZCloudAccessController::dictionaryFromJSONData(*text) : std::nullopt;
    const QVariant result = root ? root->value(QStringLiteral("result")) : QVariant();
    if (result.typeId() != QMetaType::QVariantMap)
        return QVariant();
    const QVariant output = result.toMap().value(QStringLiteral("output"));
    if (output.typeId() != QMetaType::QVariantMap)
        return QVariant();
    return output.toMap().value(name);
}

} // namespace

QZMapMyFitnessAccessController::QZMapMyFitnessAccessController(qint64 downloadLimit, qint64 syncDays,
                                                               const QString& consumerKey,
                                                               const QString& consumerSecret,
                                                               QZAuthorizationAccessControllerDelegate* delegate,
                                                               const QString& callbackURLString)
    : QZCloudAccessController(kMapMyFitnessService, downloadLimit, syncDays, consumerKey, consumerSecret, delegate,
                              callbackURLString, QStringLiteral("oauth_token"))
{
    // Lets the authorize window report a cancel, a found parameter or a missing parameter to the
    // callbacks below.
    oauthAuthorizeController().setAuthorizationDelegate(this);
}

QZMapMyFitnessAccessController::~QZMapMyFitnessAccessController()
{
    // Drops pending main-queue work tied to this object, such as a delayed concludeAuthorization,
    // so that it cannot run after destruction.
    platform::MainQueue::cancelAll(this);
}

QStringList QZMapMyFitnessAccessController::requiredCredentials() const
{
    QZOAuthRequestController& ctrl = const_cast<QZMapMyFitnessAccessController*>(this)->oauthCtrl();
    return {ctrl.consumerKey(), ctrl.consumerSecret()};
}

bool QZMapMyFitnessAccessController::hasCompleteToken() const
{
    const std::optional<QZOAuthToken>& token = const_cast<QZMapMyFitnessAccessController*>(this)->oauthCtrl().token();
    // A token counts only when both key and secret are non-empty; this is the success test after
    // each token request.
    return token && !token->key().isEmpty() && !token->secret().isEmpty();
}

// ---- Login

void QZMapMyFitnessAccessController::startAuthorization()
{
    // The listener is started first because its URL becomes the OAuth callback; an empty result
    // makes the check below abort the login.
    const QString callback = oauthAuthorizeController().startCallbackListener();
    QZOAuthRequestController& ctrl = oauthCtrl();
    // Leftovers from an earlier login, a token or a verifier parameter, would otherwise go into
    // the request-token call.
    ctrl.clearToken();
    ctrl.clearUserParameters();
    ctrl.useOAuth = true;
    ctrl.useHTTPPost = false;
    ctrl.setAuthorizationCallbackURL(callback);
    ctrl.setURLString(mapMyFitnessURL(QStringLiteral("/3.1/oauth/request_token")));
    ctrl.prepare();
    // A failed first leg is reported as a cancelled login, so the caller's sheet comes back.
    if (callback.isEmpty() || !ctrl.requestToken() || !hasCompleteToken()) {
        platform::logLine(QStringLiteral("MapMyFitness: no request token, login cancelled"));
        oauthAuthorizeController().dismissSheet();
        // Any partial token is cleared so that authorizationInfo reports nothing.
        ctrl.clearToken();
        tellDelegateLoginEnded(false);
        return;
    }
    setAuthorizationCallbackURLString(callback);
    // The authorize URL is prepared with the request token just obtained, and the sheet opens that
    // request URL.
    ctrl.setURLString(mapMyFitnessURL(QStringLiteral("/3.1/oauth/authorize")));
    ctrl.prepare();
    oauthAuthorizeController().displaySheetInWindow(sheetHost(), ctrl.requestURL());
}

// The argument is ignored; the verifier already sits in the controller as a user parameter, set by
// the found-parameter callback.
void QZMapMyFitnessAccessController::concludeAuthorization(const QString&)
{
    oauthAuthorizeController().dismissSheet();
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(mapMyFitnessURL(QStringLiteral("/3.1/oauth/access_token")));
    // The callback URL belongs only to the first leg and is not sent with the access-token
    // request.
    ctrl.setAuthorizationCallbackURL(QString());
    ctrl.prepare();
    const bool finished = ctrl.requestToken() && hasCompleteToken();
    // The verifier is removed whether or not the exchange worked; on failure the token is cleared
    // too, so no half-finished token survives.
    ctrl.clearUserParameters();
    if (!finished)
        ctrl.clearToken();
    tellDelegateLoginEnded(finished);
}

void QZMapMyFitnessAccessController::setAuthorizationInfo(const QVariant& info)
{
    const QVariantMap map = info.toMap();
    const QString key = map.value(kQZMapMyFitnessAccessInfoTokenKeyKey).toString();
    const QString secret = map.value(kQZMapMyFitnessAccessInfoTokenSecretKey).toString();
    // Incomplete info is ignored and any token already held stays in place.
    if (!key.isEmpty() && !secret.isEmpty())
        oauthCtrl().setToken(QZOAuthToken::tokenWithKey(key, secret));
}

QVariant QZMapMyFitnessAccessController::authorizationInfo() const
{
    // Without a complete token the result is an invalid QVariant rather than an empty map.
    if (!hasCompleteToken())
        return QVariant();
    const QZOAuthToken& token = *const_cast<QZMapMyFitnessAccessController*>(this)->oauthCtrl().token();
    return QVariantMap{{kQZMapMyFitnessAccessInfoTokenKeyKey, token.key()},
                       {kQZMapMyFitnessAccessInfoTokenSecretKey, token.secret()}};
}

void QZMapMyFitnessAccessController::authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController&)
{
    oauthCtrl().clearToken();
    oauthCtrl().clearUserParameters();
    tellDelegateLoginEnded(false);
}

void QZMapMyFitnessAccessController::authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController&,
                                                                                const QString&, const QString& value)
{
    // The parameter name is not checked; whatever value arrives is stored as the verifier for the
    // access-token leg.
    oauthCtrl().setUserParameter(QStringLiteral("oauth_verifier"), value);
    // The value is captured by copy, and tying the task to this object lets the destructor cancel
    // it.
    platform::MainQueue::after(0.5, [this, value] { concludeAuthorization(value); }, this);
}

void QZMapMyFitnessAccessController::authorizeWindowControllerDidNotFindParameterInCallback(
    QZOAuthAuthorizeWindowController& controller)
{
    // The token from the first leg is not cleared here, unlike in the cancel path.
    controller.dismissSheet();
    tellDelegateLoginEnded(false);
}

// ---- Reads

std::optional<QString> QZMapMyFitnessAccessController::signedGet(const QString& path,
                                                                 const QList<QZURLParameter>& parameters)
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    // The controller is shared, so parameters from the previous request, such as a verifier or
    // another query, are removed before the new ones are set.
    ctrl.clearUserParameters();
    ctrl.setAuthorizationCallbackURL(QString());
    ctrl.useOAuth = true;
    ctrl.useHTTPPost = false;
    ctrl.setURLString(mapMyFitnessURL(path));
    for (const QZURLParameter& parameter : parameters)
        ctrl.setUserParameter(parameter.name, parameter.value);
    ctrl.prepare();
    return requestAPIText();
}

bool QZMapMyFitnessAccessController::getUserId(QString* userId, QString* userKey)
{
    // Expects result → output → user as an object holding string user_id and user_key; on any
    // mismatch it returns false and leaves both outputs untouched. Either pointer may be null.
    const QVariant user = mapMyFitnessOutputValue(signedGet(QStringLiteral("/3.1/users/get_user"),
                                                            {{QStringLiteral("o"), QStringLiteral("json")}}),
                                                  QStringLiteral("user"));
    if (user.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant id = user.toMap().value(QStringLiteral("user_id"));
    const QVariant key = user.toMap().value(QStringLiteral("user_key"));
    if (id.typeId() != QMetaType::QString || key.typeId() != QMetaType::QString)
        return false;
    if (userId)
        *userId = id.toString();
    if (userKey)
        *userKey = key.toString();
    return true;
}

std::optional<QString> QZMapMyFitnessAccessController::downloadWorkoutListJSON(qint64 startRecord,
                                                                               qint64 workoutsPerPage)
{
    // start_record is an offset in workouts, so the third page of 25 asks for start_record 50 and
    // limit 25.
    return signedGet(QStringLiteral("/3.1/workouts/get_workouts"),
                     {{QStringLiteral("o"), QStringLiteral("json")},
                      {QStringLiteral("completed_flag"), QStringLiteral("1")},
                      {QStringLiteral("start_record"), QString::number(startRecord)},
                      {QStringLiteral("limit"), QString::number(workoutsPerPage)}});
}

std::optional<QString> QZMapMyFitnessAccessController::downloadRouteWithKey(const QString& routeKey,
                                                                            const QString& routeId)
{
    return signedGet(QStringLiteral("/3.1/routes/get_route"), {{QStringLiteral("o"), QStringLiteral("json")},
                                                               {QStringLiteral("route_key"), routeKey},
                                                               {QStringLiteral("route_id"), routeId}});
}

std::optional<QString> QZMapMyFitnessAccessController::downloadElevationWithKey(const QString& routeKey,
                                                                                const QString& routeId)
{
    return signedGet(QStringLiteral("/3.1/routes/view_route_elevation"),
                     {{QStringLiteral("route_key"), routeKey},
                      {QStringLiteral("route_id"), routeId},
                      {QStringLiteral("json_flag"), QStringLiteral("1")}});
}

std::optional<QString> QZMapMyFitnessAccessController::downloadTrackDataWithWorkoutKey(const QString& workoutKey,
                                                                                       const QString& workoutId)
{
    return signedGet(QStringLiteral("/3.1/workouts/get_workout_track_data"),
                     {{QStringLiteral("o"), QStringLiteral("json")},
                      {QStringLiteral("workout_key"), workoutKey},
                      {QStringLiteral("workout_id"), workoutId},
                      {QStringLiteral("track_index"), QStringLiteral("-1")}});
}

QStringList QZMapMyFitnessAccessController::filterItems(const QStringList& items, const QSet<QString>& successLog) const
{
    // Keeps the items that are not in the success log.
    return itemsNotInSuccessLog(items, successLog);
}

QVariantList QZMapMyFitnessAccessController::limitDownloadedItems(const QVariantList& items)
{
    // With a limit of 10 and 14 items, the first 10 are kept and the log says 4 remain for next
    // time.
    if (items.size() <= downloadLimit())
        return items;
    platform::logLine(QStringLiteral("Limiting downloaded items to %1. %2 will remain available for next time.")
                          .arg(downloadLimit())
                          .arg(items.size() - downloadLimit()));
    return items.mid(0, downloadLimit());
}

std::optional<QStringList> QZMapMyFitnessAccessController::downloadActivityList()
{
    QStringList ids;
    // Pages start at 0, 25, 50 and so on until a page ends the loop.
    for (qint64 start = 0;; start += kMapMyFitnessPageSize) {
        const QVariant workouts =
            mapMyFitnessOutputValue(downloadWorkoutListJSON(start, kMapMyFitnessPageSize), QStringLiteral("workouts"));
        // Cancellation is checked after each page request, before its result is used.
        if (canceled())
            return std::nullopt;
        // A failed request or a response without a workouts list ends the paging.
        if (workouts.typeId() != QMetaType::QVariantList)
            break;
        const QVariantList page = workouts.toList();
        for (const QVariant& entry : page) {
            const QVariantMap workout = entry.toMap();
            const QVariant key = workout.value(QStringLiteral("workout_key"));
            const QVariant id = workout.value(QStringLiteral("workout_id"));
            // Entries that are not objects, or that lack a string key or id, are skipped without
            // stopping the page.
            if (entry.typeId() != QMetaType::QVariantMap || key.typeId() != QMetaType::QString
                || id.typeId() != QMetaType::QString)
                continue;
            if (const std::optional<QString> track = downloadTrackDataWithWorkoutKey(key.toString(), id.toString()))
                platform::logLine(*track);
            if (canceled())
                return std::nullopt;
        }
        // For 57 workouts the pages hold 25, 25 and 7, so paging ends after three requests; if the
        // last page is exactly full, one more request returns a short or missing page and ends the
        // loop.
        if (page.size() < kMapMyFitnessPageSize)
            break;
    }
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}
