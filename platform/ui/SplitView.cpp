/*
 * Lays out a SplitView's subviews as panes along one axis, side by side when vertical and stacked
 * otherwise, with a divider between neighbours. Pane frames are the only stored geometry: a
 * divider's position is read back from the end of the pane before it. Every change builds a vector
 * of lengths that layoutPanes turns into frames. A delegate can allow collapsing, constrain or
 * hide dividers, and take over resizing, while SplitViewDelegate's own methods change nothing.
 * Mouse handling finds the divider under the point and drags it through setPosition, and
 * resetCursorRects puts resize cursors over movable dividers.
 */
#include "platform/ui/SplitView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A thin divider takes the mouse a little beyond its sides.
constexpr double kDividerGrabMargin = 2.0;

} // namespace

// Default delegate answers: no pane collapses, proposed coordinates pass unchanged, no divider is
// hidden, every pane may be adjusted, and resizing falls back to adjustSubviews.
bool SplitViewDelegate::splitViewCanCollapseSubview(SplitView&, View*)
{
    return false;
}

double SplitViewDelegate::splitViewConstrainMinCoordinate(SplitView&, double proposedMinimum, int)
{
    return proposedMinimum;
}

double SplitViewDelegate::splitViewConstrainMaxCoordinate(SplitView&, double proposedMaximum, int)
{
    return proposedMaximum;
}

double SplitViewDelegate::splitViewConstrainSplitPosition(SplitView&, double proposedPosition, int)
{
    return proposedPosition;
}

bool SplitViewDelegate::splitViewShouldHideDividerAtIndex(SplitView&, int)
{
    return false;
}

void SplitViewDelegate::splitViewResizeSubviewsWithOldSize(SplitView& splitView, QSizeF)
{
    splitView.adjustSubviews();
}

bool SplitViewDelegate::splitViewShouldAdjustSizeOfSubview(SplitView&, View*)
{
    return true;
}

void SplitViewDelegate::splitViewDidResizeSubviews(SplitView&) {}

SplitView::SplitView(const QRectF& frame) : View(frame), m_dividerColor(SystemColors::grid()) {}

void SplitView::setVertical(bool vertical)
{
    if (m_vertical == vertical)
        return;
    m_vertical = vertical;
    adjustSubviews();
}

void SplitView::setDividerThickness(double thickness)
{
    m_dividerThickness = std::max(0.0, thickness);
    adjustSubviews();
}

void SplitView::setDividerColor(const Color& color)
{
    m_dividerColor = color;
    setNeedsDisplay();
}

bool SplitView::isSubviewCollapsed(const View* subview) const
{
    // Only a hidden direct subview counts as collapsed.
    return subview && subview->superview() == this && subview->isHidden();
}

double SplitView::effectiveDividerThickness(int dividerIndex)
{
    SplitViewDelegate* delegate = m_delegate.get();
    // A divider the delegate hides takes no space in layout, drawing or hit testing.
    return delegate && delegate->splitViewShouldHideDividerAtIndex(*this, dividerIndex) ? 0.0 : m_dividerThickness;
}

double SplitView::positionOfDividerAtIndex(int dividerIndex) const
{
    // Valid indexes run from 0 to paneCount() - 2; any other index gives 0.
    if (dividerIndex < 0 || dividerIndex >= paneCount() - 1)
        return 0.0;
    const QRectF pane = subviews()[dividerIndex]->frame();
    return m_vertical ? pane.x() + pane.width() : pane.y() + pane.height();
}

QRectF SplitView::dividerRect(int dividerIndex)
{
    const double position = positionOfDividerAtIndex(dividerIndex);
    const double thickness = effectiveDividerThickness(dividerIndex);
    const QRectF b = bounds();
    return m_vertical ? QRectF(position, b.y(), thickness, b.height()) : QRectF(b.x(), position, b.width(), thickness);
}

bool SplitView::canCollapse(View* pane)
{
    SplitViewDelegate* delegate = m_delegate.get();
    return delegate && delegate->splitViewCanCollapseSubview(*this, pane);
}

// Places panes end to end from the leading edge of bounds, hidden ones at length 0 and negative
// lengths at 0, with a divider after each but the last. Example: vertical, bounds starting at x 0,
// lengths {100, 200}, thickness 1 give x 0 width 100 and x 101 width 200. Extra lengths are
// ignored.
void SplitView::layoutPanes(const std::vector<double>& lengths)
{
    const QRectF b = bounds();
    double offset = m_vertical ? b.x() : b.y();
    const int count = paneCount();
    for (int i = 0; i < count && i < static_cast<int>(lengths.size()); ++i) {
        View* pane = subviews()[i];
        const double length = pane->isHidden() ? 0.0 : std::max(0.0, lengths[i]);
        pane->setFrame(m_vertical ? QRectF(offset, b.y(), length, b.height()) : QRectF(b.x(), offset, b.width(), length));
        offset += length;
        if (i < count - 1)
            offset += effectiveDividerThickness(i);
    }
    setNeedsDisplay();
    // Dividers may have moved, so the window rebuilds this view's cursor rects.
    if (Window* w = window())
        w->invalidateCursorRectsForView(this);
}

