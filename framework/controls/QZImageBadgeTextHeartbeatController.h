#pragma once

#include "platform/core/Timer.h"
#include "platform/ui/TableColumn.h"

#include <memory>

// Turns the spinners of one table column: a 1/15 s timer advances the column's prototype
// cell and redraws the column, while the window shows, until stopped or the window closes.
class QZImageBadgeTextHeartbeatController {
public:
    static constexpr double kInterval = 1.0 / 15.0;

    explicit QZImageBadgeTextHeartbeatController(platform::TableColumn* column) : m_column(column) {}
    ~QZImageBadgeTextHeartbeatController();
    QZImageBadgeTextHeartbeatController(const QZImageBadgeTextHeartbeatController&) = delete;
    QZImageBadgeTextHeartbeatController& operator=(const QZImageBadgeTextHeartbeatController&) = delete;

    platform::TableColumn* tableColumn() const { return m_column; }
    platform::Timer* heartbeatTimer() const { return m_timer.get(); }
    void setHeartbeatTimer(std::unique_ptr<platform::Timer> timer);

    // Nothing while a timer is set (also after the window closed: then for good).
    void startAnimation();
    // Stops the timer and redraws the column once more.
    void stopAnimation();
    void animate();
    void windowWillClose();

private:
    void stopObserving();
    platform::TableColumn* m_column;
    std::unique_ptr<platform::Timer> m_timer;
    bool m_observing = false;
};
