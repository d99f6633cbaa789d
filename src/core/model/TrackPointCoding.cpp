/*
 * Reads and writes track points in keyed archives, singly or as whole tracks. encodePoint writes
 * the coordinate, the time stamp, each present channel as an integer or a real as stored, the
 * point flags, a nested backup and the gears. decodePointInto reads the same keys back into an
 * existing point, accepting the older integer channels, the separate stop booleans and the
 * right-side balance. registerTrackPointCoding registers the point class once so generic archive
 * values can carry points; every public function but trackFromCodedValue calls it first. Tracks
 * are either streamed point by point or built as arrays of CodedValues.
 */
#include "src/core/model/TrackPointCoding.h"

#include "src/core/model/GeoCoordinateCoding.h"
#include "src/core/model/ModelDecoding.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/Coding.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <algorithm>
#include <mutex>

namespace {

using Channel = TrackPoint::Channel;

// Shared by encoding and decoding, so a renamed key stops old archives reading back. Heart rate,
// cadence and power are written under the n-prefixed keys; their unprefixed forms mark the older
// integer layout.
struct Keys {
    const QString coordinate = QStringLiteral("coordinate");
    const QString timeStamp = QStringLiteral("timeStamp");
    const QString timeStampOffset = QStringLiteral("timeStampOffset");
    const QString distance = QStringLiteral("distance");
    const QString speed = QStringLiteral("speed");
    const QString temperature = QStringLiteral("temperature");
    const QString heartrate = QStringLiteral("nheartrate");
    const QString cadence = QStringLiteral("ncadence");
    const QString power = QStringLiteral("npower");
    const QString pointFlags = QStringLiteral("pointFlags");
    const QString backup = QStringLiteral("backup");
    const QString verticalOscillation = QStringLiteral("verticalOscillation");
    const QString stanceTime = QStringLiteral("stanceTime");
    // The left-based key holds the left side's share; the legacy key below holds the right side's
    // and is converted on read.
    const QString leftRightBalance = QStringLiteral("leftRightBalance_leftBased");
    const QString gearInfo = QStringLiteral("gearInfo");
    // Older forms.
    const QString legacyHeartrate = QStringLiteral("heartrate");
    const QString legacyCadence = QStringLiteral("cadence");
    const QString legacyPower = QStringLiteral("power");
    const QString legacyStop = QStringLiteral("isStop");
    const QString legacyForcedStop = QStringLiteral("isForcedStop");
    const QString legacySplitPoint = QStringLiteral("isSplitPoint");
    const QString legacyRightBalance = QStringLiteral("leftRightBalance");
};

// A function-local static, built once on first use, so the strings are not rebuilt for every
// point.
const Keys& keys()
{
    static const Keys instance;
    return instance;
}

// An absent number writes nothing, so the key stays missing and reads back as absent. Integers and
// reals go out as different number objects, so a heart rate of 140 stays an integer and a speed of
// 3.5 stays a real.
void encodeNumber(platform::KeyedArchiver& coder, TrackPointNumber number, const QString& key)
{
    if (!number)
        return;
    if (number.isInteger())
        coder.encodeNumberObject(number.integerValue(), key);
    else
        coder.encodeNumberObject(number.doubleValue(), key);
}

// Every archived number type becomes a TrackPointNumber: a boolean becomes 0 or 1, an unsigned
// value is cast to qint64, and an absent key gives an empty number.
TrackPointNumber decodeNumber(platform::KeyedUnarchiver& coder, const QString& key)
{
    using Type = platform::KeyedUnarchiver::Number::Type;
    const platform::KeyedUnarchiver::Number number = coder.decodeNumberObject(key);
    switch (number.type) {
    case Type::Absent: return {};
    case Type::Bool: return TrackPointNumber(qint64(number.boolean));
    case Type::Integer: return TrackPointNumber(number.integer);
    case Type::Unsigned: return TrackPointNumber(static_cast<qint64>(number.unsignedInteger));
    case Type::Real: return TrackPointNumber(number.real);
    }
    return {};
}

// A missing time stamp is written as an explicit null value, not left out. The backup is nested as
// a full TrackPoint through this same function.
void encodePoint(const TrackPoint& point, platform::KeyedArchiver& coder)
{
    const Keys& k = keys();
    encodeGeoCoordinateForKey(coder, point.coordinate(), k.coordinate);
    if (const auto timeStamp = point.timeStamp())
        coder.encodeDateObject(*timeStamp, k.timeStamp);
    else
        coder.encodeObject(platform::CodedValue(), k.timeStamp);
    if (point.timeStampOffset() != 0.0) // a NaN is written
        coder.encodeDouble(point.timeStampOffset(), k.timeStampOffset);
    encodeNumber(coder, point.distance(), k.distance);
    encodeNumber(coder, point.speed(), k.speed);
    encodeNumber(coder, point.temperature(), k.temperature);
    encodeNumber(coder, point.heartrate(), k.heartrate);
    encodeNumber(coder, point.cadence(), k.cadence);
    encodeNumber(coder, point.power(), k.power);
    // Written even when zero: the decoder uses this key's presence to choose between it and the
    // legacy stop booleans.
    coder.encodeInteger(point.pointFlags(), k.pointFlags);
    if (const TrackPoint* backup = point.backup())
        coder.encodeValueObject(TrackPointClassName, k.backup,
                                [backup](platform::KeyedArchiver& inner) { encodePoint(*backup, inner); });
    encodeNumber(coder, point.verticalOscillation(), k.verticalOscillation);
    encodeNumber(coder, point.stanceTime(), k.stanceTime);
    encodeNumber(coder, point.leftRightBalance(), k.leftRightBalance);
    if (point.gearInfo() != 0)
        coder.encodeInteger(point.gearInfo(), k.gearInfo);
}

// Plain integers, recognised by "heartrate"; implausible values stay absent.
void decodeLegacyIntegers(platform::KeyedUnarchiver& coder, TrackPoint& point)
{
    const Keys& k = keys();
    // These limits match isHeartrateValid, isCadenceValid and isPowerValid, so a legacy heart rate
    // of 0 or a cadence of -1 leaves the channel unset.
    const qint64 heartrate = coder.decodeInteger(k.legacyHeartrate);
    const qint64 cadence = coder.decodeInteger(k.legacyCadence);
    const qint64 power = coder.decodeInteger(k.legacyPower);
    if (heartrate >= 20)
        point.setHeartrate(heartrate);
    if (cadence >= 0)
        point.setCadence(cadence);
    if (power >= 0)
        point.setPower(power);
}

// Built once and used both for nested backups and for single points.
const QStringList& pointClassList()
{
    static const QStringList list{TrackPointClassName};
    return list;
}

// Into a point already in place: tracks read them straight into their vector.
void decodePointInto(platform::KeyedUnarchiver& coder, TrackPoint& point)
{
    const Keys& k = keys();
    // The coordinate is assigned only when one decodes; otherwise the point keeps the one it has.
    if (const auto coordinate = decodeGeoCoordinateForKey(coder, k.coordinate))
        point.coordinate() = *coordinate;
    point.setTimeStamp(coder.decodeDateObject(k.timeStamp));
    point.setTimeStampOffset(coder.decodeDouble(k.timeStampOffset));
    point.setDistance(decodeNumber(coder, k.distance));
    point.setSpeed(decodeNumber(coder, k.speed));
    point.setTemperature(decodeNumber(coder, k.temperature));
    // The unprefixed heart rate key identifies the older layout, and then the n-prefixed keys are
    // not read at all.
    if (coder.containsValueForKey(k.legacyHeartrate)) {
        decodeLegacyIntegers(coder, point);
    } else {
        point.setHeartrate(decodeNumber(coder, k.heartrate));
        point.setCadence(decodeNumber(coder, k.cadence));
        point.setPower(decodeNumber(coder, k.power));
    }
    // When pointFlags is present it wins over the three legacy booleans.
    if (coder.containsValueForKey(k.pointFlags)) {
        point.setPointFlags(coder.decodeInteger(k.pointFlags));
    } else {
        point.setIsStop(coder.decodeBool(k.legacyStop));
        point.setIsForcedStop(coder.decodeBool(k.legacyForcedStop));
        point.setIsSplitPoint(coder.decodeBool(k.legacySplitPoint));
    }
    // Only a TrackPoint value is accepted; the nested point is decoded by recursion into a fresh
    // heap point and moved into this point's backup.
    coder.decodeValueOfClasses(pointClassList(), k.backup, [&point](platform::KeyedUnarchiver& inner) {
        auto backup = std::make_unique<TrackPoint>();
        decodePointInto(inner, *backup);
        point.setBackup(std::move(backup));
    });
    point.setVerticalOscillation(decodeNumber(coder, k.verticalOscillation));
    point.setStanceTime(decodeNumber(coder, k.stanceTime));
    // A stored right share of 45 becomes a left share of 55. The empty-number test keeps a missing
    // value from becoming 100.
    if (coder.containsValueForKey(k.legacyRightBalance)) {
        // Stored as the right side's share.
        if (const TrackPointNumber right = decodeNumber(coder, k.legacyRightBalance))
            point.setLeftRightBalance(100 - right.integerValue());
    } else {
        point.setLeftRightBalance(decodeNumber(coder, k.leftRightBalance));
    }
    point.setGearInfo(coder.decodeInteger(k.gearInfo));
}

TrackPoint decodePoint(platform::KeyedUnarchiver& coder)
{
    TrackPoint point;
    decodePointInto(coder, point);
    return point;
}

// The point a decoded value holds, or null.
const TrackPoint* pointIn(const platform::CodedValue& value)
{
    if (value.kind() != platform::CodedValue::Kind::Value || value.scalar().metaType() != QMetaType::fromType<TrackPoint>())
        return nullptr;
    return static_cast<const TrackPoint*>(value.scalar().constData());
}

} // namespace

