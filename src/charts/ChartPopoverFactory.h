#pragma once

#include "src/charts/ChartAddCurveItem.h"
#include "src/core/library/TarvikDocumentChartConfigurationItem.h"

#include <QString>

#include <memory>

class ChartViewManagementController;
class QZChartArea;
class QZChartSeries;
class QZShapeWindowViewController;
class TarvikAthlete;
class TarvikDocumentBaseChartPreferences;
class TarvikDocumentVariableConfiguration;
class TarvikDocumentZones;
class TarvikDocumentZonesPreferences;

// The zone-set editor opened from a series button with the alternate flag.
struct ChartZonesPopoverRequest {
    QString nibName;
    const TarvikAthlete* athlete = nullptr;
    std::shared_ptr<TarvikDocumentZones> zones;
    std::shared_ptr<TarvikDocumentVariableConfiguration> variableConfiguration;
    bool useNauticalUnits = false;
};

// The configuration popover of one series; the manager is its delegate (removal requests).
struct ChartConfigurationItemPopoverRequest {
    QString nibName;
    std::shared_ptr<QZChartSeries> series;
    TarvikDocumentChartConfigurationItem::Ref item;
    std::shared_ptr<TarvikDocumentBaseChartPreferences> chartPreferences;
    std::shared_ptr<TarvikDocumentZonesPreferences> zonesPreferences; // activity chart only
    bool hideRemoveButton = false;
    bool renameLineAverage = false;
    bool showGearChangeEventCheckBox = false;
    bool groupByControlsHidden = false;
    ChartViewManagementController* delegate = nullptr;
};

// The add-curve chooser of the tool button: it previews curves on a working copy of the
// manager and reports the chosen item to the delegate with its context area.
struct ChartAddCurvePopoverRequest {
    ChartAddCurveItems items;
    std::shared_ptr<ChartViewManagementController> previewController;
    ChartViewManagementController* delegate = nullptr;
    QZChartArea* contextArea = nullptr;
};

// Makes the popovers the chart manager decides on; the popover classes implement it.
class ChartPopoverFactory {
public:
    virtual ~ChartPopoverFactory() = default;
    virtual std::unique_ptr<QZShapeWindowViewController> makeZonesPopover(const ChartZonesPopoverRequest& request) = 0;
    virtual std::unique_ptr<QZShapeWindowViewController> makeConfigurationItemPopover(
        const ChartConfigurationItemPopoverRequest& request) = 0;
    virtual std::unique_ptr<QZShapeWindowViewController> makeAddCurvePopover(
        const ChartAddCurvePopoverRequest& request) = 0;
};
