/*
 * Tests the values an Activity derives from its stored fields: time-of-day text and sort values,
 * region paths and the region dictionary, the joined location and route, paces in the user's
 * units, lap answers, peaks, outlines and group values. The fake type directory lets an activity
 * with a document resolve a type id to a localized name and a swimming flag, which picks swim pace
 * over running pace. Unit options live in the process-wide shared preferences, so the fixture
 * saves them in SetUp and restores them in TearDown, and each test sets its own through useUnits.
 */
#include "ActivityTestDoubles.h"

#include "src/core/model/ActivityGroupType.h"
#include "src/core/model/ActivityTypeInfo.h"
#include "src/core/model/LapMetrics.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/DateParsing.h"

#include "platform/core/Calendar.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Gives a fixed display name and swimming flag, so pace tests choose between running and swim pace
// by type id alone.
class FakeActivityType : public platform::Object, public ActivityTypeInfo {
public:
    FakeActivityType(QString name, bool swimming) : m_name(std::move(name)), m_swimming(swimming) {}
    QString localizedName() const override { return m_name; }
    bool isSwimmingActivity() const override { return m_swimming; }

private:
    QString m_name;
    bool m_swimming;
};

class FakeTypes : public ActivityTypeDirectory {
public:
    QHash<QString, std::shared_ptr<FakeActivityType>> types;
    // QHash::value returns an empty shared_ptr for an id that was not inserted, so an unknown id
    // such as "Rowing" resolves to no type.
    std::shared_ptr<ActivityTypeInfo> activityTypeForId(const QString& id) const override { return types.value(id); }
};

class DocumentWithTypes : public FakeDocument {
public:
    FakeTypes typeDirectory;
    DocumentWithTypes()
    {
        // Only "Running" and "Swimming" are registered; every other id looks up as no type.
        typeDirectory.types.insert(QStringLiteral("Running"), std::make_shared<FakeActivityType>("Run", false));
        typeDirectory.types.insert(QStringLiteral("Swimming"), std::make_shared<FakeActivityType>("Swim", true));
    }
    const ActivityTypeDirectory* activityTypes() const override { return &typeDirectory; }
};

// Puts the shared unit options back after each test.
class ActivityDerivedProperties : public ::testing::Test {
protected:
    // Tests change the shared unit options, so they are saved here to keep later tests from seeing
    // another test's units.
    void SetUp() override { m_savedUnits = AppPreferences::sharedPreferences().unitOptions(); }
    void TearDown() override { AppPreferences::sharedPreferences().setUnitOptions(m_savedUnits); }
    static void useUnits(qint64 options) { AppPreferences::sharedPreferences().setUnitOptions(options); }

private:
    qint64 m_savedUnits = 0;
};

platform::Date utc(const char* stamp)
{
    // Dereferences the parsed optional, so callers pass only stamps that parse, all in the
    // trailing-Z UTC form used below.
    return *dateWithGPSTimeStamp(QString::fromLatin1(stamp));
}

