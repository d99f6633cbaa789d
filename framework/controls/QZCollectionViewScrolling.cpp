// Scrolling of the tile grid: its own offset, animated and wheel scrolling, paging, header
// drags with a rubber band, the scroll bar on its layer, the fade layers, and the rules that
// keep a tile or the selection in view.
#include "framework/controls/QZCollectionViewController.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/common/NumberFunctions.h"
#include "framework/controls/QZValueAnimation.h"
#include "framework/drawing/LayerAdditions.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZDrawingUtilities.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Key under which the offset is read and written through key-value access; the scroll animation
// drives the offset by this name.
const QString kScrollOffsetKey = QStringLiteral("scrollOffset");
// Largest stretch, in points, that rubberBandScrollOffset lets the content go past either end
// while a header is dragged.
constexpr double kRubberBandMaximum = 50.0;
// Delays, in seconds, before a held click on the bare scroll track pages again: the first wait is
// longer than the following ones.
constexpr double kFirstPagingRepeat = 0.45;
constexpr double kPagingRepeat = 0.3;
// Wait before the delayed selection check runs; a newer trigger within this time supersedes the
// older one.
constexpr double kSelectionCheckDelay = 0.25;

// Rounds up, so 10 tiles in 4 columns take 3 rows; a divisor of zero or less yields 0 rows rather
// than dividing by zero.
qsizetype scrollingCeilDivide(qsizetype count, qsizetype divisor)
{
    return divisor > 0 ? (count + divisor - 1) / divisor : 0;
}

} // namespace

// Exposes the offset as a key-value property so QZValueAnimation can read it through
// kScrollOffsetKey; any other key goes to the base class.
QVariant QZCollectionViewController::valueForUndefinedKey(const QString& key) const
{
    if (key == kScrollOffsetKey)
        return m_scrollOffset;
    return platform::Object::valueForUndefinedKey(key);
}

// Writes through setScrollOffset so an animated change takes the same layout path as a direct one.
void QZCollectionViewController::setValueForUndefinedKey(const QVariant& value, const QString& key)
{
    if (key == kScrollOffsetKey)
        setScrollOffset(value.toDouble());
    else
        platform::Object::setValueForUndefinedKey(value, key);
}

// The offset ---------------------------------------------------------------------------

void QZCollectionViewController::setScrollOffset(double offset)
{
    // NaN never compares equal to itself, so two NaNs are checked apart; without that, every NaN
    // write would start a layout pass.
    if (offset == m_scrollOffset || (std::isnan(offset) && std::isnan(m_scrollOffset)))
        return;
    // The will/did bracket lets observers of the key see each change; between them the tiles are
    // laid out again and the bar is redrawn.
    willChangeValueForKey(kScrollOffsetKey);
    m_scrollOffset = offset;
    distributeItemsAndPositionLayers(false);
    m_scrollerLayer->setNeedsDisplay();
    didChangeValueForKey(kScrollOffsetKey);
}

// Only the bar is redrawn here; the tiles do not depend on the maximum until the offset itself
// changes.
void QZCollectionViewController::setScrollOffsetMax(double max)
{
    if (max == m_scrollOffsetMax)
        return;
    m_scrollOffsetMax = max;
    m_scrollerLayer->setNeedsDisplay();
}

void QZCollectionViewController::updateScroller()
{
    // The maximum is the content height that does not fit: 1000 points of tiles in a 200-point
    // area give 800, and content that fits gives 0.
    double max = std::max(0.0, totalHeightNeeded() - itemsContentRect().height());
    if (std::isnan(max))
        max = 0.0;
    // Stored without a pass: the caller places the layers once afterwards.
    const double offset = std::isnan(m_scrollOffset) ? max : std::min(max, m_scrollOffset);
    if (offset != m_scrollOffset) {
        m_scrollOffset = offset;
        m_scrollerLayer->setNeedsDisplay();
    }
    setScrollOffsetMax(max);
}

