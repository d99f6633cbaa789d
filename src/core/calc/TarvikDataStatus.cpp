/*
 * Turns aggregated StatusFigures into a status dictionary. Each entry holds a key, a localized
 * name, the raw value and, where a text exists, the display text. When an earlier dictionary is
 * given, an entry also gets that earlier text with an arrow to the new one, and the relative
 * change. statusPropertiesWithNumberOfItems walks the figures in a fixed order through an
 * EntryWriter, which passes the same comparingTo to addStatusToDictionary for every entry. A group
 * is skipped when its figures show nothing was measured: zero totals, avgSpeed below 0, or
 * minPower still at kNoMinimum. Athlete threshold entries are looked up in the athlete log at a
 * date and can be merged into the activity dictionary.
 */
#include "src/core/calc/TarvikDataStatus.h"

#include "src/core/calc/MetricTexts.h"
#include "src/core/library/TarvikAthlete.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/core/Localization.h"

#include <array>
#include <cmath>
#include <limits>

using namespace metrictexts;

namespace {

// Used by activityLevel to turn the seconds between two dates into days.
constexpr double kSecondsPerDay = 86400.0;

QString distanceText(double metres)
{
    return platform::localizedFormat(kDistanceFormat, DistanceValueTransformer().displayValue(metres),
                                     AppPreferences::sharedPreferences().distanceUnitName());
}

// The flag switches long format on and short units off together, or the reverse. A QVariant the
// transformer returns as invalid becomes nullopt, so that entry stops at its value with no text
// fields.
std::optional<QString> durationText(double seconds, bool longIntervalFormat)
{
    TimeIntervalValueTransformer transformer;
    transformer.setLongFormat(longIntervalFormat);
    transformer.setShortFormatUnits(!longIntervalFormat);
    const QVariant text = transformer.transformedValue(seconds);
    return text.isValid() ? std::optional(text.toString()) : std::nullopt;
}

QString speedText(double metresPerSecond)
{
    return platform::localizedFormat(kSpeedFormat, SpeedValueTransformer().displayValue(metresPerSecond),
                                     AppPreferences::sharedPreferences().speedUnitName());
}

// The pace transformer takes a speed in metres per second and yields the pace text itself.
QString paceText(double metresPerSecond)
{
    return platform::localizedFormat(kPaceFormat, PaceValueTransformer().transformedValue(metresPerSecond).toString(),
                                     AppPreferences::sharedPreferences().paceUnitName());
}

QString powerText(double watts)
{
    return platform::localizedFormat(kShortPowerFormat, wholeNumber(watts));
}

// Builds the entries in order, each compared with the same earlier dictionary.
class EntryWriter {
public:
    // The writer keeps a reference to the dictionary, so the dictionary must outlive it. Here both
    // are locals of the same function.
    EntryWriter(StatusProperties& properties, const StatusProperties* comparingTo)
        : m_properties(properties), m_comparingTo(comparingTo)
    {
    }
    // The name key is localized here, so callers pass localisation keys rather than display names.
    void add(const QString& key, const QString& nameKey, const QVariant& value, const std::optional<QString>& text)
    {
        TarvikDataStatus::addStatusToDictionary(m_properties, key, platform::localized(nameKey), value, text,
                                                m_comparingTo);
    }

private:
    StatusProperties& m_properties;
    const StatusProperties* m_comparingTo;
};

void addSpeedsAndPaces(EntryWriter& entries, const StatusFigures& figures)
{
    // avgSpeed is negative when no duration was summed, and aggregateEquipment always sets it to
    // -1. In those cases neither speed nor pace entries are added.
    if (figures.avgSpeed < 0.0)
        return;
    struct SpeedEntry {
        const QString& key;
        const char* nameKey;
        double speed;
        QString (*text)(double metresPerSecond);
    };
    // The pace rows reuse the speed figures: paceText converts each speed into a pace, so "Minimum
    // Pace" is built from minSpeed.
    const SpeedEntry rows[] = {
        {kTarvikDataStatusAverageSpeedKey, "STATUS:Average Speed", figures.avgSpeed, speedText},
        {kTarvikDataStatusMinimumSpeedKey, "STATUS:Minimum Speed", figures.minSpeed, speedText},
        {kTarvikDataStatusMaximumSpeedKey, "STATUS:Maximum Speed", figures.maxSpeed, speedText},
        {kTarvikDataStatusAveragePaceKey, "STATUS:Average Pace", figures.avgSpeed, paceText},
        {kTarvikDataStatusMinimumPaceKey, "STATUS:Minimum Pace", figures.minSpeed, paceText},
        {kTarvikDataStatusMaximumPaceKey, "STATUS:Maximum Pace", figures.maxSpeed, paceText},
    };
    // Once avgSpeed is at least 0, the average and maximum rows always pass the test below, so
    // only the two minimum rows can drop out.
    for (const SpeedEntry& row : rows) {
        // Without any speed the lowest still holds its start value: no minimum entries then.
        if (row.speed < StatusFigures::kNoMinimum)
            entries.add(row.key, QString::fromLatin1(row.nameKey), row.speed, row.text(row.speed));
    }
}

void addPowers(EntryWriter& entries, const StatusFigures& figures)
{
    // minPower leaves kNoMinimum only after an activity had both a positive distance and a
    // positive power. From then on all three power entries are added together.
    if (!(figures.minPower < StatusFigures::kNoMinimum))
        return;
    entries.add(kTarvikDataStatusAveragePowerKey, QStringLiteral("STATUS:Average Power"), figures.avgPower,
                powerText(figures.avgPower));
    entries.add(kTarvikDataStatusMinumumPowerKey, QStringLiteral("STATUS:Minimum Power"), figures.minPower,
                powerText(figures.minPower));
    entries.add(kTarvikDataStatusMaximumPowerKey, QStringLiteral("STATUS:Maximum Power"), figures.maxPower,
                powerText(figures.maxPower));
}

// The athlete log's threshold measures with their status keys, name keys and texts.
struct ThresholdFigure {
    // logKey serves both as the athlete log key for the lookup and as the key for measureForKey.
    const char* logKey;
    const QString& statusKey;
    const char* nameKey;
    std::optional<QString> (*text)(double value);
};

// Converts a speed to seconds per 1000 m before formatting. For example, 4 m/s gives 250 s. A zero
// or negative speed yields no text.
std::optional<QString> thresholdPaceText(double metresPerSecond)
{
    TimeIntervalValueTransformer transformer;
    const QVariant text = metresPerSecond > 0.0 ? transformer.transformedValue(1000.0 / metresPerSecond) : QVariant();
    return text.isValid() ? std::optional(text.toString()) : std::nullopt;
}

// Wraps powerText so it fits the optional-returning signature of the threshold table.
std::optional<QString> thresholdPowerText(double watts)
{
    return powerText(watts);
}

std::optional<QString> thresholdTrimpText(double trimp)
{
    return platform::localizedFormat(QStringLiteral("METR-TRIMP:%ld"), wholeNumber(trimp));
}

} // namespace

