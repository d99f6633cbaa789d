/*
 * Turns one activity or lap into named display texts. updateForActivityOrLap wraps the object in a
 * MetricSource and records it as current only while updateProperties runs. updateProperties clears
 * the old texts, points the shared date and time formatters at the source's time zone, locale and
 * date style, then runs the add steps in a fixed order. Most steps check the wanted names with
 * isSupportedMetric and store through addPropertyNamed, which drops missing values and guards the
 * map with a mutex. Units follow the source's swimming and nautical choice, and combined texts are
 * left out when skipCombinedMetrics is set.
 */
#include "src/core/calc/TarvikDataMetrics.h"

#include "src/core/calc/MetricSource.h"
#include "src/core/calc/MetricTexts.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/WeatherData.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/CoordinateValueTransformer.h"
#include "framework/common/transformers/DateValueTransformers.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"

#include <QTimeZone>

using namespace metrictexts;

namespace {

// The zone an object names, or the local zone when it names none the system knows.
QTimeZone zoneNamed(const QString& name)
{
    // An empty name or one the system cannot resolve falls back to the system time zone instead of
    // an invalid zone.
    if (!name.isEmpty()) {
        const QTimeZone zone(name.toUtf8());
        if (zone.isValid())
            return zone;
    }
    return QTimeZone::systemTimeZone();
}

void prepareFormatters(const QTimeZone& zone, platform::DateFormatter::DateStyle dateStyle)
{
    // Both formatters are shared statics, so locale and zone are set again on every update; only
    // the date formatter takes the date style.
    const QString locale = platform::DateFormatter::currentLocaleIdentifier();
    for (platform::DateFormatter* formatter : {&TarvikDataMetrics::dateFormatter(), &TarvikDataMetrics::timeFormatter()}) {
        formatter->setLocale(locale);
        formatter->setTimeZone(zone);
    }
    TarvikDataMetrics::dateFormatter().setDateStyle(dateStyle);
}

std::optional<QString> dateText(const std::optional<platform::Date>& date)
{
    // A missing date gives no text, so addPropertyNamed stores nothing for it.
    if (!date)
        return std::nullopt;
    return TarvikDataMetrics::dateFormatter().stringFromDate(*date);
}

// The units an activity's figures are shown in.
struct UnitChoice {
    // When both flags are set, swim units take precedence in the distance unit name.
    bool swimming = false;
    bool nautical = false;

    double distance(double metres) const
    {
        DistanceValueTransformer transformer;
        transformer.setUsesSwimUnits(swimming);
        transformer.setUsesNauticalUnits(nautical);
        return transformer.displayValue(metres);
    }
    QString distanceUnitName() const
    {
        const AppPreferences& preferences = AppPreferences::sharedPreferences();
        return swimming ? preferences.swimDistanceUnitName()
                        : nautical ? preferences.nauticalDistanceUnitName() : preferences.distanceUnitName();
    }
    double speed(double metresPerSecond) const
    {
        SpeedValueTransformer transformer;
        transformer.setUsesNauticalUnits(nautical);
        return transformer.displayValue(metresPerSecond);
    }
    QString speedUnitName() const
    {
        const AppPreferences& preferences = AppPreferences::sharedPreferences();
        return nautical ? preferences.nauticalSpeedUnitName() : preferences.speedUnitName();
    }
    // Pace follows only the swim flag; the nautical choice has no effect on pace.
    QString paceText(double metresPerSecond) const
    {
        PaceValueTransformer transformer;
        transformer.setUsesSwimUnits(swimming);
        return transformer.transformedValue(metresPerSecond).toString();
    }
    QString paceUnitName() const
    {
        const AppPreferences& preferences = AppPreferences::sharedPreferences();
        return swimming ? preferences.swimPaceUnitName() : preferences.paceUnitName();
    }
};

UnitChoice unitsFor(const MetricSource& source)
{
    return UnitChoice{source.isSwimming(), source.usesNauticalUnits()};
}

// Swimming laps at rest have no distance or speed of their own.
bool isActive(const MetricSource& source)
{
    // Anything other than a swimming lap that carries an activity flag counts as active. A swim
    // lap whose flag is 0.0 is a rest lap: it gets no distance or speed texts, and addSwimming
    // marks it inactive.
    if (!source.isSwimming() || !source.lap || !source.isActiveExercise)
        return true;
    return *source.isActiveExercise != 0.0;
}

QString intervalText(double seconds, bool shortUnits)
{
    TimeIntervalValueTransformer transformer;
    transformer.setShortFormatUnits(shortUnits);
    return transformer.stringForTimeInterval(seconds);
}

} // namespace

TarvikDataMetrics::TarvikDataMetrics(std::optional<QSet<QString>> configuration)
    : m_configuration(std::move(configuration))
{
}

