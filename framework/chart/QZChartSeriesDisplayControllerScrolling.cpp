// Zoom, scroll limits, synchronized scrolling, axis drags, fling and page steps of the
// series display controller.

#include "framework/chart/QZChartHorizontalAxis.h"
#include "framework/chart/QZChartMarkerController.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/chart/QZChartVerticalAxis.h"
#include "framework/controls/QZValueAnimation.h"
#include "platform/core/Timer.h"
#include "platform/graphics/Transaction.h"

#include <algorithm>
#include <cmath>

namespace {

// Curve selector handed to QZValueAnimation::makeWithPoints for the page-step scroll animation.
constexpr unsigned kEaseOutCurve = 2;

} // namespace

// Thins visible points only for display types 1 and 2. The series gets two scales: pixels per
// vertical value unit, and the full zoomed, axis-factored width the points spread over.
void QZChartSeriesDisplayController::reduceLineSeriesWithEpsilon(double epsilon)
{
    const int type = m_series->displayType();
    if (type != 1 && type != 2)
        return;
    const double range = m_verticalAxis->maxValue() - m_verticalAxis->minValue();
    // A flat axis has no scale to thin for.
    if (range <= 0.0 || !std::isfinite(range))
        return;
    // Example: a 200-pixel-high axis rect over a value range of 50 gives 4 pixels per unit; a
    // 400-wide axis at zoom 3 with factor 1 gives 1200.
    m_series->reduceVisibleDataPoints(m_verticalAxisPositionRect.height() / range,
                                      m_horizontalAxisPositionRect.width() * effectiveHorizontalZoom() *
                                          horizontalAxisFactor(),
                                      epsilon);
}

// Rebuilds drawable content in a fixed order: reset fit inputs, notify the series, optionally thin
// points and hide NaN points, then lay the series out in a rect whose width is the content width
// times the zoom. Pie charts (type 3) are never widened.
void QZChartSeriesDisplayController::updateChartContentWithEpsilon(double epsilon, double, bool reducePoints)
{
    m_lastFitInputs.reset();
    m_series->didPrepareContent();
    if (reducePoints) {
        reduceLineSeriesWithEpsilon(epsilon);
        m_series->setNanPointsVisible(false);
    }
    const bool pie = m_series->displayType() == 3;
    // Example: content 300 wide at zoom 2 yields a 600-wide layout rect anchored at the origin.
    const QRectF rect(0.0, 0.0, m_contentRect.width() * (pie ? 1.0 : effectiveHorizontalZoom()), m_contentRect.height());
    const QZChartHorizontalAxis& axis = effectiveHorizontalAxis();
    // When the effective horizontal axis carries no series of its own, this controller's series
    // supplies the x positions.
    const QZChartSeries& axisSeries = axis.series() ? *axis.series() : *m_series;
    m_dataDrawer->prepareDrawSeriesForAxis(*m_verticalAxisReader, axisSeries, rect, rect);
}

// Labels are built for the zoomed axis width before the content is rebuilt with zero epsilon and
// point thinning.
void QZChartSeriesDisplayController::updateHorizontalZoom(double zoom)
{
    QRectF labelled = m_horizontalAxisPositionRect;
    labelled.setWidth(labelled.width() * effectiveHorizontalZoom());
    m_horizontalAxis->buildLabelsForRect(labelled);
    updateChartContentWithEpsilon(0.0, zoom, true);
}

// Reacts to a zoom preference change while visible on a zoomable series. A missing, non-numeric or
// non-positive old zoom is treated as 1, which keeps the zoom ratio used by
// adjustScrollOffsetToNewZoom finite and positive.
void QZChartSeriesDisplayController::zoomDidChange(const platform::KeyValueChange& change)
{
    if (!m_isVisible || !m_series->supportsZoom())
        return;
    bool ok = false;
    double oldZoom = change.oldValue.isValid() ? change.oldValue.toDouble(&ok) : 1.0;
    if (!ok || oldZoom <= 0.0)
        oldZoom = 1.0;
    const double newZoom = preferences()->horizontalZoom();
    // Highlights are dropped without animation before labels, content and offset are rebuilt for
    // the new zoom.
    clearHighlightsAnimated(false);
    updateHorizontalZoom(newZoom);
    adjustScrollOffsetToNewZoom(newZoom, oldZoom);
    for (const platform::LayerRef& layer : {m_contentLayer, m_horizontalAxisLayer, m_selectionLayer, m_highlightLayer})
        if (layer)
            layer->setNeedsDisplay();
}

// Scroll offsets run from a negative minimum up to 0: minX = width·(1 − zoom). Example: width 400
// at zoom 3 gives minX −800; at zoom 1 both limits are 0, so nothing scrolls.
void QZChartSeriesDisplayController::scrollOffsetLimitsMinX(double* minX, double* maxX) const
{
    const double width = m_horizontalAxisPositionRect.width();
    if (minX)
        *minX = width - width * effectiveHorizontalZoom();
    if (maxX)
        *maxX = 0.0;
}

