/*
 * Keeps the per-track state of a merge. TarvikActivityMergeInfo starts with every flag set and
 * clears one as soon as a point of the track has that kind of data. TarvikActivityMergerItem walks
 * one track's time-stamped points in index order. For each next point it gives the time since the
 * track's first time-stamped point.
 */
#include "src/core/calc/TarvikActivityMerger.h"

#include "src/core/model/Activity.h"

#include "platform/core/Format.h"

#include <algorithm>

namespace {

// The next index from `index` on whose point has a time stamp; -1 when there is none.
qint64 timestampIndexFrom(const Track& track, qint64 index)
{
    // A negative start is treated as 0.
    for (qint64 at = std::max<qint64>(index, 0); at < qint64(track.size()); ++at) {
        if (track[size_t(at)].timeStamp())
            return at;
    }
    return -1;
}

} // namespace

bool TarvikActivityMergeInfo::takeNoteOfPoint(const TrackPoint& point)
{
    const GeoCoordinate& coordinate = point.coordinate();
    if (coordinate.isValid())
        mergeCoordinate = 0;
    // NaN counts as an altitude.
    if (coordinate.altitudeRaw() != 0.0)
        mergeAltitude = 0;
    using Channel = TrackPoint::Channel;
    // A cleared flag stays cleared: &= can only turn 1 into 0.
    mergeDistance &= !point.has(Channel::Distance);
    mergeSpeed &= !point.has(Channel::Speed);
    mergeTemperature &= !point.has(Channel::Temperature);
    mergeHeartrate &= !point.has(Channel::Heartrate);
    mergeCadence &= !point.has(Channel::Cadence);
    mergePower &= !point.has(Channel::Power);
    mergeVerticalOscillation &= !point.has(Channel::VerticalOscillation);
    mergeStanceTime &= !point.has(Channel::StanceTime);
    mergeLeftRightBalance &= !point.has(Channel::LeftRightBalance);
    if (point.isGearInfoValid())
        mergeGearInfo = 0;
    if (point.isSplitPoint())
        mergeSplits = 0;
    if (point.isForcedStop())
        mergeStops = 0;
    // True lets the caller stop scanning early.
    return allClear();
}

bool TarvikActivityMergeInfo::allClear() const
{
    return !(mergeCoordinate | mergeAltitude | mergeDistance | mergeSpeed | mergeTemperature | mergeHeartrate
             | mergeCadence | mergePower | mergeVerticalOscillation | mergeStanceTime | mergeLeftRightBalance
             | mergeGearInfo | mergeSplits | mergeStops);
}

quint8& TarvikActivityMergeInfo::flagOfChannel(TrackPoint::Channel channel)
{
    switch (channel) {
    case TrackPoint::Channel::Distance:
        return mergeDistance;
    case TrackPoint::Channel::Speed:
        return mergeSpeed;
    case TrackPoint::Channel::Temperature:
        return mergeTemperature;
    case TrackPoint::Channel::Heartrate:
        return mergeHeartrate;
    case TrackPoint::Channel::Cadence:
        return mergeCadence;
    case TrackPoint::Channel::Power:
        return mergePower;
    case TrackPoint::Channel::VerticalOscillation:
        return mergeVerticalOscillation;
    case TrackPoint::Channel::StanceTime:
        return mergeStanceTime;
    case TrackPoint::Channel::LeftRightBalance:
        break;
    }
    // LeftRightBalance, and any channel value outside the listed cases, maps to the balance flag.
    return mergeLeftRightBalance;
}

bool TarvikActivityMergeInfo::lacksChannel(TrackPoint::Channel channel) const
{
    // The cast only reuses the accessor; the flag is read, never written.
    return const_cast<TarvikActivityMergeInfo*>(this)->flagOfChannel(channel);
}

quint16 TarvikActivityMergeInfo::lackingChannels() const
{
    quint16 mask = 0;
    // Bit i holds channel i's flag from flagOfChannel; the coordinate, altitude, gear, split and
    // stop flags are not in the mask.
    for (int channel = 0; channel < TrackPoint::kChannelCount; ++channel)
        if (lacksChannel(TrackPoint::Channel(channel)))
            mask |= quint16(1u << channel);
    return mask;
}

TarvikActivityMergerItem::TarvikActivityMergerItem(platform::Ref<Activity> activity)
    : m_activity(std::move(activity))
{
    if (m_activity)
        m_track = m_activity->track();
    // A null activity or one without a track gets an empty track, so the item starts at index -1
    // and is never picked.
    if (!m_track)
        m_track = std::make_shared<Track>();
    m_trackIndex = timestampIndexFrom(*m_track, 0);
    if (m_trackIndex >= 0)
        m_startOffset = (*m_track)[size_t(m_trackIndex)].timeStamp()->timeIntervalSinceReferenceDate();
}

const TrackPoint* TarvikActivityMergerItem::consumeTrackPoint()
{
    if (m_trackIndex < 0 || m_trackIndex >= qint64(m_track->size()))
        return nullptr;
    const TrackPoint* point = &(*m_track)[size_t(m_trackIndex)];
    // Points without a time stamp are skipped and never returned. Example: stamps 500, none, 503
    // give startOffset 500, and consuming index 0 moves to index 2 with time index 3.
    m_trackIndex = timestampIndexFrom(*m_track, m_trackIndex + 1);
    // After the last point the index is -1 and the time index keeps its previous value.
    if (m_trackIndex >= 0)
        m_timeIndex = (*m_track)[size_t(m_trackIndex)].timeStamp()->timeIntervalSinceReferenceDate() - m_startOffset;
    return point;
}

QString TarvikActivityMergerItem::description() const
{
    return platform::stringWithFormat(QStringLiteral("< %@; Index: %ld/%ld; TimeIndex: %f >"),
                                      m_activity ? m_activity->debugDescriptionSimple() : QStringLiteral("(null)"),
                                      m_trackIndex, qint64(m_track->size()), m_timeIndex);
}
