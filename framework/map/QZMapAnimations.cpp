// Animated zooms and fits, and the end and stop of every map animation.
#include "framework/map/QZMap.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/common/NumberFunctions.h"
#include "platform/ui/TimedAnimation.h"
#include "framework/controls/QZEasing.h"
#include "framework/map/QZMapPreferences.h"

#include <algorithm>
#include <cmath>

namespace {

// Fits shorter than this keep their duration; longer pure pans shrink towards it.
constexpr double kMinimumLongDuration = 0.65;
// A fit over at least this many levels zooms first or last instead of during the move.
constexpr double kSeparateZoomLevels = 5.0;
// Centres at least this far apart, as measured by distanceTo, make a fit to extents outside the
// view pull out to show both views.
constexpr double kPulloutDistanceMetres = 20000.0;
// Duration used by zoomWithLevels.
constexpr double kLevelZoomDuration = 3.0;
// Duration used by zoomToContext.
constexpr double kContextZoomDuration = 2.0;
// Mode passed to mapAnimationWillStart for zoom animations; continuations pass -1 and announce
// nothing.
constexpr int kZoomPerformanceMode = 2;

// NaN or infinite input is turned away before any zoom, centre or animation context is computed
// from it.
bool isFiniteCoordinate(const QZMapCoordinate& coordinate)
{
    return std::isfinite(coordinate.latitude()) && std::isfinite(coordinate.longitude());
}

// A missing corner counts as not finite.
bool hasFiniteCorners(const Ref<QZMapExtents>& extents)
{
    return extents->southWest() && extents->northEast() && isFiniteCoordinate(*extents->southWest())
           && isFiniteCoordinate(*extents->northEast());
}

// Maps progress 0..1 onto the cubic ease-in-out curve that remainingMove uses for every curve but
// linear.
double easeInOut(double t)
{
    return QZEaseInOutCubic(t, 0, 1, 1);
}

// 1 at the start of the move, 0 at its target.
double remainingMove(const QZMapZoomFitAnimationContext& context, double progress, unsigned curve)
{
    // Move-first spends the first half moving: at progress 0.25 the remaining move is 1 -
    // easeInOut(0.5) = 0.5, and from 0.5 on it is 0. Zoom-first holds at 1 until 0.5, then moves.
    switch (context.option) {
    case QZMapZoomFitAnimationContext::MoveFirstThenZoom:
        return progress > 0.5 ? 0.0 : 1.0 - easeInOut(2 * progress);
    case QZMapZoomFitAnimationContext::ZoomFirstThenMove:
        return progress < 0.5 ? 1.0 : 1.0 - easeInOut(2 * (progress - 0.5));
    default:
        // With a linear curve the move tracks progress directly; any other curve value gets the
        // ease-in-out here. At progress 0.5 both give 0.5.
        return curve == unsigned(platform::AnimationCurve::Linear) ? 1.0 - progress : 1.0 - easeInOut(progress);
    }
}

// The zoom follows the same remaining fraction as the move. Example without pull-out: target 10
// and delta 4 (start 14) at remaining 0.5 gives 12.
double zoomAtProgress(const QZMapZoomFitAnimationContext& context, double progress, double remaining)
{
    if (context.pulloutZoom <= 0)
        return context.targetZoom + context.zoomDelta * remaining;
    // q runs from 1 (start zoom) through 0 (pull-out zoom) to -1 (target zoom).
    const double q = context.option == QZMapZoomFitAnimationContext::ZoomFirstThenMove ? 1.0 - progress
                     : context.option == QZMapZoomFitAnimationContext::MoveFirstThenZoom ? -progress
                                                                                         : 1.0 - 2.0 * progress;
    // At q = ±1, u is 2 and the zoom sits at end; at q = 0, u is 1 and the zoom sits at
    // pulloutZoom. The even power makes both halves symmetric. The softer exponent 4 leaves the
    // pull-out zoom sooner: at q = 0.5 the zoom is 95.6% of the way to the pull-out with 4,
    // against 98.9% with 6.
    const double u = std::pow(2.0, std::pow(q, context.softPullout ? 4 : 6));
    // The first half is measured from the start zoom and the second from the target zoom, so both
    // halves meet at pulloutZoom when q is 0. Zoom-first runs q only from 1 to 0, and move-first
    // runs it only from 0 to -1.
    const double end = q < 0 ? context.targetZoom : context.targetZoom + context.zoomDelta;
    return end - (end - context.pulloutZoom) * (2.0 - u);
}

} // namespace

// Centres in the content layout rect with the default duration, curve 0 and no extents.
void QZMap::zoomToCenter(const QZMapCoordinate& center, double zoom, bool animated)
{
    zoomToCenter(center, zoom, animated, true, kDefaultAnimationDuration, 0, nullptr);
}

