/*
 * Holds the geometry behind QZMapCoordinate: normalising latitude and longitude, geodesic
 * distance, small boxes around a point, and two spherical Mercator projections. The constructor
 * normalises its input through clampedLatitude and wrappedLongitude, and the factory functions
 * build every new point through it. Setters and offsetByLatitude do not normalise: they first take
 * the point out of its placement frame, then drop its cached Mercator position. The distance
 * routine clears the upper vector register halves before its scalar loop.
 */
#include "framework/map/QZMapCoordinate.h"

#include "framework/map/QZMapExtents.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

double clampedLatitude(double latitude)
{
    if (std::isnan(latitude))
        return 90.0;
    // For example, 95 becomes 90 and -100 becomes -90.
    return std::clamp(latitude, -90.0, 90.0);
}

double wrappedLongitude(double longitude)
{
    // fmod keeps the dividend's sign, which selects the branch. For 190: r = 10, giving -170. For
    // -190: r = -10 and the value is below -180, giving 170. For 180: r = 0 and the value equals
    // 180, so it stays 180. For -180: it stays -180. For 540: it gives -180.
    const double r = std::fmod(longitude + 180.0, 360.0);
    if (longitude < -180.0 || longitude == 180.0)
        return 180.0 + r;
    return -180.0 + r;
}


#if defined(__x86_64__) || defined(__i386__)
// The target attribute lets the AVX intrinsic compile in code not built for AVX; it is only called
// after the runtime check confirms support.
__attribute__((target("avx"))) void zeroUpperVectorHalves()
{
    _mm256_zeroupper();
}

// Code elsewhere in the process (Qt's string hashing among it) may return with the upper
// halves of the vector registers in use. Scalar SSE math then pays a transition on nearly
// every instruction and runs several times slower until they are cleared.
void clearUpperVectorHalves()
{
    // The CPU check runs once, on first use, through static initialisation.
    static const bool hasAvx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    if (hasAvx)
        zeroUpperVectorHalves();
}
#else
void clearUpperVectorHalves() {}
#endif

} // namespace

double QZMapGeodesicDistance(double latitude1, double longitude1, double latitude2, double longitude2)
{
    clearUpperVectorHalves();
    if ((latitude1 == 0.0 && longitude1 == 0.0) || (latitude2 == 0.0 && longitude2 == 0.0))
        return 0.0;
    constexpr double oneMinusF = 0.9966471893352525;
    constexpr double f = 0.0033528106647474805;
    constexpr double fOver16 = 0.00020955066654671753;
    constexpr double aSquaredMinusBSquared = 272331606681.9453;
    constexpr double bSquared = 40408299984087.055;
    constexpr double b = 6356752.3142;

    const double L = (longitude2 - longitude1) * kQZMapRadiansPerDegree;
    // Each latitude becomes its reduced latitude on the ellipsoid before the iteration starts.
    const double U1 = std::atan(oneMinusF * std::tan(latitude1 * kQZMapRadiansPerDegree));
    const double U2 = std::atan(oneMinusF * std::tan(latitude2 * kQZMapRadiansPerDegree));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
    const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);

    double lambda = L;
    double sinSigma = 0, cosSigma = 0, sigma = 0, cosSquaredAlpha = 0, cos2SigmaM = 0;
    bool converged = false;
    // Lambda is refined at most 19 times and stops once a step changes it by no more than 1e-12
    // radians.
    for (int step = 0; step < 19; ++step) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double t1 = cosU2 * sinLambda;
        const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(t1 * t1 + t2 * t2);
        // Coincident points give zero here and return 0; this also avoids the division by sinSigma
        // two lines below.
        if (sinSigma == 0.0)
            return 0.0;
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cosSquaredAlpha = 1.0 - sinAlpha * sinAlpha;
        cos2SigmaM = cosSigma - 2.0 * sinU1 * sinU2 / cosSquaredAlpha;
        // With both points on the equator, cosSquaredAlpha and the numerator are both zero, so 0/0
        // yields NaN, which is replaced by 0.
        if (std::isnan(cos2SigmaM))
            cos2SigmaM = 0.0;
        const double C = fOver16 * cosSquaredAlpha * (4.0 + f * (4.0 - 3.0 * cosSquaredAlpha));
        const double previous = lambda;
        lambda = L + (1.0 - C) * f * sinAlpha
                 * (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)));
        if (std::fabs(lambda - previous) <= 1e-12) {
            converged = true;
            break;
        }
    }
    // Without convergence (nearly antipodal points, for example), the largest double is returned,
    // so the pair compares as farther apart than any real distance.
    if (!converged)
        return std::numeric_limits<double>::max();

    const double uSquared = cosSquaredAlpha * aSquaredMinusBSquared / bSquared;
    const double A = 1.0 + uSquared / 16384.0 * (4096.0 + uSquared * (-768.0 + uSquared * (320.0 - 175.0 * uSquared)));
    const double B = uSquared / 1024.0 * (256.0 + uSquared * (-128.0 + uSquared * (74.0 - 47.0 * uSquared)));
    const double deltaSigma = B * sinSigma
        * (cos2SigmaM + B / 4.0 * (cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)
                                   - B / 6.0 * cos2SigmaM * (-3.0 + 4.0 * sinSigma * sinSigma)
                                         * (-3.0 + 4.0 * cos2SigmaM * cos2SigmaM)));
    const double s = b * A * (sigma - deltaSigma);
    // For example, s = 1234.56789 gives 1234.568.
    return std::round(s * 1000.0) / 1000.0;
}

