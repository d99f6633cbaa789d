#include "src/core/model/GeoCoordinate.h"

#include "src/core/model/HashableText.h"
#include "framework/common/NumberFunctions.h"
#include "platform/Exception.h"
#include "platform/Format.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// WGS-84 ellipsoid, as the stored distances were computed.
constexpr double kPolarRadius = 6356752.3142;
constexpr double kFlattening = 0.0033528106647474805;
constexpr double kOneMinusFlattening = 0.9966471893352525;
constexpr double kSquaredRadiiDifference = 272331606681.9453;
constexpr double kSquaredPolarRadius = 40408299984087.055;
constexpr int kMaximumIterations = 19;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Vincenty's inverse formula; the largest float when the iteration does not settle.
double vincentyDistance(double latitude1, double longitude1, double latitude2, double longitude2)
{
    const double lambdaStart = (longitude2 - longitude1) * kRadiansPerDegree;
    if (lambdaStart == 0.0 && (latitude2 - latitude1) * kRadiansPerDegree == 0.0)
        return 0.0;
    const double u1 = std::atan(kOneMinusFlattening * std::tan(latitude1 * kRadiansPerDegree));
    const double u2 = std::atan(kOneMinusFlattening * std::tan(latitude2 * kRadiansPerDegree));
    const double sinU1 = std::sin(u1), cosU1 = std::cos(u1);
    const double sinU2 = std::sin(u2), cosU2 = std::cos(u2);

    double lambda = lambdaStart;
    double sinSigma = 0, cosSigma = 0, sigma = 0, cosSquaredAlpha = 0, cos2SigmaM = 0;
    bool converged = false;
    for (int iteration = 0; iteration < kMaximumIterations; ++iteration) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double a = cosU2 * sinLambda;
        const double b = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(a * a + b * b);
        if (sinSigma == 0.0)
            return 0.0; // coincident points
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cosSquaredAlpha = 1.0 - sinAlpha * sinAlpha;
        cos2SigmaM = cosSigma - 2.0 * sinU1 * sinU2 / cosSquaredAlpha;
        if (std::isnan(cos2SigmaM))
            cos2SigmaM = 0.0; // equatorial line
        const double c = kFlattening / 16.0 * cosSquaredAlpha * (4.0 + kFlattening * (4.0 - 3.0 * cosSquaredAlpha));
        const double previous = lambda;
        lambda = lambdaStart + (1.0 - c) * kFlattening * sinAlpha
                                   * (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)));
        if (std::fabs(lambda - previous) <= 1e-12) {
            converged = true;
            break;
        }
    }
    if (!converged)
        return double(std::numeric_limits<float>::max());

    const double uSquared = cosSquaredAlpha * kSquaredRadiiDifference / kSquaredPolarRadius;
    const double a = 1.0 + uSquared / 16384.0 * (4096.0 + uSquared * (-768.0 + uSquared * (320.0 - 175.0 * uSquared)));
    const double b = uSquared / 1024.0 * (256.0 + uSquared * (-128.0 + uSquared * (74.0 - 47.0 * uSquared)));
    const double deltaSigma =
        b * sinSigma
        * (cos2SigmaM
           + b / 4.0
                 * (cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)
                    - b / 6.0 * cos2SigmaM * (-3.0 + 4.0 * sinSigma * sinSigma) * (-3.0 + 4.0 * cos2SigmaM * cos2SigmaM)));
    const double s = kPolarRadius * a * (sigma - deltaSigma);
    return std::round(s * 1000.0) / 1000.0;
}

} // namespace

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
    return isValid() && other.isValid() && QZCompareDoubles(m_latitude, other.m_latitude) == platform::OrderedSame
           && QZCompareDoubles(m_longitude, other.m_longitude) == platform::OrderedSame;
}

double GeoCoordinate::distanceTo(const GeoCoordinate& other) const
{
    if (!isValid() || !other.isValid())
        return 0.0;
    return vincentyDistance(m_latitude, m_longitude, other.m_latitude, other.m_longitude);
}

double GeoCoordinate::distanceDegreesTo(const GeoCoordinate& other) const
{
    const double deltaLatitude = other.m_latitude - m_latitude;
    const double deltaLongitude = other.m_longitude - m_longitude;
    if (deltaLatitude == 0.0 && deltaLongitude == 0.0)
        return 0.0;
    return std::sqrt(deltaLatitude * deltaLatitude + deltaLongitude * deltaLongitude);
}

bool GeoCoordinate::appendHashableString(std::string& text) const
{
    if (isValid()) {
        text += 'c';
        HashableText::appendFixed(text, m_latitude, 7);
        text += '/';
        HashableText::appendFixed(text, m_longitude, 7);
        text += 'A';
        HashableText::appendFixed(text, m_altitudeRaw, 2);
        return true;
    }
    if (m_altitudeRaw != 0.0) {
        text += 'A';
        HashableText::appendFixed(text, m_altitudeRaw, 2);
        return true;
    }
    return false;
}

QString GeoCoordinate::newHashableString() const
{
    std::string text;
    if (!appendHashableString(text))
        return {};
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString GeoCoordinate::description() const
{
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
