/*
 * Declares one base transformer that renders a number as a string through a fixed localized
 * format, plus a set of subclasses that differ only in the arguments their constructors pass. The
 * macro stamps out each subclass with just a default constructor, whose definition chooses the
 * format key, the double flag and an optional unit. The macro is undefined after use, so its name
 * does not reach files that include this header.
 */
#pragma once

#include "platform/core/ValueTransformer.h"

// A count or measure with a fixed format and unit: "149 bpm", "42.5 ml/kg/min".
// Integers are cut toward zero (149.9 beats are 149).
class SimpleNumberDisplayValueTransformer : public platform::ValueTransformer {
public:
    // `formatKey` is looked up once, here.
    SimpleNumberDisplayValueTransformer(const QString& formatKey, bool isDouble, const QString& unitString = {});

    // Output is always a String, whatever the subclass.
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    QVariant transformedValue(const QVariant& value) const override;

    // Returns the localized format resolved at construction, not the key that was passed in.
    const QString& formatString() const { return m_formatString; }
    bool numberIsDouble() const { return m_numberIsDouble; }
    const QString& unitString() const { return m_unitString; }

private:
    QString m_formatString;
    // Selects whether transformedValue passes a double or a truncated integer to the format.
    bool m_numberIsDouble;
    QString m_unitString; // null: the format takes no unit
};

// Each generated class adds only a constructor. Its definition in the source file fixes the
// format, so every instance of a subclass formats alike.
#define TARVIK_SIMPLE_NUMBER_TRANSFORMER(Class) \
    class Class : public SimpleNumberDisplayValueTransformer { \
    public: \
        Class(); \
    };

TARVIK_SIMPLE_NUMBER_TRANSFORMER(HeartrateDisplayAbsoluteValueTransformer)
TARVIK_SIMPLE_NUMBER_TRANSFORMER(CadenceDisplayValueTransformer)
TARVIK_SIMPLE_NUMBER_TRANSFORMER(PowerDisplayValueTransformer)
TARVIK_SIMPLE_NUMBER_TRANSFORMER(CaloriesDisplayValueTransformer)
TARVIK_SIMPLE_NUMBER_TRANSFORMER(UnitlessIntegerValueTransformer)
TARVIK_SIMPLE_NUMBER_TRANSFORMER(UnitlessDoubleValueTransformer)
TARVIK_SIMPLE_NUMBER_TRANSFORMER(VO2MaxDisplayValueTransformer)
TARVIK_SIMPLE_NUMBER_TRANSFORMER(BloodPressureDisplayValueTransformer)
TARVIK_SIMPLE_NUMBER_TRANSFORMER(SleepHoursDisplayValueTransformer)
TARVIK_SIMPLE_NUMBER_TRANSFORMER(AgeYearsDisplayValueTransformer)
TARVIK_SIMPLE_NUMBER_TRANSFORMER(SkinfoldDisplayValueTransformer)
TARVIK_SIMPLE_NUMBER_TRANSFORMER(WindAngleDisplayValueTransformer)

#undef TARVIK_SIMPLE_NUMBER_TRANSFORMER
