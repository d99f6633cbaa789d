#pragma once

#include "platform/core/ValueTransformer.h"

// A number as money in the user's locale, with at most one decimal.
class CurrencyDisplayValueTransformer : public platform::ValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    QVariant transformedValue(const QVariant& value) const override;
};

// Thousandths shown as units: value × 1000 forward, ÷ 1000 back.
class TarvikMilliUnitsUnitlessDisplayValueTransformer : public platform::ValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::Number; }
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;
};

// A time-zone name made readable: "Europe/Berlin" is "EU, Berlin".
class TimezoneDisplayValueTransformer : public platform::ValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    QVariant transformedValue(const QVariant& value) const override;

    static QString readableTimeZoneName(const QString& name);
};

// A stored HbA1c fraction as a percentage, always with a decimal point.
class HemoglobinA1CDisplayValueTransformer : public platform::ValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    QVariant transformedValue(const QVariant& value) const override;
};
