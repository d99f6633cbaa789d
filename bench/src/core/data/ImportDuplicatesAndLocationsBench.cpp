// 500 imported activities against a document of 5,000: the duplicate search (250 decided by
// import hash, 250 by point count and points) and the location and route inference. Two
// documents: the package benchmarks' generated document read from its folder (when that
// generator is built in), whose activities all lie in one area, and one kept in memory whose
// activities spread over 60 places, with its tracks as stored track files read through the
// track loader. The references in the same run are the plain walks: the duplicate search
// comparing every document activity in order, and the proximity walk computing the overlap
// of every located box. Each run checks its answers: 500 duplicates found, each the expected
// activity, and the same locations and routes as the walk. The generated document is also
// searched as an older version stored it, without the points' fingerprints in its summaries
// (and without learning them from the tracks a search loads).
#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/ActivityDuplicateIndex.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/ModelRegistration.h"
#include "src/core/model/TrackPoint.h"

#include "platform/core/FileWrapper.h"

#if __has_include("PackageGenerator.h")
#include "PackageGenerator.h"
#define TARVIK_BENCH_GENERATED_DOCUMENT 1
#endif

#include <QGuiApplication>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kDocumentSize = 5000;
constexpr int kImports = 500;

// Track files by activity id, read as the package's track coordinator reads them.
class StoredTracks : public ActivityTrackLoader {
public:
    QHash<QString, QByteArray> files;

    TrackRef load(Activity& activity)
    {
        const auto found = files.constFind(activity.uniqueId());
        return found == files.constEnd() ? nullptr : Activity::trackFromTrackFileContents(*found, activity.uniqueId());
    }
    void makeTrackAvailableForActivity(Activity& activity) override { makeTrackAvailableForActivityImmediately(activity); }
    void makeTrackAvailableForActivityImmediately(Activity& activity) override
    {
        if (TrackRef track = load(activity))
            activity.setTrack(track);
    }
    TrackRef loadTrackForActivityImmediately(Activity& activity) override { return load(activity); }
    void relinquishTrackForActivity(Activity&) override {}
};

struct Place {
    double latitude;
    double longitude;
};

Track makeTrack(std::mt19937& random, const Place& place, double start, int points)
{
    std::uniform_real_distribution<double> offset(-0.01, 0.01);
    const double latitude = place.latitude + offset(random), longitude = place.longitude + offset(random);
    const double heading = std::uniform_real_distribution<double>(0.0, 6.283)(random);
    Track track;
    track.reserve(size_t(points));
    for (int i = 0; i < points; ++i) {
        const double along = i * 0.00003;
        track.emplace_back(platform::Date(start + i), 0.0, latitude + along * std::cos(heading),
                           longitude + along * std::sin(heading) + 0.0001 * std::sin(i / 40.0), 200.0 + i % 17,
                           TrackPointNumber(i * 3.0), TrackPointNumber(3.0), TrackPointNumber(),
                           TrackPointNumber(120 + i % 50), TrackPointNumber(80 + i % 10), TrackPointNumber());
    }
    return track;
}

struct Fixture {
    // The imports: copies of random document activities, every other one with its hash.
    void makeImports(const QList<Track>& originals, std::mt19937& random)
    {
        const TarvikData::ActivityList& document = data->activities();
        for (int i = 0; i < kImports; ++i) {
            const int original = int(random() % document.size());
            auto imported = Activity::activityWithTrack(originals.at(original));
            imported->setDate(originals.at(original).front().timeStamp());
            imported->recalculateExtentsAndStartEndLocationUsingTrack(originals.at(original));
            imported->setDistance(document.at(original)->distance());
            if (i % 2 == 0)
                imported->setImportHash(document.at(original)->importHash());
            imports.append(imported);
            expected.append(document.at(original));
        }
    }

#ifdef TARVIK_BENCH_GENERATED_DOCUMENT
    // The package benchmarks' document, read from its folder; the hashes and boxes an import
    // would have given its activities are set in memory.
    Fixture(const QString& package, bool older) : olderDocument(older)
    {
        data = TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(package),
                                                     QUrl::fromLocalFile(package), false, true);
        if (!data || data->activities().size() != kDocumentSize)
            qFatal("the generated document did not open whole");
        std::mt19937 random(62);
        QList<Track> originals;
        for (qsizetype i = 0; i < data->activities().size(); ++i) {
            const auto& activity = data->activities().at(i);
            activity->setImportHash(QStringLiteral("hash-%1").arg(i));
            const TrackRef track = data->trackCoordinator()->loadTrackForActivityImmediately(*activity);
            // The generator leaves the boxes empty; an import gives every activity its box.
            if (track)
                activity->recalculateExtentsAndStartEndLocationUsingTrack(*track);
            originals.append(track ? *track : Track());
            if (older && track) {
                activity->setTrack(track);
                unloadUnlearnt(*activity);
            }
        }
        makeImports(originals, random);
    }
