/*
 * Hosts an area tree whose root spans the view. addAreas attaches the tree and can restore a saved
 * layout, and every size change or layoutAll runs the sizing walk. Its block records each
 * sub-area's current size and places the active view inside a clip view, directly, or through a
 * placeholder's proxy. It also frames background views and makes dividers. A view switch slides
 * the incoming view over the active one with a view animation; when it ends, the outgoing view is
 * hidden and the delegate is told.
 */
#include "framework/controls/QZMultiSplitView.h"

#include "framework/controls/QZMultiSplitClipView.h"
#include "framework/controls/QZMultiSplitDividerView.h"
#include "framework/controls/QZMultiSplitLayoutAreaPlaceholderView.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Geometry.h"

#include <QPainter>
#include <algorithm>
#include <limits>

using platform::View;

QZMultiSplitView::QZMultiSplitView(const QRectF& frame) : View(frame), m_root(std::make_shared<Area>())
{
    // The root spans the view in its own coordinates; setFrameSize later gives it bounds().
    m_root->setFrame(QRectF(QPointF(0, 0), frame.size()));
}

QZMultiSplitView::~QZMultiSplitView()
{
    stopAnimations();
}

void QZMultiSplitView::stopAnimations()
{
    // Each animation is moved out of its member before it stops, so both members are already null
    // and animationDidEnd matches neither if the stop reports an end.
    if (auto animation = std::move(m_areaSizingAnimation)) {
        animation->setDelegate(nullptr);
        animation->stopAnimation();
    }
    if (auto animation = std::move(m_viewSwitchAnimation)) {
        animation->setDelegate(nullptr);
        animation->stopAnimation();
    }
}

void QZMultiSplitView::setTransparentBackground(bool transparent)
{
    m_transparentBackground = transparent;
    setNeedsDisplay();
}

void QZMultiSplitView::addAreas(const std::vector<Area::Ref>& areas, bool divideVertically, const QVariantMap* layout)
{
    m_root->setDividesVertically(divideVertically);
    m_root->addSubAreas(areas);
    // Restored after the areas are attached, since the saved maps are matched against the root's
    // sub-areas by name.
    if (layout)
        m_root->restoreLayout(*layout);
    // Without a frame yet, layout waits for setFrameSize.
    if (!platform::rectEqual(frame(), QRectF()))
        updateViewFramesInArea(m_root.get());
    setNeedsDisplay();
}

QZMultiSplitView::Area* QZMultiSplitView::areaWithName(const QString& name) const
{
    return areaWithName(name, m_root.get(), nullptr);
}

// Depth-first: each sub-area's name is checked before its own sub-areas are searched, so the first
// match in that order wins and foundInSuperArea receives its parent.
QZMultiSplitView::Area* QZMultiSplitView::areaWithName(const QString& name, Area* inArea, Area** foundInSuperArea) const
{
    if (!inArea || name.isNull())
        return nullptr;
    for (const Area::Ref& sub : inArea->subAreas()) {
        if (!sub->name().isNull() && sub->name() == name) {
            if (foundInSuperArea)
                *foundInSuperArea = inArea;
            return sub.get();
        }
        if (Area* found = areaWithName(name, sub.get(), foundInSuperArea))
            return found;
    }
    return nullptr;
}

bool QZMultiSplitView::isAreaHidden(const QString& name) const
{
    const Area* area = areaWithName(name);
    // An unknown name counts as hidden.
    return !area || area->isHidden();
}

void QZMultiSplitView::setFrameSize(QSizeF size)
{
    const QSizeF old = frame().size();
    View::setFrameSize(size);
    // A call that leaves the size unchanged skips the full relayout.
    if (platform::sizeEqual(old, frame().size()))
        return;
    m_root->setFrame(bounds());
    updateViewFramesInArea(m_root.get());
}

void QZMultiSplitView::layoutAll()
{
    updateViewFramesInArea(m_root.get());
}

void QZMultiSplitView::updateViewFramesInArea(Area* area)
{
    if (!area)
        return;
    m_sizing.walkArea(*area, area->frame(), false,
                      [this](Area& sub, const QRectF& rect, Area& parent, const QRectF& dividerRect, int index, double length) {
                          // Animating and hidden sub-areas keep the current size they had.
                          if (!sub.isAnimating() && !sub.isHidden())
                              sub.setCurrentSize(length);
                          setFrameOfView(rect, sub.activeView(), &sub, &parent);
                          // The check is by list position, so only the sub-area at the end of the
                          // list skips a divider.
                          if (index == static_cast<int>(parent.subAreas().size()) - 1)
                              return true; // the last area has no divider
                          QZMultiSplitDividerView* divider = sub.dividerView();
                          // Dividers are made on first need, kept on the area and moved on each
                          // pass.
                          if (!divider) {
                              divider = new QZMultiSplitDividerView(dividerRect);
                              sub.setDividerView(divider);
                          } else {
                              divider->setFrame(dividerRect);
                          }
                          if (!divider->superview())
                              addSubviewAbove(divider, nullptr);
                          // Always true, so the walk descends into every visible sub-area.
                          return true;
                      });
}

