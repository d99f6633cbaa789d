// The track manager over a map view: tracks shown and removed, colours, lap highlights and the
// markers of one track.

#include "fixtures/SyntheticTrack.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/drawing/ChartColors.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapMultilineMetricMarker.h"
#include "framework/map/QZMapPagingMultilineMetricMarker.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackAnnotationMarker.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "src/charts/TrackViewManagementController.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/ModelRegistration.h"
#include "platform/core/Localization.h"

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

namespace {

using namespace tarvik::test;

// A flattened view of one marker: its markerInfo type key, the track index of its coordinate, and
// its label (empty for metric markers). The defaulted equality lets whole vectors be compared.
struct MarkerRow {
    QString type;
    qint64 trackIndex;
    QString label;
    bool operator==(const MarkerRow&) const = default;
};

// Prints a row as type, index and quoted label, so gtest failure messages show readable rows.
std::ostream& operator<<(std::ostream& stream, const MarkerRow& row)
{
    return stream << row.type.toStdString() << " " << row.trackIndex << " '" << row.label.toStdString() << "'";
}

// Registers classes and coding, installs the calculations, and pins two shared app preferences. It
// also builds empty data and a 900 by 600 map view. Every marker kind starts switched off, so each
// test enables only the kinds it checks.
class TrackManagerMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        AppPreferences& app = AppPreferences::sharedPreferences();
        // AppPreferences is shared between tests, so the unit and zoom values are saved here and
        // restored in TearDown.
        m_savedUnits = app.unitOptions();
        m_savedZoomToSelection = app.mapZoomToSelectedActivity();
        // Units are pinned so that labels such as the peak altitudes are formatted the same,
        // whatever the preferences held before.
        app.setUnitOptions(1982);
        app.setMapZoomToSelectedActivity(false);
        data = TarvikData::makeNew();
        variableConfiguration = std::make_shared<TarvikDocumentVariableConfiguration>();
        view = std::make_unique<QZMapView>(QRectF(0, 0, 900, 600));
        // Tile loading is turned off, so the view loads no map tiles during the tests.
        view->preferences()->setTileLoadingDisabled(true);
        TarvikDocumentTrackPreferences& prefs = trackPreferences();
        // With decoration at 0 and every marker kind off, marker lists hold only what a test
        // switches on.
        prefs.setDecoration(0);
        prefs.setShowSplitMarkers(false);
        prefs.setShowMyMarkers(false);
        prefs.setShowStops(false);
        prefs.setShowPeaks(false);
        prefs.setShowSegments(false);
    }
    void TearDown() override
    {
        // The manager was given a raw pointer to the view in makeManager, so it is destroyed
        // first, while that view still exists.
        manager.reset();
        view.reset();
        AppPreferences& app = AppPreferences::sharedPreferences();
        app.setUnitOptions(m_savedUnits);
        app.setMapZoomToSelectedActivity(m_savedZoomToSelection);
        // This removes the calculations that SetUp installed.
        ActivityServices::installCalculations(nullptr);
    }

    // This is the same configuration object that is handed to the manager. Changes made through it
    // are therefore read by the manager.
    TarvikDocumentTrackPreferences& trackPreferences() const
    {
        return *variableConfiguration->defaultConfiguration()->trackConfiguration();
    }

    // Wraps the track in a running activity with the given selection order and adds it to the data
    // without undo. The colour test depends on this selection order.
    platform::Ref<Activity> addActivity(Track track, qint64 selectionOrder)
    {
        auto activity = activityWithTrack(std::move(track));
        activity->setActivityTypeId(QStringLiteral("Running"));
        activity->setSelectionOrderIndex(selectionOrder);
        data->addActivitiesNotUndoable({activity});
        return activity;
    }

    // Builds the manager from the fixture's configuration, segments and type store, passes null
    // for its other two arguments, and attaches the view. Tests that need marker preferences set
    // them before calling this.
    TrackViewManagementController& makeManager()
    {
        manager = std::make_unique<TrackViewManagementController>(nullptr, variableConfiguration, nullptr,
                                                                  data->segments(), data->activityTypeStore());
        manager->setMapView(view.get());
        return *manager;
    }

    // Records a test failure when the activity has no shown info.
    QZMapTrackController& mapTrackOf(const platform::Ref<Activity>& activity) const
    {
        const auto info = manager->infoForActivity(activity.get());
        EXPECT_TRUE(info);
        return *info->mapTrackController;
    }

    // Walks every type in markerInfo and turns annotation markers and multiline metric markers
    // into rows. Other marker kinds are skipped. The order of the rows follows markerInfo, so
    // callers sort before comparing.
    std::vector<MarkerRow> markerRows(const platform::Ref<Activity>& activity) const
    {
        std::vector<MarkerRow> rows;
        const auto info = manager->infoForActivity(activity.get());
        for (const auto& [type, markers] : info->markerInfo) {
            for (const auto& marker : markers) {
                if (auto annotation = std::dynamic_pointer_cast<QZMapTrackAnnotationMarker>(marker)) {
                    // The index is read from the coordinate's represented object, so it is a track
                    // index rather than a position in the map track.
                    rows.push_back({type, TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(
                                              *annotation->coordinate()),
                                    annotation->markerText()});
                } else if (auto metric = std::dynamic_pointer_cast<QZMapMultilineMetricMarker>(marker)) {
                    rows.push_back({type, TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(
                                              *metric->coordinate()),
                                    QString()});
                }
            }
        }
        return rows;
    }

    TarvikData::Ref data;
    TarvikDocumentVariableConfiguration::Ref variableConfiguration;
    std::unique_ptr<QZMapView> view;
    std::unique_ptr<TrackViewManagementController> manager;

