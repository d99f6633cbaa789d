#pragma once

#include "platform/ui/Weak.h"

#include <QPointF>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace platform {

class TrackingArea;
class Window;

// Event types, numbered as the desktop platform numbers them.
enum class EventType {
    None = 0,
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    MouseEntered = 8,
    MouseExited = 9,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    CursorUpdate = 17,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    Magnify = 30,
};

// Modifier bits of an event. Keys map as Ctrl → Command, Alt → Option, Meta (Super) →
// Control, keypad → NumericPad, so shortcuts written for the platform keep their hands.
enum EventModifierFlag : unsigned {
    CapsLockKeyMask = 1u << 16,
    ShiftKeyMask = 1u << 17,
    ControlKeyMask = 1u << 18,
    OptionKeyMask = 1u << 19,
    CommandKeyMask = 1u << 20,
    NumericPadKeyMask = 1u << 21,
    FunctionKeyMask = 1u << 23,
    DeviceIndependentModifierFlagsMask = 0xffff0000u,
};
using EventModifierFlags = unsigned;

// Phases of a scroll or gesture.
enum EventPhase : unsigned {
    EventPhaseNone = 0,
    EventPhaseBegan = 1,
    EventPhaseStationary = 2,
    EventPhaseChanged = 4,
    EventPhaseEnded = 8,
    EventPhaseCancelled = 16,
    EventPhaseMayBegin = 32,
};

// Characters of keys that have no text, as the platform delivers them.
namespace FunctionKey {
constexpr char16_t UpArrow = 0xF700;
constexpr char16_t DownArrow = 0xF701;
constexpr char16_t LeftArrow = 0xF702;
constexpr char16_t RightArrow = 0xF703;
constexpr char16_t F1 = 0xF704; // F2 … F35 follow
constexpr char16_t Insert = 0xF727;
constexpr char16_t Delete = 0xF728; // forward delete
constexpr char16_t Home = 0xF729;
constexpr char16_t End = 0xF72B;
constexpr char16_t PageUp = 0xF72C;
constexpr char16_t PageDown = 0xF72D;
} // namespace FunctionKey
namespace KeyCharacter {
constexpr char16_t Enter = 3;
constexpr char16_t Tab = 9;
constexpr char16_t Return = 13;
constexpr char16_t BackTab = 25;
constexpr char16_t Escape = 0x1B;
constexpr char16_t Space = 32;
constexpr char16_t Backspace = 0x7F;
} // namespace KeyCharacter

// One input event as views and responders see it: mapped from Qt by the window that
// receives it (EventMapping.h), with the platform's values. Locations are in the window's
// coordinates, y up from its bottom-left corner; times are seconds of Clock::current().
class Event {
public:
    Event() = default;
    explicit Event(EventType type) : m_type(type) {}

    EventType type() const { return m_type; }
    void setType(EventType type) { m_type = type; }
    Window* window() const;
    void setWindow(Window* window);
    QPointF locationInWindow() const { return m_location; }
    void setLocationInWindow(QPointF location) { m_location = location; }
    double timestamp() const { return m_timestamp; }
    void setTimestamp(double seconds) { m_timestamp = seconds; }
    EventModifierFlags modifierFlags() const { return m_modifierFlags; }
    void setModifierFlags(EventModifierFlags flags) { m_modifierFlags = flags; }

    // Mouse.
    int clickCount() const { return m_clickCount; }
    void setClickCount(int count) { m_clickCount = count; }
    int buttonNumber() const { return m_buttonNumber; } // 0 left, 1 right, 2 and up others
    void setButtonNumber(int number) { m_buttonNumber = number; }
    bool isMouseDown() const;
    bool isMouseUp() const;
    bool isMouseDragged() const;

    // Keys.
    const QString& characters() const { return m_characters; }
    void setCharacters(const QString& characters) { m_characters = characters; }
    // The characters with Shift (and Caps Lock) applied but no other modifier.
    const QString& charactersIgnoringModifiers() const { return m_charactersIgnoringModifiers; }
    void setCharactersIgnoringModifiers(const QString& characters) { m_charactersIgnoringModifiers = characters; }
    unsigned short keyCode() const { return m_keyCode; }
    void setKeyCode(unsigned short code) { m_keyCode = code; }
    bool isARepeat() const { return m_repeat; }
    void setARepeat(bool repeat) { m_repeat = repeat; }
    bool isKey() const { return m_type == EventType::KeyDown || m_type == EventType::KeyUp; }
    // The one character of a key event, or 0 when it has none or several.
    char16_t character() const;
    // Tab moves the focus forward; Shift-Tab and BackTab move it back.
    enum class TabDirection { None, Forward, Backward };
    TabDirection tabDirection() const;

    // Scroll wheel: precise deltas come from touchpads and are in points; otherwise the
    // deltas are in lines, one wheel notch being 1.0.
    bool hasPreciseScrollingDeltas() const { return m_precise; }
    void setHasPreciseScrollingDeltas(bool precise) { m_precise = precise; }
    double scrollingDeltaX() const { return m_scrollingDeltaX; }
    double scrollingDeltaY() const { return m_scrollingDeltaY; }
    void setScrollingDelta(double x, double y) { m_scrollingDeltaX = x, m_scrollingDeltaY = y; }
    double deltaX() const { return m_deltaX; }
    double deltaY() const { return m_deltaY; }
    void setDelta(double x, double y) { m_deltaX = x, m_deltaY = y; }
    bool isDirectionInvertedFromDevice() const { return m_inverted; }
    void setDirectionInvertedFromDevice(bool inverted) { m_inverted = inverted; }
    EventPhase phase() const { return m_phase; }
    void setPhase(EventPhase phase) { m_phase = phase; }
    EventPhase momentumPhase() const { return m_momentumPhase; }
    void setMomentumPhase(EventPhase phase) { m_momentumPhase = phase; }
    int subtype() const { return m_subtype; } // 0 for a mouse wheel
    void setSubtype(int subtype) { m_subtype = subtype; }

    // Magnify (pinch): the change of scale since the previous event of the gesture.
    double magnification() const { return m_magnification; }
    void setMagnification(double magnification) { m_magnification = magnification; }

    // Entered, exited and cursor-update events of a tracking area.
    TrackingArea* trackingArea() const { return m_trackingArea.get(); }
    void setTrackingArea(const std::shared_ptr<TrackingArea>& area) { m_trackingArea = area; }
    QVariantMap userData() const;

    // The desktop's double-click interval, in seconds.
    static double doubleClickInterval();
    // The modifier keys held now, outside any event: those of the last input event.
    static EventModifierFlags currentModifierFlags();
    static void setCurrentModifierFlags(EventModifierFlags flags);

private:
    EventType m_type = EventType::None;
    WeakPtr<Weakable> m_window;
    QPointF m_location;
    double m_timestamp = 0.0;
    EventModifierFlags m_modifierFlags = 0;
    int m_clickCount = 0;
    int m_buttonNumber = 0;
    QString m_characters;
    QString m_charactersIgnoringModifiers;
    unsigned short m_keyCode = 0;
    bool m_repeat = false;
    bool m_precise = false;
    double m_scrollingDeltaX = 0.0, m_scrollingDeltaY = 0.0;
    double m_deltaX = 0.0, m_deltaY = 0.0;
    bool m_inverted = false;
    EventPhase m_phase = EventPhaseNone;
    EventPhase m_momentumPhase = EventPhaseNone;
    int m_subtype = 0;
    double m_magnification = 0.0;
    std::shared_ptr<TrackingArea> m_trackingArea;
};

} // namespace platform
