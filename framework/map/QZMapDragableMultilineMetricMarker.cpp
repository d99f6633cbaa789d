#include "framework/map/QZMapDragableMultilineMetricMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/common/NumberFunctions.h"
#include "framework/map/QZMapMarkerSpring.h"
#include "platform/graphics/Transaction.h"

using platform::Transaction;

namespace {

// Seconds for the move and the grey filter when the tear-off state changes; the opacity changes
// run over the longer fade time.
constexpr double kTearOffDuration = 0.08;
constexpr double kTearOffFadeDuration = 0.38;
constexpr double kTornOffOpacity = 0.8;
constexpr double kSnapBackDuration = 0.1;

} // namespace

// Only the press point is recorded; the layer frame is left alone, so it stays the resting place
// each later drag step is measured from.
void QZMapDragableMultilineMetricMarker::respondToClickOrTapAtPoint(QPointF point)
{
    m_dragStartPoint = point;
}

void QZMapDragableMultilineMetricMarker::respondToMoveToPoint(QPointF) {}

void QZMapDragableMultilineMetricMarker::respondToDragToPoint(QPointF point)
{
    const QPointF start = m_dragStartPoint;
    const double distance = QZPointDistance(start, point);
    // The negated test also stops on a NaN distance, and the division below is never by zero.
    if (!(distance > 0.0) || !layer())
        return;
    QPointF target = point;
    bool tornOff = true;
    if (distance < kTearOffDistance) {
        // Short of tearing off, the bubble lags: it stands the damped distance from the press.
        const double offset = QZLogDampedOffset(distance, kMaximumDampedOffset, kTearOffDistance);
        // Puts the bubble offset points from its rest toward the mouse: if a 40-point drag gives
        // an offset of 10, the bubble moves 10 points.
        target = point + (start - point) * ((distance - offset) / distance);
        tornOff = false;
    }
    const QPointF position = QZRoundPoint(layerFrame().topLeft() + (target - start));
    // While the torn-off state is unchanged, each step moves the layer without animation so it
    // keeps up with the mouse; only crossing the 60-point line, either way, animates.
    if (tornOff == m_tornOff) {
        platform::ScopedTransaction noAnimation(true);
        layer()->setPosition(position);
        return;
    }
    m_tornOff = tornOff;
    showTornOff(tornOff, position);
}

void QZMapDragableMultilineMetricMarker::showTornOff(bool tornOff, QPointF position)
{
    // Two transactions, so the move and the grey filter finish quickly while the opacity of the
    // bubble and its spring fades over the longer time.
    Transaction::begin();
    Transaction::setAnimationDuration(kTearOffDuration);
    layer()->setPosition(position);
    if (tornOff)
        layer()->setFilters({platform::LayerFilter::colorControls(0.0, QStringLiteral("grayscaleFilter"))});
    else
        layer()->setFilters({});
    Transaction::commit();

    Transaction::begin();
    Transaction::setAnimationDuration(kTearOffFadeDuration);
    layer()->setOpacity(tornOff ? kTornOffOpacity : 1.0);
    // The spring is hidden while the bubble is torn off and shown again when it comes back under
    // the tear-off distance.
    if (QZMapMarkerSpring* companion = spring(); companion && companion->layer())
        companion->layer()->setOpacity(tornOff ? 0.0 : 1.0);
    Transaction::commit();
}

bool QZMapDragableMultilineMetricMarker::respondToClickOrTapEndAtPoint(QPointF point)
{
    const double distance = QZPointDistance(m_dragStartPoint, point);
    // A release at the press point neither snaps back nor counts as a move.
    if (!(distance > 0.0))
        return false;
    // Under the tear-off distance the bubble eases back to its frame; beyond it, it stays where
    // the drag left it.
    if (distance < kTearOffDistance && layer()) {
        Transaction::begin();
        Transaction::setAnimationDuration(kSnapBackDuration);
        Transaction::setAnimationTimingFunction(platform::TimingFunction::easeIn());
        layer()->setPosition(layerFrame().topLeft());
        Transaction::commit();
    }
    // The 8-point tolerance is separate from the snap-back: a release 5 points away snaps back and
    // returns false, one 30 points away snaps back and returns true.
    return distance > kClickTolerance;
}