TEST_F(ActivityDerivedProperties, TimeOfDayUsesTheActivityZoneOrElseTheLocalOne)
{
    const platform::Date date = utc("2016-03-05T06:30:00Z");
    Activity inUtc;
    inUtc.setTimeZoneName(QStringLiteral("UTC"));
    // Matching "6:30" accepts both the 24-hour "06:30" and the 12-hour "6:30 AM" forms, so the
    // check holds in any default locale.
    EXPECT_TRUE(inUtc.timeOfDayStringInTimezoneWithDate(date).contains(QLatin1String("6:30")));

    Activity inTokyo;
    inTokyo.setTimeZoneName(QStringLiteral("Asia/Tokyo"));
    inTokyo.setDate(date);
    // Tokyo is UTC+9 with no daylight time, so its text for 06:30 UTC must equal the UTC text for
    // 15:30 UTC.
    EXPECT_EQ(inTokyo.timeOfDayString(), inUtc.timeOfDayStringInTimezoneWithDate(date.addingTimeInterval(9 * 3600)));

    // Right after the Tokyo activity: an unknown zone shows local time, not the zone used last.
    Activity local;
    // The system zone named explicitly gives the local-time text to compare against.
    local.setTimeZoneName(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    Activity unknownZone;
    unknownZone.setTimeZoneName(QStringLiteral("Nowhere/Atlantis"));
    // Formatting Tokyo first means a wrong fallback to the zone used last would make the unknown
    // zone show Tokyo time.
    const QString tokyoText = inTokyo.timeOfDayStringInTimezoneWithDate(date);
    EXPECT_EQ(unknownZone.timeOfDayStringInTimezoneWithDate(date), local.timeOfDayStringInTimezoneWithDate(date));
    // Skipped when the system zone is itself UTC+9 at this date, since the local and Tokyo texts
    // would then be equal anyway.
    if (QTimeZone::systemTimeZone().offsetFromUtc(date.toDateTime()) != 9 * 3600) {
        EXPECT_NE(unknownZone.timeOfDayStringInTimezoneWithDate(date), tokyoText);
    }

    unknownZone.setDate(std::nullopt);
    // Without a date there is no text, whatever the zone.
    EXPECT_FALSE(unknownZone.timeOfDayString());
}

// The texts are kept between calls; a change of the system's zone or of the locale must show at once.
TEST_F(ActivityDerivedProperties, TimeOfDayFollowsTheSystemZoneAndTheLocale)
{
    // TZ and the default locale are process-wide, so both are saved here and put back at the end.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray savedZone = qgetenv("TZ");
    const QLocale savedLocale;
    const platform::Date date = utc("2016-03-05T06:30:00Z");
    Activity local;
    local.setTimeZoneName(QString()); // no zone of its own: the system's
    local.setDate(date);
    Activity inNewYork;
    inNewYork.setTimeZoneName(QStringLiteral("America/New_York"));
    inNewYork.setDate(date);
    struct Case {
        const char* systemZone;
        const char* locale;
        const char* local;
        const char* newYork;
    };
    // 06:30 UTC is 15:30 in Tokyo and 01:30 in New York, which is on UTC−5 on 5 March. So only the
    // zone-less activity follows the system zone, and de_DE gives zero-padded 24-hour text.
    const Case cases[] = {
        {"UTC", "de_DE", "06:30", "01:30"},
        {"Asia/Tokyo", "de_DE", "15:30", "01:30"},
        {"Asia/Tokyo", "en_US", "3:30", "1:30"},
        {"UTC", "en_US", "6:30", "1:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.systemZone) + " " + c.locale);
        // The zone-less activity is expected to follow the new TZ on its next call.
        qputenv("TZ", c.systemZone);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // The second pass reads the kept text and must still agree with the new zone and locale.
        for (int again = 0; again < 2; ++again) {
            const QString localText = *local.timeOfDayString();
            const QString newYorkText = *inNewYork.timeOfDayString();
            const bool english = QByteArray(c.locale) == "en_US";
            // For en_US only the clock part is compared: in "3:30 PM" the colon is at 1, so
            // left(4) keeps "3:30".
            EXPECT_EQ(english ? localText.left(localText.indexOf(QLatin1Char(':')) + 3) : localText, QLatin1String(c.local));
            EXPECT_EQ(english ? newYorkText.left(newYorkText.indexOf(QLatin1Char(':')) + 3) : newYorkText, QLatin1String(c.newYork));
            // An AM/PM marker must appear exactly when the locale is en_US.
            EXPECT_EQ(english, localText.contains(QLatin1String("PM")) || localText.contains(QLatin1String("AM")));
        }
    }
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    QLocale::setDefault(savedLocale);
}

TEST_F(ActivityDerivedProperties, DateOffsetAndTimeOfDay)
{
    const platform::Date date = utc("2016-03-05T06:30:20Z");
    Activity activity;
    activity.setTimeZoneName(QStringLiteral("Asia/Tokyo"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Expected shift is Tokyo's offset minus the system's offset at the current moment, not at
    // date: with the system on UTC+1 that is 32400 − 3600 = 28800 seconds.
    const int expected = 9 * 3600 - QTimeZone::systemTimeZone().offsetFromUtc(now);
    EXPECT_EQ(activity.dateOffsetByTimezoneDifferenceWithDate(date), date.addingTimeInterval(expected));
    activity.setTimeZoneName(QStringLiteral("Nowhere/Atlantis"));
    // A zone name that does not resolve leaves the date unshifted.
    EXPECT_EQ(activity.dateOffsetByTimezoneDifferenceWithDate(date), date);

    // Same wall-clock time on different days gives the same sort value.
    Activity later;
    activity.setDate(date);
    // Forty days apart, so the two dates differ only in the day unless a daylight-time change
    // falls between them.
    later.setDate(date.addingTimeInterval(40 * 86400));
    ASSERT_TRUE(activity.timeOfDay());
    const platform::Calendar calendar;
    // The equality is checked only when both dates have the same local hour, because a
    // daylight-time change would move one of them.
    if (calendar.component(platform::CalendarUnitHour, date)
        == calendar.component(platform::CalendarUnitHour, *later.date())) {
        EXPECT_EQ(activity.timeOfDay(), later.timeOfDay());
    }
    // timeOfDay keeps the minute and second of the date and its hour in the local calendar.
    const platform::DateComponents parts = calendar.components(*activity.timeOfDay());
    EXPECT_EQ(parts.minute, 30);
    EXPECT_EQ(parts.second, 20);
    EXPECT_EQ(parts.hour, calendar.component(platform::CalendarUnitHour, date));
}

TEST_F(ActivityDerivedProperties, RegionPaths)
{
    struct Case {
        const char* label;
        std::optional<QString> country, division, city, location, route;
        QString separator;
        bool reverse;
        std::optional<QString> expected;
    };
    const std::optional<QString> none;
    const QString dot = QStringLiteral(".");
    // The path stops at the first missing or empty part: an empty city ends it at the division, an
    // empty division at the country, and no country gives no path at all. Location and route are
    // trimmed, and the route appears only after a location.
    const Case cases[] = {
        {"all four", "DEU", "Bayern", "München", "Olympiapark", none, dot, false,
         "DEU.Bayern.München.Olympiapark"},
        {"reversed", "DEU", "Bayern", "München", "Olympiapark", none, ", ", true,
         "Olympiapark, München, Bayern, DEU"},
        {"with route", "DEU", "Bayern", "München", " Olympiapark ", "Runde\n", dot, false,
         "DEU.Bayern.München.Olympiapark.Runde"},
        {"route without location", "DEU", "Bayern", "München", none, "Runde", dot, false, "DEU.Bayern.München"},
        {"location without city", "DEU", "Bayern", "", "Olympiapark", none, dot, false, "DEU.Bayern"},
        {"empty division", "DEU", "", "München", "Olympiapark", none, dot, false, "DEU"},
        {"no country", none, "Bayern", "München", none, none, dot, false, none},
    };
    for (const Case& c : cases) {
        Activity activity;
        activity.setRegionInfoCountryCode(c.country);
        activity.setRegionInfoDivision(c.division);
        activity.setRegionInfoCity(c.city);
        activity.setLocation(c.location);
        activity.setRoute(c.route);
        // The reverse flag lists parts from most specific to country, joined with the given
        // separator such as ", ".
        EXPECT_EQ(activity.regionPathWithSeparator(c.separator, true, true, true, c.reverse, false), c.expected)
            << c.label;
    }

    Activity activity;
    activity.setRegionInfoCountryCode(QStringLiteral("DEU"));
    activity.setRegionInfoDivision(QStringLiteral("Bayern"));
    activity.setRegionInfoCity(QStringLiteral("München"));
    activity.setLocation(QStringLiteral("Olympiapark"));
    activity.setRoute(QStringLiteral("Runde"));
    // Each fixed accessor joins with "." and stops at its own level, even though location and
    // route are set.
    EXPECT_EQ(activity.regionInfoCountryCodeDivisionPath(), QStringLiteral("DEU.Bayern"));
    EXPECT_EQ(activity.regionInfoCountryCodeDivisionCityPath(), QStringLiteral("DEU.Bayern.München"));
    EXPECT_EQ(activity.regionInfoCountryCodeDivisionCityLocationPath(), QStringLiteral("DEU.Bayern.München.Olympiapark"));
    // The path that includes the route is read here through key-value lookup.
    EXPECT_EQ(activity.valueForKey(QStringLiteral("regionInfoCountryCodeDivisionCityLocationRoutePath")).toString(),
              QStringLiteral("DEU.Bayern.München.Olympiapark.Runde"));
    // With these flags the path stops at the division; the last flag gives a longer first part in
    // place of the code "DEU".
    const QString longPath = *activity.regionPathWithSeparator(dot, false, false, false, false, true);
    EXPECT_TRUE(longPath.endsWith(QLatin1String(".Bayern")));
    EXPECT_NE(longPath, QStringLiteral("DEU.Bayern")) << "the long form names the country";
}

TEST_F(ActivityDerivedProperties, RegionTestsAndDictionary)
{
    Activity activity;
    EXPECT_FALSE(activity.hasRegionInformation());
    // An activity without any region fields still reports that its region info needs an update.
    EXPECT_TRUE(activity.version4RegionInfoRequiresUpdate());
    EXPECT_FALSE(activity.regionInfoDictionary());
    activity.setRegionInfoCity(QStringLiteral("München"));
    EXPECT_TRUE(activity.hasRegionInformation());
    // A city alone counts as region information but not as country-and-division information.
    EXPECT_FALSE(activity.hasCountryDivisionRegionInformation());
    activity.setRegionInfoCountryCode(QStringLiteral("FRA"));
    // Whether an update is needed depends on the country code: "FRA" still needs one here, "DEU"
    // does not.
    EXPECT_TRUE(activity.version4RegionInfoRequiresUpdate());
    activity.setRegionInfoCountryCode(QStringLiteral("DEU"));
    EXPECT_FALSE(activity.version4RegionInfoRequiresUpdate());
    activity.setRegionInfoDivision(QStringLiteral("Bayern"));
    EXPECT_TRUE(activity.hasFullRegionInformation());
    // Set before the dictionary is built below, so the start location is carried across with the
    // region fields.
    activity.setStartLocation(GeoCoordinate(48.17, 11.55, 500, 500));

    Activity other;
    other.setRegionInfoCity(QStringLiteral("Dachau"));
    other.setEndLocation(GeoCoordinate(1, 2, 3, 3));
    // Copying replaces the target's own city "Dachau" with "München".
    other.copyRegionInformationFromInfoDictionary(*activity.regionInfoDictionary());
    EXPECT_EQ(other.regionInfoCountryCode(), QStringLiteral("DEU"));
    EXPECT_EQ(other.regionInfoDivision(), QStringLiteral("Bayern"));
    EXPECT_EQ(other.regionInfoCity(), QStringLiteral("München"));
    EXPECT_TRUE(other.startLocation()->isEqualToCoordinate(*activity.startLocation()));
    // The end location was not in the dictionary (the source has only the fallback).
    EXPECT_EQ(other.endLocation()->latitude(), 1.0);
}

TEST_F(ActivityDerivedProperties, LocationAndRoute)
{
    struct Case {
        std::optional<QString> location, route, joined, trimmedJoined;
    };
    const std::optional<QString> none;
    // The untrimmed join keeps whitespace: "   " + ", " + " Loop " gives "   ,  Loop ". The
    // trimmed join drops blank parts, an empty route leaves only the location, and with neither
    // set there is no value.
    const Case cases[] = {
        {"Park", "Loop", "Park, Loop", "Park, Loop"},
        {"Park", "", "Park", "Park"},
        {"   ", " Loop ", "   ,  Loop ", "Loop"},
        {none, "Loop", "Loop", "Loop"},
        {none, none, none, none},
    };
    for (const Case& c : cases) {
        Activity activity;
        activity.setLocation(c.location);
        activity.setRoute(c.route);
        EXPECT_EQ(activity.locationAndRoute(), c.joined) << c.location.value_or("-").toStdString();
        EXPECT_EQ(activity.trimmedLocationAndRoute(), c.trimmedJoined) << c.location.value_or("-").toStdString();
    }
    Activity activity;
    int changes = 0;
    const auto observation =
        activity.observe(QStringLiteral("locationAndRoute"), 0, [&](const platform::KeyValueChange&) { ++changes; });
    activity.setRoute(QStringLiteral("Loop"));
    activity.setLocation(QStringLiteral("Park"));
    // The derived key reports one change for each underlying property set: route, then location.
    EXPECT_EQ(changes, 2);
}

TEST_F(ActivityDerivedProperties, PacesInTheReadersUnit)
{
    DocumentWithTypes document;
    struct Case {
        const char* label;
        const char* typeId;
        qint64 units;
        double speed, expected;
    };
    // Running pace is seconds per km or mile: 1000/4 = 250 and 1609.344/4 = 402.336. Swim pace is
    // seconds per 100 m or 100 yd: 100/1 = 100, and about 91.44 for yards. An unknown type falls
    // back to running pace, and zero speed gives 0.
    const Case cases[] = {
        {"running, metric", "Running", kMetricUnitOptions, 4.0, 250.0},
        {"running, miles", "Running", kMetricUnitOptions & ~UnitOptionSpeed, 4.0, 402.336},
        {"swimming, metres", "Swimming", kMetricUnitOptions, 1.0, 100.0},
        {"swimming, yards", "Swimming", kMetricUnitOptions & ~UnitOptionSwimDistance, 1.0, 91.43999986101121},
        {"unknown type", "Rowing", kMetricUnitOptions, 4.0, 250.0},
        {"no speed", "Running", kMetricUnitOptions, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        useUnits(c.units);
        Activity activity;
        // The document supplies the type directory; without it the swimming type cannot be looked
        // up.
        activity.setTarvikData(&document);
        activity.setActivityTypeId(QString::fromLatin1(c.typeId));
        activity.setAverageSpeed(c.speed);
        EXPECT_DOUBLE_EQ(activity.averagePaceOrSwimPace(), c.expected) << c.label;
    }
    Activity activity;
    activity.setMaxSpeed(5.0);
    // Min pace comes from a minimum speed, which is unset, so it is 0. Max pace is 1000/5 = 200
    // s/km under the metric units left by the loop's last case.
    EXPECT_EQ(activity.minPace(), 0.0);
    EXPECT_EQ(activity.maxPace(), 200.0);
    EXPECT_EQ(activity.valueForKey(QStringLiteral("minPace")).toDouble(), 0.0);
    // The localized name needs the document's type directory, so it is empty until setTarvikData.
    EXPECT_FALSE(activity.localizedActivityType()) << "no document";
    activity.setTarvikData(&document);
    activity.setActivityTypeId(QStringLiteral("Swimming"));
    EXPECT_EQ(activity.localizedActivityType(), QStringLiteral("Swim"));
    // The "activityType" key answers with the type object itself, not its name.
    EXPECT_TRUE(platform::kvc::toObject(activity.valueForKey(QStringLiteral("activityType"))));
}

// Lists show laps with the activity's columns: these answers come from the activity.
TEST_F(ActivityDerivedProperties, LapsAnswerWithTheirActivitysUnitsZoneAndPeak)
{
    // Metric except swim distance, so swim pace is per 100 yards.
    useUnits(kMetricUnitOptions & ~UnitOptionSwimDistance);
    DocumentWithTypes document;
    // The expectations below rely on point i of this track having time 700000000 + i and altitude
    // 400 + i.
    const auto activity = Activity::activityWithTrack(lineTrack(5, 700000000.0));
    activity->setTarvikData(&document);
    activity->setActivityTypeId(QStringLiteral("Swimming"));
    activity->setTimeZoneName(QStringLiteral("Asia/Tokyo"));
    activity->setDate(platform::Date(700000000.0));
    activity->setTrackPeakIndexes(QList<qint64>{2});
    // Arguments are the owning activity, first and last point index, and lap number, as the lambda
    // in the next test shows.
    LapMetrics lap(activity.get(), 3, 4, 2);
    lap.setAverageSpeed(1.0);

    // The lap has no type of its own; the activity's swimming type and yard units give 91.44 s per
    // 100 yd at 1 m/s.
    EXPECT_DOUBLE_EQ(lap.averagePaceOrSwimPace(), 91.43999986101121);
    EXPECT_DOUBLE_EQ(lap.valueForKey(QStringLiteral("averagePaceOrSwimPace")).toDouble(), 91.43999986101121);
    EXPECT_EQ(lap.minPaceOrSwimPace(), 0.0) << "no minimum speed";
    // The lap's text is the activity's zone applied to the time of the lap's first point, index 3.
    EXPECT_EQ(lap.timeOfDayString(), activity->timeOfDayStringInTimezoneWithDate(platform::Date(700000003.0)));
    // The answer is the altitude at the activity's peak index 2, which lies outside this lap's
    // points 3 to 4.
    EXPECT_EQ(lap.valueForKey(QStringLiteral("peakAltitude")).toDouble(), 402.0);

    // Laps and activities sort together by time of day.
    LapMetrics firstLap(activity.get(), 0, 2, 1);
    // A lap starting at point 0 has the activity's own time-of-day sort value.
    EXPECT_EQ(firstLap.timeOfDay(), activity->timeOfDay());
    // A lap without an activity answers 0 instead of a pace.
    EXPECT_EQ(LapMetrics(nullptr, 0, 1, 1).averagePaceOrSwimPace(), 0.0);
}

TEST_F(ActivityDerivedProperties, LapsPeakAndGroups)
{
    auto activity = Activity::activityWithTrack(lineTrack(5));
    const auto lap = [&](qint64 from, qint64 to, qint64 number) {
        return std::make_shared<LapMetrics>(activity.get(), from, to, number);
    };
    activity->setLaps({lap(0, 4, 1)});
    // A single lap covering the whole track gives no outline; the three-lap split below is listed.
    EXPECT_FALSE(activity->lapsForOutline());
    activity->setLaps({lap(0, 1, 1), lap(2, 3, 2), lap(4, 4, 3)});
    EXPECT_EQ(activity->lapsForOutline()->size(), 3);

    activity->setTrackPeakIndexes(QList<qint64>{3});
    EXPECT_EQ(activity->peakAltitude(), 403.0);
    activity->setTrackPeakIndexes(QList<qint64>{5});
    // Index 5 is past the last point, 4, of a five-point track, so there is no peak altitude.
    EXPECT_FALSE(activity->peakAltitude());
    activity->setTrackPeakIndexes(QList<qint64>{3});
    const auto unloaded = packageRoundTrip(activity);
    ASSERT_FALSE(unloaded->track());
    // The round trip keeps the peak indexes but not the track, and without points there is no
    // altitude.
    EXPECT_FALSE(unloaded->peakAltitude()) << "peak indexes stored, track not loaded";

    platform::Calendar calendar;
    calendar.setTimeZone(QTimeZone::utc());
    activity->setDate(utc("2016-03-05T12:00:00Z"));
    // The date group is year × 100 + month: 2016 × 100 + 3 = 201603. Without a calendar it is 0.
    EXPECT_EQ(activity->dateGroupWithCalendar(&calendar), 201603);
    EXPECT_EQ(activity->dateGroupWithCalendar(nullptr), 0);

    useUnits(kMetricUnitOptions);
    activity->setDistance(12345.0);
    // The distance group is the band's lower edge in metres: 12.345 km falls in the 10 to 15 km
    // band, giving 10000.
    EXPECT_EQ(activity->distanceGroup(), 10000);
    activity->setDuration(3700.0);
    double width = 0;
    const long index = TarvikDurationGroupBand(&width, nullptr, nullptr, 3700.0, 1.0);
    // The duration group is likewise the band index times the band width in seconds.
    EXPECT_EQ(activity->durationGroup(), qint64(index * width));
    int groupChanges = 0;
    const auto observation =
        activity->observe(QStringLiteral("distanceGroup"), 0, [&](const platform::KeyValueChange&) { ++groupChanges; });
    activity->setDistance(30000.0);
    // Going from 12345 m to 30000 m changes the group, and the derived key reports that once.
    EXPECT_EQ(groupChanges, 1);
    EXPECT_EQ(activity->valueForKey(QStringLiteral("distanceGroup")).toLongLong(), 30000);
}

} // namespace
