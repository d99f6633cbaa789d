/*
 * Builds and runs the small notice window. loadWindow lays out a bold message, the selectable page
 * address, a check box and a push button. windowDidLoad then sets the localized titles and the
 * box's state. The two controls send their actions to this controller through the action table:
 * openPage reopens the address, and startupCheckboxClicked writes the skip flag. The check box and
 * the user-defaults value under m_startupCheckDefaultName are kept inverse, so the box is on while
 * skip is NO.
 */
#include "src/network/TarvikRemoteNotificationWindowController.h"

#include "framework/controls/QZLinkOpener.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Selector strings given to the controls in loadWindow and mapped to methods in the action table;
// each pair must match exactly.
const QString kOpenNoticeAction = QStringLiteral("openPage:");
const QString kNoticeStartupAction = QStringLiteral("startupCheckboxClicked:");
// Shared by the window frame and its content view, so the fixed control frames below fit a 460 by
// 140 area.
constexpr QSizeF kNoticeContentSize(460, 140);

} // namespace

const ActionTable& TarvikRemoteNotificationWindowController::staticActionTable()
{
    using Self = TarvikRemoteNotificationWindowController;
    // Chained to WindowController's table, which the builder is given as the parent for the
    // actions not listed here.
    static const ActionTable table = ActionTableBuilder<Self>(&WindowController::staticActionTable())
                                         .action(kOpenNoticeAction, &Self::openPage)
                                         .action(kNoticeStartupAction, &Self::startupCheckboxClicked)
                                         .build();
    return table;
}

TarvikRemoteNotificationWindowController::TarvikRemoteNotificationWindowController(QString URLString,
                                                                                   QString startupCheckDefaultName)
    : m_URLString(std::move(URLString)), m_startupCheckDefaultName(std::move(startupCheckDefaultName))
{
}

bool TarvikRemoteNotificationWindowController::startupCheckBoxValue() const
{
    return UserDefaults::standard().boolForKey(m_startupCheckDefaultName);
}

void TarvikRemoteNotificationWindowController::setStartupCheckBoxValue(bool skip)
{
    // The default is written first; the box is updated only if it exists, so this also works
    // before the window has loaded.
    UserDefaults::standard().setBool(skip, m_startupCheckDefaultName);
    if (m_startupCheckbox)
        m_startupCheckbox->setState(skip ? ControlStateValueOff : ControlStateValueOn);
}

void TarvikRemoteNotificationWindowController::openPage(const ActionArgument&)
{
    QZLinkOpener::openLink(m_URLString);
}

void TarvikRemoteNotificationWindowController::startupCheckboxClicked(const ActionArgument&)
{
    // An unchecked box means skip, so clicking the box off stores YES, and clicking it on stores
    // NO.
    setStartupCheckBoxValue(m_startupCheckbox->state() != ControlStateValueOn);
}

// A message on top, the page's address under it, the check box and the button at the bottom.
void TarvikRemoteNotificationWindowController::loadWindow()
{
    // The window is handed to setWindow at the end. The controls are kept through QPointer
    // members, which read null once a control is deleted.
    auto window = std::make_unique<Window>(QRectF(QPointF(240, 240), kNoticeContentSize));
    window->setStyleMask(WindowStyleTitled | WindowStyleClosable);
    auto* content = new View(QRectF(QPointF(0, 0), kNoticeContentSize));
    TextField* message = TextField::labelWithString(localized(QStringLiteral("REMOTE NOTICE:Opened In Browser")));
    // The y values count up from the bottom of the 140-high content: message at 100, address at
    // 72, check box at 20, and the 32-high button at 14.
    message->setFrame(QRectF(20, 100, 420, 20));
    message->setFont(Font::boldSystemFont(13.0));
    content->addSubview(message);
    m_addressField = TextField::labelWithString(m_URLString);
    m_addressField->setFrame(QRectF(20, 72, 420, 20));
    m_addressField->setSelectable(true);
    // Long addresses are cut in the middle so both the start and the end of the address stay
    // visible.
    m_addressField->setLineBreakMode(LineBreakMode::TruncateMiddle);
    content->addSubview(m_addressField);
    m_startupCheckbox = new Button(Button::Type::CheckBox, QRectF(20, 20, 260, 20));
    // The box's target and action route clicks to startupCheckboxClicked through the action table.
    m_startupCheckbox->setTarget(this);
    m_startupCheckbox->setAction(kNoticeStartupAction);
    content->addSubview(m_startupCheckbox);
    m_openButton = new Button(Button::Type::Push, QRectF(300, 14, 140, 32));
    m_openButton->setTitle(localized(QStringLiteral("REMOTE NOTICE:Open Again")));
    m_openButton->setTarget(this);
    m_openButton->setAction(kOpenNoticeAction);
    content->addSubview(m_openButton);
    window->setContentView(content);
    setWindow(std::move(window));
}

void TarvikRemoteNotificationWindowController::windowDidLoad()
{
    // The window exists by now, so windowIfLoaded is not null here.
    windowIfLoaded()->setTitle(localized(QStringLiteral("REMOTE NOTICE:Window Title")));
    m_startupCheckbox->setTitle(localized(QStringLiteral("UI:OSX:Remote Notification:Show on Launch")));
    // Shown inverse to the stored skip flag, the same way setStartupCheckBoxValue sets it.
    m_startupCheckbox->setState(startupCheckBoxValue() ? ControlStateValueOff : ControlStateValueOn);
}
