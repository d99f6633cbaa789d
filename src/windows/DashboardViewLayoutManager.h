#pragma once

#include "framework/chart/QZChartView.h"
#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZTimelineView.h"
#include "platform/ui/PopUpButton.h"
#include "src/windows/DashboardHostView.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <memory>

class DashboardIntervalViewController;
class DashboardStatusViewController;

// What the page's arithmetic needs besides the host's bounds: the type tiles' geometry and
// count, and the status tiles' row height and spacing.
struct DashboardLayoutMetrics {
    QSizeF itemSize{60, 60};
    QSizeF itemSpacing{4, 4};
    QZEdgeInsets contentSpacing;
    double scrollBarWidth = 0;
    qsizetype numberOfTypes = 0;
    double statusItemHeight = 45;
    double statusItemSpacing = 10;
};

// Where each part of the page goes (host coordinates, y up).
struct DashboardLayoutFrames {
    QRectF content;
    double gap = 0;
    qsizetype typeRows = 0;
    qsizetype typeColumns = 0;
    QRectF typeTiles;
    QRectF timeline;
    QRectF interval;
    QRectF status;
    QRectF popup;
    QRectF chart;
};

// Places the dashboard's parts whenever the host changes size: a content rectangle at most
// 1400 × 1000 centred in the host, the type tiles in as many columns as their rows need on
// the right, and timeline, interval header, status grid and chart from the top down on the
// left, with gaps that shrink in short windows and grow in tall ones.
class DashboardViewLayoutManager {
public:
    static constexpr double kMargin = 25;
    static constexpr double kMaximumContentWidth = 1400;
    static constexpr double kMaximumContentHeight = 1000;
    static constexpr double kTimelineHeight = 110;
    static constexpr double kIntervalHeight = 34;
    static constexpr double kChartReserve = 90;
    static constexpr double kChartGap = 20;
    static constexpr QSizeF kPopupSize{140, 24};
    static constexpr double kTypeTilesGap = 50;
    static constexpr double kStatusRows = 3;

    explicit DashboardViewLayoutManager(DashboardHostView* host);
    ~DashboardViewLayoutManager();
    DashboardViewLayoutManager(const DashboardViewLayoutManager&) = delete;
    DashboardViewLayoutManager& operator=(const DashboardViewLayoutManager&) = delete;

    static DashboardLayoutFrames framesForBounds(const QRectF& bounds, const DashboardLayoutMetrics& metrics);
    // The vertical gap for a free height: smaller below 120, larger above 190.
    static double gapForFreeHeight(double freeHeight);

    DashboardHostView* host() const { return m_host.data(); }
    void setTimelineView(QZTimelineView* view);
    void setCollectionV(QZCollectionView* view);
    void setChartView(QZChartView* view);
    void setConfigurationsPopup(platform::PopUpButton* popup);
    void setIntervalController(std::shared_ptr<DashboardIntervalViewController> controller);
    void setStatusController(std::shared_ptr<DashboardStatusViewController> controller);
    QZTimelineView* timelineView() const { return m_timelineView.data(); }
    QZCollectionView* collectionV() const { return m_collectionView.data(); }
    QZChartView* chartView() const { return m_chartView.data(); }
    platform::PopUpButton* configurationsPopup() const { return m_configurationsPopup.data(); }

    DashboardLayoutMetrics currentMetrics() const;
    void updateLayout();

private:
    QPointer<DashboardHostView> m_host;
    QPointer<QZTimelineView> m_timelineView;
    QPointer<QZCollectionView> m_collectionView;
    QPointer<QZChartView> m_chartView;
    QPointer<platform::PopUpButton> m_configurationsPopup;
    std::shared_ptr<DashboardIntervalViewController> m_intervalController;
    std::shared_ptr<DashboardStatusViewController> m_statusController;
};
