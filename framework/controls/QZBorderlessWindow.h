#pragma once

#include "platform/ui/Window.h"

// The framework's small windows: borderless, see-through and fully opaque in alpha, with or
// without the shadow painted in their own margin; `frame` in screen coordinates.
inline void makeBorderlessClearWindow(platform::Window& window, const QRectF& frame, bool shadow)
{
    window.setStyleMask(platform::WindowStyleBorderless);
    window.setBackgroundColor(platform::Color::clear());
    window.setAlphaValue(1.0);
    window.setOpaque(false);
    window.setHasShadow(shadow);
    window.setFrame(frame, false);
}
