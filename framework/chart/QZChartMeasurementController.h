#pragma once

#include "framework/chart/QZChartObject.h"
#include "platform/graphics/Color.h"

#include <QPointF>
#include <QRectF>
#include <memory>

class QPainter;
class QZChartDataPointValue;
class QZChartPoint;
class QZChartSeries;

// Technical dimension lines for a selection of one series: a horizontal one spanning the
// selection beyond its highest (or, for values at or below zero, its lowest) value, and a
// vertical one beside it spanning the height difference of the two end values. No texts.
// A display controller draws it into a measurement layer when one is attached; the chart
// itself attaches none.
class QZChartMeasurementController : public QZChartObject {
public:
    QZChartMeasurementController(std::shared_ptr<QZChartSeries> series, std::shared_ptr<QZChartPreferences> preferences);

    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }
    const std::shared_ptr<QZChartPoint>& selectionStartPoint() const { return m_selectionStartPoint; }
    const std::shared_ptr<QZChartPoint>& selectionEndPoint() const { return m_selectionEndPoint; }
    void setSelectionStartPoint(std::shared_ptr<QZChartPoint> startPoint, std::shared_ptr<QZChartPoint> endPoint);

    // One dimension line from the end of extension line A to that of B, moved by the offsets,
    // with arrowheads and, when asked, anchor circles at the starts.
    virtual void drawMeasurementLineWithStartA(QPainter& painter, QPointF startA, QPointF endA, QPointF startB,
                                               QPointF endB, double xMeasureLineOffset, double yMeasureLineOffset,
                                               bool isHorizontal, bool drawAnchors, const platform::Color& color,
                                               const platform::Color& borderColor);
    void drawMeasurementLineWithStartA(QPainter& painter, QPointF startA, QPointF horizontalEndA,
                                       QPointF verticalEndA, QPointF startB, QPointF horizontalEndB,
                                       QPointF verticalEndB, double xMeasureLineOffset, double yMeasureLineOffset,
                                       QPointF offset, const platform::Color& color,
                                       const platform::Color& borderColor);
    // Null values: none found; the line then stands as if the extreme lay at the origin's height.
    void drawHorizontalMeasurementLineInRect(QPainter& painter, const QRectF& rect, QPointF origin,
                                             const QRectF& fromRect, const QRectF& toRect,
                                             bool horizontalMeasureLineOnTop, bool verticalMeasureLineOnRight,
                                             const QZChartDataPointValue* highestPoint,
                                             const QZChartDataPointValue* smallestPoint);
    void extremePointsForSelection(const QZChartDataPointValue** highest, const QZChartDataPointValue** smallest,
                                   const QZChartPoint& startingAt, const QZChartPoint& endingAt) const;
    // The clip rectangle is not used.
    void drawInRect(QPainter& painter, const QRectF& rect, QPointF origin, const QRectF& clipRect);

private:
    std::shared_ptr<QZChartSeries> m_series;
    std::shared_ptr<QZChartPoint> m_selectionStartPoint;
    std::shared_ptr<QZChartPoint> m_selectionEndPoint;
};
