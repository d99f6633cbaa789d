/*
 * Translates Qt key, mouse, wheel and native-gesture events into platform Event values. Every
 * converter takes its modifier bits from modifierFlags. keyEvent relies on keyCharacters, which
 * tries the kSpecialKeys table, then the function keys, then derives a plain and a modified
 * character. The wheel converter scales Qt's angle deltas to lines using the desktop's
 * lines-per-notch setting and passes pixel deltas through as precise deltas. The converters do not
 * set the window, location or timestamp of the events they build.
 */
#include "platform/ui/EventMapping.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

namespace platform::EventMapping {
namespace {

// One wheel notch: Qt counts eighths of a degree, 15° a notch.
constexpr double kAnglePerNotch = 120.0;
// Trackpads report points; the coarse delta of such an event is about a tenth of that.
constexpr double kPointsPerCoarseDelta = 10.0;

// One table entry: a Qt key, the platform character it produces, and the extra modifier bits the
// key adds to its event.
struct SpecialKey {
    int qtKey;
    char16_t character;
    EventModifierFlags flags;
};

constexpr EventModifierFlags kArrowFlags = NumericPadKeyMask | FunctionKeyMask;
// keyCharacters searches this table before any other rule, so these keys get their fixed character
// in both strings whatever the modifiers or Qt's text.
constexpr SpecialKey kSpecialKeys[] = {
    {Qt::Key_Up, FunctionKey::UpArrow, kArrowFlags},
    {Qt::Key_Down, FunctionKey::DownArrow, kArrowFlags},
    {Qt::Key_Left, FunctionKey::LeftArrow, kArrowFlags},
    {Qt::Key_Right, FunctionKey::RightArrow, kArrowFlags},
    {Qt::Key_Insert, FunctionKey::Insert, FunctionKeyMask},
    {Qt::Key_Delete, FunctionKey::Delete, FunctionKeyMask},
    {Qt::Key_Home, FunctionKey::Home, FunctionKeyMask},
    {Qt::Key_End, FunctionKey::End, FunctionKeyMask},
    {Qt::Key_PageUp, FunctionKey::PageUp, FunctionKeyMask},
    {Qt::Key_PageDown, FunctionKey::PageDown, FunctionKeyMask},
    {Qt::Key_Tab, KeyCharacter::Tab, 0},
    {Qt::Key_Backtab, KeyCharacter::BackTab, 0},
    {Qt::Key_Return, KeyCharacter::Return, 0},
    {Qt::Key_Enter, KeyCharacter::Enter, 0},
    {Qt::Key_Backspace, KeyCharacter::Backspace, 0},
    {Qt::Key_Escape, KeyCharacter::Escape, 0},
    {Qt::Key_Space, KeyCharacter::Space, 0},
};

// Keys that alone only change modifiers; keyEvent makes them FlagsChanged events and keyCharacters
// gives them no characters.
bool isModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

// Empty text, or text holding any C0 control character or DEL, is refused; for example text "\x01"
// fails, and the character then comes from the key code.
bool isPrintable(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

} // namespace

// Caps Lock is never set here, since Qt::KeyboardModifiers has no Caps Lock bit.
EventModifierFlags modifierFlags(Qt::KeyboardModifiers modifiers)
{
    EventModifierFlags flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ShiftKeyMask;
    if (modifiers & Qt::ControlModifier)
        flags |= CommandKeyMask;
    if (modifiers & Qt::AltModifier)
        flags |= OptionKeyMask;
    if (modifiers & Qt::MetaModifier)
        flags |= ControlKeyMask;
    if (modifiers & Qt::KeypadModifier)
        flags |= NumericPadKeyMask;
    return flags;
}

KeyCharacters keyCharacters(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    KeyCharacters result;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Turning Shift+Tab into Backtab before the lookup gives it the BackTab character, which
    // tabDirection reports as Backward.
    if (qtKey == Qt::Key_Tab && shift)
        qtKey = Qt::Key_Backtab; // some desktops send Shift+Tab unchanged
    for (const SpecialKey& special : kSpecialKeys) {
        if (special.qtKey == qtKey) {
            result.characters = result.charactersIgnoringModifiers = QString(QChar(special.character));
            result.flags = special.flags;
            return result;
        }
    }
    // Qt's F keys are consecutive, so Key_F5 maps to F1 + 4, that is 0xF708.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) {
        result.characters = result.charactersIgnoringModifiers = QString(QChar(FunctionKey::F1 + (qtKey - Qt::Key_F1)));
        result.flags = FunctionKeyMask;
        return result;
    }
    // Code 0, Key_unknown and modifier keys leave both strings empty and the flags 0, so
    // Event::character answers 0.
    if (qtKey == 0 || qtKey == Qt::Key_unknown || isModifierKey(qtKey))
        return result;

    // Without modifiers, the key's own character with Shift applied. Qt names printable
    // ASCII keys by their upper-case code.
    QString plain;
    // Without Shift a letter is lowered: Key_A (0x41) gives 'a'; with Shift it stays 'A'.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        plain = QString(QChar(shift ? qtKey : qtKey - Qt::Key_A + 'a'));
    else if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde)
        plain = QString(QChar(qtKey));
    else if (isPrintable(text))
        plain = text;
    // Both strings stay empty and the flags 0.
    if (plain.isEmpty())
        return result; // a key Qt cannot name as a character
    result.charactersIgnoringModifiers = plain;

