#pragma once

#include "platform/ui/Action.h"
#include "platform/ui/Event.h"

#include <vector>

namespace platform {

// An object in a responder chain: views, view controllers, windows, window controllers and
// the application. Events and key commands that a responder does not handle go to its next
// responder; what reaches the end of the chain is dropped, except an unhandled key or
// command, which beeps (noResponderFor).
class Responder : public ActionTarget {
public:
    ~Responder() override = default;

    virtual Responder* nextResponder() const { return m_nextResponder.get(); }
    virtual void setNextResponder(Responder* responder) { m_nextResponder = responder; }

    // Whether this responder can hold a window's keyboard focus. Asked with the event that
    // wants to give it the focus as Application::currentEvent() (a mouse press, the Tab key),
    // so it may accept from one and refuse from the other.
    virtual bool acceptsFirstResponder() const { return false; }
    // Asked when about to gain or lose the focus; answering false refuses.
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Mouse events. The defaults pass the event to the next responder.
    virtual void mouseDown(const Event& event);
    virtual void mouseDragged(const Event& event);
    virtual void mouseUp(const Event& event);
    virtual void rightMouseDown(const Event& event);
    virtual void rightMouseDragged(const Event& event);
    virtual void rightMouseUp(const Event& event);
    virtual void otherMouseDown(const Event& event);
    virtual void otherMouseDragged(const Event& event);
    virtual void otherMouseUp(const Event& event);
    virtual void mouseMoved(const Event& event);
    virtual void mouseEntered(const Event& event);
    virtual void mouseExited(const Event& event);
    virtual void cursorUpdate(const Event& event);
    virtual void scrollWheel(const Event& event);
    virtual void magnify(const Event& event);

    // Keys. keyDown passes on and beeps at the end of the chain; keyUp and flagsChanged pass on.
    virtual void keyDown(const Event& event);
    virtual void keyUp(const Event& event);
    virtual void flagsChanged(const Event& event);
    // Tried before the key goes to the first responder; true when the key was used.
    virtual bool performKeyEquivalent(const Event& event);

    // Key bindings: turns key events into commands ("insertTab:", "moveUp:", …, see
    // standardKeyBinding) sent with doCommandBySelector, and typed text sent with insertText.
    // Responders that edit or navigate call it from keyDown.
    void interpretKeyEvents(const std::vector<Event>& events);
    // Performs the command here or at the first next responder that answers it; beeps when
    // nobody does.
    virtual void doCommandBySelector(const QString& command);
    // Typed text: passed along the chain; beeps when nobody takes it.
    virtual void insertText(const QString& text);

    // Walks this responder and its next responders.
    bool tryToPerform(const QString& action, const ActionArgument& argument) override;
    // Called when an action or key reached the end of the chain: beeps.
    virtual void noResponderFor(const QString& action);

    // The command a key stands for in the standard key bindings ("insertTab:", "moveLeft:",
    // "cancelOperation:", …); empty for typed text; "noop:" for a key without binding or text.
    static QString standardKeyBinding(const Event& event);

private:
    WeakPtr<Responder> m_nextResponder;
};

} // namespace platform
