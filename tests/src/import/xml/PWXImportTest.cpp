/*
 * Tests the PWX workout import. The fixture workout has a summary, segments and samples; small
 * built workouts import without error yet produce no activity. Sample times are expected as
 * offsets from the workout's local start. That start is parsed with the same local-zone reader the
 * Suunto import uses.
 */
#include "src/core/model/Activity.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/xml/XMLImport.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray pwxFixture()
{
    QFile file(tarvik::test::fixturePath(QStringLiteral("import/xml/workout.pwx")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Wraps a workout body in the XML declaration and a pwx root holding one workout element.
QByteArray pwxWorkout(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pwx version=\"1.0\"><workout>" + body + "</workout></pwx>\n";
}

// Dereferences the result, so the text must parse as a local time.
platform::Date pwxLocal(const char* text)
{
    return *SuuntoImport::LocalZone().dateFromLocalText(std::string_view(text));
}

} // namespace

TEST(PWXImport, FirstWorkoutWithSummarySegmentsAndSamples)
{
    TarvikDataImport data;
    ASSERT_TRUE(data.importFromData(pwxFixture()));
    ASSERT_EQ(data.data().countOfActivities(), 1);
    const Activity& workout = *data.data().activities().first();
    EXPECT_EQ(workout.duration(), 30);
    EXPECT_EQ(workout.distance(), 96);
    // The expected 250 is 1046 / 4.184 rounded, the kilojoule figure converted to kilocalories.
    EXPECT_EQ(workout.calories(), 250); // 1046 kJ
    EXPECT_EQ(workout.averageSpeed(), 3.2);
    EXPECT_EQ(workout.maxSpeed(), 4.5);
    EXPECT_EQ(workout.averageHeartrate(), 150);
    EXPECT_EQ(workout.maxHeartrate(), 171);

    // Whole seconds of the offsets from the local start; the sample without an offset is skipped.
    const platform::Date start = pwxLocal("2015-03-01T09:00:00");
    ASSERT_EQ(workout.countOfTrack(), 3);
    const TrackPoint& first = *workout.trackPointWithIndex(0);
    EXPECT_EQ(first.timeStamp(), start);
    EXPECT_EQ(first.coordinate().latitude(), 46.1);
    EXPECT_EQ(first.coordinate().altitude(), 300);
    EXPECT_EQ(first.speed().doubleValue(), 3.1);
    EXPECT_EQ(first.power().doubleValue(), 250);
    EXPECT_EQ(first.cadence().doubleValue(), 88);
    EXPECT_EQ(first.verticalOscillation().doubleValue(), 92);
    EXPECT_EQ(first.stanceTime().doubleValue(), 240);
    const TrackPoint& second = *workout.trackPointWithIndex(1);
    // The second sample's offset of 12 s puts it at start + 12 s. It has no vertical oscillation,
    // so that channel stays absent.
    EXPECT_EQ(second.timeStamp(), start.addingTimeInterval(12));
    EXPECT_EQ(second.heartrate().doubleValue(), 150);
    EXPECT_FALSE(second.verticalOscillation());
    const TrackPoint& third = *workout.trackPointWithIndex(2);
    EXPECT_EQ(third.coordinate().latitude(), 0);
    EXPECT_EQ(third.coordinate().longitude(), 0);
    EXPECT_EQ(third.verticalOscillation().doubleValue(), 85);

    // Segments split at their offsets (the one without a beginning at 0 s); a summary without
    // "hr" has heart rates of 0, one without "spd" no speeds.
    EXPECT_TRUE(first.isSplitPoint());
    EXPECT_TRUE(second.isSplitPoint());
    EXPECT_FALSE(third.isSplitPoint());
    // There is one lap map per segment. The first map must hold exactly these five keys, so any
    // extra key fails the comparison.
    ASSERT_EQ(workout.originalLapData().size(), 3);
    EXPECT_EQ(workout.originalLapData().at(0).toMap(),
              (QVariantMap{{QStringLiteral("totalTime"), 15.0},
                           {QStringLiteral("distance"), 50.0},
                           {QStringLiteral("avgHeartrate"), qint64(0)},
                           {QStringLiteral("maxHeartrate"), qint64(0)},
                           {QStringLiteral("calories"), qint64(0)}}));
    // The second segment's summary has both "hr" and "spd", so its map carries an average heart
    // rate and an average speed.
    EXPECT_EQ(workout.originalLapData().at(1).toMap().value(QStringLiteral("avgHeartrate")), qint64(155));
    EXPECT_EQ(workout.originalLapData().at(1).toMap().value(QStringLiteral("avgSpeed")), 3.0);
}

TEST(PWXImport, WorkoutsWithoutStartOrSamplesFormNothingButAreTaken)
{
    // Each workout lacks something needed: the first has no time, the second a time that does not
    // parse, and the third samples with no offset or an infinite one. The segment alone in the
    // third does not make an activity.
    const QByteArray inputs[] = {
        pwxWorkout("<sample><timeoffset>0</timeoffset><hr>100</hr></sample>"),
        pwxWorkout("<time>never</time><sample><timeoffset>0</timeoffset><hr>100</hr></sample>"),
        pwxWorkout("<time>2015-03-01T09:00:00</time><segment><summarydata><duration>5</duration></summarydata>"
                   "</segment><sample><hr>100</hr></sample><sample><timeoffset>inf</timeoffset></sample>"),
    };
    for (const QByteArray& input : inputs) {
        TarvikDataImport data;
        // Such workouts are accepted, and the call returns true, but they leave no activity, not
        // even one still under import.
        EXPECT_TRUE(XMLImport::importXMLData(data, input));
        EXPECT_EQ(data.data().countOfActivities(), 0);
        EXPECT_FALSE(data.currentImportActivity());
    }
    TarvikDataImport refused;
    // A pwx root without a workout is refused.
    EXPECT_FALSE(XMLImport::importXMLData(refused, "<pwx><note/></pwx>"));
}
