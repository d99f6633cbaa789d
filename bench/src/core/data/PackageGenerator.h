#pragma once
// A synthetic document package for the package benchmarks: activities with the summary
// values, texts and laps of real workouts and tracks of a few hundred to a few thousand
// points. Written once per machine into a folder under the system's temporary folder and
// reused while its marker matches.

#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/ModelRegistration.h"
#include "src/core/model/LapMetrics.h"

#include "platform/core/FileWrapper.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <cmath>

namespace tarvik::bench {

// What the generated documents need registered before they are written or read.
inline void registerDocumentDataClasses()
{
    registerModelClasses();
    registerLibraryClasses();
    TarvikData::registerCoding();
    TarvikActivityCalculations::install();
}

inline Track syntheticTrack(int count, double start, int seed)
{
    Track track;
    track.reserve(std::size_t(count));
    double distance = 0.0;
    for (int i = 0; i < count; ++i) {
        const double speed = 2.8 + 0.6 * std::sin(i * 0.01 + seed);
        distance += speed;
        track.emplace_back(platform::Date(start + i), double(i), 47.3 + seed * 0.001 + i * 0.00002 * std::cos(i * 0.002),
                           8.5 + i * 0.00003 * std::sin(i * 0.003), 420.0 + 30.0 * std::sin(i * 0.004),
                           TrackPointNumber(distance), TrackPointNumber(speed), TrackPointNumber(18.0 + (i % 7) * 0.5),
                           TrackPointNumber(qint64(120 + (i * 7 + seed) % 50)), TrackPointNumber(qint64(82 + i % 9)),
                           TrackPointNumber(qint64(180 + (i * 13) % 120)));
    }
    return track;
}

inline int syntheticPointCount(int index)
{
    return 300 + (index * 7919) % 2700;
}

// The package's folder, generated on first use; the activities' ids in document order.
inline QString syntheticPackage(int activities)
{
    const QString base = QDir::tempPath() + QStringLiteral("/tarvik-bench-package-v2-%1").arg(activities);
    const QString package = base + QStringLiteral("/Log.tarvik5");
    if (QFile::exists(base + QStringLiteral("/complete")))
        return package;
    QDir(base).removeRecursively();
    QDir().mkpath(base);
    const QStringList types{QStringLiteral("Running"), QStringLiteral("Biking"), QStringLiteral("Hiking"),
                            QStringLiteral("Swimming")};
    auto data = TarvikData::makeNew();
    // In batches: tracks leave memory once they are in the package.
    constexpr int kBatch = 250;
    for (int first = 0; first < activities; first += kBatch) {
        TarvikData::ActivityList batch;
        for (int i = first; i < std::min(activities, first + kBatch); ++i) {
            const double start = 600000000.0 + i * 86400.0;
            auto activity = Activity::activityWithTrack(syntheticTrack(syntheticPointCount(i), start, i));
            activity->setDate(platform::Date(start));
            activity->setTimeZoneName(QStringLiteral("Europe/Zurich"));
            activity->setActivityTypeId(types.at(i % types.size()));
            activity->setDistance(5000.0 + (i % 40) * 500.0);
            activity->setDuration(1800.0 + (i % 30) * 120.0);
            activity->setAverageHeartrate(135.0 + i % 20);
            activity->setMaxHeartrate(170.0 + i % 15);
            activity->setAscent(100.0 + i % 300);
            activity->setDescent(95.0 + i % 300);
            activity->setCalories(400.0 + i % 500);
            activity->setLocation(QStringLiteral("Place %1").arg(i % 25));
            activity->setRoute(QStringLiteral("Route %1").arg(i % 60));
            activity->setNotes(QStringLiteral("Steady effort, felt good on the climbs (%1).").arg(i));
            activity->setTags({QStringLiteral("base"), QStringLiteral("week %1").arg(i / 7)});
            batch.append(activity);
        }
        data->addActivitiesNotUndoable(batch);
        platform::Error error;
        if (!data->documentFileWrapper(false, false)->writeToPath(package, &error))
            qFatal("cannot write the benchmark package: %s", qPrintable(error.localizedDescription()));
        data->didCompleteSaveOperationSuccessfully(true);
        for (const auto& activity : batch) {
            activity->setTrack(nullptr);
            activity->deleteCompressedTrackCache();
        }
    }
    QFile(base + QStringLiteral("/complete")).open(QIODevice::WriteOnly);
    return package;
}

// The synthetic package opened as a document's data, every activity read; stops the run otherwise.
inline TarvikData::Ref openSyntheticPackage(int activities)
{
    const QString package = syntheticPackage(activities);
    TarvikData::Ref opened = TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(package),
                                                                   QUrl::fromLocalFile(package), false, true);
    if (!opened || opened->activities().size() != activities)
        qFatal("the benchmark package did not open whole");
    return opened;
}

} // namespace tarvik::bench
