/*
 * Answers a lap's questions from its own stored numbers and passes the activity-wide ones to its
 * activity. The lap's numbers sit in optional fields: hasNoData scans a fixed list of them, and
 * the pace getters turn the stored speeds into paces. Dates, extents, locations, training loads,
 * editability and the flag and summary tests come through the m_activity back pointer, falling
 * back to empty, zero or false when it is null. staticKeyTable builds, once, the table through
 * which lists read a lap by key: settable numbers, read-only derived values with the stored keys
 * they depend on, and the activity's descriptive keys answered with an empty QVariant.
 */
#include "src/core/model/LapMetrics.h"

#include "src/core/model/Activity.h"

#include "framework/common/NumberFunctions.h"

// The activity may be null, as it is in decode. The indexes are stored as given and are not
// checked against the track here.
LapMetrics::LapMetrics(Activity* activity, qint64 startIndex, qint64 endIndex, qint64 lapNumber)
    : m_activity(activity), m_trackStartIndex(startIndex), m_trackEndIndex(endIndex), m_lapNumber(lapNumber)
{
}

bool LapMetrics::hasNoData() const
{
    // The pointers let one loop test every field. A number added to TARVIK_LAP_NUMBERS is not
    // counted unless it is listed here too; totalEnergy and the exercise fields are left out on
    // purpose.
    const std::optional<double>* counted[] = {
        &m_rawDuration,      &m_rawDistance,  &m_duration,       &m_distance,     &m_minSpeed,
        &m_maxSpeed,         &m_averageSpeed, &m_ascent,         &m_descent,      &m_averageHeartrate,
        &m_minHeartrate,     &m_maxHeartrate, &m_calories,       &m_averageCadence, &m_minCadence,
        &m_maxCadence,       &m_averagePower, &m_minPower,       &m_maxPower,     &m_effectivePower,
    };
    // The first present value ends the scan. A present 0.0 still counts as data; only nullopt
    // counts as missing.
    for (const auto* value : counted)
        if (value->has_value())
            return false;
    return true;
}

std::optional<platform::Date> LapMetrics::startDate() const
{
    // Without an activity there is neither a track to read nor a date to fall back on.
    if (!m_activity)
        return std::nullopt;
    // The bounds are checked before trackPointWithIndex is called. A negative index, as in a lap
    // without a track range, falls back to the activity's date. So does any index on a track that
    // is not loaded: start index 0 of an unloaded track gives the activity's date.
    if (m_trackStartIndex >= 0 && m_trackStartIndex < m_activity->numberOfTrackPoints() && m_activity->didLoadTrack()) {
        // A null point also falls through to the activity's date.
        if (const TrackPoint* point = m_activity->trackPointWithIndex(m_trackStartIndex))
            return point->timeStamp();
    }
    // This can itself be nullopt when the activity has no date.
    return m_activity->date();
}

std::optional<platform::Date> LapMetrics::timeOfDay() const
{
    const std::optional<platform::Date> start = startDate();
    if (!start)
        return std::nullopt;
    // Any failure in startDate, such as a missing activity or a missing date, already returned
    // nullopt above.
    return Activity::timeOfDayWithDate(*start);
}

std::optional<QString> LapMetrics::timeOfDayString() const
{
    const std::optional<platform::Date> start = startDate();
    if (!start)
        return std::nullopt;
    // m_activity is non-null here, because startDate returns a value only when an activity is set.
    return m_activity->timeOfDayStringInTimezoneWithDate(*start);
}

namespace {

// An absent speed gives 0.0 rather than an empty value, so key readers always get a number.
double paceOf(const std::optional<double>& speed)
{
    return speed ? QZPaceFromSpeed(*speed) : 0.0;
}

} // namespace

double LapMetrics::minPace() const { return paceOf(m_minSpeed); }
double LapMetrics::maxPace() const { return paceOf(m_maxSpeed); }
double LapMetrics::averagePace() const { return paceOf(m_averageSpeed); }

