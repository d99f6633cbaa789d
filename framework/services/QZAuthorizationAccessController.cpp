/*
 * Builds the base service client and runs its login start, API requests and login reports. The
 * constructor creates the request engine from the consumer key and secret and the login sheet
 * controller from the service key and callback parameter name. Configuration is decided by the
 * virtual serviceDisplayName and requiredCredentials, so each subclass's overrides choose it. The
 * delegate is a raw pointer and every call to it is skipped when it is null.
 */
#include "framework/services/QZAuthorizationAccessController.h"

#include "framework/services/QZServiceConfiguration.h"

QZAuthorizationAccessController::QZAuthorizationAccessController(const QString& consumerKey,
                                                                 const QString& consumerSecret,
                                                                 QZAuthorizationAccessControllerDelegate* delegate,
                                                                 const QString& callbackURLString,
                                                                 const QString& callbackParameterName,
                                                                 const QString& serviceKey)
    : m_delegate(delegate),
      m_authorizationCallbackURLString(callbackURLString),
      m_serviceKey(serviceKey),
      m_oauthCtrl(std::make_unique<QZOAuthRequestController>(consumerKey, consumerSecret)),
      m_oauthAuthorizeController(std::make_unique<QZOAuthAuthorizeWindowController>(serviceKey, callbackParameterName))
{
}

QZAuthorizationAccessController::~QZAuthorizationAccessController() = default;

// The answer rests on the subclass's requiredCredentials; the base list is empty.
bool QZAuthorizationAccessController::isConfigured() const
{
    return QZServiceConfiguration::checkConfigured(serviceDisplayName(), requiredCredentials());
}

void QZAuthorizationAccessController::startAuthorizationIfConfigured()
{
    // Cleared first so a configured start leaves no message from an earlier failed attempt.
    m_lastErrorMessage.clear();
    if (isConfigured()) {
        startAuthorization();
        return;
    }
    // Nothing is sent: the delegate hears only a cancel, and the message waits in lastErrorMessage
    // for the caller.
    m_lastErrorMessage = QZServiceConfiguration::notConfiguredMessage(serviceDisplayName());
    if (m_delegate)
        m_delegate->authorizationAccessControllerDidCancelAuthorization(*this);
}

std::optional<QString> QZAuthorizationAccessController::requestAPIText()
{
    // The delegate gets the text, as a QVariant, only when the request produced some; the same
    // value goes back to the caller either way.
    const std::optional<QString> text = oauthCtrl().requestData();
    if (text)
        if (QZAuthorizationAccessControllerDelegate* d = delegate())
            d->authorizationAccessControllerDidLoadData(*this, *text);
    return text;
}

void QZAuthorizationAccessController::tellDelegateLoginEnded(bool finished)
{
    if (QZAuthorizationAccessControllerDelegate* d = delegate()) {
        if (finished)
            d->authorizationAccessControllerDidFinishAuthorization(*this);
        else
            d->authorizationAccessControllerDidCancelAuthorization(*this);
    }
}
