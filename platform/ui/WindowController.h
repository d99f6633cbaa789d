#pragma once

#include "platform/ui/Responder.h"

namespace platform {

class Window;

// The controller of a window: its next responder, so keys and actions that the window's
// views leave reach it. Documents, nib loading and window management come with the
// documents and windows issues, which extend this class.
class WindowController : public Responder {
public:
    explicit WindowController(Window* window = nullptr);
    ~WindowController() override;

    Window* window() const;
    // Makes this the window's controller and next responder.
    void setWindow(Window* window);

    // What follows the controller in the search for an action's target (its document).
    virtual ActionTarget* nextActionTarget() const { return m_nextActionTarget.get(); }
    void setNextActionTarget(ActionTarget* target) { m_nextActionTarget = target; }

private:
    WeakPtr<Responder> m_window;
    WeakPtr<ActionTarget> m_nextActionTarget;
};

} // namespace platform
