/*
 * Rectangle set operations on the header's null-rectangle convention. A null operand cuts each
 * function short, and the rest work on minimum and maximum edges, so negative widths and heights
 * behave like their standardised rectangles.
 */
#include "platform/core/Geometry.h"

#include <algorithm>

namespace platform {

Rect rectIntersection(const Rect& a, const Rect& b)
{
    if (rectIsNull(a) || rectIsNull(b))
        return nullRect();
    const double minX = std::max(rectMinX(a), rectMinX(b));
    const double maxX = std::min(rectMaxX(a), rectMaxX(b));
    const double minY = std::max(rectMinY(a), rectMinY(b));
    const double maxY = std::min(rectMaxY(a), rectMaxY(b));
    // The comparison is strict, so edges that only touch give a zero-width or zero-height
    // rectangle, not null.
    if (maxX < minX || maxY < minY)
        return nullRect();
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect rectUnion(const Rect& a, const Rect& b)
{
    // A null operand is ignored, and two nulls give null.
    if (rectIsNull(a))
        return rectStandardize(b);
    if (rectIsNull(b))
        return rectStandardize(a);
    const double minX = std::min(rectMinX(a), rectMinX(b));
    const double maxX = std::max(rectMaxX(a), rectMaxX(b));
    const double minY = std::min(rectMinY(a), rectMinY(b));
    const double maxY = std::max(rectMaxY(a), rectMaxY(b));
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool rectContainsPoint(const Rect& r, const Point& p)
{
    if (rectIsNull(r))
        return false;
    // Half-open: a point on a maximum edge is outside, so a zero-width rectangle contains no
    // point.
    return p.x() >= rectMinX(r) && p.x() < rectMaxX(r) && p.y() >= rectMinY(r) && p.y() < rectMaxY(r);
}

bool rectContainsRect(const Rect& outer, const Rect& inner)
{
    if (rectIsNull(outer) || rectIsNull(inner))
        return false;
    // Unlike points, all edges are inclusive here, so a rectangle contains itself.
    return rectMinX(inner) >= rectMinX(outer) && rectMaxX(inner) <= rectMaxX(outer)
        && rectMinY(inner) >= rectMinY(outer) && rectMaxY(inner) <= rectMaxY(outer);
}

Rect rectInset(const Rect& r, double dx, double dy)
{
    if (rectIsNull(r))
        return r;
    const Rect s = rectStandardize(r);
    const double width = s.width() - 2 * dx;
    const double height = s.height() - 2 * dy;
    // A 10-wide rectangle inset by 6 would be -2 wide and gives null. Inset by 5 it becomes zero
    // wide, which is kept.
    if (width < 0 || height < 0)
        return nullRect();
    return Rect(s.x() + dx, s.y() + dy, width, height);
}

Rect rectIntegral(const Rect& r)
{
    if (rectIsNull(r))
        return r;
    // Minimum edges round down and maximum edges up, so x 0.5 with width 1 becomes x 0 with width
    // 2.
    const double minX = std::floor(rectMinX(r));
    const double minY = std::floor(rectMinY(r));
    const double maxX = std::ceil(rectMaxX(r));
    const double maxY = std::ceil(rectMaxY(r));
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace platform
