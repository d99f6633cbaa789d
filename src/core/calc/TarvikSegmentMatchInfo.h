#pragma once

#include "src/core/calc/ActivityEffort.h"
#include "src/core/calc/SegmentSectionSources.h"

#include "src/core/model/Track.h"

#include "platform/archive/Coding.h"
#include "platform/core/Date.h"
#include "platform/core/Object.h"

#include <QVariantMap>
#include <optional>

class Activity;
class TarvikAthlete;

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// One pass of an activity's track over a segment: the track points it spans, its time, length,
// rank among all passes of the segment and the averages over it. Made by the segment's track
// test (on the main thread or the background worker), then owned by the segment and indexed by
// the segment store on the main thread. Every field is observable by key.
class TarvikSegmentMatchInfo : public platform::Object, public platform::Coding, public SegmentMatchRange {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikSegmentMatchInfo>;

    TarvikSegmentMatchInfo(QString segmentId, std::optional<platform::Date> timestamp, qint64 startIndex,
                           qint64 endIndex, double duration, double distance);
    static Ref matchInfoWithSegmentId(const QString& segmentId, std::optional<platform::Date> timestamp,
                                      qint64 startIndex, qint64 endIndex, double duration, double distance);

    QString segmentId() const override { return m_segmentId; }
    void setSegmentId(const QString& value) { setAndNotify(m_segmentId, value, QStringLiteral("segmentId")); }
    const std::optional<QString>& activityId() const { return m_activityId; }
    void setActivityId(const std::optional<QString>& value)
    {
        setAndNotify(m_activityId, value, QStringLiteral("activityId"));
    }
    const std::optional<platform::Date>& timestamp() const { return m_timestamp; }
    void setTimestamp(const std::optional<platform::Date>& value)
    {
        setAndNotify(m_timestamp, value, QStringLiteral("timestamp"));
    }
    qint64 startIndex() const override { return m_startIndex; }
    void setStartIndex(qint64 value) { setAndNotify(m_startIndex, value, QStringLiteral("startIndex")); }
    qint64 endIndex() const override { return m_endIndex; }
    void setEndIndex(qint64 value) { setAndNotify(m_endIndex, value, QStringLiteral("endIndex")); }
    double duration() const { return m_duration; }
    void setDuration(double value) { setAndNotify(m_duration, value, QStringLiteral("duration")); }
    double distance() const { return m_distance; }
    void setDistance(double value) { setAndNotify(m_distance, value, QStringLiteral("distance")); }
    // From 1, the fastest; 0 until ranked.
    qint64 rank() const { return m_rank; }
    void setRank(qint64 value) { setAndNotify(m_rank, value, QStringLiteral("rank")); }
    std::optional<qint64> averageHeartrate() const { return m_averageHeartrate; }
    void setAverageHeartrate(std::optional<qint64> value)
    {
        setAndNotify(m_averageHeartrate, value, QStringLiteral("averageHeartrate"));
    }
    std::optional<qint64> averageCadence() const { return m_averageCadence; }
    void setAverageCadence(std::optional<qint64> value)
    {
        setAndNotify(m_averageCadence, value, QStringLiteral("averageCadence"));
    }
    std::optional<qint64> averagePower() const { return m_averagePower; }
    void setAveragePower(std::optional<qint64> value)
    {
        setAndNotify(m_averagePower, value, QStringLiteral("averagePower"));
    }
    std::optional<qint64> effectivePower() const { return m_effectivePower; }
    void setEffectivePower(std::optional<qint64> value)
    {
        setAndNotify(m_effectivePower, value, QStringLiteral("effectivePower"));
    }

    // Metres per second; none without a positive duration.
    std::optional<double> averageSpeed() const;
    // The ranking speed: 0 without a positive duration.
    double rankingSpeed() const { return m_duration > 0.0 ? m_distance / m_duration : 0.0; }

    // The averages from the range statistics of the track; a value below 1 clears its field.
    // A match whose indexes lie outside the track keeps its fields.
    void updatePropertiesWithActivity(const Activity& activity, const TrackRef& track, const TarvikAthlete* athlete,
                                      const SharedStepDistances& steps = {});
    // The same values as a dictionary by field name, holding only values of at least 1 (and the
    // start's time stamp when the match has none); none when empty.
    std::optional<QVariantMap> propertiesDictionaryWithActivity(const Activity& activity, const TrackRef& track,
                                                                const TarvikAthlete* athlete,
                                                                const SharedStepDistances& steps = {}) const;
    // Sets the fields the dictionary names.
    void applyPropertiesFromDictionary(const QVariantMap& properties);

    // Ids, time stamp, indexes, duration and distance; rank 0 and no averages.
    Ref copy() const;
    QString debugDescription() const;

    // Archive class "TarvikSegmentMatchInfo", secure keyed coding.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikSegmentMatchInfo"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    bool indexesLieInTrack(const TrackRef& track) const;

    QString m_segmentId;
    std::optional<QString> m_activityId;
    std::optional<platform::Date> m_timestamp;
    qint64 m_startIndex = 0;
    qint64 m_endIndex = 0;
    double m_duration = 0.0;
    double m_distance = 0.0;
    qint64 m_rank = 0;
    std::optional<qint64> m_averageHeartrate;
    std::optional<qint64> m_averageCadence;
    std::optional<qint64> m_averagePower;
    std::optional<qint64> m_effectivePower;
};

// The matches of one segment within one activity, with the fastest and the slowest of them.
class TarvikSegmentMatchInfoCollection {
public:
    void addMatchInfo(const TarvikSegmentMatchInfo::Ref& info);

    const QList<TarvikSegmentMatchInfo::Ref>& infos() const { return m_infos; }
    // The first match's start index; the not-found index when empty.
    qint64 startIndex() const;
    qint64 fastestIndex() const { return m_fastestIndex; }
    qint64 slowestIndex() const { return m_slowestIndex; }
    double fastest() const { return m_fastest; }
    double slowest() const { return m_slowest; }

private:
    QList<TarvikSegmentMatchInfo::Ref> m_infos;
    double m_fastest = std::numeric_limits<double>::max();
    double m_slowest = 0.0;
    qint64 m_fastestIndex = 0;
    qint64 m_slowestIndex = 0;
};
