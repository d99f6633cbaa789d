// The map's track manager: clicks on lap markers select the lap, and tearing a segment-info
// marker off the map deletes its segment.
#include "TrackManagerTestSupport.h"

#include "framework/map/QZMapPagingMultilineMetricMarker.h"
#include "framework/map/QZMapTrackAnnotationMarker.h"
#include "framework/map/QZMapTrackMarkerController.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/ui/Event.h"
#include "platform/ui/PoofEffect.h"
#include "src/core/calc/TarvikSegment.h"
#include "src/core/calc/TarvikSegments.h"

#include <algorithm>

namespace {

using tarvik::test::TrackManagerTest;

// Adds helpers for placing lap markers, turning a track index into a map position, and running
// fade-out animations. It also adds a manual clock, so animations advance only through elapse.
class TrackManagerMarkerClicks : public TrackManagerTest {
protected:
    // A metric marker at the coordinate of the track point, listed as one of the track's laps.
    std::shared_ptr<QZMapMultilineMetricMarker> lapMarkerAt(const platform::Ref<Activity>& activity, qint64 trackIndex)
    {
        // Registering the marker under the lap key in markerInfo is what makes the manager treat
        // it as a lap marker.
        const auto& shown = info(activity);
        // A marker is placed by map position, not by track index, so the index is converted first.
        const qint64 position = positionOfPoint(activity, trackIndex);
        auto marker = shown->mapTrackController->addMultilineMetricMarkerAtCoordinate(position, 0.0);
        TrackViewManagementController::addUserMarker(marker, kTrackViewControllerMarkerInfoTypeLapKey, shown->markerInfo);
        return marker;
    }
    // This is the position in the map track of the coordinate for the track index. If that
    // coordinate is not in the map track, the result is the map track's size.
    qint64 positionOfPoint(const platform::Ref<Activity>& activity, qint64 trackIndex) const
    {
        const auto& track = *info(activity)->track;
        const auto found = std::find(track.begin(), track.end(), coordinateOfPoint(activity, trackIndex));
        return qint64(found - track.begin());
    }
    // Removed markers fade out before the track drops them.
    void elapse(double seconds)
    {
        // Four rounds of animation ticks and queue drains follow the clock step, letting the
        // fade-outs finish and the queued removals run.
        clock.advance(seconds);
        for (int turn = 0; turn < 4; ++turn) {
            platform::AnimationFrames::shared().tick();
            platform::MainQueue::drain();
        }
    }
    // True only while the track's marker controller still lists the marker.
    static bool holds(const QZMapTrackController& controller, const std::shared_ptr<QZMarker>& marker)
    {
        const auto& markers = controller.markerController().markers();
        return std::find(markers.begin(), markers.end(), marker) != markers.end();
    }

