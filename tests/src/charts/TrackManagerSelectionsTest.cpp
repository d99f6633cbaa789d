// Selections set on the map track from outside (the chart, through the selection coordinator)
// and the texts the manager gives the map for its metric markers and selections, on a track
// whose map positions differ from its track indexes.
#include "TrackManagerTestSupport.h"

#include "framework/map/QZMapController.h"
#include "framework/map/QZMapMultilineMetricMarker.h"
#include "framework/map/QZMapPagingMultilineMetricMarker.h"
#include "src/charts/TarvikQuickMetricsController.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"

namespace {

using tarvik::test::TrackManagerTest;

constexpr qint64 kNoPosition = TrackViewManagementPointIndexInfo::kNotFound;

class TrackManagerSelections : public TrackManagerTest {
protected:
    // 61 points of a run in two laps: stops at 5…7 (one coordinate, at 5), no position at 12,
    // at the first lap's end (30, its marker moves to 31) and in the tail 58…60.
    // Map positions: 0…5 are indexes 0…5, 6…9 are 8…11, 10 is 13.
    platform::Ref<Activity> showGappedRun()
    {
        Track track = tarvik::test::SyntheticTrack()
                          .straight(30, 3.0)
                          .splitPoint()
                          .straight(30, 3.2)
                          .heartrate(tarvik::test::linear(120.0, 0.5))
                          .build();
        for (qsizetype index : {5, 6, 7})
            track[size_t(index)].setIsStop(true);
        for (qsizetype index : {12, 30, 58, 59, 60})
            track[size_t(index)].coordinate() = GeoCoordinate();
        auto activity = tarvik::test::activityWithTrack(std::move(track));
        activity->setActivityTypeId(QStringLiteral("Running"));
        activity->setSelectionOrderIndex(0);
        data->addActivitiesNotUndoable({activity});
        manager->showActivities({activity}, {});
        return activity;
    }
    TarvikDocumentTrackPreferences& trackSettings() const
    {
        return *variableConfiguration->defaultConfiguration()->trackConfiguration();
    }
    // The rows a metrics controller of its own gives for the activity.
    static TarvikQuickMetricsController expectedMetrics(const platform::Ref<Activity>& activity)
    {
        TarvikQuickMetricsController metrics(nullptr);
        metrics.setActivity(activity);
        return metrics;
    }
    std::shared_ptr<QZMapMultilineMetricMarker> markerAtTrackIndex(const platform::Ref<Activity>& activity,
                                                                   const QString& type, qint64 trackIndex) const
    {
        for (const auto& marker : info(activity)->markerInfo[type]) {
            auto metric = std::dynamic_pointer_cast<QZMapMultilineMetricMarker>(marker);
            if (metric
                && TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(*metric->coordinate())
                       == trackIndex)
                return metric;
        }
        return nullptr;
    }
};

TEST_F(TrackManagerSelections, ChartSelectionsMapOntoTheTrackAndUnmappableOnesChangeNothing)
{
    const auto activity = showGappedRun();
    QZMapTrackController& mapTrack = *info(activity)->mapTrackController;
    const auto identifier = std::make_shared<int>(1);
    struct Case {
        qint64 from, to;
        // Track indexes of the selection's start and end coordinates; none when nothing is selected.
        qint64 start, end;
    };
    const Case cases[] = {
        {2, 9, 2, 9},
        {6, 12, 8, 13},   // points without a coordinate of their own: the next coordinate
        {9, 2, 9, 2},     // made backwards: keeps its direction
        {40, 60, 40, 57}, // into the tail without positions: ends at the last coordinate
        {58, 60, kNoPosition, kNoPosition},
        {200, 300, kNoPosition, kNoPosition},
    };
    for (const Case& c : cases) {
        mapTrack.removeAllSelections();
        manager->addOrUpdateSelectionWithId(identifier, c.from, c.to, activity.get());
        const auto selection = mapTrack.selectionByIdentifier(identifier);
        if (c.start == kNoPosition) {
            EXPECT_FALSE(mapTrack.haveSelections()) << c.from << "…" << c.to;
            continue;
        }
        ASSERT_TRUE(selection) << c.from << "…" << c.to;
        EXPECT_EQ(trackIndexAt(mapTrack, selection->startIndex()), c.start) << c.from << "…" << c.to;
        EXPECT_EQ(trackIndexAt(mapTrack, selection->endIndex()), c.end) << c.from << "…" << c.to;
    }

    // An editing map takes no selections from outside.
    view->setEditing(true);
    manager->addOrUpdateSelectionWithId(identifier, 2, 4, activity.get());
    EXPECT_FALSE(mapTrack.haveSelections());
    view->setEditing(false);

    // The same identifier moves its selection; the map's current selection reports track indexes.
    manager->addOrUpdateSelectionWithId(identifier, 2, 9, activity.get());
    manager->addOrUpdateSelectionWithId(identifier, 20, 25, activity.get());
    ASSERT_EQ(mapTrack.selections().size(), 1u);
    qint64 start = -1, end = -1;
    EXPECT_EQ(manager->currentSelectionBoundaries(&start, &end), activity);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(qint64(20), qint64(25)));

    // Another activity's selection changes nothing; removal goes by identifier.
    const auto hidden = tarvik::test::activityWithTrack(tarvik::test::SyntheticTrack().straight(20, 3.0).build());
    manager->addOrUpdateSelectionWithId(std::make_shared<int>(2), 1, 5, hidden.get());
    EXPECT_EQ(mapTrack.selections().size(), 1u);
    manager->removeSelectionsWithIds({identifier}, activity.get());
    EXPECT_FALSE(mapTrack.haveSelections());
    EXPECT_EQ(manager->currentSelectionBoundaries(&start, &end), nullptr);
}