void QZMap::zoomToCenter(const QZMapCoordinate& target, double zoom, bool animated, bool centerInContentLayoutRect,
                         double duration, unsigned animationCurve, Ref<QZMapExtents> zoomingToExtents)
{
    if (!std::isfinite(zoom) || !isFiniteCoordinate(target) || (zoomingToExtents && !hasFiniteCorners(zoomingToExtents)))
        return;
    const Ref<QZMapCoordinate> current = center(true, centerInContentLayoutRect);
    // Returns only when both the zoom and the centre already match.
    if (zoom == m_zoom && target.compare(*current) == 0)
        return;
    zoom = QZClamp(zoom, minZoom(), maxZoom());
    // As shown, shouldUseAnimatedZoomFit always answers true, so each animated request goes
    // through animatedZoomToCenter.
    if (animated && shouldUseAnimatedZoomFit(*current, target, zoom)) {
        animatedZoomToCenter(target, zoom, centerInContentLayoutRect, duration, animationCurve, false,
                             std::move(zoomingToExtents));
        return;
    }
    // A running zoom fit is stopped first so that its later frames cannot overwrite this jump.
    stopZoomFitAnimation();
    setZoom(zoom);
    // Chooses whether the target lands at the centre of the content layout rect or at the centre
    // of the whole view.
    if (centerInContentLayoutRect)
        centerContentLayoutRectTo(target);
    else
        centerTo(target);
}

// Packs everything the frames need into a context carried as the animation's value; valueAnimation
// unpacks it on each frame.
void QZMap::animatedZoomToCenter(const QZMapCoordinate& target, double zoom, bool centerInContentLayoutRect,
                                 double duration, unsigned animationCurve, bool isAnimationContinuation,
                                 Ref<QZMapExtents> zoomingToExtents)
{
    if (!std::isfinite(zoom) || !isFiniteCoordinate(target) || (zoomingToExtents && !hasFiniteCorners(zoomingToExtents)))
        return;
    const Ref<QZMapCoordinate> start = center(true, centerInContentLayoutRect);
    if (zoom == m_zoom && target.compare(*start) == 0)
        return;
    zoom = QZClamp(zoom, minZoom(), maxZoom());
    // Replaces any running zoom fit. The new context starts from the zoom and centre wherever that
    // animation left them.
    stopZoomFitAnimation();

    QZMapZoomFitAnimationContext context;
    context.targetZoom = zoom;
    context.targetLatitude = target.latitude();
    context.targetLongitude = target.longitude();
    // The delta is positive when zooming out: from 14 to 10 it is 4.
    context.zoomDelta = m_zoom - zoom;
    if (zoomingToExtents) {
        const Ref<QZMapExtents> visible = contentLayoutRectExtents();
        const bool intersects = zoomingToExtents->intersectsExtents(*visible);
        // Example: going from 14 to 8 (6 levels) over extents that overlap the view zooms out
        // first and then moves, over 1.5 times the duration.
        if (intersects && std::fabs(context.zoomDelta) >= kSeparateZoomLevels) {
            context.option = m_zoom > zoom ? QZMapZoomFitAnimationContext::ZoomFirstThenMove
                                           : QZMapZoomFitAnimationContext::MoveFirstThenZoom;
            // The further-out zoom is the target when zooming out and the start when zooming in,
            // so only one half of zoomAtProgress's curve is used.
            context.pulloutZoom = std::min(zoom, m_zoom);
            context.softPullout = true;
            duration *= 1.5;
        } else if (!intersects && shouldUseAnimatedZoomFitPulloutZoom(*start, target)) {
            // Out to the zoom that shows both views, across, and in again.
            const Ref<QZMapExtents> both = QZMapExtents::mapExtentsWithTrack(
                {visible->southWest(), visible->northEast(), zoomingToExtents->southWest(), zoomingToExtents->northEast()});
            const double bothZoom = zoomForExtentsBordered(*both, true);
            // The view pulls out only when neither end could already show both areas.
            if (zoom > bothZoom && m_zoom > bothZoom) {
                const double minimum = QZMapObject::preferences()->minimumPulloutZoomFactor();
                // The pull-out never goes further out than the preference's minimum, and the trip
                // takes twice as long.
                context.pulloutZoom = std::isnan(bothZoom) ? minimum : std::max(minimum, bothZoom);
                duration *= 2;
            }
        }
    }
    // Deltas run from target to start, so at remaining 1 a frame's centre is the start and at 0 it
    // is the target.
    context.latitudeDelta = start->latitude() - target.latitude();
    context.longitudeDelta = start->longitude() - target.longitude();

    // Example pan: duration 1.0, a view diagonal of 0.2 and a move of 0.05 (distance 0.075) give
    // 0.35 * 0.375 + 0.65 = 0.78125.
    if (duration > kMinimumLongDuration) {
        if (context.zoomDelta == 0) {
            // Short pans take less time, never below the minimum.
            const Ref<QZMapExtents> visible = contentLayoutRectExtents();
            const double diagonal = std::hypot(visible->northEastLatitude() - visible->southWestLatitude(),
                                               visible->northEastLongitude() - visible->southWestLongitude());
            if (diagonal != 0) {
                const double distance = 1.5 * std::hypot(context.latitudeDelta, context.longitudeDelta);
                if (diagonal > distance)
                    duration = (duration - kMinimumLongDuration) * (distance / diagonal) + kMinimumLongDuration;
            }
        } else if (std::fabs(context.zoomDelta) > kSeparateZoomLevels && context.pulloutZoom == 0) {
            duration *= 2;
        }
    }

    // Continuation steps pass -1, so the delegate is not told again that an animation starts.
    startValueAnimation(QZValueAnimation::makeWithTarget(duration, animationCurve,
                                                         static_cast<QZValueAnimationDelegate*>(this),
                                                         QVariant::fromValue(context)),
                        isAnimationContinuation ? -1 : kZoomPerformanceMode);
}

