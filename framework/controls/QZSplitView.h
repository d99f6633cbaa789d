#pragma once

#include "platform/ui/SplitView.h"

class QZSplitView;

// Optional messages to the delegate connected to a QZSplitView; each does nothing by default.
class QZSplitViewDelegate : public virtual platform::Weakable {
public:
    virtual void splitViewAnimationCompletedWithPosition(QZSplitView& splitView);
    virtual void splitViewDidHideCollapsibleView(QZSplitView& splitView);
    virtual void splitViewDidShowCollapsibleView(QZSplitView& splitView);
    virtual void splitViewdDidMoveDivider(QZSplitView& splitView);
};

// A two-pane split view that is its own delegate and adds: a collapsible trailing pane with an
// animated collapse and expand, an optional fixed length for that pane (its divider then does
// not move), an optional two-way divider with exactly two positions (the trailing pane
// minimumPosition or maximumPosition long), limits on the divider's position and restoring a
// saved position. A position is the divider's coordinate along the axis, the length of the
// permanent (leading) pane; kQZSplitViewUnsetPosition marks a limit that is not set.
class QZSplitView : public platform::SplitView, public platform::SplitViewDelegate {
    PLATFORM_ACTION_TABLE
public:
    static constexpr double kQZSplitViewUnsetPosition = -100.0;
    static constexpr double kAnimationDuration = 0.2;

    explicit QZSplitView(const QRectF& frame = QRectF());

    // The delegate that hears of collapsing, showing, moves and ends of animations.
    QZSplitViewDelegate* superDelegate() const { return m_superDelegate.get(); }
    void setSuperDelegate(QZSplitViewDelegate* delegate) { m_superDelegate = delegate; }

    platform::View* collapsibleView() const { return m_collapsibleView.get(); }
    void setCollapsibleView(platform::View* view) { m_collapsibleView = view; }
    bool fixedSizeCollapsibleView() const { return m_fixedSizeCollapsibleView; }
    void setFixedSizeCollapsibleView(bool fixed) { m_fixedSizeCollapsibleView = fixed; }
    double fixedViewSize() const { return m_fixedViewSize; }
    void setFixedViewSize(double size) { m_fixedViewSize = size; }
    bool twoWayFixedPosition() const { return m_twoWayFixedPosition; }
    void setTwoWayFixedPosition(bool twoWay) { m_twoWayFixedPosition = twoWay; }
    // In two-way mode: the permanent pane has its larger length.
    bool twoWayFixedPositionIsMaximised() const { return m_twoWayFixedPositionIsMaximised; }
    void setTwoWayFixedPositionIsMaximised(bool maximised) { m_twoWayFixedPositionIsMaximised = maximised; }
    double minimumPosition() const { return m_minimumPosition; }
    void setMinimumPosition(double position) { m_minimumPosition = position; }
    double maximumPosition() const { return m_maximumPosition; }
    void setMaximumPosition(double position) { m_maximumPosition = position; }
    double lastUncollapsedPosition() const { return m_lastUncollapsedPosition; }
    bool shouldNeverShowDivider() const { return m_shouldNeverShowDivider; }
    void setShouldNeverShowDivider(bool never) { m_shouldNeverShowDivider = never; }
    platform::View* nonAutosizingSubview() const { return m_nonAutosizingSubview.get(); }
    void setNonAutosizingSubview(platform::View* view) { m_nonAutosizingSubview = view; }

    // With exactly two panes, the one that is not collapsible; else null.
    platform::View* permanentView() const;
    double currentPosition() const;
    double availableSize() const { return lengthOf(bounds()); }
    double currentFixedViewSize() const;

    // The divider animation: 0.2 s, the factor going from 0 to 1.
    double animatedSplitFactor() const { return m_animatedSplitFactor; }
    void setAnimatedSplitFactor(double factor);
    bool isAnimating() const { return m_animatedSplitFactor < 1.0; }
    void animatePositionChange(double from, double to, int dividerIndex);

    // Animated.
    void toggleCollapsedView();
    void toggleMinmaxSimple();
    void toggleMinmax();
    // At once; ignored with a fixed pane, in two-way mode or outside the limits.
    void restorePosition(double position);
    void restorePositionToMinPosition();
    void restorePositionToMaxPosition();
    static bool isHidingViewContainer(const platform::View* view);

    // Its own delegate.
    bool splitViewCanCollapseSubview(platform::SplitView& splitView, platform::View* subview) override;
    double splitViewConstrainMinCoordinate(platform::SplitView& splitView, double proposedMinimum, int dividerIndex) override;
    double splitViewConstrainMaxCoordinate(platform::SplitView& splitView, double proposedMaximum, int dividerIndex) override;
    double splitViewConstrainSplitPosition(platform::SplitView& splitView, double proposedPosition, int dividerIndex) override;
    bool splitViewShouldHideDividerAtIndex(platform::SplitView& splitView, int dividerIndex) override;
    void splitViewDidResizeSubviews(platform::SplitView& splitView) override;
    void splitViewResizeSubviewsWithOldSize(platform::SplitView& splitView, QSizeF oldSize) override;
    bool splitViewShouldAdjustSizeOfSubview(platform::SplitView& splitView, platform::View* subview) override;

private:
    bool isSet(double position) const { return position != kQZSplitViewUnsetPosition; }
    bool isCollapsibleViewCollapsed() const { return isSubviewCollapsed(m_collapsibleView.get()); }
    double thickness() const { return dividerThickness(); }
    // The two positions of a two-way divider: the trailing pane minimumPosition long (A) or
    // maximumPosition long (B).
    double twoWayPositionA() const { return availableSize() - m_minimumPosition - thickness(); }
    double twoWayPositionB() const { return availableSize() - m_maximumPosition - thickness(); }
    bool isNearerToA(double position) const;

    platform::WeakPtr<QZSplitViewDelegate> m_superDelegate;
    platform::WeakPtr<platform::View> m_collapsibleView;
    platform::WeakPtr<platform::View> m_nonAutosizingSubview;
    bool m_fixedSizeCollapsibleView = false;
    double m_fixedViewSize = 0.0;
    bool m_twoWayFixedPosition = false;
    bool m_twoWayFixedPositionIsMaximised = false;
    double m_minimumPosition = kQZSplitViewUnsetPosition;
    double m_maximumPosition = kQZSplitViewUnsetPosition;
    double m_lastUncollapsedPosition = kQZSplitViewUnsetPosition;
    bool m_shouldNeverShowDivider = false;
    double m_animatedSplitFactor = 1.0;
    double m_animatedSplitCurrent = 0.0;
    double m_animatedSplitTarget = 0.0;
    int m_animatedSplitOffset = 0;
    bool m_wasPreviouslyCollapsed = false;
};