StatusProperties TarvikDataStatus::activityStatusPropertiesWithActivities(const Activities& activities,
                                                                          bool longIntervalFormat,
                                                                          const StatusProperties* comparingTo) const
{
    return statusPropertiesWithNumberOfItems(aggregateActivities(activities), longIntervalFormat, comparingTo);
}

StatusProperties TarvikDataStatus::equipmentStatusPropertiesWithEquipment(const EquipmentItems& items,
                                                                          bool longIntervalFormat,
                                                                          const StatusProperties* comparingTo) const
{
    return statusPropertiesWithNumberOfItems(aggregateEquipment(items), longIntervalFormat, comparingTo);
}

// Builds the activity entries with short durations (false), then merges in the athlete threshold
// entries. The threshold keys differ from the activity keys, so the merge only adds entries.
StatusProperties TarvikDataStatus::activityStatusPropertiesWithActivities(const Activities& activities,
                                                                          platform::Date athletePerformanceEndingAt,
                                                                          const StatusProperties* comparingTo) const
{
    StatusProperties properties = activityStatusPropertiesWithActivities(activities, false, comparingTo);
    properties.insert(athletePerformanceEndingAtDate(athletePerformanceEndingAt, comparingTo));
    return properties;
}

StatusProperties TarvikDataStatus::athletePerformanceEndingAtDate(platform::Date date,
                                                                  const StatusProperties* comparingTo) const
{
    // The table is static and built once. Its order fixes the order in which entries are added.
    static const std::array<ThresholdFigure, 3> thresholds{{
        {"lactateThresholdPace", kTarvikDataStatusAthleteLactateThresholdPaceKey, "STATUS:Lactate Threshold Pace",
         thresholdPaceText},
        {"lactateThresholdPower", kTarvikDataStatusAthleteLactateThresholdPowerKey, "STATUS:Lactate Threshold Power",
         thresholdPowerText},
        {"lactateThresholdTrimp", kTarvikDataStatusAthleteLactateThresholdTrimpKey, "STATUS:Lactate Threshold Trimp",
         thresholdTrimpText},
    }};
    StatusProperties properties;
    // Without an athlete there is nothing to look up, and the dictionary stays empty.
    if (!m_athlete)
        return properties;
    EntryWriter entries(properties, comparingTo);
    for (const ThresholdFigure& threshold : thresholds) {
        const QString logKey = QString::fromLatin1(threshold.logKey);
        const TarvikAthlete::ItemRef item = m_athlete->itemWithValueForKey(logKey, date);
        const std::optional<AthleteMeasure> measure = TarvikAthleteWeightHistoryItem::measureForKey(logKey);
        // A threshold is skipped unless the log has an item for it at the date and its key maps to
        // a measure. The other thresholds still run.
        if (!item || !measure)
            continue;
        const double value = item->value(*measure).toDouble();
        entries.add(threshold.statusKey, QString::fromLatin1(threshold.nameKey), value, threshold.text(value));
    }
    return properties;
}

