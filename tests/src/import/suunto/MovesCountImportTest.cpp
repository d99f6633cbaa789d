/*
 * Tests the MovesCount XML reader that suuntoImport sets up, from movescount.xml and from moves
 * written inline. movesCountText wraps inline moves into a whole document, so each case gives only
 * its Move elements. The tests check how the header, the sample lists, the GPS marks and the lap
 * marks combine into track points and laps. They also check which moves are skipped for lacking a
 * start.
 */
#include "tests/src/import/suunto/SuuntoTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

// Pastes moves between Moves tags after an XML declaration without escaping, so the text must be
// well-formed XML.
QByteArray movesCountText(const QByteArray& moves)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MovesCount><Moves>" + moves + "</Moves></MovesCount>\n";
}

} // namespace

TEST(MovesCountImport, MoveWithSamplesGPSAndLapMarks)
{
    auto data = suuntoImport();
    ASSERT_TRUE(data->importFromData(suuntoFixture(QStringLiteral("movescount.xml"))));
    // The third move has no start and forms nothing.
    ASSERT_EQ(data->data().countOfActivities(), 2);
    Activity& move = suuntoActivity(*data, 0);
    const platform::Date start = localDate("2013-07-01T10:00:00");
    EXPECT_EQ(move.duration(), 3723);
    EXPECT_EQ(move.distance(), 5000);
    EXPECT_EQ(move.calories(), 400);

    // Samples up to 1 s before the first GPS point, the GPS point, then from 1 s after it
    // (the sample at 10:00:05 is dropped) to 1 s before the next; none after the last. The
    // mark with an unreadable time is skipped.
    const double seconds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // -1 marks the GPS points at indexes 5 and 9, which have no distance but do have a latitude;
    // the rest are sample points with heart rate 100 plus their second.
    const double distances[] = {0, 3.5, 7, 11, 12, -1, 14, 15, 16, -1};
    ASSERT_EQ(suuntoPointCount(*data, 0), 10u);
    for (size_t index = 0; index < 10; ++index) {
        SCOPED_TRACE(index);
        const TrackPoint& point = suuntoPoint(*data, 0, index);
        EXPECT_EQ(point.timeStamp(), start.addingTimeInterval(seconds[index]));
        if (distances[index] < 0) {
            EXPECT_FALSE(point.distance());
            EXPECT_NE(point.coordinate().latitude(), 0);
        } else {
            EXPECT_EQ(point.distance().doubleValue(), distances[index]);
            EXPECT_EQ(point.heartrate().doubleValue(), 100 + seconds[index]);
            // Between GPS points the samples' altitudes are not used.
            EXPECT_EQ(point.coordinate().altitude(), 0);
        }
    }
    EXPECT_EQ(suuntoPoint(*data, 0, 5).coordinate().latitude(), 60.1);
    EXPECT_EQ(suuntoPoint(*data, 0, 5).coordinate().altitude(), 15);
    EXPECT_EQ(suuntoPoint(*data, 0, 5).speed().doubleValue(), 3);
    // The GPS point at index 5 has speed 3, while the last one, at index 9, has none.
    EXPECT_FALSE(suuntoPoint(*data, 0, 9).speed());

    // Marks of 0:30 and 00:45; the one of 0 s is skipped.
    ASSERT_EQ(move.originalLapData().size(), 2);
    const QVariantMap lap = suuntoLap(*data, 0, 0);
    EXPECT_EQ(lap.value(QStringLiteral("totalTime")).toDouble(), 30);
    EXPECT_EQ(lap.value(QStringLiteral("distance")).toDouble(), 100);
    EXPECT_EQ(lap.value(QStringLiteral("maxSpeed")).toDouble(), 4);
    EXPECT_EQ(lap.value(QStringLiteral("avgCadence")).toDouble(), 80);
    EXPECT_EQ(lap.value(QStringLiteral("avgHeartrate")).toDouble(), 130);
    EXPECT_EQ(lap.value(QStringLiteral("calories")).toDouble(), 20);
    // The second lap carries nothing but its 45 s total time.
    EXPECT_EQ(suuntoLap(*data, 0, 1), (QVariantMap{{QStringLiteral("totalTime"), 45.0}}));

    // A header-only move is trackless with its heart rates.
    Activity& trackless = suuntoActivity(*data, 1);
    EXPECT_EQ(suuntoPointCount(*data, 1), 0u);
    EXPECT_EQ(trackless.date(), localDate("2013-07-02T10:00:00"));
    EXPECT_EQ(trackless.duration(), 3600);
    EXPECT_EQ(trackless.averageHeartrate(), 120);
    EXPECT_EQ(trackless.maxHeartrate(), 150);
}

