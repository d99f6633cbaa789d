// The activity map's track manager on a 1920 × 1080 map: one ride of 100,000 points converted
// and shown with heart-rate zone decoration, gradient strength, segment colours and every kind
// of marker (laps, stops, peaks, segments, start and finish); and twenty runs of 10,000 points
// each shown together. The reference adds the same coordinates as plain map tracks, without
// decoration or markers, through the map controller alone. Goals: under 40 ms for the ride,
// under 200 ms for the twenty.
#include "bench/framework/map/MapBenchFixtures.h"
#include "bench/src/charts/ChartBenchDocument.h"
#include "fixtures/SyntheticTrack.h"

#include "framework/common/AppPreferences.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/MainQueue.h"
#include "src/charts/TrackViewManagementController.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include <QApplication>

#include <cmath>
#include <cstdlib>

using tarvik::bench::loadAverage;

namespace {

constexpr int kRidePoints = 100000;
constexpr int kRuns = 20;
constexpr int kRunPoints = 10000;
// A 100,000-point ride gets 100 laps, the last of 99,999 − 99,000 = 999 s; a 10,000-point run gets
// 10.
constexpr int kLapSeconds = 1000;
// The fixed indexes of the default zone sets: heart rate colours, gradient gives the strength.
constexpr qint64 kHeartRateZones = 3;
constexpr qint64 kGradientZones = 6;

// Every activity made here is added to this one document, whose segments, athlete and activity
// type store the manager is given.
TarvikData& benchDocument()
{
    static const TarvikData::Ref data = TarvikData::makeNew();
    return *data;
}

// Laps of 1,000 s with new headings, a stop within every fifth lap, rolling hills and heart rate
// through every zone.
platform::Ref<Activity> makeActivity(int points, int variant, qint64 selectionOrder)
{
    tarvik::test::SyntheticTrack synthetic;
    // The loop runs while a lap's start lies before the last point, covering points − 1 seconds in
    // all.
    for (int lap = 0; lap * kLapSeconds < points - 1; ++lap) {
        const int seconds = std::min(kLapSeconds, points - 1 - lap * kLapSeconds);
        // 3.0 m/s for the ride (variant 0), 3.1 to 5.0 m/s for the twenty runs.
        const double speed = 3.0 + 0.1 * variant;
        // Each lap turns 47° from the last, wrapped to 360°: lap 8 of the ride has 376 mod 360 =
        // 16°.
        const double bearing = std::fmod(lap * 47.0 + variant * 18.0, 360.0);
        synthetic.straight(seconds / 2, speed, bearing);
        // Laps 2, 7, 12 and so on hold a 60 s pause between their two halves.
        if (lap % 5 == 2)
            synthetic.pause(60.0);
        // The second half takes the rest of the lap (500 s of a 999 s lap) at 30° further, and the
        // split point closes the lap.
        synthetic.straight(seconds - seconds / 2, speed, bearing + 30.0);
        synthetic.splitPoint();
    }
    // Altitude runs between 220 and 380 m, heart rate between 95 and 175.
    synthetic.altitude([](double s) { return 300.0 + 80.0 * std::sin(s / 700.0); })
        .heartrate([](double s) { return 135.0 + 40.0 * std::sin(s / 900.0); });
    auto activity = tarvik::test::activityWithTrack(synthetic.build());
    activity->setActivityTypeId(QStringLiteral("Running"));
    activity->setSelectionOrderIndex(selectionOrder);
    QList<qint64> peaks;
    // Peaks every 4,400 points from 700: 23 on the ride (the last at 97,500), 3 on a run.
    for (qint64 index = 700; index < points; index += 4400)
        peaks << index;
    activity->setTrackPeakIndexes(peaks);
    benchDocument().addActivitiesNotUndoable({activity});
    return activity;
}

// Two segments on the ride, one matched twice: names, paging markers and segment colours.
void addSegmentMatches(const Activity& activity)
{
    TarvikSegments& segments = *benchDocument().segments();
    // Both segments use this one place for their start, end and extents.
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
    // Hill is matched over 5,000 to 9,000 and 60,000 to 64,000, Bridge over 30,000 to 31,000, all
    // within the ride's 100,000 points.
    segments.addMatchInfo(TarvikSegmentMatchInfo::matchInfoWithSegmentId(hill->uniqueId(), std::nullopt, 5000, 9000, 1400.0, 12000.0),
                          activity);
    segments.addMatchInfo(TarvikSegmentMatchInfo::matchInfoWithSegmentId(hill->uniqueId(), std::nullopt, 60000, 64000, 1300.0, 12000.0),
                          activity);
    segments.addMatchInfo(TarvikSegmentMatchInfo::matchInfoWithSegmentId(bridge->uniqueId(), std::nullopt, 30000, 31000, 330.0, 3000.0),
                          activity);
}

const platform::Ref<Activity>& ride()
{
    // The ride and its segment matches are made on the first call only, so later benches never add
    // the matches twice.
    static const platform::Ref<Activity> activity = [] {
        auto made = makeActivity(kRidePoints, 0, 0);
        addSegmentMatches(*made);
        return made;
    }();
    return activity;
}

const QList<platform::Ref<Activity>>& runs()
{
    static const QList<platform::Ref<Activity>> activities = [] {
        QList<platform::Ref<Activity>> made;
        // Runs take variants and selection orders 1 to 20, apart from the ride's 0.
        for (int run = 0; run < kRuns; ++run)
            made << makeActivity(kRunPoints, run + 1, run + 1);
        return made;
    }();
    return activities;
}

// The coordinates the manager would convert, as plain map coordinates.
QZMapTrackRef plainCoordinates(const Activity& activity)
{
    auto coordinates = std::make_shared<QZMapExtents::Track>();
    for (const TrackPoint& point : *activity.track()) {
        const GeoCoordinate& geo = point.coordinate();
        // Invalid coordinates are skipped, so a plain track can hold fewer points than the
        // activity's track.
        if (geo.isValid())
            coordinates->push_back(QZMapCoordinate::mapCoordinateWithLatitude(geo.latitude(), geo.longitude(), geo.altitude()));
    }
    return coordinates;
}

struct TrackBench {
    TrackBench()
    {
        // The activities are made before the view and manager, outside any timed section.
        ride();
        runs();
        // Tile loading and zoom animation are off, so a show does only track work and its zoom
        // completes at once.
        view.preferences()->setTileLoadingDisabled(true);
        view.preferences()->setAnimateZoomToTrack(false);
        TarvikDocumentTrackPreferences& prefs = *configuration->defaultConfiguration()->trackConfiguration();
        prefs.setDecoration(TarvikTrackDecorationBand);
        // Heart-rate zones give the band's colour, gradient zones its strength.
        prefs.setPrimaryZonesIndex(kHeartRateZones);
        prefs.setSecondaryZonesIndex(kGradientZones);
        prefs.setShowSplitMarkers(true);
        prefs.setShowMyMarkers(true);
        prefs.setShowStops(true);
        prefs.setShowPeaks(true);
        prefs.setNumberOfPeaks(20);
        prefs.setShowSegments(true);
        manager = std::make_unique<TrackViewManagementController>(nullptr, configuration, benchDocument().athleteRef(),
                                                                  benchDocument().segments(),
                                                                  benchDocument().activityTypeStore());
        manager->setMapView(&view);
    }
    ~TrackBench()
    {
        // The manager goes first and the main queue is drained after it, before the members are
        // destroyed in reverse order of declaration.
        manager.reset();
        platform::MainQueue::drain();
    }
    // Back to a world view, so that every show zooms and lays its tracks out anew.
    void resetMap()
    {
        // Both the manager's infos and the controller's tracks are cleared, so the next show
        // converts every track anew.
        manager->removeAllTrackInfos();
        view.controller()->removeAllTracks();
        view.controller()->map().setZoom(2.0);
        view.controller()->map().centerTo(QZMapCoordinate(0, 0));
    }
    // Every activity has its whole track, laid out, decorated and marked.
    void checkShown(const QList<platform::Ref<Activity>>& activities, size_t markerTypes) const
    {
        for (const auto& activity : activities) {
            const auto info = manager->infoForActivity(activity.get());
            // A track may be one point short of the activity's; its last point must carry a
            // decoration colour and at least markerTypes kinds of marker must be present.
            if (!info || qint64(info->track->size()) < qint64(activity->track()->size()) - 1
                || !info->track->back()->decorationColor() || info->markerInfo.size() < markerTypes)
                std::abort();
        }
        // There must be exactly one map track per activity shown.
        if (qint64(view.controller()->trackControllers().size()) != activities.size())
            std::abort();
    }

