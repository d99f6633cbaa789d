#pragma once

#include "platform/archive/Coding.h"
#include "platform/core/ValueTransformer.h"

// Number transformers: a model value in its SI unit to the number shown under the
// current unit options, and back. The options are read on every call.
class NumberValueTransformer : public platform::ValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::Number; }
    bool allowsReverseTransformation() const override { return true; }
    // nil gives nil; a value without doubleValue raises.
    QVariant transformedValue(const QVariant& value) const override;
    // Also takes text (its doubleValue).
    QVariant reverseTransformedValue(const QVariant& value) const override;

    // The model value in display units, and back.
    virtual double displayValue(double modelValue) const = 0;
    virtual double modelValue(double displayValue) const = 0;
};

// Metres as kilometres or miles; with a flag as metres or feet (elevation), metres or
// yards (swimming) or nautical miles. The first flag set of that order decides.
class DistanceValueTransformer : public NumberValueTransformer {
public:
    double displayValue(double metres) const override;
    double modelValue(double value) const override;

    bool usesSmallUnit() const { return m_usesSmallUnit; }
    void setUsesSmallUnit(bool value) { m_usesSmallUnit = value; }
    bool usesSwimUnits() const { return m_usesSwimUnits; }
    void setUsesSwimUnits(bool value) { m_usesSwimUnits = value; }
    bool usesNauticalUnits() const { return m_usesNauticalUnits; }
    void setUsesNauticalUnits(bool value) { m_usesNauticalUnits = value; }

private:
    bool m_usesSmallUnit = false;
    bool m_usesSwimUnits = false;
    bool m_usesNauticalUnits = false;
};

class SmallDistanceValueTransformer : public DistanceValueTransformer {
public:
    SmallDistanceValueTransformer() { setUsesSmallUnit(true); }
};

// A body height as text: centimetres, or feet and inches (5ʹ 11ʺ).
class BodySizeValueTransformer : public DistanceValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    QVariant transformedValue(const QVariant& value) const override;
    // Text ("180", "5ʹ 11ʺ", "5.9") or a number of centimetres or feet, to metres.
    QVariant reverseTransformedValue(const QVariant& value) const override;

    QString stringForBodySize(double metres) const;
    static double bodySizeForString(const QString& text);

protected:
    void setUseBodySizeUnits(bool value) { m_useBodySizeUnits = value; }

private:
    bool m_useBodySizeUnits = false;
};

// Metres per second as km/h, mph or knots.
class SpeedValueTransformer : public NumberValueTransformer {
public:
    double displayValue(double metresPerSecond) const override;
    double modelValue(double value) const override;

    bool usesNauticalUnits() const { return m_usesNauticalUnits; }
    void setUsesNauticalUnits(bool value) { m_usesNauticalUnits = value; }

private:
    bool m_usesNauticalUnits = false;
};

// A fraction as a percentage. Archives keep only the class: every flag comes from
// the class's own constructor.
class PercentValueTransformer : public NumberValueTransformer, public platform::Coding {
public:
    QString codingClassName() const override { return className(QStringLiteral("PercentValueTransformer")); }
    void encodeWithCoder(platform::KeyedArchiver&) const override {}
    void decodeWithCoder(platform::KeyedUnarchiver&) {}

    double displayValue(double fraction) const override;
    double modelValue(double percent) const override;

protected:
    bool roundToInt() const { return m_roundToInt; }
    void setRoundToInt(bool value) { m_roundToInt = value; }
    // The value is a percentage already and passes unchanged.
    bool isIntegerPercentage() const { return m_isIntegerPercentage; }
    void setIsIntegerPercentage(bool value) { m_isIntegerPercentage = value; }

private:
    bool m_roundToInt = false;
    bool m_isIntegerPercentage = false;
};

class GradientValueTransformer : public PercentValueTransformer {};

class RoundingPercentValueTransformer : public PercentValueTransformer {
public:
    RoundingPercentValueTransformer() { setRoundToInt(true); }
};

class WeightValueTransformer : public NumberValueTransformer {
public:
    double displayValue(double kilograms) const override;
    double modelValue(double value) const override;
};

class TemperatureValueTransformer : public NumberValueTransformer {
public:
    double displayValue(double celsius) const override;
    double modelValue(double value) const override;
};

// Joules as kilojoules.
class EnergyValueTransformer : public NumberValueTransformer {
public:
    double displayValue(double joules) const override { return joules / 1000.0; }
    double modelValue(double kilojoules) const override { return kilojoules * 1000.0; }
};

// mmol/l as is, or as mg/dl by a factor, following one unit option.
class MillimolesValueTransformer : public NumberValueTransformer {
public:
    double displayValue(double mmol) const override { return isMetric() ? mmol : mmol * m_mgPerMmol; }
    double modelValue(double value) const override { return isMetric() ? value : value / m_mgPerMmol; }

protected:
    MillimolesValueTransformer(double mgPerMmol, bool (*isMetric)()) : m_mgPerMmol(mgPerMmol), m_isMetric(isMetric) {}

private:
    bool isMetric() const { return m_isMetric(); }
    double m_mgPerMmol;
    bool (*m_isMetric)();
};

class CholesterolDensityValueTransformer : public MillimolesValueTransformer {
public:
    CholesterolDensityValueTransformer();
};

class CholesterolTriglycerideValueTransformer : public MillimolesValueTransformer {
public:
    CholesterolTriglycerideValueTransformer();
};

class BloodSugarValueTransformer : public MillimolesValueTransformer {
public:
    BloodSugarValueTransformer();
};
