#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "src/core/calc/HeartrateVariability.h"
#include "tests/src/import/suunto/SuuntoTestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

// Log lines written while it lives.
struct CapturedLog {
    CapturedLog()
    {
        platform::setLogSink([this](const QString& line) { lines.append(line); });
    }
    ~CapturedLog() { platform::setLogSink({}); }
    QStringList lines;
};

// An SML file of one device log around the given header children and samples.
QByteArray smlText(const QByteArray& header, const QByteArray& samples, const QByteArray& rr = {})
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sml><DeviceLog><Header>" + header + "</Header><Samples>" +
           samples + "</Samples>" + rr + "</DeviceLog></sml>\n";
}

QByteArray sample(const QByteArray& children)
{
    return "<Sample>" + children + "</Sample>";
}

QByteArray timedSamples(int from, int to)
{
    QByteArray text;
    for (int second = from; second <= to; ++second)
        text += sample("<Time>" + QByteArray::number(second) + "</Time>");
    return text;
}

const QByteArray kSmlHeader = "<DateTime>2015-06-01T10:00:00</DateTime><Duration>60</Duration>";

double lapValue(TarvikDataImport& data, qsizetype activity, qsizetype lap, const char* key)
{
    return suuntoLap(data, activity, lap).value(QString::fromLatin1(key)).toDouble();
}

} // namespace

TEST(Moveslink2Import, RunWithPauseLapsAndRRData)
{
    CapturedLog log;
    auto data = suuntoImport();
    ASSERT_TRUE(data->importFromData(suuntoFixture(QStringLiteral("run.sml"))));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    Activity& run = suuntoActivity(*data, 0);
    const platform::Date start = localDate("2015-06-01T10:00:00");
    EXPECT_EQ(run.date(), start);
    EXPECT_EQ(run.duration(), 3600);
    EXPECT_EQ(run.distance(), 10000);
    // 2092001 J are 500.0002 kcal, truncated.
    EXPECT_EQ(run.calories(), 500);
    EXPECT_EQ(run.activityTypeId(), suuntoTypeIdFor(*data, QStringLiteral("Running")));

    // The sample at 2.5 s folds into the one at 2 s; the one at 5 s falls in the pause; the
    // one at 9 s comes after the resume at 10 s but lies before it.
    const double seconds[] = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14};
    const bool laps[] = {false, false, false, true, false, false, true, true, false, false};
    ASSERT_EQ(suuntoPointCount(*data, 0), 10u);
    for (size_t index = 0; index < 10; ++index) {
        SCOPED_TRACE(index);
        const TrackPoint& point = suuntoPoint(*data, 0, index);
        EXPECT_EQ(point.timeStamp(), start.addingTimeInterval(seconds[index]));
        EXPECT_EQ(point.isSplitPoint(), laps[index]);
        EXPECT_EQ(point.isForcedStop(), seconds[index] == 10);
    }
    ASSERT_TRUE(log.lines.contains(
        QStringLiteral("Suunto Movescount: Ignoring non-continous point after stop with timestamp %1")
            .arg(GPSTimeStamp(start.addingTimeInterval(9)))))
        << log.lines.join(u'\n').toStdString();

    const TrackPoint& first = suuntoPoint(*data, 0, 0);
    EXPECT_NEAR(first.coordinate().latitude(), 28.6479, 1e-4);
    EXPECT_NEAR(first.coordinate().longitude(), 11.4592, 1e-4);
    // GPS altitude, since the preference does not ask for the barometric one.
    EXPECT_EQ(first.coordinate().altitude(), 100);
    EXPECT_EQ(suuntoPoint(*data, 0, 1).coordinate().altitude(), 0);
    EXPECT_EQ(first.cadence().doubleValue(), 90);
    EXPECT_NEAR(first.temperature().doubleValue(), 20, 1e-9);
    EXPECT_EQ(first.power().doubleValue(), 200);
    EXPECT_EQ(first.speed().doubleValue(), 2.5);
    EXPECT_EQ(suuntoPoint(*data, 0, 2).distance().doubleValue(), 6);
    EXPECT_EQ(suuntoPoint(*data, 0, 2).speed().doubleValue(), 3);

    // No sample had a heart rate: the R-R intervals give it (1000 ms are 60 bpm, 500 ms 120).
    EXPECT_TRUE(run.compressedRRData());
    EXPECT_EQ(first.heartrate().doubleValue(), 60);
    EXPECT_EQ(suuntoPoint(*data, 0, 9).heartrate().doubleValue(), 120);

    // The first manual lap ends at the last distance sample before it; Interval and High
    // Interval share one running entry; the distance lap and the 0.6 s lap are ignored; the
    // last lap runs to the header's totals. Calories are shared by time.
    ASSERT_EQ(run.originalLapData().size(), 4);
    const double times[] = {2.5, 297.5, 300, 3000};
    const double distances[] = {7.5, 992.5, 900, 8100};
    const double calories[] = {0, 41, 42, 417};
    for (qsizetype index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(lapValue(*data, 0, index, "totalTime"), times[index]);
        EXPECT_EQ(lapValue(*data, 0, index, "distance"), distances[index]);
        EXPECT_EQ(lapValue(*data, 0, index, "calories"), calories[index]);
        EXPECT_EQ(suuntoLap(*data, 0, index).contains(QStringLiteral("calories")), calories[index] > 0);
    }
}

