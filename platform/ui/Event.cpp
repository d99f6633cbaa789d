/*
 * Implements the out-of-line parts of Event: the button-type tests, the single-character and
 * Tab-direction queries, tracking-area user data and the held modifier state. The held modifiers
 * live in one file-local variable, so currentModifierFlags reports whatever
 * setCurrentModifierFlags stored last, for every caller.
 */
#include "platform/ui/Event.h"

#include "platform/ui/TrackingArea.h"
#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace platform {
namespace {
EventModifierFlags heldModifiers = 0;
} // namespace

Window* Event::window() const
{
    // The weak pointer holds a Weakable, so the cast gives null when the object held is not a
    // Window.
    return dynamic_cast<Window*>(m_window.get());
}

void Event::setWindow(Window* window)
{
    m_window = window;
}

bool Event::isMouseDown() const
{
    return m_type == EventType::LeftMouseDown || m_type == EventType::RightMouseDown || m_type == EventType::OtherMouseDown;
}

bool Event::isMouseUp() const
{
    return m_type == EventType::LeftMouseUp || m_type == EventType::RightMouseUp || m_type == EventType::OtherMouseUp;
}

bool Event::isMouseDragged() const
{
    return m_type == EventType::LeftMouseDragged || m_type == EventType::RightMouseDragged
           || m_type == EventType::OtherMouseDragged;
}

char16_t Event::character() const
{
    return m_charactersIgnoringModifiers.size() == 1 ? m_charactersIgnoringModifiers.at(0).unicode() : 0;
}

Event::TabDirection Event::tabDirection() const
{
    const char16_t key = character();
    // Shift-Tab fails this test and falls to the next, which answers Backward for BackTab or any
    // Tab.
    if (key == KeyCharacter::Tab && !(modifierFlags() & ShiftKeyMask))
        return TabDirection::Forward;
    if (key == KeyCharacter::BackTab || key == KeyCharacter::Tab)
        return TabDirection::Backward;
    return TabDirection::None;
}

QVariantMap Event::userData() const
{
    return m_trackingArea ? m_trackingArea->userInfo() : QVariantMap();
}

double Event::doubleClickInterval()
{
    // Qt gives milliseconds; for example 400 becomes 0.4 seconds.
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

EventModifierFlags Event::currentModifierFlags()
{
    return heldModifiers;
}

void Event::setCurrentModifierFlags(EventModifierFlags flags)
{
    // Only the five held-key bits are kept, so NumericPad, Function and any other bits of the
    // flags given are dropped.
    heldModifiers = flags & (CapsLockKeyMask | ShiftKeyMask | ControlKeyMask | OptionKeyMask | CommandKeyMask);
}

} // namespace platform
