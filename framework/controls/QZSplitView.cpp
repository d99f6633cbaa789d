/*
 * A split view with one collapsible pane and one permanent pane. It acts as its own platform
 * delegate and reports events to a separate m_superDelegate. The divider runs in one of three
 * modes: free between a minimum and a maximum, fixed to the collapsible pane's size, or snapping
 * between two positions A and B. Toggles move the divider by animating the registered
 * "animatedSplitFactor" property from 0 to 1 and placing the divider by interpolation. The
 * constraint callbacks stand aside while an animation runs. splitViewDidResizeSubviews tracks
 * collapsing and showing and records the last uncollapsed position.
 */
#include "framework/controls/QZSplitView.h"

#include "platform/ui/AnimationContext.h"

#include <cmath>

using platform::View;

namespace {

const QString kAnimatedSplitFactorKey = QStringLiteral("animatedSplitFactor");

} // namespace

// These empty default bodies make every notification optional for a delegate.
void QZSplitViewDelegate::splitViewAnimationCompletedWithPosition(QZSplitView&) {}
void QZSplitViewDelegate::splitViewDidHideCollapsibleView(QZSplitView&) {}
void QZSplitViewDelegate::splitViewDidShowCollapsibleView(QZSplitView&) {}
void QZSplitViewDelegate::splitViewdDidMoveDivider(QZSplitView&) {}

const platform::ActionTable& QZSplitView::staticActionTable()
{
    // The table extends the base class's table and maps the three selectors onto the toggles.
    static const platform::ActionTable table = platform::ActionTableBuilder<QZSplitView>(&SplitView::staticActionTable())
                                                   .action(QStringLiteral("toggleCollapsedView:"), &QZSplitView::toggleCollapsedView)
                                                   .action(QStringLiteral("toggleMinmaxSimple:"), &QZSplitView::toggleMinmaxSimple)
                                                   .action(QStringLiteral("toggleMinmax:"), &QZSplitView::toggleMinmax)
                                                   .build();
    return table;
}

QZSplitView::QZSplitView(const QRectF& frame) : SplitView(frame)
{
    // The view is its own delegate, so outside observers receive notifications through
    // m_superDelegate instead.
    setDelegate(this);
    // Registering a getter and a setter lets the animator drive the factor, and each step moves
    // the divider through setAnimatedSplitFactor.
    registerAnimatableProperty(kAnimatedSplitFactorKey, [this] { return m_animatedSplitFactor; },
                               [this](double factor) { setAnimatedSplitFactor(factor); });
}

View* QZSplitView::permanentView() const
{
    // The permanent pane exists only with exactly two subviews; otherwise this returns null and
    // currentPosition returns 0.
    if (subviews().size() != 2)
        return nullptr;
    // The permanent pane is whichever subview is not the collapsible one; if neither is, it is the
    // first subview.
    return subviews()[0] == m_collapsibleView.get() ? subviews()[1] : subviews()[0];
}

double QZSplitView::currentPosition() const
{
    const View* permanent = permanentView();
    return permanent ? lengthOf(permanent->frame()) : 0.0;
}

double QZSplitView::currentFixedViewSize() const
{
    if (m_twoWayFixedPosition)
        return m_twoWayFixedPositionIsMaximised ? m_minimumPosition : m_maximumPosition;
    return m_fixedViewSize;
}

bool QZSplitView::isNearerToA(double position) const
{
    // A tie goes to A.
    return std::abs(position - twoWayPositionA()) <= std::abs(position - twoWayPositionB());
}

// Divider animation ---------------------------------------------------------------------------

void QZSplitView::animatePositionChange(double from, double to, int dividerIndex)
{
    // The endpoints are stored before the factor is reset, so the reset to 0 places the divider at
    // from. If the factor is already 0, the setter returns early and the divider does not move.
    m_animatedSplitCurrent = from;
    m_animatedSplitTarget = to;
    m_animatedSplitOffset = dividerIndex;
    setAnimatedSplitFactor(0.0);
    platform::AnimationContext::runAnimationGroup([this](platform::AnimationContext& context) {
        context.setDuration(kAnimationDuration);
        context.setTimingFunction(platform::TimingFunction::linear()); // a plain animation of the factor
        // Animating the factor linearly to 1.0 moves the divider through the registered setter.
        platform::animator(*this).setValue(kAnimatedSplitFactorKey, 1.0);
    });
}

