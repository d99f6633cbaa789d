#pragma once

#include "src/core/calc/SegmentMatching.h"
#include "src/core/calc/TarvikSegmentMatchInfo.h"

#include "src/core/model/GeoMapExtents.h"

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"

#include <QJsonObject>
#include <QList>
#include <optional>
#include <vector>

namespace platform {
class KeyedUnarchiver;
} // namespace platform

using TarvikSegmentMatchList = QList<TarvikSegmentMatchInfo::Ref>;
Q_DECLARE_METATYPE(TarvikSegmentMatchInfo::Ref)
Q_DECLARE_METATYPE(TarvikSegmentMatchList)

// "matches" crosses key-value coding as a TarvikSegmentMatchList in a QVariant (a shared copy,
// so that observing a segment matched thousands of times stays cheap). This reads that form,
// a list of objects, or nil.
TarvikSegmentMatchList segmentMatchListFromVariant(const QVariant& value);

// A named stretch of route between a start and an end location with its length, elevation
// figures and gradients, and every pass of any activity over it, ranked by speed. Location
// fields never change once made; the name, the numbers and the matches are observable and the
// segment store records their changes for undo. Main thread, apart from the track test, which
// reads only the location fields and the length.
class TarvikSegment : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikSegment>;

    TarvikSegment(std::optional<QString> name, const GeoCoordinate& startLocation, const GeoCoordinate& endLocation,
                  const GeoMapExtents& extents, QList<GeoCoordinate> filteredTrack);
    static Ref segmentWithName(const std::optional<QString>& name, const GeoCoordinate& startLocation,
                               const GeoCoordinate& endLocation, const GeoMapExtents& extents,
                               const QList<GeoCoordinate>& filteredTrack, std::optional<double> distance,
                               std::optional<double> elevationLowest, std::optional<double> elevationHighest,
                               std::optional<double> ascent, std::optional<double> descent,
                               std::optional<double> gradientAverage, std::optional<double> gradientMax,
                               std::optional<double> rating, std::optional<qint64> stravaId);
    // One segment object of Strava's API; none when its id is missing or not a positive whole
    // number, or when fewer than three coordinates decode.
    static Ref segmentWithStravaJSON(const QJsonObject& json);

    // Empty for a copy, which has none.
    const QString& uniqueId() const { return m_uniqueId; }
    // For a damaged archive that holds two segments with one id: the later one gets a new id,
    // and its matches follow it.
    void takeNewUniqueId();
    const std::optional<QString>& name() const { return m_name; }
    void setName(const std::optional<QString>& value) { setAndNotify(m_name, value, QStringLiteral("name")); }
    const GeoCoordinate& startLocation() const { return m_startLocation; }
    const GeoCoordinate& endLocation() const { return m_endLocation; }
    const GeoMapExtents& extents() const { return m_extents; }
    const QList<GeoCoordinate>& track() const { return m_track; }

    // Metres.
    std::optional<double> distance() const { return m_distance; }
    void setDistance(std::optional<double> value) { setAndNotify(m_distance, value, QStringLiteral("distance")); }
    std::optional<double> elevationLowest() const { return m_elevationLowest; }
    void setElevationLowest(std::optional<double> value)
    {
        setAndNotify(m_elevationLowest, value, QStringLiteral("elevationLowest"));
    }
    std::optional<double> elevationHighest() const { return m_elevationHighest; }
    void setElevationHighest(std::optional<double> value)
    {
        setAndNotify(m_elevationHighest, value, QStringLiteral("elevationHighest"));
    }
    std::optional<double> ascent() const { return m_ascent; }
    void setAscent(std::optional<double> value) { setAndNotify(m_ascent, value, QStringLiteral("ascent")); }
    // Zero or negative for a segment made from a track range.
    std::optional<double> descent() const { return m_descent; }
    void setDescent(std::optional<double> value) { setAndNotify(m_descent, value, QStringLiteral("descent")); }
    // Fractions: 0.05 is 5 %.
    std::optional<double> gradientAverage() const { return m_gradientAverage; }
    void setGradientAverage(std::optional<double> value)
    {
        setAndNotify(m_gradientAverage, value, QStringLiteral("gradientAverage"));
    }
    std::optional<double> gradientMax() const { return m_gradientMax; }
    void setGradientMax(std::optional<double> value)
    {
        setAndNotify(m_gradientMax, value, QStringLiteral("gradientMax"));
    }
    // Strava's star count.
    std::optional<double> rating() const { return m_rating; }
    void setRating(std::optional<double> value) { setAndNotify(m_rating, value, QStringLiteral("rating")); }
    std::optional<qint64> stravaId() const { return m_stravaId; }
    void setStravaId(std::optional<qint64> value) { setAndNotify(m_stravaId, value, QStringLiteral("stravaId")); }

    // Every match of the segment in any activity; empty for none.
    const TarvikSegmentMatchList& matches() const { return m_matches; }
    void setMatches(const TarvikSegmentMatchList& matches);
    void removeAllMatches() { setMatches({}); }
    // Appends the matches and ranks them: each is inserted into the speed order, so only the
    // ranks after it move.
    void addMatchInfos(const TarvikSegmentMatchList& infos);
    void removeMatchesForActivityId(const QString& activityId);
    // Ranks all matches by speed, the longer duration first between equal speeds; the list
    // keeps its order.
    void updateRanks();

    // Climb category 0 (the highest) to 5 (none), from the length and the average gradient.
    qint64 category() const;
    QString categoryDescription() const;

    // What the track test reads.
    SegmentGeometry geometry() const;
    // The matches in the track, in track order; false when there is none.
    bool isContainedInTrack(const Track& track, TarvikSegmentMatchList* matchInfos,
                            const TrackStepDistances* steps = nullptr) const;
    qint64 nextMatchingTrackPointIndexForLocation(const GeoCoordinate& location, const Track& track,
                                                  const GeoMapExtents& box, double minimumDistance,
                                                  double maximumDistance, bool stopIfOutsideSegment,
                                                  qint64& fromIndex, qint64& firstIndexOutsideTarget,
                                                  double& totalDistance) const;

    // Every field but the unique id, which the copy does not have; the match list is shared.
    Ref copy() const;
    QString debugDescription() const;

    // Archive class "TarvikSegment", secure keyed coding. A stored segment without an id gets
    // a new one (see decode).
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikSegment"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    void rebuildRankOrder();
    void sortRankOrder();
    void renumberRanksFrom(size_t position);

    QString m_uniqueId;
    std::optional<QString> m_name;
    GeoCoordinate m_startLocation;
    GeoCoordinate m_endLocation;
    GeoMapExtents m_extents;
    QList<GeoCoordinate> m_track;
    std::optional<double> m_distance;
    std::optional<double> m_elevationLowest;
    std::optional<double> m_elevationHighest;
    std::optional<double> m_ascent;
    std::optional<double> m_descent;
    std::optional<double> m_gradientAverage;
    std::optional<double> m_gradientMax;
    std::optional<double> m_rating;
    std::optional<qint64> m_stravaId;
    TarvikSegmentMatchList m_matches;
    // The matches in rank order, kept in step with m_matches.
    std::vector<TarvikSegmentMatchInfo*> m_rankOrder;
};
