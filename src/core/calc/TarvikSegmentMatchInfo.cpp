/*
 * Implements one segment match: its key table for observation, the averages over its track range,
 * copying, and keyed archiving. It also holds a per-activity collection that tracks its fastest
 * and slowest match. The averages come from quickStatsInTrack over the match's start and end
 * indexes. updatePropertiesWithActivity applies them at once through the notifying setters.
 * propertiesDictionaryWithActivity instead returns them as a dictionary without touching the
 * match, which applyPropertiesFromDictionary can later set by key. Both paths first check the
 * stored indexes against the track and change nothing when they fall outside it.
 */
#include "src/core/calc/TarvikSegmentMatchInfo.h"

#include "src/core/calc/QuickStatistics.h"
#include "src/core/model/ModelDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Format.h"

#include <cmath>
#include <limits>
#include <mutex>

using MatchInfo = TarvikSegmentMatchInfo;

namespace {

const QString kSegmentIdKey = QStringLiteral("segmentId");
const QString kActivityIdKey = QStringLiteral("activityId");
const QString kTimestampKey = QStringLiteral("timestamp");
const QString kStartIndexKey = QStringLiteral("startIndex");
const QString kEndIndexKey = QStringLiteral("endIndex");
const QString kDurationKey = QStringLiteral("duration");
const QString kMatchInfoDistanceKey = QStringLiteral("distance");
const QString kRankKey = QStringLiteral("rank");
const QString kAverageHeartrateKey = QStringLiteral("averageHeartrate");
const QString kAverageCadenceKey = QStringLiteral("averageCadence");
const QString kAveragePowerKey = QStringLiteral("averagePower");
const QString kEffectivePowerKey = QStringLiteral("effectivePower");

// Turns any value below 1 into none: an average of 0 or less counts as no value, while 1 or more
// is kept as it is.
std::optional<qint64> atLeastOne(qint64 value)
{
    return value >= 1 ? std::optional<qint64>(value) : std::nullopt;
}

struct MatchAverages {
    std::optional<qint64> heartrate;
    std::optional<qint64> cadence;
    std::optional<qint64> power;
    std::optional<qint64> effectivePower;
};

// Runs the quick statistics over the match's index range and keeps each of the four averages only
// when it is at least 1.
MatchAverages averagesOverRange(const Activity& activity, const TrackRef& track, qint64 start, qint64 end,
                                const TarvikAthlete* athlete, const SharedStepDistances& steps)
{
    QuickStatistics stats;
    quickStatsInTrack(activity, track, start, end, false, stats, athlete, steps);
    return {atLeastOne(stats.figures.averageHeartrate), atLeastOne(stats.figures.averageCadence),
            atLeastOne(stats.figures.averagePower), atLeastOne(stats.effectivePower)};
}

// Averages are read as doubles and rounded to the nearest integer; a missing or non-finite number
// gives none. Unlike the segment's whole-number reader, every value here passes through a double.
std::optional<qint64> decodeOptionalInteger(platform::KeyedUnarchiver& coder, const QString& key)
{
    const std::optional<double> number = decodeOptionalNumber(coder, key);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return qint64(std::llround(*number));
}

// An absent average leaves its key out of the archive entirely, rather than writing nil.
void encodeOptionalInteger(platform::KeyedArchiver& coder, const std::optional<qint64>& value, const QString& key)
{
    if (value)
        coder.encodeObject(platform::CodedValue(*value), key);
}

} // namespace

// Every stored field is readable and settable by key through its getter and setter;
// applyPropertiesFromDictionary depends on these names. averageSpeed is read-only and declared to
// depend on distance and duration, so a change to either is also signalled for averageSpeed.
const platform::KeyTable& MatchInfo::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<MatchInfo>(&Object::staticKeyTable())
            .property(kSegmentIdKey, &MatchInfo::segmentId, &MatchInfo::setSegmentId)
            .property(kActivityIdKey, &MatchInfo::activityId, &MatchInfo::setActivityId)
            .property(kTimestampKey, &MatchInfo::timestamp, &MatchInfo::setTimestamp)
            .property(kStartIndexKey, &MatchInfo::startIndex, &MatchInfo::setStartIndex)
            .property(kEndIndexKey, &MatchInfo::endIndex, &MatchInfo::setEndIndex)
            .property(kDurationKey, &MatchInfo::duration, &MatchInfo::setDuration)
            .property(kMatchInfoDistanceKey, &MatchInfo::distance, &MatchInfo::setDistance)
            .property(kRankKey, &MatchInfo::rank, &MatchInfo::setRank)
            .property(kAverageHeartrateKey, &MatchInfo::averageHeartrate, &MatchInfo::setAverageHeartrate)
            .property(kAverageCadenceKey, &MatchInfo::averageCadence, &MatchInfo::setAverageCadence)
            .property(kAveragePowerKey, &MatchInfo::averagePower, &MatchInfo::setAveragePower)
            .property(kEffectivePowerKey, &MatchInfo::effectivePower, &MatchInfo::setEffectivePower)
            .readOnly(QStringLiteral("averageSpeed"), &MatchInfo::averageSpeed)
            .dependsOn(QStringLiteral("averageSpeed"), {kMatchInfoDistanceKey, kDurationKey})
            .build();
    return table;
}

