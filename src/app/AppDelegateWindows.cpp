// The application delegate's own windows: the preferences and the maker's two notices.

#include "src/app/AppDelegate.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"
#include "src/app/TarvikPreferencesWindowController.h"
#include "src/network/TarvikRemoteNotificationController.h"

void AppDelegate::orderFrontPreferences()
{
    // The close observation is made only with a new controller, so reopening a kept window does
    // not add a second one.
    const bool made = !m_preferencesController;
    if (made)
        m_preferencesController = std::make_shared<TarvikPreferencesWindowController>();
    platform::Window* window = m_preferencesController->window();
    window->makeKeyAndOrderFront();
    if (made)
        m_preferencesWindowClosing = platform::NotificationCenter::defaultCenter().observe(
            platform::WindowWillCloseNotification, window,
            [this](const platform::Notification& notification) { preferencesWindowIsClosing(notification); });
}

void AppDelegate::preferencesWindowIsClosing(const platform::Notification& notification)
{
    // Closings of another window, or after the controller is gone, are ignored.
    if (!m_preferencesController || notification.object != m_preferencesController->windowIfLoaded())
        return;
    // Both go once the closing event is done: the window and this notice are still in use.
    auto observation = std::make_shared<platform::NotificationObservation>(std::move(m_preferencesWindowClosing));
    platform::MainQueue::async([observation, controller = std::move(m_preferencesController)] {});
}

void AppDelegate::showUpgradeWindow()
{
    checkForNewVersionUpgradeAndShow(true);
}

void AppDelegate::showIOSVersionWindow()
{
    checkForIOSVersionAndShow(true);
}

void AppDelegate::checkForNewVersionUpgradeAndShow(bool force)
{
    // Each notice has its own checker, kept between calls; the menu commands always pass force as
    // true.
    checkRemoteNotice(m_v5UpgradeNotificationController, TarvikRemoteNotice::upgrade(), force);
}

void AppDelegate::checkForIOSVersionAndShow(bool force)
{
    checkRemoteNotice(m_remoteNotificationController, TarvikRemoteNotice::phoneApp(), force);
}

void AppDelegate::checkRemoteNotice(std::unique_ptr<TarvikRemoteNotificationController>& checker, const TarvikRemoteNotice& notice,
                                    bool force)
{
    // Without a notice server nothing is made or checked, and validateMenuItem hides the two
    // items.
    if (m_links.noticeServer.isEmpty())
        return;
    if (!checker)
        checker = std::make_unique<TarvikRemoteNotificationController>(notice, m_links.makerHosts());
    checker->checkNotice(m_links.noticeServer, force);
}
