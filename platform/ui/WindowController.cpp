#include "platform/ui/WindowController.h"

#include "platform/ui/Window.h"

namespace platform {

WindowController::WindowController(Window* window)
{
    setWindow(window);
}

WindowController::~WindowController()
{
    if (Window* window = this->window(); window && window->windowController() == this)
        window->setWindowController(nullptr);
}

Window* WindowController::window() const
{
    return dynamic_cast<Window*>(m_window.get());
}

void WindowController::setWindow(Window* window)
{
    if (Window* old = this->window(); old && old != window && old->windowController() == this)
        old->setWindowController(nullptr);
    m_window = window;
    if (window)
        window->setWindowController(this);
}

} // namespace platform