// Rounds to whole points and clamps to [0, max]: 12.6 with a maximum of 10 gives 10, a negative
// maximum is treated as 0, and NaN gives 0.
double QZCollectionViewController::limitScrollOffset(double offset) const
{
    const double rounded = std::round(offset);
    if (std::isnan(rounded))
        return 0.0;
    return std::clamp(rounded, 0.0, std::max(0.0, m_scrollOffsetMax));
}

// Returns true only when the offset changed at once; animated requests return false even though
// they start a scroll. The drag handlers rely on this and move their reference point only after an
// immediate change.
bool QZCollectionViewController::setScrollOffsetChecked(double offset, bool animated, unsigned curve, double duration)
{
    const double target = limitScrollOffset(offset);
    if (target == m_scrollOffset)
        return false;
    if (!animated) {
        // A running animation would take the offset back at its next frame.
        stopScrollAnimation(false);
        setScrollOffset(target);
        m_scrollOffsetAnimatedTargetValue = target;
        return true;
    }
    // A request for the end value the running animation already heads to is ignored, so repeated
    // calls do not restart it.
    if (m_scrollAnimation && m_scrollAnimation->endValue() == target)
        return false;
    // When an animation is already running, or the track is paging repeatedly, the step uses a 0.1
    // s duration so that chained steps keep up.
    const double d = m_scrollAnimation || m_repeatingScrollerPaging ? 0.1 : duration;
    animatedScrollToNewOffset(target, d, curve);
    m_scrollOffsetAnimatedTargetValue = target;
    return false;
}

// Always starts from the rounded current offset, so a replaced animation continues from wherever
// the previous one had reached. The old one is stopped silently so the delegate is not told that
// scrolling ended.
void QZCollectionViewController::animatedScrollToNewOffset(double offset, double duration, unsigned curve)
{
    stopScrollAnimation(true);
    m_scrollAnimation = QZValueAnimation::makeWithValues(duration, curve, QZAnimatedObject(shared_from_this()),
                                                         kScrollOffsetKey, std::round(m_scrollOffset),
                                                         std::round(offset), true);
    m_scrollAnimation->setDelegate(this);
    m_scrollAnimation->startAnimation();
}

// The delegate is cleared before stopping, so animationDidStop does not release the animation a
// second time. The delegate is told that scrolling ended unless the stop is silent.
void QZCollectionViewController::stopScrollAnimation(bool silently)
{
    if (!m_scrollAnimation)
        return;
    m_scrollAnimation->setDelegate(nullptr);
    m_scrollAnimation->stopAnimation();
    releaseScrollAnimationAndNotifyDelegate(!silently);
}

void QZCollectionViewController::releaseScrollAnimationAndNotifyDelegate(bool notify)
{
    m_scrollAnimation.reset();
    if (notify && m_delegate)
        m_delegate->collectionViewDidEndScrolling(m_view);
}

// Signed distance still to travel: positive while the offset is above the animation's end value,
// and 0 when no animation runs.
double QZCollectionViewController::currentScrollAnimationDelta() const
{
    return m_scrollAnimation ? m_scrollOffset - m_scrollAnimation->endValue() : 0.0;
}

// Wheel ticks that arrived during the animation were summed rather than applied. They are turned
// into one further 0.15 s scroll from where this one ended.
void QZCollectionViewController::animationDidEnd(platform::TimedAnimation& animation)
{
    if (&animation != m_scrollAnimation.get())
        return;
    m_scrollAnimation->setDelegate(nullptr);
    if (m_accumulatedScrollDelta == 0.0) {
        releaseScrollAnimationAndNotifyDelegate(true);
        return;
    }
    releaseScrollAnimationAndNotifyDelegate(false);
    const double delta = m_accumulatedScrollDelta;
    m_accumulatedScrollDelta = 0.0;
    setScrollOffsetChecked(m_scrollOffset - delta, true, 3, 0.15);
    // The summed ticks led nowhere new: the scrolling ended here.
    if (!m_scrollAnimation && m_delegate)
        m_delegate->collectionViewDidEndScrolling(m_view);
}

// Reached when the animation is stopped from elsewhere. stopScrollAnimation removes the delegate
// first, so its own stops never arrive here.
void QZCollectionViewController::animationDidStop(platform::TimedAnimation& animation)
{
    if (&animation == m_scrollAnimation.get())
        releaseScrollAnimationAndNotifyDelegate(true);
}