void QZSplitView::setAnimatedSplitFactor(double factor)
{
    if (factor == m_animatedSplitFactor)
        return;
    m_animatedSplitFactor = factor;
    // The position is from + (to - from) * factor. For example, going from 200 to 300, a factor of
    // 0.25 gives 225.
    setPosition(m_animatedSplitCurrent + (m_animatedSplitTarget - m_animatedSplitCurrent) * factor, m_animatedSplitOffset);
    // The delegate hears of completion only when the factor reaches exactly 1.0.
    if (m_animatedSplitFactor == 1.0)
        if (QZSplitViewDelegate* delegate = m_superDelegate.get())
            delegate->splitViewAnimationCompletedWithPosition(*this);
}

// Toggles and restoring ---------------------------------------------------------------------

void QZSplitView::toggleCollapsedView()
{
    // The default target is the full length, which leaves no room for the pane, so the pane
    // collapses.
    double target = lengthOf(frame()); // the pane collapses
    if (isCollapsibleViewCollapsed()) {
        if (m_fixedSizeCollapsibleView)
            target = lengthOf(frame()) - m_fixedViewSize - thickness();
        else if (isSet(m_lastUncollapsedPosition) && m_lastUncollapsedPosition >= m_minimumPosition)
            target = std::min(m_lastUncollapsedPosition, availableSize() - m_maximumPosition - thickness());
        else if (currentPosition() == m_maximumPosition)
            target = m_minimumPosition;
        else
            target = availableSize() - m_maximumPosition - thickness();
    }
    animatePositionChange(currentPosition(), target, 0);
}

void QZSplitView::toggleMinmaxSimple()
{
    // The position is compared exactly to m_maximumPosition; any other position goes to the
    // maximum.
    animatePositionChange(currentPosition(), currentPosition() == m_maximumPosition ? m_minimumPosition : m_maximumPosition, 0);
}

void QZSplitView::toggleMinmax()
{
    const double trailing = m_twoWayFixedPositionIsMaximised ? m_maximumPosition : m_minimumPosition;
    animatePositionChange(currentPosition(), availableSize() - trailing - thickness(), 0);
    // The flag flips after the animation starts, and the next call then uses the other bound.
    m_twoWayFixedPositionIsMaximised = !m_twoWayFixedPositionIsMaximised;
}

void QZSplitView::restorePosition(double position)
{
    // Restoring applies only in free mode.
    if (m_fixedViewSize != 0 || m_twoWayFixedPosition)
        return;
    // A position outside the allowed range is ignored, not clamped.
    if (position >= m_minimumPosition && position <= availableSize() - m_maximumPosition - thickness())
        setPosition(position, 0);
}

void QZSplitView::restorePositionToMinPosition()
{
    restorePosition(m_minimumPosition);
}

void QZSplitView::restorePositionToMaxPosition()
{
    restorePosition(availableSize() - m_maximumPosition - thickness());
}

bool QZSplitView::isHidingViewContainer(const View* view)
{
    // Null, hidden or zero-width or zero-height views all count as hiding.
    return !view || view->isHidden() || view->frame().width() == 0 || view->frame().height() == 0;
}

// Its own delegate ----------------------------------------------------------------------------

bool QZSplitView::splitViewCanCollapseSubview(platform::SplitView&, View* subview)
{
    return subview && subview == m_collapsibleView.get() && !m_twoWayFixedPosition;
}

double QZSplitView::splitViewConstrainMinCoordinate(platform::SplitView&, double proposedMinimum, int)
{
    // While animating, proposals pass through unchanged so that the animation can cross
    // constrained ranges.
    if (isAnimating())
        return proposedMinimum;
    // In fixed mode the minimum and maximum become the same coordinate, which pins the divider.
    if (m_fixedSizeCollapsibleView && m_fixedViewSize > 0)
        return std::max(proposedMinimum, availableSize() - m_fixedViewSize - thickness());
    // In two-way mode the range runs from B to A.
    if (m_twoWayFixedPosition)
        return std::max(proposedMinimum, twoWayPositionB());
    return isSet(m_minimumPosition) ? std::max(proposedMinimum, m_minimumPosition) : proposedMinimum;
}