// Spreads the difference between the available length (bounds minus dividers) and the panes'
// current total over the adjustable panes, in proportion to their lengths. Adjustable means
// visible and allowed by the delegate, or every visible pane if the delegate allows none.
void SplitView::adjustSubviews()
{
    const int count = paneCount();
    if (count == 0)
        return;
    double available = lengthOf(bounds());
    for (int i = 0; i < count - 1; ++i)
        available -= effectiveDividerThickness(i);
    std::vector<double> lengths;
    std::vector<int> adjustable;
    double used = 0.0;
    SplitViewDelegate* delegate = m_delegate.get();
    for (int i = 0; i < count; ++i) {
        View* pane = subviews()[i];
        lengths.push_back(pane->isHidden() ? 0.0 : lengthOf(pane->frame()));
        used += lengths.back();
        if (!pane->isHidden() && (!delegate || delegate->splitViewShouldAdjustSizeOfSubview(*this, pane)))
            adjustable.push_back(i);
    }
    if (adjustable.empty())
        for (int i = 0; i < count; ++i)
            if (!subviews()[i]->isHidden())
                adjustable.push_back(i);
    if (adjustable.empty())
        return;
    double adjustableLength = 0.0;
    for (int i : adjustable)
        adjustableLength += lengths[i];
    // Whole points, the rounding going to the last adjustable pane.
    const double change = available - used;
    double given = 0.0;
    for (size_t k = 0; k + 1 < adjustable.size(); ++k) {
        const int i = adjustable[k];
        // When every adjustable pane has length 0, the shares are equal.
        const double share = adjustableLength > 0 ? lengths[i] / adjustableLength : 1.0 / adjustable.size();
        // Example: available 400, panes 100 and 200, so change 100: the first gets floor(33.3) =
        // 33 (to 133), and the last gets 67 (to 267). A negative change floors away from zero
        // (-33.3 becomes -34).
        const double part = std::floor(change * share);
        lengths[i] += part;
        given += part;
    }
    lengths[adjustable.back()] += change - given;
    layoutPanes(lengths);
}

void SplitView::setPosition(double position, int dividerIndex)
{
    if (dividerIndex < 0 || dividerIndex >= paneCount() - 1)
        return;
    applyPosition(position, dividerIndex);
    didResizeSubviews();
}

void SplitView::dividerLimits(int dividerIndex, double* start, double* end) const
{
    // The divider moves within the span from the start of the pane before it to the end of the
    // pane after it.
    const QRectF before = subviews()[dividerIndex]->frame();
    const QRectF after = subviews()[dividerIndex + 1]->frame();
    *start = m_vertical ? before.x() : before.y();
    *end = m_vertical ? after.x() + after.width() : after.y() + after.height();
}

void SplitView::constrainedRange(int dividerIndex, double* minimum, double* maximum)
{
    double start, end;
    dividerLimits(dividerIndex, &start, &end);
    *minimum = start;
    *maximum = end - m_dividerThickness;
    if (SplitViewDelegate* delegate = m_delegate.get()) {
        *minimum = delegate->splitViewConstrainMinCoordinate(*this, *minimum, dividerIndex);
        *maximum = delegate->splitViewConstrainMaxCoordinate(*this, *maximum, dividerIndex);
    }
}

void SplitView::applyPosition(double position, int dividerIndex)
{
    View* before = subviews()[dividerIndex];
    View* after = subviews()[dividerIndex + 1];
    double start, end;
    dividerLimits(dividerIndex, &start, &end);
    position = std::round(position); // dividers sit on whole points
    std::vector<double> lengths;
    for (View* pane : subviews())
        lengths.push_back(pane->isHidden() ? 0.0 : lengthOf(pane->frame()));
    // Collapse is tested before the delegate's limits are applied, so those limits don't stop a
    // collapse. Example: span 0..301 with thickness 1: position 300 with a collapsible after-pane
    // hides it and gives the before-pane 300.
    if (position >= end - m_dividerThickness && canCollapse(after)) {
        after->setHidden(true);
        before->setHidden(false);
        lengths[dividerIndex] = end - start - effectiveDividerThickness(dividerIndex);
        lengths[dividerIndex + 1] = 0.0;
    } else if (position <= start && canCollapse(before)) {
        before->setHidden(true);
        after->setHidden(false);
        lengths[dividerIndex] = 0.0;
        lengths[dividerIndex + 1] = end - start - effectiveDividerThickness(dividerIndex);
    } else {
        double minimum, maximum;
        constrainedRange(dividerIndex, &minimum, &maximum);
        position = std::min(std::max(position, minimum), maximum);
        before->setHidden(false);
        after->setHidden(false);
        // Only the two panes beside the divider change; position 150 in 0..301 gives 150 and 301 -
        // 150 - 1 = 150.
        lengths[dividerIndex] = position - start;
        lengths[dividerIndex + 1] = end - position - effectiveDividerThickness(dividerIndex);
    }
    layoutPanes(lengths);
}