// Only x is clamped; y passes through. The max check runs last, so when minX exceeds maxX (zoom
// below 1) the result is 0.
QPointF QZChartSeriesDisplayController::limitScrollOffsetToMaxima(QPointF offset) const
{
    double minX = 0.0, maxX = 0.0;
    scrollOffsetLimitsMinX(&minX, &maxX);
    if (offset.x() < minX)
        offset.setX(minX);
    if (offset.x() > maxX)
        offset.setX(maxX);
    return offset;
}

// Scales the offset about the zoom centre so content under that screen x stays put. Example: width
// 400, centre 0.5 gives 200; offset −100 going from zoom 1 to 2 becomes 2·(−300)+200 = −400, which
// equals minX at zoom 2.
void QZChartSeriesDisplayController::adjustScrollOffsetToNewZoom(double newZoom, double oldZoom)
{
    const double centre = std::trunc(preferences()->horizontalZoomCenter() * m_horizontalAxisPositionRect.width());
    QPointF offset = m_scrollOffset;
    offset.setX(newZoom / oldZoom * (offset.x() - centre) + centre);
    setScrollOffset(limitScrollOffsetToMaxima(offset));
}

// Stores the point's x as a fraction of the axis rect, clamped to [0, 1]; a zero or negative width
// stores 0. Example: rect x 50, width 400, point x 250 gives 0.5.
void QZChartSeriesDisplayController::setHorizonalAxisCenterPoint(QPointF point)
{
    const double width = m_horizontalAxisPositionRect.width();
    const double fraction = width > 0.0 ? (point.x() - m_horizontalAxisPositionRect.x()) / width : 0.0;
    preferences()->setHorizontalZoomCenter(std::clamp(fraction, 0.0, 1.0));
}

// Equal offsets return early, so no change notification fires; otherwise the change is bracketed
// by will/did notifications and the marker controller follows.
void QZChartSeriesDisplayController::setScrollOffset(QPointF offset)
{
    if (offset == m_scrollOffset)
        return;
    willChangeValueForKey(QStringLiteral("scrollOffset"));
    m_scrollOffset = offset;
    if (m_markerController)
        m_markerController->setScrollOffset(offset);
    didChangeValueForKey(QStringLiteral("scrollOffset"));
}

// Maps a 0…1 fraction onto 0…minX without clamping. Example: factor 0.25, width 400, zoom 3 gives
// 0.25·(−800) = −200.
void QZChartSeriesDisplayController::setScrollOffsetByHorizontalScrollOffsetFactor(double factor)
{
    double minX = 0.0, maxX = 0.0;
    scrollOffsetLimitsMinX(&minX, &maxX);
    setScrollOffset(QPointF(factor * (minX - maxX), m_scrollOffset.y()));
    redrawContentLayers();
    // The axis layer is only redrawn here when no external horizontal axis provider is set.
    if (!m_horizontalAxisProvider && m_horizontalAxisLayer)
        m_horizontalAxisLayer->setNeedsDisplay();
    if (m_markerController)
        m_markerController->setScrollOffset(m_scrollOffset);
}

void QZChartSeriesDisplayController::scrollOffsetFactorDidChange()
{
    if (!m_isVisible || !m_series->supportsZoom())
        return;
    setScrollOffsetByHorizontalScrollOffsetFactor(preferences()->horizontalScrollOffsetFactor());
}

// Clamps the offset and returns false when it would not change. Under synchronized scrolling only
// the shared fraction is written (the inverse of setScrollOffsetByHorizontalScrollOffsetFactor:
// −200 / −800 = 0.25) and true is returned without moving this offset directly.
bool QZChartSeriesDisplayController::setNewScrollOffset(QPointF offset, bool updateDisplay)
{
    offset = limitScrollOffsetToMaxima(offset);
    if (offset == m_scrollOffset)
        return false;
    platform::ScopedTransaction still(true);
    if (preferences()->usesSynchronizedScrolling()) {
        double minX = 0.0, maxX = 0.0;
        scrollOffsetLimitsMinX(&minX, &maxX);
        // Every visible controller follows the shared fraction, this one included.
        preferences()->setHorizontalScrollOffsetFactor(minX == maxX ? 0.0 : offset.x() / (minX - maxX));
        return true;
    }
    const QPointF old = m_scrollOffset;
    setScrollOffset(offset);
    if (updateDisplay) {
        redrawContentLayers();
        // Each axis layer is redrawn only when its own coordinate moved.
        if (old.x() != offset.x() && m_horizontalAxisLayer)
            m_horizontalAxisLayer->setNeedsDisplay();
        if (old.y() != offset.y() && m_verticalAxisLayer)
            m_verticalAxisLayer->setNeedsDisplay();
    }
    return true;
}

