// Continuous autozoom while the zoom control's knob is held, and pans by pixels or to extents.
#include "framework/map/QZMap.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/common/NumberFunctions.h"
#include "platform/ui/TimedAnimation.h"

#include <cmath>

namespace {

// Largest step size, in zoom levels, that startAutozoomWithDelta accepts in either direction.
constexpr double kMaximumAutozoomDelta = 0.35;
constexpr double kAutozoomStepDuration = 0.15;
constexpr double kAutozoomFinalStepDuration = 0.5;
constexpr double kAutozoomDeltaResetDuration = 0.5;

// Moves of at most this many pixels either way are not animated.
constexpr double kInstantPanPixels = 2.0;
// Mode passed to mapAnimationWillStart for animated pans.
constexpr int kPanPerformanceMode = 1;
// Pixels left between panned-to extents and the edge of the visible area.
constexpr double kPanToExtentsMargin = 20.0;
// Pixels at each edge that ensureCoordinateVisible does not count as visible.
constexpr double kVisibleInset = 10.0;

// A null pointer counts as not finite.
bool isFiniteCoordinate(const QZMapCoordinate* coordinate)
{
    return coordinate && std::isfinite(coordinate->latitude()) && std::isfinite(coordinate->longitude());
}

} // namespace

// Only the first call takes the centre; later steps reuse it, so every step of a sequence zooms
// about the same coordinate.
void QZMap::setupAutozoomCenterCoordinate()
{
    if (!m_autozoomCenterCoordinate)
        m_autozoomCenterCoordinate = center(true, true);
}

void QZMap::startAutozoomWithDelta(double delta)
{
    // Written as a negated range test so that NaN is rejected too. A delta equal to the current
    // one changes nothing.
    if (!(delta >= -kMaximumAutozoomDelta && delta <= kMaximumAutozoomDelta) || delta == m_autozoomDelta)
        return;
    // A new delta cancels a stop that has not yet taken effect.
    m_autozoomStopPending = false;
    if (!m_isAutozooming) {
        m_isAutozooming = true;
        setupAutozoomCenterCoordinate();
        // If an animation is already running, the sequence waits for its end, and animationDidEnd
        // then chains the first step.
        if (!m_valueAnimation) {
            animatedZoomToCenter(*m_autozoomCenterCoordinate, m_zoom + delta, true, kAutozoomStepDuration, unsigned(platform::AnimationCurve::EaseIn),
                                 false, nullptr);
            if (!m_valueAnimation) {
                // Already at the limit: no sequence begins, and the knob stays where it was.
                m_isAutozooming = false;
                m_autozoomCenterCoordinate.reset();
                return;
            }
        }
    }
    // Each chained step adds this delta to the zoom current at that moment.
    m_autozoomDelta = delta;
}

// The next step after one ended; the last one (once a stop is pending) eases out.
void QZMap::chainAutozoomStep()
{
    // Once stopAutozoom has set a pending stop, this step is the last: the flag is cleared first,
    // so this step's end reaches the delegate instead of chaining again.
    const bool last = m_autozoomStopPending;
    if (last)
        m_isAutozooming = false;
    setupAutozoomCenterCoordinate();
    const Ref<QZMapCoordinate> held = m_autozoomCenterCoordinate;
    // Steps are continuations, so no further will-start announcements are made; the last step
    // eases out over 0.5 seconds.
    animatedZoomToCenter(*held, m_zoom + m_autozoomDelta, true, last ? kAutozoomFinalStepDuration : kAutozoomStepDuration,
                         last ? unsigned(platform::AnimationCurve::EaseOut) : unsigned(platform::AnimationCurve::Linear), true, nullptr);
    if (last) {
        // The knob's delta eases back to 0 alongside the last step.
        animateAutozoomDeltaTo(0);
        m_autozoomCenterCoordinate.reset();
    }
    // No animation was started, so no end will come to finish the sequence.
    if (!m_valueAnimation)
        endAutozoomSequence();
}

// A step that had nothing to do (the zoom reached its limit) ends the sequence at once.
void QZMap::endAutozoomSequence()
{
    // After a last step the flag is already clear, and only the delegate is told.
    if (m_isAutozooming) {
        m_isAutozooming = false;
        animateAutozoomDeltaTo(0);
        m_autozoomCenterCoordinate.reset();
    }
    if (m_delegate)
        m_delegate->mapAnimationDidEnd(*this);
}

void QZMap::stopAutozoom()
{
    // The stop waits for the current step to end.
    if (m_isAutozooming)
        m_autozoomStopPending = true;
}

void QZMap::animateAutozoomDeltaTo(double delta)
{
    // While a delta animation runs, further requests are dropped.
    if (m_autozoomDeltaAnimation || !std::isfinite(delta))
        return;
    m_autozoomDeltaAnimation =
        QZValueAnimation::makeWithValues(kAutozoomDeltaResetDuration, unsigned(platform::AnimationCurve::EaseOut), shared_from_this(),
                                         QStringLiteral("autozoomDelta"), m_autozoomDelta, delta, false);
    m_autozoomDeltaAnimation->setDelegate(this);
    const std::shared_ptr<QZValueAnimation> started = m_autozoomDeltaAnimation;
    started->startAnimation();
}

