#pragma once

#include <functional>
#include <memory>

namespace platform {

class Window;

// One showing of a window that answers once: as a sheet on a parent window, or in its own
// application-modal loop. Alerts and panels share it so that both end the same way.
class ModalSession {
public:
    explicit ModalSession(long initialResponse) : m_response(initialResponse) {}
    // A window destroyed while shown ends its sheet with an abort and leaves its loop.
    ~ModalSession();

    bool isRunning() const { return m_running; }
    // The completion is dropped when the owner is gone by the time the sheet ends.
    void beginSheet(Window& sheet, Window& parent, std::function<void(long)> completion);
    long runModal(Window& window);
    // Ends the sheet or the loop with this answer; nothing when not shown.
    void end(long response);

private:
    Window* m_window = nullptr;
    bool m_running = false;
    bool m_modal = false;
    long m_response;
    std::function<void()> m_stopLoop;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform
