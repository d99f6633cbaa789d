/*
 * Implements the projections and the affine transformations declared beside them. The spherical
 * Mercator works in radians on a unit sphere. The ellipsoidal one works in metres, uses the
 * eccentricity below, and inverts its latitude by iteration. Each transformation maps its
 * projection's world onto the unit square before scaling.
 */
#include "framework/map/QZMapProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEccentricity = 0.08181919092890692;
constexpr double kHalfEccentricity = 0.04090959546445346;

// A NaN latitude passes unchanged.
double clampedLatitude(double latitude, double limit)
{
    return latitude > limit ? limit : latitude < -limit ? -limit : latitude;
}

} // namespace

QPointF QZMapProjection::project(const QZMapCoordinate&) const
{
    return QPointF(0, 0);
}

Ref<QZMapCoordinate> QZMapProjection::unproject(QPointF, bool) const
{
    return nullptr;
}

QPointF QZMapProjectionSphericalMercator::project(const QZMapCoordinate& coordinate) const
{
    const double latitude = clampedLatitude(coordinate.latitude(), kLatitudeLimit);
    // y = ln(tan(φ/2 + π/4)). Latitude 0 gives ln(tan(π/4)) = 0, and the clamp limit gives y ≈ π,
    // so the world comes out square.
    return QPointF(coordinate.longitude() * kQZMapRadiansPerDegree, std::log(std::tan(latitude * kQZMapRadiansPerDegree * 0.5 + kPi / 4.0)));
}

Ref<QZMapCoordinate> QZMapProjectionSphericalMercator::unproject(QPointF point, bool noWrap) const
{
    // This inverts the ordinate above: y = 0 gives 2·atan(1) − π/2 = 0 degrees.
    const double latitude = (2.0 * std::atan(std::exp(point.y())) - kPi / 2.0) / kQZMapRadiansPerDegree;
    return QZMapCoordinate::mapCoordinateWithLatitude(latitude, point.x() / kQZMapRadiansPerDegree, 0.0, noWrap);
}

QPointF QZMapProjectionMercator::project(const QZMapCoordinate& coordinate) const
{
    double latitude = coordinate.latitude();
    // Unlike the spherical clamp, a NaN latitude becomes the northern limit here.
    latitude = std::isnan(latitude) ? kLatitudeLimit : std::clamp(latitude, -kLatitudeLimit, kLatitudeLimit);
    const double phi = latitude * kQZMapRadiansPerDegree;
    const double sine = kEccentricity * std::sin(phi);
    // At the equator sine = 0 and ts = tan(π/4) = 1, so y = −r_minor·ln(1) = 0.
    const double ts = std::tan((kPi / 2.0 - phi) * 0.5) / std::pow((1.0 - sine) / (1.0 + sine), kHalfEccentricity);
    return QPointF(coordinate.longitude() * kQZMapRadiansPerDegree * r_major(), -r_minor() * std::log(ts));
}

Ref<QZMapCoordinate> QZMapProjectionMercator::unproject(QPointF point, bool noWrap) const
{
    const double longitude = point.x() / kQZMapRadiansPerDegree / r_major();
    const double ts = std::exp(point.y() / -r_minor());
    // This starts from the spherical guess and refines it each step. The negated test also stops
    // the loop on a NaN delta.
    double phi = kPi / 2.0 - 2.0 * std::atan(ts);
    for (int step = 0; step < 14; ++step) {
        const double sine = kEccentricity * std::sin(phi);
        const double delta = kPi / 2.0 - 2.0 * std::atan(ts * std::pow((1.0 - sine) / (1.0 + sine), kHalfEccentricity)) - phi;
        phi += delta;
        if (!(std::fabs(delta) > 1e-7))
            break;
    }
    return QZMapCoordinate::mapCoordinateWithLatitude(phi / kQZMapRadiansPerDegree, longitude, 0.0, noWrap);
}

QZMapTransformation QZMapTransformation::sphericalMercatorTransformation()
{
    // With a = 1/(2π), x = π gives 0.5 + 0.5 = 1. The negative c puts north at 0.
    constexpr double a = 0.5 / kPi;
    return QZMapTransformation(a, 0.5, -a, 0.5);
}

QZMapTransformation QZMapTransformation::mercatorTransformation()
{
    return QZMapTransformation(0.5 / (kPi * QZMapProjectionMercator::r_major()), 0.5,
                               -0.5 / (kPi * QZMapProjectionMercator::r_minor()), 0.5);
}
