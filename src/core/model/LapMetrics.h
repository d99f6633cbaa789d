#pragma once

#include "src/core/model/GeoMapExtents.h"
#include "src/core/model/SummaryNumbers.h"

#include "platform/archive/Coding.h"
#include "platform/core/Date.h"
#include "platform/core/Object.h"

#include <QString>
#include <optional>
#include <vector>

class Activity;

// The metric numbers of a lap, absent when there is no value; (name, Name).
#define TARVIK_LAP_NUMBERS(X)                                                                                 \
    TARVIK_TRACK_SUMMARY_NUMBERS(X)                                                                           \
    X(effectivePower, EffectivePower)                                                                         \
    X(exerciseGroup, ExerciseGroup)                                                                           \
    X(isActiveExercise, IsActiveExercise)                                                                     \
    X(numberOfExerciseUnits, NumberOfExerciseUnits)

// One lap of an activity: a range of its track indexes (or none, for a lap made from
// an imported lap record) with its own metrics. So that lists treat laps like
// activities, a lap answers the activity's questions: its own metrics, the
// activity-wide facts by asking its activity, and the descriptive texts with nil.
class LapMetrics : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    LapMetrics(Activity* activity, qint64 startIndex, qint64 endIndex, qint64 lapNumber);
    static platform::Ref<LapMetrics> lapMetricsWithActivity(Activity* activity, qint64 startIndex, qint64 endIndex,
                                                            qint64 lapNumber)
    {
        return std::make_shared<LapMetrics>(activity, startIndex, endIndex, lapNumber);
    }

    static void registerCoding();
    static platform::Ref<LapMetrics> decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("LapMetrics"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

    // Back pointer, not owned and not archived.
    Activity* activity() const { return m_activity; }
    void setActivity(Activity* activity) { m_activity = activity; }
    qint64 trackStartIndex() const { return m_trackStartIndex; }
    void setTrackStartIndex(qint64 value) { setAndNotify(m_trackStartIndex, value, QStringLiteral("trackStartIndex")); }
    qint64 trackEndIndex() const { return m_trackEndIndex; }
    void setTrackEndIndex(qint64 value) { setAndNotify(m_trackEndIndex, value, QStringLiteral("trackEndIndex")); }
    qint64 lapNumber() const { return m_lapNumber; }
    void setLapNumber(qint64 value) { setAndNotify(m_lapNumber, value, QStringLiteral("lapNumber")); }

#define TARVIK_DECLARE_LAP_NUMBER(name, Name)                                                                  \
    const std::optional<double>& name() const { return m_##name; }                                             \
    void set##Name(std::optional<double> value) { setAndNotify(m_##name, value, QStringLiteral(#name)); }
    TARVIK_LAP_NUMBERS(TARVIK_DECLARE_LAP_NUMBER)
#undef TARVIK_DECLARE_LAP_NUMBER
    const std::optional<QString>& exerciseDescription() const { return m_exerciseDescription; }
    void setExerciseDescription(std::optional<QString> value)
    {
        setAndNotify(m_exerciseDescription, std::move(value), QStringLiteral("exerciseDescription"));
    }

    // totalEnergy and the exercise fields do not count.
    bool hasNoData() const;
    bool isLap() const { return true; }

    // The time of the first point of the lap when the track is loaded, else the activity's date.
    std::optional<platform::Date> startDate() const;
    // Only the time of day of startDate, for sorting.
    std::optional<platform::Date> timeOfDay() const;
    // startDate as a short time in the activity's zone.
    std::optional<QString> timeOfDayString() const;
    // Seconds per kilometre; 0 without a speed.
    double minPace() const;
    double maxPace() const;
    double averagePace() const;
    // In the unit the reader uses for the activity's type (per 100 m or yd when swimming).
    double averagePaceOrSwimPace() const;
    double minPaceOrSwimPace() const;
    double maxPaceOrSwimPace() const;

    // Taken from the activity.
    GeoMapExtents extents() const;
    std::optional<GeoCoordinate> startLocation() const;
    std::optional<GeoCoordinate> endLocation() const;
    std::optional<platform::Date> date() const;
    QString timeZoneName() const;
    std::optional<double> trainingIntensity() const;
    std::optional<double> trainingStressLevel() const;
    std::optional<double> trimp() const;
    std::optional<double> peakAltitude() const;
    bool editable() const;
    void setEditable(bool value);
    // The activity's data tests; NO without an activity.
    bool hasTrackFlag(quint64 mask) const;
#define TARVIK_DECLARE_LAP_FLAG_TEST(name, flag) bool name() const;
    TARVIK_TRACK_FLAG_TESTS(TARVIK_DECLARE_LAP_FLAG_TEST)
#undef TARVIK_DECLARE_LAP_FLAG_TEST
#define TARVIK_DECLARE_LAP_SUMMARY_TEST(name) bool name() const;
    TARVIK_SUMMARY_DATA_TESTS(TARVIK_DECLARE_LAP_SUMMARY_TEST)
#undef TARVIK_DECLARE_LAP_SUMMARY_TEST
    bool sticky() const { return false; }
    double rating() const { return 0.0; }

private:
    struct ArchivedNumber {
        const char* key;
        std::optional<double> LapMetrics::*field;
    };
    // The archive keys of the numbers, in the order written.
    static const std::vector<ArchivedNumber>& archivedNumbers();

    Activity* m_activity = nullptr;
    qint64 m_trackStartIndex = 0;
    qint64 m_trackEndIndex = 0;
    qint64 m_lapNumber = 0;
#define TARVIK_LAP_FIELD(name, Name) std::optional<double> m_##name;
    TARVIK_LAP_NUMBERS(TARVIK_LAP_FIELD)
#undef TARVIK_LAP_FIELD
    std::optional<QString> m_exerciseDescription;
};
