/*
 * Routes pointer, scroll, magnify, zoom and pan input from the main chart view either to the
 * sub-area under the pointer or to its own handling of divider resizing, carousel drags and the
 * add-curve button. A press near an inner divider starts a split resize held in the m_splitting
 * fields. Otherwise the hit area gets the click and becomes m_clickedArea, which keeps receiving
 * drags and the click end, in its own coordinates, until the release clears it. While an area is
 * in full view, hit-testing starts from that area and divider resizing is off. Moves track
 * m_mouseMovedArea to send exits and set the cursor, and they set the hover flag that press and
 * release read.
 */
#include "framework/chart/QZChartMainArea.h"

#include "framework/chart/QZChartPreferences.h"
#include "platform/ui/Cursor.h"

#include <cmath>

namespace {
// How close, in points, the pointer must be to a divider for it to count as grabbed.
constexpr double kDividerDivisionSize = 4.0;
} // namespace

QZChartArea* QZChartMainArea::areaAndConvertedPointForViewPoint(QPointF point, QPointF* convertedPoint)
{
    QPointF converted;
    // In full view only the full-view area is searched, so the point is first converted into its
    // layer.
    QZChartArea* root = m_fullviewArea ? m_fullviewArea : this;
    if (root != this)
        point = layer()->convertPointTo(point, root->layer().get());
    QZChartArea* area = root->areaForPoint(point, &converted);
    // When nothing is hit, convertedPoint is left as the caller set it.
    if (area && convertedPoint)
        *convertedPoint = converted;
    return area;
}

QZChartArea* QZChartMainArea::areaForSplitDivisionNearPoint(QPointF point, qint64* index, QPointF* pointOffset,
                                                            double divisionSize)
{
    // Divider resizing is disabled while an area fills the view.
    if (m_fullviewArea)
        return nullptr;
    return QZChartArea::areaForSplitDivisionNearPoint(point, index, pointOffset, divisionSize);
}

bool QZChartMainArea::isDividerIndexInside(const QZChartArea* area, qint64 index) const
{
    // Index 0 and index == child count are outer edges. Only dividers between children qualify, so
    // with 3 children only indices 1 and 2 pass.
    return area && index > 0 && index < qint64(area->areas().size());
}

QPointF QZChartMainArea::adjustSplittingPointBySnappingPoint(QPointF point) const
{
    const QPointF* nearest = nullptr;
    // Only snap points within kSplitSnapDistance are considered. A later candidate replaces the
    // current one only if strictly closer, so ties keep the first found.
    double nearestDistance = kSplitSnapDistance;
    for (const QPointF& snap : m_splittingSnapPoints) {
        // Only y is compared. Removing the grab offset compares the divider's own position, not
        // the pointer's.
        const double distance = std::abs(point.y() - m_splittingSnapOffset.y() - snap.y());
        if (distance <= nearestDistance && (!nearest || distance < nearestDistance)) {
            nearest = &snap;
            nearestDistance = distance;
        }
    }
    // x is kept. For an offset y of 3, a snap y of 100 and a pointer at 105, the distance is |105
    // - 3 - 100| = 2 and the result y is 103.
    return nearest ? QPointF(point.x(), nearest->y() + m_splittingSnapOffset.y()) : point;
}

void QZChartMainArea::mouseClickedAtPoint(QPointF point, const platform::Event* event)
{
    qint64 index = -1;
    QPointF offset;
    QZChartArea* splitting = areaForSplitDivisionNearPoint(point, &index, &offset, kDividerDivisionSize);
    // A divider press claims the click for the main area. m_clickedArea == this is what later
    // marks resize mode.
    if (isDividerIndexInside(splitting, index)) {
        m_clickedArea = this;
        m_splittingArea = splitting;
        m_splittingAreaIndex = index;
        m_splittingPoint = point;
        m_splittingSnapOffset = offset;
        // Snap targets are the dividers of other areas, collected once per press.
        m_splittingSnapPoints = splittingDividerPointsForAreasExcept(splitting);
        return;
    }
    // Starting from the view point lets the button test below still work when no area is hit.
    QPointF converted = point;
    if (QZChartArea* area = areaAndConvertedPointForViewPoint(point, &converted)) {
        // A press on a row's selected series button may turn into a carousel drag.
        if (preferences()->usesCarouselMode() && area->isPointInsideScopeButtonForSelectedSeries(converted, event)) {
            m_startCarouselDrag = true;
            m_carouselDragPoint = point;
        }
        area->respondToClickOrTapAtPoint(converted, event);
        m_clickedArea = area;
    }
    // Pressed is set only if a prior move already marked the button as hovered.
    if (m_addButtonIsHovering && m_addButtonRect.contains(converted))
        setAddButtonIsPressed(true);
}

