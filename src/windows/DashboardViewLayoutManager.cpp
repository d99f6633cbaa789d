/*
 * Computes the dashboard's frames from the host's bounds and applies them to whichever parts have
 * been registered. framesForBounds is a static calculation over the bounds and a
 * DashboardLayoutMetrics snapshot. currentMetrics builds that snapshot from the tile collection
 * view and the status controller. updateLayout runs whenever the host's frame changes, combines
 * the two and sets each frame. Parts are registered by the setters and may be absent; views are
 * tracked by QPointer and skipped once deleted.
 */
#include "src/windows/DashboardViewLayoutManager.h"

#include "framework/chart/QZChartView.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZTimelineView.h"
#include "platform/ui/PopUpButton.h"
#include "src/windows/DashboardHostView.h"
#include "src/windows/DashboardIntervalViewController.h"
#include "src/windows/DashboardStatusViewController.h"

#include <algorithm>
#include <cmath>

namespace {

// A view given a negative size would be flipped over its origin: a page too small for a
// part gives that part no room instead.
QRectF dashboardPartFrame(double x, double y, double width, double height)
{
    return QRectF(x, y, std::max(0.0, width), std::max(0.0, height));
}

} // namespace

DashboardViewLayoutManager::DashboardViewLayoutManager(DashboardHostView* host) : m_host(host)
{
    // Without a host no handler is installed, and updateLayout returns at once when called.
    if (host)
        host->setFrameChangeHandler([this] { updateLayout(); });
}

DashboardViewLayoutManager::~DashboardViewLayoutManager()
{
    // The handler's lambda captures this, so it must be removed before the manager goes. If the
    // host is already gone, the QPointer is null and there is nothing to detach.
    if (DashboardHostView* host = m_host.data())
        host->setFrameChangeHandler(nullptr);
}

double DashboardViewLayoutManager::gapForFreeHeight(double freeHeight)
{
    // The gap is 30 between free heights of 120 and 190, and changes continuously at both edges.
    // For example, free 60 gives 30 − trunc(60 / 3) = 10, and free 250 gives 30 + trunc(60 / 6) =
    // 40.
    if (freeHeight < 120)
        return 30 - std::trunc((120 - freeHeight) / 3);
    if (freeHeight <= 190)
        return 30;
    return 30 + std::trunc((freeHeight - 190) / 6);
}

DashboardLayoutFrames DashboardViewLayoutManager::framesForBounds(const QRectF& bounds, const DashboardLayoutMetrics& m)
{
    DashboardLayoutFrames frames;
    // With the default metrics this is 3 × 45 + 2 × 10 = 155.
    const double statusHeight = kStatusRows * m.statusItemHeight + (kStatusRows - 1) * m.statusItemSpacing;

    QRectF r = bounds.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // Example: bounds 1600 wide leave r 1550 wide after the 25 margins. r then moves right by
    // trunc(150 / 2) = 75 and narrows to 1400.
    if (r.width() > kMaximumContentWidth) {
        r.moveLeft(r.x() + std::trunc((r.width() - kMaximumContentWidth) / 2));
        r.setWidth(kMaximumContentWidth);
    }
    if (r.height() > kMaximumContentHeight) {
        r.moveTop(r.y() + std::trunc((r.height() - kMaximumContentHeight) / 2));
        r.setHeight(kMaximumContentHeight);
    }
    frames.content = r;

    // Everything except the gaps is fixed, so with default metrics free = r.height − 433. A host
    // 1050 tall gives r 1000, free 567 and gap 30 + trunc(377 / 6) = 92.
    const double free = r.height() - (statusHeight + kTimelineHeight + kIntervalHeight + kChartReserve) - kChartGap -
                        kPopupSize.height();
    const double gap = gapForFreeHeight(free);
    frames.gap = gap;

    // At least one row, even where the page is too short for one: the column count divides by it.
    const QZEdgeInsets& spacing = m.contentSpacing;
    // Counts n tiles plus n − 1 spacings. Example: r 550 tall with zero content spacing gives
    // trunc(554 / 64) = 8 rows.
    const double rowsFitting = std::trunc((r.height() - spacing.top - spacing.bottom + m.itemSpacing.height()) /
                                          (m.itemSize.height() + m.itemSpacing.height()));
    const qsizetype rows = std::max<qsizetype>(1, rowsFitting > 0 ? qsizetype(rowsFitting) : 0);
    // Ceiling division: 20 types in 8 rows need 3 columns, and no types give 0 columns.
    const qsizetype columns = (std::max<qsizetype>(0, m.numberOfTypes) + rows - 1) / rows;
    frames.typeRows = rows;
    frames.typeColumns = columns;
    // For 3 columns with zero scroll bar and spacing: 2 × 4 + 3 × 60 = 188.
    const double tilesWidth = m.itemSpacing.width() * double(std::max<qsizetype>(0, columns - 1)) +
                              m.itemSize.width() * double(columns) + m.scrollBarWidth + spacing.left + spacing.right;
    // The right spacing and the scroll bar reach into the outer margin.
    frames.typeTiles = dashboardPartFrame(r.x() + r.width() - tilesWidth + spacing.right + m.scrollBarWidth, r.y(), tilesWidth,
                               r.height());

    // The left column gets what the tiles and the 50-point gap leave, giving back the part of the
    // tiles that sits in the margin: r.width − 238 in the example above.
    const double columnWidth = r.width() - (tilesWidth + kTypeTilesGap - (m.scrollBarWidth + spacing.right));
    // y grows upward, so the timeline sits at the top of r and each later part is placed below the
    // previous one.
    double y = r.y() + r.height() - kTimelineHeight;
    frames.timeline = dashboardPartFrame(r.x(), y, columnWidth, kTimelineHeight);
    y -= gap + kIntervalHeight;
    frames.interval = dashboardPartFrame(r.x(), y, columnWidth, kIntervalHeight);
    y -= gap + statusHeight;
    frames.status = dashboardPartFrame(r.x(), y, columnWidth, statusHeight);
    y -= gap;
    // Whatever height remains below the status grid belongs to the chart. The pop-up is centred at
    // the top of that area, and the chart takes the rest less the 20-point gap.
    const double chartArea = y - r.y();
    frames.popup = dashboardPartFrame(r.x() + std::trunc((columnWidth - kPopupSize.width()) / 2),
                           r.y() + chartArea - kPopupSize.height(), kPopupSize.width(), kPopupSize.height());
    frames.chart = dashboardPartFrame(r.x(), r.y(), columnWidth, chartArea - kPopupSize.height() - kChartGap);
    return frames;
}