TEST(MovesCountImport, SamplesWithoutGPSAreFedWithAltitudesAndSplits)
{
    // A 10 s sample rate puts sample i at 10·i s, so the five altitudes give points at 0 to 40 s.
    // Cadence has two items, the temperature's double space yields an empty middle item, and HR
    // holds only spaces, so no point gets a heart rate.
    const QByteArray move = "<Move><Header><SampleRate>10</SampleRate><Time>2013-07-01T10:00:00</Time>"
                            "<Duration>0:40</Duration></Header>"
                            "<Samples><Altitude>10 11 12 13 14</Altitude><Cadence>80.7 81</Cadence>"
                            "<Temperature> 20  21 </Temperature><HR>   </HR></Samples>"
                            "<Marks><Mark><Time>0:20</Time></Mark><Note/><Mark><Time>0:10</Time></Mark></Marks></Move>";
    auto data = suuntoImport();
    ASSERT_TRUE(data->importFromData(movesCountText(move)));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    const platform::Date start = localDate("2013-07-01T10:00:00");
    // Lists of different lengths run to the longest; "20  21" holds an empty item, read as 0.
    ASSERT_EQ(suuntoPointCount(*data, 0), 5u);
    // -1 means no temperature; index 1 is the empty item read as 0.
    const double temperatures[] = {20, 0, 21, -1, -1};
    for (size_t index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        const TrackPoint& point = suuntoPoint(*data, 0, index);
        EXPECT_EQ(point.timeStamp(), start.addingTimeInterval(10.0 * double(index)));
        EXPECT_EQ(point.coordinate().altitude(), 10 + double(index));
        EXPECT_FALSE(point.heartrate());
        if (temperatures[index] < 0) {
            EXPECT_FALSE(point.temperature());
        } else {
            EXPECT_EQ(point.temperature().doubleValue(), temperatures[index]);
        }
    }
    // 80.7 is expected as 80; index 2 lies past the two cadence items and has none.
    EXPECT_EQ(suuntoPoint(*data, 0, 0).cadence().doubleValue(), 80);
    EXPECT_FALSE(suuntoPoint(*data, 0, 2).cadence());
    // Splits at 20 and 30 s.
    const bool splits[] = {false, false, true, true, false};
    for (size_t index = 0; index < 5; ++index)
        EXPECT_EQ(suuntoPoint(*data, 0, index).isSplitPoint(), splits[index]) << index;
}

TEST(MovesCountImport, MovesWithoutStartOrWithoutMoves)
{
    // Each case gives a trace name, the moves, whether importXMLData accepts them, the number of
    // activities and, if there is one, its point count. A header whose duration is plain seconds
    // is refused even with a start time, and a move whose only start is the GPS mark's own time
    // forms one activity of one point.
    struct Case {
        const char* name;
        QByteArray moves;
        bool taken;
        qsizetype activities;
        size_t points;
    } cases[] = {
        {"no move", "<Other/>", false, 0, 0},
        {"header without time", "<Move><Header><Duration>1:00:00</Duration></Header></Move>", false, 0, 0},
        {"duration in seconds", "<Move><Header><Time>2013-07-01T10:00:00</Time><Duration>3600</Duration></Header></Move>",
         false, 0, 0},
        // Without a start the samples have no time base; the GPS points carry their own.
        {"samples and GPS without start",
         "<Move><Samples><HR>100 101 102</HR></Samples><GPS><Mark><Time>2013-07-01T10:00:05</Time>"
         "<Latitude>60</Latitude><Longitude>25</Longitude></Mark></GPS></Move>",
         true, 1, 1},
        {"samples without start", "<Move><Samples><HR>100 101 102</HR></Samples></Move>", false, 0, 0},
        {"no header", "<Move><Marks><Mark><Time>0:10</Time></Mark></Marks></Move>", false, 0, 0},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        auto data = suuntoImport();
        // Calls importXMLData directly, not through importFromData.
        EXPECT_EQ(XMLImport::importXMLData(*data, movesCountText(entry.moves)), entry.taken);
        ASSERT_EQ(data->data().countOfActivities(), entry.activities);
        if (entry.activities) {
            EXPECT_EQ(suuntoPointCount(*data, 0), entry.points);
        }
    }
}
