/*
 * Tracks where a dragged series would land and draws that over the chart. showDragFeedback runs on
 * each drag update. It either finds an insertion border near the pointer, which becomes hot after
 * several consecutive updates and opens a gap, or marks the area under the pointer with a
 * placeholder. A blurred layer fades in once the pointer has moved far enough from the drag start.
 * Drawing walks the area tree, filling drop areas and drawing a bar at every insertion index the
 * relocation rules allow, with the hot one taken from m_lastTargetSuperArea and
 * m_lastTargetSuperAreaInsertIndex. hideDragFeedback clears the tracking and can remove the layer.
 */
#include "framework/chart/QZChartMainArea.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// The hot border shows from the fourth consecutive update over the same area's border.
constexpr qint64 kUpdatesBeforeHotBorder = 3;
// Bar geometry: thickness across the division, how far outer-edge and shifted bars sit inside the
// frame, and corner rounding.
constexpr double kDropBorderThickness = 14.0;
constexpr double kDropBorderOuterInset = 9.0;
constexpr double kDropBorderCornerRadius = 2.0;
} // namespace

bool QZChartMainArea::showDragFeedback(platform::DraggingInfo& info)
{
    const SeriesRef series = draggedSeriesFromInfo(info);
    // Only the drag this main area started counts; any other drag gets no feedback and false.
    if (!series || series != m_draggedSeries)
        return false;
    // The drop target is cleared on every update and set again below only when the pointer is over
    // an eligible area.
    m_draggingTargetDropArea = nullptr;
    const QPointF point = chartViewPointForWindowPoint(info.draggingLocation());
    bool hotBorder = false;
    // Outside the chart's bounds the tracking state is left as it is, and only the layer is
    // redrawn.
    if (QRectF(QPointF(0, 0), frame().size()).contains(point)) {
        qint64 index = -1;
        QZChartArea* target = areaForSubareaInsertDivisionNearPoint(point, &index);
        if (target && allowRelocationOfSeriesToNewArea(series, target, index)) {
            if (target == m_lastTargetSuperArea) {
                // Once hot, every later update stays hot and applies makeRoomForDragAreaAtIndex
                // with the current index again, so moving to another border of the same area moves
                // the gap along with it.
                if (m_lastTargetSuperAreaHitCounter++ >= kUpdatesBeforeHotBorder) {
                    m_lastTargetSuperAreaInsertIndex = index;
                    target->makeRoomForDragAreaAtIndex(index);
                    // A hot border means the drop would make a new area, so other areas go back to
                    // their places and every placeholder is hidden.
                    resetAreaPositionsExceptInSuperArea(target);
                    hidePlaceHolderButtonExceptInArea(nullptr);
                    hotBorder = true;
                }
            } else {
                // The previous area's hot index means nothing on this one.
                m_lastTargetSuperAreaHitCounter = 1;
                m_lastTargetSuperArea = target;
                m_lastTargetSuperAreaInsertIndex = -1;
            }
        } else {
            // When the pointer is not near a border that allows the drop, the count starts again
            // from zero.
            m_lastTargetSuperArea = nullptr;
            m_lastTargetSuperAreaHitCounter = 0;
            m_lastTargetSuperAreaInsertIndex = -1;
        }
        if (!hotBorder) {
            // Without a hot border, any gap is closed; only an area other than the main area and
            // the series' own area shows a placeholder, and all the others are hidden.
            resetAreaPositions();
            QPointF converted;
            QZChartArea* area = areaAndConvertedPointForViewPoint(point, &converted);
            if (area && area != this && area != draggedSeriesArea()) {
                area->showPlaceHolderButtonForSeries(series);
                m_draggingTargetDropArea = area;
            }
            hidePlaceHolderButtonExceptInArea(m_draggingTargetDropArea);
        }
    }
    // The layer is created only after the pointer moves more than kDragFeedbackStartDistance from
    // the drag start, so a very short drag shows no layer.
    if (m_dragFeedbackLayer)
        m_dragFeedbackLayer->setNeedsDisplay();
    else if (QZPointDistance(point, m_dragStartPoint) > kDragFeedbackStartDistance)
        showDragFeedbackLayer(point);
    // draggingEnteredOrUpdated answers Move whenever this is true.
    return hotBorder;
}

void QZChartMainArea::hideDragFeedback(bool removeLayer)
{
    m_lastTargetSuperArea = nullptr;
    m_lastTargetSuperAreaHitCounter = 0;
    m_lastTargetSuperAreaInsertIndex = -1;
    m_draggingTargetDropArea = nullptr;
    // Passing true removes the layer and redraws the main layer; passing false, as on a drag exit,
    // keeps the layer and redraws it without highlights.
    if (removeLayer) {
        hideDragFeedbackLayer();
        layer()->setNeedsDisplay();
    } else if (m_dragFeedbackLayer) {
        m_dragFeedbackLayer->setNeedsDisplay();
    }
    resetAreaPositions();
    hidePlaceHolderButtonExceptInArea(nullptr);
}

