/*
 * Implements Twitter posting over OAuth 1.0a on top of a shared OAuth request controller.
 * startAuthorization fetches a request token and shows the authorize page in a sheet. The window
 * controller reports the verifier through the delegate callback, and concludeAuthorization runs
 * half a second later on the main queue to trade it for an access token. Both legs end by telling
 * the delegate whether login succeeded. updateStatus reuses the same request controller, so each
 * step first resets the URL, callback and user parameters left behind by earlier requests.
 */
#include "framework/services/QZTwitterAccessController.h"

#include "framework/services/QZServiceConfiguration.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace {

// Looked up in the service configuration, so the API base URL comes from settings rather than
// code.
const QString kTwitterService = QStringLiteral("Twitter");

// Appends the given path to the configured API base URL.
QString twitterURL(const QString& path)
{
    return QZServiceConfiguration::serviceURL(kTwitterService, QStringLiteral("API")) + path;
}

} // namespace

QZTwitterAccessController::QZTwitterAccessController(const QString& consumerKey, const QString& consumerSecret,
                                                     QZAuthorizationAccessControllerDelegate* delegate,
                                                     const QString& callbackURLString)
    : QZAuthorizationAccessController(consumerKey, consumerSecret, delegate, callbackURLString,
                                      QStringLiteral("oauth_verifier"), kTwitterService)
{
    // Makes this object receive the authorize window's callbacks (cancel, found verifier, missing
    // parameter).
    oauthAuthorizeController().setAuthorizationDelegate(this);
}

QZTwitterAccessController::~QZTwitterAccessController()
{
    // Drops queued main-queue work that was registered with this object as owner, such as the
    // delayed concludeAuthorization, so it cannot run on a destroyed controller.
    platform::MainQueue::cancelAll(this);
}

QStringList QZTwitterAccessController::requiredCredentials() const
{
    // oauthCtrl is non-const, so const_cast is needed to read the consumer credentials from a
    // const method.
    QZOAuthRequestController& ctrl = const_cast<QZTwitterAccessController*>(this)->oauthCtrl();
    return {ctrl.consumerKey(), ctrl.consumerSecret()};
}

void QZTwitterAccessController::startAuthorization()
{
    // An empty callback means the listener did not start; the check further down then treats this
    // as a cancelled login.
    const QString callback = oauthAuthorizeController().startCallbackListener();
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.useOAuth = true;
    ctrl.useHTTPPost = false;
    ctrl.setURLString(twitterURL(QStringLiteral("/oauth/request_token")));
    ctrl.setAuthorizationCallbackURL(callback);
    // Clears any earlier token and parameters, so the request-token leg is not signed with stale
    // state.
    ctrl.clearToken();
    ctrl.clearUserParameters();
    ctrl.prepare();
    const std::optional<QZOAuthToken>& token = ctrl.token();
    // A failed first leg is reported as a cancelled login, so the caller learns of it.
    if (callback.isEmpty() || !ctrl.requestToken() || !token || token->key().isEmpty()) {
        platform::logLine(QStringLiteral("Twitter: no request token, login cancelled"));
        oauthAuthorizeController().dismissSheet();
        ctrl.clearToken();
        tellDelegateLoginEnded(false);
        return;
    }
    // The request token is now held by ctrl, so preparing the authorize URL embeds it for the
    // sheet.
    setAuthorizationCallbackURLString(callback);
    ctrl.setURLString(twitterURL(QStringLiteral("/oauth/authorize")));
    ctrl.prepare();
    oauthAuthorizeController().displaySheetInWindow(sheetHost(), ctrl.requestURL());
}

