/*
 * Declares the application's chart popover factory, which overrides the three ChartPopoverFactory
 * builders and hands ownership of each controller it makes to the caller.
 */
#pragma once

#include "src/charts/ChartPopoverFactory.h"

// The popovers of the application's charts.
class TarvikChartPopoverFactory : public ChartPopoverFactory {
public:
    std::unique_ptr<QZShapeWindowViewController> makeZonesPopover(const ChartZonesPopoverRequest& request) override;
    std::unique_ptr<QZShapeWindowViewController> makeConfigurationItemPopover(
        const ChartConfigurationItemPopoverRequest& request) override;
    std::unique_ptr<QZShapeWindowViewController> makeAddCurvePopover(const ChartAddCurvePopoverRequest& request) override;
};