private:
    // These hold the preference values found before SetUp and are written back in TearDown.
    qint64 m_savedUnits = 0;
    bool m_savedZoomToSelection = true;
};

// A straight run of one point per second, counting both ends, so 11 s gives the 12 points that
// MarkersOfOneTrack asserts.
Track runTrack(double seconds = 60.0)
{
    return SyntheticTrack().straight(seconds, 3.0).altitude(linear(100.0, 0.5)).build();
}

// With no map-info service configured, a map sends no usage report, map-URL request or tile count.
TEST_F(TrackManagerMapTest, AMapSendsNothingToAnUnconfiguredMapInfoService)
{
    // Only building the manager is needed here; the view's map-info URL formats must then all be
    // empty.
    makeManager();
    const QZMapPreferences& preferences = *view->preferences();
    EXPECT_TRUE(preferences.logRequestURLFormat().isEmpty());
    EXPECT_TRUE(preferences.mapInfoRequestURIFormat().isEmpty());
    EXPECT_TRUE(preferences.mapInfoTileLogURIFormat().isEmpty());
}

// A single track keeps the default colour. With two tracks, each is coloured by its selection
// order: first (order 1) gets series colour 1, and second (order 0) gets series colour 0 and is
// the primary activity.
TEST_F(TrackManagerMapTest, OneTrackHasTheDefaultColourAndASecondColoursBothBySelectionOrder)
{
    TrackViewManagementController& tracks = makeManager();
    const auto first = addActivity(runTrack(), 1);
    const auto second = addActivity(runTrack(), 0);
    tracks.showActivities({first}, {});
    ASSERT_EQ(view->controller()->trackControllers().size(), 1u);
    // A default-constructed Color is what the track shows when no series colour has been assigned.
    EXPECT_EQ(mapTrackOf(first).trackColor(), platform::Color());
    EXPECT_EQ(mapTrackOf(first).representedObject(), first);

    tracks.showActivities({first, second}, {});
    ASSERT_EQ(view->controller()->trackControllers().size(), 2u);
    EXPECT_EQ(mapTrackOf(first).trackColor(), colorForMultiSeriesChartSeriesWithIndex(1));
    EXPECT_EQ(mapTrackOf(second).trackColor(), colorForMultiSeriesChartSeriesWithIndex(0));
    EXPECT_EQ(tracks.primaryActivityWithNewActivities({}), second);

    // Showing only the second activity drops the first one's map track and its info entry.
    tracks.showActivities({second}, {});
    EXPECT_EQ(view->controller()->trackControllers().size(), 1u);
    EXPECT_FALSE(tracks.infoForActivity(first.get()));
    // The track in the info and the track held by the map track controller are the same object.
    EXPECT_EQ(tracks.infoForActivity(second.get())->track, mapTrackOf(second).track());
}

