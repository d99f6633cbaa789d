// Split, join and merge over activities read from real recordings.
#include "src/import/GarminFitImport.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"
#include "tests/support/TestData.h"

#include "src/core/data/TarvikData.h"

#include <gtest/gtest.h>

using tarvik::test::readSample;

namespace {

// The activity of one sample file, added to the document as an import would add it.
platform::Ref<Activity> addSample(TarvikData& document, const QString& name)
{
    // Returns null unless the reader accepts the bytes and yields exactly one activity.
    TarvikDataImport read;
    const QByteArray bytes = readSample(QStringLiteral("same-activity/") + name);
    const bool accepted = name.endsWith(QStringLiteral(".fit")) ? importFitData(read, bytes)
                                                                : XMLImport::importXMLData(read, bytes);
    if (!accepted || read.data().countOfActivities() != 1)
        return nullptr;
    // The activity is taken from the reading data before that data is added to the document. The
    // file name, not a digest, is recorded as its import hash so that the merge can be checked by
    // name.
    const platform::Ref<Activity> activity = read.data().activities().first();
    activity->addImportFileHash(name.toUtf8());
    document.addTarvikData(read.data(), false);
    return activity;
}

// A point without a time stamp gives -1, so the list always has one entry per track point.
QList<double> timeStampsOfRecording(const Activity& activity)
{
    QList<double> stamps;
    for (const TrackPoint& point : *activity.track())
        stamps << (point.timeStamp() ? point.timeStamp()->timeIntervalSinceReferenceDate() : -1.0);
    return stamps;
}

} // namespace

TEST(RecordedActivityCloning, SplitJoinAndMergeOfRealRecordingsKeepEveryPointAndLeaveTheSourcesAlone)
{
    TARVIK_REQUIRE_SAMPLES();
    auto document = TarvikData::makeNew();
    const auto ride = addSample(*document, QStringLiteral("4801048867.fit"));
    const auto sameRideAsGPX = addSample(*document, QStringLiteral("4801048867_strava.gpx"));
    const auto other = addSample(*document, QStringLiteral("4078723797.fit"));
    ASSERT_TRUE(ride && sameRideAsGPX && other);
    const QList<double> rideStamps = timeStampsOfRecording(*ride);
    const qsizetype points = rideStamps.size();
    // The FIT recording holds 5159 points, so the split below falls at index 2579.
    ASSERT_EQ(points, 5159);

    const TarvikData::ActivityList halves = document->createActivitiesBySplittingActivity(*ride, points / 2);
    ASSERT_EQ(halves.size(), 2);
    // The point at the split ends the first half and also starts the second, hence one point more
    // than the source.
    EXPECT_EQ(halves[0]->numberOfTrackPoints() + halves[1]->numberOfTrackPoints(), points + 1);
    // The halves' distances must add up to the ride's distance within 2%.
    EXPECT_NEAR(halves[0]->distance().value_or(0) + halves[1]->distance().value_or(0), ride->distance().value_or(0),
                ride->distance().value_or(0) * 0.02);
    // The second half starts at the time of the split point.
    EXPECT_EQ(halves[1]->date()->timeIntervalSinceReferenceDate(), rideStamps.at(points / 2));

    // `other` has selection index 0, so it is the first selected and becomes the base of the join:
    // the joined date is its date.
    ride->setSelectionOrderIndex(1);
    other->setSelectionOrderIndex(0);
    const auto joined = document->createActivityByJoiningActivities({ride, other});
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->numberOfTrackPoints(), points + other->numberOfTrackPoints());
    EXPECT_EQ(joined->date(), other->date()) << "the first selected is the base";
    const QList<double> joinedStamps = timeStampsOfRecording(*joined);
    // Sorted time stamps show that the tracks were put in time order, not in list order.
    EXPECT_TRUE(std::is_sorted(joinedStamps.begin(), joinedStamps.end()));

    // The FIT and GPX copies of the same ride merge into one activity that keeps the file names of
    // both.
    const auto merged = document->createActivityByMergingActivities({ride, sameRideAsGPX});
    ASSERT_TRUE(merged);
    EXPECT_GE(merged->numberOfTrackPoints(), points);
    EXPECT_TRUE(merged->hasTrackDataCoordinatesInformation());
    ASSERT_TRUE(merged->importFileHashes());
    EXPECT_TRUE(merged->importFileHashes()->contains("4801048867.fit"));
    EXPECT_TRUE(merged->importFileHashes()->contains("4801048867_strava.gpx"));

    // None of the operations changed the source ride's points.
    EXPECT_EQ(timeStampsOfRecording(*ride), rideStamps);
    // Three samples, two halves, one joined and one merged activity make 7, so each create call
    // added its results to the document.
    EXPECT_EQ(document->countOfActivities(), 3 + 2 + 1 + 1);
}
