/*
 * Signs the user in to Facebook with the OAuth 2 implicit grant, then posts text or an image to
 * the Graph service with the token it got. startAuthorization starts a local callback listener and
 * shows the dialog address, with a fresh state value, in a sheet. The authorize controller then
 * calls one of the delegate methods here, and a found token is stored with its expiry on the
 * request controller. setAuthorizationInfo and authorizationInfo move that token in and out of
 * saved settings. preparePost reshapes the same request controller for each post.
 */
#include "framework/services/QZFacebookAccessController.h"

#include "framework/services/QZOAuthState.h"
#include "framework/services/QZServiceConfiguration.h"
#include "framework/services/QZServiceItemHelpers.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace {

const QString kFacebookService = QStringLiteral("Facebook");
// A stored token closer than this to its expiry is not restored.
constexpr double kFacebookRestoreMargin = 600.0;

} // namespace

QZFacebookAccessController::QZFacebookAccessController(const QString& consumerKey, const QString& consumerSecret,
                                                       QZAuthorizationAccessControllerDelegate* delegate,
                                                       const QString& callbackURLString)
    : QZAuthorizationAccessController(consumerKey, consumerSecret, delegate, callbackURLString, QString(),
                                      kFacebookService)
{
    // Requests carry the token as a plain parameter, so signing stays off from the start.
    oauthCtrl().useOAuth = false;
    oauthAuthorizeController().setAuthorizationDelegate(this);
}

QZFacebookAccessController::~QZFacebookAccessController()
{
    platform::MainQueue::cancelAll(this);
}

QStringList QZFacebookAccessController::requiredCredentials() const
{
    return {const_cast<QZFacebookAccessController*>(this)->oauthCtrl().consumerKey()};
}

void QZFacebookAccessController::startAuthorization()
{
    const QString callback = oauthAuthorizeController().startCallbackListener();
    // An empty string means no listener could be started, and the login ends at once as failed
    // without a sheet.
    if (callback.isEmpty()) {
        platform::logLine(QStringLiteral("Facebook: no local port for the login callback"));
        tellDelegateLoginEnded(false);
        return;
    }
    setAuthorizationCallbackURLString(callback);
    // The state is sent with the dialog request and handed to the authorize controller as the
    // value expected back in the callback.
    const QString state = QZOAuthState::makeState();
    oauthAuthorizeController().setExpectedState(state);
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(QZServiceConfiguration::serviceURL(kFacebookService, QStringLiteral("Dialog"))
                      + QStringLiteral("/dialog/oauth"));
    ctrl.setAuthorizationCallbackURL(callback);
    // The old token and parameters are cleared so neither ends up in the dialog address.
    ctrl.clearToken();
    ctrl.clearUserParameters();
    ctrl.setUserParameter(QStringLiteral("client_id"), ctrl.consumerKey());
    ctrl.setUserParameter(QStringLiteral("redirect_uri"), callback);
    ctrl.setUserParameter(QStringLiteral("scope"), QStringLiteral("publish_stream"));
    // response_type token asks for the token itself in the redirect, not a code to exchange.
    ctrl.setUserParameter(QStringLiteral("response_type"), QStringLiteral("token"));
    ctrl.setUserParameter(QStringLiteral("type"), QStringLiteral("user_agent"));
    ctrl.setUserParameter(QStringLiteral("display"), QStringLiteral("popup"));
    ctrl.setUserParameter(QStringLiteral("state"), state);
    ctrl.prepare();
    oauthAuthorizeController().displaySheetInWindow(sheetHost(), ctrl.requestURL());
}

bool QZFacebookAccessController::authorizeWindowControllerFoundParametersInCallback(
    QZOAuthAuthorizeWindowController&, const QMap<QString, QString>& parameters)
{
    QString token = parameters.value(QStringLiteral("access_token"));
    // A first key that still carries the fragment's '#' is accepted as well.
    if (token.isEmpty())
        token = parameters.value(QStringLiteral("#access_token"));
    // A missing or non-numeric expires_in reads as 0 and is refused. With "3600", the token
    // expires 3600 seconds after now.
    const qint64 lifetime = parameters.value(QStringLiteral("expires_in")).toLongLong();
    if (token.isEmpty() || lifetime < 1)
        return false;
    oauthCtrl().setToken(QZOAuthToken::tokenWithKey(
        token, platform::Date::fromUnixTime(platform::Clock::current().now().timeIntervalSince1970() + double(lifetime))));
    // Success is finished half a second later, queued with this as owner so the destructor's
    // cancelAll drops it. Returning true marks the parameters as used.
    platform::MainQueue::after(0.5, [this] { authorizationTokenRetrivedSuccessfully(); }, this);
    return true;
}