void SplitView::resizeSubviewsWithOldSize(QSizeF oldSize)
{
    // The delegate may replace the default adjustment; both paths end by notifying that the
    // subviews were resized.
    if (SplitViewDelegate* delegate = m_delegate.get())
        delegate->splitViewResizeSubviewsWithOldSize(*this, oldSize);
    else
        adjustSubviews();
    didResizeSubviews();
}

void SplitView::didResizeSubviews()
{
    if (SplitViewDelegate* delegate = m_delegate.get())
        delegate->splitViewDidResizeSubviews(*this);
    NotificationCenter::defaultCenter().post(SplitViewDidResizeSubviewsNotification, this);
}

void SplitView::drawRect(QPainter& painter, const QRectF&)
{
    for (int i = 0; i < paneCount() - 1; ++i)
        if (const QRectF rect = dividerRect(i); lengthOf(rect) > 0)
            painter.fillRect(rect, m_dividerColor.toQColor());
}

bool SplitView::isDividerMovable(int dividerIndex)
{
    // A divider is movable only when it has thickness and its constrained range is not empty.
    if (effectiveDividerThickness(dividerIndex) <= 0)
        return false;
    double minimum, maximum;
    constrainedRange(dividerIndex, &minimum, &maximum);
    return maximum > minimum;
}

int SplitView::dividerIndexAtPoint(QPointF point)
{
    for (int i = 0; i < paneCount() - 1; ++i) {
        QRectF band = dividerRect(i);
        if (lengthOf(band) <= 0)
            continue;
        // Widens the band across the axis only, so a 1-point divider takes the mouse over 5
        // points.
        band = m_vertical ? band.adjusted(-kDividerGrabMargin, 0, kDividerGrabMargin, 0)
                          : band.adjusted(0, -kDividerGrabMargin, 0, kDividerGrabMargin);
        if (band.contains(point))
            return i;
    }
    return -1;
}

View* SplitView::hitTest(QPointF point)
{
    if (isHidden())
        return nullptr;
    // The point arrives in the superview's coordinates; over a divider the split view takes the
    // hit itself, so mouseDown reaches it rather than a pane.
    const QPointF local = convertPointFromView(point, superview());
    if (bounds().contains(local) && dividerIndexAtPoint(local) >= 0)
        return this;
    return View::hitTest(point);
}

void SplitView::mouseDown(const Event& event)
{
    const QPointF point = convertPointFromView(event.locationInWindow(), nullptr);
    const int index = dividerIndexAtPoint(point);
    if (index < 0 || !isDividerMovable(index)) {
        View::mouseDown(event);
        return;
    }
    m_draggedDivider = index;
    // Keeps the divider from jumping to the mouse: pressed 2 points past the divider, each drag
    // subtracts those 2.
    m_grabOffset = (m_vertical ? point.x() : point.y()) - positionOfDividerAtIndex(index);
}

void SplitView::mouseDragged(const Event& event)
{
    if (m_draggedDivider < 0) {
        View::mouseDragged(event);
        return;
    }
    const QPointF point = convertPointFromView(event.locationInWindow(), nullptr);
    double position = (m_vertical ? point.x() : point.y()) - m_grabOffset;
    if (SplitViewDelegate* delegate = m_delegate.get())
        position = delegate->splitViewConstrainSplitPosition(*this, position, m_draggedDivider);
    setPosition(position, m_draggedDivider);
}

void SplitView::mouseUp(const Event& event)
{
    if (m_draggedDivider < 0) {
        View::mouseUp(event);
        return;
    }
    m_draggedDivider = -1;
}

void SplitView::resetCursorRects()
{
    for (int i = 0; i < paneCount() - 1; ++i) {
        if (!isDividerMovable(i))
            continue;
        const QRectF rect = dividerRect(i);
        // Uses the same widened bands as dividerIndexAtPoint, so the cursor matches where a press
        // grabs.
        addCursorRect(m_vertical ? rect.adjusted(-kDividerGrabMargin, 0, kDividerGrabMargin, 0)
                                 : rect.adjusted(0, -kDividerGrabMargin, 0, kDividerGrabMargin),
                      m_vertical ? Cursor::resizeLeftRight() : Cursor::resizeUpDown());
    }
}

} // namespace platform