bool TarvikDataMetrics::isSupportedMetric(const QString& name) const
{
    // No configuration allows every name, while an empty set allows none.
    return !m_configuration || m_configuration->contains(name);
}

void TarvikDataMetrics::addPropertyNamed(const QString& name, const std::optional<QString>& value)
{
    // Only a missing value is skipped; an empty string is still stored.
    if (!value)
        return;
    std::lock_guard lock(m_metricsLock);
    // A later value under the same name replaces the earlier one.
    m_metrics.insert(name, *value);
}

QMap<QString, QString> TarvikDataMetrics::metrics() const
{
    std::lock_guard lock(m_metricsLock);
    // A copy is returned under the lock, so the caller's map is not changed by later updates.
    return m_metrics;
}

void TarvikDataMetrics::resetMetrics()
{
    std::lock_guard lock(m_metricsLock);
    m_metrics.clear();
}

const Activity* TarvikDataMetrics::currentActivity() const
{
    // During a lap update, the lap's activity counts as the current one.
    return m_currentLap ? m_currentLap->activity() : m_currentActivity;
}

platform::DateFormatter& TarvikDataMetrics::dateFormatter()
{
    // Created once on first use and shared by every instance; updateProperties sets its date style
    // on each update.
    static platform::DateFormatter* formatter = [] {
        auto* made = new platform::DateFormatter;
        made->setDateStyle(platform::DateFormatter::DateStyle::Medium);
        return made;
    }();
    return *formatter;
}

platform::DateFormatter& TarvikDataMetrics::timeFormatter()
{
    static platform::DateFormatter* formatter = [] {
        auto* made = new platform::DateFormatter;
        made->setTimeStyle(platform::DateFormatter::DateStyle::Short);
        return made;
    }();
    return *formatter;
}

void TarvikDataMetrics::updateForActivityOrLap(const Activity& activity)
{
    // The pointer is valid only during the update and is cleared right after, as the header
    // promises.
    m_currentActivity = &activity;
    updateProperties(MetricSource::fromActivity(activity));
    m_currentActivity = nullptr;
}

void TarvikDataMetrics::updateForActivityOrLap(const LapMetrics& lap)
{
    m_currentLap = &lap;
    updateProperties(MetricSource::fromLap(lap));
    m_currentLap = nullptr;
}

void TarvikDataMetrics::updateProperties(const MetricSource& source)
{
    // Cleared first so that names from the previous activity or lap never carry over.
    resetMetrics();
    // The formatters must be prepared before addPlaceAndDate, because it formats the date and time
    // with them.
    prepareFormatters(zoneNamed(source.timeZoneName), m_useShortDateStyle ? platform::DateFormatter::DateStyle::Short
                                                                          : platform::DateFormatter::DateStyle::Medium);
    addPlaceAndDate(source);
    addDurations(source);
    addDistances(source);
    // Elevation is gated by the configuration; its combined text appears unless combined metrics
    // are skipped.
    addElevation(source.ascent, source.descent, !m_skipCombinedMetrics, true);
    addSpeeds(source);
    addVitals(source);
    addPower(source);
    addWeather(source);
    addSwimming(source);
}

void TarvikDataMetrics::addPlaceAndDate(const MetricSource& source)
{
    const std::optional<QString> date = dateText(source.date);
    // The date is stored without a configuration check.
    addPropertyNamed(QStringLiteral("date"), date);
    // Lap numbering appears only for laps whose type has a part name; the exercise group is shown
    // one-based, so group 0 is shown as 1.
    if (source.lap && source.type && !source.type->localizedActivityPartName().isEmpty()) {
        const QString part = source.type->localizedActivityPartName();
        const QString group = source.type->localizedExerciseGroupName();
        addPropertyNamed(QStringLiteral("laps"),
                         group.isEmpty() ? platform::localizedFormat(QStringLiteral("COLLECTION-PART:%@ %ld"), part,
                                                                     source.lapNumber)
                                         : platform::localizedFormat(QStringLiteral("COLLECTION-PART:%@ %ld/%@ %ld"),
                                                                     part, source.lapNumber, group,
                                                                     wholeNumber(source.exerciseGroup) + 1));
    }
    addPropertyNamed(QStringLiteral("locationOnly"), source.locationAndRoute);
    // Location falls back in order: the location text with the date inline, then the date alone,
    // then the coordinates of the extents' centre, and otherwise nothing.
    if (source.locationAndRoute) {
        addPropertyNamed(QStringLiteral("location"), source.locationAndRoute);
        addPropertyNamed(QStringLiteral("date-inline"), date);
    } else if (date) {
        addPropertyNamed(QStringLiteral("location"), date);
    } else if (source.extents.isValid()) {
        const GeoCoordinate centre = source.extents.center();
        addPropertyNamed(QStringLiteral("location"),
                         CoordinateValueTransformer().stringForCoordinate(centre.latitude(), centre.longitude()));
    }
    if (isSupportedMetric(QStringLiteral("timeOfDay")) && source.date)
        addPropertyNamed(QStringLiteral("timeOfDay"),
                         FriendlyTimeOfDayValueTransformer().transformedValue(QVariant::fromValue(*source.date)).toString());
    if (isSupportedMetric(QStringLiteral("time")) && source.startDate)
        addPropertyNamed(QStringLiteral("time"), timeFormatter().stringFromDate(*source.startDate));
}