// The verifier argument goes unused here: it was already stored as the oauth_verifier user
// parameter before this call was queued.
void QZTwitterAccessController::concludeAuthorization(const QString&)
{
    oauthAuthorizeController().dismissSheet();
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(twitterURL(QStringLiteral("/oauth/access_token")));
    ctrl.setAuthorizationCallbackURL(QString());
    ctrl.prepare();
    // Success needs both a token response and a token whose key and secret are non-empty, as
    // authorizationInfo checks.
    const bool finished = ctrl.requestToken() && authorizationInfo().isValid();
    // Removes the verifier so it is not sent with later requests.
    ctrl.clearUserParameters();
    if (!finished)
        ctrl.clearToken();
    tellDelegateLoginEnded(finished);
}

// Only a complete pair replaces the token; a partial or empty map leaves the current token as it
// is.
void QZTwitterAccessController::setAuthorizationInfo(const QVariant& info)
{
    const QVariantMap map = info.toMap();
    const QString key = map.value(kQZTwitterAccessInfoTokenKeyKey).toString();
    const QString secret = map.value(kQZTwitterAccessInfoTokenSecretKey).toString();
    if (!key.isEmpty() && !secret.isEmpty())
        oauthCtrl().setToken(QZOAuthToken::tokenWithKey(key, secret));
}

QVariant QZTwitterAccessController::authorizationInfo() const
{
    const std::optional<QZOAuthToken>& token = const_cast<QZTwitterAccessController*>(this)->oauthCtrl().token();
    if (!token || token->key().isEmpty() || token->secret().isEmpty())
        return QVariant();
    return QVariantMap{{kQZTwitterAccessInfoTokenKeyKey, token->key()},
                       {kQZTwitterAccessInfoTokenSecretKey, token->secret()}};
}

void QZTwitterAccessController::authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController&)
{
    oauthCtrl().clearToken();
    oauthCtrl().clearUserParameters();
    tellDelegateLoginEnded(false);
}

void QZTwitterAccessController::authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController&,
                                                                             const QString&, const QString& value)
{
    oauthCtrl().setUserParameter(QStringLiteral("oauth_verifier"), value);
    // The half-second delay lets the callback return first; passing this as owner lets the
    // destructor cancel the call.
    platform::MainQueue::after(0.5, [this, value] { concludeAuthorization(value); }, this);
}

void QZTwitterAccessController::authorizeWindowControllerDidNotFindParameterInCallback(
    QZOAuthAuthorizeWindowController& controller)
{
    controller.dismissSheet();
    tellDelegateLoginEnded(false);
}

bool QZTwitterAccessController::updateStatus(const QString& status, std::optional<double> latitude,
                                             std::optional<double> longitude)
{
    if (needsAuthorization())
        return false;
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(twitterURL(QStringLiteral("/1.1/statuses/update.json")));
    ctrl.setAuthorizationCallbackURL(QString());
    // Clears leftover login parameters before the status fields are added.
    ctrl.clearUserParameters();
    ctrl.setUserParameter(QStringLiteral("status"), status);
    ctrl.setUserParameter(QStringLiteral("trim_user"), QStringLiteral("true"));
    // A position is sent only when both coordinates are present; one alone is dropped.
    if (latitude && longitude) {
        // 'g' with 15 significant digits keeps the coordinate exact without padding, e.g. 47.3769
        // is sent as "47.3769".
        ctrl.setUserParameter(QStringLiteral("lat"), QString::number(*latitude, 'g', 15));
        ctrl.setUserParameter(QStringLiteral("long"), QString::number(*longitude, 'g', 15));
        ctrl.setUserParameter(QStringLiteral("display_coordinates"), QStringLiteral("true"));
    }
    ctrl.useOAuth = true;
    ctrl.useHTTPPost = true;
    ctrl.prepare();
    const std::optional<QString> answer = ctrl.requestData();
    ctrl.clearUserParameters();
    // Reports true even when the request failed; the delegate then receives an invalid QVariant
    // instead of the answer text.
    if (QZAuthorizationAccessControllerDelegate* d = delegate())
        d->authorizationAccessControllerDidLoadData(*this, answer ? QVariant(*answer) : QVariant());
    return true;
}
