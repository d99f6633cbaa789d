// Dragging the dividers of a multi-split view, their cursors and tracking areas.
#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZMultiSplitDividerView.h"
#include "framework/controls/QZMultiSplitView.h"
#include "platform/ui/Cursor.h"

#include <algorithm>
#include <cmath>

using platform::View;

namespace {

// A 1-point divider answers the mouse over 7 points.
constexpr double kDividerHitMargin = 3.0;

} // namespace

// A divider sits between sub-areas index and index + 1; it counts only when both are shown and
// both can resize.
bool QZMultiSplitView::isDividerVisibleAtIndex(int index, const Area* area) const
{
    // Valid indexes run from 0 to the sub-area count minus 2, so an area with zero or one sub-area
    // has no dividers.
    if (!area || index < 0 || index >= static_cast<int>(area->subAreas().size()) - 1)
        return false;
    const Area& before = *area->subAreas()[index];
    const Area& after = *area->subAreas()[index + 1];
    return !before.isHidden() && !after.isHidden() && before.canResize() && after.canResize();
}

// Spans the full cross length of the area before the divider and starts 3 points inside its end;
// for example, before at y 0 with height 200 and a width of 1 gives y 197 and height 7.
QRectF QZMultiSplitView::dividerRectForIndex(int index, const Area* area) const
{
    if (!isDividerVisibleAtIndex(index, area))
        return QRectF();
    const QRectF before = area->subAreas()[index]->frame();
    const double thickness = dividerWidth() + 2 * kDividerHitMargin;
    if (area->dividesVertically())
        return QRectF(before.x(), before.y() + before.height() - kDividerHitMargin, before.width(), thickness);
    return QRectF(before.x() + before.width() - kDividerHitMargin, before.y(), thickness, before.height());
}

// The divider's own area is written back to *area only when it is found in a sub-area; a hit among
// the searched area's own dividers leaves *area unchanged.
int QZMultiSplitView::dividerIndexForPoint(QPointF point, Area** area) const
{
    Area* searched = *area;
    if (!searched)
        return -1;
    const int count = static_cast<int>(searched->subAreas().size());
    for (int index = 0; index < count - 1; ++index)
        if (isDividerVisibleAtIndex(index, searched) && dividerRectForIndex(index, searched).contains(point))
            return index;
    // Each sub-area is searched in turn, its own dividers first, so the first match in this
    // depth-first order wins.
    for (const Area::Ref& sub : searched->subAreas()) {
        Area* found = sub.get();
        if (const int index = dividerIndexForPoint(point, &found); index >= 0) {
            *area = found;
            return index;
        }
    }
    return -1;
}

// A maximum size of 0 means no maximum. Towards lower needs the area before to be above its
// minimum and the one after to be below its maximum; towards higher is the reverse.
unsigned QZMultiSplitView::possibleResizeDirectionsAtDeviderIndex(int index, const Area* area) const
{
    if (!area || index < 0 || index >= static_cast<int>(area->subAreas().size()) - 1)
        return 0;
    const Area& before = *area->subAreas()[index];
    const Area& after = *area->subAreas()[index + 1];
    const double beforeLength = before.sizeInArea(*area);
    const double afterLength = after.sizeInArea(*area);
    unsigned directions = 0;
    if (beforeLength > before.minimumSize() && (after.maximumSize() == 0 || after.maximumSize() > afterLength))
        directions |= ResizeTowardsLower;
    if ((before.maximumSize() == 0 || before.maximumSize() > beforeLength) && afterLength > after.minimumSize())
        directions |= ResizeTowardsHigher;
    return directions;
}

