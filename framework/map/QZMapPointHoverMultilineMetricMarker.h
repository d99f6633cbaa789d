#pragma once

#include "framework/map/QZMapSelectionMultilineMetricMarker.h"

// The metric bubble of the track point under the mouse: always expanded, above the others.
class QZMapPointHoverMultilineMetricMarker : public QZMapSelectionMultilineMetricMarker {
public:
    static constexpr double kZPosition = 160.0;

    QZMapPointHoverMultilineMetricMarker(Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate,
                                         Ref<QZMapExtents> trackExtents, std::shared_ptr<QZMapPreferences> preferences,
                                         platform::Layer* parentLayer);
};