// The chart behind shows blurred while the layer fades in.
void QZChartMainArea::showDragFeedbackLayer(QPointF)
{
    // Only one layer exists per drag.
    if (m_dragFeedbackLayer)
        return;
    m_dragFeedbackLayer = platform::Layer::make();
    // With the anchor at the origin, a frame starting at (0, 0) with the main area's size covers
    // the whole main area.
    m_dragFeedbackLayer->setAnchorPoint(QPointF(0, 0));
    m_dragFeedbackLayer->setFrame(QRectF(QPointF(0, 0), frame().size()));
    m_dragFeedbackLayer->setDelegate(this);
    m_dragFeedbackLayer->setZPosition(kDragFeedbackZPosition);
    // Opacity is set to 0 before the timed transaction and to 1 inside it, which is what makes the
    // layer fade in over kDragFeedbackFadeDuration.
    m_dragFeedbackLayer->setOpacity(0.0);
    m_dragFeedbackLayer->setBackgroundFilters({platform::LayerFilter::gaussianBlur(kDragFeedbackBlurRadius)});
    layer()->addSublayer(m_dragFeedbackLayer);
    platform::ScopedTransaction transaction;
    platform::Transaction::setAnimationDuration(kDragFeedbackFadeDuration);
    m_dragFeedbackLayer->setOpacity(1.0);
    m_dragFeedbackLayer->setNeedsDisplay();
}

void QZChartMainArea::hideDragFeedbackLayer()
{
    if (!m_dragFeedbackLayer)
        return;
    platform::ScopedTransaction transaction(true);
    m_dragFeedbackLayer->setOpacity(0.0);
    m_dragFeedbackLayer->removeFromSuperlayer();
    // The delegate is cleared before the layer is released, so the layer no longer points to this
    // main area.
    m_dragFeedbackLayer->setDelegate(nullptr);
    m_dragFeedbackLayer.reset();
}

// Drawing

void QZChartMainArea::drawFeedbackLayerForbiddenArea(QPainter& context, const QRectF& rect) const
{
    context.fillRect(rect, QZColors::chartDragFeedbackBackgroundColor().toQColor());
}

void QZChartMainArea::drawDragFeedbackInRect(QPainter& context, const QRectF& rect)
{
    if (!m_draggedSeries)
        return;
    // The main area is the root at index 0 of 1, so the top level counts as both the left and the
    // right edge; the origin is the area that holds the dragged series now.
    drawDragFeedbackInRect(context, rect, *this, 0, 1, m_draggedSeries, areaContainingSeries(m_draggedSeries.get()));
}

void QZChartMainArea::drawDragFeedbackInRect(QPainter& context, const QRectF& rect, QZChartArea& root,
                                             qint64 rootIndex, qint64 rootCount, const SeriesRef& series,
                                             const QZChartArea* fromArea)
{
    drawDragFeedbackAreasInRect(context, rect, root, fromArea);
    drawDragFeedbackBordersInRect(context, rect, root, rootIndex, rootCount, series);
}

void QZChartMainArea::drawDragFeedbackAreasInRect(QPainter& context, const QRectF& rect, QZChartArea& root,
                                                  const QZChartArea* fromArea)
{
    // Each subarea's frame is offset by its parent's rect origin, so frames relative to the parent
    // become layer coordinates: a frame at (0, 50) inside a rect at (100, 0) is drawn at (100,
    // 50). Only leaf areas get drop feedback.
    for (const AreaRef& subarea : root.areas()) {
        const QRectF subrect = QZOffsetRect(subarea->frame(), rect.topLeft());
        if (subarea->areas().empty())
            drawDragDropFeedbackForAreaFrame(context, subrect, subarea.get() == m_draggingTargetDropArea,
                                             subarea.get() == fromArea);
        drawDragFeedbackAreasInRect(context, subrect, *subarea, fromArea);
    }
}