// When QZPreciseScrollingDeltas reports no precise values, the coarse wheel step is scaled by 10.
// For subtype 0 the magnitude is raised to the power 1.2 with its sign kept, so one tick of 1
// becomes about 15.8 points.
void QZCollectionViewController::scrollWheel(const platform::Event& event)
{
    double dx = 0.0, delta = 0.0;
    bool animated = false;
    if (!QZPreciseScrollingDeltas(&event, &dx, &delta)) {
        delta = event.deltaY() * 10.0;
        if (event.subtype() == 0)
            delta = std::copysign(std::pow(std::fabs(delta), 1.2), delta);
        // While an animation runs, coarse ticks only accumulate; animationDidEnd applies their
        // sum, so fast wheel turns are not lost or restarted each tick.
        if (m_scrollAnimation) {
            m_accumulatedScrollDelta += delta;
            return;
        }
        // Small coarse steps of 4 points or less jump at once. Precise deltas always go through
        // unanimated with the value the helper wrote.
        animated = std::fabs(delta) > 4.0;
    }
    setScrollOffsetChecked(m_scrollOffset - delta, animated, 3, 0.15);
}

void QZCollectionViewController::scrollByPageWithDirection(int direction)
{
    // Nothing to page when the content is empty or fits the visible area; this also keeps the
    // divisor below positive.
    const double total = totalHeightNeeded();
    const double h = itemsContentRect().height();
    if (!(total > 0.0) || !(total > h))
        return;
    // The step is one visible height scaled by max/(total - h); these are equal when the maximum
    // is up to date. For example, 1000 points of content in a 200-point area with a maximum of 800
    // gives a page of 200.
    setScrollOffsetChecked(m_scrollOffset + direction * h * m_scrollOffsetMax / (total - h), true, 0, 0.15);
}

// Header drags and the rubber band ---------------------------------------------------------

double QZCollectionViewController::rubberBandScrollOffset(double offset, double maximum) const
{
    // Only the part of the move beyond the current offset is damped by QZLogDampedOffset. Past the
    // far end, the damped amount is measured from the maximum rather than from 0.
    const double current = std::isnan(m_scrollOffset) ? 0.0 : m_scrollOffset;
    const double damped = QZLogDampedOffset(offset - current, maximum, 10.0 * maximum);
    return offset > m_scrollOffsetMax ? damped + m_scrollOffsetMax : damped;
}

bool QZCollectionViewController::setScrollOffsetCheckedUsingRubberBand(double offset, bool rubberBand)
{
    // Offsets inside [0, max], or any offset when the rubber band is off, take the normal clamped
    // path and return its result.
    if (!rubberBand || (offset >= 0.0 && offset <= m_scrollOffsetMax))
        return setScrollOffsetChecked(offset);
    // An overscrolled offset is set at once without clamping, and false is returned. The drag
    // handlers therefore keep their old reference point, and the next move is measured from it.
    stopScrollAnimation(true);
    setScrollOffset(rubberBandScrollOffset(offset, kRubberBandMaximum));
    return false;
}

bool QZCollectionViewController::needsBounceBackAfterScroll() const
{
    return m_scrollOffset < 0.0 || m_scrollOffset > m_scrollOffsetMax;
}

// Only an offset left outside [0, max] by a rubber-band drag needs this; the animation takes it to
// the nearer end.
bool QZCollectionViewController::bounceContentBackToValidOffsetWithDuration(double duration)
{
    if (!needsBounceBackAfterScroll())
        return false;
    const double target = m_scrollOffset < 0.0 ? 0.0 : m_scrollOffsetMax;
    animatedScrollToNewOffset(target, duration, 2);
    m_scrollOffsetAnimatedTargetValue = target;
    return true;
}

// State 2 marks a grab: mouseDragged then scrolls the content rather than paging, and any
// repeating page is stopped first.
void QZCollectionViewController::sectionHeaderClickedForScrollingAtPoint(QPointF point)
{
    m_scrollerClickedPoint = point;
    stopScrollerPagingRepeat();
    setScrollerState(2);
}