MatchInfo::TarvikSegmentMatchInfo(QString segmentId, std::optional<platform::Date> timestamp, qint64 startIndex,
                                  qint64 endIndex, double duration, double distance)
    : m_segmentId(std::move(segmentId)), m_timestamp(timestamp), m_startIndex(startIndex), m_endIndex(endIndex),
      m_duration(duration), m_distance(distance)
{
}

MatchInfo::Ref MatchInfo::matchInfoWithSegmentId(const QString& segmentId, std::optional<platform::Date> timestamp,
                                                 qint64 startIndex, qint64 endIndex, double duration, double distance)
{
    return std::make_shared<MatchInfo>(segmentId, timestamp, startIndex, endIndex, duration, distance);
}

// Example: 1200 m over 240 s gives 5 m/s. A zero or negative duration gives none instead of a
// division.
std::optional<double> MatchInfo::averageSpeed() const
{
    if (m_duration > 0.0)
        return m_distance / m_duration;
    return std::nullopt;
}

// Stored indexes may come from a damaged file or a track trimmed since the match was found.
bool MatchInfo::indexesLieInTrack(const TrackRef& track) const
{
    // Requires a non-null track and 0 <= start <= end < track size. With 100 points, the range
    // 10..99 passes and 10..100 fails.
    return track && m_startIndex >= 0 && m_startIndex <= m_endIndex && m_endIndex < qint64(track->size());
}

void MatchInfo::updatePropertiesWithActivity(const Activity& activity, const TrackRef& track,
                                             const TarvikAthlete* athlete, const SharedStepDistances& steps)
{
    // With out-of-range indexes every field keeps its current value.
    if (!indexesLieInTrack(track))
        return;
    const MatchAverages averages = averagesOverRange(activity, track, m_startIndex, m_endIndex, athlete, steps);
    setAverageHeartrate(averages.heartrate);
    setAverageCadence(averages.cadence);
    setAveragePower(averages.power);
    setEffectivePower(averages.effectivePower);
    // Only a match without a time stamp takes the time of its start point; an existing time stamp
    // is never overwritten.
    if (!m_timestamp)
        setTimestamp((*track)[size_t(m_startIndex)].timeStamp());
}

std::optional<QVariantMap> MatchInfo::propertiesDictionaryWithActivity(const Activity& activity,
                                                                       const TrackRef& track,
                                                                       const TarvikAthlete* athlete,
                                                                       const SharedStepDistances& steps) const
{
    if (!indexesLieInTrack(track))
        return std::nullopt;
    const MatchAverages averages = averagesOverRange(activity, track, m_startIndex, m_endIndex, athlete, steps);
    QVariantMap properties;
    // Skips absent values, so the dictionary holds only averages of at least 1.
    const auto put = [&properties](const QString& key, const std::optional<qint64>& value) {
        if (value)
            properties.insert(key, *value);
    };
    put(kAverageHeartrateKey, averages.heartrate);
    put(kAverageCadenceKey, averages.cadence);
    put(kAveragePowerKey, averages.power);
    put(kEffectivePowerKey, averages.effectivePower);
    // The start point's time is added only when the match lacks a time stamp and the point has
    // one.
    if (!m_timestamp) {
        if (const std::optional<platform::Date> start = (*track)[size_t(m_startIndex)].timeStamp())
            properties.insert(kTimestampKey, QVariant::fromValue(*start));
    }
    // An empty dictionary means there is nothing to apply, so it is reported as none.
    if (properties.isEmpty())
        return std::nullopt;
    return properties;
}

// Each entry goes through setValueForKey, so each key must name a property in the key table, and
// every set value notifies observers like a direct setter call.
void MatchInfo::applyPropertiesFromDictionary(const QVariantMap& properties)
{
    for (auto entry = properties.cbegin(); entry != properties.cend(); ++entry)
        setValueForKey(entry.value(), entry.key());
}

