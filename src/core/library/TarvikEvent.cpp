/*
 * Builds the calendar event's observable key table, its time-of-day setter and its keyed
 * archiving. The key table makes timeOfDay depend on date, so observers of timeOfDay hear about
 * every date change. Encoding writes the notes under plainNotes. Decoding prefers that key and
 * otherwise reads the older styled notes, keeping only their text.
 */
#include "src/core/library/TarvikEvent.h"

#include "src/core/model/ModelDecoding.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Calendar.h"

#include <mutex>

using Event = TarvikEvent;

namespace {

const QString kNameKey = QStringLiteral("name");
const QString kLocationKey = QStringLiteral("location");
const QString kDateKey = QStringLiteral("date");
const QString kPlainNotesKey = QStringLiteral("plainNotes");
const QString kAllDayKey = QStringLiteral("allDay");
const QString kDurationKey = QStringLiteral("duration");
// Older versions kept styled notes.
const QString kLegacyNotesKey = QStringLiteral("notes");

} // namespace

const platform::KeyTable& Event::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Event>(&Object::staticKeyTable())
            .property(QStringLiteral("name"), &Event::name, &Event::setName)
            .property(QStringLiteral("location"), &Event::location, &Event::setLocation)
            .property(QStringLiteral("date"), &Event::date, &Event::setDate)
            .property(QStringLiteral("notes"), &Event::notes, &Event::setNotes)
            .property(QStringLiteral("allDay"), &Event::allDay, &Event::setAllDay)
            .property(QStringLiteral("duration"), &Event::duration, &Event::setDuration)
            .property(QStringLiteral("timeOfDay"), &Event::timeOfDay, &Event::setTimeOfDay)
            .dependsOn(QStringLiteral("timeOfDay"), {QStringLiteral("date")})
            .build();
    return table;
}

Event::TarvikEvent(platform::Date date) : m_date(date) {}

void Event::setTimeOfDay(platform::Date time)
{
    const platform::Calendar calendar = platform::Calendar::current();
    // The day fields come from m_date, and only hour and minute come from time. A date of some day
    // at 08:15:40 with a time of 18:30 becomes that same day at 18:30:00. The result is set
    // through setDate, so observers of date and timeOfDay fire.
    platform::DateComponents day = calendar.components(m_date);
    const platform::DateComponents clock = calendar.components(time);
    day.hour = clock.hour;
    day.minute = clock.minute;
    day.second = 0;
    // Weekday is cleared so that only the kept year, month and day fields fix the rebuilt day.
    day.weekday = std::nullopt;
    setDate(calendar.dateFromComponents(day));
}

void Event::registerCoding()
{
    static std::once_flag once;
    // The class is registered once, however often registerCoding is called.
    std::call_once(once, [] {
        platform::registerCodingClass<Event>(QStringLiteral("TarvikEvent"), platform::ArchiveClass::Object,
                                             &Event::decode);
    });
}

void Event::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(codedOptional(m_name), kNameKey);
    coder.encodeObject(codedOptional(m_location), kLocationKey);
    // Date is always written; the optional properties go through codedOptional.
    coder.encodeObject(platform::CodedValue(m_date), kDateKey);
    coder.encodeObject(codedOptional(m_notes), kPlainNotesKey);
    coder.encodeBool(m_allDay, kAllDayKey);
    coder.encodeObject(codedOptional(m_duration), kDurationKey);
}

Event::Ref Event::decode(platform::KeyedUnarchiver& coder)
{
    // A missing or undecodable date becomes a default Date.
    auto event = std::make_shared<Event>(decodeOptionalDate(coder, kDateKey).value_or(platform::Date()));
    event->m_name = decodeOptionalString(coder, kNameKey);
    event->m_location = decodeOptionalString(coder, kLocationKey);
    // The plain key wins whenever it is present, even if its value is nil. Legacy styled notes are
    // read only when it is absent, and empty or nil styled text leaves notes unset.
    if (coder.containsValueForKey(kPlainNotesKey)) {
        event->m_notes = decodeOptionalString(coder, kPlainNotesKey);
    } else if (coder.containsValueForKey(kLegacyNotesKey)) {
        const platform::CodedValue styled = decodeAttributedStringForKey(coder, kLegacyNotesKey);
        if (!styled.isNil() && !styled.toString().isEmpty())
            event->m_notes = styled.toString();
    }
    event->m_allDay = coder.decodeBool(kAllDayKey);
    event->m_duration = decodeOptionalNumber(coder, kDurationKey);
    return event;
}