QZMapCoordinate::QZMapCoordinate(double latitude, double longitude, double altitude, bool /*noWrap*/)
    : m_latitude(clampedLatitude(latitude))
    , m_longitude(wrappedLongitude(longitude))
    , m_altitude(altitude)
{
}

QZMapCoordinate::QZMapCoordinate(const QZMapCoordinate& other)
    : m_latitude(other.m_latitude), m_longitude(other.m_longitude), m_altitude(other.m_altitude),
      m_visible(other.m_visible), m_mapPoint(other.mapPoint()), m_mercator(other.m_mercator),
      m_decorationColor(other.m_decorationColor), m_decorationStrength(other.m_decorationStrength),
      m_secondaryDecorationColor(other.m_secondaryDecorationColor), m_representedObject(other.m_representedObject)
{
}

QZMapCoordinate& QZMapCoordinate::operator=(const QZMapCoordinate& other)
{
    if (this == &other)
        return *this;
    // Leaving the old frame first returns its count before m_mapPoint is overwritten. The frame of
    // other is not taken over, so the result stands in no frame.
    leaveFrame();
    m_latitude = other.m_latitude;
    m_longitude = other.m_longitude;
    m_altitude = other.m_altitude;
    m_visible = other.m_visible;
    m_mapPoint = other.mapPoint();
    m_mercator = other.m_mercator;
    m_decorationColor = other.m_decorationColor;
    m_decorationStrength = other.m_decorationStrength;
    m_secondaryDecorationColor = other.m_secondaryDecorationColor;
    m_representedObject = other.m_representedObject;
    return *this;
}

Ref<QZMapCoordinate> QZMapCoordinate::mapCoordinateWithLatitude(double latitude, double longitude,
                                                                double altitude, bool noWrap)
{
    return std::make_shared<QZMapCoordinate>(latitude, longitude, altitude, noWrap);
}

Ref<QZMapCoordinate> QZMapCoordinate::mapCoordinateWithOffsetLatitude(double latitude, double longitude,
                                                                      double altitude) const
{
    // Built through the constructor, so the result is clamped and wrapped. For example, latitude
    // 89 offset by 2 gives 90, unlike offsetByLatitude.
    return mapCoordinateWithLatitude(m_latitude + latitude, m_longitude + longitude, m_altitude + altitude);
}

void QZMapCoordinate::offsetByLatitude(double latitude, double longitude, double altitude)
{
    // Only latitude or longitude change the Mercator position, but the cache is dropped after any
    // offset.
    leaveFrame();
    m_latitude += latitude;
    m_longitude += longitude;
    m_altitude += altitude;
    forgetMercatorPosition();
}

Ref<QZMapCoordinate> QZMapCoordinate::copy() const
{
    // A point moved out of range by offsetByLatitude is clamped and wrapped again in the copy.
    return mapCoordinateWithLatitude(m_latitude, m_longitude, m_altitude);
}

bool QZMapCoordinate::isEqualToCoordinate(const QZMapCoordinate& other, bool excludingAltitude) const
{
    // Compares with exact floating-point equality, with no tolerance.
    return m_latitude == other.m_latitude && m_longitude == other.m_longitude
           && (excludingAltitude || m_altitude == other.m_altitude);
}