void QZFacebookAccessController::authorizationTokenRetrivedSuccessfully()
{
    oauthAuthorizeController().dismissSheet();
    tellDelegateLoginEnded(true);
}

void QZFacebookAccessController::setAuthorizationInfo(const QVariant& info)
{
    const QVariantMap map = info.toMap();
    const QString token = map.value(kQZFacebookAccessInfoAccessTokenKey).toString();
    const std::optional<platform::Date> expiry =
        QZServiceItemHelpers::dateFromInfoValue(map.value(kQZFacebookAccessInfoAccessExpiryKey));
    // No token, no readable expiry, or 600 seconds or less left leaves the current token
    // untouched. With 500 seconds left the user logs in again; with 601 the token is kept.
    if (token.isEmpty() || !expiry
        || expiry->timeIntervalSinceDate(platform::Clock::current().now()) <= kFacebookRestoreMargin)
        return;
    oauthCtrl().setToken(QZOAuthToken::tokenWithKey(token, expiry));
}

QVariant QZFacebookAccessController::authorizationInfo() const
{
    const std::optional<QZOAuthToken>& token = const_cast<QZFacebookAccessController*>(this)->oauthCtrl().token();
    // A token without key or expiry gives an invalid QVariant, which setAuthorizationInfo also
    // ignores.
    if (!token || token->key().isEmpty() || !token->expiry())
        return QVariant();
    return QVariantMap{{kQZFacebookAccessInfoAccessTokenKey, token->key()},
                       {kQZFacebookAccessInfoAccessExpiryKey, token->expiry()->toDateTime()}};
}

void QZFacebookAccessController::authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController&)
{
    // Cancel drops the token and parameters. The sheet is left to the window controller, unlike
    // the not-found case below.
    oauthCtrl().clearToken();
    oauthCtrl().clearUserParameters();
    tellDelegateLoginEnded(false);
}

void QZFacebookAccessController::authorizeWindowControllerDidNotFindParameterInCallback(
    QZOAuthAuthorizeWindowController& controller)
{
    controller.dismissSheet();
    tellDelegateLoginEnded(false);
}

bool QZFacebookAccessController::preparePost(const QString& path, const QString& message)
{
    if (needsAuthorization())
        return false;
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(QZServiceConfiguration::serviceURL(kFacebookService, QStringLiteral("Graph")) + path);
    ctrl.setAuthorizationCallbackURL(QString());
    ctrl.clearUserParameters();
    // The token travels as an ordinary parameter, with method=post on top of a real HTTP POST.
    ctrl.setUserParameter(QStringLiteral("access_token"), ctrl.token()->key());
    ctrl.setUserParameter(QStringLiteral("method"), QStringLiteral("post"));
    ctrl.setUserParameter(QStringLiteral("message"), message);
    ctrl.useOAuth = false;
    ctrl.useHTTPPost = true;
    ctrl.prepare();
    return true;
}

bool QZFacebookAccessController::postMessage(const QString& message)
{
    if (!preparePost(QStringLiteral("/feed"), message))
        return false;
    const std::optional<QString> answer = oauthCtrl().requestData();
    // Clearing keeps the token and message off the shared controller. The delegate gets the reply
    // or an invalid QVariant, and the return stays true either way.
    oauthCtrl().clearUserParameters();
    if (QZAuthorizationAccessControllerDelegate* d = delegate())
        d->authorizationAccessControllerDidLoadData(*this, answer ? QVariant(*answer) : QVariant());
    return true;
}

bool QZFacebookAccessController::postImageData(const QByteArray& image, const QString& message)
{
    if (!preparePost(QStringLiteral("/me/photos"), message))
        return false;
    // The image goes as binary POST data under the field name "chart", next to preparePost's
    // parameters.
    const std::optional<QString> answer = oauthCtrl().fetchDataUsingPostBinaryData(image, QStringLiteral("chart"));
    oauthCtrl().clearUserParameters();
    if (QZAuthorizationAccessControllerDelegate* d = delegate())
        d->authorizationAccessControllerDidLoadData(*this, answer ? QVariant(*answer) : QVariant());
    return true;
}
