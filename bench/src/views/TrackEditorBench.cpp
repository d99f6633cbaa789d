// The track editor on a 100,000-point track: opening it (rows made and following their points),
// undoing one point edit and a row taking one changed point, beside the track's values copied
// into a plain vector and the same undo with no editor open.
#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"
#include "src/views/TrackEditorViewController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <optional>

namespace {

constexpr int kTrackPoints = 100000;
constexpr double kBenchStart = 700000000.0;

struct LongTrackDocument {
    LongTrackDocument()
    {
        TarvikActivityCalculations::install();
        data = TarvikData::makeNew();
        undo.setGroupsByEvent(false);
        data->setUndoManager(&undo);
        Track track;
        track.reserve(kTrackPoints);
        for (int i = 0; i < kTrackPoints; ++i)
            track.emplace_back(platform::Date(kBenchStart + i), 0.0, 47.0 + i * 1e-5, 8.0 + i * 1e-5,
                               400.0 + i % 50, TrackPointNumber(i * 3.0), TrackPointNumber(3.0),
                               TrackPointNumber(), TrackPointNumber(qint64(120 + i % 40)),
                               TrackPointNumber(qint64(80 + i % 10)), TrackPointNumber(qint64(200 + i % 90)));
        activity = Activity::activityWithTrack(std::move(track));
        activity->updateTrackFlags();
        data->addActivitiesNotUndoable({activity});
        activity->setUndoManager(&undo);
    }
    platform::UndoManager undo;
    TarvikData::Ref data;
    platform::Ref<Activity> activity;
};

LongTrackDocument& longTrackDocument()
{
    static LongTrackDocument made;
    return made;
}

double heapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// An edit of the last point reaches its row, and its undo takes it back.
bool lastRowFollowsItsPoint(LongTrackDocument& doc, const TrackEditorViewController& editor)
{
    const TrackPointProxy& row = *editor.trackPointProxies().back();
    const QVariant original = row.value(QStringLiteral("heartrate"));
    doc.undo.beginUndoGrouping();
    doc.activity->modifyTrackPoint(kTrackPoints - 1, QStringLiteral("heartrate"), qint64(198));
    doc.undo.endUndoGrouping();
    const bool followed = row.value(QStringLiteral("heartrate")) == QVariant(qint64(198));
    doc.undo.undo();
    return followed && row.value(QStringLiteral("heartrate")) == original;
}

void BM_TrackEditorOpens100kPointTrack(benchmark::State& state)
{
    LongTrackDocument& doc = longTrackDocument();
    TrackEditorViewController editor(doc.data, nullptr, &doc.undo);
    // The first open's memory: later ones reuse what the closed rows freed.
    std::optional<double> bytesPerRow;
    for (auto _ : state) {
        const double before = heapBytesInUse();
        editor.setActivity(doc.activity);
        if (!bytesPerRow)
            bytesPerRow = (heapBytesInUse() - before) / kTrackPoints;
        state.PauseTiming();
        if (editor.trackPointProxies().size() != size_t(kTrackPoints) || !lastRowFollowsItsPoint(doc, editor))
            std::abort(); // every row must be made and follow its point
        editor.setActivity(nullptr);
        state.ResumeTiming();
    }
    state.counters["rows"] = kTrackPoints;
    state.counters["bytes_per_row"] = bytesPerRow.value_or(0.0);
}
BENCHMARK(BM_TrackEditorOpens100kPointTrack)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TrackEditorUndoesOnePointEdit(benchmark::State& state)
{
    LongTrackDocument& doc = longTrackDocument();
    TrackEditorViewController editor(doc.data, nullptr, &doc.undo);
    editor.setActivity(doc.activity);
    constexpr qint64 kEdited = kTrackPoints / 2;
    TrackPointProxy& row = *editor.trackPointProxies()[size_t(kEdited)];
    const QVariant original = row.value(QStringLiteral("heartrate"));
    for (auto _ : state) {
        state.PauseTiming();
        doc.undo.beginUndoGrouping();
        row.setValueForKey(qint64(199), QStringLiteral("heartrate"));
        doc.undo.endUndoGrouping();
        state.ResumeTiming();
        doc.undo.undo();
        state.PauseTiming();
        if (row.value(QStringLiteral("heartrate")) != original || row.pointBackupAvailable() || doc.undo.canUndo())
            std::abort(); // the undo must restore the row without a new edit
        state.ResumeTiming();
    }
    editor.setActivity(nullptr);
}
BENCHMARK(BM_TrackEditorUndoesOnePointEdit)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The editor's own share of an undo: the activity reports one changed point and its row takes
// the point's new value (the point is changed in place, as the undo does before reporting).
void BM_TrackEditorRowFollowsOneChangedPoint(benchmark::State& state)
{
    LongTrackDocument& doc = longTrackDocument();
    TrackEditorViewController editor(doc.data, nullptr, &doc.undo);
    editor.setActivity(doc.activity);
    constexpr qint64 kChanged = kTrackPoints / 2;
    TrackPoint& point = (*doc.activity->track())[size_t(kChanged)];
    const TrackPointNumber original = point.heartrate();
    const QVariantMap changed{{kTarvikDataActivityTrackNotificationPointsKey, QVariant::fromValue(QList<qint64>{kChanged})}};
    qint64 value = 100;
    for (auto _ : state) {
        state.PauseTiming();
        point.setHeartrate(TrackPointNumber(++value % 100 + 100));
        state.ResumeTiming();
        platform::NotificationCenter::defaultCenter().post(kTarvikDataActivityTrackChangeNotificationName,
                                                           doc.activity.get(), changed);
        state.PauseTiming();
        if (editor.trackPointProxies()[size_t(kChanged)]->value(QStringLiteral("heartrate")) != point.heartrate().toVariant())
            std::abort(); // the row must show the point's new value
        state.ResumeTiming();
    }
    point.setHeartrate(original);
    editor.setActivity(nullptr);
}
BENCHMARK(BM_TrackEditorRowFollowsOneChangedPoint)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Reference: the same edit and undo on the track with no editor open, the model's own share.
void BM_ReferenceUndoesOnePointEditWithoutEditor(benchmark::State& state)
{
    LongTrackDocument& doc = longTrackDocument();
    constexpr qint64 kEdited = kTrackPoints / 2;
    const qint64 original = doc.activity->trackPointWithIndex(kEdited)->heartrate().integerValue();
    for (auto _ : state) {
        state.PauseTiming();
        doc.undo.beginUndoGrouping();
        doc.activity->modifyTrackPoint(kEdited, QStringLiteral("heartrate"), qint64(199));
        doc.undo.endUndoGrouping();
        state.ResumeTiming();
        doc.undo.undo();
        state.PauseTiming();
        if (doc.activity->trackPointWithIndex(kEdited)->heartrate().integerValue() != original || doc.undo.canUndo())
            std::abort();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReferenceUndoesOnePointEditWithoutEditor)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Reference: the track's shown values copied into a plain vector.
void BM_ReferenceCopies100kPointValuesIntoAVector(benchmark::State& state)
{
    LongTrackDocument& doc = longTrackDocument();
    struct Values {
        double time, latitude, longitude, altitude, heartrate, cadence, power, distance, speed;
        bool forcedStop, splitPoint, ignored;
    };
    for (auto _ : state) {
        const TrackRef track = doc.activity->track();
        std::vector<Values> values;
        values.reserve(track->size());
        for (const TrackPoint& point : *track)
            values.push_back({point.timeStamp()->timeIntervalSinceReferenceDate(), point.coordinate().latitude(),
                              point.coordinate().longitude(), point.coordinate().altitude(),
                              point.heartrate().doubleValue(), point.cadence().doubleValue(),
                              point.power().doubleValue(), point.distance().doubleValue(), point.speed().doubleValue(),
                              point.isForcedStop(), point.isSplitPoint(), point.coordinate().isIgnored()});
        if (values.size() != size_t(kTrackPoints))
            std::abort();
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["bytes_per_row"] = double(sizeof(Values));
}
BENCHMARK(BM_ReferenceCopies100kPointValuesIntoAVector)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
    });
}