// The optional speed is passed as it is, so the activity decides what an absent speed gives.
double LapMetrics::averagePaceOrSwimPace() const
{
    return m_activity ? m_activity->paceOrSwimPaceForSpeed(m_averageSpeed) : 0.0;
}
double LapMetrics::minPaceOrSwimPace() const
{
    return m_activity ? m_activity->paceOrSwimPaceForSpeed(m_minSpeed) : 0.0;
}
double LapMetrics::maxPaceOrSwimPace() const
{
    return m_activity ? m_activity->paceOrSwimPaceForSpeed(m_maxSpeed) : 0.0;
}

// These are the extents of the whole activity, not of this lap's index range; the start and end
// locations below are also the activity's.
GeoMapExtents LapMetrics::extents() const { return m_activity ? m_activity->extents() : GeoMapExtents(); }
std::optional<GeoCoordinate> LapMetrics::startLocation() const
{
    return m_activity ? m_activity->startLocation() : std::nullopt;
}
std::optional<GeoCoordinate> LapMetrics::endLocation() const
{
    return m_activity ? m_activity->endLocation() : std::nullopt;
}
std::optional<platform::Date> LapMetrics::date() const { return m_activity ? m_activity->date() : std::nullopt; }
QString LapMetrics::timeZoneName() const { return m_activity ? m_activity->timeZoneName() : QString(); }
std::optional<double> LapMetrics::trainingIntensity() const
{
    return m_activity ? m_activity->trainingIntensity() : std::nullopt;
}
std::optional<double> LapMetrics::trainingStressLevel() const
{
    return m_activity ? m_activity->trainingStressLevel() : std::nullopt;
}
std::optional<double> LapMetrics::trimp() const { return m_activity ? m_activity->trimp() : std::nullopt; }
std::optional<double> LapMetrics::peakAltitude() const
{
    return m_activity ? m_activity->peakAltitude() : std::nullopt;
}
// Without an activity a lap reads as not editable.
bool LapMetrics::editable() const { return m_activity && m_activity->editable(); }
// This changes the activity's own flag; without an activity the call does nothing.
void LapMetrics::setEditable(bool value)
{
    if (m_activity)
        m_activity->setEditable(value);
}
// The mask is tested on the activity; this gives false without one.
bool LapMetrics::hasTrackFlag(quint64 mask) const { return m_activity && m_activity->hasTrackFlag(mask); }
// Defines one method per list entry, each calling the activity's method of the same name and
// giving false without an activity. Any extra macro arguments, such as a flag, are ignored.
#define TARVIK_DEFINE_LAP_TEST(name, ...)                                                                      \
    bool LapMetrics::name() const { return m_activity && m_activity->name(); }
TARVIK_TRACK_FLAG_TESTS(TARVIK_DEFINE_LAP_TEST)
TARVIK_SUMMARY_DATA_TESTS(TARVIK_DEFINE_LAP_TEST)
#undef TARVIK_DEFINE_LAP_TEST