// Records drag velocity for a later fling. Example: 12 pixels over 0.02 s gives 600 px/s; a zero
// or negative interval records 0, which suppresses the fling.
void QZChartSeriesDisplayController::setNewScrollOffsetByDelta(double delta, double timestamp)
{
    const double interval = timestamp - m_dragTimestamp;
    m_dragDeltaPixelsPerSecond = interval > 0.0 ? delta / interval : 0.0;
    m_dragTimestamp = timestamp;
    setNewScrollOffset(QPointF(m_scrollOffset.x() + delta, m_scrollOffset.y()));
}

// When animated, only the sign of delta matters: it picks a one-page step left or right.
void QZChartSeriesDisplayController::scrollWithDelta(double delta, bool animated)
{
    if (delta == 0.0)
        return;
    clearHighlightsAnimated(false);
    if (animated)
        autoScrollWithDirection(delta < 0.0 ? -1 : 1);
    else
        setNewScrollOffset(QPointF(m_scrollOffset.x() + delta, m_scrollOffset.y()));
}

void QZChartSeriesDisplayController::dragEndedAtTimestamp(double timestamp)
{
    // A fling starts only if the release comes within kFlingReleaseWindow of the last drag
    // movement and that movement had a velocity.
    if (timestamp - m_dragTimestamp < kFlingReleaseWindow && m_dragDeltaPixelsPerSecond != 0.0)
        autoScrollOffsetWithScrollRate(m_dragDeltaPixelsPerSecond);
}

// Steps once at the given rate, then reschedules itself with the decayed rate until a step rounds
// to 0 pixels or the offset stops moving. Any pending step is cancelled first, so only one chain
// runs.
void QZChartSeriesDisplayController::autoScrollOffsetWithScrollRate(double rate)
{
    invalidateAutoScrollOffsetTimer();
    const double next = autoScrollWithRate(rate);
    if (next == 0.0)
        return;
    m_autoScrollOffsetTimer = platform::Timer::scheduled(kAutoScrollInterval, false, [this, next](platform::Timer&) {
        invalidateAutoScrollOffsetTimer();
        autoScrollOffsetWithScrollRate(next);
    });
}

double QZChartSeriesDisplayController::autoScrollWithRate(double rate)
{
    // Each step moves trunc(kAutoScrollInterval·rate) pixels; the rate returned for the next step
    // is divided by kAutoScrollDeceleration, and 0 ends the chain.
    const double step = std::trunc(kAutoScrollInterval * rate);
    if (step == 0.0)
        return 0.0;
    const bool moved = setNewScrollOffset(QPointF(m_scrollOffset.x() + step, m_scrollOffset.y()), true);
    return moved ? rate / kAutoScrollDeceleration : 0.0;
}

void QZChartSeriesDisplayController::invalidateAutoScrollOffsetTimer()
{
    m_autoScrollOffsetTimer.reset();
}

// Pages by kPageStepFraction of the axis width in the given direction, truncated and clamped to
// the scroll limits; no animation starts if the clamped target equals the current x.
void QZChartSeriesDisplayController::autoScrollWithDirection(int direction)
{
    double minX = 0.0, maxX = 0.0;
    scrollOffsetLimitsMinX(&minX, &maxX);
    const double target = std::clamp(
        std::trunc(direction * m_horizontalAxisPositionRect.width() * kPageStepFraction) + m_scrollOffset.x(), minX,
        maxX);
    if (target == m_scrollOffset.x())
        return;
    // A running page animation is stopped and replaced, so repeated page steps start from the
    // current offset.
    if (m_valueAnimation) {
        m_valueAnimation->stopAnimation();
        m_valueAnimation.reset();
    }
    // shared_from_this requires this controller to be owned by a shared_ptr.
    auto self = std::static_pointer_cast<QZChartSeriesDisplayController>(shared_from_this());
    // Animates the "newScrollOffset" key of this controller from the current offset to the target,
    // keeping y.
    m_valueAnimation = QZValueAnimation::makeWithPoints(kPageStepDuration, kEaseOutCurve, self,
                                                        QStringLiteral("newScrollOffset"), m_scrollOffset,
                                                        QPointF(target, m_scrollOffset.y()), true);
    m_valueAnimation->setDelegate(this);
    m_valueAnimation->startAnimation();
}

void QZChartSeriesDisplayController::animationDidEnd(platform::TimedAnimation& animation)
{
    // Only the current animation is released, so a replaced animation ending late leaves its
    // successor in place.
    if (&animation == m_valueAnimation.get())
        m_valueAnimation.reset();
}
