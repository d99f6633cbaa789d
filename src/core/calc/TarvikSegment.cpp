/*
 * Holds a segment: where it runs, its filtered track and figures, and the matches of activities
 * found on it, ranked. Its properties are listed in a key table for key-value access, with
 * category and its description marked as depending on distance and average gradient. Matches are
 * kept twice: as given in m_matches, and as raw pointers sorted fastest first in m_rankOrder.
 * setMatches and addMatchInfos keep both, and each info's 1-based rank, in step, wrapped in change
 * notices for "matches". The raw pointers stay valid only while m_matches holds those infos.
 */
#include "src/core/calc/TarvikSegment.h"

#include "platform/core/Localization.h"

#include <QUuid>
#include <algorithm>
#include <cmath>

using Segment = TarvikSegment;

namespace {

const QString kMatchesKey = QStringLiteral("matches");

// Faster first; between equal speeds the longer duration.
bool ranksBefore(const TarvikSegmentMatchInfo* first, const TarvikSegmentMatchInfo* second)
{
    // Speeds are compared exactly; only an exact tie falls through to the duration.
    const double firstSpeed = first->rankingSpeed();
    const double secondSpeed = second->rankingSpeed();
    if (firstSpeed != secondSpeed)
        return firstSpeed > secondSpeed;
    return first->duration() > second->duration();
}

QString newUniqueId()
{
    // An uppercase UUID without braces, made fresh on each call.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

TarvikSegmentMatchList segmentMatchListFromVariant(const QVariant& value)
{
    // A match list held directly is returned as it is.
    if (value.metaType() == QMetaType::fromType<TarvikSegmentMatchList>())
        return value.value<TarvikSegmentMatchList>();
    TarvikSegmentMatchList list;
    // Anything that is neither a match list nor a variant list gives an empty list.
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        return list;
    // Items of a variant list that are not match infos are dropped without notice.
    for (const QVariant& item : value.toList())
        if (auto info = std::dynamic_pointer_cast<TarvikSegmentMatchInfo>(platform::kvc::toObject(item)))
            list.append(std::move(info));
    return list;
}

const platform::KeyTable& Segment::staticKeyTable()
{
    static const QStringList categoryInputs{QStringLiteral("distance"), QStringLiteral("gradientAverage")};
    // Built once on first use, on top of the base object's table; the dependsOn entries make
    // changes to distance or gradientAverage count as changes to category and categoryDescription.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Segment>(&Object::staticKeyTable())
            .readOnly(QStringLiteral("uniqueId"), &Segment::uniqueId)
            .property(QStringLiteral("name"), &Segment::name, &Segment::setName)
            .readOnly(QStringLiteral("startLocation"), &Segment::startLocation)
            .readOnly(QStringLiteral("endLocation"), &Segment::endLocation)
            .readOnly(QStringLiteral("extents"), &Segment::extents)
            .readOnly(QStringLiteral("track"), &Segment::track)
            .property(QStringLiteral("distance"), &Segment::distance, &Segment::setDistance)
            .property(QStringLiteral("elevationLowest"), &Segment::elevationLowest, &Segment::setElevationLowest)
            .property(QStringLiteral("elevationHighest"), &Segment::elevationHighest, &Segment::setElevationHighest)
            .property(QStringLiteral("ascent"), &Segment::ascent, &Segment::setAscent)
            .property(QStringLiteral("descent"), &Segment::descent, &Segment::setDescent)
            .property(QStringLiteral("gradientAverage"), &Segment::gradientAverage, &Segment::setGradientAverage)
            .property(QStringLiteral("gradientMax"), &Segment::gradientMax, &Segment::setGradientMax)
            .property(QStringLiteral("rating"), &Segment::rating, &Segment::setRating)
            .property(QStringLiteral("stravaId"), &Segment::stravaId, &Segment::setStravaId)
            .computed(
                kMatchesKey,
                [](const Segment& segment) { return QVariant::fromValue(segment.matches()); },
                [](Segment& segment, const QVariant& value) { segment.setMatches(segmentMatchListFromVariant(value)); })
            .readOnly(QStringLiteral("category"), &Segment::category)
            .readOnly(QStringLiteral("categoryDescription"), &Segment::categoryDescription)
            .dependsOn(QStringLiteral("category"), categoryInputs)
            .dependsOn(QStringLiteral("categoryDescription"), categoryInputs)
            .build();
    return table;
}

Segment::TarvikSegment(std::optional<QString> name, const GeoCoordinate& startLocation,
                       const GeoCoordinate& endLocation, const GeoMapExtents& extents,
                       QList<GeoCoordinate> filteredTrack)
    : m_uniqueId(newUniqueId()), m_name(std::move(name)), m_startLocation(startLocation), m_endLocation(endLocation),
      m_extents(extents), m_track(std::move(filteredTrack))
{
}

Segment::Ref Segment::segmentWithName(const std::optional<QString>& name, const GeoCoordinate& startLocation,
                                      const GeoCoordinate& endLocation, const GeoMapExtents& extents,
                                      const QList<GeoCoordinate>& filteredTrack, std::optional<double> distance,
                                      std::optional<double> elevationLowest, std::optional<double> elevationHighest,
                                      std::optional<double> ascent, std::optional<double> descent,
                                      std::optional<double> gradientAverage, std::optional<double> gradientMax,
                                      std::optional<double> rating, std::optional<qint64> stravaId)
{
    // Every figure is set directly, without the setters' change notices, since nothing can observe
    // the new segment yet.
    auto segment = std::make_shared<Segment>(name, startLocation, endLocation, extents, filteredTrack);
    segment->m_distance = distance;
    segment->m_elevationLowest = elevationLowest;
    segment->m_elevationHighest = elevationHighest;
    segment->m_ascent = ascent;
    segment->m_descent = descent;
    segment->m_gradientAverage = gradientAverage;
    segment->m_gradientMax = gradientMax;
    segment->m_rating = rating;
    segment->m_stravaId = stravaId;
    return segment;
}

void Segment::takeNewUniqueId()
{
    // Every match info is pointed at the new id, so matches keep naming their segment.
    m_uniqueId = newUniqueId();
    for (const TarvikSegmentMatchInfo::Ref& info : std::as_const(m_matches))
        info->setSegmentId(m_uniqueId);
}

void Segment::setMatches(const TarvikSegmentMatchList& matches)
{
    willChangeValueForKey(kMatchesKey);
    m_matches = matches;
    // Null entries are removed before ranking, since ranking reads through every pointer.
    m_matches.removeAll(nullptr);
    rebuildRankOrder();
    didChangeValueForKey(kMatchesKey);
}

void Segment::addMatchInfos(const TarvikSegmentMatchList& infos)
{
    if (infos.isEmpty())
        return;
    willChangeValueForKey(kMatchesKey);
    // Ranks before the earliest insertion point do not move, so renumbering starts there; with no
    // infos inserted it starts past the end and renumbers nothing.
    size_t firstMoved = m_rankOrder.size();
    for (const TarvikSegmentMatchInfo::Ref& info : infos) {
        // Null infos are skipped, as in setMatches.
        if (!info)
            continue;
        m_matches.append(info);
        // upper_bound places a new match after every existing one that ties with it, so ties keep
        // their earlier ranks.
        const auto at = std::upper_bound(m_rankOrder.begin(), m_rankOrder.end(), info.get(), ranksBefore);
        // A later insertion at or after this point leaves every entry before it untouched, so the
        // smallest point seen is enough.
        firstMoved = std::min(firstMoved, size_t(at - m_rankOrder.begin()));
        m_rankOrder.insert(at, info.get());
    }
    renumberRanksFrom(firstMoved);
    didChangeValueForKey(kMatchesKey);
}

void Segment::removeMatchesForActivityId(const QString& activityId)
{
    TarvikSegmentMatchList remaining;
    remaining.reserve(m_matches.size());
    for (const TarvikSegmentMatchInfo::Ref& info : std::as_const(m_matches))
        if (info->activityId() != activityId)
            remaining.append(info);
    // setMatches, with its change notices, runs only when something was removed.
    if (remaining.size() != m_matches.size())
        setMatches(remaining);
}

void Segment::updateRanks()
{
    rebuildRankOrder();
}

void Segment::rebuildRankOrder()
{
    sortRankOrder();
    renumberRanksFrom(0);
}

void Segment::sortRankOrder()
{
    // Rebuilt from m_matches each time, so no stale pointer survives from before.
    m_rankOrder.clear();
    m_rankOrder.reserve(size_t(m_matches.size()));
    for (const TarvikSegmentMatchInfo::Ref& info : std::as_const(m_matches))
        m_rankOrder.push_back(info.get());
    // stable_sort keeps ties in their m_matches order.
    std::stable_sort(m_rankOrder.begin(), m_rankOrder.end(), ranksBefore);
}

void Segment::renumberRanksFrom(size_t position)
{
    for (size_t index = position; index < m_rankOrder.size(); ++index) {
        TarvikSegmentMatchInfo* info = m_rankOrder[index];
        // Ranks start at 1: the entry at index 0 ranks first.
        const qint64 rank = qint64(index) + 1;
        // Only a rank that differs is set, so ranks that did not move are left alone.
        if (info->rank() != rank)
            info->setRank(rank);
    }
}

qint64 Segment::category() const
{
    // A segment without distance or average gradient is uncategorised (5).
    if (!m_distance || !m_gradientAverage)
        return 5;
    const double distance = *m_distance;
    // For example, distance 2000 with gradient 0.05 gives 5 percent and a score of 10000, which is
    // above 8000 and so category 4.
    const double percent = *m_gradientAverage * 100.0;
    // Under 3 percent, or with a NaN or negative input, the segment is uncategorised whatever its
    // length.
    if (std::isnan(distance) || distance < 0.0 || std::isnan(percent) || percent < 3.0)
        return 5;
    const double score = distance * percent;
    // Thresholds are checked from the highest down, so the first score passed decides; 0 is the
    // highest category, 5 is none.
    if (score > 80000.0)
        return 0;
    if (score > 64000.0)
        return 1;
    if (score > 32000.0)
        return 2;
    if (score > 16000.0)
        return 3;
    if (score > 8000.0)
        return 4;
    return 5;
}

QString Segment::categoryDescription() const
{
    const qint64 value = category();
    if (value == 0)
        return platform::localized(QStringLiteral("SEGMENT:CATEGORY:HIGHEST"));
    if (value == 5)
        return platform::localized(QStringLiteral("SEGMENT:CATEGORY:NONE"));
    // Categories 1 to 4 share one localized format holding the number.
    return platform::localizedFormat(QStringLiteral("SEGMENT:CATEGORY:NUMBER:%ld"), value);
}

SegmentGeometry Segment::geometry() const
{
    // The geometry carries the unique id and distance along with the locations and extents, for
    // matching.
    return {m_uniqueId, m_startLocation, m_endLocation, m_extents, m_distance};
}

bool Segment::isContainedInTrack(const Track& track, TarvikSegmentMatchList* matchInfos,
                                 const TrackStepDistances* steps) const
{
    TarvikSegmentMatchList found = matchInfosOfSegmentInTrack(geometry(), track, steps);
    if (found.isEmpty())
        return false;
    // matchInfos is written only when the segment is found; otherwise it is left as it was.
    if (matchInfos)
        *matchInfos = std::move(found);
    return true;
}

qint64 Segment::nextMatchingTrackPointIndexForLocation(const GeoCoordinate& location, const Track& track,
                                                       const GeoMapExtents& box, double minimumDistance,
                                                       double maximumDistance, bool stopIfOutsideSegment,
                                                       qint64& fromIndex, qint64& firstIndexOutsideTarget,
                                                       double& totalDistance) const
{
    // fromIndex, firstIndexOutsideTarget and totalDistance are passed on by reference and come
    // back updated.
    return nextMatchingTrackPointIndex(location, track, box, minimumDistance, maximumDistance, stopIfOutsideSegment,
                                       fromIndex, firstIndexOutsideTarget, totalDistance);
}

Segment::Ref Segment::copy() const
{
    auto copy = segmentWithName(m_name, m_startLocation, m_endLocation, m_extents, m_track, m_distance,
                                m_elevationLowest, m_elevationHighest, m_ascent, m_descent, m_gradientAverage,
                                m_gradientMax, m_rating, m_stravaId);
    // The copy gets an empty unique id rather than this segment's.
    copy->m_uniqueId.clear();
    // The copy holds the same match info objects, and its rank order points at those same infos,
    // so ranks set through either segment show in both.
    copy->m_matches = m_matches;
    copy->m_rankOrder = m_rankOrder;
    return copy;
}

QString Segment::debugDescription() const
{
    QStringList matches;
    for (const TarvikSegmentMatchInfo::Ref& info : m_matches)
        matches.append(info->debugDescription());
    return platform::stringWithFormat(QStringLiteral("{ segment: %@; name: %@; matches: %@ }"), m_uniqueId,
                                      m_name ? QVariant(*m_name) : QVariant(),
                                      QStringLiteral("(") + matches.join(QStringLiteral(", ")) + QStringLiteral(")"));
}
