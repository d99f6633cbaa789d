/*
 * Tests how SuuntoImport::importMovescount2Samples feeds a list of sample records into the current
 * import activity of a TarvikDataImport. Each test builds records with recordsAt, which places
 * them at second offsets from kFeedStart. It then sets a few fields, feeds the list and reads the
 * track back through fedPoints. The cases cover folding records that fall in one second, choosing
 * one altitude source for the whole list, marking gaps in periodic samples as forced stops, and
 * the length check that needs five distinct times.
 */
#include "src/import/suunto/SuuntoImport.h"
#include "tests/src/import/suunto/SuuntoTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvik::test;
using SuuntoImport::SampleRecord;
using SuuntoImport::SampleRecords;

namespace {

// A fixed UTC base for every record time, so expected time stamps are built by adding the same
// offsets.
const platform::Date kFeedStart = utcTime("2020-01-01T10:00:00Z");

SampleRecord recordAt(double seconds)
{
    SampleRecord record;
    // Offsets may be fractional; 0.2 and 0.7 both fall in the second that starts at kFeedStart,
    // which the folding test relies on.
    record.time = kFeedStart.addingTimeInterval(seconds);
    return record;
}

// Keeps the given order without sorting, so tests can check that feeding sorts records by time.
SampleRecords recordsAt(std::initializer_list<double> seconds)
{
    SampleRecords records;
    for (const double second : seconds)
        records.push_back(recordAt(second));
    return records;
}

// The points fed to the open activity.
std::vector<TrackPoint> fedPoints(TarvikDataImport& data)
{
    // Returns an empty list when nothing was fed, so a size assertion fails instead of
    // dereferencing a null track.
    if (!data.currentImportActivity() || !data.currentImportActivity()->track())
        return {};
    return *data.currentImportActivity()->track();
}

} // namespace

// Records at 0.2 and 0.7 s share one second. The expected point keeps the 0.2 s time stamp, heart
// rate 120 and distance of the earlier record. It takes speed, position and the lap flag from the
// 0.7 s record, while that record's heart rate of 130 is dropped.
TEST(SuuntoSampleFeeding, RecordsOfOneSecondFoldKeepingTheFirstsValues)
{
    SampleRecords records = recordsAt({1, 0.2, 0.7});
    records[1].heartrate = 120;
    records[1].distance = 5.0;
    records[2].heartrate = 130;
    records[2].speed = 2.5;
    records[2].hasPosition = true;
    records[2].latitude = 60;
    records[2].longitude = 25;
    records[2].isLap = true;
    TarvikDataImport data;
    // The fourth and fifth arguments are the events flag and the length check, as the later tests
    // show; both are off here.
    ASSERT_TRUE(SuuntoImport::importMovescount2Samples(data, records, 1, false, false));
    const std::vector<TrackPoint> points = fedPoints(data);
    ASSERT_EQ(points.size(), 2u);
    // Sorted by time; the earlier record of the second keeps its heart rate and gains the rest.
    EXPECT_EQ(points[0].timeStamp(), kFeedStart.addingTimeInterval(0.2));
    EXPECT_EQ(points[0].heartrate().doubleValue(), 120);
    EXPECT_EQ(points[0].distance().doubleValue(), 5);
    EXPECT_EQ(points[0].speed().doubleValue(), 2.5);
    EXPECT_EQ(points[0].coordinate().latitude(), 60);
    EXPECT_TRUE(points[0].isSplitPoint());
    // Without position and altitude a record is fed with zeros.
    EXPECT_EQ(points[1].coordinate().latitude(), 0);
    EXPECT_EQ(points[1].coordinate().longitude(), 0);
    EXPECT_EQ(points[1].coordinate().altitude(), 0);
    // The record at 1 s had no heart rate of its own, so its point has none.
    EXPECT_FALSE(points[1].heartrate());
}

