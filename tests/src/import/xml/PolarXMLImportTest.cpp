/*
 * Tests the Polar exercise XML import and the logbook import that goes through the same XML entry
 * point. Exercises become activities whose track is built from per-type sample lists at a
 * recording rate, with laps taken from lap summaries. Exercises without samples become trackless
 * activities. Logbook entries are appended to the athlete's history items rather than becoming
 * activities, and their fields are checked one by one.
 */
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/model/Activity.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/xml/XMLImport.h"
#include "src/import/xml/XMLValues.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray polarFixture(const char* name)
{
    QFile file(tarvik::test::fixturePath(QStringLiteral("import/xml/") + QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

platform::Date polarLocal(const char* text)
{
    // Dereferences the result, so the text must parse. The fixture times, with and without a
    // fractional second, both go through here.
    return *SuuntoImport::LocalZone().dateFromLocalText(std::string_view(text));
}

} // namespace

TEST(PolarXMLImport, ExercisesWithSamplesLapsAndWithoutSamples)
{
    TarvikDataImport data;
    ASSERT_TRUE(data.importFromData(polarFixture("polar-exercise.xml")));
    // The exercise without a readable time is skipped.
    ASSERT_EQ(data.data().countOfActivities(), 3);
    const Activity& run = *data.data().activities().at(0);
    EXPECT_EQ(run.duration(), 1350);
    EXPECT_EQ(run.distance(), 4000);
    EXPECT_EQ(run.calories(), 450);

    // Every 5 s to the longest list; a speed without distances gives the next point its
    // distance; "RUN_CADENCE" wins over "CADENCE"; heart rates below 20 are dropped; the later
    // "ALTITUDE" list replaces the earlier. A value that is no number is 0.
    const platform::Date start = polarLocal("2011-08-20 10:00:00.0");
    // The longest sample list has four values, giving four points at 0, 5, 10 and 15 s.
    ASSERT_EQ(run.countOfTrack(), 4);
    struct Expected {
        double speed, distance, heartrate, cadence, altitude;
    };
    // A value of -1 marks a channel that must be absent. Altitude is a plain coordinate, so it is
    // always compared directly. The heart rate of exactly 20 at index 1 shows that the bound
    // itself is kept.
    const Expected expected[] = {
        {10, -1, -1, 90, 100},
        {10, 50, 20, 81, 101},
        {5, 100, 140, -1, 102},
        {-1, 125, -1, -1, 0},
    };
    for (qint64 index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        const TrackPoint& point = *run.trackPointWithIndex(index);
        const Expected& values = expected[index];
        EXPECT_EQ(point.timeStamp(), start.addingTimeInterval(5.0 * double(index)));
        // A negative expected value means the number must be absent; otherwise its double value
        // must match.
        const auto check = [](const TrackPointNumber& number, double value) {
            if (value < 0)
                EXPECT_FALSE(number);
            else
                EXPECT_DOUBLE_EQ(number.doubleValue(), value);
        };
        check(point.speed(), values.speed);
        check(point.distance(), values.distance);
        check(point.heartrate(), values.heartrate);
        check(point.cadence(), values.cadence);
        EXPECT_EQ(point.coordinate().altitude(), values.altitude);
    }

    // Laps of 0:10:00 and 0:12:30 end at 600 and 1350 s; the lap of 0 s is skipped.
    ASSERT_EQ(run.originalLapData().size(), 2);
    // The first lap map must hold exactly these seven keys, so an extra or missing key fails.
    EXPECT_EQ(run.originalLapData().at(0).toMap(),
              (QVariantMap{{QStringLiteral("totalTime"), 600.0},
                           {QStringLiteral("distance"), 1800.0},
                           {QStringLiteral("avgSpeed"), 10.8},
                           {QStringLiteral("calories"), qint64(200)},
                           {QStringLiteral("avgCadence"), qint64(85)},
                           {QStringLiteral("avgHeartrate"), qint64(140)},
                           {QStringLiteral("avgPower"), qint64(210)}}));
    // The second lap spans 1350 − 600 = 750 s and carries only its time.
    EXPECT_EQ(run.originalLapData().at(1).toMap(), (QVariantMap{{QStringLiteral("totalTime"), 750.0}}));

    // Without samples: trackless with the heart rates of "heart-rate", else of "HRAvg"/"HRMax".
    const Activity& trackless = *data.data().activities().at(1);
    EXPECT_EQ(trackless.countOfTrack(), 0);
    EXPECT_EQ(trackless.date(), polarLocal("2011-08-21 10:00:00"));
    EXPECT_EQ(trackless.duration(), 2700);
    EXPECT_EQ(trackless.averageHeartrate(), 140);
    EXPECT_EQ(trackless.maxHeartrate(), 171);
    // The third exercise falls back to HRAvg and HRMax for its 130 and 160.
    EXPECT_EQ(data.data().activities().at(2)->averageHeartrate(), 130);
    EXPECT_EQ(data.data().activities().at(2)->maxHeartrate(), 160);
}

TEST(PolarXMLImport, ExercisesThatFormNothingAreRefused)
{
    // An exercise with a time but no result element.
    const QByteArray noResult = "<polar-exercise-data><calendar-items><exercise><time>2011-08-20 10:00:00.0</time>"
                                "</exercise></calendar-items></polar-exercise-data>";
    // A result whose only sample list is of type POWER; it is refused even though that list has
    // values.
    const QByteArray emptySamples = "<polar-exercise-data><calendar-items><exercise><time>2011-08-20 10:00:00.0</time>"
                                    "<result><recording-rate>5</recording-rate><samples><sample><type>POWER</type>"
                                    "<values>1,2</values></sample></samples></result></exercise></calendar-items>"
                                    "</polar-exercise-data>";
    // Each of these, and a root with no exercises, makes the call return false and leaves no
    // activity.
    for (const QByteArray& input : {noResult, emptySamples, QByteArray("<polar-exercise-data/>")}) {
        TarvikDataImport data;
        EXPECT_FALSE(XMLImport::importXMLData(data, input));
        EXPECT_EQ(data.data().countOfActivities(), 0);
    }
}

TEST(LogbookImport, DatedEntriesBecomeItemsOfTheAthleteLog)
{
    TarvikDataImport data;
    // The athlete may already have history items, so the count and every index are taken relative
    // to this starting size.
    const qsizetype before = data.data().athlete()->countOfWeightHistory();
    ASSERT_TRUE(data.importFromData(polarFixture("logbook.xml")));
    EXPECT_EQ(data.data().countOfActivities(), 0);
    const auto& log = data.data().athlete()->weightHistory();
    // Entries without a readable date and elements of another name are skipped.
    ASSERT_EQ(log.size() - before, 4);
    const TarvikAthleteWeightHistoryItem& full = *log.at(before);
    // Logbook dates are expected as the UTC instant that dateFromGPSText gives for the same text.
    EXPECT_EQ(full.date(), XMLImport::dateFromGPSText("2014-02-01T06:30:00Z"));
    EXPECT_EQ(full.weight(), AthleteLogNumber(71.5));
    EXPECT_EQ(full.bodyFatPercent(), AthleteLogNumber(14.2));
    EXPECT_EQ(full.skinfold(), AthleteLogNumber(35.0));
    EXPECT_EQ(full.restingHeartrate(), AthleteLogNumber(qint64(48)));
    // The resting heart rate must be stored as an integer number, not as a double with the same
    // value.
    EXPECT_TRUE(full.restingHeartrate().isInteger());
    EXPECT_EQ(full.maximumHeartrate(), AthleteLogNumber(qint64(188)));
    EXPECT_EQ(full.bloodPressureSystolic(), AthleteLogNumber(120.0));
    EXPECT_EQ(full.bloodPressureDiastolic(), AthleteLogNumber(80.5));
    EXPECT_EQ(full.calorieIntake(), AthleteLogNumber(2400.0));
    EXPECT_EQ(full.mood(), AthleteLogNumber(qint64(4)));
    EXPECT_EQ(full.sleepHours(), AthleteLogNumber(7.5));
    EXPECT_EQ(full.sleepQuality(), AthleteLogNumber(qint64(3)));
    EXPECT_EQ(full.notes(), QStringLiteral("Easy week"));
    EXPECT_FALSE(full.sick());
    EXPECT_TRUE(full.flagNotes().isEmpty());

    const TarvikAthleteWeightHistoryItem& sick = *log.at(before + 1);
    EXPECT_EQ(sick.date(), XMLImport::dateFromGPSText("2014-02-02T05:30:00Z"));
    EXPECT_TRUE(sick.sick());
    EXPECT_FALSE(sick.injured());
    // Notes from several flags are joined with "; ".
    EXPECT_EQ(sick.flagNotes(), QStringLiteral("Cold; Sore knee"));

    // A flag reads as the platform reads one: blanks, a sign and leading zeros before a digit.
    EXPECT_TRUE(log.at(before + 2)->sick());
    EXPECT_TRUE(log.at(before + 2)->flagNotes().isEmpty());
    const TarvikAthleteWeightHistoryItem& empty = *log.at(before + 3);
    EXPECT_EQ(empty.numberOfClonableNonNilValues(), 1); // the date
    // An entry holding only a date still becomes an item, with sick false and no notes.
    EXPECT_FALSE(empty.sick());
    EXPECT_TRUE(empty.notes().isEmpty());

    TarvikDataImport refused;
    // A logbook with no entries is refused.
    EXPECT_FALSE(XMLImport::importXMLData(refused, "<Logbook><Athlete/></Logbook>"));
}
