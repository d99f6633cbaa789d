/*
 * Animates the spinners of one table column. startAnimation watches the column window's close
 * notification and schedules a repeating timer, and each tick calls animate. animate advances the
 * column's shared data cell one step and repaints that column's strip of the viewport. Closing the
 * window invalidates the timer but keeps it and forgets the column, so later starts and ticks do
 * nothing.
 */
#include "framework/controls/QZImageBadgeTextHeartbeatController.h"

#include "framework/controls/QZImageBadgeTextCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <QScrollBar>
#include <QTreeView>

QZImageBadgeTextHeartbeatController::~QZImageBadgeTextHeartbeatController()
{
    // The registered closure captures this, so the observer must be removed before destruction.
    stopObserving();
}

void QZImageBadgeTextHeartbeatController::stopObserving()
{
    if (m_observing)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_observing = false;
}

void QZImageBadgeTextHeartbeatController::setHeartbeatTimer(std::unique_ptr<platform::Timer> timer)
{
    // The old timer is invalidated before it is replaced, so two timers never tick together;
    // passing null simply stops.
    if (timer.get() == m_timer.get())
        return;
    if (m_timer)
        m_timer->invalidate();
    m_timer = std::move(timer);
}

void QZImageBadgeTextHeartbeatController::startAnimation()
{
    if (m_timer)
        return;
    platform::TableView* table = m_column ? m_column->tableView() : nullptr;
    // The controller observes at most once, and only when the column's table is in a window.
    if (table && table->window() && !m_observing) {
        platform::NotificationCenter::defaultCenter().addObserver(this, platform::WindowWillCloseNotification, table->window(),
                                                                  [this](const platform::Notification&) { windowWillClose(); });
        m_observing = true;
    }
    // The scheduler's timers also fire while the pointer drags or scrolls.
    setHeartbeatTimer(platform::Timer::scheduled(kInterval, true, [this](platform::Timer&) { animate(); }));
}

void QZImageBadgeTextHeartbeatController::stopAnimation()
{
    stopObserving();
    setHeartbeatTimer(nullptr);
    // This advances the phase once more and repaints, if the window is still visible.
    animate();
}

void QZImageBadgeTextHeartbeatController::animate()
{
    platform::TableView* table = m_column ? m_column->tableView() : nullptr;
    // While the window is hidden, the phase does not advance.
    if (!table || !table->window() || !table->window()->isVisible())
        return;
    auto* cell = dynamic_cast<QZImageBadgeTextCell*>(&m_column->dataCell());
    if (!cell)
        return;
    cell->nextProgressStep();
    const std::vector<platform::TableColumn*> columns = table->tableColumns();
    const auto found = std::find(columns.begin(), columns.end(), m_column);
    if (found == columns.end())
        return;
    const QRectF column = table->rectOfColumn(static_cast<int>(found - columns.begin()));
    QWidget* viewport = table->qtView()->viewport();
    const int offset = table->qtView()->horizontalScrollBar()->value();
    // The column rectangle is shifted from table coordinates into viewport coordinates by the
    // horizontal scroll. Example: x 200, width 120.5 and a scroll of 50 give QRect(150, 0, 122,
    // height).
    viewport->update(QRect(static_cast<int>(column.x()) - offset, 0, static_cast<int>(std::ceil(column.width())) + 1, viewport->height()));
}

void QZImageBadgeTextHeartbeatController::windowWillClose()
{
    if (m_timer)
        m_timer->invalidate(); // kept, so that a later start does nothing
    m_column = nullptr;
    stopObserving();
}
