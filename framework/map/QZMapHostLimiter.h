#pragma once

#include <QString>
#include <memory>

class URLRequestCancellation;

// Tile servers ask for at most two connections at once per client: every map request to a host,
// from all tile caches of the process, holds one of its two slots while it runs.
class QZMapHostSlot {
public:
    static constexpr int kMaximumConnectionsPerHost = 2;

    // Waits until the host has a free slot, or until the cancellation (when given) fires: a
    // request of a cache that shuts down must not wait for slots held by requests that hang.
    explicit QZMapHostSlot(const QString& host, const std::shared_ptr<URLRequestCancellation>& cancellation = nullptr);
    ~QZMapHostSlot();
    QZMapHostSlot(const QZMapHostSlot&) = delete;
    QZMapHostSlot& operator=(const QZMapHostSlot&) = delete;

    // False when the wait was cancelled: the caller holds no slot and sends nothing.
    bool acquired() const { return m_acquired; }

private:
    QString m_host;
    bool m_acquired = false;
};
