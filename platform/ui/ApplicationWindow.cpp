/*
 * Builds a fixed-width window with three push buttons stacked from the top of its content view,
 * wired to the actions newDocument:, openDocument: and showOpenRecentMenu:. The window is its own
 * delegate, so closing it can schedule application termination. Its action table extends Window's,
 * so the third button can target the window itself.
 */
#include "platform/ui/ApplicationWindow.h"

#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Menu.h"
#include "platform/ui/View.h"

#include "platform/core/MainQueue.h"

#include <QCoreApplication>

namespace platform {
namespace {

constexpr double kWidth = 320;
constexpr double kButtonHeight = 32;
constexpr double kMargin = 20;
constexpr double kSpacing = 10;

} // namespace

const ActionTable& ApplicationWindow::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<ApplicationWindow>(&Window::staticActionTable())
                                         .action(QStringLiteral("showOpenRecentMenu:"), &ApplicationWindow::showOpenRecentMenu)
                                         .build();
    return table;
}

ApplicationWindow::ApplicationWindow()
    : Window(QRectF(200, 200, kWidth, 3 * kButtonHeight + 2 * kSpacing + 2 * kMargin))
{
    setStyleMask(WindowStyleTitled | WindowStyleClosable | WindowStyleMiniaturizable);
    setTitle(QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Tarvik") : QCoreApplication::applicationName());
    setDelegate(this);

    // Laid out from the top; the content view runs y up.
    const double height = contentView()->bounds().height();
    const double buttonWidth = kWidth - 2 * kMargin;
    auto addButton = [&](int row, const QString& title, const QString& action, ActionTarget* target) {
        auto* button = new Button(Button::Type::Push,
                                  QRectF(kMargin, height - kMargin - (row + 1) * kButtonHeight - row * kSpacing, buttonWidth, kButtonHeight));
        button->setTitle(title);
        button->setAction(action);
        button->setTarget(target);
        button->setAutoresizingMask(AutoresizingMask(ViewWidthSizable | ViewMinYMargin)); // below the menu bar
        contentView()->addSubview(button);
        return button;
    };
    // New and Open get no target, while Open Recent targets this window, whose action table
    // carries showOpenRecentMenu:.
    m_newButton = addButton(0, localizedString(QStringLiteral("New"), QStringLiteral("New")), QStringLiteral("newDocument:"), nullptr);
    m_openButton = addButton(1, localizedString(QStringLiteral("Open…"), QStringLiteral("Open…")), QStringLiteral("openDocument:"), nullptr);
    m_openRecentButton = addButton(2, localizedString(QStringLiteral("DOCUMENT:Open Recent"), QStringLiteral("Open Recent")),
                                   QStringLiteral("showOpenRecentMenu:"), this);
}

ApplicationWindow::~ApplicationWindow()
{
    // Unhooks this object's delegate part before it is destroyed, so no delegate call reaches it
    // during the Window teardown.
    setDelegate(nullptr);
}

void ApplicationWindow::show()
{
    makeKeyAndOrderFront();
    // The menu bar comes with the first showing (or a new main menu) and takes its height.
    setContentSize(QSizeF(kWidth, 3 * kButtonHeight + 2 * kSpacing + 2 * kMargin));
}

void ApplicationWindow::showOpenRecentMenu()
{
    // Kept in a member so the popped-up menu outlives this call; each call replaces the previous
    // menu.
    m_recentMenu = Menu::make(QStringLiteral("Open Recent"));
    DocumentController::shared().updateOpenRecentMenu(*m_recentMenu);
    m_recentMenu->popUpMenuPositioningItem(nullptr, QPointF(0, 0), m_openRecentButton);
}

void ApplicationWindow::windowWillClose(Window&)
{
    // Closing the last way into the program quits it.
    Application& application = Application::shared();
    if (!application.isTerminating())
        MainQueue::async([] { Application::shared().terminate(); });
}

} // namespace platform
