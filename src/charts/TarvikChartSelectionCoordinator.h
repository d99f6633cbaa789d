#pragma once

#include "framework/chart/QZChartSeriesDelegate.h"
#include "src/windows/base/TarvikBaseSelectionCoordinator.h"

class ChartViewManagementController;
class TrackViewManagementController;

// What the chart and track managers ask of a window's selection coordinator: it learns which
// manager holds each side, and it is the delegate of the series that can be selected. The
// coordinators themselves mirror selections between chart and map; the lock of the base keeps
// a manager's own restoring from being mirrored back.
class TarvikChartSelectionCoordinator : public TarvikBaseSelectionCoordinator, public QZChartSeriesDelegate {
public:
    // Null when the manager goes away.
    virtual void setChartController(ChartViewManagementController* controller) = 0;
    virtual void setTrackController(TrackViewManagementController* controller) = 0;
};
