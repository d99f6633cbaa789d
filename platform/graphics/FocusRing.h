#pragma once

class QPainter;
class QPainterPath;

namespace platform {

class BezierPath;

// Width of the keyboard focus ring, in points, drawn outside the focused shape.
constexpr double kFocusRingWidth = 3.0;

// Draws only the focus ring of a shape: a band of kFocusRingWidth around its outline,
// outside it, in the keyboard focus indicator colour. The shape itself is not drawn.
void drawFocusRing(QPainter& painter, const QPainterPath& shape);
void drawFocusRing(QPainter& painter, const BezierPath& shape);

} // namespace platform