// Only the first record gets a GPS altitude, while both get a barometric one. With GPS chosen, the
// second point gets 0 rather than falling back to its own barometric 91, which shows the source is
// picked once for the list.
TEST(SuuntoSampleFeeding, AltitudeSourceIsChosenForTheWholeList)
{
    struct Case {
        bool gps, pressure, preferBarometric;
        double first, second;
    } cases[] = {
        {true, true, false, 100, 0},  // GPS wins; a record without it has none
        {true, true, true, 90, 91},   // the preference takes the barometric one
        {false, true, false, 90, 91}, // only barometric
        {true, false, true, 100, 0},  // only GPS, whatever the preference
    };
    for (const Case& entry : cases) {
        // Labels failures with the three flags of the case.
        SCOPED_TRACE(testing::Message() << entry.gps << entry.pressure << entry.preferBarometric);
        SampleRecords records = recordsAt({0, 1});
        if (entry.gps)
            records[0].gpsAltitude = 100;
        if (entry.pressure) {
            records[0].pressureAltitude = 90;
            records[1].pressureAltitude = 91;
        }
        TarvikDataImport data;
        // The preference is read from the import options, so it must be set before feeding.
        data.options().preferBarometricElevationReading = entry.preferBarometric;
        ASSERT_TRUE(SuuntoImport::importMovescount2Samples(data, records, 0, true, false));
        const std::vector<TrackPoint> points = fedPoints(data);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0].coordinate().altitude(), entry.first);
        EXPECT_EQ(points[1].coordinate().altitude(), entry.second);
    }
}

// With interval 1 and no events, the 3 s gap from 1 to 4 marks the point at 4 as a forced stop,
// while the gap of exactly 2 s from 4 to 6 does not. Events, a zero interval or a negative one
// turn the marking off.
TEST(SuuntoSampleFeeding, GapsInPeriodicSamplesWithoutEventsAreStops)
{
    struct Case {
        double interval;
        bool hasEvents;
        std::vector<bool> stops;
    } cases[] = {
        {1, false, {false, false, true, false}},
        {1, true, {false, false, false, false}},
        {0, false, {false, false, false, false}},
        {-1, false, {false, false, false, false}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.interval << entry.hasEvents);
        // A gap of 3 s, then one of exactly 2 s.
        SampleRecords records = recordsAt({0, 1, 4, 6});
        TarvikDataImport data;
        ASSERT_TRUE(SuuntoImport::importMovescount2Samples(data, records, entry.interval, entry.hasEvents, false));
        const std::vector<TrackPoint> points = fedPoints(data);
        ASSERT_EQ(points.size(), 4u);
        for (size_t index = 0; index < 4; ++index)
            EXPECT_EQ(points[index].isForcedStop(), entry.stops[index]) << index;
    }
}

// Five records but only four distinct times, since two share second 1. The precheck and the
// checked import both refuse it, and the refused import leaves no current activity.
TEST(SuuntoSampleFeeding, LengthCheckNeedsFiveDistinctTimes)
{
    SampleRecords four = recordsAt({0, 1, 1, 2, 3});
    EXPECT_FALSE(SuuntoImport::importPrecheckMovescount2Samples(four));
    TarvikDataImport data;
    EXPECT_FALSE(SuuntoImport::importMovescount2Samples(data, four, 1, true, true));
    EXPECT_EQ(data.currentImportActivity(), nullptr);
    // Without the check the same list is fed.
    EXPECT_TRUE(SuuntoImport::importMovescount2Samples(data, four, 1, true, false));
    // The duplicate second folds, so four points arrive.
    EXPECT_EQ(fedPoints(data).size(), 4u);

    // Five distinct times in reverse order pass the check.
    SampleRecords five = recordsAt({4, 3, 2, 1, 0});
    EXPECT_TRUE(SuuntoImport::importMovescount2Samples(*suuntoImport(), five, 1, true, true));
    // An empty list is refused even with the check off.
    SampleRecords none;
    EXPECT_FALSE(SuuntoImport::importMovescount2Samples(*suuntoImport(), none, 1, true, false));
}
