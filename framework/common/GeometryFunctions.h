#pragma once

#include "platform/core/Geometry.h"

namespace platform { class Event; }

// Stateless point, size and rectangle arithmetic shared by drawing, charts, maps
// and controls. Values are taken and returned by value; out parameters may be null.

using QZEdgeInsets = platform::EdgeInsets;

double QZPointDistance(platform::Point a, platform::Point b);
platform::Point QZOffsetPoint(platform::Point point, double dx, double dy);
// b for fraction 0, a for fraction 1.
platform::Point QZInterpolatePoint(platform::Point a, platform::Point b, double fraction);

platform::Rect QZMakeRect(double x, double y, double width, double height);
platform::Rect QZOffsetRect(platform::Rect rect, platform::Point offset);
platform::Point QZRectCenter(platform::Rect rect);
platform::Point QZRectMidPoint(platform::Rect rect);

// Component-wise; a NaN component takes the other size's value.
platform::Size QZMinimumSize(platform::Size a, platform::Size b);
platform::Size QZMaximumSize(platform::Size a, platform::Size b);

// Rounded half away from zero.
platform::Point QZRoundPoint(platform::Point point);
platform::Point QZTruncatePoint(platform::Point point);
platform::Size QZTruncateSize(platform::Size size);
platform::Size QZCeilSize(platform::Size size);

// Largest square centred in rect; only the shifted coordinate is truncated.
platform::Rect QZCenteredSquareInRect(platform::Rect rect);
// A rectangle of the aspect's proportions fitted and centred in bounds; bounds
// itself when either height is 0.
platform::Rect QZAspectFitRect(platform::Rect bounds, platform::Rect aspect);
platform::Rect QZIntegralAspectFitRect(platform::Rect bounds, platform::Rect aspect);
platform::Size QZAspectFitSize(platform::Size bounds, platform::Size aspect);
// A rectangle fitted into bounds, scaled up until it fills them.
platform::Rect QZAspectFillRect(platform::Rect fitted, platform::Rect bounds);

// A corner or edge point: x edge 0 (minimum x) or 2 (maximum x), y edge 1 or 3,
// moved inwards by inset; any other edge value gives the origin's coordinate.
platform::Point QZRectCornerPoint(int xEdge, int yEdge, double inset, platform::Rect rect);

// The two points at `distance` from a on the perpendicular to the line b→a.
void QZPerpendicularPoints(platform::Point a, platform::Point b, double distance, platform::Point* point1,
                           platform::Point* point2);
// The two points on the line through a and b at half `length` before and after a
// (or c, for a parallel segment through c). Coincident a and b give a twice (c twice).
void QZPointsAlongLine(platform::Point a, platform::Point b, double length, platform::Point* point1,
                       platform::Point* point2);
void QZPointsAlongLineAtPoint(platform::Point a, platform::Point b, platform::Point c, double length,
                              platform::Point* point1, platform::Point* point2);

// Intersection of the infinite lines a1-a2 and b1-b2; false for a degenerate or parallel pair.
bool QZLineIntersection(platform::Point a1, platform::Point a2, platform::Point b1, platform::Point b2, double* x,
                        double* y);
// True when the segments cross strictly inside both (touching end points do not count).
bool QZSegmentsIntersect(platform::Point a1, platform::Point a2, platform::Point b1, platform::Point b2);
// The crossing point of two segments; `point` is left untouched when they do not cross.
bool QZSegmentIntersection(platform::Point* point, platform::Point a1, platform::Point a2, platform::Point b1,
                           platform::Point b2);

void QZSwapPoints(platform::Point& a, platform::Point& b);
void QZSwapSizes(platform::Size& a, platform::Size& b);
void QZSwapRects(platform::Rect& a, platform::Rect& b);

QZEdgeInsets QZEdgeInsetsMake(double top, double left, double bottom, double right);
bool QZEdgeInsetsEqual(const QZEdgeInsets& a, const QZEdgeInsets& b);

// The pixel scrolling deltas of a trackpad (precise) scroll; false for a mouse
// wheel's line steps, leaving dx and dy untouched.
bool QZPreciseScrollingDeltas(const platform::Event* event, double* dx, double* dy);
