// Conversions between coordinates, map pixels and view points; extents and centring.
#include "framework/map/QZMap.h"

#include "framework/common/GeometryFunctions.h"

#include <cmath>

// Projects to the projection's plane, then scales through the transformation; pointToLatLng runs
// the same steps in reverse.
QPointF QZMap::latLngToPoint(const QZMapCoordinate& coordinate, double scale) const
{
    return m_transformation.transform(m_projection->project(coordinate), scale);
}

Ref<QZMapCoordinate> QZMap::pointToLatLng(QPointF point, double scale, bool noWrap) const
{
    return m_projection->unproject(m_transformation.untransform(point, scale), noWrap);
}

// project and unproject take a zoom and convert it with scaleFromZoom; projectWithScale takes the
// scale itself.
QPointF QZMap::project(const QZMapCoordinate& coordinate, double zoom) const
{
    return latLngToPoint(coordinate, scaleFromZoom(zoom));
}

QPointF QZMap::projectWithScale(const QZMapCoordinate& coordinate, double scale) const
{
    return latLngToPoint(coordinate, scale);
}

Ref<QZMapCoordinate> QZMap::unproject(QPointF point, double zoom, bool noWrap) const
{
    return pointToLatLng(point, scaleFromZoom(zoom), noWrap);
}

QPointF QZMap::devicePointForCoordinate(const QZMapCoordinate& coordinate) const
{
    const QPointF p = project(coordinate, m_zoom);
    // Device y grows upward: with height 600, origin (1000, 2000) and p (1100, 2100), the device
    // point is (100, 500).
    return QPointF(p.x() - m_pixelOrigin.x(), m_pixelSize.height() - (p.y() - m_pixelOrigin.y()));
}

// Each axis is clamped on its own and the edges count as inside, so (−5, 900) in a 0,0,800,600
// rect becomes (0, 600).
QPointF QZMap::limitDevicePointToContentLayoutRect(QPointF point) const
{
    const QRectF area = contentLayoutRect();
    double x = point.x(), y = point.y();
    if (x < area.x())
        x = area.x();
    else if (x > area.x() + area.width())
        x = area.x() + area.width();
    if (y < area.y())
        y = area.y();
    else if (y > area.y() + area.height())
        y = area.y() + area.height();
    return QPointF(x, y);
}

QPointF QZMap::setMapPointToDevicePointForCoordinate(QZMapCoordinate& coordinate, double scale) const
{
    return fastMapPointToDevicePointForCoordinate(coordinate, scale);
}

QPointF QZMap::fastMapPointToDevicePointForCoordinate(QZMapCoordinate& coordinate, double scale) const
{
    // Skips the projection and uses the coordinate's normalized Mercator position times the scale;
    // y is flipped as in devicePointForCoordinate. The point is also stored on the coordinate.
    const QPointF normalized = coordinate.normalizedMercatorPosition();
    const QPointF point(normalized.x() * scale - m_pixelOrigin.x(),
                        (m_pixelSize.height() + m_pixelOrigin.y()) - normalized.y() * scale);
    coordinate.setMapPoint(point);
    return point;
}

Ref<QZMapCoordinate> QZMap::coordinateAtPoint(QPointF point) const
{
    // Undoes devicePointForCoordinate's shift and flip, and unprojects at the current zoom with
    // wrapping.
    return unproject(QPointF(point.x() + m_pixelOrigin.x(), (m_pixelSize.height() - point.y()) + m_pixelOrigin.y()),
                     m_zoom, false);
}

Ref<QZMapExtents> QZMap::extentsWithPixelBounds(const QRectF& bounds) const
{
    // In map pixels y grows southward, so the bottom-left corner (x, y + height) is the south-west
    // and the top-right corner is the north-east; neither is wrapped.
    return QZMapExtents::mapExtentsWithSouthWest(
        unproject(QPointF(bounds.x(), bounds.y() + bounds.height()), m_zoom, true),
        unproject(QPointF(bounds.x() + bounds.width(), bounds.y()), m_zoom, true));
}

// The content layout rect turned into map pixels (y growing southward).
QRectF QZMap::contentLayoutRectInMapPixels() const
{
    const QRectF area = contentLayoutRect();
    // area.y counts up from the view's bottom, so the top in map pixels is the origin plus height
    // − (y + height): height 600, y 50 and height 500 give a top offset of 50.
    return QRectF(m_pixelOrigin.x() + area.x(), m_pixelOrigin.y() + m_pixelSize.height() - (area.y() + area.height()),
                  area.width(), area.height());
}

Ref<QZMapExtents> QZMap::contentLayoutRectExtents() const
{
    return extentsWithPixelBounds(contentLayoutRectInMapPixels());
}

Ref<QZMapCoordinate> QZMap::center(bool noWrap, bool inContentLayoutRect) const
{
    const QRectF rect = inContentLayoutRect ? contentLayoutRectInMapPixels() : pixelBounds();
    return unproject(QPointF(rect.x() + rect.width() * 0.5, rect.y() + rect.height() * 0.5), m_zoom, noWrap);
}

Ref<QZMapCoordinate> QZMap::topLeft(bool noWrap) const
{
    return unproject(m_pixelOrigin, m_zoom, noWrap);
}

QPointF QZMap::pixelOriginForCenter(const QZMapCoordinate& coordinate) const
{
    const QPointF p = project(coordinate, m_zoom);
    // Rounded to whole pixels, so a coordinate can land up to half a pixel from the exact view
    // centre.
    return QZRoundPoint(QPointF(p.x() - m_pixelSize.width() * 0.5, p.y() - m_pixelSize.height() * 0.5));
}

QPointF QZMap::pixelOriginForTopLeft(const QZMapCoordinate& coordinate) const
{
    return QZRoundPoint(project(coordinate, m_zoom));
}

void QZMap::centerTo(const QZMapCoordinate& coordinate)
{
    setPixelOrigin(pixelOriginForCenter(coordinate));
}

void QZMap::centerContentLayoutRectTo(const QZMapCoordinate& coordinate)
{
    const QPointF origin = pixelOriginForCenter(coordinate);
    const QRectF area = contentLayoutRect();
    const double width = m_pixelSize.width(), height = m_pixelSize.height();
    const double top = height - (area.y() + area.height());
    // Shifts the origin by the distance between the truncated centres of the content rect and of
    // the view. With width 800, area x 200 and area width 600, that is 200 + 300 − 400 = 100, so
    // the coordinate lands 100 right of the view centre.
    setPixelOrigin(QPointF(origin.x() - (area.x() + std::trunc(area.width() * 0.5) - std::trunc(width * 0.5)),
                           origin.y() - (top + std::trunc(area.height() * 0.5) - std::trunc(height * 0.5))));
}

void QZMap::topLeftTo(const QZMapCoordinate& coordinate)
{
    setPixelOrigin(pixelOriginForTopLeft(coordinate));
}

void QZMap::resetViewToCenter(const QZMapCoordinate& coordinate, double zoom, bool /*preserveMapOffset*/)
{
    // A non-finite zoom leaves the view untouched. The zoom is set first because centring projects
    // at m_zoom.
    if (!std::isfinite(zoom))
        return;
    setZoom(zoom);
    centerTo(coordinate);
}
