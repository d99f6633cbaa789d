/*
 * Supplies the default behaviour of responder-chain objects: events pass to the next responder,
 * key events become commands or text through the standard key bindings, and commands are tried at
 * each responder in turn. Whatever nobody handles ends in noResponderFor, which beeps. Mouse
 * events, keyUp and flagsChanged instead vanish silently at the chain's end.
 */
#include "platform/ui/Responder.h"

#include "platform/core/Beep.h"

namespace platform {
namespace {
const QString kKeyDown = QStringLiteral("keyDown:");
const QString kNoop = QStringLiteral("noop:");
} // namespace

// Each expansion defines a handler that forwards to the next responder and does nothing when there
// is none.
#define TARVIK_PASS_ON(method)                  \
    void Responder::method(const Event& event)  \
    {                                           \
        if (Responder* next = nextResponder())  \
            next->method(event);                \
    }
TARVIK_PASS_ON(mouseDown)
TARVIK_PASS_ON(mouseDragged)
TARVIK_PASS_ON(mouseUp)
TARVIK_PASS_ON(rightMouseDown)
TARVIK_PASS_ON(rightMouseDragged)
TARVIK_PASS_ON(rightMouseUp)
TARVIK_PASS_ON(otherMouseDown)
TARVIK_PASS_ON(otherMouseDragged)
TARVIK_PASS_ON(otherMouseUp)
TARVIK_PASS_ON(mouseMoved)
TARVIK_PASS_ON(mouseEntered)
TARVIK_PASS_ON(mouseExited)
TARVIK_PASS_ON(cursorUpdate)
TARVIK_PASS_ON(scrollWheel)
TARVIK_PASS_ON(magnify)
TARVIK_PASS_ON(keyUp)
TARVIK_PASS_ON(flagsChanged)
#undef TARVIK_PASS_ON

void Responder::keyDown(const Event& event)
{
    // Unlike the macro handlers, a key down that nobody takes beeps.
    if (Responder* next = nextResponder())
        next->keyDown(event);
    else
        noResponderFor(kKeyDown);
}

bool Responder::performKeyEquivalent(const Event&)
{
    return false;
}

QString Responder::standardKeyBinding(const Event& event)
{
    // Named keys map straight to commands, whatever modifiers are held; Return and Enter share one
    // command.
    switch (event.character()) {
    case KeyCharacter::Tab: return QStringLiteral("insertTab:");
    case KeyCharacter::BackTab: return QStringLiteral("insertBacktab:");
    case KeyCharacter::Return:
    case KeyCharacter::Enter: return QStringLiteral("insertNewline:");
    case KeyCharacter::Escape: return QStringLiteral("cancelOperation:");
    case KeyCharacter::Backspace: return QStringLiteral("deleteBackward:");
    case FunctionKey::Delete: return QStringLiteral("deleteForward:");
    case FunctionKey::UpArrow: return QStringLiteral("moveUp:");
    case FunctionKey::DownArrow: return QStringLiteral("moveDown:");
    case FunctionKey::LeftArrow: return QStringLiteral("moveLeft:");
    case FunctionKey::RightArrow: return QStringLiteral("moveRight:");
    case FunctionKey::PageUp: return QStringLiteral("pageUp:");
    case FunctionKey::PageDown: return QStringLiteral("pageDown:");
    case FunctionKey::Home: return QStringLiteral("scrollToBeginningOfDocument:");
    case FunctionKey::End: return QStringLiteral("scrollToEndOfDocument:");
    default: break;
    }
    const bool commandHeld = event.modifierFlags() & (CommandKeyMask | ControlKeyMask);
    const QString& text = event.characters();
    // Text counts as typed when its first character is neither a control character below 0x20 nor
    // in 0xF700–0xF8FF. For example, "a" gives an empty string, Control-a gives "noop:", and empty
    // characters give "noop:".
    const bool typed = !text.isEmpty() && text.at(0).unicode() >= 0x20 && !(text.at(0).unicode() >= 0xF700 && text.at(0).unicode() <= 0xF8FF);
    return typed && !commandHeld ? QString() : kNoop;
}

void Responder::interpretKeyEvents(const std::vector<Event>& events)
{
    for (const Event& event : events) {
        if (event.type() != EventType::KeyDown)
            continue;
        const QString command = standardKeyBinding(event);
        // An empty command means plain text, which goes to insertText on this responder first.
        if (command.isEmpty())
            insertText(event.characters());
        else
            doCommandBySelector(command);
    }
}

void Responder::doCommandBySelector(const QString& command)
{
    // A responder that answers the command but whose performAction returns false does not stop the
    // walk; this responder is passed as the argument.
    for (Responder* responder = this; responder; responder = responder->nextResponder())
        if (responder->respondsToAction(command) && responder->performAction(command, this))
            return;
    noResponderFor(command);
}

void Responder::insertText(const QString& text)
{
    if (Responder* next = nextResponder())
        next->insertText(text);
    else
        noResponderFor(QStringLiteral("insertText:"));
}

bool Responder::tryToPerform(const QString& action, const ActionArgument& argument)
{
    // This is the same walk as doCommandBySelector, but failure is reported to the caller instead
    // of beeping.
    for (Responder* responder = this; responder; responder = responder->nextResponder())
        if (responder->respondsToAction(action) && responder->performAction(action, argument))
            return true;
    return false;
}

void Responder::noResponderFor(const QString&)
{
    beep();
}

} // namespace platform
