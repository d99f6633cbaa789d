#pragma once

#include "src/charts/ChartViewManagementController.h"

#include "framework/chart/QZChartView.h"
#include "framework/controls/QZViewController.h"
#include "platform/ui/Menu.h"

#include <QPointer>
#include <memory>

// The panel that shows one chart in a window's split layout: a chart view, filled by the
// chart manager it makes, with the chart's context menu. Mode 0 charts the selected activities
// (the main window), mode 1 the history (summary and equipment windows). The menu's actions
// carry no target: the host window answers them through the responder chain.
class ChartViewController : public QZVisualEffectViewController {
public:
    using ActivityList = ChartViewManagementController::ActivityList;

    // Both coordinators may be null.
    ChartViewController(std::shared_ptr<TarvikDocumentBaseChartPreferences> basePreferences,
                        TarvikDocumentVariableConfiguration::Ref variableConfiguration,
                        TarvikChartSelectionCoordinator* activitySelectionCoordinator,
                        TarvikChartSelectionCoordinator* athleteSelectionCoordinator, int mode,
                        std::shared_ptr<TarvikActivityTypes> activityTypes, std::shared_ptr<TarvikAthlete> athlete,
                        std::shared_ptr<TarvikSegments> segments);
    ~ChartViewController() override;

    // Null until the view is loaded.
    QZChartView* chart() const { return m_chart.data(); }
    ChartViewManagementController& chartManager() const { return *m_chartManager; }

    // Within the window unless a host sets otherwise before the view loads.
    platform::VisualEffectView::BlendingMode effectiveBlendingMode() const { return m_effectiveBlendingMode; }
    void setEffectiveBlendingMode(platform::VisualEffectView::BlendingMode mode) { m_effectiveBlendingMode = mode; }
    platform::VisualEffectView::BlendingMode effectiveVisualEffectsBlendingMode() const override
    {
        return m_effectiveBlendingMode;
    }

    void showActivities(const ActivityList& activities);

    void zoomIn();
    void zoomOut();
    void zoomAll();
    bool canZoomIn() const;
    bool canZoomOut() const;
    bool canZoomAll() const;

    // The host calls it before its window closes.
    void saveLayout();

    // A new menu each time, by the manager's mode.
    std::shared_ptr<platform::Menu> chartContextMenu() const;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<ChartViewManagementController> m_chartManager;
    QPointer<QZChartView> m_chart;
    platform::VisualEffectView::BlendingMode m_effectiveBlendingMode = platform::VisualEffectView::BlendingMode::WithinWindow;
};
