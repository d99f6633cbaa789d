/*
 * Shows a sheet that asks for a cloud account's name and, when a password label is given, its
 * password. The stored authorization info fills both values at construction; loadWindow lays out
 * the form and windowDidLoad fills it and starts watching keystrokes. Keystrokes, field commits
 * and the login button all copy the typed text into the two value members, and each copy
 * recomputes whether Login is enabled. When the sheet ends, the return code and the trimmed values
 * become the map keyed by the auth keys, or none, and that goes to the delegate.
 */
#include "src/app/CloudLoginSheetController.h"

#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QLineEdit>

using namespace platform;
using LoginSheet = CloudLoginSheetController;

namespace {

// These names link the action table below to the actions set on the controls.
const QString kLoginAction = QStringLiteral("loginButtonClicked:");
const QString kCancelLoginAction = QStringLiteral("cancelButtonClicked:");
const QString kFieldEditedAction = QStringLiteral("fieldEdited:");

constexpr double kLoginSheetWidth = 440.0;
constexpr double kLoginSheetHeight = 196.0;

// Blank around a value does not count, whatever kind of blank it is.
QString trimmedLoginValue(const QString& value)
{
    // QString::trimmed strips tabs and line breaks as well as spaces, at both ends only.
    return value.trimmed();
}

TextField* makeLoginLabel(const QRectF& frame, const Font& font)
{
    TextField* label = TextField::labelWithString(QString());
    label->setFrame(frame);
    label->setFont(font);
    return label;
}

TextField* makeLoginField(const QRectF& frame, ActionTarget* target)
{
    auto* field = new TextField(frame);
    field->setTarget(target);
    // Every field sends the same action when it commits; takeTypedValues then reads both fields.
    field->setAction(kFieldEditedAction);
    return field;
}

Button* makeLoginButton(const QRectF& frame, ActionTarget* target, const QString& action, const QString& key)
{
    auto* button = new Button(Button::Type::Push, frame);
    button->setTarget(target);
    button->setAction(action);
    // Each button gets its key: Escape for Cancel and Return for Login, as set in loadWindow.
    button->setKeyEquivalent(key);
    return button;
}

} // namespace

const ActionTable& LoginSheet::staticActionTable()
{
    // WindowController's table is the parent, so window actions still resolve after these three.
    static const ActionTable table = ActionTableBuilder<LoginSheet>(&WindowController::staticActionTable())
                                         .action(kLoginAction, &LoginSheet::loginButtonClicked)
                                         .action(kCancelLoginAction, &LoginSheet::cancelButtonClicked)
                                         .action(kFieldEditedAction, &LoginSheet::fieldEdited)
                                         .build();
    return table;
}

LoginSheet::CloudLoginSheetController(Document* document, std::shared_ptr<QZCloudAccessController> accessController,
                                      const QString& nameAuthKey, const std::optional<QString>& passAuthKey,
                                      const QString& nameLabel, const std::optional<QString>& passwordLabel,
                                      bool previousLoginFailed)
    : BaseSheetController(kFormName, document),
      m_accessController(std::move(accessController)),
      m_nameLabel(nameLabel),
      m_passwordLabel(passwordLabel),
      m_nameAuthKey(nameAuthKey),
      m_passAuthKey(passAuthKey),
      m_previousLoginFailed(previousLoginFailed)
{
    // Copies of what the account holds, so that an earlier login shows again.
    const QVariantMap stored = m_accessController ? m_accessController->authorizationInfo().toMap() : QVariantMap();
    // A key missing from the stored info gives an empty value. A password is read only when a
    // password key is given.
    m_nameField = stored.value(m_nameAuthKey).toString();
    if (m_passAuthKey)
        m_passwordField = stored.value(*m_passAuthKey).toString();
}

LoginSheet::~CloudLoginSheetController() = default;

void LoginSheet::setNameField(const QString& value)
{
    m_nameField = value;
    updateOKButton();
}

void LoginSheet::setPasswordField(const QString& value)
{
    m_passwordField = value;
    updateOKButton();
}

QString LoginSheet::headingLabel() const
{
    return localizedFormat(QStringLiteral("CLOUD:Login to %@..."),
                           m_accessController ? m_accessController->serviceName() : QString());
}

QString LoginSheet::loginButtonLabel() const
{
    return localized(QStringLiteral("BTN:Login"));
}

QString LoginSheet::cancelButtonLabel() const
{
    return localized(QStringLiteral("BTN:Cancel"));
}

QString LoginSheet::loginFailedLabel() const
{
    return localized(QStringLiteral("CLOUD:Login failed, please verify credentials."));
}

bool LoginSheet::isOKEnabled() const
{
    // The name is always needed; a password only when the sheet asks for one. A name of blanks
    // alone leaves Login disabled.
    if (trimmedLoginValue(m_nameField).isEmpty())
        return false;
    if (!m_passwordLabel)
        return true;
    return !trimmedLoginValue(m_passwordField).isEmpty();
}

std::optional<QVariantMap> LoginSheet::authorizationInfoForReturnCode(long returnCode) const
{
    // Only the Login code yields a map; Cancel and any other code yield none.
    if (returnCode != kReturnCodeLogin)
        return std::nullopt;
    const QString name = trimmedLoginValue(m_nameField);
    if (name.isEmpty())
        return std::nullopt;
    // Without a password label only the name goes back, even when a password key exists.
    if (!m_passwordLabel)
        return QVariantMap{{m_nameAuthKey, name}};
    const QString password = trimmedLoginValue(m_passwordField);
    // A password label without a password key also yields none, so the delegate is never handed a
    // half-filled map.
    if (password.isEmpty() || !m_passAuthKey)
        return std::nullopt;
    return QVariantMap{{m_nameAuthKey, name}, {*m_passAuthKey, password}};
}

