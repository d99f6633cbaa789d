#pragma once

#include "framework/services/QZOAuthAuthorizeWindowController.h"
#include "framework/services/QZOAuthRequestController.h"
#include "platform/core/KeyValueCoding.h"

#include <QStringList>
#include <QVariant>
#include <atomic>
#include <memory>
#include <optional>

class QZAuthorizationAccessController;

namespace platform {
class Window;
}

// Told how a login or a token refresh ended.
class QZAuthorizationAccessControllerDelegate {
public:
    virtual ~QZAuthorizationAccessControllerDelegate() = default;
    // The receiver stores the controller's authorizationInfo.
    virtual void authorizationAccessControllerDidFinishAuthorization(QZAuthorizationAccessController& controller) = 0;
    virtual void authorizationAccessControllerDidCancelAuthorization(QZAuthorizationAccessController& controller) = 0;
    virtual void authorizationAccessControllerDidLoadData(QZAuthorizationAccessController& controller,
                                                          const QVariant& data) = 0;
    // On success the receiver stores the new authorizationInfo.
    virtual void authorizationAccessControllerDidUpdateAuthorization(QZAuthorizationAccessController& controller,
                                                                     bool success) = 0;
};

// The base of every online-service client: the request engine, the login sheet and the login
// delegate.
class QZAuthorizationAccessController {
public:
    // `serviceKey` names the service's login listener path and port setting ("Strava").
    QZAuthorizationAccessController(const QString& consumerKey, const QString& consumerSecret,
                                    QZAuthorizationAccessControllerDelegate* delegate,
                                    const QString& callbackURLString, const QString& callbackParameterName,
                                    const QString& serviceKey);
    virtual ~QZAuthorizationAccessController();
    QZAuthorizationAccessController(const QZAuthorizationAccessController&) = delete;
    QZAuthorizationAccessController& operator=(const QZAuthorizationAccessController&) = delete;

    virtual void startAuthorization() {}
    virtual bool needsAuthorization() const { return !authorizationInfo().isValid(); }
    virtual void setAuthorizationInfo(const QVariant&) {}
    virtual QVariant authorizationInfo() const { return QVariant(); }
    // The build's credentials that the service cannot work without.
    virtual QStringList requiredCredentials() const { return {}; }
    // False (logged) when the build has no credentials for the service.
    bool isConfigured() const;
    // Begins the login when the service is configured; otherwise sends no request, keeps the
    // user's words in lastErrorMessage and tells the delegate that the login was cancelled.
    void startAuthorizationIfConfigured();
    const QString& lastErrorMessage() const { return m_lastErrorMessage; }
    virtual QString serviceDisplayName() const { return m_serviceKey; }

    QZAuthorizationAccessControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QZAuthorizationAccessControllerDelegate* delegate) { m_delegate = delegate; }
    const QString& authorizationCallbackURLString() const { return m_authorizationCallbackURLString; }
    void setAuthorizationCallbackURLString(const QString& url) { m_authorizationCallbackURLString = url; }
    QZOAuthRequestController& oauthCtrl() { return *m_oauthCtrl; }
    // Sends the request set up on oauthCtrl and hands the answer's text to the delegate too.
    std::optional<QString> requestAPIText();
    // Tells the delegate that the login finished, or else that it was cancelled.
    void tellDelegateLoginEnded(bool finished);
    QZOAuthAuthorizeWindowController& oauthAuthorizeController() { return *m_oauthAuthorizeController; }
    platform::Window* sheetHost() const { return m_sheetHost.load(); }
    void setSheetHost(platform::Window* window) { m_sheetHost.store(window); }
    // The sync item served; the delegate reads it.
    const platform::ObjectRef& representedObject() const { return m_representedObject; }
    void setRepresentedObject(platform::ObjectRef object) { m_representedObject = std::move(object); }

private:
    QZAuthorizationAccessControllerDelegate* m_delegate;
    QString m_authorizationCallbackURLString;
    QString m_serviceKey;
    std::unique_ptr<QZOAuthRequestController> m_oauthCtrl;
    std::atomic<platform::Window*> m_sheetHost = nullptr;
    std::unique_ptr<QZOAuthAuthorizeWindowController> m_oauthAuthorizeController;
    platform::ObjectRef m_representedObject;
    QString m_lastErrorMessage;
};
