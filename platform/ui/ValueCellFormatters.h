#pragma once

#include "platform/core/DateFormatter.h"
#include "platform/ui/Formatter.h"

namespace platform {

// Dates of table cells in the user's styles; other values (placeholders) as their text.
// Display only: typed text is not read back.
class DateCellFormatter : public Formatter {
public:
    explicit DateCellFormatter(DateFormatter::DateStyle dateStyle,
                               DateFormatter::DateStyle timeStyle = DateFormatter::DateStyle::None);
    QString stringForObjectValue(const QVariant& value) const override;
    bool getObjectValue(QVariant&, const QString&, QString*) const override { return false; }

private:
    DateFormatter m_formatter;
};

// Numbers of table cells with a fixed count of decimals; other values as their text.
// Display only.
class DecimalCellFormatter : public Formatter {
public:
    explicit DecimalCellFormatter(int decimals) : m_decimals(decimals) {}
    QString stringForObjectValue(const QVariant& value) const override;
    bool getObjectValue(QVariant&, const QString&, QString*) const override { return false; }

private:
    int m_decimals;
};

} // namespace platform
