#pragma once

#include "platform/core/ValueTransformer.h"

// Seconds to "d:hh:mm:ss", "h:mm:ss" or "m:ss" and back, through the "QZCHART:" string keys.
// The chart's time texts until the application puts its own unit-aware transformer in place.
class QZChartTimeIntervalValueTransformer : public platform::ValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    bool allowsReverseTransformation() const override { return true; }
    // Nil for nil; a value without a double value is a programming error and raises.
    QVariant transformedValue(const QVariant& value) const override;
    // Nil unless a string. A leading minus applies to the whole text, so "-1:30" is −90 s,
    // the value that transformedValue writes that way.
    QVariant reverseTransformedValue(const QVariant& value) const override;
};