void QZChartMainArea::mouseDraggedToPoint(QPointF point, double distance, double timestamp,
                                          const platform::Event* event)
{
    // The first drag starts rotation at the press point, and later drags rotate by the horizontal
    // distance from it. Drags that arrive while m_carouselRotating is set are dropped.
    if (m_startCarouselDrag || m_didStartCarousel) {
        // The carousel takes the drag, so the button is not dragged out of the chart.
        if (m_carouselRotating)
            return;
        if (!m_didStartCarousel)
            carouselRotationStartedAtPoint(m_carouselDragPoint);
        else
            rotateCarouselAtPoint(point, point.x() - m_carouselDragPoint.x(), true);
        return;
    }
    if (m_clickedArea == this && m_splittingArea) {
        const QPointF snapped = adjustSplittingPointBySnappingPoint(point);
        // The returned point becomes the reference for the next drag step.
        m_splittingPoint = m_splittingArea->resizeAreasAtIndex(m_splittingAreaIndex, m_splittingPoint, snapped);
        // The main layer is redrawn during the resize only when the background is transparent.
        if (preferences()->transparentBackground())
            layer()->setNeedsDisplay();
        if (const auto cursor = m_splittingArea->splitResizeCursorAtIndex(m_splittingAreaIndex))
            cursor->set();
    } else if (m_clickedArea && m_clickedArea != this) {
        // The clicked area keeps the drag when the pointer leaves it.
        const QPointF converted = layer()->convertPointTo(point, m_clickedArea->layer().get());
        m_clickedArea->respondToMouseDragToPoint(converted, distance, timestamp, event);
    }
    // After any drag the next move starts with no previous area, so no exit is sent for the area
    // hovered before the press.
    m_mouseMovedArea = nullptr;
}

void QZChartMainArea::mouseClickEndedAtPoint(QPointF point, double timestamp)
{
    // The pending carousel press is dropped, and a rotation that did start is ended at the release
    // point.
    m_startCarouselDrag = false;
    if (m_didStartCarousel)
        carouselRotationEndedAtPoint(point);
    if (m_clickedArea == this) {
        platform::Cursor::arrow().set();
    } else if (m_clickedArea) {
        // From here on point is in the clicked area's coordinates, and the button test below uses
        // it.
        point = layer()->convertPointTo(point, m_clickedArea->layer().get());
        m_clickedArea->respondToClickOrTapEndAtPoint(point, timestamp);
    }
    // All click and split state is reset on every release, whichever branch ran.
    m_clickedArea = nullptr;
    m_splittingArea = nullptr;
    m_splittingAreaIndex = -1;
    m_splittingPoint = QPointF();
    m_splittingSnapPoints.clear();
    // Releasing over the hovered button opens the scope bar accessory at the button rect. Hover
    // and pressed are then both cleared, so another move is needed before the button highlights
    // again.
    if (m_addButtonIsHovering && m_addButtonRect.contains(point))
        displayScopeBarAccessoryForButton(nullptr, m_addButtonRect, this);
    setAddButtonIsHovering(false);
    setAddButtonIsPressed(false);
}

void QZChartMainArea::mouseMovedAtPoint(QPointF point)
{
    QPointF converted;
    QZChartArea* area = areaAndConvertedPointForViewPoint(point, &converted);
    // An exit goes to the previous area only when the pointer left it for a different one. The
    // main area never gets its own exit from here.
    if (m_mouseMovedArea && m_mouseMovedArea != area && m_mouseMovedArea != this)
        m_mouseMovedArea->respondToMouseExit();
    qint64 index = -1;
    QPointF offset;
    QZChartArea* splitting = areaForSplitDivisionNearPoint(point, &index, &offset, kDividerDivisionSize);
    // Over an inner divider the area's resize cursor is shown if it offers one. Otherwise the
    // arrow is shown.
    const auto resize = isDividerIndexInside(splitting, index) ? splitting->splitResizeCursorAtIndex(index)
                                                                : std::nullopt;
    (resize ? *resize : platform::Cursor::arrow()).set();
    m_mouseMovedArea = area;
    if (area) {
        area->respondToMoveAtPoint(converted);
        // Non-permanent highlights are cleared everywhere except in the area now under the
        // pointer.
        clearNonPermanentHighlightsRecursivelyExceptInArea(area);
    }    if (area == this && !m_addButtonRect.isNull())
        setAddButtonIsHovering(m_addButtonRect.contains(converted));
}

void QZChartMainArea::respondToMouseExit()
{
    // Leaving the view cancels a pending carousel drag, clears highlights in every area, and drops
    // button hover and pressed state.
    m_startCarouselDrag = false;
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

void QZChartMainArea::zoomGestureStarted()
{
    // A zoom gesture ends hover effects and clears the click target, so later drags reach no area.
    respondToMouseExit();
    m_clickedArea = nullptr;
    // The flag stays set until zoomGestureEnded clears it.
    preferences()->setIncrementalZoomInProgress(true);
}

// Setting the zoom to itself lets its observers run once more, now without the flag.
void QZChartMainArea::zoomGestureEnded()
{
    preferences()->setIncrementalZoomInProgress(false);
    preferences()->setHorizontalZoom(preferences()->horizontalZoom());
}

void QZChartMainArea::panBeganAtPoint(QPointF point)
{
    QPointF converted;
    // The pan target is fixed at the start of the pan, and its hover effects are cleared for the
    // pan's duration.
    m_clickedArea = areaAndConvertedPointForViewPoint(point, &converted);
    if (m_clickedArea)
        m_clickedArea->respondToMouseExit();
}

void QZChartMainArea::panHorizontallyWithValue(double value)
{
    if (m_clickedArea)
        m_clickedArea->respondToPanWithValue(value);
}

void QZChartMainArea::panEndedAtPoint(QPointF)
{
    // The target is told that panning ended before the reference is dropped.
    if (m_clickedArea)
        m_clickedArea->panEnded();
    m_clickedArea = nullptr;
}
