// Holding, handing over and storing an activity's track; thumbnails; the track
// change notification and its coalesced counter.
#include "src/core/model/Activity.h"

#include "src/core/model/LapMetrics.h"
#include "src/core/model/PreparedTrackStreams.h"
#include "src/core/model/TrackArchiveLimit.h"
#include "src/core/model/TrackFlagRules.h"
#include "src/core/model/TrackPointCoding.h"

#include "framework/common/CoderAdditions.h"
#include "framework/common/DataCompression.h"
#include "framework/common/FileWrapperArchiving.h"
#include "framework/common/ZlibDeflater.h"

#include "platform/core/Exception.h"
#include "platform/core/FileWrapper.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace {

const QString kTrackKey = QStringLiteral("track");
const QString kTrackFileKey = QStringLiteral("compressedTrackCache");
const QString kTrackCompressedKey = QStringLiteral("trackCompressed");
const QString kCompressedTrackDataKey = QStringLiteral("compressedTrackData");
constexpr double kTrackChangeCounterDelay = 0.020;

// Numbers the requests to bump trackChangeCounter, shared by all activities: of a
// burst of changes only the last request is carried out.
std::atomic<qint64> trackChangeSequence{0};

std::atomic<qsizetype> largestTrackArchiveInForce{kLargestTrackArchive};

std::optional<QByteArray> inflated(const QByteArray& data)
{
    const qsizetype limit = largestTrackArchive();
    return hasGzipHeader(data) ? gzipInflate(data, limit) : zlibInflate(data, limit);
}

} // namespace

// ---- holding the track ----

TrackRef Activity::track() const
{
    std::lock_guard lock(m_trackLock);
    return m_track;
}

