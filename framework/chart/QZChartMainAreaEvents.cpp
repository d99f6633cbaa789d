#include "framework/chart/QZChartMainArea.h"

#include "framework/chart/QZChartPreferences.h"
#include "platform/ui/Cursor.h"

#include <cmath>

namespace {
constexpr double kDividerDivisionSize = 4.0;
} // namespace

QZChartArea* QZChartMainArea::areaAndConvertedPointForViewPoint(QPointF point, QPointF* convertedPoint)
{
    QPointF converted;
    QZChartArea* root = m_fullviewArea ? m_fullviewArea : this;
    if (root != this)
        point = layer()->convertPointTo(point, root->layer().get());
    QZChartArea* area = root->areaForPoint(point, &converted);
    if (area && convertedPoint)
        *convertedPoint = converted;
    return area;
}

QZChartArea* QZChartMainArea::areaForSplitDivisionNearPoint(QPointF point, qint64* index, QPointF* pointOffset,
                                                            double divisionSize)
{
    if (m_fullviewArea)
        return nullptr;
    return QZChartArea::areaForSplitDivisionNearPoint(point, index, pointOffset, divisionSize);
}

bool QZChartMainArea::isDividerIndexInside(const QZChartArea* area, qint64 index) const
{
    return area && index > 0 && index < qint64(area->areas().size());
}

QPointF QZChartMainArea::adjustSplittingPointBySnappingPoint(QPointF point) const
{
    const QPointF* nearest = nullptr;
    double nearestDistance = kSplitSnapDistance;
    for (const QPointF& snap : m_splittingSnapPoints) {
        const double distance = std::abs(point.y() - m_splittingSnapOffset.y() - snap.y());
        if (distance <= nearestDistance && (!nearest || distance < nearestDistance)) {
            nearest = &snap;
            nearestDistance = distance;
        }
    }
    return nearest ? QPointF(point.x(), nearest->y() + m_splittingSnapOffset.y()) : point;
}

void QZChartMainArea::mouseClickedAtPoint(QPointF point, const platform::Event* event)
{
    qint64 index = -1;
    QPointF offset;
    QZChartArea* splitting = areaForSplitDivisionNearPoint(point, &index, &offset, kDividerDivisionSize);
    if (isDividerIndexInside(splitting, index)) {
        m_clickedArea = this;
        m_splittingArea = splitting;
        m_splittingAreaIndex = index;
        m_splittingPoint = point;
        m_splittingSnapOffset = offset;
        m_splittingSnapPoints = splittingDividerPointsForAreasExcept(splitting);
        return;
    }
    QPointF converted = point;
    if (QZChartArea* area = areaAndConvertedPointForViewPoint(point, &converted)) {
        area->respondToClickOrTapAtPoint(converted, event);
        m_clickedArea = area;
    }
    if (m_addButtonIsHovering && m_addButtonRect.contains(converted))
        setAddButtonIsPressed(true);
}

void QZChartMainArea::mouseDraggedToPoint(QPointF point, double distance, double timestamp,
                                          const platform::Event* event)
{
    if (m_clickedArea == this && m_splittingArea) {
        const QPointF snapped = adjustSplittingPointBySnappingPoint(point);
        m_splittingPoint = m_splittingArea->resizeAreasAtIndex(m_splittingAreaIndex, m_splittingPoint, snapped);
        if (preferences()->transparentBackground())
            layer()->setNeedsDisplay();
        if (const auto cursor = m_splittingArea->splitResizeCursorAtIndex(m_splittingAreaIndex))
            cursor->set();
    } else if (m_clickedArea && m_clickedArea != this) {
        // The clicked area keeps the drag when the pointer leaves it.
        const QPointF converted = layer()->convertPointTo(point, m_clickedArea->layer().get());
        m_clickedArea->respondToMouseDragToPoint(converted, distance, timestamp, event);
    }
    m_mouseMovedArea = nullptr;
}

void QZChartMainArea::mouseClickEndedAtPoint(QPointF point, double timestamp)
{
    if (m_clickedArea == this) {
        platform::Cursor::arrow().set();
    } else if (m_clickedArea) {
        point = layer()->convertPointTo(point, m_clickedArea->layer().get());
        m_clickedArea->respondToClickOrTapEndAtPoint(point, timestamp);
    }
    m_clickedArea = nullptr;
    m_splittingArea = nullptr;
    m_splittingAreaIndex = -1;
    m_splittingPoint = QPointF();
    m_splittingSnapPoints.clear();
    if (m_addButtonIsHovering && m_addButtonRect.contains(point))
        displayScopeBarAccessoryForButton(nullptr, m_addButtonRect, this);
    setAddButtonIsHovering(false);
    setAddButtonIsPressed(false);
}

void QZChartMainArea::mouseMovedAtPoint(QPointF point)
{
    QPointF converted;
    QZChartArea* area = areaAndConvertedPointForViewPoint(point, &converted);
    if (m_mouseMovedArea && m_mouseMovedArea != area && m_mouseMovedArea != this)
        m_mouseMovedArea->respondToMouseExit();
    qint64 index = -1;
    QPointF offset;
    QZChartArea* splitting = areaForSplitDivisionNearPoint(point, &index, &offset, kDividerDivisionSize);
    const auto resize = isDividerIndexInside(splitting, index) ? splitting->splitResizeCursorAtIndex(index)
                                                                : std::nullopt;
    (resize ? *resize : platform::Cursor::arrow()).set();
    m_mouseMovedArea = area;
    if (area) {
        area->respondToMoveAtPoint(converted);
        clearNonPermanentHighlightsRecursivelyExceptInArea(area);
    }    if (area == this && !m_addButtonRect.isNull())
        setAddButtonIsHovering(m_addButtonRect.contains(converted));
}

void QZChartMainArea::respondToMouseExit()
{
    clearNonPermanentHighlightsRecursivelyExceptInArea(nullptr);
    if (m_mouseMovedArea && m_mouseMovedArea != this)
        m_mouseMovedArea->respondToMouseExit();
    m_mouseMovedArea = nullptr;
    setAddButtonIsHovering(false);
    setAddButtonIsPressed(false);
}

void QZChartMainArea::scrollWheelWithEvent(const platform::Event& event, QPointF point)
{
    QPointF converted;
    if (QZChartArea* area = areaAndConvertedPointForViewPoint(point, &converted))
        area->respondToScrollWheelWithEvent(event, converted);
}

void QZChartMainArea::magnifyWithEvent(const platform::Event& event, QPointF point, double scale)
{
    QPointF converted;
    if (QZChartArea* area = areaAndConvertedPointForViewPoint(point, &converted))
        area->respondToMagnifyWithEvent(event, scale);
}
