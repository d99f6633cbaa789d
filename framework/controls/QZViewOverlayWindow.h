#pragma once

#include "platform/ui/Window.h"

class QZViewOverlayWindow;

// Told when an overlay window's slide ended; a window delegate that derives from it receives it.
class QZViewOverlayWindowDelegate {
public:
    virtual ~QZViewOverlayWindowDelegate() = default;
    virtual void viewOverlayWindowDidFinishOrderInAnimation(QZViewOverlayWindow& /*window*/) {}
    virtual void viewOverlayWindowDidFinishOrderOutAnimation(QZViewOverlayWindow& /*window*/) {}
};

// A borderless key window that slides in over its parent window, keeps the parent main and
// passes full-screen toggling on to it.
class QZViewOverlayWindow : public platform::Window {
    PLATFORM_ACTION_TABLE
public:
    explicit QZViewOverlayWindow(const QRectF& contentRect = QRectF());

    bool canBecomeKeyWindow() const override { return true; }
    // Borderless: the parent stays the main window.
    bool canBecomeMainWindow() const override { return false; }
    void becomeKeyWindow() override;
    void showWindowAtTargetFrame(const QRectF& frame);
    void slideInFromFrame(const QRectF& from, const QRectF& target);
    // Slides to `frame`; the window stays ordered in.
    void slideOutToFrame(const QRectF& frame);
    void toggleFullScreenOfParent();
    bool validateMenuItem(platform::MenuItem& item) override;
    // Escape leaves the parent's full screen; otherwise keys go as usual.
    bool performKeyEquivalent(const platform::Event& event) override;

private:
    QZViewOverlayWindowDelegate* overlayDelegate() const;
};