void DashboardViewLayoutManager::setTimelineView(QZTimelineView* view)
{
    m_timelineView = view;
}

void DashboardViewLayoutManager::setCollectionV(QZCollectionView* view)
{
    m_collectionView = view;
}

void DashboardViewLayoutManager::setChartView(QZChartView* view)
{
    m_chartView = view;
}

void DashboardViewLayoutManager::setConfigurationsPopup(platform::PopUpButton* popup)
{
    m_configurationsPopup = popup;
}

void DashboardViewLayoutManager::setIntervalController(std::shared_ptr<DashboardIntervalViewController> controller)
{
    m_intervalController = std::move(controller);
}

void DashboardViewLayoutManager::setStatusController(std::shared_ptr<DashboardStatusViewController> controller)
{
    m_statusController = std::move(controller);
}

DashboardLayoutMetrics DashboardViewLayoutManager::currentMetrics() const
{
    DashboardLayoutMetrics metrics;
    // Without a collection view the struct's defaults stand: 60 × 60 tiles, 4 × 4 spacing, no
    // scroll bar and no types.
    if (QZCollectionView* tiles = m_collectionView.data()) {
        metrics.itemSize = tiles->itemSize();
        metrics.itemSpacing = tiles->itemSpacing();
        metrics.contentSpacing = tiles->contentSpacing();
        metrics.scrollBarWidth = tiles->scrollBarWidth();
        metrics.numberOfTypes = tiles->arrangedObjects().size();
    }
    metrics.statusItemHeight = DashboardStatusViewController::itemHeight();
    metrics.statusItemSpacing = DashboardStatusViewController::itemSpacing();
    return metrics;
}

void DashboardViewLayoutManager::updateLayout()
{
    DashboardHostView* host = m_host.data();
    if (!host)
        return;
    const DashboardLayoutFrames frames = framesForBounds(host->bounds(), currentMetrics());
    if (QZCollectionView* tiles = m_collectionView.data())
        tiles->setFrame(frames.typeTiles);
    if (QZTimelineView* timeline = m_timelineView.data())
        timeline->setFrame(frames.timeline);
    if (m_intervalController)
        m_intervalController->setFrame(frames.interval);
    if (m_statusController)
        m_statusController->setFrame(frames.status);
    if (platform::PopUpButton* popup = m_configurationsPopup.data())
        popup->setFrame(frames.popup);
    if (QZChartView* chart = m_chartView.data())
        chart->setFrame(frames.chart);
}
