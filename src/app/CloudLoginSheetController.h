#pragma once

#include "src/windows/base/BaseSheetController.h"

#include "framework/services/QZCloudAccessController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <optional>

class CloudLoginSheetController;

// The key of the e-mail address in the info of a Suunto Movescount login sheet.
inline const QString kTarvikWindowControllerSuuntMovescountEmailKey =
    QStringLiteral("kTarvikWindowControllerSuuntMovescountEmailKey");

// Told how a login sheet ended: the trimmed name (and password) under their keys, or none
// for a cancelled or empty login.
class CloudLoginSheetControllerDelegate : public virtual platform::Weakable {
public:
    virtual void cloudLoginSheetControllerDidEndWithAuthorizationInfo(CloudLoginSheetController& sheet,
                                                                      const std::optional<QVariantMap>& info) = 0;
};

// Asks for the user name and password of a service that takes them directly (Garmin Connect),
// or for the e-mail address alone when there is no password label (Suunto Movescount). The
// fields start from what the controller's authorisation holds; the password is never shown.
// Login ends with code 1, Cancel with 0. Main thread.
class CloudLoginSheetController : public BaseSheetController {
    PLATFORM_ACTION_TABLE
public:
    static inline const QString kFormName = QStringLiteral("CloudLoginSheet");
    static constexpr long kReturnCodeLogin = 1;
    static constexpr long kReturnCodeCancel = 0;

    CloudLoginSheetController(platform::Document* document, std::shared_ptr<QZCloudAccessController> accessController,
                              const QString& nameAuthKey, const std::optional<QString>& passAuthKey,
                              const QString& nameLabel, const std::optional<QString>& passwordLabel,
                              bool previousLoginFailed);
    ~CloudLoginSheetController() override;

    const std::shared_ptr<QZCloudAccessController>& accessController() const { return m_accessController; }
    const QString& nameLabel() const { return m_nameLabel; }
    const std::optional<QString>& passwordLabel() const { return m_passwordLabel; }
    const QString& nameAuthKey() const { return m_nameAuthKey; }
    const std::optional<QString>& passAuthKey() const { return m_passAuthKey; }
    bool previousLoginFailed() const { return m_previousLoginFailed; }

    // The fields' values; the OK state follows every change.
    const QString& nameField() const { return m_nameField; }
    void setNameField(const QString& value);
    const QString& passwordField() const { return m_passwordField; }
    void setPasswordField(const QString& value);

    QString headingLabel() const;
    QString loginButtonLabel() const;
    QString cancelButtonLabel() const;
    QString loginFailedLabel() const;
    bool loginFailedHidden() const { return !m_previousLoginFailed; }
    bool isOKEnabled() const;

    // What the sheet hands its delegate for a return code.
    std::optional<QVariantMap> authorizationInfoForReturnCode(long returnCode) const;

    // Actions.
    void loginButtonClicked(const platform::ActionArgument& sender);
    void cancelButtonClicked(const platform::ActionArgument& sender);
    void fieldEdited(const platform::ActionArgument& sender);

    // Outlets, set once the window is loaded.
    platform::TextField* headingField() const { return m_headingField; }
    platform::TextField* nameTitleField() const { return m_nameTitleField; }
    platform::TextField* nameTextField() const { return m_nameTextField; }
    platform::TextField* passwordTitleField() const { return m_passwordTitleField; }
    platform::TextField* passwordTextField() const { return m_passwordTextField; }
    platform::TextField* loginFailedField() const { return m_loginFailedField; }
    platform::Button* loginButton() const { return m_loginButton; }
    platform::Button* cancelButton() const { return m_cancelButton; }

    void didEndSheetWithReturnCode(long returnCode) override;

protected:
    void loadWindow() override;
    void windowDidLoad() override;

private:
    void updateOKButton();
    void takeTypedValues();

    std::shared_ptr<QZCloudAccessController> m_accessController;
    QString m_nameLabel;
    std::optional<QString> m_passwordLabel;
    QString m_nameAuthKey;
    std::optional<QString> m_passAuthKey;
    QString m_nameField;
    QString m_passwordField;
    bool m_previousLoginFailed = false;
    platform::NotificationObservation m_typingObservation;

    QPointer<platform::TextField> m_headingField;
    QPointer<platform::TextField> m_nameTitleField;
    QPointer<platform::TextField> m_nameTextField;
    QPointer<platform::TextField> m_passwordTitleField;
    QPointer<platform::TextField> m_passwordTextField;
    QPointer<platform::TextField> m_loginFailedField;
    QPointer<platform::Button> m_loginButton;
    QPointer<platform::Button> m_cancelButton;
};
