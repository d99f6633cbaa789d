/*
 * Merges the tracks of several activities into one new track. mergeActivityTracks runs the steps
 * in order: preparation picks the items and the primary, then the primary's scan records what it
 * lacks, then mergeTracks walks every item's time-stamped points in rising time. A later time
 * starts a new merged point, and an equal time folds into the current one. Points from other items
 * keep only what the primary lacks, merged points left with no data are dropped, and tracks loaded
 * for the merge are released at the end.
 */
#include "src/core/calc/TarvikActivityMerger.h"

#include "src/core/model/Activity.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace {

// Any nonzero flag reads as yes.
QString yesNo(quint8 flag)
{
    return flag ? QStringLiteral("yes") : QStringLiteral("no");
}

// The channels the merged points count as data; balance alone is not enough.
constexpr TrackPoint::Channel kDataChannels[] = {
    TrackPoint::Channel::Distance,  TrackPoint::Channel::Speed, TrackPoint::Channel::Temperature,
    TrackPoint::Channel::Heartrate, TrackPoint::Channel::Cadence, TrackPoint::Channel::Power,
    TrackPoint::Channel::VerticalOscillation, TrackPoint::Channel::StanceTime,
};

} // namespace

Track TarvikActivityMerger::mergeActivityTracks(const QList<platform::Ref<Activity>>& activities,
                                                platform::Ref<Activity>* primaryActivity)
{
    // Loads tracks, orders by selection, does not reorder by split points, and asks for no
    // didMergeData.
    return mergeActivityTracks(activities, true, true, false, primaryActivity, nullptr);
}

Track TarvikActivityMerger::mergeActivityTracks(const QList<platform::Ref<Activity>>& activities, bool loadTracks,
                                                bool mergeBySelectionOrder, bool mergeByBestOrder,
                                                platform::Ref<Activity>* primaryActivity, bool* didMergeData)
{
    // Reset first, so a merge that finds no primary leaves them null and false.
    if (primaryActivity)
        *primaryActivity = nullptr;
    if (didMergeData)
        *didMergeData = false;
    prepareActivitiesForMerging(activities, loadTracks, mergeBySelectionOrder, mergeByBestOrder);
    if (m_primaryItem) {
        determineDataToMergeWithItem(*m_primaryItem, &m_mainInfo);
        logMergeInfo();
        mergeTracks();
        // Reads only the primary's flags: true when the primary lacks any of these eight kinds.
        // Vertical oscillation, stance time, balance and gear info do not count.
        if (didMergeData)
            *didMergeData = m_mainInfo.mergeCoordinate || m_mainInfo.mergeAltitude || m_mainInfo.mergeDistance
                            || m_mainInfo.mergeSpeed || m_mainInfo.mergeTemperature || m_mainInfo.mergeHeartrate
                            || m_mainInfo.mergeCadence || m_mainInfo.mergePower;
        if (primaryActivity)
            *primaryActivity = m_primaryItem->activity();
    }
    // Runs also without a primary, so tracks loaded during preparation are released either way.
    finalizedActivitiesAfterMerging(activities, loadTracks);
    // Without a primary mergeTracks did not run, so the member is returned as it was, which on a
    // new object is an empty track.
    return std::move(m_mergedTrack);
}

void TarvikActivityMerger::prepareActivitiesForMerging(const QList<platform::Ref<Activity>>& activities,
                                                       bool loadTracks, bool mergeBySelectionOrder,
                                                       bool mergeByBestOrder)
{
    m_mergerItems.clear();
    m_primaryItem = nullptr;
    QList<platform::Ref<Activity>> kept;
    for (const platform::Ref<Activity>& activity : activities) {
        if (!activity)
            continue;
        // Loading comes before the time-stamp test, so every non-null activity is loaded, even
        // those then left out.
        if (loadTracks)
            activity->makeTrackAvailableImmediately();
        const TrackRef track = activity->track();
        // Without a time stamp a track has no time line to align.
        if (track && std::any_of(track->begin(), track->end(), [](const TrackPoint& point) { return point.timeStamp(); }))
            kept.append(activity);
    }
    // Stable, so equal selection indexes keep their input order; without this flag the input order
    // stands.
    if (mergeBySelectionOrder)
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
            return a->selectionOrderIndex() < b->selectionOrderIndex();
        });
    // With fewer than two usable tracks no items are made and m_primaryItem stays null.
    if (kept.size() < 2)
        return;
    for (const platform::Ref<Activity>& activity : kept)
        m_mergerItems.push_back(TarvikActivityMergerItem::mergerItemWithActivity(activity));
    if (mergeByBestOrder) {
        for (const Item& item : m_mergerItems)
            determineDataToMergeWithItem(*item, item->mergeInfo());
        // Laps come from split points: a track that has them is the better primary.
        std::stable_sort(m_mergerItems.begin(), m_mergerItems.end(), [](const Item& a, const Item& b) {
            // An item with split points (mergeSplits cleared) goes before one without; being
            // stable, the sort keeps the earlier order among equals.
            return !a->mergeInfo()->mergeSplits && b->mergeInfo()->mergeSplits;
        });
    }
    // kept has at least two entries here, so front() exists.
    m_primaryItem = m_mergerItems.front().get();
}

