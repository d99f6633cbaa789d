// The map follows the document's segments as they come and go, and shows activities without a
// track as places, to which the map panel's pin hands its region.
#include "TrackManagerTestSupport.h"

#include "framework/common/AppPreferences.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapExtents.h"
#include "framework/map/QZMapPlace.h"
#include "framework/map/QZMapPlacesController.h"
#include "platform/core/Clock.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/ui/Window.h"
#include "src/charts/TrackViewController.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"

namespace {

using tarvik::test::TrackManagerTest;
using SegmentMarker = TrackViewManagementController::SegmentMarkerClass;

// Lets removals and fades on the map run to their end.
void elapseOnMap(platform::ScopedManualClock& clock, double seconds)
{
    // The clock advances in steps of 0.05 s; each step ticks the animation frames and drains the
    // main queue, so one second takes about twenty steps.
    for (double passed = 0.0; passed < seconds; passed += 0.05) {
        clock.advance(0.05);
        platform::AnimationFrames::shared().tick();
        platform::MainQueue::drain();
    }
}

class TrackManagerSegmentNotices : public TrackManagerTest {
protected:
    // The clock starts at date 0 and only moves inside elapseOnMap, so fades and removals advance
    // only when a test asks.
    platform::ScopedManualClock clock{platform::Date(0.0)};