    // Control (Meta) turns letters into control characters as the platform does; Command
    // (Ctrl) leaves the characters alone; Option (Alt) takes what the keyboard layout typed.
    if ((modifiers & Qt::MetaModifier) && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        result.characters = QString(QChar(static_cast<char16_t>(qtKey - Qt::Key_A + 1)));
    else if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && isPrintable(text))
        result.characters = text;
    else if (!(modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && isPrintable(text))
        result.characters = text;
    else
        result.characters = plain;
    return result;
}

Event keyEvent(const QKeyEvent& event)
{
    const bool down = event.type() == QEvent::KeyPress;
    // Modifier keys become FlagsChanged on press and on release alike, with no characters and no
    // repeat flag.
    Event key(isModifierKey(event.key()) ? EventType::FlagsChanged : down ? EventType::KeyDown : EventType::KeyUp);
    EventModifierFlags flags = modifierFlags(event.modifiers());
    if (key.type() != EventType::FlagsChanged) {
        const KeyCharacters characters = keyCharacters(event.key(), event.modifiers(), event.text());
        key.setCharacters(characters.characters);
        key.setCharactersIgnoringModifiers(characters.charactersIgnoringModifiers);
        // The special-key bits join the held modifiers, so an arrow event carries NumericPad and
        // Function besides them.
        flags |= characters.flags;
        key.setARepeat(event.isAutoRepeat());
    }
    key.setModifierFlags(flags);
    // The native scan code is truncated to 16 bits.
    key.setKeyCode(static_cast<unsigned short>(event.nativeScanCode()));
    return key;
}

Event mouseEvent(const QMouseEvent& event)
{
    Event mouse;
    const Qt::MouseButton button = event.button();
    // Middle is 2; every other button, such as back or forward, is 3.
    const int number = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : 3;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    // A double click is mapped as one more press; the click count is not set here.
    case QEvent::MouseButtonDblClick:
        mouse.setType(number == 0 ? EventType::LeftMouseDown : number == 1 ? EventType::RightMouseDown : EventType::OtherMouseDown);
        mouse.setButtonNumber(number);
        break;
    case QEvent::MouseButtonRelease:
        mouse.setType(number == 0 ? EventType::LeftMouseUp : number == 1 ? EventType::RightMouseUp : EventType::OtherMouseUp);
        mouse.setButtonNumber(number);
        break;
    case QEvent::MouseMove: {
        const Qt::MouseButtons held = event.buttons();
        // The left button wins when several are held and keeps button number 0; any held button
        // other than left or right reports 2.
        if (held & Qt::LeftButton)
            mouse.setType(EventType::LeftMouseDragged);
        else if (held & Qt::RightButton) {
            mouse.setType(EventType::RightMouseDragged);
            mouse.setButtonNumber(1);
        } else if (held != Qt::NoButton) {
            mouse.setType(EventType::OtherMouseDragged);
            mouse.setButtonNumber(2);
        } else {
            mouse.setType(EventType::MouseMoved);
        }
        break;
    }
    default:
        break;
    }
    mouse.setModifierFlags(modifierFlags(event.modifiers()));
    return mouse;
}

Event wheelEvent(const QWheelEvent& event)
{
    Event wheel(EventType::ScrollWheel);
    const QPoint pixels = event.pixelDelta(), angle = event.angleDelta();
    // Only events with a pixel delta, such as from touchpads, count as precise.
    const bool precise = !pixels.isNull();
    wheel.setHasPreciseScrollingDeltas(precise);
    // A notch scrolls the desktop's number of lines, as its own lists do.
    const double linesPerNotch = QApplication::wheelScrollLines();
    // An angle of 120 with 3 lines per notch gives 3.0 lines; half a notch, 60, gives 1.5.
    const QPointF lines = QPointF(angle) * (linesPerNotch / kAnglePerNotch);
    if (precise) {
        wheel.setScrollingDelta(pixels.x(), pixels.y());
        // A mouse wheel keeps subtype 0.
        wheel.setSubtype(3); // a touch device
    } else {
        wheel.setScrollingDelta(lines.x(), lines.y());
    }
    // The coarse delta prefers lines from the angle; a pixel-only event divides its pixels by 10,
    // so 25 becomes 2.5.
    if (!angle.isNull())
        wheel.setDelta(lines.x(), lines.y());
    else
        wheel.setDelta(pixels.x() / kPointsPerCoarseDelta, pixels.y() / kPointsPerCoarseDelta);
    wheel.setDirectionInvertedFromDevice(event.inverted());
    switch (event.phase()) {
    case Qt::ScrollBegin: wheel.setPhase(EventPhaseBegan); break;
    case Qt::ScrollUpdate: wheel.setPhase(EventPhaseChanged); break;
    case Qt::ScrollEnd: wheel.setPhase(EventPhaseEnded); break;
    // Momentum sets only the momentum phase, leaving the phase None.
    case Qt::ScrollMomentum: wheel.setMomentumPhase(EventPhaseChanged); break;
    case Qt::NoScrollPhase: break;
    }
    wheel.setModifierFlags(modifierFlags(event.modifiers()));
    return wheel;
}

Event gestureEvent(const QNativeGestureEvent& event)
{
    Event gesture;
    // Only begin, zoom and end make Magnify events; any other gesture keeps type None but still
    // gets its modifiers.
    switch (event.gestureType()) {
    case Qt::BeginNativeGesture:
        gesture.setType(EventType::Magnify);
        gesture.setPhase(EventPhaseBegan);
        break;
    case Qt::ZoomNativeGesture:
        gesture.setType(EventType::Magnify);
        gesture.setPhase(EventPhaseChanged);
        gesture.setMagnification(event.value());
        break;
    case Qt::EndNativeGesture:
        gesture.setType(EventType::Magnify);
        gesture.setPhase(EventPhaseEnded);
        break;
    default:
        break;
    }
    gesture.setModifierFlags(modifierFlags(event.modifiers()));
    return gesture;
}

} // namespace platform::EventMapping
