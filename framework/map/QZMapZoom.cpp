/*
 * Implements the shared zoom rule. Example for 256-pixel tiles: zoom 3.25 gives factor 1.25 at
 * level 3, so 320 times 8 = 2560. Zoom 3.75 gives 0.875 at level 4, so 224 times 16 = 3584. Both
 * sides of 3.5 give 3072.
 */
#include "framework/map/QZMapZoom.h"

#include <cmath>

double QZMapZoomScaleFactor(double zoom)
{
    const double fraction = zoom - std::floor(zoom);
    return fraction < 0.5 ? 1.0 + fraction : 0.5 + 0.5 * fraction;
}

int QZMapEffectiveZoomLevel(double zoom, double factor)
{
    if (!std::isfinite(zoom))
        return 0;
    const int level = int(std::floor(zoom));
    return factor < 1.0 ? level + 1 : level;
}

int QZMapEffectiveZoomForZoom(double zoom)
{
    return QZMapEffectiveZoomLevel(zoom, QZMapZoomScaleFactor(zoom));
}

double QZMapScaleForZoom(double zoom, double tileSize)
{
    const double factor = QZMapZoomScaleFactor(zoom);
    return std::ldexp(std::round(tileSize * factor), QZMapEffectiveZoomLevel(zoom, factor));
}

double QZMapSnapToInteger(double value)
{
    const double nearest = std::round(value);
    return nearest != value && std::fabs(value - nearest) <= 0.01 ? nearest : value;
}