    platform::Ref<Activity> addShownRun(double bearing)
    {
        // This is a straight run of 60 points along the given bearing; it is added to the document
        // but not shown, which is left to the caller.
        auto activity = tarvik::test::activityWithTrack(tarvik::test::SyntheticTrack().straight(60, 3.0, bearing).build());
        activity->setActivityTypeId(QStringLiteral("Running"));
        data->addActivitiesNotUndoable({activity});
        return activity;
    }
    // A segment with one match on the activity, as a segment made from a selection comes.
    TarvikSegment::Ref segmentMatching(const QString& name, const Activity& activity, qint64 start, qint64 end) const
    {
        const GeoCoordinate somewhere = GeoCoordinate::geoCoordinateWithLatitude(47.0, 8.0, 400.0);
        // The segment's geometry is one fixed point, so only the match info ties it to the
        // activity.
        auto segment = TarvikSegment::segmentWithName(name, somewhere, somewhere, GeoMapExtents(somewhere, somewhere),
                                                      QList<GeoCoordinate>(), std::nullopt, std::nullopt, std::nullopt,
                                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                      std::nullopt, std::nullopt);
        auto match = TarvikSegmentMatchInfo::matchInfoWithSegmentId(segment->uniqueId(), std::nullopt, start, end, 60.0, 180.0);
        match->setActivityId(activity.uniqueId());
        segment->addMatchInfos({match});
        return segment;
    }
    // The track indexes coloured as a segment.
    QList<qint64> segmentColoured(const platform::Ref<Activity>& activity) const
    {
        QList<qint64> indexes;
        // The result holds the track indexes, in map order, of coordinates carrying a secondary
        // decoration colour.
        for (const auto& coordinate : *info(activity)->track)
            if (coordinate->secondaryDecorationColor())
                indexes << TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(*coordinate);
        return indexes;
    }
    bool hasSegmentMarkers(const platform::Ref<Activity>& activity, const QString& segmentId) const
    {
        QZMapTrackController& track = *info(activity)->mapTrackController;
        // The Info and Name markers should come and go together; a mismatch fails the EXPECT_EQ,
        // and the result is true only when both exist.
        const bool metrics = manager->segmentMarkerOfClass(SegmentMarker::Info, segmentId, track) != nullptr;
        const bool name = manager->segmentMarkerOfClass(SegmentMarker::Name, segmentId, track) != nullptr;
        EXPECT_EQ(metrics, name) << segmentId.toStdString();
        return metrics && name;
    }
    // Both ends are included, so range(10, 29) gives twenty indexes.
    static QList<qint64> range(qint64 from, qint64 to)
    {
        QList<qint64> indexes;
        for (qint64 index = from; index <= to; ++index)
            indexes << index;
        return indexes;
    }
};

TEST_F(TrackManagerSegmentNotices, AddedAndRemovedSegmentsRedecorateAndMarkOnlyTheTracksTheyMatch)
{
    // Segments are only coloured and marked on the map with this setting on.
    variableConfiguration->defaultConfiguration()->trackConfiguration()->setShowSegments(true);
    const auto run = addShownRun(0.0);
    const auto other = addShownRun(90.0);
    manager->showActivities({run, other}, {});
    TarvikSegments& segments = *data->segments();

    const auto hill = segmentMatching(QStringLiteral("Hill"), *run, 10, 30);
    segments.addSegments(TarvikSegments::ItemList{hill});
    // A match from 10 to 30 colours indexes 10 through 29, so the match end itself is not
    // coloured.
    EXPECT_EQ(segmentColoured(run), range(10, 29));
    EXPECT_TRUE(hasSegmentMarkers(run, hill->uniqueId()));
    EXPECT_TRUE(segmentColoured(other).isEmpty());
    EXPECT_FALSE(hasSegmentMarkers(other, hill->uniqueId()));

    // While the map edits, segments coming and going leave it alone.
    view->setEditing(true);
    const auto bridge = segmentMatching(QStringLiteral("Bridge"), *other, 40, 50);
    segments.addSegments(TarvikSegments::ItemList{bridge});
    segments.removeSegmentWithId(hill->uniqueId());
    view->setEditing(false);
    EXPECT_TRUE(segmentColoured(other).isEmpty());
    EXPECT_FALSE(hasSegmentMarkers(other, bridge->uniqueId()));
    EXPECT_TRUE(hasSegmentMarkers(run, hill->uniqueId()));

    // Removed with the map not editing: its markers and colours go.
    const auto ford = segmentMatching(QStringLiteral("Ford"), *run, 35, 45);
    segments.addSegments(TarvikSegments::ItemList{ford});
    EXPECT_TRUE(hasSegmentMarkers(run, ford->uniqueId()));
    segments.removeSegmentWithId(ford->uniqueId());
    // Removal fades the markers out, so a second of map time passes before they are checked.
    elapseOnMap(clock, 1.0);
    EXPECT_FALSE(hasSegmentMarkers(run, ford->uniqueId()));
    // Hill's match went with it while the map was editing; the redone colours know that too.
    EXPECT_TRUE(segmentColoured(run).isEmpty());
}

class TrackManagerPlaces : public TrackManagerTest {
protected:
    void SetUp() override
    {
        TrackManagerTest::SetUp();
        // With the zoom animation off, the map's extents are final as soon as the places are
        // shown.
        view->preferences()->setAnimateZoomToPlaces(false);
    }
    platform::Ref<Activity> trackless(const QString& location, std::optional<GeoCoordinate> start)
    {
        // The activity has no track, so only its location text and optional start location can put
        // it on the map.
        auto activity = std::make_shared<Activity>();
        activity->setActivityTypeId(QStringLiteral("Running"));
        activity->setLocation(location);
        activity->setStartLocation(start);
        data->addActivitiesNotUndoable({activity});
        return activity;
    }
    std::vector<QZMapPlaceRef> places() const { return view->controller()->placesController().allPlaces(); }
    static const void* activityOf(const QZMapPlace& place)
    {
        // The pointer is taken only when the place's represented object holds a shared_ptr<void>;
        // any other alternative gives null.
        const auto* object = std::get_if<std::shared_ptr<void>>(&place.representedObject());
        return object ? object->get() : nullptr;
    }
};

TEST_F(TrackManagerPlaces, ActivitiesWithAStartLocationArePlacesThere)
{
    const auto riverside = trackless(QStringLiteral("Riverside"), GeoCoordinate::geoCoordinateWithLatitude(47.37, 8.54, 0.0));
    const auto coast = trackless(QStringLiteral("Coast"), GeoCoordinate::geoCoordinateWithLatitude(43.30, 5.37, 0.0));
    const auto nowhere = trackless(QStringLiteral("Gym"), std::nullopt);
    // Without a start location the manager gives no place.
    EXPECT_EQ(manager->placeForActivity(nowhere, false), nullptr);

    manager->showPlacesForActivities({riverside, nowhere, coast}, true, false);
    // Of the three activities only the two with a start location become places; each place is
    // labelled with the location text and coloured by the Running type's colour.
    ASSERT_EQ(places().size(), 2u);
    for (const QZMapPlaceRef& place : places()) {
        const bool isRiverside = activityOf(*place) == riverside.get();
        EXPECT_TRUE(isRiverside || activityOf(*place) == coast.get());
        EXPECT_EQ(place->label(), isRiverside ? QStringLiteral("Riverside") : QStringLiteral("Coast"));
        EXPECT_EQ(place->color(), data->activityTypeStore()->colorForId(QStringLiteral("Running")));
        EXPECT_NEAR(place->coordinate()->latitude(), isRiverside ? 47.37 : 43.30, 1e-9);
    }
    // Forced, the map zooms to show both.
    const Ref<QZMapExtents> shown = view->controller()->map().extents();
    ASSERT_TRUE(shown);
    for (const double latitude : {47.37, 43.30})
        EXPECT_TRUE(shown->containsCoordinate(QZMapCoordinate(latitude, latitude > 45 ? 8.54 : 5.37))) << latitude;

    // Without one start location among them, every place goes.
    manager->showPlacesForActivities({nowhere}, false, true);
    EXPECT_TRUE(places().empty());
}

TEST_F(TrackManagerPlaces, ThePinGivesItsRegionToEveryActivityOfThePlacesView)
{
    platform::ScopedManualClock clock(platform::Date(700000000.0));
    const auto first = trackless(QStringLiteral("Hall"), GeoCoordinate::geoCoordinateWithLatitude(52.52, 13.40, 0.0));
    const auto second = trackless(QStringLiteral("Park"), std::nullopt);
    // The fixture's manager is dropped, and the panel is built over the same configuration,
    // segments, type store and preferences.
    manager.reset();
    TrackViewController panel(nullptr, variableConfiguration, nullptr, data->segments(), data->activityTypeStore(),
                              data->preferencesRef());
    // The window and frame give the panel's map a 900 by 600 size.
    platform::Window window(QRectF(0, 0, 900, 600));
    panel.view()->setFrame(window.contentView()->bounds());
    window.contentView()->addSubview(panel.view());
    panel.mapView()->preferences()->setTileLoadingDisabled(true);
    panel.mapView()->preferences()->setAnimateZoomToPlaces(false);
    panel.showPlacesForActivities({first, second}, true);

    const auto munich = QZMapCoordinate::mapCoordinateWithLatitude(48.1372, 11.5756);
    // Clicking the places with a pin at Munich hands its region and start location to both
    // activities, including Park, which had none; two seconds of map time let that work finish.
    panel.mapControllerDidClickOnPlacesRepresentingObjects(*panel.mapView()->controller(), {munich});
    elapseOnMap(clock, 2.0);
    for (const auto& activity : {first, second}) {
        EXPECT_EQ(activity->regionInfoCountryCode(), QStringLiteral("DEU"));
        EXPECT_EQ(activity->regionInfoCity(), QString::fromUtf8("München"));
        ASSERT_TRUE(activity->startLocation());
        EXPECT_NEAR(activity->startLocation()->latitude(), 48.1372, 1e-9);
    }
    // Both are places at the pin now, and the map shows them.
    const auto& shown = panel.mapView()->controller()->placesController().allPlaces();
    // Park, now with a start location, becomes a place too, so both places stand at the pin's
    // longitude.
    EXPECT_EQ(shown.size(), 2u);
    for (const QZMapPlaceRef& place : shown)
        EXPECT_NEAR(place->coordinate()->longitude(), 11.5756, 1e-9);
    EXPECT_TRUE(panel.mapView()->controller()->map().extents()->containsCoordinate(*munich));
}

} // namespace
