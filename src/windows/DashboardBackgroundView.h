#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/ui/VisualEffectView.h"

#include <memory>

namespace platform {
class Menu;
class ViewController;
} // namespace platform

// The translucent backdrop of an overlay over the main window. It covers the whole parent
// and shows its content view controller's view below the window's title bar and toolbar. It
// swallows every mouse event and context menu, so nothing reaches the views underneath; with
// dragsWindow a press on it moves the window instead.
class DashboardBackgroundView : public platform::VisualEffectView {
public:
    DashboardBackgroundView(const QRectF& frame, Material material, bool dragsWindow);
    ~DashboardBackgroundView() override;

    // Not owned: the overlay controller that made the backdrop keeps it.
    platform::ViewController* contentViewController() const { return m_contentViewController; }
    void setContentViewController(platform::ViewController* controller) { m_contentViewController = controller; }
    bool dragsWindow() const { return m_dragsWindow; }

    // The content fills the backdrop less the part of its top that the window's content
    // layout rectangle leaves out; nothing without a window.
    void setupDashboardViewFrame();
    // The top strip of the content view that the title bar overlaps.
    static double topInset(const QRectF& contentLayoutRect, const QRectF& contentBounds);

    void setFrameSize(QSizeF size) override;
    void viewWillMoveToWindow(platform::Window* window) override;
    void viewDidMoveToWindow() override;

    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event&) override {}
    void mouseDragged(const platform::Event&) override {}
    void mouseMoved(const platform::Event&) override {}
    void mouseEntered(const platform::Event&) override {}
    void mouseExited(const platform::Event&) override {}
    void cursorUpdate(const platform::Event& event) override;
    platform::Menu* menuForEvent(const platform::Event& event) override;
    void updateTrackingAreas() override;

private:
    platform::ViewController* m_contentViewController = nullptr;
    bool m_dragsWindow = false;
    std::shared_ptr<platform::Menu> m_emptyMenu;
    platform::NotificationObservation m_contentLayoutRectObservation;
};