StatusProperties TarvikDataStatus::statusPropertiesWithNumberOfItems(const StatusFigures& figures,
                                                                     bool longIntervalFormat,
                                                                     const StatusProperties* comparingTo)
{
    StatusProperties properties;
    EntryWriter entries(properties, comparingTo);
    // Equipment uses the same count key as activities, because the text builders read the count
    // from this key. Only the name key, taken from the figures, differs.
    entries.add(kTarvikDataStatusNumberOfActivitiesKey, figures.itemNounKey, figures.numberOfItems,
                platform::stringWithFormat(QStringLiteral("%ld"), figures.numberOfItems));
    // This entry has no text and no comparison, so it holds only the key, name and date value.
    if (figures.oldestDate)
        addStatusToDictionary(properties, kTarvikDataStatusOldestActivityDateKey,
                              platform::localized(QStringLiteral("STATUS:Oldest Activity")),
                              QVariant::fromValue(*figures.oldestDate), std::nullopt, nullptr);
    // The total, farthest and average entries appear together, and only when some distance was
    // summed.
    if (figures.distance > 0.0) {
        entries.add(kTarvikDataStatusTotalDistanceKey, QStringLiteral("STATUS:Total Distance"), figures.distance,
                    distanceText(figures.distance));
        entries.add(kTarvikDataStatusMaxDistanceKey, QStringLiteral("STATUS:Farthest Distance"), figures.maxDistance,
                    distanceText(figures.maxDistance));
        entries.add(kTarvikDataStatusAverageDistanceKey, QStringLiteral("STATUS:Average Distance"),
                    figures.avgDistance, distanceText(figures.avgDistance));
    }
    if (figures.duration > 0.0) {
        entries.add(kTarvikDataStatusTotalDurationKey, QStringLiteral("STATUS:Total Duration"), figures.duration,
                    durationText(figures.duration, longIntervalFormat));
        entries.add(kTarvikDataStatusMaxDurationKey, QStringLiteral("STATUS:Longest Duration"), figures.maxDuration,
                    durationText(figures.maxDuration, longIntervalFormat));
        entries.add(kTarvikDataStatusAverageDurationKey, QStringLiteral("STATUS:Average Duration"),
                    figures.avgDuration, durationText(figures.avgDuration, longIntervalFormat));
    }
    addSpeedsAndPaces(entries, figures);
    addPowers(entries, figures);
    // Ascent is summed as a positive number, so only a positive total shows.
    if (figures.ascent > 0.0)
        entries.add(kTarvikDataStatusTotalAscentKey, QStringLiteral("STATUS:Total Ascent"), figures.ascent,
                    smallDistanceText(figures.ascent));
    // Descent is summed as a negative number in the aggregation, so the entry appears only when
    // the total is below 0.
    if (figures.descent < 0.0)
        entries.add(kTarvikDataStatusTotalDescentKey, QStringLiteral("STATUS:Total Descent"), figures.descent,
                    smallDistanceText(figures.descent));
    if (figures.calories > 0)
        entries.add(kTarvikDataStatusTotalCaloriesKey, QStringLiteral("STATUS:Total Calories"), figures.calories,
                    caloriesText(figures.calories));
    // The level needs both ends of the date range and a positive duration. Without them, no level
    // entry is added.
    if (figures.oldestDate && figures.newestDate && figures.duration > 0.0) {
        const double level = activityLevel(figures.duration, *figures.oldestDate, *figures.newestDate);
        entries.add(kTarvikDataStatusAthleteActivityLevelKey, QStringLiteral("STATUS:Activity Level"), level,
                    platform::localizedFormat(QStringLiteral("METR-ACTLV:%.1f"), level));
    }
    return properties;
}

