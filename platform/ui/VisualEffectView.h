#pragma once

#include "platform/ui/View.h"

#include <QColor>

namespace platform {

// The platform's translucent material behind sidebars and panels. Linux has no such
// material: the view keeps the settings for code that reads them and fills with the window
// background colour. The light, dark and ultra-dark materials of overlays are translucent
// instead: what lies beneath is blurred, then tinted with the material's colour.
class VisualEffectView : public View {
public:
    enum class Material { AppearanceBased = 0, Light = 1, Dark = 2, Titlebar = 3, Selection = 4, Menu = 5, Popover = 6, Sidebar = 7, HeaderView = 10,
                          Sheet = 11, WindowBackground = 12, HUDWindow = 13, FullScreenUI = 15, ToolTip = 17,
                          UltraDark = 9, ContentBackground = 18, UnderWindowBackground = 21, UnderPageBackground = 22 };
    enum class BlendingMode { BehindWindow = 0, WithinWindow = 1 };
    enum class State { FollowsWindowActiveState = 0, Active = 1, Inactive = 2 };

    using View::View;

    Material material() const { return m_material; }
    void setMaterial(Material material) { m_material = material; }
    BlendingMode blendingMode() const { return m_blendingMode; }
    void setBlendingMode(BlendingMode mode) { m_blendingMode = mode; }
    State state() const { return m_state; }
    void setState(State state) { m_state = state; }

    static constexpr double kBackgroundBlurSigma = 12.0;
    // Whether the material lets the window beneath show through.
    static bool isTranslucent(Material material);
    // The colour a material paints (over the blur when translucent).
    static QColor fillColor(Material material);

    bool isOpaque() const override { return !isTranslucent(m_material); }
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    Material m_material = Material::AppearanceBased;
    BlendingMode m_blendingMode = BlendingMode::BehindWindow;
    State m_state = State::FollowsWindowActiveState;
};

} // namespace platform
