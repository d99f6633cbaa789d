#pragma once

#include "platform/ui/View.h"

namespace platform {

// The platform's translucent material behind sidebars and panels. Linux has no such
// material: the view keeps the settings for code that reads them and fills with the window
// background colour.
class VisualEffectView : public View {
public:
    enum class Material { AppearanceBased = 0, Titlebar = 3, Selection = 4, Menu = 5, Popover = 6, Sidebar = 7, HeaderView = 10,
                          Sheet = 11, WindowBackground = 12, HUDWindow = 13, FullScreenUI = 15, ToolTip = 17,
                          ContentBackground = 18, UnderWindowBackground = 21, UnderPageBackground = 22 };
    enum class BlendingMode { BehindWindow = 0, WithinWindow = 1 };
    enum class State { FollowsWindowActiveState = 0, Active = 1, Inactive = 2 };

    using View::View;

    Material material() const { return m_material; }
    void setMaterial(Material material) { m_material = material; }
    BlendingMode blendingMode() const { return m_blendingMode; }
    void setBlendingMode(BlendingMode mode) { m_blendingMode = mode; }
    State state() const { return m_state; }
    void setState(State state) { m_state = state; }

    bool isOpaque() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    Material m_material = Material::AppearanceBased;
    BlendingMode m_blendingMode = BlendingMode::BehindWindow;
    State m_state = State::FollowsWindowActiveState;
};

} // namespace platform