// The reference point moves only when the offset changed at once. After a clamped or rubber-banded
// move, the next drag is measured from the old point.
void QZCollectionViewController::sectionHeaderDraggedToPoint(QPointF point)
{
    if (setScrollOffsetCheckedUsingRubberBand(m_scrollOffset + (point.y() - m_scrollerClickedPoint.y())))
        m_scrollerClickedPoint = point;
}

void QZCollectionViewController::contentDraggedToPoint(QPointF point)
{
    if (setScrollOffsetCheckedUsingRubberBand(m_scrollOffset - (m_scrollerClickedPoint.y() - point.y())))
        m_scrollerClickedPoint = point;
    // Marks the gesture as a drag, so mouseUp sends no tile click and reports the end of scrolling
    // instead.
    m_isDraggingItems = true;
}

// The scroll bar ---------------------------------------------------------------------------

void QZCollectionViewController::updateScrollerFrameForFrame(const QRectF& frame)
{
    // The bar sits at the right edge, kScrollBarWidth wide and as tall as the given frame,
    // anchored at its origin so the frame is not shifted.
    m_scrollerLayer->setAnchorPoint(QPointF(0.0, 0.0));
    m_scrollerLayer->setFrame(QRectF(frame.width() - kScrollBarWidth, 0.0, kScrollBarWidth, frame.height()));
}

void QZCollectionViewController::setScrollerSpacing(const QZEdgeInsets& spacing)
{
    if (QZEdgeInsetsEqual(spacing, m_scrollerSpacing))
        return;
    m_scrollerSpacing = spacing;
    // Actions are disabled, so the bar jumps to its new place instead of animating there.
    platform::ScopedTransaction noActions(true);
    updateScrollerFrameForFrame(m_containerLayer->bounds());
    // The track moved inside an unchanged frame.
    m_scrollerLayer->setNeedsDisplay();
}

QRectF QZCollectionViewController::scrollerRectForLayerBounds(const QRectF& bounds) const
{
    const QZEdgeInsets& s = m_scrollerSpacing;
    // The track is inset 2 points on each side and 1 point top and bottom, plus the spacing. The
    // origin takes the bottom inset, with y running upwards. For example, bounds of 15 by 300 with
    // no spacing give (2, 1, 11, 298).
    return QRectF(bounds.x() + 2.0 + s.left, bounds.y() + 1.0 + s.bottom, bounds.width() - 4.0 - s.left - s.right,
                  bounds.height() - 2.0 - s.top - s.bottom);
}

QRectF QZCollectionViewController::scrollerRect() const
{
    return scrollerRectForLayerBounds(m_scrollerLayer->bounds());
}

QRectF QZCollectionViewController::scrollerThumbRectForScrollerRect(const QRectF& track, double offset) const
{
    // No thumb, and so an empty rectangle, when the content fits or is empty. Callers treat this
    // as nothing to scroll.
    const double total = totalHeightNeeded();
    const double h = itemsContentRect().height();
    if (!(total > h) || !(total > 0.0))
        return QRectF();
    // The thumb's share of the track matches the visible share of the content, but is never
    // shorter than 20 points.
    const double th = std::max(20.0, h / total * track.height());
    double y = track.y();
    if (m_scrollOffsetMax > 0.0 && !std::isnan(offset))
        y += (1.0 - offset / m_scrollOffsetMax) * (track.height() - th);
    return QRectF(track.x(), y, track.width(), th);
}

QRectF QZCollectionViewController::scrollerThumbRectForScrollerRect(const QRectF& track) const
{
    return scrollerThumbRectForScrollerRect(track, m_scrollOffset);
}

