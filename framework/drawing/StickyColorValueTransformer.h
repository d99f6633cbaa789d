#pragma once

#include "platform/core/ValueTransformer.h"

// A flag as a text colour: red when set, the ordinary (black) text colour otherwise.
class StickyColorValueTransformer : public platform::ValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::Color; }
    QVariant transformedValue(const QVariant& value) const override;
};

// Registers the drawing library's transformer classes by class name.
void registerDrawingValueTransformers();
