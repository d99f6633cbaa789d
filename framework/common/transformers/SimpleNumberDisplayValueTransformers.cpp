/*
 * Turns a numeric input into display text by filling a localized printf-style format with the
 * number and, when one is set, a unit string. The base class does all the work. Its constructor
 * resolves the format key through localization once and records whether the number is passed as a
 * double or as an integer. transformedValue then reads the input, converts it to the chosen type
 * and formats it. Each subclass constructor only picks a format key and the double flag, and some
 * also pick a unit that is localized at construction.
 */
#include "framework/common/transformers/SimpleNumberDisplayValueTransformers.h"

#include "framework/common/transformers/NumberConversion.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"

using platform::localized;

SimpleNumberDisplayValueTransformer::SimpleNumberDisplayValueTransformer(const QString& formatKey, bool isDouble,
                                                                         const QString& unitString)
    : m_formatString(localized(formatKey))
    , m_numberIsDouble(isDouble)
    , m_unitString(unitString)
{
}

QVariant SimpleNumberDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    // Input that numberInput cannot turn into a number yields an invalid QVariant rather than
    // text.
    const std::optional<double> number = platform::transformer::numberInput(value);
    if (!number)
        return {};
    // The argument type must match the format's conversion. Integer formats (%ld) get the
    // truncated integer and %.nf formats get the double, so the flag and the format key must be
    // changed together.
    const QVariant argument = m_numberIsDouble ? QVariant(*number) : QVariant(truncatedInteger(*number));
    QVariantList arguments{argument};
    // Only a non-null unit is appended, so unitless formats receive exactly one argument. A unit
    // that is empty but not null would still be passed.
    if (!m_unitString.isNull())
        arguments.append(m_unitString);
    // Arguments fill the format in order: the number first, then the unit for the %@ that follows
    // it.
    return platform::localizedFormatList(m_formatString, arguments);
}

// The unit text sits inside the format key itself, so no unit argument is passed.
HeartrateDisplayAbsoluteValueTransformer::HeartrateDisplayAbsoluteValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-HRv:%ld\\U200Abpm"), false)
{
}

CadenceDisplayValueTransformer::CadenceDisplayValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-CADv:%ld\\U200Arpm"), false)
{
}

PowerDisplayValueTransformer::PowerDisplayValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-POWv:%ld\\U200AWatt"), false)
{
}

CaloriesDisplayValueTransformer::CaloriesDisplayValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-CALv:%ld\\U200Akcal"), false)
{
}

UnitlessIntegerValueTransformer::UnitlessIntegerValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-UNITLESSINT:%ld"), false)
{
}

UnitlessDoubleValueTransformer::UnitlessDoubleValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-UNITLESSDOUBLE:%.2f"), true)
{
}

VO2MaxDisplayValueTransformer::VO2MaxDisplayValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-VO2maxv:%.1f\\U200Aml/kg/min"), true)
{
}

BloodPressureDisplayValueTransformer::BloodPressureDisplayValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-BLPRv:%ld\\U200AmmHG"), false)
{
}

SleepHoursDisplayValueTransformer::SleepHoursDisplayValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-SLEEPHRS:%ld\\U200Ahrs"), false)
{
}

AgeYearsDisplayValueTransformer::AgeYearsDisplayValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-AGEYEARS:%ld\\U200A%@"), false,
                                          localized(QStringLiteral("UNIT:Years")))
{
}

SkinfoldDisplayValueTransformer::SkinfoldDisplayValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-SKINFOLD:%ld\\U200A%@"), false,
                                          localized(QStringLiteral("UNIT:mm")))
{
}

WindAngleDisplayValueTransformer::WindAngleDisplayValueTransformer()
    : SimpleNumberDisplayValueTransformer(QStringLiteral("METR-WINDANGLE:%.0f\\U200A%@"), true,
                                          localized(QStringLiteral("UNIT:\\U00B0")))
{
}
