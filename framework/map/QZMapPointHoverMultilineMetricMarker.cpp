/*
 * Sets up the hover metric marker as a selection metric marker at its own depth, expanded, with
 * collapsing turned off.
 */
#include "framework/map/QZMapPointHoverMultilineMetricMarker.h"

QZMapPointHoverMultilineMetricMarker::QZMapPointHoverMultilineMetricMarker(
    Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate, Ref<QZMapExtents> trackExtents,
    std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer)
    : QZMapSelectionMultilineMetricMarker(std::move(coordinate), std::move(previousCoordinate),
                                          std::move(trackExtents), std::move(preferences), parentLayer, kZPosition)
{
    // Expanded first, then collapse disallowed, so the bubble stays expanded.
    setCollapsed(false);
    setSupportsCollapse(false);
}
