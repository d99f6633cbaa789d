/*
 * Declares display text classes. Each one subclasses the matching number transformer, so it reuses
 * that conversion and its flags and only replaces transformedValue. Most also report String as
 * their result class and turn reverse transformation off. A few only preset superclass flags in
 * their constructor, so every instance starts with those flags.
 */
#pragma once

#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"

// Finished texts of a value: the number in the current unit, a hair space and the
// unit's name. The number conversion is the superclass's; unit names are read from
// the preferences on every call. Forward only, unless a class says otherwise.

class DistanceDisplayValueTransformer : public DistanceValueTransformer {
public:
    // String, because transformedValue returns text rather than the superclass's number.
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    // Reported as unavailable, so the superclass's reverse transformation is not offered for this
    // text.
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant& value) const override;

    bool integralOnly() const { return m_integralOnly; }
    void setIntegralOnly(bool value) { m_integralOnly = value; }

private:
    // False by default, giving two decimals; when true, whole units are shown, as in 1 instead of
    // 1.23.
    bool m_integralOnly = false;
};

// As in the distance class, only the nautical flag switches the unit name.
class SpeedDisplayValueTransformer : public SpeedValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant& value) const override;
};

class PaceDisplayValueTransformer : public PaceValueTransformer {
public:
    // Keeps PaceValueTransformer's result class; only reverse transformation is turned off.
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant& value) const override;
};

class GradientDisplayValueTransformer : public GradientValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant& value) const override;
};

// The small unit flag is preset here, so the elevation preference decides between metres and feet.
class SmallDistanceDisplayValueTransformer : public SmallDistanceValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant& value) const override;
};

class RoundingPercentDisplayValueTransformer : public RoundingPercentValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant& value) const override;

    // When true, the value prints as an integer with the METR-PERCENT key; when false, with one
    // decimal and the METR-HR key.
    bool displayAsInteger() const { return m_displayAsInteger; }
    void setDisplayAsInteger(bool value) { m_displayAsInteger = value; }

private:
    bool m_displayAsInteger = false;
};

class RoundingIntegerPercentDisplayValueTransformer : public RoundingPercentDisplayValueTransformer {
public:
    // The base rounds to a whole percent and this prints it without decimals, so 0.856 shows as
    // 86.
    RoundingIntegerPercentDisplayValueTransformer() { setDisplayAsInteger(true); }
};

// The stored value is a percentage already (85, not 0.85).
class IntegerPercentageDisplayValueTransformer : public RoundingPercentDisplayValueTransformer {
public:
    IntegerPercentageDisplayValueTransformer()
    {
        // Both flags are needed: the first stops the scaling by 100, and the second prints the
        // value truncated, so 85.7 shows as 85.
        setIsIntegerPercentage(true);
        setDisplayAsInteger(true);
    }
};

// The display classes below keep their superclass's reverse transformation.
class EnergyDisplayValueTransformer : public EnergyValueTransformer {
public:
    // Reverse transformation stays on: NumberValueTransformer maps a kilojoule number back to
    // joules.
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    QVariant transformedValue(const QVariant& value) const override;
};

class WeightDisplayValueTransformer : public WeightValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    QVariant transformedValue(const QVariant& value) const override;
};

class TemperatureDisplayValueTransformer : public TemperatureValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    QVariant transformedValue(const QVariant& value) const override;
};

class CholesterolDensityDisplayValueTransformer : public CholesterolDensityValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    // Unlike weight and temperature, the cholesterol and blood sugar texts turn reverse
    // transformation off.
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant& value) const override;
};

class CholesterolTriglycerideDisplayValueTransformer : public CholesterolTriglycerideValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant& value) const override;
};

class BloodSugarDisplayValueTransformer : public BloodSugarValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant& value) const override;
};

// Metric sizes carry the unit ("180 cm").
class BodySizeDisplayValueTransformer : public BodySizeValueTransformer {
public:
    // Only the metric form changes; feet and inches look the same with or without this flag.
    BodySizeDisplayValueTransformer() { setUseBodySizeUnits(true); }
};

// The colon forms with short unit names ("1:02:03 hrs").
class TimeIntervalDisplayValueTransformer : public TimeIntervalValueTransformer {
public:
    TimeIntervalDisplayValueTransformer()
    {
        // Set in the constructor, so no configuration step is needed after creation.
        setLongFormat(false);
        setShortFormatUnits(true);
    }
};
