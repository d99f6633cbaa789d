/*
 * Builds the chart popover controllers from request structs. Where a request names a chart
 * manager, it attaches an owned forwarder that turns the popover's delegate callback into a call
 * on that manager. The zones popover comes from a free function of the same name; the other two
 * are constructed here and configured from the request's flags.
 */
#include "src/charts/TarvikChartPopoverFactory.h"

#include "src/charts/ChartAddCurveViewController.h"
#include "src/charts/ChartConfigurationItemViewController.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/views/ZonesViewController.h"

namespace {

// Hands the popover's removal request to the chart manager that opened it.
class ChartManagerRemovalForwarder : public ChartConfigurationItemViewControllerDelegate {
public:
    // Only a reference is kept, so the manager must outlive the popover that owns this forwarder.
    explicit ChartManagerRemovalForwarder(ChartViewManagementController& manager) : m_manager(manager) {}
    void chartConfigurationItemViewControllerRequestsRemoval(ChartConfigurationItemViewController& controller) override
    {
        // The manager is given the controller's series, not the controller.
        m_manager.chartConfigurationItemViewControllerRequestsRemoval(controller.series());
    }

private:
    ChartViewManagementController& m_manager;
};

// Hands the chosen curve to the chart manager that opened the chooser, for its context area.
class ChartManagerAddCurveForwarder : public ChartAddCurveViewControllerDelegate {
public:
    explicit ChartManagerAddCurveForwarder(ChartViewManagementController& manager) : m_manager(manager) {}
    void chartAddCurveViewControllerSelectedItem(ChartAddCurveViewController& controller,
                                                 const ChartAddCurveItem& item) override
    {
        // The context area set on the chooser when it was made travels back with the chosen item.
        m_manager.chartAddCurveViewControllerSelectedItem(item, controller.contextArea());
    }

private:
    ChartViewManagementController& m_manager;
};

} // namespace

std::unique_ptr<QZShapeWindowViewController> TarvikChartPopoverFactory::makeZonesPopover(
    const ChartZonesPopoverRequest& request)
{
    // The leading :: selects the free function; without it, the name would resolve to this member
    // and the call would not fit its parameters.
    return ::makeZonesPopover(request.nibName, request.athlete, request.zones, request.variableConfiguration,
                              request.useNauticalUnits);
}

std::unique_ptr<QZShapeWindowViewController> TarvikChartPopoverFactory::makeConfigurationItemPopover(
    const ChartConfigurationItemPopoverRequest& request)
{
    auto controller = std::make_unique<ChartConfigurationItemViewController>(
        request.series, request.item, request.chartPreferences, request.zonesPreferences, request.hideRemoveButton,
        request.renameLineAverage, request.nibName);
    controller->setShowGearChangeEventCheckBox(request.showGearChangeEventCheckBox);
    controller->setGroupByControlsHidden(request.groupByControlsHidden);
    // Without a delegate in the request, no forwarder is set.
    if (request.delegate)
        controller->setOwnedDelegate(std::make_unique<ChartManagerRemovalForwarder>(*request.delegate));
    return controller;
}

std::unique_ptr<QZShapeWindowViewController> TarvikChartPopoverFactory::makeAddCurvePopover(
    const ChartAddCurvePopoverRequest& request)
{
    // The context area is set right after construction, so the forwarder later reads the one from
    // the request.
    auto controller = std::make_unique<ChartAddCurveViewController>(request.items, request.previewController);
    controller->setContextArea(request.contextArea);
    if (request.delegate)
        controller->setOwnedDelegate(std::make_unique<ChartManagerAddCurveForwarder>(*request.delegate));
    return controller;
}