void TarvikDataStatus::addStatusToDictionary(StatusProperties& properties, const QString& key, const QString& name,
                                             const QVariant& value, const std::optional<QString>& formattedValue,
                                             const StatusProperties* comparingTo)
{
    QVariantMap entry{{kTarvikDataStatusKeyKey, key}, {kTarvikDataStatusNameKey, name}, {kTarvikDataStatusValueKey, value}};
    if (formattedValue) {
        entry.insert(kTarvikDataStatusFormattedValueKey, *formattedValue);
        // The earlier text comes from the same key's formatted value. A missing entry or a missing
        // text gives an empty string, and then no arrow is written.
        const QString earlierText = comparingTo ? comparingTo->value(key).toMap().value(kTarvikDataStatusFormattedValueKey).toString()
                                                : QString();
        // For example, an earlier "10 km" and a new "12 km" give "10 km -> 12 km".
        entry.insert(kTarvikDataStatusFormattedWithComparisonValueKey,
                     earlierText.isEmpty() ? *formattedValue
                                           : platform::stringWithFormat(QStringLiteral("%@ -> %@"), earlierText,
                                                                        *formattedValue));
        // A relative change is stored only when an earlier dictionary was given, and only for
        // entries that have a text.
        if (comparingTo)
            entry.insert(kTarvikDataStatusRelativeChangeValueKey, compareStatusWithKey(key, value, *comparingTo));
    }
    properties.insert(key, entry);
}

// For example, an earlier value of 10 and a new value of 12 give 12 / 10 − 1 = 0.2. A value that
// does not convert to a number also gives NaN.
double TarvikDataStatus::compareStatusWithKey(const QString& key, const QVariant& value, const StatusProperties& earlier)
{
    const QVariant earlierValue = earlier.value(key).toMap().value(kTarvikDataStatusValueKey);
    bool isNumber = false;
    const double before = earlierValue.toDouble(&isNumber);
    if (!isNumber || before == 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    return value.toDouble() / before - 1.0;
}

// The rows are ordered by falling hours per week, and the first row the week average reaches gives
// the level. Example: 20.5 days between the dates round up to 21 days, which is 3 weeks. A total
// of 36000 s is 10 h, so about 3.33 h per week, which first reaches the 3-hour row: level 7. A
// negative interval is clamped to 0 days.
double TarvikDataStatus::activityLevel(double totalDuration, platform::Date oldest, platform::Date newest)
{
    struct Row {
        double hoursPerWeek;
        double level;
    };
    static constexpr std::array<Row, 12> rows{{{15, 10},
                                               {13, 9.5},
                                               {11, 9},
                                               {9, 8.5},
                                               {7, 8},
                                               {5, 7.5},
                                               {3, 7},
                                               {1, 6},
                                               {0.8, 5},
                                               {0.7, 4},
                                               {0.5, 3},
                                               {0.25, 2}}};
    // A part of a day counts as a whole day.
    const double days = std::ceil(std::max(0.0, newest.timeIntervalSinceDate(oldest)) / kSecondsPerDay);
    // Integer division truncates, so 13 days count as 1 week. Any span under 14 days, including
    // zero, divides by 1.
    const qint64 weeks = std::max<qint64>(1, qint64(days) / 7);
    const double hoursPerWeek = totalDuration / 3600.0 / double(weeks);
    for (const Row& row : rows) {
        if (hoursPerWeek >= row.hoursPerWeek)
            return row.level;
    }
    // Below 0.25 h per week, any positive duration gives 1. Zero gives 0.
    return hoursPerWeek > 0.0 ? 1.0 : 0.0;
}