// Uses the same index range as the visibility check, but neighbours that are hidden or cannot
// resize are not refused here.
QPointF QZMultiSplitView::resizeDividerAtIndex(int index, Area* area, QPointF from, QPointF to)
{
    if (!area || index < 0 || index >= static_cast<int>(area->subAreas().size()) - 1)
        return from;
    const bool vertical = area->dividesVertically();
    Area& before = *area->subAreas()[index];
    Area& after = *area->subAreas()[index + 1];
    const double beforeLength = before.sizeInArea(*area);
    const double afterLength = after.sizeInArea(*area);
    // Only the travel along the area's axis counts; the cross component of the points is ignored.
    double delta = vertical ? to.y() - from.y() : to.x() - from.x();
    // Example: before 300 with minimum 100 and after 200 with minimum 150: a delta of +80 is cut
    // to 50, so before becomes 350 and after 150.
    if (delta > 0) {
        delta = std::min(delta, std::max(0.0, afterLength - after.minimumSize()));
        if (before.maximumSize() > 0)
            delta = std::min(delta, std::max(0.0, before.maximumSize() - beforeLength));
    } else if (delta < 0) {
        double shrink = std::min(-delta, std::max(0.0, beforeLength - before.minimumSize()));
        if (after.maximumSize() > 0)
            shrink = std::min(shrink, std::max(0.0, after.maximumSize() - afterLength));
        delta = -shrink;
    }
    if (delta == 0)
        return from;
    // Rounded after clamping, so the frames move in whole points.
    delta = std::round(delta);
    QRectF beforeFrame = before.frame(), afterFrame = after.frame();
    if (vertical) {
        beforeFrame.setHeight(beforeLength + delta);
        // The area after moves by delta and shrinks by it, so its far edge stays where it was.
        afterFrame = QRectF(afterFrame.x(), afterFrame.y() + delta, afterFrame.width(), afterLength - delta);
    } else {
        beforeFrame.setWidth(beforeLength + delta);
        afterFrame = QRectF(afterFrame.x() + delta, afterFrame.y(), afterLength - delta, afterFrame.height());
    }
    before.setFrame(beforeFrame);
    after.setFrame(afterFrame);
    // Areas that prefer a fixed size take the dragged length, truncated, as their preferred size
    // before the area's space is redistributed.
    for (Area* dragged : {&before, &after})
        if (dragged->prefersFixedSize())
            dragged->setPreferredSize(std::trunc(dragged->sizeInArea(*area)));
    m_sizing.redistributeSpaceInArea(*area);
    updateViewFramesInArea(area);
    setNeedsDisplay();
    // Tells the caller how far the divider really moved, which may be less than the mouse did.
    return vertical ? QPointF(from.x(), from.y() + delta) : QPointF(from.x() + delta, from.y());
}

bool QZMultiSplitView::setCursorForPoint(QPointF point)
{
    Area* area = m_root.get();
    const int index = dividerIndexForPoint(point, &area);
    if (index < 0)
        return false;
    const unsigned directions = possibleResizeDirectionsAtDeviderIndex(index, area);
    const bool vertical = area->dividesVertically();
    const bool lower = directions & ResizeTowardsLower, higher = directions & ResizeTowardsHigher;
    // Both directions give a two-way cursor and one direction gives a one-way cursor; a divider
    // that can move neither way leaves the cursor alone and answers false.
    if (lower && higher)
        (vertical ? platform::Cursor::resizeUpDown() : platform::Cursor::resizeLeftRight()).set();
    else if (lower)
        (vertical ? platform::Cursor::resizeDown() : platform::Cursor::resizeLeft()).set();
    else if (higher)
        (vertical ? platform::Cursor::resizeUp() : platform::Cursor::resizeRight()).set();
    else
        return false;
    return true;
}

bool QZMultiSplitView::setCursorForEvent(const platform::Event& event)
{
    return setCursorForPoint(localPoint(event));
}

QPointF QZMultiSplitView::localPoint(const platform::Event& event) const
{
    // The event's window location in this view's coordinates.
    return convertPointFromView(event.locationInWindow(), nullptr);
}

View* QZMultiSplitView::hitTest(QPointF point)
{
    if (isHidden())
        return nullptr;
    const QPointF local = convertPointFromView(point, superview());
    Area* area = m_root.get();
    // A point over an interactive divider goes to this view even when a subview lies beneath it,
    // so the drag starts here.
    if (bounds().contains(local) && dividerIndexForPoint(local, &area) >= 0)
        return this;
    View* hit = View::hitTest(point);
    // Hits on divider views are also taken by this view.
    return dynamic_cast<QZMultiSplitDividerView*>(hit) ? this : hit;
}