bool QZMap::shouldUseAnimatedZoomFit(const QZMapCoordinate&, const QZMapCoordinate&, double) const
{
    return true;
}

bool QZMap::shouldUseAnimatedZoomFitPulloutZoom(const QZMapCoordinate& fromCenter,
                                                const QZMapCoordinate& toCenter) const
{
    return fromCenter.distanceTo(toCenter) >= kPulloutDistanceMetres;
}

// A NaN zoom stops the fit. The extents are passed on so that the pull-out and separate-zoom rules
// can apply.
void QZMap::fitExtents(const QZMapExtents& extents, bool animated, double duration)
{
    const double zoom = zoomForExtentsBordered(extents, true);
    if (std::isnan(zoom))
        return;
    // A single point fits at any zoom: the limit takes it.
    zoomToCenter(*extents.center(), QZClamp(zoom, minZoom(), maxZoom()), animated, true, duration, 0,
                 extents.copy());
}

void QZMap::valueAnimation(QZValueAnimation& animation, double progress, const QVariant& value)
{
    // Frames of any other animation, or frames whose value holds no zoom-fit context, are ignored.
    if (&animation != m_valueAnimation.get() || !value.canConvert<QZMapZoomFitAnimationContext>())
        return;
    const auto context = value.value<QZMapZoomFitAnimationContext>();
    const double remaining = remainingMove(context, progress, animation.valueAnimationCurve());
    const Ref<QZMapCoordinate> center =
        QZMapCoordinate::mapCoordinateWithLatitude(context.targetLatitude + context.latitudeDelta * remaining,
                                                   context.targetLongitude + context.longitudeDelta * remaining);
    // Counts down from 1 at the start to 0 at the end.
    m_currentZoomProgress = 1.0 - progress;
    // The zoom is set before centring, so the centring works at this frame's zoom.
    setZoom(zoomAtProgress(context, progress, remaining));
    centerContentLayoutRectTo(*center);
}

void QZMap::zoomTo(double zoom, QPointF pinningDevicePoint, bool animated)
{
    if (!std::isfinite(zoom) || !std::isfinite(pinningDevicePoint.x()) || !std::isfinite(pinningDevicePoint.y()))
        return;
    zoom = QZClamp(zoom, minZoom(), maxZoom());
    // Compared after clamping, so a request past a limit while already at that limit does nothing.
    if (zoom == m_zoom)
        return;
    // The pinned point keeps the same map coordinate under it while the zoom changes.
    m_pinnedZoomPoint = pinningDevicePoint;
    // Held for the whole zoom: taken again from each step's rounded origin it would drift.
    m_pinnedZoomCoordinate = unproject(m_pixelOrigin + pinnedPointOffset(), m_zoom, false);
    if (!animated) {
        setZoomToNewValue(zoom);
        return;
    }
    // While another value animation runs, an animated zoom is dropped; a non-animated one still
    // applies.
    if (m_valueAnimation)
        return;
    startValueAnimation(QZValueAnimation::makeWithValues(kDefaultAnimationDuration, 0, shared_from_this(),
                                                         QStringLiteral("zoomToNewValue"), m_zoom, zoom, false),
                        kZoomPerformanceMode);
}

void QZMap::setZoomToNewValue(double zoom)
{
    if (!std::isfinite(zoom))
        return;
    // The device y is flipped against the view height: at height 600, a point at y 100 gives an
    // offset of 500.
    const QPointF offset = pinnedPointOffset();
    const Ref<QZMapCoordinate> pinned =
        m_pinnedZoomCoordinate ? m_pinnedZoomCoordinate : unproject(m_pixelOrigin + offset, m_zoom, false);
    setZoom(zoom);
    // The origin is put where the pinned coordinate projects back to the same offset at the new
    // zoom, rounded to whole pixels.
    setPixelOrigin(QZRoundPoint(project(*pinned, m_zoom) - offset));
}