// call_once runs the registration once even with concurrent callers. Coordinates are registered
// first because each point encodes a GeoCoordinate. The encoder casts the variant's data to
// TrackPoint directly.
void registerTrackPointCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerGeoDataCoding();
        platform::registerCodingClass(platform::CodingClass{
            TrackPointClassName, platform::ArchiveClass::Object,
            [](platform::KeyedUnarchiver& coder) {
                return platform::CodedValue::value(TrackPointClassName, QVariant::fromValue(decodePoint(coder)));
            },
            [](const QVariant& value, platform::KeyedArchiver& coder) {
                encodePoint(*static_cast<const TrackPoint*>(value.constData()), coder);
            }});
    });
}

// Registers first so the archive can encode this value later.
platform::CodedValue codedValue(const TrackPoint& point)
{
    registerTrackPointCoding();
    return platform::CodedValue::value(TrackPointClassName, QVariant::fromValue(point));
}

// Streams each point by index through the callback, so no CodedValue is built per point as
// codedTrack does.
void encodeTrackForKey(platform::KeyedArchiver& coder, std::span<const TrackPoint> track, const QString& key)
{
    registerTrackPointCoding();
    coder.encodeArrayOfValues(TrackPointClassName, track.size(), key,
                              [track](std::size_t index, platform::KeyedArchiver& inner) { encodePoint(track[index], inner); });
}

