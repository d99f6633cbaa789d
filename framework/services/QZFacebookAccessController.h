#pragma once

#include "framework/services/QZAuthorizationAccessController.h"

// Authorization info of the Facebook poster.
inline const QString kQZFacebookAccessInfoAccessTokenKey = QStringLiteral("kQZFacebookAccessInfoAccessTokenKey");
inline const QString kQZFacebookAccessInfoAccessExpiryKey = QStringLiteral("kQZFacebookAccessInfoAccessExpiryKey");

// Posts a message, or an image with a message, to the user's Facebook timeline after an
// OAuth 2 implicit login in the browser.
class QZFacebookAccessController : public QZAuthorizationAccessController, public QZOAuthAuthorizeUIControllerDelegate {
public:
    QZFacebookAccessController(const QString& consumerKey, const QString& consumerSecret,
                               QZAuthorizationAccessControllerDelegate* delegate, const QString& callbackURLString = {});
    ~QZFacebookAccessController() override;

    QStringList requiredCredentials() const override;
    void startAuthorization() override;
    void setAuthorizationInfo(const QVariant& info) override;
    QVariant authorizationInfo() const override;
    void authorizationTokenRetrivedSuccessfully();

    void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController& controller) override;
    void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController&, const QString&,
                                                      const QString&) override
    {
    }
    bool authorizeWindowControllerFoundParametersInCallback(QZOAuthAuthorizeWindowController& controller,
                                                            const QMap<QString, QString>& parameters) override;
    void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController& controller) override;

    // False without a usable authorization; otherwise sent, the answer going to the delegate.
    bool postMessage(const QString& message);
    bool postImageData(const QByteArray& image, const QString& message);

private:
    bool preparePost(const QString& path, const QString& message);
};
