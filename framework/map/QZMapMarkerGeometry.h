#pragma once

#include "framework/controls/QZMarker.h"
#include "framework/map/QZMapPreferences.h"

#include <QPointF>
#include <QTransform>

// Small helpers the map's markers share: their preferences as map settings, angles that
// rounding cannot push out of range, and the plain scale transform.

// Every map marker is made with map preferences; none gives null.
inline QZMapPreferences* QZMapMarkerPreferences(const QZMarker& marker)
{
    return static_cast<QZMapPreferences*>(marker.preferences().get());
}

// acos and asin in degrees of a ratio that floating-point rounding may have pushed just past ±1.
double QZMapAcosDegrees(double ratio);
double QZMapAsinDegrees(double ratio);

// Scale (s, s, 1).
QTransform QZMapScaleTransform(double scale);

// The first point of QZPerpendicularPoints: `distance` to the right of travel from `previous`
// to `point` (y up); the point itself when the two coincide.
QPointF QZMapRightSidePoint(QPointF point, QPointF previous, double distance);
