#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

// The desktop platform's split view. It lives with the controls until the platform's own view
// layer takes it; nothing here depends on the controls around it.
namespace platform {

class SplitView;

// Posted with the split view as object after its panes changed.
inline const QString SplitViewDidResizeSubviewsNotification = QStringLiteral("SplitViewDidResizeSubviewsNotification");

// What a split view asks and tells its delegate; the defaults leave everything to the split view.
// Coordinates are positions along the split axis: a divider's position is where the pane before
// it ends.
class SplitViewDelegate : public virtual Weakable {
public:
    virtual bool splitViewCanCollapseSubview(SplitView& splitView, View* subview);
    // The lowest and highest positions the divider may take, given the split view's own limits.
    virtual double splitViewConstrainMinCoordinate(SplitView& splitView, double proposedMinimum, int dividerIndex);
    virtual double splitViewConstrainMaxCoordinate(SplitView& splitView, double proposedMaximum, int dividerIndex);
    // Where a dragged divider goes for a position the mouse proposes.
    virtual double splitViewConstrainSplitPosition(SplitView& splitView, double proposedPosition, int dividerIndex);
    virtual bool splitViewShouldHideDividerAtIndex(SplitView& splitView, int dividerIndex);
    // Lays the panes out after the split view changed size; the default is adjustSubviews.
    virtual void splitViewResizeSubviewsWithOldSize(SplitView& splitView, QSizeF oldSize);
    // Whether adjustSubviews may change this pane's length.
    virtual bool splitViewShouldAdjustSizeOfSubview(SplitView& splitView, View* subview);
    virtual void splitViewDidResizeSubviews(SplitView& splitView);
};

// Panes side by side (vertical dividers) or stacked from the top down (horizontal dividers),
// separated by dividers that the user drags. A pane that the delegate lets collapse is hidden
// with no length when a divider reaches its far side. The view is flipped: positions grow from
// the left or from the top.
class SplitView : public View {
public:
    explicit SplitView(const QRectF& frame = QRectF());

    bool isFlipped() const override { return true; }
    // True: panes side by side.
    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);
    double dividerThickness() const { return m_dividerThickness; }
    void setDividerThickness(double thickness);
    Color dividerColor() const { return m_dividerColor; }
    void setDividerColor(const Color& color);
    SplitViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(SplitViewDelegate* delegate) { m_delegate = delegate; }

    // The panes are the subviews, in order.
    int paneCount() const { return static_cast<int>(subviews().size()); }
    // Moves a divider, rounded to whole points, within the delegate's limits; a position that leaves no room for a pane
    // that may collapse collapses it, one that gives a collapsed pane room shows it again.
    void setPosition(double position, int dividerIndex);
    double positionOfDividerAtIndex(int dividerIndex) const;
    // Fills the bounds: the panes that may be adjusted share the change of length by their
    // lengths.
    void adjustSubviews();
    bool isSubviewCollapsed(const View* subview) const;
    // The divider's thickness, or 0 while the delegate hides it.
    double effectiveDividerThickness(int dividerIndex);
    QRectF dividerRect(int dividerIndex);
    // The axis length of a pane, or of the bounds.
    double lengthOf(const QRectF& rect) const { return m_vertical ? rect.width() : rect.height(); }

    void resizeSubviewsWithOldSize(QSizeF oldSize) override;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    View* hitTest(QPointF point) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void resetCursorRects() override;

protected:
    // Sets the panes' lengths along the axis and places them one after the other.
    void layoutPanes(const std::vector<double>& lengths);
    void didResizeSubviews();

private:
    int dividerIndexAtPoint(QPointF point);
    bool canCollapse(View* pane);
    // Where the pane before the divider starts and the pane after it ends.
    void dividerLimits(int dividerIndex, double* start, double* end) const;
    // The positions the delegate allows.
    void constrainedRange(int dividerIndex, double* minimum, double* maximum);
    bool isDividerMovable(int dividerIndex);
    void applyPosition(double position, int dividerIndex);

    bool m_vertical = true;
    double m_dividerThickness = 1.0;
    Color m_dividerColor;
    WeakPtr<SplitViewDelegate> m_delegate;
    int m_draggedDivider = -1;
    double m_grabOffset = 0.0;
};

} // namespace platform