void QZMap::setAutozoomDelta(double delta)
{
    if (std::isfinite(delta))
        setAndNotify(m_autozoomDelta, delta, QStringLiteral("autozoomDelta"));
}

void QZMap::offsetByPixel(double dx, double dy)
{
    // The origin is kept on whole pixels.
    setPixelOrigin(QZRoundPoint(m_pixelOrigin + QPointF(dx, dy)));
}

void QZMap::offsetByPixel(double dx, double dy, bool animated)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    // Small moves such as dx 1.5, dy -2 apply at once.
    if (!animated || (std::fabs(dx) <= kInstantPanPixels && std::fabs(dy) <= kInstantPanPixels)) {
        offsetByPixel(dx, dy);
        return;
    }
    // While another value animation runs, an animated pan is dropped.
    if (m_valueAnimation)
        return;
    const QPointF target = QZRoundPoint(m_pixelOrigin + QPointF(dx, dy));
    // The duration is half the fraction of the view crossed, taken from dx when it is not zero and
    // from dy otherwise: 400 px on an 800 px width gives 0.25. It is clamped to 0.25..1 second.
    const double fraction = dx != 0 ? std::fabs(dx) / m_pixelSize.width() : std::fabs(dy) / m_pixelSize.height();
    const double duration = QZClamp(fraction * 0.5, 0.25, 1.0);
    startValueAnimation(QZValueAnimation::makeWithPoints(duration, 0, shared_from_this(), QStringLiteral("pixelOrigin"),
                                                         m_pixelOrigin, target, true),
                        kPanPerformanceMode);
}

void QZMap::panToExtents(const QZMapExtents& extents)
{
    if (!isFiniteCoordinate(extents.southWest().get()) || !isFiniteCoordinate(extents.northEast().get()))
        return;
    const QPointF northEast = project(*extents.northEast(), m_zoom);
    const QPointF southWest = project(*extents.southWest(), m_zoom);
    const QRectF area = contentLayoutRect();
    const QRectF visible = contentLayoutRectInMapPixels();
    const double left = visible.x(), top = visible.y(), width = visible.width(), height = visible.height();
    // Nothing moves when the extents already lie inside the visible rect; north projects to the
    // smaller y.
    if (southWest.x() >= left && northEast.y() >= top && left + width >= northEast.x() && top + height >= southWest.y())
        return;

    QPointF origin = m_pixelOrigin;
    // Takes the shorter move: either the west edge is placed one margin inside the left side, or
    // the east edge one margin inside the right side.
    if (left > southWest.x() || northEast.x() > left + width) {
        const double toWest = std::fabs(left - (southWest.x() - kPanToExtentsMargin));
        const double toEast = std::fabs(left + width - (northEast.x() + kPanToExtentsMargin));
        const double newLeft =
            toEast < toWest ? northEast.x() + kPanToExtentsMargin - width : southWest.x() - kPanToExtentsMargin;
        // The layout rect's x inset is removed to turn the visible rect's left edge back into an
        // origin.
        origin.setX(newLeft - area.x());
    }
    if (top > northEast.y() || southWest.y() > top + height) {
        const double toNorth = std::fabs(top - (northEast.y() - kPanToExtentsMargin));
        const double toSouth = std::fabs(top + height - (southWest.y() + kPanToExtentsMargin));
        const double newTop =
            toSouth < toNorth ? southWest.y() + kPanToExtentsMargin - height : northEast.y() - kPanToExtentsMargin;
        // For y, the inset is the space below the layout rect, counted from the view's height.
        origin.setY(newTop - (m_pixelSize.height() - (area.y() + area.height())));
    }
    const QPointF offset = QZRoundPoint(origin - m_pixelOrigin);
    offsetByPixel(offset.x(), offset.y(), true);
}

void QZMap::ensureCoordinateVisible(const QZMapCoordinate& coordinate)
{
    if (!isFiniteCoordinate(&coordinate))
        return;
    // Outside the inset frame, the point is placed a quarter of the inner size from the near edge:
    // with an inner width of 780, a point off the left gets an origin x of p.x - 195.
    const QPointF p = project(coordinate, m_zoom);
    const double x0 = m_pixelOrigin.x() + kVisibleInset, y0 = m_pixelOrigin.y() + kVisibleInset;
    const double width = m_pixelSize.width() - 2 * kVisibleInset, height = m_pixelSize.height() - 2 * kVisibleInset;
    QPointF origin = m_pixelOrigin;
    if (p.x() < x0)
        origin.setX(p.x() - 0.25 * width);
    else if (p.x() > x0 + width)
        origin.setX(p.x() - 0.75 * width);
    if (p.y() < y0)
        origin.setY(p.y() - 0.25 * height);
    else if (p.y() > y0 + height)
        origin.setY(p.y() - 0.75 * height);
    // A point that is already visible leaves the view alone.
    if (origin == m_pixelOrigin)
        return;
    const QPointF offset = QZRoundPoint(origin - m_pixelOrigin);
    offsetByPixel(offset.x(), offset.y(), true);
}