#endif

    Fixture()
    {
        data = TarvikData::makeNew();
        data->setTrackCoordinator(tracks);
        std::mt19937 random(62);
        std::vector<Place> places;
        for (int i = 0; i < 60; ++i)
            places.push_back({45.0 + std::uniform_real_distribution<double>(0, 8)(random),
                              5.0 + std::uniform_real_distribution<double>(0, 10)(random)});
        TarvikData::ActivityList document;
        QList<Track> documentTracks;
        for (int i = 0; i < kDocumentSize; ++i) {
            const int place = int(random() % places.size());
            const int points = 400 + int(random() % 400);
            Track track = makeTrack(random, places[size_t(place)], 500000000.0 + i * 86400.0, points);
            auto activity = Activity::activityWithTrack(track);
            activity->setDate(track.front().timeStamp());
            activity->setActivityTypeId(QStringLiteral("Running"));
            activity->recalculateExtentsAndStartEndLocationUsingTrack(track);
            activity->setDistance(points * 3.0);
            activity->setImportHash(QStringLiteral("hash-%1").arg(i));
            if (random() % 5)
                activity->setLocation(QStringLiteral("Place %1").arg(place));
            if (random() % 3)
                activity->setRoute(QStringLiteral("Route %1-%2").arg(place).arg(points / 100));
            tracks->files.insert(activity->uniqueId(), *activity->makeTrackFileWrapper()->regularFileContents());
            activity->setTrack(nullptr);
            document.append(activity);
            documentTracks.append(std::move(track));
        }
        data->addActivitiesNotUndoable(document);
        makeImports(documentTracks, random);
    }

    // Given up as unsaved points are: no fingerprint is taken of them.
    static void unloadUnlearnt(Activity& activity)
    {
        const bool dirty = activity.trackIsDirty();
        activity.setTrackIsDirty(true);
        activity.setTrack(nullptr);
        activity.setTrackIsDirty(dirty);
    }

    // How many document tracks a search left loaded, and then none.
    qint64 unloadDocumentTracks()
    {
        qint64 loaded = 0;
        for (const auto& activity : data->activities())
            if (activity->track()) {
                if (olderDocument)
                    unloadUnlearnt(*activity);
                else
                    activity->setTrack(nullptr);
                ++loaded;
            }
        return loaded;
    }

    std::shared_ptr<StoredTracks> tracks = std::make_shared<StoredTracks>();
    TarvikData::Ref data;
    TarvikData::ActivityList imports;
    TarvikData::ActivityList expected;
    std::optional<QStringList> walkedLocations;
    bool olderDocument = false;
};

// 0: the generated document, 1: the spread one in memory, 2: the generated one as an older
// version stored it.
Fixture& fixture(int document)
{
    static Fixture spread;
    if (document == 1)
        return spread;
#ifdef TARVIK_BENCH_GENERATED_DOCUMENT
    if (document == 2) {
        static Fixture older(tarvik::bench::syntheticPackage(kDocumentSize), true);
        return older;
    }
    static Fixture generated(tarvik::bench::syntheticPackage(kDocumentSize), false);
    return generated;
#else
    return spread;
#endif
}

