// Read-only values that lists, tiles, the calendar and the groups sidebar read
// through key paths: time of day, location and route texts, paces, type, laps and groups.
#include "src/core/model/Activity.h"

#include "src/core/model/ActivityGroupType.h"
#include "src/core/model/ActivityTypeInfo.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/WeatherData.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/NumberFunctions.h"

#include "platform/core/Calendar.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// Paces per 100 yd use the yard as the preferences store it, in single precision.
constexpr double kSwimYardFactor = 0.9143999986101121;
// Multiplies a per-kilometre pace into a per-mile one, and is the unit length for distance groups
// outside metric units.
constexpr double kMileLength = 1.609344;

// A zone the system knows, or none.
std::optional<QTimeZone> knownTimeZone(const QString& name)
{
    // An empty or unknown name yields nullopt, so callers fall back to the system zone or leave
    // the date unchanged.
    if (name.isEmpty())
        return std::nullopt;
    QTimeZone zone(name.toUtf8());
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

// Times of day as lists show them, row after row on every repaint: each zone keeps its formatter,
// and each text is made once. All of it is made again when the locale or the system's zone
// changes. Per thread, so that no lock is needed.
class TimeOfDayTexts {
public:
    // Both caches are thrown away whenever the formatter context differs from the one they were
    // built under. The key is the zone name with the seconds since 1970, so the same instant in
    // two zones gives two entries.
    QString text(const QString& zoneName, platform::Date date)
    {
        if (auto context = platform::DateFormatter::currentContext(); context != m_context) {
            m_context = std::move(context);
            m_formatters.clear();
            m_texts.clear();
        }
        const TextKey key{zoneName, date.timeIntervalSince1970()};
        if (const auto found = m_texts.constFind(key); found != m_texts.constEnd())
            return *found;
        // At the cap the whole cache is emptied rather than one entry evicted, so memory stays
        // bounded at the price of rebuilding texts.
        if (m_texts.size() >= kMaximumTexts)
            m_texts.clear();
        // insert returns an iterator to the stored text, which is returned by value.
        return *m_texts.insert(key, formatter(zoneName).stringFromDate(date));
    }

private:
    using TextKey = std::pair<QString, double>;
    // Caps on the two caches: 4096 texts and 64 zone formatters per thread.
    static constexpr qsizetype kMaximumTexts = 4096;
    static constexpr qsizetype kMaximumZones = 64;

    // The returned reference is used at once by text(). A later call can clear the map and free
    // the formatter, so it must not be kept.
    platform::DateFormatter& formatter(const QString& zoneName)
    {
        if (const auto found = m_formatters.constFind(zoneName); found != m_formatters.constEnd())
            return **found;
        // As with the texts, reaching the cap empties the whole map.
        if (m_formatters.size() >= kMaximumZones)
            m_formatters.clear();
        auto made = std::make_shared<platform::DateFormatter>();
        made->setLocale(m_context.localeIdentifier);
        // The locale's short time form ("h:mm a", "HH:mm", …).
        made->setDateFormat(platform::DateFormatter::dateFormatFromTemplate(QStringLiteral("jmm"), m_context.localeIdentifier));
        // An empty or unknown zone name formats in the system zone.
        made->setTimeZone(knownTimeZone(zoneName).value_or(QTimeZone::systemTimeZone()));
        return **m_formatters.insert(zoneName, std::move(made));
    }

    // Compared with the current context on each call to detect a locale or zone change.
    platform::DateFormatter::Context m_context;
    QHash<QString, std::shared_ptr<platform::DateFormatter>> m_formatters;
    QHash<TextKey, QString> m_texts;
};

// Absent stays absent, and a text that trims to empty is returned as an empty string.
std::optional<QString> trimmed(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

bool isEmpty(const std::optional<QString>& text)
{
    return !text || text->isEmpty();
}

// An empty text counts as missing. With both present the localized pattern joins them, otherwise
// the one present is returned unchanged.
std::optional<QString> joinedLocationAndRoute(const std::optional<QString>& location,
                                              const std::optional<QString>& route)
{
    if (!isEmpty(location) && !isEmpty(route))
        return platform::localizedFormat(QStringLiteral("METR_LOC:%@, %@"), *location, *route);
    if (!isEmpty(location))
        return location;
    if (!isEmpty(route))
        return route;
    return std::nullopt;
}

} // namespace

// ---- time of day ----

QString Activity::timeOfDayStringInTimezoneWithDate(platform::Date date) const
{
    // One cache per thread, created on that thread's first call and kept for its life.
    thread_local TimeOfDayTexts texts;
    return texts.text(m_timeZoneName, date);
}

std::optional<QString> Activity::timeOfDayString() const
{
    if (!m_date)
        return std::nullopt;
    return timeOfDayStringInTimezoneWithDate(*m_date);
}

std::optional<platform::Date> Activity::timeOfDay() const
{
    if (!m_date)
        return std::nullopt;
    return timeOfDayWithDate(*m_date);
}

// Keeps only hour, minute and second from the current calendar, so 07:30:15 on any two days gives
// the same value. The calendar's zone is used, not the activity's zone name.
platform::Date Activity::timeOfDayWithDate(platform::Date date)
{
    const platform::Calendar calendar = platform::Calendar::current();
    const platform::DateComponents parts = calendar.components(date);
    platform::DateComponents time;
    time.hour = parts.hour;
    time.minute = parts.minute;
    time.second = parts.second;
    return calendar.dateFromComponents(time);
}

// Shifts by the activity zone's offset minus the system zone's offset, both taken now rather than
// at the date's own instant. With the activity at UTC+2 and the system at UTC+0, 7200 seconds are
// added.
platform::Date Activity::dateOffsetByTimezoneDifferenceWithDate(platform::Date date) const
{
    const std::optional<QTimeZone> zone = knownTimeZone(m_timeZoneName);
    if (!zone)
        return date;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const int difference = zone->offsetFromUtc(now) - QTimeZone::systemTimeZone().offsetFromUtc(now);
    return difference == 0 ? date : date.addingTimeInterval(difference);
}

// ---- location and route ----

std::optional<QString> Activity::trimmedLocation() const
{
    return trimmed(m_location);
}

std::optional<QString> Activity::trimmedRoute() const
{
    return trimmed(m_route);
}

std::optional<QString> Activity::locationAndRoute() const
{
    return joinedLocationAndRoute(m_location, m_route);
}

std::optional<QString> Activity::trimmedLocationAndRoute() const
{
    return joinedLocationAndRoute(trimmedLocation(), trimmedRoute());
}

// ---- paces ----

double Activity::minPace() const
{
    // A missing speed is passed as 0.0.
    return QZPaceFromSpeed(m_minSpeed.value_or(0.0));
}

double Activity::maxPace() const
{
    return QZPaceFromSpeed(m_maxSpeed.value_or(0.0));
}

double Activity::averagePace() const
{
    return QZPaceFromSpeed(m_averageSpeed.value_or(0.0));
}

// Speed is in metres per second. At 4 m/s the pace is 250 s/km, or about 402.3 s/mile in imperial
// units. A swim at 1.25 m/s gives 80 s/100 m, or about 73.15 per 100 yd. A missing or zero speed
// gives 0.
double Activity::paceOrSwimPaceForSpeed(std::optional<double> speed) const
{
    if (speed.value_or(0.0) == 0.0)
        return 0.0;
    const double secondsPerMetre = 1.0 / *speed;
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    const std::shared_ptr<ActivityTypeInfo> type = activityType();
    if (type && type->isSwimmingActivity()) {
        const double per100Metres = secondsPerMetre * 100.0;
        return preferences.metricUnitsForSwimDistance() ? per100Metres : per100Metres * kSwimYardFactor;
    }
    const double perKilometre = secondsPerMetre * 1000.0;
    return preferences.metricUnitsForSpeed() ? perKilometre : perKilometre * kMileLength;
}

// ---- type, weather, laps, peak ----

std::shared_ptr<ActivityTypeInfo> Activity::activityType() const
{
    // Needs the owning data, its type directory and a type id; without any of them the result is
    // null.
    const ActivityTypeDirectory* types = m_tarvikData ? m_tarvikData->activityTypes() : nullptr;
    if (!types || !m_activityTypeId)
        return nullptr;
    return types->activityTypeForId(*m_activityTypeId);
}

std::optional<QString> Activity::localizedActivityType() const
{
    const std::shared_ptr<ActivityTypeInfo> type = activityType();
    if (!type)
        return std::nullopt;
    return type->localizedName();
}

std::optional<QString> Activity::localizedWeather() const
{
    return m_weatherData ? m_weatherData->localizedCondition() : std::nullopt;
}

std::optional<QList<platform::Ref<LapMetrics>>> Activity::lapsForOutline() const
{
    // A single lap, or none, gives no outline.
    if (m_laps.size() <= 1)
        return std::nullopt;
    return m_laps;
}

std::optional<double> Activity::peakAltitude() const
{
    // Only the first peak index is used. No list, an empty list, an unloaded track or an index
    // outside the track gives nullopt.
    if (!m_trackPeakIndexes || m_trackPeakIndexes->isEmpty())
        return std::nullopt;
    const TrackRef loaded = track();
    const qint64 index = m_trackPeakIndexes->first();
    if (!loaded || index < 0 || index >= qint64(loaded->size()))
        return std::nullopt;
    return (*loaded)[size_t(index)].coordinate().altitude();
}

// ---- groups ----

qint64 Activity::dateGroupWithCalendar(const platform::Calendar* calendar) const
{
    // Year times 100 plus month, so month 7 of year Y groups as Y*100+7. Without a calendar or
    // date the group is 0.
    if (!calendar || !m_date)
        return 0;
    const platform::DateComponents parts = calendar->components(*m_date);
    return qint64(parts.year.value_or(0)) * 100 + parts.month.value_or(0);
}

qint64 Activity::dateGroup() const
{
    const platform::Calendar calendar = platform::Calendar::current();
    return dateGroupWithCalendar(&calendar);
}

qint64 Activity::durationGroup() const
{
    double width = 0.0;
    // Returns band index times band width, truncated to an integer. For example, index 3 at width
    // 600 gives 1800.
    const long index = TarvikDurationGroupBand(&width, nullptr, nullptr, m_duration.value_or(0.0), 1.0);
    return qint64(double(index) * width);
}

qint64 Activity::distanceGroup() const
{
    // The distance is banded in kilometres or in miles, following the preference.
    const double unitLength = AppPreferences::sharedPreferences().metricUnitsForDistance() ? 1.0 : kMileLength;
    double width = 0.0;
    const long index = TarvikDistanceGroupBand(&width, nullptr, m_distance.value_or(0.0), unitLength, 1.0);
    return qint64(double(index) * width);
}

// ---- keys ----

void Activity::addDerivedPropertyKeys(platform::KeyTableBuilder<Activity>& builder)
{
    using A = Activity;
    // What an update from another activity sets: the document data records these by key for undo.
    builder.property(QStringLiteral("originalLapData"), &A::originalLapData, &A::setOriginalLapData)
        .property(QStringLiteral("compressedRRData"), &A::compressedRRData, &A::setCompressedRRData)
        .property(QStringLiteral("stravaSegmentIds"), &A::stravaSegmentIds, &A::setStravaSegmentIds)
        .property(QStringLiteral("importFileHashes"), &A::importFileHashes, &A::setImportFileHashes);
    // The dependsOn entries name, for each derived key, the stored keys it is computed from.
    builder.readOnly(QStringLiteral("timeOfDayString"), &A::timeOfDayString)
        .readOnly(QStringLiteral("timeOfDay"), &A::timeOfDay)
        .readOnly(QStringLiteral("regionInfoCountryCodeDivisionPath"), &A::regionInfoCountryCodeDivisionPath)
        .readOnly(QStringLiteral("regionInfoCountryCodeDivisionCityPath"), &A::regionInfoCountryCodeDivisionCityPath)
        .readOnly(QStringLiteral("regionInfoCountryCodeDivisionCityLocationPath"),
                  &A::regionInfoCountryCodeDivisionCityLocationPath)
        .readOnly(QStringLiteral("regionInfoCountryCodeDivisionCityLocationRoutePath"),
                  &A::regionInfoCountryCodeDivisionCityLocationRoutePath)
        .readOnly(QStringLiteral("hasRegionInformation"), &A::hasRegionInformation)
        .readOnly(QStringLiteral("trimmedLocation"), &A::trimmedLocation)
        .readOnly(QStringLiteral("trimmedRoute"), &A::trimmedRoute)
        .readOnly(QStringLiteral("locationAndRoute"), &A::locationAndRoute)
        .readOnly(QStringLiteral("trimmedLocationAndRoute"), &A::trimmedLocationAndRoute)
        .readOnly(QStringLiteral("minPace"), &A::minPace)
        .readOnly(QStringLiteral("maxPace"), &A::maxPace)
        .readOnly(QStringLiteral("averagePace"), &A::averagePace)
        .readOnly(QStringLiteral("averagePaceOrSwimPace"), &A::averagePaceOrSwimPace)
        .readOnly(QStringLiteral("minPaceOrSwimPace"), &A::minPaceOrSwimPace)
        .readOnly(QStringLiteral("maxPaceOrSwimPace"), &A::maxPaceOrSwimPace)
        .computed(QStringLiteral("activityType"),
                  [](const A& a) {
                      // The library model's type class is an Object; a bare stand-in reads as nil.
                      return platform::kvc::toVariant(std::dynamic_pointer_cast<platform::Object>(a.activityType()));
                  })
        .readOnly(QStringLiteral("localizedActivityType"), &A::localizedActivityType)
        .readOnly(QStringLiteral("localizedWeather"), &A::localizedWeather)
        .readOnly(QStringLiteral("lapsForOutline"), &A::lapsForOutline)
        .readOnly(QStringLiteral("peakAltitude"), &A::peakAltitude)
        .readOnly(QStringLiteral("dateGroup"), &A::dateGroup)
        .readOnly(QStringLiteral("durationGroup"), &A::durationGroup)
        .readOnly(QStringLiteral("distanceGroup"), &A::distanceGroup)
        .dependsOn(QStringLiteral("timeOfDayString"), {QStringLiteral("date"), QStringLiteral("timeZoneName")})
        .dependsOn(QStringLiteral("timeOfDay"), {QStringLiteral("date"), QStringLiteral("timeZoneName")})
        .dependsOn(QStringLiteral("locationAndRoute"), {QStringLiteral("location"), QStringLiteral("route")})
        .dependsOn(QStringLiteral("activityType"), {QStringLiteral("activityTypeId")})
        .dependsOn(QStringLiteral("localizedActivityType"), {QStringLiteral("activityTypeId")})
        .dependsOn(QStringLiteral("lapsForOutline"), {QStringLiteral("laps")})
        .dependsOn(QStringLiteral("dateGroup"), {QStringLiteral("date")})
        .dependsOn(QStringLiteral("durationGroup"), {QStringLiteral("duration")})
        .dependsOn(QStringLiteral("distanceGroup"), {QStringLiteral("distance")});
}