// Every coordinate is reset to a default GeoCoordinate, so the manager adds no map track and
// reports that nothing is displayed.
TEST_F(TrackManagerMapTest, ActivitiesWithoutValidCoordinatesAddNoTrack)
{
    TrackViewManagementController& tracks = makeManager();
    Track track = runTrack(10.0);
    for (TrackPoint& point : track)
        point.coordinate() = GeoCoordinate();
    tracks.showActivities({addActivity(track, 0)}, {});
    EXPECT_FALSE(tracks.isDisplayingTracks());
    EXPECT_TRUE(view->controller()->trackControllers().empty());
}

// A 20 s run has 21 points, and its last coordinate is made invalid. A lap from 5 to count + 10
// (31) is highlighted from 5 up to the map track's last position.
TEST_F(TrackManagerMapTest, ALapReachingPastTheLastCoordinateHighlightsUpToIt)
{
    TrackViewManagementController& tracks = makeManager();
    Track track = runTrack(20.0);
    const qint64 count = qint64(track.size());
    track[count - 1].coordinate() = GeoCoordinate();
    const auto activity = addActivity(track, 0);
    tracks.showActivities({activity}, {});
    // This is taken from the map track rather than from count, because the invalid last point is
    // not matched by a coordinate there.
    const qint64 lastPosition = mapTrackOf(activity).numberOfTrackCoordinates() - 1;

    const auto lap = LapMetrics::lapMetricsWithActivity(activity.get(), 5, count + 10, 1);
    tracks.showLap(lap.get(), activity.get());
    // Every point before the lap's start is valid, so track index 5 is also map position 5.
    EXPECT_EQ(mapTrackOf(activity).trackHighlightStartIndex(), 5);
    EXPECT_EQ(mapTrackOf(activity).trackHighlightEndIndex(), lastPosition);

    // A null lap clears the highlight.
    tracks.showLap(nullptr, activity.get());
    EXPECT_EQ(mapTrackOf(activity).trackHighlightStartIndex(), QZMapTrackController::kNotFound);

    // A lap of one point is not highlighted.
    const auto point = LapMetrics::lapMetricsWithActivity(activity.get(), 3, 3, 1);
    // A lap from 3 to 3 covers a single point and leaves the highlight cleared.
    tracks.showLap(point.get(), activity.get());
    EXPECT_EQ(mapTrackOf(activity).trackHighlightStartIndex(), QZMapTrackController::kNotFound);
}

