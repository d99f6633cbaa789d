#pragma once

// Geometry values shared by drawing, layers, charts and maps.
//
// Points, sizes and rectangles are Qt's QPointF, QSizeF and QRectF: a rectangle is
// an origin plus a size. Our drawing space is y-up, so QRectF's "top()" is the
// minimum y and "bottom()" the maximum y; use the minY/maxY helpers below to keep
// code readable. Qt's operator== on these types is fuzzy; use the exact helpers
// where equality matters. Qt's intersected()/united()/isEmpty() differ from the
// rules callers here expect (null rectangle, touching edges, negative sizes), so
// use the functions of this header for those.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cmath>
#include <limits>

namespace platform {

using Point = QPointF;
using Size = QSizeF;
using Rect = QRectF;

// Insets of a rectangle's four edges. Fill it by name; the declaration order
// (left, right, top, bottom) is what designated initialisers must follow.
struct EdgeInsets {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// Edges as numbered for corner and slicing arguments.
enum class RectEdge { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };

// Exact comparisons (Qt's operator== is fuzzy).
inline bool pointEqual(const Point& a, const Point& b) { return a.x() == b.x() && a.y() == b.y(); }
inline bool sizeEqual(const Size& a, const Size& b) { return a.width() == b.width() && a.height() == b.height(); }
inline bool rectEqual(const Rect& a, const Rect& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// The result of intersecting disjoint rectangles: an infinite origin and zero size.
inline Rect nullRect()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
}
inline bool rectIsNull(const Rect& r) { return std::isinf(r.x()) || std::isinf(r.y()); }

// Same rectangle with a non-negative width and height.
inline Rect rectStandardize(const Rect& r) { return rectIsNull(r) ? r : r.normalized(); }

// Extremes of the standardised rectangle.
inline double rectMinX(const Rect& r) { return std::fmin(r.x(), r.x() + r.width()); }
inline double rectMaxX(const Rect& r) { return std::fmax(r.x(), r.x() + r.width()); }
inline double rectMinY(const Rect& r) { return std::fmin(r.y(), r.y() + r.height()); }
inline double rectMaxY(const Rect& r) { return std::fmax(r.y(), r.y() + r.height()); }
inline double rectMidX(const Rect& r) { return r.x() + r.width() / 2; }
inline double rectMidY(const Rect& r) { return r.y() + r.height() / 2; }

// Null, or zero width or height.
inline bool rectIsEmpty(const Rect& r) { return rectIsNull(r) || r.width() == 0 || r.height() == 0; }

// Overlap of two rectangles; null when they are disjoint. Rectangles that only
// touch give a zero-width or zero-height (empty, not null) rectangle.
Rect rectIntersection(const Rect& a, const Rect& b);
inline bool rectIntersectsRect(const Rect& a, const Rect& b) { return !rectIsNull(rectIntersection(a, b)); }

// Smallest rectangle holding both; a null rectangle does not count.
Rect rectUnion(const Rect& a, const Rect& b);

// Half-open containment: minimum edges inside, maximum edges outside.
bool rectContainsPoint(const Rect& r, const Point& p);
bool rectContainsRect(const Rect& outer, const Rect& inner);

// Moves every edge inwards by dx and dy (negative values grow the rectangle);
// null when the result would have a negative size.
Rect rectInset(const Rect& r, double dx, double dy);

// Smallest rectangle with integral coordinates that holds r.
Rect rectIntegral(const Rect& r);

} // namespace platform