// The form: the heading, a label and a field per value, the login-failed line and the
// buttons at the bottom right. Without a password label its row stays hidden.
void LoginSheet::loadWindow()
{
    std::unique_ptr<Window> window = makeSheetWindow(QSizeF(kLoginSheetWidth, kLoginSheetHeight));
    auto* content = new View(QRectF(0, 0, kLoginSheetWidth, kLoginSheetHeight));
    m_headingField = makeLoginLabel(QRectF(20, 156, 400, 22), Font::boldSystemFont(14.0));
    content->addSubview(m_headingField);
    m_nameTitleField = makeLoginLabel(QRectF(20, 122, 140, 20), Font::systemFont(13.0));
    m_nameTitleField->setAlignment(Qt::AlignRight);
    content->addSubview(m_nameTitleField);
    m_nameTextField = makeLoginField(QRectF(170, 120, 250, 24), this);
    content->addSubview(m_nameTextField);
    m_passwordTitleField = makeLoginLabel(QRectF(20, 88, 140, 20), Font::systemFont(13.0));
    m_passwordTitleField->setAlignment(Qt::AlignRight);
    content->addSubview(m_passwordTitleField);
    m_passwordTextField = makeLoginField(QRectF(170, 86, 250, 24), this);
    // Password echo hides the typed characters.
    m_passwordTextField->lineEditor()->setEchoMode(QLineEdit::Password);
    content->addSubview(m_passwordTextField);
    m_loginFailedField = makeLoginLabel(QRectF(170, 58, 250, 18), Font::systemFont(Font::smallSystemFontSize()));
    m_loginFailedField->setTextColor(SystemColors::systemRed().toQColor());
    content->addSubview(m_loginFailedField);
    m_cancelButton = makeLoginButton(QRectF(232, 14, 90, 28), this, kCancelLoginAction, QStringLiteral("\x1b"));
    content->addSubview(m_cancelButton);
    m_loginButton = makeLoginButton(QRectF(330, 14, 90, 28), this, kLoginAction, QStringLiteral("\r"));
    content->addSubview(m_loginButton);
    window->setContentView(content);
    setWindow(std::move(window));
}

void LoginSheet::windowDidLoad()
{
    m_headingField->setStringValue(headingLabel());
    m_nameTitleField->setStringValue(m_nameLabel);
    m_nameTextField->setStringValue(m_nameField);
    const bool asksPassword = m_passwordLabel.has_value();
    m_passwordTitleField->setHidden(!asksPassword);
    m_passwordTextField->setHidden(!asksPassword);
    m_passwordTitleField->setStringValue(m_passwordLabel.value_or(QString()));
    m_passwordTextField->setStringValue(asksPassword ? m_passwordField : QString());
    m_loginFailedField->setStringValue(loginFailedLabel());
    m_loginFailedField->setHidden(loginFailedHidden());
    m_loginButton->setTitle(loginButtonLabel());
    m_cancelButton->setTitle(cancelButtonLabel());
    // Typing starts in the name field.
    if (Window* sheet = windowIfLoaded())
        sheet->setInitialFirstResponder(m_nameTextField);
    // Every keystroke counts for the OK state, before the field commits.
    const WeakPtr<LoginSheet> self(this);
    m_typingObservation = NotificationCenter::defaultCenter().observe(
        ControlTextDidChangeNotification, nullptr, [self](const Notification& notice) {
            LoginSheet* sheet = self.get();
            if (!sheet)
                return;
            const View* sender = notice.objectAs<const View>();
            if (sender == sheet->m_nameTextField.data())
                sheet->setNameField(sheet->m_nameTextField->lineEditor()->text());
            else if (sender == sheet->m_passwordTextField.data())
                sheet->setPasswordField(sheet->m_passwordTextField->lineEditor()->text());
        });
    // Sets the first Login state from the stored values.
    updateOKButton();
}

void LoginSheet::updateOKButton()
{
    // Before the window loads there is no button; the value members still change.
    if (m_loginButton)
        m_loginButton->setEnabled(isOKEnabled());
}

void LoginSheet::takeTypedValues()
{
    if (m_nameTextField)
        m_nameField = m_nameTextField->stringValue();
    // The password is read back only when the sheet asks for one, so a stored password survives a
    // sheet without that row.
    if (m_passwordTextField && m_passwordLabel)
        m_passwordField = m_passwordTextField->stringValue();
    updateOKButton();
}

void LoginSheet::fieldEdited(const ActionArgument&)
{
    takeTypedValues();
}

void LoginSheet::loginButtonClicked(const ActionArgument&)
{
    // A field still being edited hands its value over before the sheet ends.
    if (Window* sheet = windowIfLoaded())
        sheet->makeFirstResponder(sheet);
    for (TextField* field : {m_nameTextField.data(), m_passwordTextField.data()})
        if (field)
            field->commitEditing();
    takeTypedValues();
    endSheetWithReturnCode(kReturnCodeLogin);
}

void LoginSheet::cancelButtonClicked(const ActionArgument&)
{
    endSheetWithReturnCode(kReturnCodeCancel);
}

void LoginSheet::didEndSheetWithReturnCode(long returnCode)
{
    // Observation stops before the values are read, so no later keystroke can change them.
    m_typingObservation.reset();
    const std::optional<QVariantMap> info = authorizationInfoForReturnCode(returnCode);
    // A delegate that does not take login sheets gets nothing.
    if (auto* receiver = dynamic_cast<CloudLoginSheetControllerDelegate*>(delegate()))
        receiver->cloudLoginSheetControllerDidEndWithAuthorizationInfo(*this, info);
}
