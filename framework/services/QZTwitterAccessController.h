#pragma once

#include "framework/services/QZAuthorizationAccessController.h"

#include <optional>

// Authorization info of the Twitter poster.
inline const QString kQZTwitterAccessInfoTokenKeyKey = QStringLiteral("kQZTwitterAccessInfoTokenKeyKey");
inline const QString kQZTwitterAccessInfoTokenSecretKey = QStringLiteral("kQZTwitterAccessInfoTokenSecretKey");

// Posts a status update, optionally with a position, after a three-legged OAuth 1.0a login.
class QZTwitterAccessController : public QZAuthorizationAccessController, public QZOAuthAuthorizeUIControllerDelegate {
public:
    QZTwitterAccessController(const QString& consumerKey, const QString& consumerSecret,
                              QZAuthorizationAccessControllerDelegate* delegate, const QString& callbackURLString = {});
    ~QZTwitterAccessController() override;

    QStringList requiredCredentials() const override;
    void startAuthorization() override;
    void concludeAuthorization(const QString& verifier);
    void setAuthorizationInfo(const QVariant& info) override;
    QVariant authorizationInfo() const override;

    void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController& controller) override;
    void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController& controller,
                                                      const QString& name, const QString& value) override;
    void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController& controller) override;

    // False without authorization; otherwise sent, the answer going to the delegate.
    bool updateStatus(const QString& status, std::optional<double> latitude, std::optional<double> longitude);

private:
};