void QZCollectionViewController::drawScrollerInRect(QPainter& painter, const QRectF& rect)
{
    // The bar is drawn anew at every scrolled frame: the track, the same each time, and the
    // thumb, the same but for its place, come from kept images.
    const QRectF track = scrollerRectForLayerBounds(rect);
    const QRectF thumb = scrollerThumbRectForScrollerRect(track);
    // The kept track image is reused while the state and the rounded size stay the same; a change
    // of state (idle, hover, grab) redraws it.
    const QList<qint64> trackKey{m_scrollerState, QZKeptImages::keyCoordinate(track.width()),
                                 QZKeptImages::keyCoordinate(track.height())};
    m_scrollerImages.draw(painter, track, trackKey, [&](QPainter& target) {
        QZDrawChartScrollbar(target, m_scrollerState, track, QRectF(0, 0, 0, 0));
    });
    // With nothing to scroll, only the bare track is drawn.
    if (thumb == QRectF(0, 0, 0, 0))
        return;
    // The thumb's corners are rounded by half the track's narrower side, giving it round ends.
    const double radius = std::min(track.width(), track.height()) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    m_scrollerImages.fill(painter, {{platform::BezierPath::roundedRect(thumb, radius, radius),
                                     QZColors::chartScrollbarThumbGradientEndColor()}});
    painter.restore();
}

void QZCollectionViewController::setScrollerState(int state)
{
    if (state == m_scrollerState)
        return;
    m_scrollerState = state;
    m_scrollerLayer->setNeedsDisplay();
}

// A click on the thumb grabs it. A click elsewhere on the track pages one view towards the click,
// up when the click is above the thumb's centre.
void QZCollectionViewController::scrollerClickedAtPoint(QPointF point)
{
    m_scrollerClickedPoint = point;
    const QRectF track = scrollerRect();
    const QRectF thumb = scrollerThumbRectForScrollerRect(track);
    if (thumb.contains(point)) {
        stopScrollerPagingRepeat();
        setScrollerState(2);
        return;
    }
    // Nothing to scroll: a click on the bare track pages nowhere and repeats nothing.
    if (thumb.isNull()) {
        stopScrollerPagingRepeat();
        return;
    }
    // The end value of a running animation counts as the current place, so paging keeps stepping
    // from where the previous page will land.
    const double before = m_scrollAnimation ? m_scrollAnimation->endValue() : m_scrollOffset;
    scrollByPageWithDirection(thumb.center().y() > point.y() ? 1 : -1);
    const double target = m_scrollAnimation ? m_scrollAnimation->endValue() : m_scrollOffset;
    const QRectF thumbAtTarget = scrollerThumbRectForScrollerRect(track, target);
    // Repeating stops once the thumb at the new target covers the click, or when the page moved
    // nothing at either end. In the first case the thumb counts as grabbed, so a following drag
    // moves it.
    if ((point.y() >= thumbAtTarget.top() && point.y() <= thumbAtTarget.bottom()) || target == before) {
        stopScrollerPagingRepeat();
        if (target != before)
            setScrollerState(2);
        return;
    }
    // The first repeat waits 0.45 s and later ones 0.3 s, while the button is held. mouseUp and
    // any stop call end the repeat.
    scheduleScrollerPagingRepeat(m_repeatingScrollerPaging ? kPagingRepeat : kFirstPagingRepeat);
}

void QZCollectionViewController::scheduleScrollerPagingRepeat(double delay)
{
    // Only one repeat is ever pending. The weak reference lets a repeat that fires after the
    // controller is gone do nothing.
    m_pagingRepeat.cancel();
    m_repeatingScrollerPaging = true;
    std::weak_ptr<platform::Object> self = weak_from_this();
    m_pagingRepeat = platform::MainQueue::after(delay, [self, this] {
        if (self.lock())
            repeatScrollerPaging();
    });
}

void QZCollectionViewController::repeatScrollerPaging()
{
    // The repeat pages again from the last clicked point, which mouseDragged keeps updating while
    // the thumb is not grabbed.
    if (m_repeatingScrollerPaging)
        scrollerClickedAtPoint(m_scrollerClickedPoint);
}

void QZCollectionViewController::stopScrollerPagingRepeat()
{
    m_repeatingScrollerPaging = false;
    m_pagingRepeat.cancel();
}

