// Phone activities whose tracks the document's own loader reads from a saved document folder.
#include "ImportTracks.h"
#include "PackageTestSupport.h"

using namespace tarvik::test;

namespace {

class NetworkSyncTracksTest : public PackageTest {};

// Saves two activities and reopens the folder, so the stored copy holds no points. It then feeds
// back a copy with the same id and no track or places, as a phone would send it. The sync must
// load that copy's track at once, derive its start and end places, and put it in place of the
// stored object. Undo must bring the stored object back without listing its id as removed.
TEST_F(NetworkSyncTracksTest, ReceivedActivityLoadsItsTrackAtOnceAndReplacesTheOldCopy)
{
    const auto original = addActivityWithTrack(50);
    const auto other = addActivityWithTrack(20, 710000000.0);
    ASSERT_TRUE(save());
    const auto opened = open();
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->countOfActivities(), 2);
    const auto stored = opened->activityWithId(original->uniqueId());
    ASSERT_TRUE(stored);
    ASSERT_FALSE(stored->track()) << "tracks are read when asked for";

    // The phone's copy: the same id, no track, no place yet.
    const auto received = packageRoundTrip(stored);
    received->setStartLocation(std::nullopt);
    received->setEndLocation(std::nullopt);
    received->setNotes(QStringLiteral("from the phone"));
    ASSERT_FALSE(received->track());
    ASSERT_EQ(received->numberOfTrackPoints(), 50);

    act([&] { opened->addActivitiesFromNetworkSync({received}); });
    ASSERT_TRUE(received->track());
    EXPECT_EQ(received->track()->size(), 50u);
    EXPECT_TRUE(received->hasStartEndLocation());
    // The lookup by the same id now returns the received object itself, not the stored one, and
    // the count stays at two because it was a replacement.
    EXPECT_EQ(opened->activityWithId(original->uniqueId()), received);
    EXPECT_EQ(opened->countOfActivities(), 2);

    undo.undo();
    EXPECT_EQ(opened->activityWithId(original->uniqueId()), stored);
    EXPECT_EQ(opened->countOfActivities(), 2);
    EXPECT_FALSE(opened->removedActivityIds() && opened->removedActivityIds()->contains(original->uniqueId()));
}

} // namespace
