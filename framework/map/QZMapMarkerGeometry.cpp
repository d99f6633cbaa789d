/*
 * Degree forms of acos and asin that clamp their ratio first, so 1.0000000002 gives 0 rather than
 * NaN, plus a uniform scale and a right-hand perpendicular point.
 */
#include "framework/map/QZMapMarkerGeometry.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/common/NumberFunctions.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

} // namespace

double QZMapAcosDegrees(double ratio)
{
    return std::acos(QZClamp(ratio, -1.0, 1.0)) * kDegreesPerRadian;
}

double QZMapAsinDegrees(double ratio)
{
    return std::asin(QZClamp(ratio, -1.0, 1.0)) * kDegreesPerRadian;
}

QTransform QZMapScaleTransform(double scale)
{
    return QTransform::fromScale(scale, scale);
}

QPointF QZMapRightSidePoint(QPointF point, QPointF previous, double distance)
{
    QPointF right;
    // Only the right-hand point is asked for; the left output is null.
    QZPerpendicularPoints(point, previous, distance, &right, nullptr);
    return right;
}