void QZMultiSplitView::setFrameOfView(const QRectF& rect, View* view, Area* area, Area* superArea)
{
    // Three cases: a placeholder only tells its proxy, a view with a clip view sits inside it at
    // the clip's origin, and any other view takes the area's rectangle in this view's coordinates.
    const bool placeholder = dynamic_cast<QZMultiSplitLayoutAreaPlaceholderView*>(view) != nullptr;
    QZMultiSplitClipView* clip = area->clipView();
    if (placeholder) {
        informPlaceholder(view, area, rect);
    } else if (clip) {
        clip->setFrame(rect);
        if (view && (area->isAnimating() || (superArea && superArea->isAnimating()))) {
            // The view keeps its size and the clip view cuts it: flush with the divider that follows
            // a first area, left where it is (flush with the one before) in any other.
            Area* animating = area->isAnimating() ? area : superArea;
            const Area* parent = animating->superArea();
            if (parent && parent->indexOfSubArea(animating) == 0) {
                const QSizeF size = view->frame().size();
                // Example: a clip view 80 high over a 200-high view, under a parent that divides
                // vertically, puts the view at y = -120.
                view->setFrame(parent->dividesVertically() ? QRectF(QPointF(0, rect.height() - size.height()), size)
                                                           : QRectF(QPointF(rect.width() - size.width(), 0), size));
            }
        } else if (view) {
            view->setFrame(QRectF(QPointF(0, 0), rect.size()));
        }
    } else if (view) {
        view->setFrame(rect);
    }
    // A placeholder is never added as a subview.
    if (view && !placeholder && !view->superview())
        (clip ? static_cast<View*>(clip) : this)->addSubview(view);
    // Done on every pass, so a background view follows the area's rectangle.
    addClipAndBackgroundViews(rect, area);
}

// Unlike setFrameOfView, it leaves the clip view's frame alone and does not size the background
// view, which suits placing a view at a slide's start position.
void QZMultiSplitView::setViewFrame(const QRectF& rect, View* view, Area* area)
{
    if (!view)
        return;
    if (dynamic_cast<QZMultiSplitLayoutAreaPlaceholderView*>(view)) {
        informPlaceholder(view, area, rect);
    } else {
        view->setFrame(rect);
        if (!view->superview())
            (area->clipView() ? static_cast<View*>(area->clipView()) : this)->addSubview(view);
    }
    if (QZMultiSplitClipView* clip = area->clipView(); clip && !clip->superview())
        addSubview(clip);
    if (View* background = area->backgroundView(); background && !background->superview())
        addSubviewBelow(background, nullptr);
}

void QZMultiSplitView::addClipAndBackgroundViews(const QRectF& backgroundRect, Area* area)
{
    if (QZMultiSplitClipView* clip = area->clipView(); clip && !clip->superview())
        addSubview(clip);
    if (View* background = area->backgroundView()) {
        background->setFrame(backgroundRect);
        if (!background->superview())
            addSubviewBelow(background, nullptr);
    }
}

void QZMultiSplitView::informPlaceholder(View* view, const Area* area, const QRectF& rect)
{
    auto* placeholder = static_cast<QZMultiSplitLayoutAreaPlaceholderView*>(view);
    QZMultiSplitLayoutAreaPlaceholderViewProxy* proxy = placeholder->proxy();
    if (!proxy)
        return;
    // Example: an area at (200, 50) under a background area at (200, 0) is reported at (0, 50).
    const Area* background = area->nearestBackgroundArea();
    const QPointF origin = background ? background->frame().topLeft() : QPointF(0, 0);
    proxy->multiSplitViewDidChangeFrameOfPlaceholder(*this, *placeholder, rect.translated(-origin));
}

void QZMultiSplitView::drawRect(QPainter& painter, const QRectF&)
{
    // A transparent background paints nothing here.
    if (!m_transparentBackground)
        painter.fillRect(bounds(), QZColors::viewBackgroundColor().toQColor());
}

// Switching views -----------------------------------------------------------------------------