int QZMapCoordinate::compare(const QZMapCoordinate& other) const
{
    // A larger value on either axis wins before smaller values are checked. For example, (10, 5)
    // against (5, 10) gives 1 because its latitude is larger.
    if (m_latitude > other.m_latitude || m_longitude > other.m_longitude)
        return 1;
    if (m_latitude < other.m_latitude || m_longitude < other.m_longitude)
        return -1;
    return 0;
}

double QZMapCoordinate::distanceTo(const QZMapCoordinate& other) const
{
    return QZMapGeodesicDistance(m_latitude, m_longitude, other.m_latitude, other.m_longitude);
}

Ref<QZMapExtents> QZMapCoordinate::pointExtentsWithApproximateLength(double metres) const
{
    // d is the half-width in degrees on both axes. For example, 1000 m gives d = 0.0045, so the
    // box spans 0.009° each way. The corners pass through the constructor, so they are clamped
    // near the poles and wrapped across ±180.
    const double d = metres * 0.5 * 9e-6;
    return QZMapExtents::mapExtentsWithSouthWest(
        mapCoordinateWithLatitude(m_latitude - d, m_longitude - d, m_altitude),
        mapCoordinateWithLatitude(m_latitude + d, m_longitude + d, m_altitude));
}

Ref<QZMapExtents> QZMapCoordinate::fiveHundretMeterPointExtents() const
{
    return pointExtentsWithApproximateLength(500.0);
}

Ref<QZMapExtents> QZMapCoordinate::oneKilometerPointExtents() const
{
    return pointExtentsWithApproximateLength(1000.0);
}

QPointF QZMapCoordinate::fastSphericalMercatorProjectionWithScale(double scale, const QRectF& bounds,
                                                                   QPointF* mappedPoint)
{
    constexpr double oneOverTwoPi = 0.15915494309189535;
    constexpr double limit = 85.0511287798;
    // Latitude is clamped to the limit where the Mercator square ends, since the log tends to
    // infinity at ±90.
    const double latitude = std::clamp(m_latitude, -limit, limit);
    const double x = (m_longitude * kQZMapRadiansPerDegree * oneOverTwoPi + 0.5) * scale - bounds.x();
    const double ym = std::log(std::tan(latitude * kQZMapRadiansPerDegree * 0.5 + std::numbers::pi / 4.0));
    // y is flipped against the bounds' height so that north grows upward. For example, latitude 0
    // gives ym = 0 and y = height − (0.5·scale − bounds.y).
    const double y = bounds.height() - ((0.5 - ym * oneOverTwoPi) * scale - bounds.y());
    // The result is written straight into m_mapPoint, bypassing setMapPoint.
    m_mapPoint = QPointF(x, y);
    if (mappedPoint)
        *mappedPoint = m_mapPoint;
    return m_mapPoint;
}

// The same steps as the map's projection and transformation, so that both give the same point.
QPointF QZMapCoordinate::computeNormalizedMercatorPosition() const
{
    constexpr double oneOverTwoPi = 0.15915494309189535;
    constexpr double limit = 85.0511287798;
    const double latitude = m_latitude > limit ? limit : m_latitude < -limit ? -limit : m_latitude;
    const double ym = std::log(std::tan(latitude * kQZMapRadiansPerDegree * 0.5 + std::numbers::pi / 4.0));
    // For example, (0, 0) gives (0.5, 0.5), and longitude 180 gives x = 1.
    return QPointF(oneOverTwoPi * (m_longitude * kQZMapRadiansPerDegree) + 0.5, -oneOverTwoPi * ym + 0.5);
}

QString QZMapCoordinate::shortDescription() const
{
    // The altitude is left out only when it is exactly zero.
    if (m_altitude != 0.0)
        return QString::asprintf("{ lat %.6f, lng %.6f, alt %.1f }", m_latitude, m_longitude, m_altitude);
    return QString::asprintf("{ lat %.6f, lng %.6f }", m_latitude, m_longitude);
}

QString QZMapCoordinate::description() const
{
    // The object's address is prefixed, which tells apart points with equal values.
    return QString::asprintf("<QZMapCoordinate: %p> ", static_cast<const void*>(this)) + shortDescription();
}
