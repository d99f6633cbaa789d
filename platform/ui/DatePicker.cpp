/*
 * Hosts a QDateTimeEdit inside a Control and keeps the two in step. The control's object value
 * holds a Date. Setters and limit changes pass that Date through clamped. objectValueDidChange
 * writes it to the editor as wall-clock time in m_timeZone. Editor edits come back through
 * dateTimeChanged to chooseDate, which clamps the date, reports it and rewrites the editor.
 */
#include "platform/ui/DatePicker.h"

#include <QDateTimeEdit>

namespace platform {

DatePicker::DatePicker(const QRectF& frame) : Control(frame)
{
    auto* edit = new QDateTimeEdit;
    setHostedWidget(edit);
    // m_syncing is true only while objectValueDidChange writes the editor, so its own writes never
    // come back as user choices. The editor's zoneless date and time are read as wall-clock time
    // in the picker's zone.
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [this](const QDateTime& value) {
        if (!m_syncing)
            chooseDate(Date::fromDateTime(QDateTime(value.date(), value.time(), m_timeZone)));
    });
    // Applies the default elements (year-month-day and hour-minute) to the editor's display format
    // before the first value is set.
    setElements(m_elements);
    setObjectValue(QVariant::fromValue(Date::now()));
}

QDateTimeEdit* DatePicker::editor() const
{
    return static_cast<QDateTimeEdit*>(hostedWidget());
}

Date DatePicker::dateValue() const
{
    // An object value that does not convert to a Date, such as an empty one, reads as Date(0).
    return objectValue().canConvert<Date>() ? objectValue().value<Date>() : Date(0);
}

void DatePicker::setDateValue(Date date)
{
    setObjectValue(QVariant::fromValue(clamped(date)));
}

// Works in seconds. The maximum is applied first and the minimum last, so with min 100, max 50 and
// value 70 the result is 50, then 100.
Date DatePicker::clamped(Date date) const
{
    double seconds = date.timeIntervalSinceReferenceDate();
    if (m_maxDate)
        seconds = std::min(seconds, m_maxDate->timeIntervalSinceReferenceDate());
    if (m_minDate)
        seconds = std::max(seconds, m_minDate->timeIntervalSinceReferenceDate());
    return Date(seconds);
}

void DatePicker::setMinDate(std::optional<Date> date)
{
    m_minDate = date;
    // Re-clamps the current value under the new limit. Clearing a limit leaves the value as it is.
    setDateValue(dateValue());
}

void DatePicker::setMaxDate(std::optional<Date> date)
{
    m_maxDate = date;
    setDateValue(dateValue());
}

void DatePicker::setElements(unsigned elements)
{
    m_elements = elements;
    QStringList parts;
    // YearMonthDay (0xe0) must match all its bits, while YearMonth (0xc0) matches on any of its
    // bits. So 0xe0 gives yyyy-MM-dd and 0xc0 alone gives yyyy-MM. The time masks work the same
    // way.
    if ((elements & YearMonthDay) == YearMonthDay)
        parts << QStringLiteral("yyyy-MM-dd");
    else if (elements & YearMonth)
        parts << QStringLiteral("yyyy-MM");
    if ((elements & HourMinuteSecond) == HourMinuteSecond)
        parts << QStringLiteral("HH:mm:ss");
    else if (elements & HourMinute)
        parts << QStringLiteral("HH:mm");
    if (elements & TimeZone)
        parts << QStringLiteral("t");
    editor()->setDisplayFormat(parts.join(QLatin1Char(' ')));
}

void DatePicker::setStyle(Style style)
{
    m_style = style;
    editor()->setButtonSymbols(style == Style::TextFieldAndStepper ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
}

void DatePicker::setTimeZone(const QTimeZone& zone)
{
    // An invalid zone falls back to the system zone. The editor is then rewritten so the same
    // instant shows in the new zone's wall-clock time.
    m_timeZone = zone.isValid() ? zone : QTimeZone::systemTimeZone();
    objectValueDidChange();
}

void DatePicker::chooseDate(Date date)
{
    const Date kept = clamped(date);
    userChangedValue(QVariant::fromValue(kept));
    objectValueDidChange();
}

void DatePicker::objectValueDidChange()
{
    if (!editor())
        return;
    m_syncing = true;
    // The editor shows wall-clock time of the picker's zone.
    const QDateTime zoned = dateValue().toDateTime().toTimeZone(m_timeZone);
    // Rebuilding from date and time alone drops the zone, so the editor shows and edits plain
    // wall-clock values.
    editor()->setDateTime(QDateTime(zoned.date(), zoned.time()));
    m_syncing = false;
}

} // namespace platform