double QZSplitView::splitViewConstrainMaxCoordinate(platform::SplitView&, double proposedMaximum, int)
{
    if (isAnimating())
        return proposedMaximum;
    if (m_fixedSizeCollapsibleView && m_fixedViewSize > 0)
        return std::min(proposedMaximum, availableSize() - m_fixedViewSize - thickness());
    if (m_twoWayFixedPosition)
        return std::min(proposedMaximum, twoWayPositionA());
    return isSet(m_maximumPosition) ? std::min(proposedMaximum, availableSize() - m_maximumPosition) : proposedMaximum;
}

double QZSplitView::splitViewConstrainSplitPosition(platform::SplitView&, double proposedPosition, int)
{
    if (isAnimating() || !m_twoWayFixedPosition)
        return proposedPosition;
    // In two-way mode a drag snaps to whichever of A and B is nearer.
    return isNearerToA(proposedPosition) ? twoWayPositionA() : twoWayPositionB();
}

bool QZSplitView::splitViewShouldHideDividerAtIndex(platform::SplitView&, int)
{
    return isCollapsibleViewCollapsed() || m_shouldNeverShowDivider;
}

bool QZSplitView::splitViewShouldAdjustSizeOfSubview(platform::SplitView&, View* subview)
{
    // In fixed-size mode every subview is resized.
    if (m_fixedSizeCollapsibleView)
        return true;
    return !m_nonAutosizingSubview || subview != m_nonAutosizingSubview.get();
}

void QZSplitView::splitViewDidResizeSubviews(platform::SplitView&)
{
    // Animation steps are not reported as divider moves.
    if (isAnimating())
        return;
    QZSplitViewDelegate* delegate = m_superDelegate.get();
    if (isCollapsibleViewCollapsed()) {
        // Each collapse is reported only once, until the pane shows again.
        if (m_wasPreviouslyCollapsed)
            return;
        if (View* permanent = permanentView())
            permanent->setFrame(bounds());
        m_wasPreviouslyCollapsed = true;
        if (delegate)
            delegate->splitViewDidHideCollapsibleView(*this);
        return;
    }
    // This position is what toggleCollapsedView later reuses.
    m_lastUncollapsedPosition = currentPosition();
    const bool wasCollapsed = m_wasPreviouslyCollapsed;
    m_wasPreviouslyCollapsed = false;
    if (wasCollapsed && delegate)
        delegate->splitViewDidShowCollapsibleView(*this);
    if (m_twoWayFixedPosition)
        m_twoWayFixedPositionIsMaximised = isNearerToA(currentPosition());
    if (delegate)
        delegate->splitViewdDidMoveDivider(*this);
}

void QZSplitView::splitViewResizeSubviewsWithOldSize(platform::SplitView& splitView, QSizeF)
{
    View* permanent = permanentView();
    View* collapsible = m_collapsibleView.get();
    // Free mode, a collapsed pane or a missing pane falls back to the default layout.
    if ((!m_fixedSizeCollapsibleView && !m_twoWayFixedPosition) || isCollapsibleViewCollapsed() || !permanent || !collapsible) {
        splitView.adjustSubviews();
        return;
    }
    // The trailing pane keeps its length while the window grows or shrinks.
    const QRectF b = bounds();
    // With a length of 800, a fixed size of 200 and a thickness of 1, the permanent pane gets 599
    // and the collapsible pane starts at 600 with size 200.
    const double length = availableSize();
    const double fixed = currentFixedViewSize();
    if (isVertical()) {
        permanent->setFrame(QRectF(b.x(), b.y(), length - fixed - thickness(), b.height()));
        collapsible->setFrame(QRectF(b.x() + length - fixed, b.y(), fixed, b.height()));
    } else {
        permanent->setFrame(QRectF(b.x(), b.y(), b.width(), length - fixed - thickness()));
        collapsible->setFrame(QRectF(b.x(), b.y() + length - fixed, b.width(), fixed));
    }
    setNeedsDisplay();
}
