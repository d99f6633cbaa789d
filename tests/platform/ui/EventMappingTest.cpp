/*
 * Checks how Qt input events become the platform's Event values. Key presses are mapped to
 * characters, characters ignoring modifiers, and modifier bits; a lone modifier press becomes a
 * flags change; wheel and touchpad deltas become lines or precise points. Each table row is fed
 * through EventMapping and compared field by field, with SCOPED_TRACE naming the failing row. The
 * last test drives a real window through EventSimulator under a manual clock, because click
 * counting and timestamps depend on the clock and on the previous press.
 */
#include "platform/core/Clock.h"
#include "platform/ui/EventMapping.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Responder.h"

#include "UiTestSupport.h"

#include <QKeyEvent>
#include <QApplication>
#include <QWheelEvent>

using namespace platform;
using tarvik::test::RecordingView;

namespace {

// One row of the key table: the Qt press to build (key, modifiers, typed text) and the expected
// characters, unmodified characters and modifier bits of the mapped event.
struct KeyCase {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QString characters;
    QString ignoringModifiers;
    EventModifierFlags flags;
};

// Builds a one-unit string from a UTF-16 code, so rows can expect characters that have no
// printable literal.
QString chars(char16_t c)
{
    return QString(QChar(c));
}

} // namespace

TEST(EventMappingTest, KeysGiveThePlatformsCharactersAndModifierBits)
{
    const KeyCase cases[] = {
        {"up arrow", Qt::Key_Up, {}, {}, chars(0xF700), chars(0xF700), NumericPadKeyMask | FunctionKeyMask},
        {"right arrow with shift", Qt::Key_Right, Qt::ShiftModifier, {}, chars(0xF703), chars(0xF703),
         ShiftKeyMask | NumericPadKeyMask | FunctionKeyMask},
        {"shift tab", Qt::Key_Backtab, Qt::ShiftModifier, {}, chars(25), chars(25), ShiftKeyMask},
        {"shift tab sent as tab", Qt::Key_Tab, Qt::ShiftModifier, QStringLiteral("\t"), chars(25), chars(25), ShiftKeyMask},
        {"ctrl shift i", Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\t"), QStringLiteral("I"),
         QStringLiteral("I"), CommandKeyMask | ShiftKeyMask},
        {"meta a", Qt::Key_A, Qt::MetaModifier, QStringLiteral("a"), chars(1), QStringLiteral("a"), ControlKeyMask},
        {"alt e", Qt::Key_E, Qt::AltModifier, QStringLiteral("é"), QStringLiteral("é"), QStringLiteral("e"), OptionKeyMask},
        {"escape", Qt::Key_Escape, {}, QStringLiteral("\x1b"), chars(0x1B), chars(0x1B), 0},
        {"return", Qt::Key_Return, {}, QStringLiteral("\r"), chars(13), chars(13), 0},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), chars(3), chars(3), NumericPadKeyMask},
        {"backspace", Qt::Key_Backspace, {}, QStringLiteral("\b"), chars(0x7F), chars(0x7F), 0},
        {"forward delete", Qt::Key_Delete, {}, {}, chars(0xF728), chars(0xF728), FunctionKeyMask},
        {"home", Qt::Key_Home, {}, {}, chars(0xF729), chars(0xF729), FunctionKeyMask},
        {"end", Qt::Key_End, {}, {}, chars(0xF72B), chars(0xF72B), FunctionKeyMask},
        {"page up", Qt::Key_PageUp, {}, {}, chars(0xF72C), chars(0xF72C), FunctionKeyMask},
        {"page down", Qt::Key_PageDown, {}, {}, chars(0xF72D), chars(0xF72D), FunctionKeyMask},
        {"f1", Qt::Key_F1, {}, {}, chars(0xF704), chars(0xF704), FunctionKeyMask},
        {"f12", Qt::Key_F12, {}, {}, chars(0xF70F), chars(0xF70F), FunctionKeyMask},
        {"space", Qt::Key_Space, {}, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), 0},
        {"shifted digit", Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral("!"), QStringLiteral("!"), QStringLiteral("!"),
         ShiftKeyMask},
        {"a key Qt cannot name", Qt::Key_unknown, {}, {}, {}, {}, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Key_Tab with Shift is expected to map exactly like Key_Backtab, so both Qt spellings of
        // Shift+Tab reach the same code.
        const QKeyEvent qt(QEvent::KeyPress, c.qtKey, c.modifiers, c.text);
        const Event event = EventMapping::keyEvent(qt);
        EXPECT_EQ(event.type(), EventType::KeyDown);
        EXPECT_EQ(event.characters(), c.characters);
        EXPECT_EQ(event.charactersIgnoringModifiers(), c.ignoringModifiers);
        EXPECT_EQ(event.modifierFlags(), c.flags);
    }
}