QPointF QZMap::pinnedPointOffset() const
{
    return QPointF(m_pinnedZoomPoint.x(), m_pixelSize.height() - m_pinnedZoomPoint.y());
}

double QZMap::newZoomFromZoom(double zoom, int direction) const
{
    // Steps one whole level; direction 0 keeps the zoom.
    return direction > 0 ? zoom + 1 : direction < 0 ? zoom - 1 : zoom;
}

void QZMap::zoomWithDirection(int direction, QPointF pinningDevicePoint, bool animated)
{
    const double zoom = newZoomWithDirection(direction);
    // A result of 0 is taken as no zoom.
    if (zoom != 0)
        zoomTo(zoom, pinningDevicePoint, animated);
}

void QZMap::zoomWithDirection(int direction, bool animated)
{
    const double zoom = newZoomWithDirection(direction);
    if (zoom != 0)
        zoomToCenter(*center(true, true), zoom, animated);
}

void QZMap::zoomWithLevels(double levels, bool animated)
{
    const double zoom = m_zoom + levels;
    // Only a positive resulting zoom is applied.
    if (zoom > 0)
        zoomToCenter(*center(true, true), zoom, animated, true, kLevelZoomDuration, 0, nullptr);
}

void QZMap::zoomToNonAnimatedly(double zoom)
{
    // Pins the rounded centre of the view.
    zoomTo(zoom, QZRoundPoint(QPointF(m_pixelSize.width() * 0.5, m_pixelSize.height() * 0.5)), false);
}

Ref<QZMapZoomContext> QZMap::zoomContext() const
{
    // Captures the zoom, centre and visible extents, so zoomToContext can hand the extents back
    // for the pull-out rules.
    return QZMapZoomContext::zoomContextWithZoom(m_zoom, center(true, true), contentLayoutRectExtents());
}

void QZMap::zoomToContext(const QZMapZoomContext& context, bool animated)
{
    // A context without a centre is ignored.
    if (context.center())
        zoomToCenter(*context.center(), context.zoom(), animated, true, kContextZoomDuration, 0, context.extents());
}

// A performance mode below 0 announces nothing (the follow-on steps of an autozoom sequence).
void QZMap::startValueAnimation(std::shared_ptr<QZValueAnimation> animation, int performanceMode)
{
    // Announced before the new animation replaces the old one.
    if (performanceMode >= 0 && m_delegate)
        m_delegate->mapAnimationWillStart(*this, performanceMode);
    m_valueAnimation = std::move(animation);
    m_valueAnimation->setDelegate(this);
    // Keeps the animation should its first frame replace it.
    const std::shared_ptr<QZValueAnimation> started = m_valueAnimation;
    started->startAnimation();
}

void QZMap::stopZoomFitAnimation()
{
    if (!m_valueAnimation)
        return;
    // The member is emptied and the delegate cleared before stopping, so animationDidEnd no longer
    // finds this as the current animation and chains no autozoom step from it.
    const std::shared_ptr<QZValueAnimation> stopped = std::move(m_valueAnimation);
    stopped->setDelegate(nullptr);
    stopped->stopAnimation();
}

void QZMap::stopAutozoomAnimation()
{
    if (!m_autozoomDeltaAnimation)
        return;
    // Same order as stopZoomFitAnimation, for the delta animation.
    const std::shared_ptr<QZValueAnimation> stopped = std::move(m_autozoomDeltaAnimation);
    stopped->setDelegate(nullptr);
    stopped->stopAnimation();
}

void QZMap::stopAllAnimationsImmediately()
{
    stopZoomFitAnimation();
    stopAutozoomAnimation();
    // Without its animation a sequence would wait for an end that never comes.
    m_isAutozooming = false;
    m_autozoomStopPending = false;
    m_autozoomCenterCoordinate.reset();
}

void QZMap::animationDidEnd(platform::TimedAnimation& animation)
{
    if (&animation == m_valueAnimation.get()) {
        // Released first: the delegate may start the next animation.
        m_valueAnimation.reset();
        // While autozooming, an end chains the next step instead of telling the delegate; the
        // delegate hears of the end once the sequence finishes.
        if (m_isAutozooming)
            chainAutozoomStep();
        else if (m_delegate)
            m_delegate->mapAnimationDidEnd(*this);
    } else if (&animation == m_autozoomDeltaAnimation.get()) {
        // The delta animation's end only releases it.
        m_autozoomDeltaAnimation.reset();
    }
}