quint64 Activity::newTrackStamp()
{
    static std::atomic<quint64> stamps{0};
    return stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

TrackRef Activity::trackWithStamp(quint64& stamp) const
{
    std::lock_guard lock(m_trackLock);
    stamp = m_trackStamp.load(std::memory_order_relaxed);
    return m_track;
}

void Activity::setTrack(TrackRef track)
{
    // Given up clean, the points are those a load brings back: their fingerprint stands
    // for them until they are loaded again (when they may change).
    if (track)
        m_pointsFingerprint.reset();
    else if (const TrackRef given = this->track(); given && !given->empty() && !m_trackIsDirty) {
        m_pointsFingerprint = TrackPointsFingerprint::ofTrack(*given, true);
        // Summaries stored without one get it at the next save.
        if (!m_summaryHasPointsFingerprint)
            m_summaryIsDirty = true;
    }
    sendTrackChangeNotification(true);
    willChangeValueForKey(QStringLiteral("track"));
    {
        std::lock_guard lock(m_trackLock);
        if (m_track != track) {
            m_track.swap(track);
            m_trackStamp.store(newTrackStamp(), std::memory_order_release);
        }
    }
    // The old array (now in `track`) is released outside the lock.
    track.reset();
    didChangeValueForKey(QStringLiteral("track"));
    sendTrackChangeNotification(false);
    // Once loaded, the points are the truth; the next save writes a fresh track file.
    if (this->track() && m_compressedTrackCache)
        deleteCompressedTrackCache();
}

void Activity::sendTrackChangeNotification(bool willChange)
{
    for (const auto& lap : std::as_const(m_laps)) {
        if (willChange)
            lap->willChangeValueForKey(QStringLiteral("startDate"));
        else
            lap->didChangeValueForKey(QStringLiteral("startDate"));
    }
}

void Activity::setNumberOfTrackPoints(qint64 count)
{
    setAndNotify(m_numberOfTrackPoints, count, QStringLiteral("numberOfTrackPoints"));
}

const TrackPointsFingerprint* Activity::storedPointsFingerprint() const
{
    if (!m_pointsFingerprint || m_pointsFingerprint->pointCount() != m_numberOfTrackPoints || track())
        return nullptr;
    return &*m_pointsFingerprint;
}

bool Activity::didLoadTrack() const
{
    return track() && m_numberOfTrackPoints > 0;
}

bool Activity::hasTrackAvailableForLoading() const
{
    return !track() && m_numberOfTrackPoints > 0;
}

ActivityTrackLoader* Activity::trackLoader() const
{
    return m_tarvikData ? m_tarvikData->trackCoordinator() : nullptr;
}

bool Activity::makeTrackAvailable()
{
    if (!hasTrackAvailableForLoading())
        return false;
    if (ActivityTrackLoader* loader = trackLoader())
        loader->makeTrackAvailableForActivity(*this);
    return true;
}

bool Activity::makeTrackAvailableImmediately()
{
    if (!hasTrackAvailableForLoading())
        return false;
    if (ActivityTrackLoader* loader = trackLoader())
        loader->makeTrackAvailableForActivityImmediately(*this);
    return true;
}

void Activity::makeTracksAvailableImmediately(const QList<platform::Ref<Activity>>& activities)
{
    QList<ActivityTrackLoader*> loaders;
    QList<QList<Activity*>> waiting;
    for (const platform::Ref<Activity>& activity : activities) {
        ActivityTrackLoader* loader = activity && activity->hasTrackAvailableForLoading() ? activity->trackLoader() : nullptr;
        if (!loader)
            continue;
        qsizetype at = loaders.indexOf(loader);
        if (at < 0) {
            at = loaders.size();
            loaders.append(loader);
            waiting.append(QList<Activity*>());
        }
        if (!waiting[at].contains(activity.get()))
            waiting[at].append(activity.get());
    }
    for (qsizetype i = 0; i < loaders.size(); ++i)
        loaders[i]->makeTracksAvailableForActivitiesImmediately(waiting[i]);
}

TrackRef Activity::trackOrLoadedTrackData()
{
    if (TrackRef loaded = track())
        return std::make_shared<Track>(*loaded);
    if (m_numberOfTrackPoints <= 0)
        return nullptr;
    ActivityTrackLoader* loader = trackLoader();
    return loader ? loader->loadTrackForActivityImmediately(*this) : nullptr;
}

bool Activity::relinquishTrack()
{
    if (track())
        return false;
    if (ActivityTrackLoader* loader = trackLoader())
        loader->relinquishTrackForActivity(*this);
    return true;
}

// ---- compressed track ----

std::optional<QByteArray> compressedTrackStream(const Track& points, qsizetype* archiveSize)
{
    platform::KeyedArchiver archiver;
    archiver.reserve(points.size() * 3, points.size() * 20);
    encodeTrackForKey(archiver, points, kTrackKey);
    archiver.finishEncoding();
    if (archiveSize)
        *archiveSize = archiver.encodedData().size();
    // The reader stops one byte short of the bound: an archive of that size would not read back.
    if (archiver.encodedData().size() >= largestTrackArchive())
        return std::nullopt;
    // Each thread keeps its zlib state and output room for the next track: a save compresses
    // thousands in a row on every core.
    thread_local ZlibDeflater deflater(kZlibFastestLevel);
    return deflater.deflate(archiver.encodedData());
}

// Nothing while the track is not loaded: an archive without points would replace
// the stored track by an empty one.
std::optional<QByteArray> Activity::compressedTrackData() const
{
    const TrackRef points = track();
    if (!points)
        return std::nullopt;
    qsizetype archiveSize = 0;
    std::optional<QByteArray> stream = compressedTrackStream(*points, &archiveSize);
    if (archiveSize >= largestTrackArchive())
        platform::logLine(QStringLiteral("The track of activity %1 (%2 points, archive of %3 bytes) is too large to be stored")
                              .arg(m_uniqueId)
                              .arg(points->size())
                              .arg(archiveSize));
    return stream;
}

qsizetype largestTrackArchive()
{
    return largestTrackArchiveInForce.load(std::memory_order_relaxed);
}

void setLargestTrackArchive(qsizetype bytes)
{
    largestTrackArchiveInForce.store(std::clamp<qsizetype>(bytes, 1, kLargestTrackArchive), std::memory_order_relaxed);
}

void Activity::compressTrack()
{
    if (auto data = compressedTrackData()) {
        willChangeValueForKey(QStringLiteral("compressedTrackCache"));
        m_compressedTrackCache = std::move(data);
        didChangeValueForKey(QStringLiteral("compressedTrackCache"));
    } else if (m_compressedTrackCache && track()) {
        // Loaded points too large to store: a cache of older points must not stand for them.
        deleteCompressedTrackCache();
    }
}

TrackRef Activity::trackFromCompressedData(const QByteArray& data)
{
    const std::optional<QByteArray> archive = inflated(data);
    if (!archive)
        return nullptr;
    registerTrackPointCoding();
    auto coder = platform::KeyedUnarchiver::create(*archive);
    if (!coder)
        return nullptr;
    std::optional<Track> points = decodeTrackForKey(*coder, kTrackKey);
    return points ? std::make_shared<Track>(std::move(*points)) : nullptr;
}

TrackRef Activity::trackFromCompressedCache() const
{
    return m_compressedTrackCache ? trackFromCompressedData(*m_compressedTrackCache) : nullptr;
}

void Activity::deleteCompressedTrackCache()
{
    willChangeValueForKey(QStringLiteral("compressedTrackCache"));
    m_compressedTrackCache.reset();
    didChangeValueForKey(QStringLiteral("compressedTrackCache"));
}

std::shared_ptr<platform::FileWrapper> Activity::makeTrackFileWrapper()
{
    if (m_numberOfTrackPoints < 1)
        return nullptr;
    // The cache of an earlier save serves only while the loaded points have not changed since.
    if (!m_compressedTrackCache || (m_trackIsDirty && track()))
        compressTrack();
    if (!m_compressedTrackCache)
        return nullptr;
    return fileWrapperByArchivingUsingKey(platform::CodedValue(*m_compressedTrackCache), kTrackFileKey, m_uniqueId);
}

TrackRef Activity::trackFromTrackFileContents(const QByteArray& contents, const QString& fileName)
{
    try {
        // The compressed stream is read where it lies in the file, not copied; the
        // unarchiver keeps it alive.
        const auto file = platform::KeyedUnarchiver::create(contents);
        std::optional<QByteArray> stream;
        try {
            if (file)
                stream = file->decodeDataWithoutCopy(kTrackFileKey);
        } catch (const platform::Exception&) {
            stream.reset();
        }
        if (!stream) {
            platform::logLine(QStringLiteral("Track file %1 holds no track").arg(fileName));
            return nullptr;
        }
        TrackRef points = trackFromCompressedData(*stream);
        if (!points)
            platform::logLine(QStringLiteral("Track file %1 is damaged and could not be read").arg(fileName));
        return points;
    } catch (const platform::Exception& exception) {
        platform::logLine(QStringLiteral("Exception while reading track file %1\n%2").arg(fileName, exception.reason()));
        return nullptr;
    }
}

// ---- the track inside a phone archive ----

bool Activity::encodeTrackWithCoder(platform::KeyedArchiver& coder)
{
    makeTrackAvailableImmediately();
    coder.encodeBool(true, kTrackCompressedKey);
    // Without a loader the cached form is still the whole track. A stream made ahead from the
    // same points (a sync prepares the next ones) spares compressing here.
    std::optional<QByteArray> data;
    if (const TrackRef points = track()) {
        data = PreparedTrackStreams::take(*this, *points);
        if (!data)
            data = compressedTrackData();
    } else {
        data = m_compressedTrackCache;
    }
    coder.encodeObject(data ? platform::CodedValue(*data) : platform::CodedValue(), kCompressedTrackDataKey);
    if (encodeShouldGenerateThumbnails(coder))
        updateTrackThumbnailsWithPhoneSize(kPhoneThumbnailSize, kPadThumbnailSize, false);
    relinquishTrack();
    if (data || m_numberOfTrackPoints <= 0)
        return true;
    platform::logLine(QStringLiteral("The track of activity %1 could not be loaded; it is sent without its track")
                          .arg(m_uniqueId));
    return false;
}

void Activity::decodeTrackWithCoder(platform::KeyedUnarchiver& coder)
{
    if (coder.decodeBool(kTrackCompressedKey)) {
        const platform::CodedValue data = decodeDataForKey(coder, kCompressedTrackDataKey);
        if (data.kind() == platform::CodedValue::Kind::Data)
            m_compressedTrackCache = data.toData();
        m_numberOfTrackPoints = coder.decodeInteger(QStringLiteral("numberOfTrackPoints"));
        return;
    }
    registerTrackPointCoding();
    std::optional<Track> points = decodeTrackForKey(coder, kTrackKey);
    {
        std::lock_guard lock(m_trackLock);
        m_track = points ? std::make_shared<Track>(std::move(*points)) : nullptr;
        m_trackStamp.store(newTrackStamp(), std::memory_order_release);
    }
    m_numberOfTrackPoints = m_track ? qint64(m_track->size()) : 0;
}

// ---- thumbnails ----

std::optional<QByteArray> Activity::trackThumbnailPNGData(int slot) const
{
    switch (slot) {
    case PhoneThumbnail:
        return m_trackThumbnailPhonePng;
    case PadThumbnail:
        return m_trackThumbnailPadPng;
    default:
        return std::nullopt;
    }
}

void Activity::setTrackThumbnail(const platform::Image& image, int slot)
{
    std::optional<QByteArray> png;
    if (!image.isNull())
        png = image.pngData();
    if (slot == PhoneThumbnail)
        m_trackThumbnailPhonePng = std::move(png);
    else if (slot == PadThumbnail)
        m_trackThumbnailPadPng = std::move(png);
}

platform::Image Activity::trackThumbnailFromPng(const std::optional<QByteArray>& data)
{
    return data ? platform::Image::fromData(*data) : platform::Image();
}

platform::Image Activity::loadTrackThumbnail(int slot)
{
    ++m_trackThumbnailUsageCounter;
    if (m_trackThumbnail.isNull())
        m_trackThumbnail = trackThumbnailFromPng(trackThumbnailPNGData(slot));
    return m_trackThumbnail;
}

void Activity::unloadTrackThumbnail()
{
    --m_trackThumbnailUsageCounter;
    if (m_trackThumbnailUsageCounter <= 0 && !m_trackThumbnail.isNull())
        m_trackThumbnail = platform::Image();
}

void Activity::copyTrackThumbnailFrom(const Activity& other)
{
    m_trackThumbnail = other.m_trackThumbnail;
    m_trackThumbnailPhonePng = other.m_trackThumbnailPhonePng;
    m_trackThumbnailPadPng = other.m_trackThumbnailPadPng;
}

void Activity::updateThumbnails()
{
    const auto renderer = ActivityServices::thumbnailRenderer();
    const TrackRef points = track();
    if (!renderer || !points)
        return;
    setTrackThumbnail(renderer->thumbnailWithTrack(*points, kPhoneThumbnailSize), PhoneThumbnail);
    setTrackThumbnail(renderer->thumbnailWithTrack(*points, kPadThumbnailSize), PadThumbnail);
    m_trackThumbnail = platform::Image();
}

void Activity::updateTrackThumbnailsWithPhoneSize(QSizeF phoneSize, QSizeF padSize, bool forced)
{
    const auto renderer = ActivityServices::thumbnailRenderer();
    const TrackRef points = track();
    if (!renderer || !points)
        return;
    if (forced || !m_trackThumbnailPhonePng)
        setTrackThumbnail(renderer->thumbnailWithTrack(*points, phoneSize), PhoneThumbnail);
    if (forced || !m_trackThumbnailPadPng)
        setTrackThumbnail(renderer->thumbnailWithTrack(*points, padSize), PadThumbnail);
}

// ---- change notification ----

void Activity::trackDidChange(const QList<qint64>& changedPointIndexes)
{
    // A cache written before the change would bring the old points back at the next save.
    if (m_compressedTrackCache && track())
        deleteCompressedTrackCache();
    // An edit of a few points recounts only the rules those points can have changed, so that
    // editing and undoing in a long track stays quick.
    const TrackRef points = track();
    if (points && !changedPointIndexes.isEmpty() && hasTrackFlags())
        setTrackFlags(quint64(TrackFlagRules::flagsAfterChangeOfPoints(*points, qint64(trackFlags()), changedPointIndexes)));
    else
        updateTrackFlags();
    updateTrackChangedCounterWithDelay();
    QVariantMap userInfo;
    if (!changedPointIndexes.isEmpty())
        userInfo.insert(kTarvikDataActivityTrackNotificationPointsKey, QVariant::fromValue(changedPointIndexes));
    platform::NotificationCenter::defaultCenter().post(kTarvikDataActivityTrackChangeNotificationName, this, userInfo);
    m_trackIsDirty = true;
}

void Activity::updateTrackChangedCounterWithDelay()
{
    const qint64 request = ++trackChangeSequence;
    // The task keeps the activity alive until it has run.
    auto self = std::static_pointer_cast<Activity>(weak_from_this().lock());
    if (!self)
        return;
    platform::MainQueue::after(kTrackChangeCounterDelay, [self, request] {
        if (trackChangeSequence.load() != request)
            return;
        self->setAndNotify(self->m_trackChangeCounter, self->m_trackChangeCounter + 1,
                           QStringLiteral("trackChangeCounter"));
    });
}
