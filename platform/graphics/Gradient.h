#pragma once

#include "platform/graphics/Color.h"

#include <QPointF>
#include <QRectF>
#include <vector>

class QPainter;
class QGradient;

namespace platform {

class BezierPath;

// Whether a gradient drawn between two points or circles also paints the area before its
// start (in the start colour) or after its end (in the end colour).
enum GradientDrawingOption : unsigned {
    GradientDrawsBeforeStartingLocation = 1 << 0,
    GradientDrawsAfterEndingLocation = 1 << 1,
};

// A colour ramp: colours at locations from 0 (start) to 1 (end), interpolated in RGB.
// Drawing happens in the painter's coordinates, which drawing code keeps y-up: an angle of
// 0° runs left to right, 90° bottom to top and 270° top to bottom (the start colour on top).
class Gradient {
public:
    Gradient(const Color& start, const Color& end);
    // Empty `locations` spreads the colours evenly; otherwise one location per colour.
    Gradient(std::vector<Color> colors, std::vector<double> locations = {});

    int numberOfColorStops() const { return static_cast<int>(m_colors.size()); }
    Color colorAt(int index, double* location = nullptr) const;
    Color interpolatedColorAtLocation(double location) const;

    // Linear, across the whole rectangle or path at `angle` degrees (counter-clockwise).
    void drawInRect(QPainter& painter, const QRectF& rect, double angle) const;
    void drawInBezierPath(QPainter& painter, const BezierPath& path, double angle) const;
    // Linear from one point to another; GradientDrawingOption flags extend it beyond them.
    void drawFromPoint(QPainter& painter, QPointF start, QPointF end, unsigned options = 0) const;
    // Radial between two circles; GradientDrawingOption flags extend it beyond them.
    void drawFromCenter(QPainter& painter, QPointF startCenter, double startRadius, QPointF endCenter, double endRadius,
                        unsigned options = 0) const;
    // Radial in a rectangle: from its centre (moved by `relativeCenter`, −1…1 of half the size)
    // to a circle reaching the rectangle's farthest corner, clipped to the rectangle.
    void drawInRect(QPainter& painter, const QRectF& rect, QPointF relativeCenter) const;

private:
    void setStops(QGradient& gradient) const;
    void fillLinear(QPainter& painter, const QRectF& area, double angle) const;
    std::vector<Color> m_colors;
    std::vector<double> m_locations;
};

} // namespace platform