const platform::KeyTable& LapMetrics::staticKeyTable()
{
    // A function-local static, so the lambda runs once on the first call. C++ makes that first
    // initialization thread-safe.
    static const platform::KeyTable table = [] {
        // The builder starts from Object's table, so the keys Object already has stay readable.
        platform::KeyTableBuilder<LapMetrics> builder(&platform::Object::staticKeyTable());
// The name is pasted into the getter and into set##Name. A getter or setter missing for a listed
// number fails to compile.
#define TARVIK_LAP_KEY(name, Name) builder.property(QStringLiteral(#name), &LapMetrics::name, &LapMetrics::set##Name);
        TARVIK_LAP_NUMBERS(TARVIK_LAP_KEY)
        TARVIK_LAP_KEY(exerciseDescription, ExerciseDescription)
        TARVIK_LAP_KEY(trackStartIndex, TrackStartIndex)
        TARVIK_LAP_KEY(trackEndIndex, TrackEndIndex)
        TARVIK_LAP_KEY(lapNumber, LapNumber)
        TARVIK_LAP_KEY(editable, Editable)
#undef TARVIK_LAP_KEY
        builder.readOnly(QStringLiteral("isLap"), &LapMetrics::isLap)
            .readOnly(QStringLiteral("startDate"), &LapMetrics::startDate)
            .readOnly(QStringLiteral("timeOfDay"), &LapMetrics::timeOfDay)
            .readOnly(QStringLiteral("minPace"), &LapMetrics::minPace)
            .readOnly(QStringLiteral("maxPace"), &LapMetrics::maxPace)
            .readOnly(QStringLiteral("averagePace"), &LapMetrics::averagePace)
            .readOnly(QStringLiteral("timeOfDayString"), &LapMetrics::timeOfDayString)
            .readOnly(QStringLiteral("averagePaceOrSwimPace"), &LapMetrics::averagePaceOrSwimPace)
            .readOnly(QStringLiteral("minPaceOrSwimPace"), &LapMetrics::minPaceOrSwimPace)
            .readOnly(QStringLiteral("maxPaceOrSwimPace"), &LapMetrics::maxPaceOrSwimPace)
            .readOnly(QStringLiteral("peakAltitude"), &LapMetrics::peakAltitude)
            .readOnly(QStringLiteral("extents"), &LapMetrics::extents)
            .readOnly(QStringLiteral("startLocation"), &LapMetrics::startLocation)
            .readOnly(QStringLiteral("endLocation"), &LapMetrics::endLocation)
            .readOnly(QStringLiteral("date"), &LapMetrics::date)
            .readOnly(QStringLiteral("timeZoneName"), &LapMetrics::timeZoneName)
            .readOnly(QStringLiteral("trainingIntensity"), &LapMetrics::trainingIntensity)
            .readOnly(QStringLiteral("trainingStressLevel"), &LapMetrics::trainingStressLevel)
            .readOnly(QStringLiteral("trimp"), &LapMetrics::trimp)
            .readOnly(QStringLiteral("hasNoData"), &LapMetrics::hasNoData)
            .readOnly(QStringLiteral("sticky"), &LapMetrics::sticky)
            .readOnly(QStringLiteral("rating"), &LapMetrics::rating)
            .dependsOn(QStringLiteral("timeOfDay"), {QStringLiteral("startDate")})
            .dependsOn(QStringLiteral("timeOfDayString"), {QStringLiteral("startDate")})
            .dependsOn(QStringLiteral("averagePaceOrSwimPace"), {QStringLiteral("averageSpeed")})
            .dependsOn(QStringLiteral("minPaceOrSwimPace"), {QStringLiteral("minSpeed")})
            .dependsOn(QStringLiteral("maxPaceOrSwimPace"), {QStringLiteral("maxSpeed")})
            .dependsOn(QStringLiteral("minPace"), {QStringLiteral("minSpeed")})
            .dependsOn(QStringLiteral("maxPace"), {QStringLiteral("maxSpeed")})
            .dependsOn(QStringLiteral("averagePace"), {QStringLiteral("averageSpeed")});
        // The activity's descriptive texts: a lap has none of them.
        static const char* const absentKeys[] = {
            "location", "trimmedLocation", "route", "trimmedRoute", "locationAndRoute", "trimmedLocationAndRoute",
            "activityTypeId", "localizedActivityType", "mood", "constitution", "intensity", "weatherData",
            "equipment", "equipmentIds", "notes", "plainNotes", "tags", "tagList", "regionInfoCountryCode",
            "regionInfoDivision", "regionInfoCity", "regionInfoCountryCodeDivisionPath",
            "regionInfoCountryCodeDivisionCityPath", "regionInfoCountryCodeDivisionCityLocationPath",
            "regionInfoCountryCodeDivisionCityLocationRoutePath", "heartrateVariability", "laps", "lapsForOutline"};
        // Registering these keys with an empty QVariant makes them read as nil on a lap instead of
        // being unknown keys.
        for (const char* key : absentKeys)
            builder.computed(QString::fromLatin1(key), [](const LapMetrics&) { return QVariant(); });
// The activity's tests are exposed as read-only keys, with the same names as the forwarding
// methods above.
#define TARVIK_LAP_TEST_KEY(name, ...) builder.readOnly(QStringLiteral(#name), &LapMetrics::name);
        TARVIK_TRACK_FLAG_TESTS(TARVIK_LAP_TEST_KEY)
        TARVIK_SUMMARY_DATA_TESTS(TARVIK_LAP_TEST_KEY)
#undef TARVIK_LAP_TEST_KEY
        return builder.build();
    }();
    // Every caller shares this one table, built by the first call.
    return table;
}
