/*
 * Builds Qt mouse, key, wheel and pinch events from locations in window coordinates and sends each
 * one synchronously to the window's widget through QCoreApplication::sendEvent, so it runs through
 * the widget's normal handlers before the call returns. The private mouse and gesture helpers do
 * the coordinate conversion and construction. The compound calls click, key and magnify are fixed
 * sequences of the single-event calls.
 */
#include "platform/ui/EventSimulator.h"

#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>

namespace platform {

QPointF EventSimulator::toQt(QPointF location) const
{
    return m_window.qtPointFromWindow(location);
}

void EventSimulator::mouse(int type, QPointF location, Qt::MouseButton button, Qt::MouseButtons held,
                           Qt::KeyboardModifiers modifiers)
{
    QWidget* widget = m_window.widget();
    // The converted point serves as both the local and the scene position; the global position is
    // derived from it by the widget's mapToGlobal.
    const QPointF local = toQt(location);
    // The type arrives as an int and is cast back, so only the QEvent mouse types passed by the
    // methods below make sense here.
    QMouseEvent event(static_cast<QEvent::Type>(type), local, local, widget->mapToGlobal(local), button, held, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

void EventSimulator::mouseDown(QPointF location, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // On a press the pressed button is also among the held buttons, matching Qt's convention that
    // buttons() reflects the state after the change.
    mouse(QEvent::MouseButtonPress, location, button, button, modifiers);
}

void EventSimulator::mouseDragged(QPointF location, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // A drag is a move with no changing button but the dragged button held, which is what tells it
    // apart from mouseMoved, where nothing is held.
    mouse(QEvent::MouseMove, location, Qt::NoButton, button, modifiers);
}

void EventSimulator::mouseUp(QPointF location, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // On a release the released button is the event's button and nothing remains held.
    mouse(QEvent::MouseButtonRelease, location, button, Qt::NoButton, modifiers);
}

void EventSimulator::click(QPointF location, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    mouseDown(location, button, modifiers);
    mouseUp(location, button, modifiers);
}

void EventSimulator::mouseMoved(QPointF location, Qt::KeyboardModifiers modifiers)
{
    mouse(QEvent::MouseMove, location, Qt::NoButton, Qt::NoButton, modifiers);
}

void EventSimulator::mouseLeftWindow()
{
    // A Leave event carries no position, so no conversion is needed.
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(m_window.widget(), &event);
}

void EventSimulator::keyDown(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
    QCoreApplication::sendEvent(m_window.widget(), &event);
}

void EventSimulator::keyUp(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent event(QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(m_window.widget(), &event);
}

void EventSimulator::key(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Press and release carry the same modifiers and text, so a handler that reads the text on
    // either one sees the same value.
    keyDown(qtKey, modifiers, text);
    keyUp(qtKey, modifiers, text);
}

void EventSimulator::scroll(QPointF location, QPoint angleDelta, QPoint pixelDelta, Qt::ScrollPhase phase,
                            Qt::KeyboardModifiers modifiers)
{
    QWidget* widget = m_window.widget();
    const QPointF local = toQt(location);
    // QWheelEvent takes the pixel delta before the angle delta; the final false means the scroll
    // direction is not inverted.
    QWheelEvent event(local, widget->mapToGlobal(local), pixelDelta, angleDelta, Qt::NoButton, modifiers, phase, false);
    QCoreApplication::sendEvent(widget, &event);
}

void EventSimulator::gesture(int type, QPointF location, double value)
{
    QWidget* widget = m_window.widget();
    const QPointF local = toQt(location);
    // The gesture reports two fingers on the primary pointing device, with value as the gesture's
    // value and no delta.
    QNativeGestureEvent event(static_cast<Qt::NativeGestureType>(type), QPointingDevice::primaryPointingDevice(), 2, local, local,
                              widget->mapToGlobal(local), value, QPointF());
    QCoreApplication::sendEvent(widget, &event);
}

void EventSimulator::magnify(QPointF location, double magnification)
{
    // Only the zoom step carries the magnification; begin and end send zero, so a receiver summing
    // values gets exactly `magnification`.
    gesture(Qt::BeginNativeGesture, location, 0.0);
    gesture(Qt::ZoomNativeGesture, location, magnification);
    gesture(Qt::EndNativeGesture, location, 0.0);
}

} // namespace platform