TEST_F(TrackManagerSelections, MarkerAndSelectionTextsComeFromTheTrackIndexesTheyStandFor)
{
    trackSettings().setShowSplitMarkers(true);
    trackSettings().setShowMyMarkers(true);
    trackSettings().setShowSegments(true);
    const auto activity = showGappedRun();
    // A segment matched twice: its metrics marker pages through both matches.
    TarvikSegments& segments = *data->segments();
    const GeoCoordinate somewhere = GeoCoordinate::geoCoordinateWithLatitude(47.0, 8.0, 400.0);
    const auto hill = TarvikSegment::segmentWithName(QStringLiteral("Hill"), somewhere, somewhere,
                                                     GeoMapExtents(somewhere, somewhere), QList<GeoCoordinate>(),
                                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    segments.addSegments(TarvikSegments::ItemList{hill});
    const auto firstMatch = TarvikSegmentMatchInfo::matchInfoWithSegmentId(hill->uniqueId(), std::nullopt, 2, 20, 60.0, 180.0);
    const auto secondMatch = TarvikSegmentMatchInfo::matchInfoWithSegmentId(hill->uniqueId(), std::nullopt, 33, 50, 50.0, 170.0);
    segments.addMatchInfos({firstMatch, secondMatch}, activity->uniqueId());
    manager->resetTrackMarkers();

    QZMapTrackController& mapTrack = *info(activity)->mapTrackController;
    TarvikQuickMetricsController expected = expectedMetrics(activity);
    const auto metricsOf = [&](const std::shared_ptr<QZMapMultilineMetricMarker>& marker) {
        EXPECT_TRUE(marker);
        return marker ? manager->trackControllerNeedsMetricsForMarker(mapTrack, *marker, marker->coordinate())
                      : std::nullopt;
    };

    // Running counts in pace. The first lap's marker stands on 31 for the split point at 30.
    const auto firstLap = markerAtTrackIndex(activity, kTrackViewControllerMarkerInfoTypeLapKey, 31);
    EXPECT_EQ(metricsOf(firstLap), expected.lapMetricsAtIndex(30, false, true));
    EXPECT_NE(metricsOf(firstLap), expected.lapMetricsAtIndex(31, false, true));
    const auto lastLap = markerAtTrackIndex(activity, kTrackViewControllerMarkerInfoTypeLapKey, 57);
    EXPECT_EQ(metricsOf(lastLap), expected.lapMetricsAtIndex(57, false, true));
    trackSettings().setAbsoluteSplitMetrics(true);
    EXPECT_EQ(metricsOf(markerAtTrackIndex(activity, kTrackViewControllerMarkerInfoTypeLapKey, 57)),
              expected.lapMetricsAtIndex(57, true, true));

    // The segment's metrics marker: the match on its current page.
    const auto segmentMarker = std::dynamic_pointer_cast<QZMapPagingMultilineMetricMarker>(
        markerAtTrackIndex(activity, kTrackViewControllerMarkerInfoTypeSegmentInfoKey, 20));
    ASSERT_TRUE(segmentMarker);
    for (const qint64 page : {0, 1}) {
        segmentMarker->setCurrentPageIndex(page);
        const auto& match = page == 0 ? firstMatch : secondMatch;
        expected.setMatchInfo(match);
        const QZMarkerMetrics segmentTexts = expected.segmentQuickMetricsFromIndex(match->startIndex(), match->endIndex(), true);
        expected.setMatchInfo(nullptr);
        EXPECT_EQ(metricsOf(segmentMarker), segmentTexts) << "page " << page;
    }
    // Any other metric marker: the single point it stands on.
    const auto pointMarker = mapTrack.addMultilineMetricMarkerAtCoordinate(6, 0.0);
    EXPECT_EQ(metricsOf(pointMarker), expected.quickMetricsFromIndex(8, 8, true));

    // A selection over positions 4…8 covers track indexes 4…10; one past the end has no text.
    const auto selection = mapTrack.addSelectionWithStartIndex(4, 8);
    EXPECT_EQ(manager->trackControllerNeedsMetricsForSelection(mapTrack, selection),
              expected.quickMetricsFromIndex(4, 10, true));
    const auto outside = QZMapTrackSelection::mapTrackSelectionWithStartIndex(4, qint64(info(activity)->track->size()));
    EXPECT_FALSE(manager->trackControllerNeedsMetricsForSelection(mapTrack, outside));

    // A map track the manager did not add gets no texts and the first track's placeholder.
    auto plain = std::make_shared<QZMapExtents::Track>(*info(activity)->track);
    QZMapTrackController& foreign = *view->controller()->addTrack(plain, false, nullptr, nullptr, nullptr, true);
    EXPECT_FALSE(manager->trackControllerNeedsMetricsForSelection(foreign, selection));
    EXPECT_FALSE(manager->trackControllerNeedsMetricsForMarker(foreign, *pointMarker, pointMarker->coordinate()));
    EXPECT_EQ(manager->trackControllerNeedsPlaceholderText(foreign), QStringLiteral("Track 1"));
    activity->setSelectionOrderIndex(2);
    EXPECT_EQ(manager->trackControllerNeedsPlaceholderText(mapTrack), QStringLiteral("Track 3"));
}

} // namespace