    // The clock starts at date 0 and moves only when elapse advances it.
    platform::ScopedManualClock clock{platform::Date(0.0)};
};

// Clicking a lap marker replaces the existing selection with that lap, from the previous lap's end
// to its own end. The lap ending at 120 gives 60 to 120, and the lap ending at 60 gives 0 to 60.
TEST_F(TrackManagerMarkerClicks, ClickingALapMarkerSelectsExactlyThatLap)
{
    const auto activity = showTwoLapRun(); // laps end at track indexes 60 and 120
    QZMapTrackController& controller = *info(activity)->mapTrackController;
    // This earlier selection from 2 to 30 shows that a click replaces selections rather than
    // adding one.
    controller.addSelectionWithStartIndex(2, 30);
    const platform::Event click(platform::EventType::LeftMouseUp);

    struct Case {
        qint64 lapEnd;
        qint64 expectedStart;
    };
    // The second case runs with the first case's marker and selection still present, yet exactly
    // one selection must remain.
    for (const Case test : {Case{120, 60}, Case{60, 0}}) {
        const auto marker = lapMarkerAt(activity, test.lapEnd);
        manager->trackControllerDidClickOnMetricsMarker(controller, *marker, coordinateOfPoint(activity, test.lapEnd),
                                                        click);
        ASSERT_EQ(controller.selections().size(), 1u) << test.lapEnd;
        const auto& selection = controller.selections().front();
        // Selection bounds are map positions and are converted back to track indexes for the
        // comparison.
        EXPECT_EQ(trackIndexAt(controller, selection->startIndex()), test.expectedStart) << test.lapEnd;
        EXPECT_EQ(trackIndexAt(controller, selection->endIndex()), test.lapEnd) << test.lapEnd;
    }

    // A marker that is no lap marker selects nothing.
    controller.removeAllSelections();
    // This marker is not registered under the lap key, so clicking it selects nothing.
    const auto other = controller.addMultilineMetricMarkerAtCoordinate(positionOfPoint(activity, 90), 0.0);
    manager->trackControllerDidClickOnMetricsMarker(controller, *other, coordinateOfPoint(activity, 90), click);
    EXPECT_TRUE(controller.selections().empty());
}

// Tearing off a segment-info marker deletes its segment with exactly one removal notification and
// one poof. Both of the segment's markers fade from the map. Tearing off a lap marker changes
// nothing.
TEST_F(TrackManagerMarkerClicks, TearingOffASegmentMarkerDeletesTheSegmentOnce)
{
    const auto activity = showTwoLapRun();
    const auto& shown = info(activity);
    QZMapTrackController& controller = *shown->mapTrackController;
    TarvikSegments& segments = *data->segments();
    const GeoCoordinate start = activity->trackPointWithIndex(10)->coordinate();
    const GeoCoordinate end = activity->trackPointWithIndex(50)->coordinate();
    const auto segment = TarvikSegment::segmentWithName(
        QStringLiteral("Climb"), start, end, GeoMapExtents(start, end), {start, end}, 120.0, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    segments.addSegments({segment});
    const auto match = TarvikSegmentMatchInfo::matchInfoWithSegmentId(segment->uniqueId(), std::nullopt, 10, 50, 40.0, 120.0);
    segments.addMatchInfo(match, *activity);

    // The metrics marker sits at the match's end (50) and the name marker at its start (10). Both
    // carry the match in their user info.
    const qint64 endPosition = positionOfPoint(activity, 50);
    const auto infoMarker = controller.addPagingMultilineMetricMarkerAtCoordinate(endPosition, 0.0);
    infoMarker->setUserInfo(QVariant::fromValue(TarvikSegmentMatchList{match}));
    TrackViewManagementController::addUserMarker(infoMarker, kTrackViewControllerMarkerInfoTypeSegmentInfoKey,
                                                 shown->markerInfo);
    const auto nameMarker =
        controller.addAnnotationMarkerAtCoordinate(positionOfPoint(activity, 10), QStringLiteral("Climb"), {});
    nameMarker->setUserInfo(QVariant::fromValue(TarvikSegmentMatchList{match}));
    TrackViewManagementController::addUserMarker(nameMarker, kTrackViewControllerMarkerInfoTypeSegmentKey,
                                                 shown->markerInfo);

    int removals = 0;
    const auto observation = platform::NotificationCenter::defaultCenter().observe(
        kTarvikSegmentRemovedNotificationName, &segments, [&](const platform::Notification&) { ++removals; });
    // The poof counter is read first, so the test checks only the increase it causes.
    const int poofs = platform::poofEffectCount();
    platform::Event drag(platform::EventType::LeftMouseDragged);
    // The drag event carries a window location for the torn-off marker.
    drag.setLocationInWindow(QPointF(300, 200));

    manager->trackControllerDidTearOffMetrics(controller, *infoMarker, coordinateOfPoint(activity, 50), drag);

    EXPECT_FALSE(segments.segmentById(segment->uniqueId()));
    EXPECT_EQ(removals, 1);
    // The deleting flag is set only during the deletion and is clear once the call returns.
    EXPECT_FALSE(manager->isDeletingSegment());
    // The removed markers fade out first, so a second of animation must pass before they are gone.
    elapse(1.0);
    EXPECT_FALSE(holds(controller, infoMarker));
    EXPECT_FALSE(holds(controller, nameMarker));
    EXPECT_EQ(platform::poofEffectCount(), poofs + 1);

    // A lap marker torn off deletes nothing.
    const auto lap = lapMarkerAt(activity, 60);
    // A torn-off lap marker adds neither a removal notification nor a poof.
    manager->trackControllerDidTearOffMetrics(controller, *lap, coordinateOfPoint(activity, 60), drag);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(platform::poofEffectCount(), poofs + 1);
}

} // namespace
