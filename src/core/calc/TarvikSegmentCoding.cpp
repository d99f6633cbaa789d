/*
 * Archives and restores a TarvikSegment with keyed coding. registerCoding installs decode under
 * the class name, together with the geo-data and match-info coders it relies on. encodeWithCoder
 * writes each field under its key, with nil for an absent value. decode rebuilds the segment from
 * the same keys: it builds it through the constructor, then assigns the id, the optional figures
 * and the matches directly to the members, bypassing the notifying setters. Matches are re-pointed
 * at the segment's final id as they are appended, and the rank order is sorted only after the
 * match list is complete.
 */
#include "src/core/calc/TarvikSegment.h"

#include "src/core/model/GeoCoordinateCoding.h"
#include "src/core/model/ModelDecoding.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Log.h"

#include <QUuid>
#include <cmath>
#include <mutex>

using Segment = TarvikSegment;

namespace {

const QString kUniqueIdKey = QStringLiteral("uniqueId");
const QString kNameKey = QStringLiteral("name");
const QString kStartLocationKey = QStringLiteral("startLocation");
const QString kEndLocationKey = QStringLiteral("endLocation");
const QString kExtentsKey = QStringLiteral("extents");
const QString kTrackKey = QStringLiteral("track");
const QString kDistanceKey = QStringLiteral("distance");
const QString kElevationLowestKey = QStringLiteral("elevationLowest");
const QString kElevationHighestKey = QStringLiteral("elevationHighest");
const QString kAscentKey = QStringLiteral("ascent");
const QString kDescentKey = QStringLiteral("descent");
const QString kGradientAverageKey = QStringLiteral("gradientAverage");
const QString kGradientMaxKey = QStringLiteral("gradientMax");
const QString kRatingKey = QStringLiteral("rating");
const QString kStravaIdKey = QStringLiteral("stravaId");
const QString kCodedMatchesKey = QStringLiteral("matches");
const QString kMatchInfoClass = QStringLiteral("TarvikSegmentMatchInfo");

// Reads a number stored either as an integer or as a double. A double is rounded to the nearest
// whole number by llround, which rounds halves away from zero (2.5 gives 3, -2.5 gives -3). A NaN
// or infinite double gives none, as does a nil value.
std::optional<qint64> decodeOptionalWholeNumber(platform::KeyedUnarchiver& coder, const QString& key)
{
    const platform::CodedValue number = decodeModelObject(coder, numberClassList(), key);
    if (number.isNil())
        return std::nullopt;
    // The stored scalar's type is checked first, so an integer is returned through toInteger
    // without passing through a double, and a large id keeps every digit.
    if (number.scalar().metaType() == QMetaType::fromType<double>()) {
        const double value = number.toDouble();
        if (!std::isfinite(value))
            return std::nullopt;
        return qint64(std::llround(value));
    }
    return number.toInteger();
}

} // namespace

void Segment::registerCoding()
{
    // call_once runs the registration a single time even if several threads call it at once; the
    // match-info coder is registered here so that a segment's matches can be decoded with it.
    static std::once_flag once;
    std::call_once(once, [] {
        registerGeoDataCoding();
        TarvikSegmentMatchInfo::registerCoding();
        platform::registerCodingClass<Segment>(QStringLiteral("TarvikSegment"), platform::ArchiveClass::Object,
                                               &Segment::decode);
    });
}

