/*
 * Builds the platform's list of screens from Qt's screens, or from a list a test injected, and
 * turns Qt's y-down global rectangles into y-up ones by flipping them about the primary screen.
 * qtScreens puts the primary first, so primaryGeometry and the front of every list are the same
 * screen. Each conversion reads the list again, so an injected list changes both screens() and the
 * coordinate functions. mainScreen and screenContaining choose a screen by how much of a rectangle
 * it covers.
 */
#include "platform/ui/Screen.h"

#include "platform/core/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

// A function-local static; it keeps the injected screens until setScreensForTesting is given an
// empty list.
std::vector<Screen::QtGeometry>& injected()
{
    static std::vector<Screen::QtGeometry> screens;
    return screens;
}

std::vector<Screen::QtGeometry> qtScreens()
{
    // A non-empty injected list always wins over Qt's screens, and a copy of it is returned.
    if (!injected().empty())
        return injected();
    std::vector<Screen::QtGeometry> list;
    // The primary goes first and is skipped in the loop by pointer, so it appears once and stays
    // at the front.
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        list.push_back({QRectF(primary->geometry()), QRectF(primary->availableGeometry()), primary->devicePixelRatio()});
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            list.push_back({QRectF(screen->geometry()), QRectF(screen->availableGeometry()), screen->devicePixelRatio()});
    return list;
}

QRectF primaryGeometry()
{
    const std::vector<Screen::QtGeometry> list = qtScreens();
    // With no screen at all, a 1024×768 frame at the origin keeps every flip defined.
    return list.empty() ? QRectF(0, 0, 1024, 768) : list.front().geometry;
}

// Flips a Qt rectangle about the primary screen's height.
QRectF flipped(const QRectF& rect, const QRectF& primary)
{
    // Example: with the primary at (0,0,1920,1080), a rect at y 100 with height 200 maps to
    // 1080−100−200 = 780. Flipping again gives 1080−780−200 = 100, so the same formula converts
    // both ways.
    return QRectF(rect.x(), primary.y() + primary.height() - rect.y() - rect.height(), rect.width(), rect.height());
}

double overlapArea(const QRectF& a, const QRectF& b)
{
    const QRectF overlap = rectIntersection(a, b);
    // An empty intersection counts as no overlap.
    return rectIsNull(overlap) ? 0.0 : overlap.width() * overlap.height();
}

} // namespace

Screen::Screen(const QtGeometry& qt, const QRectF& primary)
    : m_frame(flipped(qt.geometry, primary)), m_visibleFrame(flipped(qt.availableGeometry, primary)), m_scale(qt.scale)
{
}

std::vector<Screen> Screen::screens()
{
    const QRectF primary = primaryGeometry();
    std::vector<Screen> list;
    for (const QtGeometry& qt : qtScreens())
        list.emplace_back(qt, primary);
    return list;
}

std::optional<Screen> Screen::mainScreen()
{
    const std::vector<Screen> list = screens();
    if (list.empty())
        return std::nullopt;
    // The key window's frame picks the screen; if it lies on no screen, the primary (front of the
    // list) is used.
    if (Window* key = Application::shared().keyWindow())
        if (std::optional<Screen> screen = screenContaining(key->frame()))
            return screen;
    return list.front();
}

std::optional<Screen> Screen::screenContaining(const QRectF& rect)
{
    std::optional<Screen> best;
    double bestArea = 0.0;
    for (const Screen& screen : screens()) {
        const double area = overlapArea(screen.frame(), rect);
        // The strict comparison keeps the earlier screen on a tie, which favours the primary, and
        // a zero overlap is never chosen, so a rect on no screen gives nullopt.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

QPointF Screen::screenFromQtGlobal(QPointF point)
{
    const QRectF primary = primaryGeometry();
    // A point has no height to subtract. Example: y 100 on a primary 1080 high becomes 980, and
    // 980 maps back to 100.
    return QPointF(point.x(), primary.y() + primary.height() - point.y());
}

QPointF Screen::qtGlobalFromScreen(QPointF point)
{
    return screenFromQtGlobal(point); // the flip is its own inverse
}

QRectF Screen::screenFromQtGlobal(const QRectF& rect)
{
    return flipped(rect, primaryGeometry());
}

QRectF Screen::qtGlobalFromScreen(const QRectF& rect)
{
    return flipped(rect, primaryGeometry());
}

void Screen::setScreensForTesting(std::vector<QtGeometry> screens)
{
    injected() = std::move(screens);
}

} // namespace platform