void QZChartMainArea::drawDragFeedbackBordersInRect(QPainter& context, const QRectF& rect, QZChartArea& root,
                                                    qint64 rootIndex, qint64 rootCount, const SeriesRef& series)
{
    const qint64 count = qint64(root.areas().size());
    if (count == 0)
        return;
    // isLeft and isRight compare the index with this root's siblings only, and they are passed on
    // to the bars drawn inside it.
    const bool isLeft = rootIndex == 0;
    const bool isRight = rootIndex == rootCount - 1;
    const bool vertical = root.splitSubareasVertically();
    const auto isHot = [&](qint64 index) {
        return &root == m_lastTargetSuperArea && index == m_lastTargetSuperAreaInsertIndex;
    };
    QRectF subrect;
    for (qint64 i = 0; i < count; ++i) {
        const AreaRef subarea = root.areas()[size_t(i)]; // drawing changes no tree, but keep it alive
        subrect = QZOffsetRect(subarea->frame(), rect.topLeft());
        // A bar before subarea i is drawn only if inserting at index i is allowed. The first bar
        // uses inset direction 1 (no shift) and the others use 0.
        if (allowRelocationOfSeriesToNewArea(series, &root, i))
            drawDragBorderFeedbackForAreaFrame(context, subrect, vertical, i == 0 ? 1 : 0, isHot(i), isLeft, isRight);
        drawDragFeedbackBordersInRect(context, subrect, *subarea, i, count, series);
    }
    // The bar after the last subarea reuses that subarea's rect moved by its own height or width
    // and is drawn with inset direction -1. In a vertical split, a last rect at y 200 with height
    // 100 moves to y 300, and the bar lands at 300 − 18 + 2 = 284, ending at 298 inside the last
    // area.
    if (allowRelocationOfSeriesToNewArea(series, &root, count)) {
        if (vertical)
            subrect.translate(0, subrect.height());
        else
            subrect.translate(subrect.width(), 0);
        drawDragBorderFeedbackForAreaFrame(context, subrect, vertical, -1, isHot(count), isLeft, isRight);
    }
}

void QZChartMainArea::drawDragDropFeedbackForAreaFrame(QPainter& context, const QRectF& frame, bool hot,
                                                       bool isOrigin) const
{
    // A hot drop area is filled completely. Otherwise only the origin area shows the cancel
    // message, and only when one is set.
    if (hot) {
        context.fillRect(frame, QZColors::chartDragFeedbackDropAreaHotFillColor().toQColor());
        return;
    }
    const QZChartPreferences& prefs = *preferences();
    if (isOrigin && !prefs.dropCancelMessage().isEmpty())
        drawChartMessage(context, prefs.dropCancelMessage(), frame, prefs.dropCancelMessageTextAttributes());
}

void QZChartMainArea::drawDragBorderFeedbackForAreaFrame(QPainter& context, const QRectF& frame,
                                                         bool splitVertically, int insetDirection, bool hot,
                                                         bool isLeft, bool isRight) const
{
    // The shift is 0, 9 or 18 for inset directions 1, 0 and -1. For example, a vertical split with
    // frame x 0, y 100 and width 400, at the left and right edge with direction 1, gives a bar at
    // (19, 102) with width 400 − 38 = 362 and height 14.
    const double left = isLeft ? kDropBorderOuterInset : 0.0;
    const double shift = (1 - insetDirection) * kDropBorderOuterInset;
    QRectF bar;
    if (splitVertically) {
        const double right = isRight ? kDropBorderOuterInset : 0.0;
        bar = QRectF(frame.x() + 10 + left, frame.y() - shift + 2, frame.width() - (left + 20 + right),
                     kDropBorderThickness);
    } else {
        bar = QRectF(frame.x() - shift + 2, frame.y() + 2, kDropBorderThickness, frame.height() - 4);
    }
    // After snapping, the bar shrinks by half a point on each side, so the 1-point stroke centred
    // on the path covers whole device pixels.
    bar = centerScanRect(bar).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(bar, kDropBorderCornerRadius, kDropBorderCornerRadius);
    // save and restore keep the antialiasing setting and the pen from carrying over into the
    // caller's painter.
    context.save();
    context.setRenderHint(QPainter::Antialiasing, true);
    context.fillPath(path, (hot ? QZColors::chartDragFeedbackDropBorderHotFillColor()
                                : QZColors::chartDragFeedbackDropBorderFillColor())
                               .toQColor());
    QPen pen((hot ? QZColors::chartDragFeedbackDropBorderHotStrokeColor()
                  : QZColors::chartDragFeedbackDropBorderStrokeColor())
                 .toQColor());
    pen.setWidthF(1.0);
    context.strokePath(path, pen);
    context.restore();
}

// Edges on whole device pixels of the chart view's window, so the 1-point stroke stays sharp.
QRectF QZChartMainArea::centerScanRect(const QRectF& rect) const
{
    const platform::Window* window = ownerWindow();
    // With no window the scale is 1, so edges round to whole points. At scale 2, 10.3 becomes
    // round(20.6) / 2 = 10.5. Width and height come from the snapped edges, not from a snapped
    // size.
    const double scale = window ? window->backingScaleFactor() : 1.0;
    const auto snap = [scale](double value) { return std::round(value * scale) / scale; };
    const double left = snap(rect.left()), top = snap(rect.top());
    return QRectF(left, top, snap(rect.right()) - left, snap(rect.bottom()) - top);
}
