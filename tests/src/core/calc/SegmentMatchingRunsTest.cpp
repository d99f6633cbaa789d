// The store's matching runs: segments made from a track range, matching an added activity at
// once, and the box tests that narrow the work.

#include "CalcTestSupport.h"

#include "src/core/calc/TarvikSegments.h"

#include "platform/core/UndoManager.h"

using tarvik::test::SyntheticTrack;

namespace {

platform::Ref<Activity> rideNorth(double seconds, double bearing = 0.0)
{
    // A straight ride at 10 m/s with one point a second, heading north unless another bearing is
    // given; its extents are recomputed for the box tests.
    auto activity = tarvik::test::activityWithTrack(SyntheticTrack().straight(seconds, 10.0, bearing).build());
    activity->recalculateExtentsAndStartEndLocation();
    return activity;
}

} // namespace

TEST(SegmentFromTrackRange, KeepsEveryTenthValidCoordinateAndTheEnd)
{
    const auto activity = rideNorth(24);
    // A 24 s ride gives indexes 0-24. The shape keeps every tenth point, 0, 10 and 20, plus the
    // end, 24, and the distance is 24 × 10 = 240 m.
    const auto segment = TarvikSegments::makeSegmentForActivity(*activity, 0, 24, false);
    ASSERT_TRUE(segment);
    const Track& track = *activity->track();
    EXPECT_EQ(segment->track(), (QList<GeoCoordinate>{track[0].coordinate(), track[10].coordinate(),
                                                      track[20].coordinate(), track[24].coordinate()}));
    EXPECT_EQ(segment->startLocation(), track[0].coordinate());
    EXPECT_EQ(segment->endLocation(), track[24].coordinate());
    EXPECT_NEAR(*segment->distance(), 240.0, 0.1);
    EXPECT_FALSE(segment->name());
    EXPECT_FALSE(segment->stravaId());
    EXPECT_LE(*segment->descent(), 0.0);
    EXPECT_TRUE(segment->extents().containsExtents(GeoMapExtents::geoMapExtentsWithTrack(track)));

    bool canMake = true;
    // With true, the call returns no segment; canMake stays true for the range 0-24 but is set
    // false for each range of a single index.
    EXPECT_FALSE(TarvikSegments::makeSegmentForActivity(*activity, 0, 24, true, &canMake));
    EXPECT_TRUE(canMake);
    for (qint64 index : {0, 7, 24}) {
        canMake = true;
        TarvikSegments::makeSegmentForActivity(*activity, index, index, true, &canMake);
        EXPECT_FALSE(canMake) << index;
    }
    // Ranges beyond the track make nothing.
    EXPECT_FALSE(TarvikSegments::makeSegmentForActivity(*activity, 10, 40, false));
    EXPECT_FALSE(TarvikSegments::makeSegmentForActivity(*activity, 20, 10, false));

    // Points without position are left out of the shape.
    Track gappy = track;
    // Index 10 loses its position, so the shape keeps 0, 20 and 24.
    gappy[10].coordinate() = GeoCoordinate();
    const auto withGap = tarvik::test::activityWithTrack(gappy);
    EXPECT_EQ(TarvikSegments::makeSegmentForActivity(*withGap, 0, 24, false)->track().size(), 3);
}

TEST(SegmentMatchingRuns, AnAddedActivityIsMatchedAtOnceAndUndoneWithItsAddition)
{
    const auto model = rideNorth(300);
    const auto segment = TarvikSegments::makeSegmentForActivity(*model, 50, 250, false);
    const auto elsewhere = TarvikSegments::makeSegmentForActivity(*rideNorth(300, 90.0), 50, 250, false);
    auto store = std::make_shared<TarvikSegments>();
    platform::UndoManager undo;
    undo.setGroupsByEvent(false);
    store->setUndoManager(&undo);
    store->addSegments({segment, elsewhere});
    store->startObservingData();
    // Segments are added before observation starts and undo is cleared, so the only undoable step
    // left is the match made below.
    undo.removeAllActions();

    const auto ride = tarvik::test::activityWithTrack(
        SyntheticTrack().straight(300, 10.0).heartrate(tarvik::test::constant(150)).build());
    ride->recalculateExtentsAndStartEndLocation();
    // Matching inside an undo group makes the new match a single undo step.
    undo.beginUndoGrouping();
    store->updateSegmentsForActivity(*ride, ride->track(), nullptr);
    undo.endUndoGrouping();
    const TarvikSegmentMatchList matches = store->matchInfosForActivity(*ride);
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0]->segmentId(), segment->uniqueId());
    EXPECT_EQ(matches[0]->activityId(), ride->uniqueId());
    EXPECT_EQ(matches[0]->startIndex(), 50);
    EXPECT_EQ(matches[0]->endIndex(), 250);
    EXPECT_EQ(matches[0]->rank(), 1);
    // The segment made from an eastbound ride is not matched by this northbound ride.
    EXPECT_TRUE(elsewhere->matches().isEmpty());

    // Undoing removes the match from both the segment and the store's per-activity list.
    undo.undo();
    EXPECT_TRUE(segment->matches().isEmpty());
    EXPECT_TRUE(store->matchInfosForActivity(*ride).isEmpty());
}

TEST(SegmentMatchingRuns, BoxesNarrowSegmentsAndCandidateActivities)
{
    const auto model = rideNorth(300);
    const auto inside = TarvikSegments::makeSegmentForActivity(*model, 50, 250, false);
    const auto east = TarvikSegments::makeSegmentForActivity(*rideNorth(300, 90.0), 100, 250, false);
    auto store = std::make_shared<TarvikSegments>();
    store->addSegments({inside, east});
    // Only the northbound segment lies inside the model's box.
    EXPECT_EQ(store->segmentsInsideExtents(model->extents()), TarvikSegments::ItemList{inside});

    const auto withoutPositions = tarvik::test::activityWithTrack(Track(3));
    const auto southward = rideNorth(300, 180.0);
    const QList<platform::Ref<Activity>> activities{southward, withoutPositions, model};
    // Southward runs from the origin away from the segment, and the activity without positions has
    // no box, so only model remains. Passing model as the third argument leaves it out as well.
    EXPECT_EQ(TarvikSegments::activitiesPossiblyContainingSegments({inside}, activities, nullptr),
              (QList<platform::Ref<Activity>>{model}));
    EXPECT_TRUE(TarvikSegments::activitiesPossiblyContainingSegments({inside}, activities, model.get()).isEmpty());

    // The check: a box hit whose track test fails is dropped.
    const QList<SegmentGeometry> tested{inside->geometry(), east->geometry()};
    // The model covers only the northbound geometry of the two.
    EXPECT_EQ(TarvikSegments::filteredSegmentsCoveredByActivity(*model, model->track(), tested).size(), 1);
    const auto wide = tarvik::test::activityWithTrack(
        SyntheticTrack().straight(100, 10.0).straight(30, 10.0, 90.0).straight(30, 10.0, 270.0).straight(200, 10.0).build());
    wide->recalculateExtentsAndStartEndLocation();
    EXPECT_TRUE(TarvikSegments::filteredSegmentsCoveredByActivity(*wide, wide->track(), {inside->geometry()}).isEmpty());
}
