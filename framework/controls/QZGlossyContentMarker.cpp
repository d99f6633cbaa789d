/*
 * Draws the marker as a rounded, shadowed box inset by the margin, then clips to that box and
 * hands the inside to the content hook.
 */
#include "framework/controls/QZGlossyContentMarker.h"

void QZGlossyContentMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    const double m = margin();
    // The half point puts the 1-point outline on whole pixels.
    const QRectF box(rect.x() + m + 0.5, rect.y() + m + 0.5, rect.width() - 2.0 * m, rect.height() - 2.0 * m);
    drawGlossyBackgroundInRect(painter, box, true);
}

void QZGlossyContentMarker::drawGlossyBackgroundInRect(QPainter& painter, const QRectF& rect, bool shadow)
{
    const double radius = metricMarkerCornerRadius();
    const platform::BezierPath box = platform::BezierPath::roundedRect(rect, radius, radius);
    // The clipping path is set only after the box and its shadow are drawn; the content hook then
    // draws within it.
    drawMarkerWithStrokePath(painter, &box, box, shadow, 8.0, 0.0);
    setGlossyClippingPath(box, rect);
    drawGlossyContentInRect(painter, rect);
}

void QZGlossyContentMarker::drawGlossyContentInRect(QPainter&, const QRectF&) {}

double QZGlossyContentMarker::metricMarkerCornerRadius() const
{
    return 5.0;
}
