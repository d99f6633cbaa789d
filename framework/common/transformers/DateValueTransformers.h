#pragma once

#include "platform/core/ValueTransformer.h"

// A date (platform::Date or QDateTime) as the part of the day in the user's calendar:
// morning, late morning, noon, afternoon, evening or night.
class FriendlyTimeOfDayValueTransformer : public platform::ValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    QVariant transformedValue(const QVariant& value) const override;

    // The localisation key of an hour from 0 to 23.
    static QString keyForHour(int hour);
};

// A date as the stand-alone full weekday name of the user's locale.
class DayOfWeekValueTransformer : public platform::ValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    QVariant transformedValue(const QVariant& value) const override;
};