void TarvikDataMetrics::addDurations(const MetricSource& source)
{
    // The duration name also gates totalDuration.
    if (!isSupportedMetric(QStringLiteral("duration")) || !source.hasDuration)
        return;
    if (source.rawDuration)
        addPropertyNamed(QStringLiteral("totalDuration"), intervalText(*source.rawDuration, true));
    // When a duration is flagged but has no value, it is shown as zero.
    addPropertyNamed(QStringLiteral("duration"), intervalText(source.duration.value_or(0.0), true));
}

void TarvikDataMetrics::addDistances(const MetricSource& source)
{
    if (!isActive(source))
        return;
    const UnitChoice units = unitsFor(source);
    const auto distanceText = [&](double metres) {
        return platform::localizedFormat(kDistanceFormat, units.distance(metres), units.distanceUnitName());
    };
    // totalDistance is gated by the name distanceRaw, not by its own name.
    if (isSupportedMetric(QStringLiteral("distanceRaw")) && source.rawDistance)
        addPropertyNamed(QStringLiteral("totalDistance"), distanceText(*source.rawDistance));
    if (isSupportedMetric(QStringLiteral("distance")) && source.hasDistance)
        addPropertyNamed(QStringLiteral("distance"), distanceText(source.distance.value_or(0.0)));
}

void TarvikDataMetrics::addElevation(std::optional<double> ascent, std::optional<double> descent, bool combined,
                                     bool gated)
{
    // Nothing is shown when both are zero or missing; if only one side is known, the other is
    // shown as zero.
    if (ascent.value_or(0.0) == 0.0 && descent.value_or(0.0) == 0.0)
        return;
    const QString ascentText = smallDistanceText(ascent.value_or(0.0));
    const QString descentText = smallDistanceText(descent.value_or(0.0));
    // With gated false, the configuration is bypassed and all elevation texts are stored.
    if (!gated || isSupportedMetric(QStringLiteral("ascent"))) {
        addPropertyNamed(QStringLiteral("ascent"), ascentText);
        addPropertyNamed(QStringLiteral("descent"), descentText);
    }
    if (combined && (!gated || isSupportedMetric(QStringLiteral("elevation"))))
        addPropertyNamed(QStringLiteral("elevation"), twoValues(ascentText, descentText));
}

void TarvikDataMetrics::addSpeeds(const MetricSource& source)
{
    // The one speed name gates every speed and pace text, and all of them need both a duration and
    // a distance.
    if (!isSupportedMetric(QStringLiteral("speed")) || !isActive(source) || !source.hasDuration || !source.hasDistance)
        return;
    const UnitChoice units = unitsFor(source);
    const auto speedText = [&](const std::optional<double>& speed) -> std::optional<QString> {
        if (!speed)
            return std::nullopt;
        return platform::localizedFormat(kSpeedFormat, units.speed(*speed), units.speedUnitName());
    };
    const auto paceText = [&](const std::optional<double>& speed) -> std::optional<QString> {
        if (!speed)
            return std::nullopt;
        return platform::localizedFormat(kPaceFormat, units.paceText(*speed), units.paceUnitName());
    };
    const std::optional<QString> averageSpeed = speedText(source.averageSpeed);
    addPropertyNamed(QStringLiteral("minSpeed"), speedText(source.minSpeed));
    addPropertyNamed(QStringLiteral("maxSpeed"), speedText(source.maxSpeed));
    addPropertyNamed(QStringLiteral("avgSpeed"), averageSpeed);
    addPropertyNamed(QStringLiteral("avgPace"), paceText(source.averageSpeed));
    addPropertyNamed(QStringLiteral("minPace"), paceText(source.minSpeed));
    addPropertyNamed(QStringLiteral("maxPace"), paceText(source.maxSpeed));
    // Both combined texts need an average speed.
    if (m_skipCombinedMetrics || !averageSpeed)
        return;
    // averageSpeed is present here, because its text exists.
    const QString averagePace = units.paceText(*source.averageSpeed);
    addPropertyNamed(QStringLiteral("avgSpeedPace"), twoValues(averagePace, *averageSpeed));
    addPropertyNamed(QStringLiteral("avgPaceSpeed"), twoValues(*averageSpeed, averagePace));
}