// activityId is not a constructor parameter, so it is assigned on the copy afterwards.
MatchInfo::Ref MatchInfo::copy() const
{
    auto copy = matchInfoWithSegmentId(m_segmentId, m_timestamp, m_startIndex, m_endIndex, m_duration, m_distance);
    copy->m_activityId = m_activityId;
    return copy;
}

QString MatchInfo::debugDescription() const
{
    // A missing activity id is passed as an empty QVariant.
    return platform::stringWithFormat(QStringLiteral("{ segment: %@; activity: %@; startIndex: %ld; endIndex: %ld }"),
                                      m_segmentId, m_activityId ? QVariant(*m_activityId) : QVariant(), m_startIndex,
                                      m_endIndex);
}

void MatchInfo::registerCoding()
{
    static std::once_flag once;
    // call_once keeps the class from being registered more than once, even when several threads
    // call this.
    std::call_once(once, [] {
        platform::registerCodingClass<MatchInfo>(QStringLiteral("TarvikSegmentMatchInfo"),
                                                 platform::ArchiveClass::Object, &MatchInfo::decode);
    });
}

void MatchInfo::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // The segment id, indexes, duration, distance and rank are always written. The activity id and
    // the averages are written only when present, and the time stamp goes through codedOptional.
    coder.encodeObject(platform::CodedValue(m_segmentId), kSegmentIdKey);
    if (m_activityId)
        coder.encodeObject(platform::CodedValue(*m_activityId), kActivityIdKey);
    coder.encodeObject(codedOptional(m_timestamp), kTimestampKey);
    coder.encodeInteger(m_startIndex, kStartIndexKey);
    coder.encodeInteger(m_endIndex, kEndIndexKey);
    coder.encodeDouble(m_duration, kDurationKey);
    coder.encodeDouble(m_distance, kMatchInfoDistanceKey);
    coder.encodeInteger(m_rank, kRankKey);
    encodeOptionalInteger(coder, m_averageHeartrate, kAverageHeartrateKey);
    encodeOptionalInteger(coder, m_averageCadence, kAverageCadenceKey);
    encodeOptionalInteger(coder, m_averagePower, kAveragePowerKey);
    encodeOptionalInteger(coder, m_effectivePower, kEffectivePowerKey);
}

MatchInfo::Ref MatchInfo::decode(platform::KeyedUnarchiver& coder)
{
    // A missing segment id decodes as an empty string; the owning segment's decode then replaces
    // it with its own id.
    auto info = matchInfoWithSegmentId(decodeOptionalString(coder, kSegmentIdKey).value_or(QString()),
                                       decodeOptionalDate(coder, kTimestampKey), coder.decodeInteger(kStartIndexKey),
                                       coder.decodeInteger(kEndIndexKey), coder.decodeDouble(kDurationKey),
                                       coder.decodeDouble(kMatchInfoDistanceKey));
    info->m_activityId = decodeOptionalString(coder, kActivityIdKey);
    // The rank and the averages are assigned directly, so decoding sends no notifications.
    info->m_rank = coder.decodeInteger(kRankKey);
    info->m_averageHeartrate = decodeOptionalInteger(coder, kAverageHeartrateKey);
    info->m_averageCadence = decodeOptionalInteger(coder, kAverageCadenceKey);
    info->m_averagePower = decodeOptionalInteger(coder, kAveragePowerKey);
    info->m_effectivePower = decodeOptionalInteger(coder, kEffectivePowerKey);
    return info;
}

// Ignores a null info. Every other info is appended, but only one with a positive duration can
// become the fastest or the slowest. m_fastest starts at the largest double and m_slowest at 0, so
// the first positive duration sets both. Example: durations 300, 0, 250 give the fastest, 250, at
// index 2 and the slowest, 300, at index 0. The zero at index 1 is kept but never compared.
void TarvikSegmentMatchInfoCollection::addMatchInfo(const TarvikSegmentMatchInfo::Ref& info)
{
    if (!info)
        return;
    m_infos.append(info);
    const double duration = info->duration();
    // The negated comparison also rejects NaN. When no duration is positive, both indexes stay 0
    // and m_fastest stays at the largest double.
    if (!(duration > 0.0))
        return;
    // The indexes are positions in m_infos, and they count the entries skipped for a non-positive
    // duration.
    const qint64 index = m_infos.size() - 1;
    if (duration < m_fastest) {
        m_fastest = duration;
        m_fastestIndex = index;
    }
    if (duration > m_slowest) {
        m_slowest = duration;
        m_slowestIndex = index;
    }
}

// An empty collection returns the largest qint64, which sorts after any real start index.
qint64 TarvikSegmentMatchInfoCollection::startIndex() const
{
    return m_infos.isEmpty() ? std::numeric_limits<qint64>::max() : m_infos.first()->startIndex();
}