TEST(EventMappingTest, ModifierKeysAloneChangeFlags)
{
    // Qt reports the modifiers after the key: the press of Shift carries Shift.
    const QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    const Event event = EventMapping::keyEvent(shift);
    // A modifier key alone gives FlagsChanged, not KeyDown, and carries no characters.
    EXPECT_EQ(event.type(), EventType::FlagsChanged);
    EXPECT_EQ(event.modifierFlags(), ShiftKeyMask);
    EXPECT_TRUE(event.characters().isEmpty());
}

// A notch is 120 units of angle delta: 120 gives n lines and -240 gives -2n. With precise touchpad
// input, scrollingDeltaY is the pixel delta. deltaY comes from the angle when one is present, so
// 24 units gives 24/120 = 0.2 notch, or 0.2n lines. Without an angle, deltaY is the pixel delta
// over ten: 12 gives 1.2 and 5 gives 0.5.
TEST(EventMappingTest, WheelNotchesArePlainLinesAndTouchpadDeltasArePrecisePoints)
{
    // A notch is the desktop's number of lines (three unless set otherwise).
    const double n = QApplication::wheelScrollLines();
    // One wheel row: the Qt pixel and angle deltas and scroll phase, then the expected precision
    // flag, Y deltas, phase and momentum phase.
    struct WheelCase {
        const char* name;
        QPoint pixels, angle;
        Qt::ScrollPhase phase;
        bool precise;
        double scrollingY, deltaY;
        EventPhase expectedPhase;
        EventPhase momentum;
    };
    const WheelCase cases[] = {
        {"one notch", {}, {0, 120}, Qt::NoScrollPhase, false, n, n, EventPhaseNone, EventPhaseNone},
        {"two notches back", {}, {0, -240}, Qt::NoScrollPhase, false, -2 * n, -2 * n, EventPhaseNone, EventPhaseNone},
        {"touchpad begins", {0, 12}, {0, 24}, Qt::ScrollBegin, true, 12.0, 0.2 * n, EventPhaseBegan, EventPhaseNone},
        {"touchpad moves", {0, 12}, {}, Qt::ScrollUpdate, true, 12.0, 1.2, EventPhaseChanged, EventPhaseNone},
        {"touchpad ends", {0, 0}, {}, Qt::ScrollEnd, false, 0.0, 0.0, EventPhaseEnded, EventPhaseNone},
        {"momentum", {0, 5}, {}, Qt::ScrollMomentum, true, 5.0, 0.5, EventPhaseNone, EventPhaseChanged},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QWheelEvent qt(QPointF(5, 5), QPointF(5, 5), c.pixels, c.angle, Qt::NoButton, Qt::NoModifier, c.phase, false);
        const Event event = EventMapping::wheelEvent(qt);
        EXPECT_EQ(event.type(), EventType::ScrollWheel);
        EXPECT_EQ(event.hasPreciseScrollingDeltas(), c.precise);
        EXPECT_DOUBLE_EQ(event.scrollingDeltaY(), c.scrollingY);
        EXPECT_DOUBLE_EQ(event.deltaY(), c.deltaY);
        EXPECT_EQ(event.phase(), c.expectedPhase);
        EXPECT_EQ(event.momentumPhase(), c.momentum);
        // The subtype follows the precision flag alone: 3 for precise deltas, 0 for notched ones.
        EXPECT_EQ(event.subtype(), c.precise ? 3 : 0);
    }
}

