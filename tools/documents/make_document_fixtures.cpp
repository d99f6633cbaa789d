// Writes "three-runs.tarvik5" into the folder given (default: the current one) with the
// package writer: three runs with GPS tracks on consecutive days, shoes and a bike with one
// part, and three athlete log entries, each run with its figures calculated as an import would.
//   make_document_fixtures [FOLDER]

#include "src/core/calc/TarvikActivityCalculations.h"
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
    const QString path = QDir(folder).filePath(QStringLiteral("three-runs.tarvik5"));
    QDir(path).removeRecursively();
    platform::Error error;
    if (!data->documentFileWrapper(false, false)->writeToPath(path, &error)) {
        std::fprintf(stderr, "make_document_fixtures: %s\n", qPrintable(error.localizedDescription()));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
