#pragma once

#include "framework/controls/QZMultiSplitLayoutArea.h"
#include "framework/controls/QZMultiSplitSizing.h"
#include "framework/controls/QZValueAnimation.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"

#include <QStringList>
#include <functional>
#include <memory>

class QZMultiSplitView;

// Marks of the entries of a view switch's animation.
inline const QString kQZMultiSplitViewIsOrderInAnimation = QStringLiteral("kQZMultiSplitViewIsOrderInAnimation");
inline const QString kQZMultiSplitViewIsOrderOutAnimation = QStringLiteral("kQZMultiSplitViewIsOrderOutAnimation");

// Told of view switches and divider drags; the window controllers save the layout here.
class QZMultiSplitViewDelegate : public virtual platform::Weakable {
public:
    // After an animated switch has finished.
    virtual void multiSplitViewDidOrderInView(QZMultiSplitView& view, platform::View* orderedIn,
                                              platform::View* orderedOut) = 0;
    // After a drag of the divider that follows `area` has ended.
    virtual void multiSplitViewDidResizeArea(QZMultiSplitView& view, QZMultiSplitLayoutArea* area) = 0;
};

// Answered by views that want to know when they are about to slide into an area or when their
// area is about to be revealed.
class QZSplitAreaAppearing {
public:
    virtual ~QZSplitAreaAppearing() = default;
    virtual void viewWillAppearInSplitArea(QZMultiSplitLayoutArea* area) = 0;
};

// Shows a tree of areas: places each leaf area's active view (in a clip view), draws the dividers
// between siblings and lets the user drag them within the areas' limits, slides one view of an
// area out and another in, and hides or reveals whole areas with an animated change of their
// length. The root area is unnamed and always spans the bounds; the main, summary and equipment
// windows are laid out by one each.
class QZMultiSplitView : public platform::View, public QZValueAnimationDelegate, public platform::AnimationDelegate {
public:
    using Area = QZMultiSplitLayoutArea;
    using Completion = std::function<void()>;

    explicit QZMultiSplitView(const QRectF& frame = QRectF());
    ~QZMultiSplitView() override;

    Area* root() const { return m_root.get(); }
    QZMultiSplitViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QZMultiSplitViewDelegate* delegate) { m_delegate = delegate; }
    double dividerWidth() const { return m_sizing.dividerWidth(); }
    void setDividerWidth(double width) { m_sizing.setDividerWidth(width); }
    // Off: the view is opaque and fills its bounds with the palette's view background colour.
    bool transparentBackground() const { return m_transparentBackground; }
    void setTransparentBackground(bool transparent);

    // Appends the areas to the root, restores a saved layout (null: none) and lays them out.
    void addAreas(const std::vector<Area::Ref>& areas, bool divideVertically, const QVariantMap* layout = nullptr);
    // The layout to save: the root's.
    QVariantMap currentLayout() const { return m_root->saveLayout(); }
    // Depth first, each sub-area before its own sub-areas; never the root. Null for none.
    Area* areaWithName(const QString& name) const;
    Area* areaWithName(const QString& name, Area* inArea, Area** foundInSuperArea) const;
    // True also for a name that no area has.
    bool isAreaHidden(const QString& name) const;

    // A new size lays the whole tree out again.
    void setFrameSize(QSizeF size) override;
    // Lays out the area's sub-tree within its frame and places its views and dividers.
    void updateViewFramesInArea(Area* area);

    // Switching the view of an area: put the new view beside the active one (and tell it that it
    // will appear), fill it, then order it in; animated switches slide sideways for 0.25 s and
    // end with the delegate's multiSplitViewDidOrderInView. Ignored while a switch runs.
    void prepareAnimatedOrderInView(platform::View* view, Area* area);
    void orderInView(platform::View* view, Area* area, bool animated);

    // Hiding and revealing areas by name: a negative duration means 0.25 s. Refused with a log
    // line while another hide or reveal runs; names that find no area are skipped, and with none
    // found nothing happens. The completion runs once, at the end.
    void hideAreasWithNames(const QStringList& names, double duration, Completion completion = {});
    void revealAreasWithNames(const QStringList& names, double duration, Completion completion = {});
    void hideAreaNamed(const QString& name);
    void revealAreaNamed(const QString& name);
    void animateAreasWithNames(const QStringList& names, bool hide, bool reveal, double duration, Completion completion);
    bool isSizingAnimationRunning() const { return m_areaSizingAnimation != nullptr; }
    bool isViewSwitchAnimationRunning() const { return m_viewSwitchAnimation != nullptr; }

    // Dividers. A divider is interactive when both its neighbours are visible and can resize; it
    // answers the mouse 3 points beyond each side.
    QRectF dividerRectForIndex(int index, const Area* area) const;
    bool isDividerVisibleAtIndex(int index, const Area* area) const;
    // The interactive divider under a point, searched from `area` down: its index (and its area
    // in `area`), or -1.
    int dividerIndexForPoint(QPointF point, Area** area) const;
    enum ResizeDirection : unsigned { ResizeTowardsLower = 2, ResizeTowardsHigher = 4 };
    unsigned possibleResizeDirectionsAtDeviderIndex(int index, const Area* area) const;
    // Moves the divider by the mouse's travel along the area's axis, within the limits of the two
    // areas beside it; answers `from` moved by what was applied.
    QPointF resizeDividerAtIndex(int index, Area* area, QPointF from, QPointF to);
    bool setCursorForPoint(QPointF point);
    bool setCursorForEvent(const platform::Event& event);

    // Events and drawing.
    View* hitTest(QPointF point) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void cursorUpdate(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void updateTrackingAreas() override;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    bool isOpaque() const override { return !m_transparentBackground; }

    // The animations' callbacks.
    void valueAnimation(QZValueAnimation& animation, double progress, const QVariant& context) override;
    void animationDidEnd(platform::TimedAnimation& animation) override;

private:
    struct SizingContext;
    void layoutAll();
    // Places an area's view in its rectangle: in its clip view, kept at its size and flush with
    // the divider while the area (or its parent) animates; a placeholder only tells its proxy.
    void setFrameOfView(const QRectF& rect, platform::View* view, Area* area, Area* superArea);
    void setViewFrame(const QRectF& rect, platform::View* view, Area* area);
    void addClipAndBackgroundViews(const QRectF& backgroundRect, Area* area);
    void informPlaceholder(platform::View* view, const Area* area, const QRectF& rect);
    // Where a view that comes in starts and the active one ends when sliding sideways.
    void slideRects(platform::View* incoming, Area* area, QRectF* incomingStart, QRectF* outgoingEnd) const;
    QPointF localPoint(const platform::Event& event) const;
    void finishSizingAnimation();
    void finishViewSwitch();
    void stopAnimations();

    std::shared_ptr<Area> m_root;
    platform::WeakPtr<QZMultiSplitViewDelegate> m_delegate;
    QZMultiSplitSizing m_sizing;
    bool m_transparentBackground = false;
    Area* m_draggingDividerArea = nullptr;
    int m_draggingDividerIndex = -1;
    std::shared_ptr<platform::ViewAnimation> m_viewSwitchAnimation;
    std::shared_ptr<QZValueAnimation> m_areaSizingAnimation;
    std::vector<std::shared_ptr<platform::TrackingArea>> m_dividerTrackingAreas;
};
