#pragma once

#include "framework/common/transformers/DisplayValueTransformers.h"
#include "framework/common/transformers/SimpleNumberDisplayValueTransformers.h"

// One class per zone kind, so that a zone set can pick its labels by class.
class ZonesSpeedValueTransformer : public SpeedDisplayValueTransformer {};
class ZonesGradientValueTransformer : public GradientDisplayValueTransformer {};
class ZonesElevationValueTransformer : public SmallDistanceDisplayValueTransformer {};
class ZonesHeartratePercentValueTransformer : public RoundingPercentDisplayValueTransformer {};
class ZonesHeartrateAbsoluteValueTransformer : public HeartrateDisplayAbsoluteValueTransformer {};

// A pace zone bound in seconds per kilometre, written per kilometre or mile with the pace unit.
class ZonesPaceValueTransformer : public TimeIntervalValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
};