// Starts with all flags set and clears them point by point, stopping once all are clear; a track
// with no points keeps every flag set.
void TarvikActivityMerger::determineDataToMergeWithItem(const TarvikActivityMergerItem& item,
                                                        TarvikActivityMergeInfo* mergeInfo)
{
    *mergeInfo = TarvikActivityMergeInfo();
    for (const TrackPoint& point : *item.track()) {
        if (mergeInfo->takeNoteOfPoint(point))
            break;
    }
}

void TarvikActivityMerger::logMergeInfo() const
{
    const std::optional<platform::Date> date = m_primaryItem->activity()->date();
    platform::logLine(platform::stringWithFormat(QStringLiteral("Merging into target: %@"),
                                                 date ? date->toDateTime().toString(Qt::ISODate) : QString()));
    const TarvikActivityMergeInfo& info = m_mainInfo;
    platform::logLine(platform::stringWithFormat(
        QStringLiteral("Merging from other activities: coordinate: %@; altitude: %@; distance: %@; speed: %@;  "
                       "temperature: %@; heart rate: %@; cadence: %@; power: %@; verticalOscillation: %@; "
                       "stanceTime: %@; leftRightBalance: %@; gearInfo: %@"),
        yesNo(info.mergeCoordinate), yesNo(info.mergeAltitude), yesNo(info.mergeDistance), yesNo(info.mergeSpeed),
        yesNo(info.mergeTemperature), yesNo(info.mergeHeartrate), yesNo(info.mergeCadence), yesNo(info.mergePower),
        yesNo(info.mergeVerticalOscillation), yesNo(info.mergeStanceTime), yesNo(info.mergeLeftRightBalance),
        yesNo(info.mergeGearInfo)));
}

bool TarvikActivityMerger::trackPointAvailable() const
{
    return std::any_of(m_mergerItems.begin(), m_mergerItems.end(),
                       [this](const Item& item) { return item->timeIndex() >= m_currentTimeIndex; });
}

void TarvikActivityMerger::mergeTracks()
{
    m_mergedTrack.clear();
    m_mergedTrack.reserve(m_primaryItem->track()->size());
    // Bit i set means channel i may come from other items.
    m_lackingChannels = m_mainInfo.lackingChannels();
    // Preparation kept only tracks with a time-stamped point, so this first consume is not null;
    // it becomes merged point 0 at time 0.
    m_mergedTrack.push_back(m_primaryItem->consumeTrackPoint()->copy());
    // Each item's time index counts from its own first time-stamped point, so every other item's
    // first point is at 0 and folds into point 0.
    m_currentTimeIndex = 0.0;
    qint64 processed = 1;
    // Example: primary stamped at 0, 1 and 2 s, another at 0 and 1.5 s. The other's 0 folds into
    // point 0, the primary's 1 starts a point at 1, the other's 1.5 starts one at 1.5, and the
    // primary's 2 starts the last.
    for (TarvikActivityMergerItem* item = nextItem(); item; item = nextItem()) {
        if (item->timeIndex() > m_currentTimeIndex) {
            finalizeCurrentTrackPoint();
            startTrackPointFromItem(*item);
        } else {
            mergeTrackPoint(*item);
        }
        ++processed;
    }
    finalizeCurrentTrackPoint();
    // Counts every consumed point, the primary's first included, whether it started a point or was
    // folded in.
    platform::logLine(platform::stringWithFormat(QStringLiteral("Number of processed items: %ld"), processed));
}

TarvikActivityMergerItem* TarvikActivityMerger::nextItem() const
{
    TarvikActivityMergerItem* next = nullptr;
    // Strictly smaller only: on a tie the earlier item, and so the primary, wins.
    for (const Item& item : m_mergerItems) {
        // An item whose points are all consumed has track index -1 and is skipped; once all are,
        // null ends the loop.
        if (item->trackIndex() != -1 && (!next || item->timeIndex() < next->timeIndex()))
            next = item.get();
    }
    return next;
}

