#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>

// Ends the requests that carry it, from any thread: a caller waiting for such a request returns
// at once with URLErrorCancelled and its transfer is aborted. Once cancelled it stays so.
class URLRequestCancellation {
public:
    using Handler = std::function<void()>;

    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    // The handler runs on the cancelling thread, at once when already cancelled. Handlers run
    // under the cancellation's lock: they must not add or remove handlers themselves.
    quint64 addHandler(Handler handler);
    // After this returns the handler neither runs nor will run.
    void removeHandler(quint64 id);

private:
    std::mutex m_mutex;
    std::atomic<bool> m_cancelled{false};
    std::map<quint64, Handler> m_handlers;
    quint64 m_nextId = 1;
};