// Expects Start and Finish at 0 and 11, laps at 3 and 11, and the first three listed peaks (9, 2,
// 10). It also expects one stop at 5, which absorbs the stop at 6. Its label is 2 s, the gap from
// point 5 to the moving point 7.
TEST_F(TrackManagerMapTest, MarkersOfOneTrack)
{
    // Twelve points a second apart: a split point at 3, stops at 5 and 6 (moving again at 7),
    // peaks listed as 9, 2, 10, 4, 1 (three shown) and a stop at the end.
    Track track = runTrack(11.0);
    ASSERT_EQ(track.size(), 12u);
    track[3].setIsSplitPoint(true);
    track[5].setIsStop(true);
    track[6].setIsStop(true);
    track[11].setIsStop(true);
    const auto activity = addActivity(track, 0);
    // With three peaks allowed, the first three entries of this list are shown, and 4 and 1 are
    // dropped.
    activity->setTrackPeakIndexes(QList<qint64>{9, 2, 10, 4, 1});
    TarvikDocumentTrackPreferences& prefs = trackPreferences();
    prefs.setShowSplitMarkers(true);
    prefs.setShowMyMarkers(true);
    prefs.setShowStops(true);
    prefs.setShowPeaks(true);
    prefs.setNumberOfPeaks(3);

    // The manager is built after the preferences are set, so its first build of the markers
    // already uses them.
    TrackViewManagementController& tracks = makeManager();
    tracks.showActivities({activity}, {});
    // Peak labels are built with the same localized format and each point's altitude, so the
    // expectation follows the formatting rather than a fixed text.
    const QString peak9 = platform::localizedFormat(QStringLiteral("METR-SDIST:%.0f\\U200A%@"),
                                                    track[9].coordinate().altitude(), QStringLiteral("m"));
    const QString peak10 = platform::localizedFormat(QStringLiteral("METR-SDIST:%.0f\\U200A%@"),
                                                     track[10].coordinate().altitude(), QStringLiteral("m"));
    const QString peak2 = platform::localizedFormat(QStringLiteral("METR-SDIST:%.0f\\U200A%@"),
                                                    track[2].coordinate().altitude(), QStringLiteral("m"));
    // The stop label comes from the transformer applied to 2.0 s, the time from stop point 5 to
    // moving point 7 at one point per second.
    std::vector<MarkerRow> expected{
        {kTrackViewControllerMarkerInfoTypeGeneralMarkerKey, 0, QStringLiteral("Start")},
        {kTrackViewControllerMarkerInfoTypeGeneralMarkerKey, 11, QStringLiteral("Finish")},
        {kTrackViewControllerMarkerInfoTypeLapKey, 3, QString()},
        // The last coordinate stands for the final split: its lap marker wins over its stop.
        {kTrackViewControllerMarkerInfoTypeLapKey, 11, QString()},
        {kTrackViewControllerMarkerInfoTypePeakKey, 2, peak2},
        {kTrackViewControllerMarkerInfoTypePeakKey, 9, peak9},
        {kTrackViewControllerMarkerInfoTypePeakKey, 10, peak10},
        {kTrackViewControllerMarkerInfoTypeStopKey, 5,
         TimeIntervalValueTransformer().transformedValue(2.0).toString()},
    };
    // Both lists are sorted by type, then index. Each type and index pair occurs once, so the
    // label needs no place in the sort key.
    std::vector<MarkerRow> rows = markerRows(activity);
    std::sort(rows.begin(), rows.end(), [](const MarkerRow& a, const MarkerRow& b) {
        return std::tie(a.type, a.trackIndex) < std::tie(b.type, b.trackIndex);
    });
    std::sort(expected.begin(), expected.end(), [](const MarkerRow& a, const MarkerRow& b) {
        return std::tie(a.type, a.trackIndex) < std::tie(b.type, b.trackIndex);
    });
    EXPECT_EQ(rows, expected);

    // Removing a type drops it from the bookkeeping; a reset rebuilds every type.
    tracks.removeUserMarkersWithTypeId(kTrackViewControllerMarkerInfoTypePeakKey);
    // Removing the peaks deletes their key from markerInfo entirely; the key is not left with an
    // empty list.
    EXPECT_EQ(tracks.infoForActivity(activity.get())->markerInfo.count(kTrackViewControllerMarkerInfoTypePeakKey), 0u);
    // The reset rebuilds every enabled type, so the row count returns to the eight expected rows.
    tracks.resetTrackMarkers();
    EXPECT_EQ(markerRows(activity).size(), expected.size());
}

// Points 10 and 11 are stops, and 11 is not a split point. Since no moving point follows, a single
// stop row at 10 with no label is expected.
TEST_F(TrackManagerMapTest, AStopWithoutAMovingPointAfterItHasNoLabel)
{
    Track track = runTrack(11.0);
    track[10].setIsStop(true);
    track[11].setIsStop(true);
    track[11].setIsSplitPoint(false);
    const auto activity = addActivity(track, 0);
    trackPreferences().setShowStops(true);
    TrackViewManagementController& tracks = makeManager();
    tracks.showActivities({activity}, {});
    // The other marker kinds stay off from SetUp, so this stop row is the only one.
    const std::vector<MarkerRow> expected{{kTrackViewControllerMarkerInfoTypeStopKey, 10, QString()}};
    EXPECT_EQ(markerRows(activity), expected);
}

