#pragma once

#include "framework/common/ChartDataValues.h"

#include <QVariant>

#include <memory>
#include <vector>

class QZChartSeries;
class QZChartSeriesSelection;

// Told when a selection's end points or its handle highlights change, whoever changed them
// (a drag, the application); the selection's handles follow through it.
class QZChartSeriesSelectionObserver {
public:
    virtual ~QZChartSeriesSelectionObserver() = default;
    virtual void selectionPointsDidChange(QZChartSeriesSelection& selection) = 0;
    virtual void selectionHighlightsDidChange(QZChartSeriesSelection& selection) = 0;
};

// A range selection of a series as the delegates receive it. It holds its series and both
// end points for its whole life; while it lives its end points carry isSelectionStartOrEnd
// (so thinning keeps them visible), and a point that stops being an end loses the mark.
class QZChartSeriesSelection {
public:
    QZChartSeriesSelection(std::shared_ptr<QZChartSeries> series, std::shared_ptr<QZChartPoint> startPoint);
    ~QZChartSeriesSelection();
    QZChartSeriesSelection(const QZChartSeriesSelection&) = delete;
    QZChartSeriesSelection& operator=(const QZChartSeriesSelection&) = delete;
    static std::shared_ptr<QZChartSeriesSelection> selectionWithSeries(std::shared_ptr<QZChartSeries> series,
                                                                       std::shared_ptr<QZChartPoint> startPoint);

    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }
    const std::shared_ptr<QZChartPoint>& startPoint() const { return m_startPoint; }
    const std::shared_ptr<QZChartPoint>& endPoint() const { return m_endPoint; }
    void setStartPoint(std::shared_ptr<QZChartPoint> point);
    void setEndPoint(std::shared_ptr<QZChartPoint> point);
    // True when either end changed.
    bool setStartPoint(std::shared_ptr<QZChartPoint> start, std::shared_ptr<QZChartPoint> end);

    // The application's identifier; the selection itself (a QZChartSeriesSelection*) while none is set.
    QVariant identifier() const;
    void setIdentifier(const QVariant& identifier) { m_identifier = identifier; }

    // True while the end (not the start) is dragged; true after creation.
    bool draggingEnd() const { return m_draggingEnd; }
    void setDraggingEnd(bool draggingEnd) { m_draggingEnd = draggingEnd; }
    bool startHighlit() const { return m_startHighlit; }
    bool endHighlit() const { return m_endHighlit; }

    // The end being dragged becomes the end point exactly when the point is the end point.
    void startDragAtPoint(const QZChartPoint* point);
    // Moves the dragged end there; false when it was there already.
    bool draggedToPoint(std::shared_ptr<QZChartPoint> point);
    void resetHighlights();
    void setHighlights(const QZChartPoint* point);
    bool isPointInside(const QZChartPoint& point) const;
    // The track index range in the direction the selection was made.
    void selectionIndexBoundary(qint64& fromIndex, qint64& toIndex) const;

    // Observers are not owned and remove themselves before they go.
    void addObserver(QZChartSeriesSelectionObserver* observer);
    void removeObserver(QZChartSeriesSelectionObserver* observer);

private:
    void replaceEnd(std::shared_ptr<QZChartPoint>& end, std::shared_ptr<QZChartPoint> point,
                    const std::shared_ptr<QZChartPoint>& otherEnd);

    void notifyPointsChanged();
    void notifyHighlightsChanged();

    std::shared_ptr<QZChartSeries> m_series;
    std::shared_ptr<QZChartPoint> m_startPoint;
    std::shared_ptr<QZChartPoint> m_endPoint;
    QVariant m_identifier;
    bool m_draggingEnd = true;
    bool m_startHighlit = false;
    bool m_endHighlit = false;
    std::vector<QZChartSeriesSelectionObserver*> m_observers;
};

Q_DECLARE_METATYPE(QZChartSeriesSelection*)
