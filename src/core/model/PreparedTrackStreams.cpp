/*
 * Compresses activity tracks ahead of need on the shared operation queue and hands each result to
 * the one archive that takes it. prepare copies each non-empty track into an entry in a
 * mutex-guarded static store, keyed by the activity's address, and queues a worker. take removes
 * the entry and checks that the copy still matches the points bit for bit. It then waits on the
 * worker's future or compresses on its own thread. discard drops entries. The atomic claimed flag
 * decides who acts, so each entry is compressed at most once.
 */
#include "src/core/model/PreparedTrackStreams.h"

#include "src/core/model/Activity.h"

#include "platform/core/OperationQueue.h"

#include <QHash>
#include <QMutex>

#include <atomic>
#include <bit>
#include <future>

namespace {

struct Prepared {
    // A copy made on the calling thread, so the worker never reads the activity's live track.
    Track points;
    // Whoever sets this first (a worker or the archive that needs the stream) compresses.
    std::atomic<bool> claimed{false};
    // Set only by a worker that wins the claim. A taker that loses the claim waits on stream.
    std::promise<std::optional<QByteArray>> promise;
    std::shared_future<std::optional<QByteArray>> stream{promise.get_future().share()};
};

QMutex& storeLock()
{
    static QMutex lock;
    return lock;
}

QHash<const Activity*, std::shared_ptr<Prepared>>& store()
{
    static QHash<const Activity*, std::shared_ptr<Prepared>> prepared;
    return prepared;
}

bool sameBits(double a, double b)
{
    // Compares representations, so -0.0 differs from 0.0 and NaNs with the same bits are equal,
    // matching what an archive writes.
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

// Equal in everything an archive of the point writes, to the bit (a -0 is not a 0).
bool archivesAlike(const TrackPoint& a, const TrackPoint& b)
{
    const GeoCoordinate &ca = a.coordinate(), &cb = b.coordinate();
    if (!sameBits(ca.latitude(), cb.latitude()) || !sameBits(ca.longitude(), cb.longitude())
        || !sameBits(ca.altitude(), cb.altitude()) || !sameBits(ca.altitudeRaw(), cb.altitudeRaw())
        || ca.isIgnored() != cb.isIgnored())
        return false;
    const auto ta = a.timeStamp(), tb = b.timeStamp();
    if (ta.has_value() != tb.has_value()
        || (ta && !sameBits(ta->timeIntervalSinceReferenceDate(), tb->timeIntervalSinceReferenceDate())))
        return false;
    if (!sameBits(a.timeStampOffset(), b.timeStampOffset()) || a.pointFlags() != b.pointFlags()
        || a.gearInfo() != b.gearInfo())
        return false;
    for (int channel = 0; channel < TrackPoint::kChannelCount; ++channel) {
        const TrackPointNumber va = a.value(TrackPoint::Channel(channel)), vb = b.value(TrackPoint::Channel(channel));
        if (va.isPresent() != vb.isPresent() || va.isInteger() != vb.isInteger()
            || !sameBits(va.doubleValue(), vb.doubleValue()))
            return false;
    }
    const TrackPoint *ba = a.backup(), *bb = b.backup();
    // Backups compare recursively. When either backup is missing, both must be missing.
    return ba && bb ? archivesAlike(*ba, *bb) : ba == bb;
}

bool samePoints(const Track& a, const Track& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!archivesAlike(a[i], b[i]))
            return false;
    return true;
}

std::optional<QByteArray> compressedOrNone(const Track& points)
{
    try {
        // An exception from compression counts as no stream, so neither the worker nor take passes
        // it on.
        return compressedTrackStream(points);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

namespace PreparedTrackStreams {

void prepare(const QList<std::shared_ptr<Activity>>& activities)
{
    for (const auto& activity : activities) {
        // Null activities, unloaded tracks and empty tracks get no entry.
        const TrackRef points = activity ? activity->track() : nullptr;
        if (!points || points->empty())
            continue;
        {
            QMutexLocker lock(&storeLock());
            // An entry already prepared and not yet taken is kept. The lock is released before the
            // copy below so that other threads are not held while a long track is copied.
            if (store().contains(activity.get()))
                continue;
        }
        auto prepared = std::make_shared<Prepared>();
        prepared->points = *points;
        {
            QMutexLocker lock(&storeLock());
            store().insert(activity.get(), prepared);
        }
        platform::sharedOperationQueue().addOperationWithBlock([prepared] {
            // The worker compresses only if nothing has claimed the entry. A taken or discarded
            // entry makes it return without touching the promise.
            if (!prepared->claimed.exchange(true))
                prepared->promise.set_value(compressedOrNone(prepared->points));
        });
    }
}

std::optional<QByteArray> take(const Activity& activity, const Track& points)
{
    std::shared_ptr<Prepared> prepared;
    {
        QMutexLocker lock(&storeLock());
        // Taking the entry out of the store means each prepared stream is handed out at most once.
        prepared = store().take(&activity);
    }
    if (!prepared)
        return std::nullopt;
    if (!samePoints(prepared->points, points)) {
        // Claiming stops a queued worker from compressing points that nobody will use.
        prepared->claimed.store(true);
        return std::nullopt;
    }
    // Never waits for a worker that has not started.
    if (!prepared->claimed.exchange(true))
        return compressedOrNone(points);
    // The claim was lost, so a worker is compressing or has finished, and this blocks until it
    // sets the promise.
    return prepared->stream.get();
}

void discard(const QList<std::shared_ptr<Activity>>& activities)
{
    QMutexLocker lock(&storeLock());
    // Claiming each removed entry keeps a worker that has not yet started from compressing it.
    for (const auto& activity : activities)
        if (const std::shared_ptr<Prepared> prepared = store().take(activity.get()))
            prepared->claimed.store(true);
}

} // namespace PreparedTrackStreams
