#include "src/core/data/TarvikDataTrackCoordinator.h"

#include "src/core/data/PackageFileWrappers.h"
#include "src/core/data/TarvikData.h"

#include "platform/archive/CodedValue.h"
#include "platform/core/Clock.h"
#include "platform/core/ConcurrentPerform.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

#include <QSemaphore>
#include <QThread>
#include <algorithm>
#include <exception>
#include <chrono>
#include <thread>

namespace {

const QString kTrackFileKey = QStringLiteral("compressedTrackCache");

} // namespace

TarvikDataTrackCoordinator::TarvikDataTrackCoordinator(TarvikData* owner)
    : m_owner(owner), m_queue(std::make_unique<platform::OperationQueue>(QStringLiteral("TarvikDataTrackCoordinator"), 1))
{
}

// Loads not yet started never run; one that runs finishes first, but its result finds no
// coordinator any more.
TarvikDataTrackCoordinator::~TarvikDataTrackCoordinator()
{
    m_operationIndex.clear();
    m_queue->setSuspended(true);
    m_alive->store(false);
    m_queue.reset();
}

std::optional<TarvikDataTrackCoordinator::LoadInfo>
TarvikDataTrackCoordinator::loadInfoForActivity(Activity& activity, bool loadImmediately) const
{
    auto retained = std::static_pointer_cast<Activity>(activity.weak_from_this().lock());
    if (!retained)
        return std::nullopt;
    if (activity.hasLegacyCompressedTrackCache())
        return LoadInfo{retained, nullptr, activity.compressedTrackCache(), loadImmediately};
    platform::FileWrapperRef wrapper = m_owner ? m_owner->trackWrapperForUniqueId(activity.uniqueId()) : nullptr;
    if (!wrapper)
        return std::nullopt;
    return LoadInfo{retained, wrapper, std::nullopt, loadImmediately};
}

void TarvikDataTrackCoordinator::makeTrackAvailableForActivity(Activity& activity)
{
    const void* key = keyForActivity(activity);
    if (m_operationIndex.contains(key))
        return;
    std::optional<LoadInfo> info = loadInfoForActivity(activity, false);
    if (!info)
        return;
    info->ticket = ++m_lastTicket;
    const quint64 ticket = info->ticket;
    // The coordinator's teardown waits for a running operation, so `this` outlives it; the
    // operation must not own the coordinator, or the teardown could run on the queue's thread.
    auto operation = std::make_shared<platform::Operation>(
        [this, info = std::move(*info)](platform::Operation&) { loadTrackDataWithInfo(info); });
    m_operationIndex.insert(key, PendingLoad{operation, ticket});
    m_queue->addOperation(operation);
}

void TarvikDataTrackCoordinator::waitBeforeLoading() const
{
    platform::Clock& clock = platform::Clock::current();
    if (!clock.isManual()) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(100000);
        while (m_alive->load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return;
    }
    // A test clock moves on the main thread: the pause ends when it has moved far enough.
    auto due = std::make_shared<QSemaphore>();
    platform::MainQueue::async([due] { platform::MainQueue::after(kLoadDelay, [due] { due->release(); }); });
    while (m_alive->load() && !due->tryAcquire(1, 5)) {
    }
}

void TarvikDataTrackCoordinator::loadTrackDataWithInfo(const LoadInfo& info)
{
    waitBeforeLoading();
    if (m_alive->load())
        loadTrackDataUndelayedWithInfo(info, false);
}

TrackRef TarvikDataTrackCoordinator::decodeTrackWithInfo(const LoadInfo& info, bool& read)
{
    std::optional<QByteArray> data = info.compressedCache;
    if (info.wrapper) {
        const platform::CodedValue value = packagefiles::objectByDecodingArchiveInFileWrapper(
            info.wrapper, QStringList{platform::ArchiveClass::Data}, kTrackFileKey, true);
        if (value.kind() == platform::CodedValue::Kind::Data)
            data = value.toData();
    }
    read = data.has_value();
    if (!read)
        return nullptr;
    TrackRef track = Activity::trackFromCompressedData(*data);
    if (!track)
        platform::logLine(
            QStringLiteral("The track of activity %1 is damaged and could not be read").arg(info.activity->uniqueId()));
    return track;
}

