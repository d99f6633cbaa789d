#pragma once

// Helpers of the calculation tests: unit settings per case, an athlete with a log entry,
// doubles of the segment store and its matches, and comparisons of generated values.

#include "fixtures/SyntheticTrack.h"

#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/Activity.h"

#include "framework/common/AppPreferences.h"

#include <QHash>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>

namespace tarvik::test {

inline constexpr qint64 kMetricUnits = 1982;
inline constexpr qint64 kImperialUnits = 0;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The shared preferences use these unit options while it lives.
class ScopedUnitOptions {
public:
    explicit ScopedUnitOptions(qint64 options) : m_saved(AppPreferences::sharedPreferences().unitOptions())
    {
        AppPreferences::sharedPreferences().setUnitOptions(options);
    }
    ~ScopedUnitOptions() { AppPreferences::sharedPreferences().setUnitOptions(m_saved); }

private:
    qint64 m_saved;
};

struct AthleteProfile {
    qint32 gender = 0;
    double age = 30.0;
    AthleteLogNumber weight = 70.0;
    AthleteLogNumber VO2max;
    AthleteLogNumber maximumHeartrate;
    AthleteLogNumber restingHeartrate;
};

// A scratch athlete of that age on `day`, with one log entry a week before it.
inline platform::Ref<TarvikAthlete> athleteOn(platform::Date day, const AthleteProfile& profile)
{
    const auto athlete = TarvikAthlete::initForImport();
    athlete->setGender(profile.gender);
    athlete->setBirthDay(day.addingTimeInterval(-profile.age * 365.25 * 86400.0));
    athlete->appendToWeightHistory(std::make_shared<TarvikAthleteWeightHistoryItem>(
        day.addingTimeInterval(-7 * 86400.0), profile.weight, profile.restingHeartrate, profile.maximumHeartrate,
        profile.VO2max));
    return athlete;
}

// A test in metric units whose crunchers work on an activity made from a track.
class CruncherTest : public ::testing::Test {
protected:
    // With an athlete of that profile on the activity's day when one is given.
    std::unique_ptr<TarvikDataCruncher> cruncherFor(Track points, const AthleteProfile* profile = nullptr)
    {
        activity = activityWithTrack(std::move(points));
        athlete = profile ? athleteOn(*activity->date(), *profile) : nullptr;
        return TarvikDataCruncher::cruncherForActivity(*activity, athlete.get());
    }
    const Track& track() const { return *activity->track(); }

    ScopedUnitOptions units{kMetricUnits};
    std::shared_ptr<Activity> activity;
    platform::Ref<TarvikAthlete> athlete;
};

// A match of a segment over a track index range.
class FakeSegmentMatch : public SegmentMatchRange {
public:
    FakeSegmentMatch(QString segmentId, qint64 start, qint64 end) : m_id(std::move(segmentId)), m_start(start), m_end(end)
    {
    }
    QString segmentId() const override { return m_id; }
    qint64 startIndex() const override { return m_start; }
    qint64 endIndex() const override { return m_end; }

private:
    QString m_id;
    qint64 m_start;
    qint64 m_end;
};

class FakeSegmentNames : public SegmentNameLookup {
public:
    QHash<QString, QString> names;
    QString segmentNameForId(const QString& segmentId) const override { return names.value(segmentId); }
};

// Same bits, so that NaN equals NaN and nothing is "close enough".
inline bool sameBits(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b) || (std::isnan(a) && std::isnan(b));
}

inline std::vector<QString> textsOf(const QZChartPoints& points)
{
    std::vector<QString> texts;
    for (const auto& point : points)
        texts.push_back(point->displayName());
    return texts;
}

inline std::vector<double> valuesOf(const QZChartPoints& points)
{
    std::vector<double> values;
    for (const auto& point : points)
        values.push_back(point->valueAtIndex(0));
    return values;
}

inline std::vector<double> valuesOf(const CrunchedValues& points)
{
    std::vector<double> values;
    for (const CrunchedValue& point : points)
        values.push_back(point.value);
    return values;
}

inline std::vector<double> unitsOf(const QZChartPoints& points)
{
    std::vector<double> units;
    for (const auto& point : points)
        units.push_back(point->units());
    return units;
}

// Chart points and compact values that hold the same numbers, bit for bit.
inline ::testing::AssertionResult sameValues(const std::optional<QZChartPoints>& points,
                                             const std::optional<CrunchedValues>& values)
{
    if (points.has_value() != values.has_value())
        return ::testing::AssertionFailure() << "one result is missing";
    if (!points)
        return ::testing::AssertionSuccess();
    if (points->size() != values->size())
        return ::testing::AssertionFailure() << points->size() << " chart points, " << values->size() << " values";
    for (size_t index = 0; index < points->size(); ++index) {
        const QZChartPoint& point = *(*points)[index];
        const CrunchedValue& value = (*values)[index];
        if (!sameBits(point.valueAtIndex(0), value.value) || !sameBits(point.units(), value.units)
            || point.startIndex() != value.startIndex || point.endIndex() != value.endIndex)
            return ::testing::AssertionFailure() << "point " << index << " differs: " << point.valueAtIndex(0)
                                                 << " against " << value.value;
    }
    return ::testing::AssertionSuccess();
}

} // namespace tarvik::test
