// Writes "three-runs.tarvik5" into the folder given (default: the current one) with the
// package writer: three runs with GPS tracks on consecutive days.
//   make_document_fixtures [FOLDER]

#include "src/core/data/TarvikData.h"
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
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TarvikData::Ref data = TarvikData::makeNew();
    const double firstDay = 757382400.0; // 2025-01-01 UTC, seconds since 2001
    for (int day = 0; day < 3; ++day) {
        auto run = Activity::activityWithTrack(runTrack(firstDay + day * 86400.0, 360 + day * 120, 47.37 + day * 0.01));
        run->setActivityTypeId(QStringLiteral("Running"));
        data->addActivity(run);
    }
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
