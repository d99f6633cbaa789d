/*
 * Keeps each activity's formatted metric texts between draws, keyed by the activity's address.
 * textsFor builds an Inputs snapshot of everything the texts depend on: the metric source values,
 * the swimming and nautical flags, the weather values, the unit options, the locale and the
 * metrics object's display flags. It compares that snapshot with the stored entry and asks
 * TarvikDataMetrics to format again only when they differ. Each new result is a fresh shared Texts
 * object, and the hash is emptied whole once it holds more than 4000 entries.
 */
#include "src/views/ActivityMetricTextCache.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/DateFormatter.h"
#include "src/core/calc/MetricSource.h"
#include "src/core/calc/TarvikDataMetrics.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/model/Activity.h"
#include "src/core/model/WeatherData.h"

#include <memory>

namespace {

// More activities than a screen of tiles shows: a full cache starts again.
constexpr qsizetype kMaximumCachedActivities = 4000;

} // namespace

// Everything the texts of an activity are made from, besides the string tables.
struct ActivityMetricTextCache::Inputs {
    // A copy of the activity's source values; operator== compares its members one by one.
    MetricSource source;
    bool swimming = false;
    bool nautical = false;
    // Both stay empty when the source has no weather data.
    std::optional<double> temperature, windSpeed;
    qint64 unitOptions = 0;
    QString locale;
    bool longUnits = false, shortDateStyle = false, skipCombined = false;

    // Besides the activity, this reads global state: the shared preferences' unit options and the
    // current locale. A change to either makes every entry miss on its next lookup.
    static Inputs of(const Activity& activity, const TarvikDataMetrics& metrics)
    {
        Inputs inputs;
        inputs.source = MetricSource::fromActivity(activity);
        inputs.swimming = inputs.source.isSwimming();
        inputs.nautical = inputs.source.usesNauticalUnits();
        if (const TarvikWeatherData* weather = inputs.source.weather) {
            inputs.temperature = weather->temperature();
            inputs.windSpeed = weather->windSpeed();
        }
        inputs.unitOptions = AppPreferences::sharedPreferences().unitOptions();
        inputs.locale = platform::DateFormatter::currentLocaleIdentifier();
        inputs.longUnits = metrics.useLongUnits();
        inputs.shortDateStyle = metrics.useShortDateStyle();
        inputs.skipCombined = metrics.skipCombinedMetrics();
        return inputs;
    }

    // Each MetricSource member the texts use must appear here. A member left out would let a text
    // made from an old value be returned again.
    bool operator==(const Inputs& other) const
    {
        const MetricSource& a = source;
        const MetricSource& b = other.source;
        return a.activity == b.activity && a.type == b.type && a.weather == b.weather && a.date == b.date
               && a.startDate == b.startDate && a.timeZoneName == b.timeZoneName
               && a.locationAndRoute == b.locationAndRoute && a.extents == b.extents && a.hasDuration == b.hasDuration
               && a.hasDistance == b.hasDistance && a.hasHeartrate == b.hasHeartrate && a.hasCadence == b.hasCadence
               && a.hasPower == b.hasPower && a.duration == b.duration && a.rawDuration == b.rawDuration
               && a.distance == b.distance && a.rawDistance == b.rawDistance && a.minSpeed == b.minSpeed
               && a.maxSpeed == b.maxSpeed && a.averageSpeed == b.averageSpeed && a.ascent == b.ascent
               && a.descent == b.descent && a.averageHeartrate == b.averageHeartrate && a.calories == b.calories
               && a.averageCadence == b.averageCadence && a.averagePower == b.averagePower
               && a.effectivePower == b.effectivePower && a.totalEnergy == b.totalEnergy && swimming == other.swimming
               && nautical == other.nautical && temperature == other.temperature && windSpeed == other.windSpeed
               && unitOptions == other.unitOptions && locale == other.locale && longUnits == other.longUnits
               && shortDateStyle == other.shortDateStyle && skipCombined == other.skipCombined;
    }
};

struct ActivityMetricTextCache::Entry {
    Inputs inputs;
    std::shared_ptr<const Texts> texts;
};

std::shared_ptr<const ActivityMetricTextCache::Texts> ActivityMetricTextCache::textsFor(const Activity& activity,
                                                                                       TarvikDataMetrics& metrics)
{
    Inputs inputs = Inputs::of(activity, metrics);
    // operator[] inserts a null entry for an activity not seen before, so the size tested below
    // already counts it.
    std::shared_ptr<Entry>& entry = m_entries[&activity];
    if (entry && entry->inputs == inputs)
        return entry->texts;
    // Only a new activity can trigger the clear. With 4000 cached activities, a new one makes the
    // size 4001, which is over the limit, so all entries go.
    if (!entry && m_entries.size() > kMaximumCachedActivities) {
        m_entries.clear();
        // The recursion happens at most once: after the clear, the lookup re-inserts the activity
        // and the size is 1.
        return textsFor(activity, metrics);
    }
    // Formatting happens only on a miss, which is why metrics holds the texts only on this path.
    metrics.updateForActivityOrLap(activity);
    // Entries are created lazily here; on a changed input the existing entry is reused and
    // overwritten.
    if (!entry)
        entry = std::make_shared<Entry>();
    entry->inputs = std::move(inputs);
    // A new object: a renderer still holding the old texts keeps them as they were.
    auto texts = std::make_shared<Texts>();
    texts->texts = metrics.metrics();
    // The entry and the caller share this Texts object; the next miss replaces the entry's pointer
    // but not the object itself.
    entry->texts = texts;
    return texts;
}
