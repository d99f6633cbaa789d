#pragma once

#include "platform/core/Date.h"
#include "platform/ui/Control.h"

#include <QTimeZone>

class QDateTimeEdit;

namespace platform {

// Edits a date, a time or both as text with a stepper, in a time zone, kept within a
// minimum and a maximum. Its value is a Date.
class DatePicker : public Control {
public:
    enum Element : unsigned {
        HourMinute = 0x000c,
        HourMinuteSecond = 0x000e,
        TimeZone = 0x0010,
        YearMonth = 0x00c0,
        YearMonthDay = 0x00e0,
        Era = 0x0100,
    };
    enum class Style { TextFieldAndStepper, TextField };

    explicit DatePicker(const QRectF& frame = QRectF());

    Date dateValue() const;
    void setDateValue(Date date);
    std::optional<Date> minDate() const { return m_minDate; }
    void setMinDate(std::optional<Date> date);
    std::optional<Date> maxDate() const { return m_maxDate; }
    void setMaxDate(std::optional<Date> date);
    unsigned elements() const { return m_elements; }
    void setElements(unsigned elements);
    Style style() const { return m_style; }
    void setStyle(Style style);
    QTimeZone timeZone() const { return m_timeZone; }
    void setTimeZone(const QTimeZone& zone);
    // The user set a date: kept within the limits, written and sent.
    void chooseDate(Date date);

protected:
    void objectValueDidChange() override;

private:
    Date clamped(Date date) const;
    QDateTimeEdit* editor() const;

    std::optional<Date> m_minDate;
    std::optional<Date> m_maxDate;
    unsigned m_elements = YearMonthDay | HourMinute;
    Style m_style = Style::TextFieldAndStepper;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    bool m_syncing = false;
};

} // namespace platform