TEST(Moveslink2Import, PreferencesAutoLapsAndBarometricAltitude)
{
    auto data = suuntoImport();
    data->options().importAutoLaps = true;
    data->options().preferBarometricElevationReading = true;
    ASSERT_TRUE(data->importFromData(suuntoFixture(QStringLiteral("run.sml"))));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    EXPECT_EQ(suuntoPoint(*data, 0, 0).coordinate().altitude(), 90);
    EXPECT_EQ(suuntoPoint(*data, 0, 1).coordinate().altitude(), 91);
    // The distance lap counts now: it ends at move time 500, before the last lap's end, so it
    // is empty, and the last lap runs from there.
    ASSERT_EQ(suuntoActivity(*data, 0).originalLapData().size(), 5);
    EXPECT_EQ(lapValue(*data, 0, 3, "totalTime"), 0);
    EXPECT_EQ(lapValue(*data, 0, 3, "distance"), 0);
    EXPECT_EQ(lapValue(*data, 0, 4, "totalTime"), 3100);
    EXPECT_EQ(lapValue(*data, 0, 4, "distance"), 9000);
    EXPECT_TRUE(suuntoPoint(*data, 0, 8).isSplitPoint());
}

TEST(Moveslink2Import, MultisportGivesSwimRunAndBike)
{
    auto data = suuntoImport();
    ASSERT_TRUE(data->importFromData(suuntoFixture(QStringLiteral("multisport.sml"))));
    ASSERT_EQ(data->data().countOfActivities(), 3);
    const platform::Date start = localDate("2015-06-02T07:00:00");

    Activity& swim = suuntoActivity(*data, 0);
    EXPECT_EQ(suuntoPointCount(*data, 0), 0u);
    EXPECT_EQ(swim.date(), start);
    EXPECT_EQ(swim.activityTypeId(), data->activityTypes()->swimmingActivityTypeId());
    ASSERT_EQ(swim.originalLapData().size(), 3);
    // A turn without a distance is one pool length; the length that ends at the change of sport
    // counts too. Both spellings of breaststroke name the stroke.
    const double times[] = {30, 35, 35};
    const char* strokes[] = {"SWIM:Breaststroke", "SWIM:Freestyle", "SWIM:Freestyle"};
    for (qsizetype index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const QVariantMap length = suuntoLap(*data, 0, index);
        EXPECT_EQ(length.value(QStringLiteral("totalTime")).toDouble(), times[index]);
        EXPECT_EQ(length.value(QStringLiteral("distance")).toDouble(), 25);
        EXPECT_TRUE(length.value(QStringLiteral("isActiveExercise")).toBool());
        EXPECT_EQ(length.value(QStringLiteral("exerciseDescription")).toString(),
                  platform::localizedString(QString::fromLatin1(strokes[index]), QString()));
    }
    EXPECT_EQ(suuntoLap(*data, 0, 0).value(QStringLiteral("timestamp")).value<platform::Date>(),
              start.addingTimeInterval(30));

    // The run: its own samples, no laps (its lap event was before the next change) and no info.
    Activity& run = suuntoActivity(*data, 1);
    ASSERT_EQ(suuntoPointCount(*data, 1), 6u);
    EXPECT_EQ(suuntoPoint(*data, 1, 0).timeStamp(), start.addingTimeInterval(100));
    EXPECT_EQ(suuntoPoint(*data, 1, 0).heartrate().doubleValue(), 150);
    EXPECT_TRUE(run.originalLapData().isEmpty());
    EXPECT_NE(run.activityTypeId(), suuntoTypeIdFor(*data, QStringLiteral("Biking")));

    // Four distinct times between the run and the bike are dropped; the bike takes the header's
    // info and the last lap up to the totals.
    Activity& bike = suuntoActivity(*data, 2);
    ASSERT_EQ(suuntoPointCount(*data, 2), 5u);
    EXPECT_EQ(suuntoPoint(*data, 2, 0).timeStamp(), start.addingTimeInterval(110));
    EXPECT_EQ(suuntoPoint(*data, 2, 1).cadence().doubleValue(), 90);
    EXPECT_EQ(suuntoPoint(*data, 2, 3).cadence().doubleValue(), 60);
    EXPECT_EQ(bike.activityTypeId(), suuntoTypeIdFor(*data, QStringLiteral("Biking")));
    ASSERT_EQ(bike.originalLapData().size(), 1);
    EXPECT_EQ(lapValue(*data, 2, 0, "totalTime"), 7198);
    EXPECT_EQ(lapValue(*data, 2, 0, "distance"), 29995);
    for (const auto& activity : data->data().activities())
        EXPECT_EQ(activity->duration(), 7200);
}