void TarvikDataMetrics::addVitals(const MetricSource& source)
{
    const qint64 heartrate = wholeNumber(source.averageHeartrate);
    const qint64 calories = wholeNumber(source.calories);
    if (isSupportedMetric(QStringLiteral("heartrate")) && source.hasHeartrate)
        addPropertyNamed(QStringLiteral("heartrate"), platform::localizedFormat(kHeartrateFormat, heartrate));
    // Calorie counts below one are not shown.
    if (isSupportedMetric(QStringLiteral("calories")) && calories >= 1)
        addPropertyNamed(QStringLiteral("calories"), caloriesText(calories));
    if (isSupportedMetric(QStringLiteral("cadence")) && source.hasCadence)
        addPropertyNamed(QStringLiteral("cadence"),
                         platform::localizedFormat(m_useLongUnits ? kLongCadenceFormat : kShortCadenceFormat,
                                                   wholeNumber(source.averageCadence)));
    if (!isSupportedMetric(QStringLiteral("vitals")) || m_skipCombinedMetrics)
        return;
    // With a heart rate, vitals pairs it with calories even when calories are zero; without one,
    // calories appear alone only from one upward.
    if (source.hasHeartrate)
        addPropertyNamed(QStringLiteral("vitals"),
                         twoValues(platform::localizedFormat(QStringLiteral("METR-HR:%ld\\U200Ab"), heartrate),
                                   platform::localizedFormat(QStringLiteral("METR-CAL:%ld\\U200Ak"), calories)));
    else if (calories >= 1)
        addPropertyNamed(QStringLiteral("vitals"), caloriesText(calories));
}

void TarvikDataMetrics::addPower(const MetricSource& source)
{
    if (!isSupportedMetric(QStringLiteral("power")))
        return;
    std::optional<QString> energy;
    // Energy is shown only when it is positive.
    if (source.totalEnergy.value_or(0.0) > 0.0)
        energy = platform::localizedFormat(kEnergyFormat, EnergyValueTransformer().displayValue(*source.totalEnergy));
    std::optional<QString> power;
    const QString powerFormat = m_useLongUnits ? kLongPowerFormat : kShortPowerFormat;
    if (source.hasPower) {
        power = platform::localizedFormat(powerFormat, wholeNumber(source.averagePower));
        // Effective power appears only alongside average power and only from one watt upward.
        if (wholeNumber(source.effectivePower) >= 1)
            addPropertyNamed(QStringLiteral("power_effective"),
                             platform::localizedFormat(powerFormat, wholeNumber(source.effectivePower)));
    }
    addPropertyNamed(QStringLiteral("energy"), energy);
    addPropertyNamed(QStringLiteral("power"), power);
    if (m_skipCombinedMetrics)
        return;
    // Power and energy are paired when both exist, otherwise whichever exists is used, and nothing
    // is stored when neither does.
    addPropertyNamed(QStringLiteral("powerAndEnergy"), power && energy ? std::optional(twoValues(*power, *energy))
                                                                       : power ? power : energy);
}

void TarvikDataMetrics::addWeather(const MetricSource& source)
{
    if (!source.weather)
        return;
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    if (isSupportedMetric(QStringLiteral("temperature")) && source.weather->hasTemperature())
        addPropertyNamed(QStringLiteral("temperature"),
                         platform::localizedFormat(QStringLiteral("METR-TEMP:%.1f\\U200A%@"),
                                                   TemperatureValueTransformer().displayValue(
                                                       source.weather->temperature().value_or(0.0)),
                                                   preferences.temperatureUnitName()));
    if (isSupportedMetric(QStringLiteral("windSpeed")) && source.weather->hasWindSpeed()) {
        // Wind speed uses the activity's own nautical choice rather than the plain speed unit.
        const UnitChoice units = unitsFor(source);
        addPropertyNamed(QStringLiteral("windSpeed"),
                         platform::localizedFormat(kSpeedFormat, units.speed(source.weather->windSpeed().value_or(0.0)),
                                                   units.speedUnitName()));
    }
}

void TarvikDataMetrics::addSwimming(const MetricSource& source)
{
    // Stroke texts are produced only for swimming laps, never for whole activities.
    if (!isSupportedMetric(QStringLiteral("swim")) || !source.lap || !source.isSwimming())
        return;
    // A rest lap gets only the inactive text, with no stroke count or stroke type.
    if (!isActive(source)) {
        addPropertyNamed(QStringLiteral("swimStrokes"), platform::localized(QStringLiteral("SWIM:Inactive")));
        return;
    }
    addPropertyNamed(QStringLiteral("swimStrokes"), platform::localizedFormat(QStringLiteral("SWIM:%ld Strokes"),
                                                                              wholeNumber(source.numberOfExerciseUnits)));
    addPropertyNamed(QStringLiteral("swimStrokeType"), source.exerciseDescription);
}
