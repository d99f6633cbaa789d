/*
 * Registers the archive classes for model coordinates and boxes and provides the typed encode and
 * decode helpers the model calls. A coordinate is written as a marker flag plus only its non-zero
 * numbers and, when set, its ignored flag, so a missing key has to decode as 0 or false for a
 * round trip to hold. On decoding, the marker selects between the current double form and an older
 * raw-byte form. A box is written as two nested coordinates under corner keys. Each public entry
 * point first calls registerGeoDataCoding, which registers both classes exactly once.
 */
#include "src/core/model/GeoCoordinateCoding.h"

#include "src/core/model/ModelDecoding.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/Coding.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <cstring>
#include <mutex>

namespace {

// Marks the current form; an archive without it is read through legacyDouble.
const QString kCurrentFormKey = QStringLiteral("GD");
const QString kLatitudeKey = QStringLiteral("latitude");
const QString kLongitudeKey = QStringLiteral("longitude");
const QString kAltitudeRawKey = QStringLiteral("altitudeRaw");
const QString kAltitudeKey = QStringLiteral("altitude");
const QString kIsIgnoredKey = QStringLiteral("isIgnored");
const QString kSouthWestKey = QStringLiteral("southWest");
const QString kNorthEastKey = QStringLiteral("northEast");

void encodeNonZero(platform::KeyedArchiver& coder, double value, const QString& key)
{
    if (value != 0.0) // a NaN is written
        coder.encodeDouble(value, key);
}

// Older archives kept each number as its 8 in-memory bytes (little-endian IEEE-754).
double legacyDouble(platform::KeyedUnarchiver& coder, const QString& key)
{
    // A key that is missing or does not hold exactly 8 bytes decodes as 0.
    const QByteArray bytes = coder.decodeBytes(key);
    if (bytes.size() != qsizetype(sizeof(double)))
        return 0.0;
    quint64 bits = 0;
    // Bytes are assembled from index 7 down to 0, so byte 0 lands in the lowest bits. The
    // little-endian layout therefore reads the same on any host byte order before the bits are
    // copied into a double.
    for (int index = 7; index >= 0; --index)
        bits = bits << 8 | quint8(bytes[index]);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void encodeCoordinate(const GeoCoordinate& coordinate, platform::KeyedArchiver& coder)
{
    // The marker is written first and always, even for an all-zero coordinate, so every archive in
    // this form is read as current.
    coder.encodeBool(true, kCurrentFormKey);
    encodeNonZero(coder, coordinate.latitude(), kLatitudeKey);
    encodeNonZero(coder, coordinate.longitude(), kLongitudeKey);
    encodeNonZero(coder, coordinate.altitudeRaw(), kAltitudeRawKey);
    encodeNonZero(coder, coordinate.altitude(), kAltitudeKey);
    // Only a true flag is written.
    if (coordinate.isIgnored())
        coder.encodeBool(true, kIsIgnoredKey);
}

GeoCoordinate decodeCoordinate(platform::KeyedUnarchiver& coder)
{
    GeoCoordinate coordinate;
    // A missing marker selects the legacy byte form for all four numbers, while the ignored flag
    // is read the same way in both forms.
    if (coder.decodeBool(kCurrentFormKey)) {
        coordinate = GeoCoordinate(coder.decodeDouble(kLatitudeKey), coder.decodeDouble(kLongitudeKey),
                                   coder.decodeDouble(kAltitudeRawKey), coder.decodeDouble(kAltitudeKey));
    } else {
        coordinate = GeoCoordinate(legacyDouble(coder, kLatitudeKey), legacyDouble(coder, kLongitudeKey),
                                   legacyDouble(coder, kAltitudeRawKey), legacyDouble(coder, kAltitudeKey));
    }
    // Set after construction, because the four-number constructor always leaves the flag false.
    coordinate.setIsIgnored(coder.decodeBool(kIsIgnoredKey));
    return coordinate;
}

void encodeExtents(const GeoMapExtents& extents, platform::KeyedArchiver& coder)
{
    // Each corner is written as a nested coordinate value object, the same way as any coordinate
    // field, so decodeGeoCoordinateForKey reads it back.
    encodeGeoCoordinateForKey(coder, extents.southWest(), kSouthWestKey);
    encodeGeoCoordinateForKey(coder, extents.northEast(), kNorthEastKey);
}

// A missing corner reads as an all-zero one: the box is then invalid and empty.
GeoMapExtents decodeExtents(platform::KeyedUnarchiver& coder)
{
    return GeoMapExtents(decodeGeoCoordinateForKey(coder, kSouthWestKey).value_or(GeoCoordinate()),
                         decodeGeoCoordinateForKey(coder, kNorthEastKey).value_or(GeoCoordinate()));
}

// Decodes an array whose elements must be of className. A key that holds no array gives nullopt.
// Null elements are skipped, so the list can be shorter than the archived array.
template <class T>
std::optional<QList<T>> decodeArrayOf(platform::KeyedUnarchiver& coder, const QString& className,
                                      const QString& key)
{
    // Registers first, so the element class is known before the array is decoded.
    registerGeoDataCoding();
    const platform::CodedValue array = decodeArrayOfObjectsOfClass(coder, className, key);
    if (array.kind() != platform::CodedValue::Kind::Array)
        return std::nullopt;
    QList<T> items;
    items.reserve(array.items().size());
    for (const platform::CodedValue& item : array.items())
        if (!item.isNull())
            items.append(item.scalar().value<T>());
    return items;
}

} // namespace

void registerGeoDataCoding()
{
    // std::call_once registers the classes only once, even when several threads make their first
    // call at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        // Each class pairs a decoder that wraps its result in a CodedValue tagged with the class
        // name, and an encoder that unwraps the QVariant. value<T>() on a QVariant of another type
        // yields a default-constructed value.
        platform::registerCodingClass(platform::CodingClass{
            GeoCoordinateClassName, platform::ArchiveClass::Object,
            [](platform::KeyedUnarchiver& coder) {
                return platform::CodedValue::value(GeoCoordinateClassName, QVariant::fromValue(decodeCoordinate(coder)));
            },
            [](const QVariant& value, platform::KeyedArchiver& coder) {
                encodeCoordinate(value.value<GeoCoordinate>(), coder);
            }});
        platform::registerCodingClass(platform::CodingClass{
            GeoMapExtentsClassName, platform::ArchiveClass::Object,
            [](platform::KeyedUnarchiver& coder) {
                return platform::CodedValue::value(GeoMapExtentsClassName, QVariant::fromValue(decodeExtents(coder)));
            },
            [](const QVariant& value, platform::KeyedArchiver& coder) {
                encodeExtents(value.value<GeoMapExtents>(), coder);
            }});
    });
}