void QZCollectionViewController::scrollerDraggedToPoint(QPointF point)
{
    const QRectF track = scrollerRect();
    // Moves outside the track's height are ignored rather than clamped.
    if (point.y() < track.top() || point.y() > track.bottom())
        return;
    // Free is the distance the thumb can travel; with no travel the drag cannot be turned into an
    // offset.
    const double free = track.height() - scrollerThumbRectForScrollerRect(track).height();
    if (!(free > 0.0))
        return;
    // Track distance maps onto offsets by max/free. With a maximum of 400 and 80 points of travel,
    // a 10-point drag downward, which lowers y, adds 50 to the offset.
    const double requested = m_scrollOffset + (m_scrollerClickedPoint.y() - point.y()) * m_scrollOffsetMax / free;
    if (setScrollOffsetChecked(requested))
        m_scrollerClickedPoint = point;
    m_isDraggingItems = true;
}

void QZCollectionViewController::scrollerClickedPointUpdatedToPoint(QPointF point)
{
    m_scrollerClickedPoint = point;
}

void QZCollectionViewController::setScrollBarFaded(bool faded)
{
    // Unlike the transactions elsewhere that disable actions, this one lets the opacity change
    // animate over 0.5 s.
    platform::ScopedTransaction transaction(false);
    platform::Transaction::setAnimationDuration(0.5);
    m_scrollerLayer->setOpacity(faded ? 0.0 : 1.0);
}

// Turning fading on hides the bar at once; turning it off shows it again.
void QZCollectionViewController::setFadesScrollBar(bool fades)
{
    if (fades == m_fadesScrollBar)
        return;
    m_fadesScrollBar = fades;
    setScrollBarFaded(fades);
}

// Fade layers ------------------------------------------------------------------------------

void QZCollectionViewController::setShowsFadeLayers(bool shows)
{
    if (shows == m_showsFadeLayers)
        return;
    m_showsFadeLayers = shows;
    updateFadeFramesForFrame(m_containerLayer->bounds());
}

void QZCollectionViewController::updateFadeFramesForFrame(const QRectF& frame)
{
    // Frames change without animation. When fades are off, both layers are detached rather than
    // hidden.
    platform::ScopedTransaction noActions(true);
    if (!m_showsFadeLayers) {
        m_topFadeLayer->removeFromSuperlayer();
        m_bottomFadeLayer->removeFromSuperlayer();
        return;
    }
    const double width = frame.width() - kScrollBarWidth;
    m_bottomFadeLayer->setAnchorPoint(QPointF(0.0, 0.0));
    // The bottom fade is 12 points tall, centred on the container's bottom edge, and leaves out
    // the scroll bar's width.
    m_bottomFadeLayer->setFrame(QRectF(0.0, -6.0, width, 12.0));
    if (!m_bottomFadeLayer->superlayer())
        addSublayerAndUpdateContentsScale(*m_containerLayer, m_bottomFadeLayer);
    // With sections the top edge belongs to the pinned header.
    if (m_supportsSections) {
        m_topFadeLayer->removeFromSuperlayer();
        return;
    }
    m_topFadeLayer->setAnchorPoint(QPointF(0.0, 0.0));
    // The top fade is centred on the container's top edge, at height - 6, with y running upwards.
    m_topFadeLayer->setFrame(QRectF(0.0, frame.height() - 6.0, width, 12.0));
    if (!m_topFadeLayer->superlayer())
        addSublayerAndUpdateContentsScale(*m_containerLayer, m_topFadeLayer);
}