void QZMultiSplitView::slideRects(View* incoming, Area* area, QRectF* incomingStart, QRectF* outgoingEnd) const
{
    // Needs an active view; both callers check for one first. The slide is horizontal by the
    // area's width whatever its axis: with width 300 and the active view at x 0, the rectangles
    // lie at x -300 and 300.
    View* active = area->activeView();
    const double width = area->frame().width();
    const QRectF left = active->frame().translated(-width, 0);
    const QRectF right = active->frame().translated(width, 0);
    const std::vector<View*> views = area->views();
    const auto position = [&views](View* view) {
        const auto found = std::find(views.begin(), views.end(), view);
        // A view missing from the list counts as the last, so an unlisted incoming view comes from
        // the right.
        return found == views.end() ? std::numeric_limits<std::ptrdiff_t>::max() : found - views.begin();
    };
    // A later view comes in from the right and pushes the active one out to the left.
    const bool later = position(active) < position(incoming);
    *outgoingEnd = later ? left : right;
    *incomingStart = later ? right : left;
}

void QZMultiSplitView::prepareAnimatedOrderInView(View* view, Area* area)
{
    if (!view || !area || !area->activeView())
        return;
    QRectF start, end;
    // Only the start rectangle is used: the view is placed there ahead of an animated orderInView.
    slideRects(view, area, &start, &end);
    setViewFrame(start, view, area);
    if (auto* appearing = dynamic_cast<QZSplitAreaAppearing*>(view))
        appearing->viewWillAppearInSplitArea(area);
}

void QZMultiSplitView::orderInView(View* view, Area* area, bool animated)
{
    // While a switch is running, this call does nothing.
    if (!view || !area || m_viewSwitchAnimation)
        return;
    View* active = area->activeView();
    if (animated && active) {
        QRectF start, end;
        slideRects(view, area, &start, &end);
        // Skipped when prepareAnimatedOrderInView already put the view there.
        if (!platform::rectEqual(view->frame(), start) || !view->superview())
            setViewFrame(start, view, area);
        view->setHidden(false);
        const QRectF activeFrame = active->frame();
        using Entry = platform::ViewAnimation::Entry;
        std::vector<Entry> entries;
        // The userInfo flags let finishViewSwitch tell the two views apart.
        entries.push_back(Entry{active, activeFrame, end, platform::ViewAnimation::Effect::None,
                                QVariantMap{{kQZMultiSplitViewIsOrderOutAnimation, true}}});
        entries.push_back(Entry{view, start, activeFrame, platform::ViewAnimation::Effect::None,
                                QVariantMap{{kQZMultiSplitViewIsOrderInAnimation, true}}});
        m_viewSwitchAnimation = platform::ViewAnimation::make(std::move(entries));
        m_viewSwitchAnimation->setDelegate(this);
        // The incoming view becomes active when the slide starts, not when it ends.
        area->setActiveView(view);
        m_viewSwitchAnimation->startAnimation();
        return;
    }
    // With no super-area passed, only the area's own animation affects how the view is aligned in
    // its clip view.
    setFrameOfView(area->frame(), view, area, nullptr);
    view->setHidden(false);
    if (active && active != view)
        active->setHidden(true);
    area->setActiveView(view);
}

void QZMultiSplitView::finishViewSwitch()
{
    // Moved out first, so the member is null and a new switch can start, even from the delegate's
    // callback.
    const std::shared_ptr<platform::ViewAnimation> animation = std::move(m_viewSwitchAnimation);
    View* orderedIn = nullptr;
    View* orderedOut = nullptr;
    for (const platform::ViewAnimation::Entry& entry : animation->viewAnimations()) {
        if (entry.userInfo.value(kQZMultiSplitViewIsOrderOutAnimation).toBool())
            orderedOut = entry.view();
        if (entry.userInfo.value(kQZMultiSplitViewIsOrderInAnimation).toBool())
            orderedIn = entry.view();
    }
    // The outgoing view stays visible until the slide ends.
    if (orderedOut)
        orderedOut->setHidden(true);
    if (QZMultiSplitViewDelegate* delegate = m_delegate.get())
        delegate->multiSplitViewDidOrderInView(*this, orderedIn, orderedOut);
}

void QZMultiSplitView::animationDidEnd(platform::TimedAnimation& animation)
{
    // Matched by identity; an animation that is neither one is ignored.
    if (m_viewSwitchAnimation && &animation == m_viewSwitchAnimation.get())
        finishViewSwitch();
    else if (m_areaSizingAnimation && &animation == m_areaSizingAnimation.get())
        finishSizingAnimation();
}