// Keys that edit or move map to named commands. Plain typed text maps to an empty command, so it
// stays text to insert. A control combination with no binding, or an unknown key, maps to "noop:".
TEST(EventMappingTest, StandardKeyBindingsNameTheCommands)
{
    struct BindingCase {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QString command;
    };
    const BindingCase cases[] = {
        {Qt::Key_Tab, {}, QStringLiteral("\t"), QStringLiteral("insertTab:")},
        {Qt::Key_Backtab, Qt::ShiftModifier, {}, QStringLiteral("insertBacktab:")},
        {Qt::Key_Return, {}, QStringLiteral("\r"), QStringLiteral("insertNewline:")},
        {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), QStringLiteral("insertNewline:")},
        {Qt::Key_Escape, {}, {}, QStringLiteral("cancelOperation:")},
        {Qt::Key_Up, {}, {}, QStringLiteral("moveUp:")},
        {Qt::Key_Left, {}, {}, QStringLiteral("moveLeft:")},
        {Qt::Key_PageDown, {}, {}, QStringLiteral("pageDown:")},
        {Qt::Key_Home, {}, {}, QStringLiteral("scrollToBeginningOfDocument:")},
        {Qt::Key_End, {}, {}, QStringLiteral("scrollToEndOfDocument:")},
        {Qt::Key_Backspace, {}, {}, QStringLiteral("deleteBackward:")},
        {Qt::Key_Delete, {}, {}, QStringLiteral("deleteForward:")},
        {Qt::Key_X, {}, QStringLiteral("x"), QString()}, // typed text
        {Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"), QStringLiteral("noop:")},
        {Qt::Key_unknown, {}, {}, QStringLiteral("noop:")},
    };
    for (const BindingCase& c : cases) {
        SCOPED_TRACE(c.qtKey);
        const Event event = EventMapping::keyEvent(QKeyEvent(QEvent::KeyPress, c.qtKey, c.modifiers, c.text));
        EXPECT_EQ(Responder::standardKeyBinding(event), c.command);
    }
}

// The fixture supplies the application setup needed to build real windows and views.
class EventDispatchMappingTest : public tarvik::test::UiTest {};

TEST_F(EventDispatchMappingTest, EventsCarryWindowLocationsTimesAndClickCounts)
{
    // The manual clock pins the time, so the first press's timestamp is exactly 1000.0 and later
    // steps advance it by known amounts.
    ScopedManualClock clock(Date(1000.0));
    Window window(QRectF(0, 0, 200, 100));
    auto* view = new RecordingView(QStringLiteral("view"), QRectF(0, 0, 200, 100));
    window.contentView()->addSubview(view);
    EventSimulator input(window);

    input.mouseDown(QPointF(30, 20));
    EXPECT_EQ(view->last.locationInWindow(), QPointF(30, 20)); // y up from the bottom-left corner
    EXPECT_DOUBLE_EQ(view->last.timestamp(), 1000.0);
    EXPECT_EQ(view->last.clickCount(), 1);
    input.mouseUp(QPointF(30, 20));
    // Half the double-click interval later, and one point away, the next press counts as the
    // second click.
    clock.advance(Event::doubleClickInterval() / 2);
    input.mouseDown(QPointF(31, 20));
    EXPECT_EQ(view->last.clickCount(), 2);
    input.mouseUp(QPointF(31, 20));
    // A release reports the count of the press it ends.
    EXPECT_EQ(view->last.clickCount(), 2); // the release of a double click
    // Twice the interval resets the count, so this press is a single click again.
    clock.advance(Event::doubleClickInterval() * 2);
    input.mouseDown(QPointF(31, 20));
    EXPECT_EQ(view->last.clickCount(), 1);

    // Meta maps to ControlKeyMask during a drag as it does for keys, and the drag's flags also
    // become the global current flags.
    input.mouseDragged(QPointF(40, 25), Qt::LeftButton, Qt::MetaModifier);
    EXPECT_EQ(view->last.type(), EventType::LeftMouseDragged);
    EXPECT_TRUE(view->last.modifierFlags() & ControlKeyMask); // Meta held during a drag
    EXPECT_EQ(Event::currentModifierFlags(), ControlKeyMask);
    input.mouseUp(QPointF(40, 25));
    // The release carries no modifiers, so the global flags return to zero; they follow the most
    // recently dispatched event.
    EXPECT_EQ(Event::currentModifierFlags(), 0u);
}