void QZCollectionViewController::drawFadeLayerInRect(QPainter& painter, const QRectF& rect, bool top)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // The curve bends over the smaller of the two side margins, so both ends round off by the same
    // amount.
    const double m = std::min(m_contentSpacing.left, m_contentSpacing.right);
    const double s = top ? 1.0 : -1.0;
    // The edge starts 3 points in from the layer's outer side and bows a further 3 points inward
    // between the margins.
    const double y0 = top ? y + 3.0 : y + h - 3.0;
    QPainterPath edge(QPointF(x, y0));
    edge.cubicTo(QPointF(x, y0 + 0.9999 * s), QPointF(x + m / 2.0, y0 + 3.0 * s), QPointF(x + m, y0 + 3.0 * s));
    edge.lineTo(QPointF(x + w - m, y0 + 3.0 * s));
    edge.cubicTo(QPointF(x + w - m / 2.0, y0 + 3.0 * s), QPointF(x + w, y0 + 0.9999 * s), QPointF(x + w, y0));
    const double farEdge = top ? y + h : y;
    const double nearEdge = top ? y : y + h;
    // Outer is the area from the curved edge to the layer's outer side and gets the background
    // fill. Clip is the area on the tiles' side, where only the shadow is drawn.
    QPainterPath outer = edge;
    outer.lineTo(x + w, farEdge);
    outer.lineTo(x, farEdge);
    outer.closeSubpath();
    QPainterPath clip = edge;
    clip.lineTo(x + w, nearEdge);
    clip.lineTo(x, nearEdge);
    clip.closeSubpath();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(clip);
    // The shadow: the outer shape blurred towards the tiles, drawn as a few widening strokes.
    const QColor shadow = platform::Color::calibratedWhite(0.4, 0.5).toQColor();
    // Shifted 1 point towards the tiles. The strokes are 6, 4 and 2 points wide with a quarter, a
    // third and a half of the shadow's alpha, so the shadow darkens towards the curve.
    painter.translate(0.0, top ? -1.0 : 1.0);
    for (int i = 3; i >= 1; --i) {
        QColor c = shadow;
        c.setAlphaF(shadow.alphaF() / (i + 1));
        painter.setPen(QPen(c, 2.0 * i));
        painter.drawPath(edge);
    }
    // The shift is undone before filling, so the fill and its outline sit exactly on the curve.
    painter.translate(0.0, top ? 1.0 : -1.0);
    painter.fillPath(outer, QZColors::lightViewBackgroundGradientStartColor().toQColor());
    painter.setPen(QPen(platform::Color::calibratedWhite(0.0, 0.5).toQColor(), 1.0));
    painter.drawPath(outer);
    painter.restore();
}

// Keeping tiles in view ----------------------------------------------------------------------

bool QZCollectionViewController::scrollOffsetsForItemWithIndex(qsizetype index, double* minimum, double* maximum) const
{
    // Sum becomes the distance from the content's top to the bottom of the tile's row, counting
    // every section's header height and its rows before it.
    const qsizetype n = m_arranged.size();
    if (n == 0 || index < 0 || index >= n)
        return false;
    const qsizetype columns = std::max<qsizetype>(1, m_columns);
    const double ih = m_itemSize.height(), sh = m_itemSpacing.height(), pitch = ih + sh;
    double sum = 0.0, sectionHeight = 0.0;
    qsizetype section = 0;
    if (m_supportsSections && m_sectionIndexes && !m_sectionIndexes->isEmpty()) {
        const std::vector<qsizetype>& starts = m_sectionIndexes->indexes();
        for (size_t k = 0; k < starts.size(); ++k) {
            const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : n;
            const double e = effectiveHeightForSectionWithIndex(static_cast<qsizetype>(k));
            if (index < end) {
                sum += e + scrollingCeilDivide(index - starts[k] + 1, columns) * pitch;
                sectionHeight = e;
                section = static_cast<qsizetype>(k);
                break;
            }
            sum += e + scrollingCeilDivide(end - starts[k], columns) * pitch;
        }
    } else {
        // Without sections, only whole rows count. Tile 9 in 4 columns with 100-point tiles and
        // 10-point spacing lies in row 3, so sum = 330.
        sum = scrollingCeilDivide(index + 1, columns) * pitch;
    }
    const double h = itemsContentRect().height();
    // Maximum is the offset that puts the row's top at the view's top, and minimum the one that
    // puts its bottom at the view's bottom. In the example above, with a 200-point view, these are
    // 220 and 130.
    double max = sum - ih - sh;
    // A pinned header would cover the row, so the upper bound drops by that header's height.
    // Sections after the first add back the section top spacing.
    if (m_supportsSections && m_pinSectionsToTop) {
        max -= sectionHeight;
        if (section > 0)
            max += m_sectionTopSpacing;
    }
    if (minimum)
        *minimum = std::max(0.0, sum - h);
    if (maximum)
        *maximum = std::max(0.0, max);
    return true;
}

