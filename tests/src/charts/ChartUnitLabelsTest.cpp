/*
 * A controller built with no area or other parts reports no zoom and survives zoomIn.
 */
#include "src/charts/ChartViewManagementController.h"

#include <gtest/gtest.h>

TEST(ChartManagerSkeleton, ZoomWithoutAreaDoesNothing)
{
    ChartViewManagementController controller(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_FALSE(controller.canZoomIn());
    controller.zoomIn();
}