    TarvikDocumentVariableConfiguration::Ref configuration = std::make_shared<TarvikDocumentVariableConfiguration>();
    QZMapView view{QRectF(0, 0, 1920, 1080)};
    std::unique_ptr<TrackViewManagementController> manager;
};

void showThroughManager(benchmark::State& state, const QList<platform::Ref<Activity>>& activities, qint64 points,
                        size_t markerTypes)
{
    TrackBench bench;
    for (auto _ : state) {
        // Only showActivities is timed; the reset and the checks run paused.
        state.PauseTiming();
        bench.resetMap();
        state.ResumeTiming();
        bench.manager->showActivities(activities, {});
        state.PauseTiming();
        bench.checkShown(activities, markerTypes);
        state.ResumeTiming();
    }
    state.counters["load"] = loadAverage();
    state.SetItemsProcessed(state.iterations() * points);
}

// The plain map: the same coordinates, laid out by the zoom to all tracks as the manager's show.
void showPlainTracks(benchmark::State& state, const QList<platform::Ref<Activity>>& activities, qint64 points)
{
    TrackBench bench;
    // Read once, so each track is added as the manager's show would: zoomed all together after the
    // loop, or updated one by one.
    const bool zoomToSelection = AppPreferences::sharedPreferences().mapZoomToSelectedActivity();
    QZMapController& controller = *bench.view.controller();
    for (auto _ : state) {
        state.PauseTiming();
        bench.resetMap();
        // Converting the coordinates runs paused, so only the controller's work is timed.
        std::vector<QZMapTrackRef> tracks;
        for (const auto& activity : activities)
            tracks.push_back(plainCoordinates(*activity));
        state.ResumeTiming();
        for (auto& coordinates : tracks) {
            QZMapTrackController* track = controller.addTrack(coordinates, true, nullptr, nullptr, nullptr, zoomToSelection);
            if (!zoomToSelection)
                controller.updateTrackOfController(*track);
        }
        if (zoomToSelection)
            controller.zoomAllWithOption(1, nullptr);
        state.PauseTiming();
        qint64 shown = 0;
        for (const auto& track : controller.trackControllers())
            shown += qint64(track->track()->size());
        // The points of all tracks are summed, so across twenty runs only one point in total may
        // be missing.
        if (shown < points - 1)
            std::abort();
        state.ResumeTiming();
    }
    state.counters["load"] = loadAverage();
    state.SetItemsProcessed(state.iterations() * points);
}

void BM_ShowRideOf100000PointsWithDecorationAndMarkers(benchmark::State& state)
{
    // Laps, stops, peaks, start and finish, segment names and segment metrics.
    showThroughManager(state, {ride()}, kRidePoints, 6);
}
BENCHMARK(BM_ShowRideOf100000PointsWithDecorationAndMarkers)->Unit(benchmark::kMillisecond);

void BM_ReferencePlainTrackOf100000Points(benchmark::State& state)
{
    showPlainTracks(state, {ride()}, kRidePoints);
}
BENCHMARK(BM_ReferencePlainTrackOf100000Points)->Unit(benchmark::kMillisecond);

void BM_ShowTwentyRunsOf10000PointsWithDecorationAndMarkers(benchmark::State& state)
{
    // Laps, stops, peaks, start and finish.
    showThroughManager(state, runs(), qint64(kRuns) * kRunPoints, 4);
}
BENCHMARK(BM_ShowTwentyRunsOf10000PointsWithDecorationAndMarkers)->Unit(benchmark::kMillisecond);

void BM_ReferencePlainTwentyTracksOf10000Points(benchmark::State& state)
{
    showPlainTracks(state, runs(), qint64(kRuns) * kRunPoints);
}
BENCHMARK(BM_ReferencePlainTwentyTracksOf10000Points)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runChartBenchmarks(argc, argv);
}
