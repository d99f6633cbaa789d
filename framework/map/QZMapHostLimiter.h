#pragma once

#include <QString>

// Tile servers ask for at most two connections at once per client: every map request to a host,
// from all tile caches of the process, holds one of its two slots while it runs.
class QZMapHostSlot {
public:
    static constexpr int kMaximumConnectionsPerHost = 2;

    // Waits until the host has a free slot.
    explicit QZMapHostSlot(const QString& host);
    ~QZMapHostSlot();
    QZMapHostSlot(const QZMapHostSlot&) = delete;
    QZMapHostSlot& operator=(const QZMapHostSlot&) = delete;

private:
    QString m_host;
};
