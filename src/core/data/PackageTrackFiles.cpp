#include "src/core/data/PackageTrackFiles.h"

#include "src/core/data/PackageFileWrappers.h"

#include "platform/archive/CodedValue.h"
#include "platform/core/ConcurrentPerform.h"

#include <exception>
#include <mutex>

namespace packagefiles {

namespace {

const QString kTrackFileKey = QStringLiteral("compressedTrackCache");

// Reads the activity only: the data is held still while a save builds its files.
FileWrapperRef trackFileWrapper(const Activity& activity)
{
    if (activity.numberOfTrackPoints() < 1)
        return nullptr;
    const std::optional<QByteArray>& compressed = activity.compressedTrackCache();
    // A compressed copy made before stands for the points only while they have not changed since.
    const bool compressNow = !compressed || (activity.trackIsDirty() && activity.track());
    const std::optional<QByteArray> stream = compressNow ? activity.compressedTrackData() : compressed;
    if (!stream)
        return nullptr;
    return packagefiles::fileWrapperByArchivingUsingKey(platform::CodedValue(*stream), kTrackFileKey, activity.uniqueId());
}

} // namespace

std::vector<FileWrapperRef> makeTrackFileWrappers(const QList<platform::Ref<Activity>>& activities, int width)
{
    std::vector<FileWrapperRef> files(size_t(activities.size()));
    std::mutex failureLock;
    std::exception_ptr failure;
    platform::concurrentPerform(activities.size(), width, [&]() -> platform::ConcurrentBody {
        return [&](qsizetype index) {
            try {
                files[size_t(index)] = trackFileWrapper(*activities.at(index));
            } catch (...) {
                std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        };
    });
    if (failure)
        std::rethrow_exception(failure);
    return files;
}

} // namespace packagefiles
