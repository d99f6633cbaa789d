/*
 * Implements the model coordinate's comparison, equality, distances, import-hash text, description
 * and key-value coding. Distances and equality go through isValid, so a missing position (latitude
 * or longitude exactly 0) or an ignored one yields 0 m or inequality. The hash text is built once
 * by writeHashableText into a caller's buffer, and appendHashableString and newHashableString wrap
 * it, so all three produce the same characters. Key-value coding maps the five field names onto
 * the members and raises for any other key.
 */
#include "src/core/model/GeoCoordinate.h"

#include "src/core/model/HashableText.h"
#include "framework/common/NumberFunctions.h"
#include "framework/map/QZMapCoordinate.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

#include <cmath>
#include <limits>

namespace {

// What the model reports when Vincenty's iteration does not settle (nearly antipodal points).
constexpr double kUnsettledDistance = double(std::numeric_limits<float>::max());

} // namespace

// Chained three-way comparison in which the first field that differs decides. Two points at the
// same position are therefore ordered by raw altitude, while the corrected altitude and the
// ignored flag never take part.
platform::ComparisonResult GeoCoordinate::compare(const GeoCoordinate& other) const
{
    if (auto result = QZCompareDoubles(m_latitude, other.m_latitude))
        return result;
    if (auto result = QZCompareDoubles(m_longitude, other.m_longitude))
        return result;
    return QZCompareDoubles(m_altitudeRaw, other.m_altitudeRaw);
}

bool GeoCoordinate::isEqualToCoordinate(const GeoCoordinate& other) const
{
    // Two coordinates that are not valid are never equal, even when their fields match. Unlike
    // operator==, this also disregards both altitudes.
    return isValid() && other.isValid() && QZCompareDoubles(m_latitude, other.m_latitude) == platform::OrderedSame
           && QZCompareDoubles(m_longitude, other.m_longitude) == platform::OrderedSame;
}

double GeoCoordinate::distanceTo(const GeoCoordinate& other) const
{
    if (!isValid() || !other.isValid())
        return 0.0;
    // The geodesic routine reports an unsettled iteration as the largest double, which is mapped
    // to kUnsettledDistance, the float maximum of about 3.4e38.
    const double distance = QZMapGeodesicDistance(m_latitude, m_longitude, other.m_latitude, other.m_longitude);
    return distance == std::numeric_limits<double>::max() ? kUnsettledDistance : distance;
}

double GeoCoordinate::distanceDegreesTo(const GeoCoordinate& other) const
{
    // Plain Euclidean distance in degrees, with no validity check and no longitude wrap. For
    // example, (10, 179) to (10, -179) gives 358.
    const double deltaLatitude = other.m_latitude - m_latitude;
    const double deltaLongitude = other.m_longitude - m_longitude;
    if (deltaLatitude == 0.0 && deltaLongitude == 0.0)
        return 0.0;
    return std::sqrt(deltaLatitude * deltaLatitude + deltaLongitude * deltaLongitude);
}

char* GeoCoordinate::writeHashableText(char* out) const
{
    // The worst case is three numbers, each with one marker or separator character, so the buffer
    // must hold 3 × (kMaxNumberSize + 1).
    static_assert(kMaxHashableTextSize >= 3 * (HashableText::kMaxNumberSize + 1));
    // A valid position writes 'c', the latitude and longitude at precision 7 separated by '/',
    // then 'A' and the raw altitude at precision 2. The corrected altitude is never hashed, so
    // elevation correction leaves the hash unchanged.
    if (isValid()) {
        *out++ = 'c';
        out = HashableText::writeFixed(out, m_latitude, 7);
        *out++ = '/';
        out = HashableText::writeFixed(out, m_longitude, 7);
        *out++ = 'A';
        return HashableText::writeFixed(out, m_altitudeRaw, 2);
    }
    // A missing or ignored position still contributes its raw altitude when that is non-zero. With
    // nothing to write, out is returned unchanged.
    if (m_altitudeRaw != 0.0) {
        *out++ = 'A';
        return HashableText::writeFixed(out, m_altitudeRaw, 2);
    }
    return out;
}

bool GeoCoordinate::appendHashableString(std::string& text) const
{
    char buffer[kMaxHashableTextSize];
    const char* end = writeHashableText(buffer);
    text.append(buffer, size_t(end - buffer));
    // Reports whether anything was written; in the empty case zero bytes are appended and text is
    // unchanged.
    return end != buffer;
}

QString GeoCoordinate::newHashableString() const
{
    std::string text;
    // When there is no text the result is a null QString rather than an empty one.
    if (!appendHashableString(text))
        return {};
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString GeoCoordinate::description() const
{
    // Only latitude and longitude are shown, to 6 decimals; the altitudes and the ignored flag are
    // left out.
    return platform::stringWithFormat(QStringLiteral("((lat: %.6f; lon: %.6f))"), m_latitude, m_longitude);
}

QVariant GeoCoordinate::valueForKey(const QString& key) const
{
    if (key == u"latitude")
        return m_latitude;
    if (key == u"longitude")
        return m_longitude;
    if (key == u"altitudeRaw")
        return m_altitudeRaw;
    if (key == u"altitude")
        return m_altitude;
    if (key == u"isIgnored")
        return m_isIgnored;
    platform::raise(platform::UndefinedKeyException,
                    QStringLiteral("GeoCoordinate is not key value coding-compliant for the key %1.").arg(key));
}

void GeoCoordinate::setValueForKey(const QVariant& value, const QString& key)
{
    // An invalid QVariant (nil) becomes 0 for the number keys, which for latitude or longitude
    // marks the position missing. The isIgnored key instead rejects nil with
    // InvalidArgumentException.
    const double number = value.isValid() ? value.toDouble() : 0.0;
    if (key == u"latitude")
        m_latitude = number;
    else if (key == u"longitude")
        m_longitude = number;
    else if (key == u"altitudeRaw")
        m_altitudeRaw = number;
    else if (key == u"altitude")
        m_altitude = number;
    else if (key == u"isIgnored" && value.isValid())
        m_isIgnored = value.toBool();
    else if (key == u"isIgnored")
        platform::raise(platform::InvalidArgumentException,
                        QStringLiteral("GeoCoordinate cannot set nil for the key isIgnored."));
    else
        platform::raise(platform::UndefinedKeyException,
                        QStringLiteral("GeoCoordinate is not key value coding-compliant for the key %1.").arg(key));
}