TEST(Moveslink2Import, OlderXMLWithTimedLapList)
{
    auto data = suuntoImport();
    ASSERT_TRUE(data->importFromData(suuntoFixture(QStringLiteral("laps-with-time.xml"))));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    Activity& move = suuntoActivity(*data, 0);
    const platform::Date start = localDate("2014-05-01T09:00:00");
    // Old samples every second: a gap above 2 s is a stop, one of 2 s is not.
    const double seconds[] = {0, 1, 2, 5, 7, 30, 60, 100};
    const bool stops[] = {false, false, false, true, false, true, true, true};
    const bool splits[] = {false, false, false, false, false, true, true, false};
    ASSERT_EQ(suuntoPointCount(*data, 0), 8u);
    for (size_t index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(suuntoPoint(*data, 0, index).timeStamp(), start.addingTimeInterval(seconds[index]));
        EXPECT_EQ(suuntoPoint(*data, 0, index).isForcedStop(), stops[index]);
        EXPECT_EQ(suuntoPoint(*data, 0, index).isSplitPoint(), splits[index]);
    }
    EXPECT_EQ(suuntoPoint(*data, 0, 0).heartrate().doubleValue(), 120);
    // The stop lap is left out; the rest of the move is the last lap.
    ASSERT_EQ(move.originalLapData().size(), 3);
    EXPECT_EQ(lapValue(*data, 0, 0, "totalTime"), 30);
    EXPECT_EQ(lapValue(*data, 0, 1, "distance"), 150);
    EXPECT_EQ(lapValue(*data, 0, 2, "totalTime"), 40);
    EXPECT_EQ(lapValue(*data, 0, 2, "distance"), 150);
}

TEST(Moveslink2Import, OlderXMLWithUntimedLapListAndRRData)
{
    auto data = suuntoImport();
    ASSERT_TRUE(data->importFromData(suuntoFixture(QStringLiteral("laps-without-time.xml"))));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    Activity& move = suuntoActivity(*data, 0);
    // A stop lap joins the following lap; one that ends the list is a lap of its own.
    ASSERT_EQ(move.originalLapData().size(), 3);
    EXPECT_EQ(lapValue(*data, 0, 0, "totalTime"), 30);
    EXPECT_EQ(lapValue(*data, 0, 1, "totalTime"), 30);
    EXPECT_EQ(lapValue(*data, 0, 1, "distance"), 80);
    EXPECT_EQ(lapValue(*data, 0, 2, "totalTime"), 5);
    // Splits at the running sums 30 and 50 of the other laps' durations.
    const bool splits[] = {false, false, true, true, false};
    ASSERT_EQ(suuntoPointCount(*data, 0), 5u);
    for (size_t index = 0; index < 5; ++index)
        EXPECT_EQ(suuntoPoint(*data, 0, index).isSplitPoint(), splits[index]) << index;
    // No interval: no gap stops.
    EXPECT_FALSE(suuntoPoint(*data, 0, 1).isForcedStop());
    EXPECT_TRUE(move.compressedRRData());
    EXPECT_EQ(suuntoPoint(*data, 0, 0).heartrate().doubleValue(), 75);
}

