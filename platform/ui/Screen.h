#pragma once

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

namespace platform {

// A display as the platform describes it: frames in points, y up, measured from the
// bottom-left corner of the primary screen (the first of the list). The list comes from
// Qt, or from what a test injected.
class Screen {
public:
    // A screen in Qt's terms: global geometry (y down from the primary's top-left corner)
    // and the part that panels and docks leave free.
    struct QtGeometry {
        QRectF geometry;
        QRectF availableGeometry;
        double scale = 1.0;
    };

    Screen(const QtGeometry& qt, const QRectF& primaryGeometry);

    QRectF frame() const { return m_frame; }
    // The frame without the desktop's panels and docks.
    QRectF visibleFrame() const { return m_visibleFrame; }
    double backingScaleFactor() const { return m_scale; }

    static std::vector<Screen> screens();
    // The screen of the key window, else the primary one; nullopt without any screen.
    static std::optional<Screen> mainScreen();
    // The screen holding most of `rect` (screen coordinates), or nullopt when it lies on none.
    static std::optional<Screen> screenContaining(const QRectF& rect);

    // Conversions between Qt's global coordinates and the platform's.
    static QPointF screenFromQtGlobal(QPointF point);
    static QPointF qtGlobalFromScreen(QPointF point);
    static QRectF screenFromQtGlobal(const QRectF& rect);
    static QRectF qtGlobalFromScreen(const QRectF& rect);

    // Replaces Qt's screens until reset with an empty list (tests).
    static void setScreensForTesting(std::vector<QtGeometry> screens);

private:
    QRectF m_frame;
    QRectF m_visibleFrame;
    double m_scale = 1.0;
};

} // namespace platform