void QZMultiSplitView::mouseDown(const platform::Event& event)
{
    Area* area = m_root.get();
    const int index = dividerIndexForPoint(localPoint(event), &area);
    if (index < 0)
        return;
    // The drag keeps this area and index until mouseUp; mouseDragged and mouseUp do nothing while
    // the index is -1.
    m_draggingDividerArea = area;
    m_draggingDividerIndex = index;
}

void QZMultiSplitView::mouseDragged(const platform::Event& event)
{
    if (m_draggingDividerIndex < 0)
        return;
    Area* area = m_draggingDividerArea;
    const QPointF mouse = localPoint(event);
    // Each event measures from the divider's current centre, rounded, so the divider follows the
    // mouse's position rather than adding up increments.
    const QPointF centre = QZRoundPoint(QZRectCenter(dividerRectForIndex(m_draggingDividerIndex, area)));
    // From the divider's centre along the axis, from the mouse across it.
    const QPointF from = area->dividesVertically() ? QPointF(mouse.x(), centre.y()) : QPointF(centre.x(), mouse.y());
    resizeDividerAtIndex(m_draggingDividerIndex, area, from, mouse);
    setNeedsDisplay();
    // The cursor is chosen from the divider's new place, since the mouse may have gone past a
    // limit.
    setCursorForPoint(QZRoundPoint(QZRectCenter(dividerRectForIndex(m_draggingDividerIndex, area))));
}

void QZMultiSplitView::mouseUp(const platform::Event& event)
{
    if (m_draggingDividerIndex < 0)
        return;
    Area* area = m_draggingDividerArea;
    // Cleared before the tracking areas are rebuilt and the cursor is chosen, so the drag no
    // longer holds the cursor.
    m_draggingDividerArea = nullptr;
    m_draggingDividerIndex = -1;
    updateTrackingAreas();
    // The rebuilt areas report nothing for where the mouse already is.
    if (!setCursorForEvent(event))
        platform::Cursor::arrow().set();
    // The delegate gets the area whose sub-areas the divider separates, not one of the two
    // sub-areas.
    if (QZMultiSplitViewDelegate* delegate = m_delegate.get())
        delegate->multiSplitViewDidResizeArea(*this, area);
}

void QZMultiSplitView::mouseMoved(const platform::Event& event)
{
    setCursorForEvent(event);
}

void QZMultiSplitView::cursorUpdate(const platform::Event& event)
{
    // During a drag the resize cursor stays even when the mouse has left the divider.
    if (!setCursorForEvent(event) && m_draggingDividerIndex < 0)
        View::cursorUpdate(event);
}

void QZMultiSplitView::mouseEntered(const platform::Event&) {}

void QZMultiSplitView::mouseExited(const platform::Event&)
{
    // Leaving a divider's area gives the arrow back (the window keeps whatever was set last).
    if (m_draggingDividerIndex < 0)
        platform::Cursor::arrow().set();
}

void QZMultiSplitView::updateTrackingAreas()
{
    // The rectangles are taken at this moment, so they stay where they were until the next call.
    for (const auto& area : m_dividerTrackingAreas)
        removeTrackingArea(area.get());
    m_dividerTrackingAreas.clear();
    const platform::TrackingAreaOptions options = platform::TrackingMouseEnteredAndExited | platform::TrackingCursorUpdate
                                                  | platform::TrackingActiveInKeyWindow | platform::TrackingActiveInActiveApp;
    // Held in a std::function so the lambda can call itself on each sub-area; each interactive
    // divider of each area gets one tracking area owned by this view.
    const std::function<void(const Area&)> addDividers = [&](const Area& area) {
        for (int index = 0; index + 1 < static_cast<int>(area.subAreas().size()); ++index) {
            if (!isDividerVisibleAtIndex(index, &area))
                continue;
            auto tracking = platform::TrackingArea::make(dividerRectForIndex(index, &area), options, this);
            addTrackingArea(tracking);
            m_dividerTrackingAreas.push_back(std::move(tracking));
        }
        for (const Area::Ref& sub : area.subAreas())
            addDividers(*sub);
    };
    addDividers(*m_root);
}