// Wraps a coordinate for generic archiving, registering first so the class is known when the
// CodedValue is encoded.
platform::CodedValue codedValue(const GeoCoordinate& coordinate)
{
    registerGeoDataCoding();
    return platform::CodedValue::value(GeoCoordinateClassName, QVariant::fromValue(coordinate));
}

platform::CodedValue codedValue(const GeoMapExtents& extents)
{
    registerGeoDataCoding();
    return platform::CodedValue::value(GeoMapExtentsClassName, QVariant::fromValue(extents));
}

void encodeGeoCoordinateForKey(platform::KeyedArchiver& coder, const GeoCoordinate& coordinate, const QString& key)
{
    registerGeoDataCoding();
    // Writes the nested object directly through encodeCoordinate, with no intermediate CodedValue.
    coder.encodeValueObject(GeoCoordinateClassName, key,
                            [&coordinate](platform::KeyedArchiver& inner) { encodeCoordinate(coordinate, inner); });
}

std::optional<GeoCoordinate> decodeGeoCoordinateForKey(platform::KeyedUnarchiver& coder, const QString& key)
{
    registerGeoDataCoding();
    // Only the coordinate class is accepted. The optional stays empty unless the unarchiver calls
    // back, and the callback is the only place that fills it.
    static const QStringList coordinateClassList{GeoCoordinateClassName};
    std::optional<GeoCoordinate> coordinate;
    coder.decodeValueOfClasses(coordinateClassList, key,
                               [&coordinate](platform::KeyedUnarchiver& inner) { coordinate = decodeCoordinate(inner); });
    return coordinate;
}

std::optional<GeoMapExtents> decodeGeoMapExtentsForKey(platform::KeyedUnarchiver& coder, const QString& key)
{
    registerGeoDataCoding();
    static const QStringList extentsClassList{GeoMapExtentsClassName};
    // Goes through the model's generic object decoding, where both a nil and a null result give
    // nullopt.
    const platform::CodedValue value = decodeModelObject(coder, extentsClassList, key);
    if (value.isNil() || value.isNull())
        return std::nullopt;
    return value.scalar().value<GeoMapExtents>();
}

std::optional<QList<GeoCoordinate>> decodeArrayOfGeoCoordinatesForKey(platform::KeyedUnarchiver& coder,
                                                                      const QString& key)
{
    return decodeArrayOf<GeoCoordinate>(coder, GeoCoordinateClassName, key);
}

std::optional<QList<GeoMapExtents>> decodeArrayOfGeoMapExtentsForKey(platform::KeyedUnarchiver& coder,
                                                                     const QString& key)
{
    return decodeArrayOf<GeoMapExtents>(coder, GeoMapExtentsClassName, key);
}
