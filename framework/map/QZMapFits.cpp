// Zoom levels that fit extents into the content area.
#include "framework/map/QZMap.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Pixels per radian of a world 256 pixels wide (128 / π).
constexpr double kPixelsPerRadian = 40.7436654315252;
// Sides of the content area above this lose the border on a bordered fit.
constexpr double kBorderedMinimumSide = 150.0;
// Taken off each side longer than 150, so a 400 by 120 area fits extents into 300 by 120.
constexpr double kBorder = 100.0;

// Both corners must exist and all four ordinates must be finite; a NaN or infinite ordinate
// rejects the extents.
bool hasFiniteCorners(const QZMapExtents& extents)
{
    return extents.southWest() && extents.northEast() && std::isfinite(extents.southWestLatitude())
           && std::isfinite(extents.southWestLongitude()) && std::isfinite(extents.northEastLatitude())
           && std::isfinite(extents.northEastLongitude());
}

// Equals ln tan(π/4 + φ/2): 0 at the equator, and unbounded as φ nears ±90°, where the cosine
// reaches 0.
double mercatorOrdinate(double latitudeRadians)
{
    return std::log((1.0 + std::sin(latitudeRadians)) / std::cos(latitudeRadians));
}

} // namespace

// Steps whole zoom levels upward from minZoom (inside) or minZoom + 1 (outside), comparing the
// projected extents with the content area. Outside mode returns the level before the first one
// that overflows, so the largest level that still fits, and maxZoom when none overflows. Inside
// mode returns the first level where the extents cover the area, or -1.
double QZMap::zoomForExtentsInside(const QZMapExtents& extents, bool inside) const
{
    if (!hasFiniteCorners(extents))
        return -1;
    const QSizeF area = contentLayoutRect().size();
    double zoom = minZoom() - (inside ? 1 : 0);
    bool found = false;
    do {
        zoom += 1;
        const QPointF northEast = project(*extents.northEast(), zoom);
        const QPointF southWest = project(*extents.southWest(), zoom);
        const double width = northEast.x() - southWest.x();
        // Projected y grows southward, so the south-west corner has the larger y.
        const double height = southWest.y() - northEast.y();
        // Inside needs both sides to reach the area; outside counts an overflow of either side.
        found = inside ? width >= area.width() && height >= area.height()
                       : width > area.width() || height > area.height();
    } while (!found && zoom <= maxZoom());
    if (inside)
        return found ? zoom : -1;
    return zoom - 1;
}

double QZMap::zoomForExtentsBordered(const QZMapExtents& extents, bool bordered) const
{
    if (!hasFiniteCorners(extents))
        return std::numeric_limits<double>::quiet_NaN();
    double width = contentLayoutRect().width(), height = contentLayoutRect().height();
    // The border is taken only from sides over 150, so a small side never shrinks to 50 or less.
    if (bordered) {
        if (width > kBorderedMinimumSide)
            width -= kBorder;
        if (height > kBorderedMinimumSide)
            height -= kBorder;
    }
    const double south = extents.southWestLatitude() * kQZMapRadiansPerDegree;
    const double north = extents.northEastLatitude() * kQZMapRadiansPerDegree;
    // The latitude halfway between the two in Mercator terms.
    const double middle = std::atan(std::sinh((mercatorOrdinate(south) + mercatorOrdinate(north)) * 0.5)) / kQZMapRadiansPerDegree;

    const double longitudeResolution = extents.longitudeSpan() / width;
    const double yCenter = std::log(std::tan((middle / 360.0 + 0.25) * std::numbers::pi));
    // (lat / 360 + 0.25) · π is lat in radians halved plus π/4, so this is the same Mercator
    // ordinate taken from degrees.
    const double yNorth = std::log(std::tan((extents.northEastLatitude() / 360.0 + 0.25) * std::numbers::pi));
    // (yNorth − yCenter) · kPixelsPerRadian is the half span in pixels of a 256-pixel world. Half
    // the height divided by it is the scale needed, times 256 the world width in pixels, and 360
    // over that gives degrees per pixel.
    const double latitudeResolution = 360.0 / ((height * 0.5) / ((yNorth - yCenter) * kPixelsPerRadian) * 256.0);
    // The coarser resolution wins, so the dimension that is harder to fit sets the zoom.
    double resolution = latitudeResolution;
    if (longitudeResolution > resolution)
        resolution = longitudeResolution;
    // For example, 360 / 1024 degrees per pixel with 256-pixel tiles gives log2(360 / 90) = 2. The
    // result is fractional, not rounded.
    return std::log2(360.0 / (screenTileSize() * resolution));
}