void TarvikActivityMerger::startTrackPointFromItem(TarvikActivityMergerItem& item)
{
    // Read before consuming, while the time index is still that of the point about to be consumed.
    m_currentTimeIndex = item.timeIndex();
    TrackPoint& point = m_mergedTrack.emplace_back(item.consumeTrackPoint()->copy());
    if (&item == m_primaryItem)
        return;
    // Onto the primary's time line, without marks and without what the primary has itself.
    point.offsetTimeStamp(m_primaryItem->startOffset() - item.startOffset());
    // Folding never copies marks, so the merged track's stops and splits come only from points the
    // primary started.
    point.setIsStop(false);
    point.setIsSplitPoint(false);
    point.setIsForcedStop(false);
    cleanTrackPoint(point);
}

void TarvikActivityMerger::mergeTrackPoint(TarvikActivityMergerItem& item)
{
    const TrackPoint* point = item.consumeTrackPoint();
    // The primary's points overwrite whatever they have; other points add only the channels the
    // primary lacks, as allowed by m_mainInfo.
    updateWithDataFromPoint(*point, &item == m_primaryItem);
}

void TarvikActivityMerger::updateWithDataFromPoint(const TrackPoint& point, bool primaryActivity)
{
    const TarvikActivityMergeInfo& info = m_mainInfo;
    TrackPoint& current = currentTrackPoint();
    GeoCoordinate& target = current.coordinate();
    const GeoCoordinate& source = point.coordinate();
    // Position and altitude are tested apart, so a point can bring one without the other.
    if ((primaryActivity || info.mergeCoordinate) && source.isValid()) {
        target.setLatitude(source.latitude());
        target.setLongitude(source.longitude());
    }
    // A raw altitude of exactly 0 counts as none and never overwrites.
    if ((primaryActivity || info.mergeAltitude) && source.altitudeRaw() != 0.0) {
        target.setAltitude(source.altitude());
        target.setAltitudeRaw(source.altitudeRaw());
    }
    // All bits for the primary, so any channel its point has is written, also over values taken
    // from others.
    const quint16 taken = primaryActivity ? quint16(0xFFFF) : m_lackingChannels;
    for (int index = 0; index < TrackPoint::kChannelCount; ++index) {
        const auto channel = TrackPoint::Channel(index);
        // Written only when the point has the channel, so a missing value never clears one already
        // merged.
        if ((taken & (1u << index)) && point.has(channel))
            current.setValue(channel, point.value(channel));
    }
    if ((primaryActivity || info.mergeGearInfo) && point.isGearInfoValid())
        current.setGearInfo(point.gearInfo());
}

// Strips from a point started by another item each kind of data the primary has somewhere, so
// those kinds stay the primary's alone.
void TarvikActivityMerger::cleanTrackPoint(TrackPoint& point) const
{
    const TarvikActivityMergeInfo& info = m_mainInfo;
    GeoCoordinate& coordinate = point.coordinate();
    if (!info.mergeCoordinate) {
        coordinate.setLatitude(0.0);
        coordinate.setLongitude(0.0);
    }
    if (!info.mergeAltitude) {
        coordinate.setAltitude(0.0);
        coordinate.setAltitudeRaw(0.0);
    }
    for (int index = 0; index < TrackPoint::kChannelCount; ++index) {
        // A clear bit means the primary has this channel, so the copied value is emptied.
        if (!(m_lackingChannels & (1u << index)))
            point.setValue(TrackPoint::Channel(index), {});
    }
    if (!info.mergeGearInfo)
        point.setGearInfo(0);
}

void TarvikActivityMerger::finalizeCurrentTrackPoint()
{
    // A point left without data, for instance one fully stripped by cleanTrackPoint, is popped,
    // and its time does not appear in the merged track.
    if (trackPointContainsData(currentTrackPoint()))
        return;
    m_mergedTrack.pop_back();
    platform::logLine(QStringLiteral("no data"));
}

bool TarvikActivityMerger::trackPointContainsData(const TrackPoint& point)
{
    // Position or altitude alone is enough; gear info and stop or split marks are not counted.
    if (point.coordinate().isValid() || point.coordinate().altitudeRaw() != 0.0)
        return true;
    return std::any_of(std::begin(kDataChannels), std::end(kDataChannels),
                       [&point](TrackPoint::Channel channel) { return point.has(channel); });
}

void TarvikActivityMerger::finalizedActivitiesAfterMerging(const QList<platform::Ref<Activity>>& activities,
                                                           bool didLoadTracks)
{
    // Releases only what this merge loaded; every non-null input is released, including activities
    // left out for having no time stamps.
    if (!didLoadTracks)
        return;
    for (const platform::Ref<Activity>& activity : activities) {
        if (activity)
            activity->relinquishTrack();
    }
}
