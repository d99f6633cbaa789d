#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>
#include <Qt>

namespace platform {

class Window;

// Synthetic input for tests and scripted demonstrations: builds Qt events and delivers them
// to the window's widget, so they are mapped and dispatched exactly like the desktop's.
// Locations are in the window's coordinates (y up); times come from the platform clock.
class EventSimulator {
public:
    explicit EventSimulator(Window& window) : m_window(window) {}

    void mouseDown(QPointF location, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void mouseDragged(QPointF location, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void mouseUp(QPointF location, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void click(QPointF location, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void mouseMoved(QPointF location, Qt::KeyboardModifiers modifiers = {});
    // The pointer leaves the window.
    void mouseLeftWindow();

    // A key press and release; `text` is what the keyboard layout typed (Qt's event text).
    void key(int qtKey, Qt::KeyboardModifiers modifiers = {}, const QString& text = {});
    void keyDown(int qtKey, Qt::KeyboardModifiers modifiers = {}, const QString& text = {});
    void keyUp(int qtKey, Qt::KeyboardModifiers modifiers = {}, const QString& text = {});

    // A wheel (angle in eighths of a degree, 120 a notch) or touchpad (pixels) scroll.
    void scroll(QPointF location, QPoint angleDelta, QPoint pixelDelta = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase,
                Qt::KeyboardModifiers modifiers = {});
    // A pinch: begins, changes the scale by `magnification`, ends.
    void magnify(QPointF location, double magnification);

private:
    QPointF toQt(QPointF location) const;
    void mouse(int type, QPointF location, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers);
    void gesture(int type, QPointF location, double value);
    Window& m_window;
};

} // namespace platform