TrackRef TarvikDataTrackCoordinator::loadTrackDataUndelayedWithInfo(const LoadInfo& info, bool loadOnly)
{
    LoadResult result{info.activity, nullptr, info.ticket};
    bool succeeded = false;
    result.track = decodeTrackWithInfo(info, succeeded);
    // Freshly decoded, the track is already a copy nobody else holds.
    if (loadOnly)
        return result.track;
    if (info.loadImmediately) {
        succeeded ? trackLoadSucceeded(result) : trackLoadFailed(result);
        return nullptr;
    }
    std::weak_ptr<TarvikDataTrackCoordinator> weakSelf = weak_from_this();
    platform::MainQueue::async([weakSelf, result = std::move(result), succeeded] {
        if (auto self = weakSelf.lock())
            succeeded ? self->trackLoadSucceeded(result) : self->trackLoadFailed(result);
    });
    return nullptr;
}

void TarvikDataTrackCoordinator::trackLoadSucceeded(const LoadResult& result)
{
    // A queued result counts only while its request is still the pending one and no track
    // is set: else it read the file before the track came another way (a load at once, then
    // perhaps edits), and applying it would put the stored points over the newer ones.
    bool wanted = result.ticket == 0;
    if (!wanted) {
        const auto entry = m_operationIndex.constFind(keyForActivity(*result.activity));
        wanted = entry != m_operationIndex.cend() && entry->ticket == result.ticket && !result.activity->track();
    }
    if (wanted)
        result.activity->setTrack(result.track);
    forgetLoad(result);
}

void TarvikDataTrackCoordinator::trackLoadFailed(const LoadResult& result)
{
    forgetLoad(result);
}

void TarvikDataTrackCoordinator::forgetLoad(const LoadResult& result)
{
    const auto entry = m_operationIndex.constFind(keyForActivity(*result.activity));
    if (entry != m_operationIndex.cend() && (result.ticket == 0 || entry->ticket == result.ticket))
        m_operationIndex.erase(entry);
}

void TarvikDataTrackCoordinator::makeTrackAvailableForActivityImmediately(Activity& activity)
{
    relinquishTrackForActivity(activity);
    if (std::optional<LoadInfo> info = loadInfoForActivity(activity, true))
        loadTrackDataUndelayedWithInfo(*info, false);
}

void TarvikDataTrackCoordinator::makeTracksAvailableForActivitiesImmediately(const QList<Activity*>& activities)
{
    std::vector<LoadInfo> infos;
    for (Activity* activity : activities) {
        relinquishTrackForActivity(*activity);
        if (std::optional<LoadInfo> info = loadInfoForActivity(*activity, true))
            infos.push_back(std::move(*info));
    }
    // Each track is its own file: they decode on every core, and are handed over here in order.
    std::vector<TrackRef> tracks(infos.size());
    std::vector<char> read(infos.size(), 0);
    std::vector<std::exception_ptr> failures(infos.size());
    platform::concurrentPerform(qsizetype(infos.size()), std::max(QThread::idealThreadCount(), 1),
                                [&]() -> platform::ConcurrentBody {
                                    return [&](qsizetype i) {
                                        const size_t at = size_t(i);
                                        try {
                                            bool found = false;
                                            tracks[at] = decodeTrackWithInfo(infos[at], found);
                                            read[at] = found;
                                        } catch (...) {
                                            failures[at] = std::current_exception();
                                        }
                                    };
                                });
    // As one after the other: the tracks before a failure are handed over, then it is raised.
    for (size_t i = 0; i < infos.size(); ++i) {
        if (failures[i])
            std::rethrow_exception(failures[i]);
        const LoadResult result{infos[i].activity, std::move(tracks[i]), 0};
        read[i] ? trackLoadSucceeded(result) : trackLoadFailed(result);
    }
}

TrackRef TarvikDataTrackCoordinator::loadTrackForActivityImmediately(Activity& activity)
{
    relinquishTrackForActivity(activity);
    std::optional<LoadInfo> info = loadInfoForActivity(activity, true);
    return info ? loadTrackDataUndelayedWithInfo(*info, true) : nullptr;
}

void TarvikDataTrackCoordinator::relinquishTrackForActivity(Activity& activity)
{
    if (platform::OperationRef operation = m_operationIndex.take(keyForActivity(activity)).operation)
        operation->cancel();
}