template <class Search>
void runDuplicateSearch(benchmark::State& state, Search search)
{
    Fixture& f = fixture(int(state.range(0)));
    qint64 loads = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.unloadDocumentTracks();
        state.ResumeTiming();
        const TarvikData::ActivityList found = search(f);
        state.PauseTiming();
        loads += f.unloadDocumentTracks();
        ++runs;
        if (found != f.expected)
            state.SkipWithError("a duplicate was missed or another activity answered");
        state.ResumeTiming();
    }
    state.counters["tracksLoaded"] = double(loads) / double(std::max<qint64>(runs, 1));
}

void BM_DuplicatesIndexed(benchmark::State& state)
{
    runDuplicateSearch(state, [](Fixture& f) {
        ActivityDuplicateIndex index(f.data->activities());
        TarvikData::ActivityList found;
        for (const auto& imported : f.imports)
            found.append(index.existingActivityMatchingActivity(*imported, true));
        return found;
    });
}

void BM_DuplicatesWalkReference(benchmark::State& state)
{
    runDuplicateSearch(state, [](Fixture& f) {
        TarvikData::ActivityList found;
        for (const auto& imported : f.imports)
            found.append(f.data->existingActivityMatchingActivity(*imported, true));
        return found;
    });
}

QStringList inferLocations(Fixture& f)
{
    auto scratch = TarvikData::makeForImport();
    QStringList answers;
    for (const auto& imported : f.imports) {
        imported->setLocation(std::nullopt);
        imported->setRoute(std::nullopt);
    }
    scratch->addActivitiesNotUndoable(f.imports);
    scratch->automaticallyFindLocationAndRoutesUsingTarvikData(*f.data);
    for (const auto& imported : f.imports)
        answers << imported->location().value_or(QString()) + u'|' + imported->route().value_or(QString());
    return answers;
}

// The Part's walk without any prefilter: the overlap of every located box, largest first,
// then the first route from the end.
QStringList inferLocationsByWalking(Fixture& f)
{
    QStringList answers;
    const auto& all = f.data->activities();
    for (const auto& imported : f.imports) {
        platform::Ref<Activity> best;
        double bestProximity = 0.0;
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (!(*it)->location() || (*it)->location()->isEmpty())
                continue;
            const double proximity = imported->proximityOfLocationComparedToActivity(**it);
            if (proximity > bestProximity)
                bestProximity = proximity, best = *it;
        }
        QString location = best ? *best->location() : QString(), route;
        if (!location.isEmpty()) {
            imported->setLocation(location);
            for (auto it = all.crbegin(); it != all.crend(); ++it)
                if ((*it)->route() && !(*it)->route()->isEmpty() && (*it)->isActivityWithSameRoute(*imported)) {
                    route = *(*it)->route();
                    break;
                }
        }
        imported->setLocation(std::nullopt);
        answers << location + u'|' + route;
    }
    return answers;
}

void BM_LocationAndRoute(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    if (!f.walkedLocations)
        f.walkedLocations = inferLocationsByWalking(f);
    const QStringList& reference = *f.walkedLocations;
    qint64 located = 0;
    for (auto _ : state) {
        const QStringList answers = inferLocations(f);
        state.PauseTiming();
        if (answers != reference)
            state.SkipWithError("an answer differs from the walk's");
        located = std::count_if(answers.begin(), answers.end(), [](const QString& a) { return !a.startsWith(u'|'); });
        state.ResumeTiming();
    }
    state.counters["located"] = double(located);
}

void BM_LocationAndRouteWalkReference(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(inferLocationsByWalking(f));
}

// Argument 0: the generated document (the spread one when that generator is not built in),
// 1: the spread document, 2: the generated document without fingerprints.
BENCHMARK(BM_DuplicatesIndexed)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_DuplicatesWalkReference)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_LocationAndRoute)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1);
BENCHMARK(BM_LocationAndRouteWalkReference)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv, tarvik::bench::registerDocumentDataClasses);
}