// Hill is matched twice and Bridge once. The coordinates of indexes 5 to 29 get a secondary
// colour. Names sit at the first match's start (5, 12) and metrics at its end (15, 25). Hill's
// paging marker starts on page 1, the 80 s match.
TEST_F(TrackManagerMapTest, SegmentDecorationAndMarkersOfTwoSegments)
{
    // "Hill" matched twice (5…15 in 100 s, 20…30 in 80 s), "Bridge" once (12…25).
    const auto activity = addActivity(runTrack(40.0), 0);
    TarvikSegments& segments = *data->segments();
    // One coordinate serves as start, end and extents, because the matches are added directly
    // rather than found from geometry.
    const GeoCoordinate somewhere = GeoCoordinate::geoCoordinateWithLatitude(48.0, 11.0, 500.0);
    const auto segmentNamed = [&somewhere](const QString& name) {
        return TarvikSegment::segmentWithName(name, somewhere, somewhere, GeoMapExtents(somewhere, somewhere),
                                              QList<GeoCoordinate>(), std::nullopt, std::nullopt, std::nullopt,
                                              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                              std::nullopt);
    };
    const auto hill = segmentNamed(QStringLiteral("Hill"));
    const auto bridge = segmentNamed(QStringLiteral("Bridge"));
    segments.addSegments(TarvikSegments::ItemList{hill, bridge});
    segments.addMatchInfo(TarvikSegmentMatchInfo::matchInfoWithSegmentId(hill->uniqueId(), std::nullopt, 5, 15, 100.0, 30.0),
                          *activity);
    segments.addMatchInfo(TarvikSegmentMatchInfo::matchInfoWithSegmentId(hill->uniqueId(), std::nullopt, 20, 30, 80.0, 30.0),
                          *activity);
    segments.addMatchInfo(TarvikSegmentMatchInfo::matchInfoWithSegmentId(bridge->uniqueId(), std::nullopt, 12, 25, 60.0, 39.0),
                          *activity);
    trackPreferences().setShowSegments(true);
    AppPreferences& app = AppPreferences::sharedPreferences();
    // The shared preference is saved here and written back at the end of the test.
    const bool savedFastest = app.mapInitiallyShowFastestSegment();
    app.setMapInitiallyShowFastestSegment(true);

    TrackViewManagementController& tracks = makeManager();
    tracks.showActivities({activity}, {});
    const auto info = tracks.infoForActivity(activity.get());
    for (const auto& coordinate : *info->track) {
        const qint64 index = TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(*coordinate);
        // Index 30 is left undecorated even though Hill's second match ends there, so the
        // decorated range is 5 up to, but not including, 30.
        EXPECT_EQ(coordinate->secondaryDecorationColor().has_value(), index >= 5 && index < 30) << index;
    }

    std::vector<MarkerRow> rows = markerRows(activity);
    std::sort(rows.begin(), rows.end(), [](const MarkerRow& a, const MarkerRow& b) {
        return std::tie(a.type, a.trackIndex) < std::tie(b.type, b.trackIndex);
    });
    // Name markers at the first match's start, one metrics marker at its end (sorted by type).
    const std::vector<MarkerRow> expected{
        {kTrackViewControllerMarkerInfoTypeSegmentInfoKey, 15, QString()},
        {kTrackViewControllerMarkerInfoTypeSegmentInfoKey, 25, QString()},
        {kTrackViewControllerMarkerInfoTypeSegmentKey, 5, QStringLiteral("Hill")},
        {kTrackViewControllerMarkerInfoTypeSegmentKey, 12, QStringLiteral("Bridge")},
    };
    EXPECT_EQ(rows, expected);
    // at() throws if the manager added no segment-info markers.
    const auto& pagingMarkers = info->markerInfo.at(kTrackViewControllerMarkerInfoTypeSegmentInfoKey);
    std::shared_ptr<QZMapPagingMultilineMetricMarker> hillMetrics;
    for (const auto& marker : pagingMarkers) {
        auto paging = std::dynamic_pointer_cast<QZMapPagingMultilineMetricMarker>(marker);
        // The heading picks out Hill's paging marker from among the segment-info markers.
        if (paging && paging->heading() == QStringLiteral("Hill"))
            hillMetrics = paging;
    }
    ASSERT_TRUE(hillMetrics);
    // Two pages, one per Hill match. Page 1 is both highlighted and current because the fastest
    // segment is shown initially.
    EXPECT_EQ(hillMetrics->maxPages(), 2);
    EXPECT_EQ(hillMetrics->highlightPageIndex(), 1);
    EXPECT_EQ(hillMetrics->currentPageIndex(), 1);
    // The marker's user info carries both Hill matches.
    EXPECT_EQ(hillMetrics->userInfo().value<TarvikSegmentMatchList>().size(), 2);

    // Turning segments off clears the secondary colour.
    trackPreferences().setShowSegments(false);
    // After segments are switched off, redoing the decoration leaves every coordinate without a
    // secondary colour.
    tracks.redoSegmentDecoration();
    for (const auto& coordinate : *info->track)
        EXPECT_FALSE(coordinate->secondaryDecorationColor());
    app.setMapInitiallyShowFastestSegment(savedFastest);
}

} // namespace
