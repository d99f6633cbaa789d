#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include "platform/graphics/Color.h"

class QPainter;
class QPen;
class QTransform;

namespace platform {

// A vector path with its stroke attributes, built in y-up drawing space. Arcs take
// degrees, counter-clockwise positive, and join the current point with a line.
class BezierPath {
public:
    enum class ElementType { MoveTo, LineTo, CurveTo, ClosePath };
    struct Element {
        ElementType type;
        QPointF points[3]; // CurveTo: control 1, control 2, end; others use points[0]
    };
    enum class WindingRule { NonZero, EvenOdd };
    enum class LineCap { Butt, Round, Square };
    enum class LineJoin { Miter, Round, Bevel };

    BezierPath() = default;

    static BezierPath rect(const QRectF& rect);
    static BezierPath ovalInRect(const QRectF& rect);
    static BezierPath roundedRect(const QRectF& rect, double xRadius, double yRadius);

    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void curveTo(QPointF end, QPointF control1, QPointF control2);
    void relativeMoveTo(QPointF delta);
    void relativeLineTo(QPointF delta);
    void relativeCurveTo(QPointF end, QPointF control1, QPointF control2);
    void closePath();

    void appendRect(const QRectF& rect);
    void appendOvalInRect(const QRectF& rect);
    void appendRoundedRect(const QRectF& rect, double xRadius, double yRadius);
    void appendArc(QPointF center, double radius, double startAngle, double endAngle, bool clockwise = false);
    void appendPath(const BezierPath& other);
    void removeAllPoints();

    bool isEmpty() const { return m_elements.isEmpty(); }
    bool hasCurrentPoint() const { return !m_elements.isEmpty(); }
    QPointF currentPoint() const { return m_current; }
    const QVector<Element>& elements() const { return m_elements; }
    int elementCount() const { return static_cast<int>(m_elements.size()); }
    QRectF bounds() const;
    bool containsPoint(QPointF point) const;
    void transform(const QTransform& transform);
    // A copy moved in parallel by a signed distance: each point of a polyline along the
    // left-hand normal of the segment that leaves it (y up), the last point of a subpath along
    // that of the segment entering it. Curves are taken by their end points; coincident points
    // share the normal of the nearest real segment; a subpath without one stays in place.
    BezierPath parallelOffsetPath(double distance) const;

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    LineCap lineCapStyle() const { return m_cap; }
    void setLineCapStyle(LineCap cap) { m_cap = cap; }
    LineJoin lineJoinStyle() const { return m_join; }
    void setLineJoinStyle(LineJoin join) { m_join = join; }
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double limit) { m_miterLimit = limit; }
    WindingRule windingRule() const { return m_winding; }
    void setWindingRule(WindingRule rule) { m_winding = rule; }
    // Dash lengths in points, alternating on and off, starting `phase` points into the pattern.
    void setLineDash(const QVector<double>& pattern, double phase = 0.0);
    const QVector<double>& lineDash() const { return m_dash; }
    double lineDashPhase() const { return m_dashPhase; }

    QPainterPath toPainterPath() const;
    // Draw with the painter's brush or pen colour replaced by `color`'s; the painter is unchanged afterwards.
    void fill(QPainter& painter, const QColor& color) const;
    void stroke(QPainter& painter, const QColor& color) const;
    void fill(QPainter& painter, const Color& color) const;
    void stroke(QPainter& painter, const Color& color) const;
    // Intersects the painter's clip with the path.
    void addClip(QPainter& painter) const;
    QPen pen(const QColor& color) const;

private:
    void append(ElementType type, QPointF a, QPointF b = {}, QPointF c = {});
    QVector<Element> m_elements;
    QPointF m_current;
    QPointF m_subpathStart;
    double m_lineWidth = 1.0;
    double m_miterLimit = 10.0;
    LineCap m_cap = LineCap::Butt;
    LineJoin m_join = LineJoin::Miter;
    WindingRule m_winding = WindingRule::NonZero;
    QVector<double> m_dash;
    double m_dashPhase = 0.0;
};

} // namespace platform