TEST(Moveslink2Import, SampleTimesAndValues)
{
    const QByteArray header = "<DateTime>2015-06-01T10:00:00</DateTime>";
    struct Case {
        const char* name;
        QByteArray sampleChildren;
        std::optional<platform::Date> time;
    } cases[] = {
        {"UTC repeating DateTime", "<UTC>2015-06-01T10:00:00</UTC><Time>7</Time>",
         localDate("2015-06-01T10:00:07")},
        {"UTC ending in z", "<UTC>2015-06-01T10:00:20z</UTC><Time>7</Time>", utcTime("2015-06-01T10:00:20Z")},
        {"local UTC with Time", "<UTC>2015-06-01T10:00:30</UTC><Time>7</Time>", localDate("2015-06-01T10:00:07")},
        {"local UTC alone", "<UTC>2015-06-01T10:00:30</UTC>", localDate("2015-06-01T10:00:30")},
        {"no time", "<HR>2</HR>", std::nullopt},
        {"unreadable time", "<UTC>garbage</UTC>", std::nullopt},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        auto data = suuntoImport();
        // Five samples before, so that the one tested is fed whatever its time.
        ASSERT_TRUE(data->importFromData(smlText(header, timedSamples(0, 4) + sample(entry.sampleChildren))));
        ASSERT_EQ(data->data().countOfActivities(), 1);
        const size_t count = suuntoPointCount(*data, 0);
        ASSERT_EQ(count, entry.time ? 6u : 5u);
        bool found = !entry.time;
        for (size_t index = 0; index < count; ++index)
            found = found || suuntoPoint(*data, 0, index).timeStamp() == entry.time;
        EXPECT_TRUE(found);
    }
}

TEST(Moveslink2Import, DamagedSamplesAreSkippedNeverACrash)
{
    const QByteArray header = "<DateTime>2015-06-01T10:00:00</DateTime><Duration>abc</Duration><Energy></Energy>";
    const QByteArray samples = sample("<Time>3</Time><HR>x</HR><Latitude>0.5</Latitude>") +
                               sample("<Time>1</Time><Distance></Distance><Events/>") +
                               sample("<Time>2</Time><Events><Lap><Duration>5</Duration></Lap><Pause/></Events>") +
                               sample("<Time>0</Time><Events><Swimming/><Activity/></Events>") +
                               sample("<Time></Time><UTC></UTC>") + "<Other/>" + sample("<Time>9</Time>");
    auto data = suuntoImport();
    ASSERT_TRUE(data->importFromData(smlText(header, samples)));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    // Sorted; the sample after the foreign element is not read; a position needs both halves.
    ASSERT_EQ(suuntoPointCount(*data, 0), 4u);
    const platform::Date start = localDate("2015-06-01T10:00:00");
    for (size_t index = 0; index < 4; ++index)
        EXPECT_EQ(suuntoPoint(*data, 0, index).timeStamp(), start.addingTimeInterval(double(index)));
    EXPECT_EQ(suuntoPoint(*data, 0, 3).heartrate().doubleValue(), 0);
    EXPECT_EQ(suuntoPoint(*data, 0, 3).coordinate().latitude(), 0);
    EXPECT_EQ(data->currentImportActivity(), nullptr);

    // A header alone is a file read, with nothing formed.
    auto empty = suuntoImport();
    EXPECT_TRUE(empty->importFromData(smlText(header, {})));
    EXPECT_EQ(empty->data().countOfActivities(), 0);
}

TEST(Moveslink2Import, HeartRateSamplesKeepTheirValuesOverRRData)
{
    const QByteArray samples = sample("<Time>0</Time><HR>2.5</HR>") + timedSamples(1, 5);
    auto data = suuntoImport();
    ASSERT_TRUE(data->importFromData(
        smlText(kSmlHeader, samples, "<R-R><Data>1000 1000 1000 1000 1000 1000 1000</Data></R-R>")));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    EXPECT_TRUE(suuntoActivity(*data, 0).compressedRRData());
    EXPECT_EQ(suuntoPoint(*data, 0, 0).heartrate().doubleValue(), 150);
    EXPECT_FALSE(suuntoPoint(*data, 0, 1).heartrate());
}

TEST(Moveslink2Import, ShortFileWithSeveralTopLevelElementsIsNotRecognised)
{
    QByteArray text = "<?xml version=\"1.0\"?><header><Duration>1</Duration></header><samples/>";
    text += QByteArray(80 - text.size(), ' ');
    ASSERT_EQ(text.size(), 80);
    auto data = suuntoImport();
    EXPECT_FALSE(XMLImport::importXMLData(*data, text));
    // One byte more and it is re-rooted and read.
    EXPECT_TRUE(XMLImport::importXMLData(*data, text + ' '));
}