void Segment::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // An empty id, which a copy has, is written as nil rather than as an empty string.
    coder.encodeObject(m_uniqueId.isEmpty() ? platform::CodedValue() : platform::CodedValue(m_uniqueId),
                       kUniqueIdKey);
    coder.encodeObject(codedOptional(m_name), kNameKey);
    coder.encodeObject(codedValue(m_startLocation), kStartLocationKey);
    coder.encodeObject(codedValue(m_endLocation), kEndLocationKey);
    coder.encodeObject(codedValue(m_extents), kExtentsKey);
    // The track is written as an array of coded coordinates, reserved once for its full size.
    QList<platform::CodedValue> track;
    track.reserve(m_track.size());
    for (const GeoCoordinate& coordinate : m_track)
        track.append(codedValue(coordinate));
    coder.encodeObject(platform::CodedValue::array(std::move(track)), kTrackKey);
    coder.encodeObject(codedOptional(m_distance), kDistanceKey);
    coder.encodeObject(codedOptional(m_elevationLowest), kElevationLowestKey);
    coder.encodeObject(codedOptional(m_elevationHighest), kElevationHighestKey);
    coder.encodeObject(codedOptional(m_ascent), kAscentKey);
    coder.encodeObject(codedOptional(m_descent), kDescentKey);
    coder.encodeObject(codedOptional(m_gradientAverage), kGradientAverageKey);
    coder.encodeObject(codedOptional(m_gradientMax), kGradientMaxKey);
    coder.encodeObject(codedOptional(m_rating), kRatingKey);
    // The Strava id is written as an integer scalar, or as nil when absent.
    coder.encodeObject(m_stravaId ? platform::CodedValue(*m_stravaId) : platform::CodedValue(), kStravaIdKey);
    // A segment without matches stores nil under the key rather than an empty array.
    if (m_matches.isEmpty()) {
        coder.encodeObject(platform::CodedValue(), kCodedMatchesKey);
        return;
    }
    QList<platform::CodedValue> matches;
    matches.reserve(m_matches.size());
    for (const TarvikSegmentMatchInfo::Ref& info : m_matches)
        matches.append(platform::CodedValue(info));
    coder.encodeObject(platform::CodedValue::array(std::move(matches)), kCodedMatchesKey);
}

Segment::Ref Segment::decode(platform::KeyedUnarchiver& coder)
{
    // Makes sure the coordinate and extents coders are registered before anything below decodes
    // them.
    registerGeoDataCoding();
    // A missing or undecodable location, extents or track falls back to a default-constructed
    // value instead of failing the whole decode.
    auto segment = std::make_shared<Segment>(
        decodeOptionalString(coder, kNameKey), decodeGeoCoordinateForKey(coder, kStartLocationKey).value_or(GeoCoordinate()),
        decodeGeoCoordinateForKey(coder, kEndLocationKey).value_or(GeoCoordinate()),
        decodeGeoMapExtentsForKey(coder, kExtentsKey).value_or(GeoMapExtents()),
        decodeArrayOfGeoCoordinatesForKey(coder, kTrackKey).value_or(QList<GeoCoordinate>()));
    // A stored segment without an id keeps the new one made above; its matches follow it.
    if (std::optional<QString> storedId = decodeOptionalString(coder, kUniqueIdKey))
        segment->m_uniqueId = *storedId;
    else
        platform::logLine(QStringLiteral("Warning: Segment without id; it gets %1").arg(segment->m_uniqueId));
    // The figures are assigned straight to the members, so loading sends no change notifications.
    segment->m_distance = decodeOptionalNumber(coder, kDistanceKey);
    segment->m_elevationLowest = decodeOptionalNumber(coder, kElevationLowestKey);
    segment->m_elevationHighest = decodeOptionalNumber(coder, kElevationHighestKey);
    segment->m_ascent = decodeOptionalNumber(coder, kAscentKey);
    segment->m_descent = decodeOptionalNumber(coder, kDescentKey);
    segment->m_gradientAverage = decodeOptionalNumber(coder, kGradientAverageKey);
    segment->m_gradientMax = decodeOptionalNumber(coder, kGradientMaxKey);
    segment->m_rating = decodeOptionalNumber(coder, kRatingKey);
    // The Strava id uses the whole-number reader, so an id stored as a double is rounded rather
    // than lost.
    segment->m_stravaId = decodeOptionalWholeNumber(coder, kStravaIdKey);
    // Only objects of the match-info class are read; any item that does not convert through
    // objectAs is skipped.
    const platform::CodedValue matches = decodeArrayOfObjectsOfClass(coder, kMatchInfoClass, kCodedMatchesKey);
    for (const platform::CodedValue& item : matches.items()) {
        if (auto info = item.objectAs<TarvikSegmentMatchInfo>()) {
            // Each match is pointed at this segment's final id, so a match stored under another
            // id, or under a segment that has just been given a new id, stays attached. The check
            // avoids a notification when the ids already agree.
            if (info->segmentId() != segment->m_uniqueId)
                info->setSegmentId(segment->m_uniqueId);
            segment->m_matches.append(std::move(info));
        }
    }
    // Ranks stay as stored; the store ranks matches stored without one.
    segment->sortRankOrder();
    return segment;
}
