#pragma once

#include <QString>
#include <QVariant>

// The number formatter of editable number fields: parses and writes numbers in the
// user's locale, and lets an empty field mean "no value".
class QZNumberFormatter {
public:
    enum class NumberStyle { None, Decimal };

    NumberStyle numberStyle() const { return m_numberStyle; }
    void setNumberStyle(NumberStyle style) { m_numberStyle = style; }
    int maximumFractionDigits() const { return m_maximumFractionDigits; }
    void setMaximumFractionDigits(int digits) { m_maximumFractionDigits = digits; }
    // Unreadable text gives no value instead of being refused.
    bool ignoreInvalidValues() const { return m_ignoreInvalidValues; }
    void setIgnoreInvalidValues(bool value) { m_ignoreInvalidValues = value; }

    // Parses `text` into `object` (a double, or nil for no value). False means the
    // field refuses the text; `error` then says why.
    bool getObjectValue(QVariant* object, const QString& text, QString* error = nullptr) const;
    // The text of a number; nil gives the empty text.
    QString stringForObjectValue(const QVariant& value) const;

private:
    bool parseNumber(const QString& text, double* number) const;

    NumberStyle m_numberStyle = NumberStyle::None;
    int m_maximumFractionDigits = 3;
    bool m_ignoreInvalidValues = false;
};
