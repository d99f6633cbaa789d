// Document package: one damaged or hostile file of an otherwise sound package (a part, an id
// list, a summary or a track file) must end in no data or in a data set without what that
// file held, never in a crash, a hang or an exception; tracks then load or stay absent.
// Input: which file (byte 0), how (byte 1: 0 overwrite at the offset, 1 cut at the offset,
// 2 replace whole), the offset (bytes 2 and 3, little-endian), then the bytes to put there.
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/PackageFileWrappers.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/ModelRegistration.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct PackageFile {
    QStringList folders;
    QString name;
    QByteArray contents;
};

void collect(const platform::FileWrapperRef& node, const QStringList& folders, std::vector<PackageFile>& files)
{
    for (auto it = node->fileWrappers().begin(); it != node->fileWrappers().end(); ++it) {
        if (it.value()->isDirectory())
            collect(it.value(), folders + QStringList{it.key()}, files);
        else
            files.push_back({folders, it.key(), it.value()->regularFileContents().value_or(QByteArray())});
    }
}

// A small sound package, held in memory: two activities with tracks, one without.
std::vector<PackageFile> soundPackage()
{
    auto data = TarvikData::makeNew();
    TarvikData::ActivityList activities;
    for (int a = 0; a < 2; ++a) {
        Track track;
        for (int i = 0; i < 30; ++i)
            track.emplace_back(platform::Date(700000000.0 + a * 86400.0 + i), double(i), 47.0 + i * 0.001,
                               8.0 + i * 0.001, 400.0 + i, TrackPointNumber(i * 3.0), TrackPointNumber(3.0),
                               TrackPointNumber(), TrackPointNumber(qint64(120 + i)), TrackPointNumber(),
                               TrackPointNumber());
        activities.append(Activity::activityWithTrack(std::move(track)));
    }
    activities.append(std::make_shared<Activity>());
    data->addActivitiesNotUndoable(activities);
    std::vector<PackageFile> files;
    collect(data->documentFileWrapper(false, false), {}, files);
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_document_package";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics that its destructor uses may already be gone.
    static auto* application = new QCoreApplication(argc, argv);
    (void)application;
    static const std::vector<PackageFile> sound = [] {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        return soundPackage();
    }();
    if (size < 4)
        return 0;
    std::vector<PackageFile> files = sound;
    PackageFile& damaged = files.at(bytes[0] % files.size());
    const qsizetype offset = qsizetype(bytes[2] | (bytes[3] << 8)) % (damaged.contents.size() + 1);
    const QByteArray patch(reinterpret_cast<const char*>(bytes + 4), qsizetype(size - 4));
    switch (bytes[1] % 3) {
    case 0:
        damaged.contents = damaged.contents.left(offset) + patch + damaged.contents.mid(offset + patch.size());
        break;
    case 1:
        damaged.contents.truncate(offset);
        break;
    default:
        damaged.contents = patch;
    }
    const platform::FileWrapperRef root = platform::FileWrapper::directory();
    for (const PackageFile& file : files)
        packagefiles::makeSubWrappersWithPath(root, file.folders)->addFileWrapper(
            platform::FileWrapper::regularFile(file.contents, file.name));
    platform::Error error;
    if (TarvikData::Ref data = TarvikData::tarvikDataWithFileWrapper(root, std::nullopt, false, true, &error))
        for (const auto& activity : data->activities())
            activity->trackOrLoadedTrackData();
    return 0;
}
