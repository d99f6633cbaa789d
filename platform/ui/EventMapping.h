#pragma once

#include "platform/ui/Event.h"

#include <QString>
#include <Qt>

class QKeyEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;

namespace platform {

// Turns Qt's input events into platform events. Pure functions: the window adds what needs
// its state (location, click count, timestamp).
namespace EventMapping {

EventModifierFlags modifierFlags(Qt::KeyboardModifiers modifiers);

struct KeyCharacters {
    QString characters;
    QString charactersIgnoringModifiers;
    EventModifierFlags flags = 0; // numeric pad and function bits the key itself sets
};
// The platform's characters of a Qt key with its modifiers and the text Qt produced. Keys
// that Qt cannot name give empty characters.
KeyCharacters keyCharacters(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
// Key down, key up, or flags changed for a modifier key.
Event keyEvent(const QKeyEvent& event);
// Type, button and modifiers; location, click count and time are the window's to fill in.
Event mouseEvent(const QMouseEvent& event);
Event wheelEvent(const QWheelEvent& event);
// Pinch gestures; other gestures give an event of type None.
Event gestureEvent(const QNativeGestureEvent& event);

} // namespace EventMapping
} // namespace platform