bool QZCollectionViewController::isScrollingRequiredForItem(const platform::Object* item, qsizetype index,
                                                            double* offset) const
{
    // A negative index makes this search the arranged items for the object by identity. An object
    // not found needs no scrolling.
    if (index < 0) {
        index = -1;
        for (qsizetype i = 0; i < m_arranged.size(); ++i)
            if (m_arranged.at(i).get() == item) {
                index = i;
                break;
            }
        if (index < 0)
            return false;
    }
    double minimum = 0.0, maximum = 0.0;
    if (!scrollOffsetsForItemWithIndex(index, &minimum, &maximum))
        return false;
    if (m_scrollOffset >= minimum && m_scrollOffset <= maximum)
        return false;
    // The offset returned is the nearer bound: the tile's upper limit when the view is past it,
    // otherwise its lower limit.
    if (offset)
        *offset = m_scrollOffset > maximum ? maximum : minimum;
    return true;
}

void QZCollectionViewController::ensureVisiblilityOfItemWithIndex(qsizetype index)
{
    double offset = 0.0;
    if (index >= 0 && index < m_arranged.size() && isScrollingRequiredForItem(m_arranged.at(index).get(), index, &offset))
        setScrollOffsetChecked(offset, true, 0, 0.15);
}

// If any listed tile is already in view, nothing scrolls at all. Otherwise the bound closest to
// the current offset wins, giving the shortest move.
void QZCollectionViewController::ensureVisibilityOfNearestItemInIndexes(const platform::IndexSet& indexes)
{
    std::optional<double> nearest;
    for (qsizetype index : indexes.indexes()) {
        // Indexes past a content that shrank have no tile to keep in view.
        if (index < 0 || index >= m_arranged.size())
            continue;
        double offset = 0.0;
        if (!isScrollingRequiredForItem(m_arranged.at(index).get(), index, &offset))
            return;
        if (!nearest || std::fabs(offset - m_scrollOffset) < std::fabs(*nearest - m_scrollOffset))
            nearest = offset;
    }
    if (nearest)
        setScrollOffsetChecked(*nearest, true, 0, 0.15);
}

void QZCollectionViewController::triggerDelayedEnsureVisibilityOfNearestSelectedItem()
{
    // Each trigger bumps the counter, so only the most recent delayed check acts; earlier ones see
    // a newer number and return.
    const int generation = ++m_frameResizeCounter;
    std::weak_ptr<platform::Object> self = weak_from_this();
    // Captured weakly, so a check firing after the controller is gone does nothing.
    platform::MainQueue::after(kSelectionCheckDelay, [self, this, generation] {
        if (self.lock())
            delayedEnsureVisibilityOfNearestSelectedItem(generation);
    });
}

void QZCollectionViewController::delayedEnsureVisibilityOfNearestSelectedItem(int generation)
{
    // The check also does nothing when there is no current selection or it is empty.
    if (generation != m_frameResizeCounter || !m_currentSelectionIndexes || m_currentSelectionIndexes->isEmpty())
        return;
    ensureVisibilityOfNearestItemInIndexes(*m_currentSelectionIndexes);
}

void QZCollectionViewController::scrollItemToTop(const platform::Object* item)
{
    // Works from the tile's laid-out layer, so a tile without a layer is not scrolled.
    QZCollectionItemLayer* layer = layerRepresentingItem(item);
    if (!layer)
        return;
    const QRectF frame = layer->frame();
    // Delta is how far the layer's top edge, at y + height since y runs upwards, lies below the
    // container's top minus the top spacing.
    const double delta = (m_containerLayer->bounds().height() - m_contentSpacing.top) - (frame.y() + frame.height());
    const double target = limitScrollOffset(m_scrollOffset + delta);
    if (target == m_scrollOffset)
        return;
    // Uses a longer 0.65 s animation with curve 2, and bypasses setScrollOffsetChecked's rules for
    // running animations.
    animatedScrollToNewOffset(target, 0.65, 2);
    m_scrollOffsetAnimatedTargetValue = target;
}
