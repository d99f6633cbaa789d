/*
 * Shows a window once, either as a sheet whose answer reaches the caller's completion through the
 * parent's endSheet, or inside a nested QEventLoop that runModal spins until end quits it. end
 * keeps the first answer and branches on m_modal; the destructor aborts a sheet still shown and
 * quits a loop still running.
 */
#include "platform/ui/ModalSession.h"

#include "platform/ui/ModalResponse.h"
#include "platform/ui/Window.h"

#include <QEventLoop>
#include <QWidget>

namespace platform {

ModalSession::~ModalSession()
{
    if (m_running && !m_modal && m_window)
        if (Window* parent = m_window->sheetParent())
            parent->endSheet(m_window, ModalResponseAbort);
    if (m_stopLoop)
        m_stopLoop();
}

void ModalSession::beginSheet(Window& sheet, Window& parent, std::function<void(long)> completion)
{
    m_window = &sheet;
    m_running = true;
    m_modal = false;
    std::weak_ptr<bool> alive = m_alive;
    parent.beginSheet(&sheet, [alive, completion = std::move(completion)](long response) {
        if (completion && !alive.expired())
            completion(response);
    });
}

long ModalSession::runModal(Window& window)
{
    m_window = &window;
    m_running = true;
    m_modal = true;
    window.widget()->setWindowModality(Qt::ApplicationModal);
    window.makeKeyAndOrderFront();
    QEventLoop loop;
    m_stopLoop = [&loop] { loop.quit(); };
    // An end that came while the window was being shown has already cleared m_running; entering
    // the loop then would wait for a quit that no one sends.
    if (m_running)
        loop.exec();
    m_stopLoop = nullptr;
    window.orderOut();
    window.widget()->setWindowModality(Qt::NonModal);
    return m_response;
}

void ModalSession::end(long response)
{
    if (!m_running)
        return;
    m_running = false;
    m_response = response;
    if (m_modal) {
        if (m_stopLoop)
            m_stopLoop();
        return;
    }
    if (Window* parent = m_window->sheetParent())
        parent->endSheet(m_window, response);
}

} // namespace platform
