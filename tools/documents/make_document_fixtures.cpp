// Writes "three-runs.tarvik5" into the folder given (default: the current one) with the
// package writer: three runs with GPS tracks on consecutive days, shoes and a bike with one
// part, and three athlete log entries, each run with its figures calculated as an import would.
// Beside it "runs-with-segment.tarvik5": four runs over one course at different paces and a
// named segment on that course that each of them matches.
//   make_document_fixtures [FOLDER]

#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/ModelRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

Track runTrack(double start, int points, double latitude)
{
    Track track;
    track.reserve(points);
    for (int i = 0; i < points; ++i)
        track.emplace_back(platform::Date(start + i * 5), i * 5.0, latitude + i * 0.0001, 8.5 + i * 0.00005,
                           410.0 + (i % 30), TrackPointNumber(i * 14.0), TrackPointNumber(2.8), TrackPointNumber(),
                           TrackPointNumber(qint64(135 + i % 25)), TrackPointNumber(qint64(84 + i % 6)),
                           TrackPointNumber());
    return track;
}

// One course north-east from the same start; `secondsPerPoint` sets the pace.
Track courseTrack(double start, double secondsPerPoint)
{
    Track track;
    const int points = 400;
    // The recorded distance follows the positions: segments are matched by both.
    const double step = GeoCoordinate(47.37, 8.5, 0.0, 0.0).distanceTo(GeoCoordinate(47.3701, 8.50005, 0.0, 0.0));
    track.reserve(points);
    for (int i = 0; i < points; ++i)
        track.emplace_back(platform::Date(start + i * secondsPerPoint), i * secondsPerPoint, 47.37 + i * 0.0001,
                           8.5 + i * 0.00005, 410.0 + i * 0.1, TrackPointNumber(i * step), TrackPointNumber(),
                           TrackPointNumber(), TrackPointNumber(qint64(138 + i % 21)), TrackPointNumber(qint64(86 + i % 5)),
                           TrackPointNumber());
    return track;
}

bool writeDocument(TarvikData& data, const QString& path)
{
    QDir(path).removeRecursively();
    platform::Error error;
    if (!data.documentFileWrapper(false, false)->writeToPath(path, &error)) {
        std::fprintf(stderr, "make_document_fixtures: %s\n", qPrintable(error.localizedDescription()));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The segment comes first, so that each run is matched as the document adds it.
bool writeRunsWithSegment(const QString& folder)
{
    TarvikData::Ref data = TarvikData::makeNew();
    const double firstDay = 757382400.0 + 7 * 3600.0; // 2025-01-01 07:00 UTC
    const double paces[] = {5.0, 4.6, 5.4, 4.8};
    QList<platform::Ref<Activity>> runs;
    for (int day = 0; day < 4; ++day) {
        auto run = Activity::activityWithTrack(courseTrack(firstDay + day * 2 * 86400.0, paces[day]));
        run->setDate(platform::Date(firstDay + day * 2 * 86400.0));
        run->setActivityTypeId(QStringLiteral("Running"));
        run->updateTrackFlags();
        run->recalculateExtentsAndStartEndLocation();
        runs << run;
    }
    const TarvikSegment::Ref segment = TarvikSegments::makeSegmentForActivity(*runs.first(), 60, 330, false);
    if (!segment) {
        std::fprintf(stderr, "make_document_fixtures: no segment over the course\n");
        return false;
    }
    segment->setName(QStringLiteral("Riverside climb"));
    data->segments()->addSegments({segment});
    for (const auto& run : runs)
        data->addActivity(run);
    data->calculatePropertiesForActivities(data->activities(), false);
    for (const auto& run : runs)
        if (data->segments()->matchInfosForActivity(*run).isEmpty()) {
            std::fprintf(stderr, "make_document_fixtures: a run misses the segment\n");
            return false;
        }
    data->segments()->setIsDirty(true);
    return writeDocument(*data, QDir(folder).filePath(QStringLiteral("runs-with-segment.tarvik5")));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    registerModelClasses();
    registerLibraryClasses();
    TarvikData::registerCoding();
    // Without the calculations the runs would have no distance, time or heart rate to show.
    TarvikActivityCalculations::install();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TarvikData::Ref data = TarvikData::makeNew();
    const double firstDay = 757382400.0; // 2025-01-01 UTC, seconds since 2001
    auto shoes = std::make_shared<Equipment>();
    shoes->setName(QStringLiteral("Trail shoes"));
    auto chain = std::make_shared<Equipment>();
    chain->setName(QStringLiteral("Chain"));
    auto bike = std::make_shared<Equipment>();
    bike->setName(QStringLiteral("Road bike"));
    bike->setPartIds(QStringList{chain->uniqueId()});
    for (const auto& item : {shoes, chain, bike})
        data->equipmentStore()->addEquipment(item);
    for (int day = 0; day < 3; ++day) {
        auto run = Activity::activityWithTrack(runTrack(firstDay + day * 86400.0, 360 + day * 120, 47.37 + day * 0.01));
        run->setDate(platform::Date(firstDay + day * 86400.0)); // the track's start, not the making day
        run->setActivityTypeId(QStringLiteral("Running"));
        run->setEquipmentIds({shoes->uniqueId()});
        data->addActivity(run);
        data->athleteRef()->appendToWeightHistory(std::make_shared<TarvikAthleteWeightHistoryItem>(
            platform::Date(firstDay + day * 86400.0), AthleteLogNumber(71.5 - day * 0.2), AthleteLogNumber(48 + day),
            AthleteLogNumber(188), AthleteLogNumber()));
    }
    data->calculatePropertiesForActivities(data->activities(), false);
    if (!writeDocument(*data, QDir(folder).filePath(QStringLiteral("three-runs.tarvik5"))))
        return 1;
    return writeRunsWithSegment(folder) ? 0 : 1;
}