// Each point is copied into its own value, backup included, since the copy constructor copies the
// backup too.
platform::CodedValue codedTrack(std::span<const TrackPoint> track)
{
    registerTrackPointCoding();
    QList<platform::CodedValue> items;
    items.reserve(qsizetype(track.size()));
    for (const TrackPoint& point : track)
        items.append(platform::CodedValue::value(TrackPointClassName, QVariant::fromValue(point)));
    return platform::CodedValue::array(std::move(items));
}

// The collection check runs first; a value that is not an array then gives an empty vector. This
// function does not register the coding, so it expects values that were already decoded.
std::vector<TrackPoint> trackFromCodedValue(const platform::CodedValue& array, const QString& key)
{
    static const QStringList pointClassList{TrackPointClassName};
    QZAssertDecodedCollection(array, platform::ArchiveClass::Array, pointClassList, key);
    std::vector<TrackPoint> track;
    if (array.kind() != platform::CodedValue::Kind::Array)
        return track;
    track.reserve(size_t(array.items().size()));
    for (const platform::CodedValue& item : array.items())
        if (const TrackPoint* point = pointIn(item))
            track.push_back(*point);
    return track;
}

// The optional stays empty unless the callback decoded a point under the key.
std::optional<TrackPoint> decodeTrackPointForKey(platform::KeyedUnarchiver& coder, const QString& key)
{
    registerTrackPointCoding();
    std::optional<TrackPoint> point;
    coder.decodeValueOfClasses(pointClassList(), key, [&point](platform::KeyedUnarchiver& inner) { point = decodePoint(inner); });
    return point;
}

std::optional<std::vector<TrackPoint>> decodeTrackForKey(platform::KeyedUnarchiver& coder, const QString& key)
{
    registerTrackPointCoding();
    static const QStringList arrayClassList{platform::ArchiveClass::Array, TrackPointClassName};
    std::vector<TrackPoint> track;
    // Archived points are decoded in place with emplace_back and decodePointInto, with no copy.
    // The third callback handles items that arrive already decoded as values. A missing key gives
    // nullopt, while an empty array gives an empty vector.
    const bool present = coder.decodeArrayOfValues(
        arrayClassList, pointClassList(), key,
        [&track](std::uint64_t count) {
            // Room for every point at once; a damaged count reserves no more than a long track.
            constexpr std::uint64_t kMostReserved = 1 << 20;
            // The cap is 1,048,576 points; a longer track still decodes, with the vector growing
            // past it.
            track.reserve(std::size_t(std::min(count, kMostReserved)));
        },
        [&track](platform::KeyedUnarchiver& inner) { decodePointInto(inner, track.emplace_back()); },
        [&track, &key](const platform::CodedValue& other) {
            // Nulls are skipped; anything else raises as for a whole decoded array.
            if (other.isNull())
                return;
            // The single item is wrapped in a one-element array to reuse the collection item
            // check.
            QZAssertDecodedCollectionItems(platform::CodedValue::array({other}), pointClassList(), key);
            if (const TrackPoint* point = pointIn(other))
                track.push_back(*point);
        });
    if (!present)
        return std::nullopt;
    return track;
}
