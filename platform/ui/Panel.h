#pragma once

#include "platform/ui/Window.h"

namespace platform {

// An auxiliary window: never the main window, floating above documents when asked, and,
// when it becomes key only if needed, key only once a view in it wants the keyboard.
class Panel : public Window {
public:
    explicit Panel(const QRectF& contentRect = QRectF(100, 100, 320, 240));

    bool isFloatingPanel() const { return level() == WindowLevel::Floating; }
    void setFloatingPanel(bool floating) { setLevel(floating ? WindowLevel::Floating : WindowLevel::Normal); }
    bool becomesKeyOnlyIfNeeded() const { return m_becomesKeyOnlyIfNeeded; }
    void setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded) { m_becomesKeyOnlyIfNeeded = onlyIfNeeded; }

    // A panel that becomes key only if needed does so when its first responder is a view
    // that takes the keyboard.
    bool canBecomeKeyWindow() const override;
    bool canBecomeMainWindow() const override { return false; }

private:
    bool m_becomesKeyOnlyIfNeeded = false;
};

} // namespace platform
