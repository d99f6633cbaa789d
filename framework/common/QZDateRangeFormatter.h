#pragma once

#include "platform/core/Calendar.h"

#include <QString>
#include <memory>

namespace platform {
class DateFormatter;
}

// Headings for a span of days ("March 3–5, 2012") in the application's locale.
class QZDateRangeFormatter {
public:
    // Option 2 spells months out, 1 abbreviates them, 0 also writes dates in
    // different years numerically.
    enum Option { OptionNumeric = 0, OptionAbbreviated = 1, OptionFull = 2 };

    QZDateRangeFormatter();
    ~QZDateRangeFormatter();
    QZDateRangeFormatter(const QZDateRangeFormatter&) = delete;
    QZDateRangeFormatter& operator=(const QZDateRangeFormatter&) = delete;

    QString stringFromDate(platform::Date date, const QString& format) const;
    // The two parts joined by the translation's separator (an en dash in English).
    QString concatenateDatePart(const QString& first, const QString& second) const;

    QString rangeStringFromDate(platform::Date from, platform::Date to, const platform::Calendar& calendar,
                                int option = OptionFull) const;
    QString rangeStringFromDate(platform::Date from, platform::Date to) const;

private:
    std::unique_ptr<platform::DateFormatter> m_formatter;
};
