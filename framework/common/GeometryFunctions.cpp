/*
 * Point, size and rectangle arithmetic on platform values, with no shared state. The
 * rectangle-fitting functions share one fitting routine that differs only in whether lengths are
 * truncated. QZSegmentIntersection first asks QZSegmentsIntersect whether the segments cross, then
 * asks QZLineIntersection where. Every out pointer is checked for null before it is written.
 */
#include "framework/common/GeometryFunctions.h"

#include "platform/ui/Event.h"

#include <cmath>
#include <utility>

using platform::Point;
using platform::Rect;
using platform::Size;

double QZPointDistance(Point a, Point b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

Point QZOffsetPoint(Point point, double dx, double dy) { return Point(point.x() + dx, point.y() + dy); }

Point QZInterpolatePoint(Point a, Point b, double fraction)
{
    // Moves from b toward a by the fraction. For a=(10,0), b=(0,0) and fraction 0.25 the result is
    // (2.5,0). A fraction outside 0 to 1 extrapolates.
    return Point(b.x() + (a.x() - b.x()) * fraction, b.y() + (a.y() - b.y()) * fraction);
}

Rect QZMakeRect(double x, double y, double width, double height) { return Rect(x, y, width, height); }

Rect QZOffsetRect(Rect rect, Point offset)
{
    return Rect(rect.x() + offset.x(), rect.y() + offset.y(), rect.width(), rect.height());
}

// Plain halving with no rounding, so a 5-wide rectangle at x 0 centres at 2.5.
Point QZRectCenter(Rect rect) { return Point(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2); }

Point QZRectMidPoint(Rect rect) { return QZRectCenter(rect); }

Size QZMinimumSize(Size a, Size b)
{
    return Size(std::fmin(a.width(), b.width()), std::fmin(a.height(), b.height()));
}

Size QZMaximumSize(Size a, Size b)
{
    return Size(std::fmax(a.width(), b.width()), std::fmax(a.height(), b.height()));
}

Point QZRoundPoint(Point point) { return Point(std::round(point.x()), std::round(point.y())); }

Point QZTruncatePoint(Point point) { return Point(std::trunc(point.x()), std::trunc(point.y())); }

Size QZTruncateSize(Size size) { return Size(std::trunc(size.width()), std::trunc(size.height())); }

Size QZCeilSize(Size size) { return Size(std::ceil(size.width()), std::ceil(size.height())); }

Rect QZCenteredSquareInRect(Rect rect)
{
    const double w = rect.width();
    const double h = rect.height();
    // The longer side decides which coordinate shifts. For (0,0,101,40) x becomes trunc(30.5)=30,
    // giving (30,0,40,40). Equal sides take the second branch with an offset of 0, so the
    // rectangle is returned unchanged.
    if (w > h)
        return Rect(std::trunc(rect.x() + (w - h) / 2), rect.y(), h, h);
    return Rect(rect.x(), std::trunc(rect.y() + (h - w) / 2), w, w);
}

namespace {

// Fits aspect into bounds; `integral` truncates the fitted length and the centring offset.
Rect aspectFit(Rect bounds, Rect aspect, bool integral)
{
    // Guards both ratio divisions below. A zero bounds width is not caught here, but it only makes
    // boundsRatio 0, so the full-height branch runs.
    if (bounds.height() == 0 || aspect.height() == 0)
        return bounds;
    const auto whole = [integral](double v) { return integral ? std::trunc(v) : v; };
    const double aspectRatio = aspect.width() / aspect.height();
    const double boundsRatio = bounds.width() / bounds.height();
    // An aspect wider than the bounds keeps the full width and centres the reduced height
    // vertically. For bounds (0,0,200,100) and a 4:1 aspect, h=50 and y=25. A 1:1 aspect instead
    // takes the full height, giving w=100 and x=50.
    if (aspectRatio > boundsRatio) {
        const double h = whole(bounds.width() / aspectRatio);
        return Rect(bounds.x(), bounds.y() + whole((bounds.height() - h) / 2), bounds.width(), h);
    }
    const double w = whole(bounds.height() * aspectRatio);
    return Rect(bounds.x() + whole((bounds.width() - w) / 2), bounds.y(), w, bounds.height());
}

} // namespace

Rect QZAspectFitRect(Rect bounds, Rect aspect) { return aspectFit(bounds, aspect, false); }

Rect QZIntegralAspectFitRect(Rect bounds, Rect aspect) { return aspectFit(bounds, aspect, true); }

Size QZAspectFitSize(Size bounds, Size aspect)
{
    if (bounds.height() == 0 || aspect.height() == 0)
        return bounds;
    const double aspectRatio = aspect.width() / aspect.height();
    const double boundsRatio = bounds.width() / bounds.height();
    if (aspectRatio > boundsRatio)
        return Size(bounds.width(), std::trunc(bounds.width() / aspectRatio));
    return Size(std::trunc(bounds.height() * aspectRatio), bounds.height());
}

Rect QZAspectFillRect(Rect fitted, Rect bounds)
{
    // Written as !(x > 0) so that zero, negative and NaN sizes all return fitted unchanged, before
    // the divisions below.
    if (!(fitted.width() > 0) || !(fitted.height() > 0))
        return fitted;
    // These are the scale factors that would stretch fitted to each bounds side. Take fitted
    // (0,25,200,50) in bounds (0,0,200,100): sx=1 and sy=2. The sy branch then gives x = 0 -
    // trunc(100) = -100, width round(400) = 400 and height 100. That result covers the bounds and
    // is centred horizontally.
    const double sx = bounds.width() / fitted.width();
    const double sy = bounds.height() / fitted.height();
    if (sx > sy)
        return Rect(bounds.x(), fitted.y() - std::trunc((sx - 1) * bounds.height() / 2), bounds.width(),
                    std::round(bounds.height() * sx));
    if (sy > sx)
        return Rect(fitted.x() - std::trunc((sy - 1) * bounds.width() / 2), bounds.y(),
                    std::round(bounds.width() * sy), bounds.height());
    // Equal scale factors mean the proportions already match the bounds, so nothing grows.
    return fitted;
}

Point QZRectCornerPoint(int xEdge, int yEdge, double inset, Rect rect)
{
    double x = rect.x();
    // Each named edge moves inward by inset. For rect (10,10,100,50) with the maximum x edge and
    // inset 5, x = 10+100-5 = 105.
    if (xEdge == int(platform::RectEdge::MinX))
        x += inset;
    else if (xEdge == int(platform::RectEdge::MaxX))
        x += rect.width() - inset;
    double y = rect.y();
    if (yEdge == int(platform::RectEdge::MinY))
        y += inset;
    else if (yEdge == int(platform::RectEdge::MaxY))
        y += rect.height() - inset;
    return Point(x, y);
}

void QZPerpendicularPoints(Point a, Point b, double distance, Point* point1, Point* point2)
{
    // The direction runs from b to a. A zero length is replaced by 1 only to avoid dividing by
    // zero: v is then the zero vector, so both results equal a.
    const Point v = a - b;
    double length = std::hypot(v.x(), v.y());
    if (length == 0)
        length = 1;
    // Swapping v's components and then negating one per result gives the two perpendicular
    // directions. For a=(0,0), b=(-10,0) and distance 3, v=(10,0) and o=(0,3), so point1=(0,-3)
    // and point2=(0,3).
    const Point o(v.y() * distance / length, v.x() * distance / length);
    if (point1)
        *point1 = Point(a.x() + o.x(), a.y() - o.y());
    if (point2)
        *point2 = Point(a.x() - o.x(), a.y() + o.y());
}

void QZPointsAlongLineAtPoint(Point a, Point b, Point c, double length, Point* point1, Point* point2)
{
    const Point v = a - b;
    const double vectorLength = std::hypot(v.x(), v.y());
    // h is half of length along the unit direction of b→a. For a=(10,0), b=(0,0), c=(5,5) and
    // length 4, h=(2,0), giving (3,5) and (7,5).
    const Point h = vectorLength == 0 ? Point() : v * (length / (2 * vectorLength));
    if (point1)
        *point1 = c - h;
    if (point2)
        *point2 = c + h;
}

void QZPointsAlongLine(Point a, Point b, double length, Point* point1, Point* point2)
{
    // Uses a itself as the centre point.
    QZPointsAlongLineAtPoint(a, b, a, length, point1, point2);
}

bool QZLineIntersection(Point a1, Point a2, Point b1, Point b2, double* x, double* y)
{
    // Rejects a zero-length line before the division by its length two lines down.
    if (platform::pointEqual(a1, a2) || platform::pointEqual(b1, b2))
        return false;
    const Point direction = a2 - a1;
    const Point u = direction / std::hypot(direction.x(), direction.y());
    // distanceFromLine is the signed perpendicular distance from line a (a cross product with the
    // unit direction). projection is the position along line a measured from a1.
    const auto distanceFromLine = [&](Point p) { return u.x() * (p.y() - a1.y()) - u.y() * (p.x() - a1.x()); };
    const auto projection = [&](Point p) { return u.x() * (p.x() - a1.x()) + u.y() * (p.y() - a1.y()); };
    const double d1 = distanceFromLine(b1);
    const double d2 = distanceFromLine(b2);
    // Equal distances mean line b is parallel to line a or lies on it, so there is no single
    // crossing.
    if (d1 == d2)
        return false;
    const double t1 = projection(b1);
    const double t2 = projection(b2);
    // Interpolates the projection to where the distance reaches zero. With a1=(0,0), a2=(10,0),
    // b1=(2,-1) and b2=(6,3): d1=-1, d2=3, t1=2, t2=6. Then t = -4*3/4 + 6 = 3, so the point is
    // (3,0).
    const double t = (t1 - t2) * d2 / (d2 - d1) + t2;
    if (x)
        *x = a1.x() + t * u.x();
    if (y)
        *y = a1.y() + t * u.y();
    return true;
}

bool QZSegmentsIntersect(Point a1, Point a2, Point b1, Point b2)
{
    // den is the cross product of the two direction vectors. Its absolute size is tested, not its
    // size relative to the segment lengths. So short or nearly parallel segments whose product is
    // under 0.001 report no crossing.
    const double den = (a2.x() - a1.x()) * (b2.y() - b1.y()) - (a2.y() - a1.y()) * (b2.x() - b1.x());
    if (std::fabs(den) < 0.001)
        return false;
    const double ua = ((b2.x() - b1.x()) * (a1.y() - b1.y()) - (b2.y() - b1.y()) * (a1.x() - b1.x())) / den;
    const double ub = ((a2.x() - a1.x()) * (a1.y() - b1.y()) - (a2.y() - a1.y()) * (a1.x() - b1.x())) / den;
    // ua and ub are the crossing's parameters along a and b. The strict bounds leave out crossings
    // at end points.
    return ua > 0 && ua < 1 && ub > 0 && ub < 1;
}

bool QZSegmentIntersection(Point* point, Point a1, Point a2, Point b1, Point b2)
{
    double x = 0;
    double y = 0;
    // The crossing test runs before the point is computed. The out point is written only when both
    // calls succeed.
    if (!QZSegmentsIntersect(a1, a2, b1, b2) || !QZLineIntersection(a1, a2, b1, b2, &x, &y))
        return false;
    if (point)
        *point = Point(x, y);
    return true;
}

void QZSwapPoints(Point& a, Point& b) { std::swap(a, b); }
void QZSwapSizes(Size& a, Size& b) { std::swap(a, b); }
void QZSwapRects(Rect& a, Rect& b) { std::swap(a, b); }

QZEdgeInsets QZEdgeInsetsMake(double top, double left, double bottom, double right)
{
    // Each field is set by name so the top, left, bottom, right argument order cannot be mixed up
    // with the struct's layout.
    QZEdgeInsets insets;
    insets.top = top;
    insets.left = left;
    insets.bottom = bottom;
    insets.right = right;
    return insets;
}

bool QZEdgeInsetsEqual(const QZEdgeInsets& a, const QZEdgeInsets& b) { return a == b; }

bool QZPreciseScrollingDeltas(const platform::Event* event, double* dx, double* dy)
{
    // Only trackpads and other high-resolution devices report precise deltas.
    if (!event || !event->hasPreciseScrollingDeltas())
        return false;
    // Either delta may be skipped by passing null.
    if (dx)
        *dx = event->scrollingDeltaX();
    if (dy)
        *dy = event->scrollingDeltaY();
    return true;
}
