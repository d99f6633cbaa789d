/*
 * Shows a calendar event as metric rows only. setupMetrics adds the title, location, date, time of
 * day and duration in that order, and leaves out any that the event lacks or that would be an
 * empty text. Two formatters are set up once in the constructor, one for the date only and one for
 * the time only.
 */
#include "src/views/CollectionEventController.h"

#include "src/core/library/TarvikEvent.h"

namespace {

std::optional<QString> nonEmpty(const QString& text)
{
    // An empty text becomes nullopt, and addMetric skips nullopt, so empty fields never produce a
    // row.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

CollectionEventController::CollectionEventController(platform::View* host, bool condensedMode, int textSize)
    : CollectionItemController(host, condensedMode, textSize)
{
    m_dateFormatter.setDateStyle(platform::DateFormatter::DateStyle::Short);
    m_dateFormatter.setTimeStyle(platform::DateFormatter::DateStyle::None);
    m_timeFormatter.setDateStyle(platform::DateFormatter::DateStyle::None);
    m_timeFormatter.setTimeStyle(platform::DateFormatter::DateStyle::Short);
    // Events have no graphs or rating stars, whatever their content.
    setSupportsGraphs(false);
    setSupportsRatings(false);
}

void CollectionEventController::setupMetrics()
{
    // hasContent is always true, so a tile without an event is drawn with no rows.
    if (!m_event)
        return;
    const TarvikEvent& event = *m_event;
    addMetric(QStringLiteral("event_title"), event.name() ? nonEmpty(*event.name()) : std::nullopt);
    addMetric(QStringLiteral("event_location"), event.location() ? nonEmpty(*event.location()) : std::nullopt);
    addMetric(QStringLiteral("event_date"), nonEmpty(m_dateFormatter.stringFromDate(event.date())));
    addMetric(QStringLiteral("event_timeOfDay"), nonEmpty(m_timeFormatter.stringFromDate(event.timeOfDay())));
    // The duration goes through the time interval transformer; an invalid result leaves the row
    // out.
    const QVariant duration = event.duration() ? m_timeIntervalTransformer.transformedValue(*event.duration()) : QVariant();
    addMetric(QStringLiteral("event_duration"), duration.isValid() ? nonEmpty(duration.toString()) : std::nullopt);
}
