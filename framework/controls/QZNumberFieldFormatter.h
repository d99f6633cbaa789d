#pragma once

#include "framework/common/QZNumberFormatter.h"
#include "platform/ui/Formatter.h"

// The formatter of an editable number field: up to `fractionDigits` fraction digits shown,
// read back in the user's locale. Without one a field shows a double's every digit.
class QZNumberFieldFormatter : public platform::Formatter {
public:
    explicit QZNumberFieldFormatter(int fractionDigits)
    {
        m_number.setNumberStyle(QZNumberFormatter::NumberStyle::Decimal);
        m_number.setMaximumFractionDigits(fractionDigits);
    }
    QString stringForObjectValue(const QVariant& value) const override { return m_number.stringForObjectValue(value); }
    bool getObjectValue(QVariant& value, const QString& string, QString* error) const override
    {
        return m_number.getObjectValue(&value, string, error);
    }

private:
    QZNumberFormatter m_number;
};
