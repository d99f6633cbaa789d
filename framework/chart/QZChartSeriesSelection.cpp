/*
 * Keeps a range selection over one series: two shared end points, their isSelectionStartOrEnd
 * marks, the handle highlights and a list of observers. Each change of an end moves the mark,
 * invalidates the series' point reduction so thinning runs again and keeps the new end, and tells
 * observers. A drag picks which end follows with startDragAtPoint, then moves it with
 * draggedToPoint.
 */
#include "framework/chart/QZChartSeriesSelection.h"

#include "framework/chart/QZChartSeries.h"

#include <algorithm>

QZChartSeriesSelection::QZChartSeriesSelection(std::shared_ptr<QZChartSeries> series,
                                               std::shared_ptr<QZChartPoint> startPoint)
    : m_series(std::move(series))
{
    // Both ends start at the same point. No observer can be registered yet, so the notifications
    // here reach no one.
    setStartPoint(startPoint, startPoint);
}

QZChartSeriesSelection::~QZChartSeriesSelection()
{
    // The marks are cleared without telling observers; the invalidation lets the next reduction
    // hide the former ends.
    for (const std::shared_ptr<QZChartPoint>& end : {m_startPoint, m_endPoint})
        if (end)
            end->isSelectionStartOrEnd = false;
    if (m_series && (m_startPoint || m_endPoint))
        m_series->invalidatePointReduction();
}

std::shared_ptr<QZChartSeriesSelection> QZChartSeriesSelection::selectionWithSeries(std::shared_ptr<QZChartSeries> series,
                                                                                    std::shared_ptr<QZChartPoint> startPoint)
{
    return std::make_shared<QZChartSeriesSelection>(std::move(series), std::move(startPoint));
}

void QZChartSeriesSelection::replaceEnd(std::shared_ptr<QZChartPoint>& end, std::shared_ptr<QZChartPoint> point,
                                        const std::shared_ptr<QZChartPoint>& otherEnd)
{
    if (end == point)
        return;
    // The outgoing point keeps its mark while it is still the other end: when start and end are
    // both P and the end moves to Q, P stays marked as the start.
    if (end && end != otherEnd)
        end->isSelectionStartOrEnd = false;
    end = std::move(point);
    if (end)
        end->isSelectionStartOrEnd = true;
    // Selection ends are required points of the thinning.
    if (m_series)
        m_series->invalidatePointReduction();
    notifyPointsChanged();
}

void QZChartSeriesSelection::setStartPoint(std::shared_ptr<QZChartPoint> point)
{
    replaceEnd(m_startPoint, std::move(point), m_endPoint);
}

void QZChartSeriesSelection::setEndPoint(std::shared_ptr<QZChartPoint> point)
{
    replaceEnd(m_endPoint, std::move(point), m_startPoint);
}

bool QZChartSeriesSelection::setStartPoint(std::shared_ptr<QZChartPoint> start, std::shared_ptr<QZChartPoint> end)
{
    // Computed before either set, which notifies separately, so observers can be told twice for
    // one call.
    const bool changed = start != m_startPoint || end != m_endPoint;
    setStartPoint(std::move(start));
    setEndPoint(std::move(end));
    return changed;
}

QVariant QZChartSeriesSelection::identifier() const
{
    if (m_identifier.isValid())
        return m_identifier;
    // While no identifier is set, the fallback is this object's own address.
    return QVariant::fromValue(const_cast<QZChartSeriesSelection*>(this));
}

void QZChartSeriesSelection::startDragAtPoint(const QZChartPoint* point)
{
    // A null point or any point other than the end makes the start the dragged end.
    m_draggingEnd = point && point == m_endPoint.get();
}

bool QZChartSeriesSelection::draggedToPoint(std::shared_ptr<QZChartPoint> point)
{
    if ((m_draggingEnd ? m_endPoint : m_startPoint) == point)
        return false;
    if (m_draggingEnd)
        setEndPoint(std::move(point));
    else
        setStartPoint(std::move(point));
    return true;
}

void QZChartSeriesSelection::resetHighlights()
{
    setHighlights(nullptr);
}

void QZChartSeriesSelection::setHighlights(const QZChartPoint* point)
{
    // When one point is both start and end, only the end counts as highlighted.
    const bool start = point && point == m_startPoint.get() && point != m_endPoint.get();
    const bool end = point && point == m_endPoint.get();
    // Observers are told only when a flag actually changes.
    if (start == m_startHighlit && end == m_endHighlit)
        return;
    m_startHighlit = start;
    m_endHighlit = end;
    notifyHighlightsChanged();
}

void QZChartSeriesSelection::addObserver(QZChartSeriesSelectionObserver* observer)
{
    // Null observers and repeats are ignored.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void QZChartSeriesSelection::removeObserver(QZChartSeriesSelectionObserver* observer)
{
    std::erase(m_observers, observer);
}

void QZChartSeriesSelection::notifyPointsChanged()
{
    // A copy: an observer may remove itself while told.
    const std::vector<QZChartSeriesSelectionObserver*> observers = m_observers;
    for (QZChartSeriesSelectionObserver* observer : observers)
        observer->selectionPointsDidChange(*this);
}

void QZChartSeriesSelection::notifyHighlightsChanged()
{
    const std::vector<QZChartSeriesSelectionObserver*> observers = m_observers;
    for (QZChartSeriesSelectionObserver* observer : observers)
        observer->selectionHighlightsDidChange(*this);
}

bool QZChartSeriesSelection::isPointInside(const QZChartPoint& point) const
{
    if (!m_startPoint || !m_endPoint)
        return false;
    // The range is inclusive and independent of which end has the lower pointIndex.
    const qint64 low = std::min(m_startPoint->pointIndex(), m_endPoint->pointIndex());
    const qint64 high = std::max(m_startPoint->pointIndex(), m_endPoint->pointIndex());
    return low <= point.pointIndex() && point.pointIndex() <= high;
}

void QZChartSeriesSelection::selectionIndexBoundary(qint64& fromIndex, qint64& toIndex) const
{
    // Both outputs are left untouched unless both ends exist.
    if (!m_startPoint || !m_endPoint)
        return;
    // For a selection made backwards, with start covering 40..45 and end covering 10..12, this
    // gives from 45 and to 10, so from can exceed to.
    if (m_endPoint->startIndex() < m_startPoint->startIndex()) {
        fromIndex = m_startPoint->endIndex();
        toIndex = m_endPoint->startIndex();
    } else {
        fromIndex = m_startPoint->startIndex();
        toIndex = m_endPoint->endIndex();
    }
}
