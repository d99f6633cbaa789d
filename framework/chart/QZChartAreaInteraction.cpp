/*
 * Routes pointer, wheel, magnify and pan input through the QZChartArea tree, and handles split
 * dividers and drop gaps. areaForPoint descends to the visible leaf under a point, and each leaf
 * sends an event either to its scope bar or to a series display controller. m_dragLayer is set
 * when a click is accepted and cleared on click end or mouse exit, so a drag keeps going to the
 * layer where it began. Zoom is the preferences' horizontalZoom; targets are clamped by
 * limitZoomFactor and applied directly or through a QZValueAnimation driving
 * horizontalZoomAnimationSafe. Divider hit-testing, divider resizing (space moved between two
 * neighbours) and drop-gap shifts change positions and spaces, never the tree itself.
 */
#include "framework/chart/QZChartArea.h"

#include "framework/chart/QZChartMainArea.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/common/GeometryFunctions.h"
#include "platform/core/Date.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <cmath>

using platform::Event;
using platform::Layer;

namespace {
constexpr unsigned kZoomAnimationCurve = 2;
// Interior gaps shift areas on both sides, but at either end every area moves one way, so the edge
// shift is doubled to open the same 20-point gap.
constexpr double kDropGapShift = 10.0;
constexpr double kDropGapEdgeShift = 20.0;
// A precise scroll counts as horizontal only when |dx| is more than this many times |dy|.
constexpr double kHorizontalScrollDominance = 4.0;
// Scales precise vertical deltas into zoom changes, together with the current zoom.
constexpr double kZoomScrollDivisor = 100.0;

double currentTimestamp()
{
    return platform::Date::now().timeIntervalSinceReferenceDate();
}

bool isShiftHeld(const Event* event)
{
    return event && (event->modifierFlags() & platform::ShiftKeyMask);
}
} // namespace

// Routing

QZChartArea* QZChartArea::areaForPoint(QPointF point, QPointF* convertedPoint)
{
    // point is in this area's layer coordinates. A leaf returns itself with the point unchanged; a
    // container converts the point into each visible subarea in order and returns the first leaf
    // hit, or null when the point falls between subareas.
    if (!m_layer->containsPoint(point))
        return nullptr;
    if (m_areas.empty()) {
        if (convertedPoint)
            *convertedPoint = point;
        return this;
    }
    for (const AreaRef& area : m_areas) {
        if (area->layer()->isHidden())
            continue;
        const QPointF inArea = area->layer()->convertPointFrom(point, m_layer.get());
        if (QZChartArea* found = area->areaForPoint(inArea, convertedPoint))
            return found;
    }
    return nullptr;
}

QPointF QZChartArea::convertPointToArea(QPointF point, const QZChartArea* area) const
{
    // area must be non-null; the result is in area's layer coordinates.
    return m_layer->convertPointTo(point, area->layer().get());
}

Layer* QZChartArea::layerForPoint(QPointF point, QPointF* convertedPoint) const
{
    // A captured drag layer wins over hit-testing, so a drag that leaves its starting layer still
    // goes there. Otherwise only the scope layer counts, and only while it sits directly in this
    // area's layer with point inside its frame; null means the point belongs to the chart content.
    Layer* layer = m_dragLayer;
    if (!layer && m_scopeLayer && m_scopeLayer->superlayer() == m_layer.get() && m_scopeLayer->frame().contains(point))
        layer = m_scopeLayer.get();
    if (layer && convertedPoint)
        *convertedPoint = m_layer->convertPointTo(point, layer);
    return layer;
}

QZChartSeriesDisplayController* QZChartArea::displayControllerForEventAtPoint(QPointF point, const Event* event) const
{
    // The selected series' controller handles most input. Its horizontal axis provider takes over
    // only while it is dragging, or for an event it says it handles; points on the selection
    // marker or in a section always stay with the selected controller. A null event therefore
    // reaches the provider only during its drag.
    QZChartSeriesDisplayController* controller = displayControllerForSelectedSeries();
    if (!controller || !controller->horizontalAxisProvider() || controller->isPointInSelectionMarker(point) ||
        controller->isPointInSection(point))
        return controller;
    QZChartSeriesDisplayController* provider = controller->horizontalAxisProvider().get();
    if (provider->dragInProgress() || (event && provider->handlesClickOrTapInChartAtPoint(point, event)))
        return provider;
    return controller;
}

bool QZChartArea::isPointInsideScopeButtonForSelectedSeries(QPointF point, const Event*) const
{
    QPointF converted;
    // The event is not used; the scope layer must be the layer found and the converted point
    // inside the selected button.
    return m_scopeBar && layerForPoint(point, &converted) == m_scopeLayer.get() &&
           m_scopeBar->isPointInSelectedButton(converted);
}

void QZChartArea::respondToClickOrTapAtPoint(QPointF point, const Event* event)
{
    QPointF converted;
    // Scope bar clicks are dropped unless the owner window is key. A click that opened no popup
    // captures the scope layer, so the following drag and end also go to the scope bar.
    if (m_scopeBar && layerForPoint(point, &converted) == m_scopeLayer.get()) {
        if (!m_mainArea || !m_mainArea->isOwnerWindowKey())
            return;
        m_scopeBar->respondToClickOrTapAtPoint(converted);
        if (!m_scopeBar->didDisplayPopup())
            m_dragLayer = m_scopeLayer.get();
        return;
    }
    QZChartSeriesDisplayController* controller = displayControllerForEventAtPoint(point, event);
    if (!controller)
        return;
    // A double click the controller accepts raises the zoom by one whole step, or lowers it with
    // Shift held.
    if (event && event->clickCount() == 2 && controller->respondToDoubleClickOrTapAtPoint(point, event)) {
        autoZoomWithDirection(isShiftHeld(event) ? -1.0 : 1.0);
        return;
    }
    // An accepted single click captures the controller's content layer for the drag.
    if (controller->respondToClickOrTapAtPoint(point, event))
        m_dragLayer = controller->contentLayer().get();
}

void QZChartArea::respondToClickOrTapEndAtPoint(QPointF point, double timestamp)
{
    QPointF converted;
    // The end goes to the scope bar only while the window is key; the drag capture is released in
    // every case.
    if (m_scopeBar && layerForPoint(point, &converted) == m_scopeLayer.get()) {
        if (m_mainArea && m_mainArea->isOwnerWindowKey())
            m_scopeBar->respondToClickOrTapEndAtPoint(converted, timestamp);
    } else if (QZChartSeriesDisplayController* controller = displayControllerForEventAtPoint(point, nullptr)) {
        controller->respondToClickOrTapEndAtPoint(point, timestamp);
    }
    m_dragLayer = nullptr;
}

void QZChartArea::respondToMoveAtPoint(QPointF point)
{
    QPointF converted;
    // A captured or scope layer sends the move to the scope bar and clears the series highlights.
    // Otherwise the scope bar's highlights are cleared and the controller gets the move, so only
    // one side keeps hover highlights.
    if (layerForPoint(point, &converted)) {
        if (QZChartSeriesDisplayController* selected = selectedDislayController())
            selected->clearHighlights();
        if (m_scopeBar)
            m_scopeBar->respondToMoveAtPoint(converted);
        return;
    }
    if (m_scopeBar)
        m_scopeBar->clearHighlights();
    if (QZChartSeriesDisplayController* controller = displayControllerForEventAtPoint(point, nullptr))
        controller->respondToMoveAtPoint(point);
}

void QZChartArea::respondToMouseDragToPoint(QPointF point, double distance, double timestamp, const Event* event)
{
    QPointF converted;
    // distance is used only by the scope bar; controllers get the point, timestamp and event.
    if (m_scopeBar && layerForPoint(point, &converted) == m_scopeLayer.get()) {
        m_scopeBar->respondToMouseDragToPoint(converted, distance, timestamp);
        return;
    }
    if (QZChartSeriesDisplayController* controller = displayControllerForEventAtPoint(point, nullptr))
        controller->respondToMouseDragToPoint(point, timestamp, event);
}

void QZChartArea::respondToMouseExit()
{
    // Exit resets both the scope bar and the selected controller and drops any drag capture.
    if (m_scopeBar)
        m_scopeBar->respondToMouseExit();
    if (QZChartSeriesDisplayController* selected = selectedDislayController())
        selected->respondToMouseExit();
    m_dragLayer = nullptr;
}

void QZChartArea::clearNonPermanentHighlightsRecursivelyExceptInArea(const QZChartArea* area)
{
    // Walks the whole subtree, skipping the given area and areas whose scope frame is null.
    if (area != this && m_scopeBar && !m_scopeFrame.isNull())
        m_scopeBar->clearHighlights();
    for (const AreaRef& subarea : m_areas)
        subarea->clearNonPermanentHighlightsRecursivelyExceptInArea(area);
}

// Gestures, zoom and scroll

namespace {
// Scroll wheel, magnify and pan input is ignored unless the selected series supports zoom.
bool selectedSeriesSupportsZoom(const QZChartArea& area)
{
    const auto series = area.selectedSeries();
    return series && series->supportsZoom();
}
} // namespace

void QZChartArea::respondToScrollWheelWithEvent(const Event& event, QPointF)
{
    if (!selectedSeriesSupportsZoom(*this))
        return;
    double dx = 0.0, dy = 0.0;
    // Precise deltas go one of two ways. With dx 10 and dy 2, 10 > 8 gives a scroll by 10 without
    // animation. With dx 10 and dy 3, 10 < 12, and only with Shift and Control both held the zoom
    // changes by zoom × dy / 100, so zoom 2 with dy 3 adds 0.06.
    if (QZPreciseScrollingDeltas(&event, &dx, &dy)) {
        const unsigned zoomModifiers = platform::ShiftKeyMask | platform::ControlKeyMask;
        if (std::fabs(dx) > std::fabs(kHorizontalScrollDominance * dy))
            scrollSeries(dx, false);
        else if ((event.modifierFlags() & zoomModifiers) == zoomModifiers)
            setHorizontalZoomWithDelta(preferences()->horizontalZoom() * dy / kZoomScrollDivisor);
        return;
    }
    // Otherwise any vertical delta zooms one whole step in its sign, and only a purely horizontal
    // delta scrolls, with animation.
    if (event.deltaY() != 0.0)
        autoZoomWithDirection(event.deltaY() < 0.0 ? -1.0 : 1.0);
    else if (event.deltaX() != 0.0)
        scrollSeries(event.deltaX(), true);
}

void QZChartArea::respondToMagnifyWithEvent(const Event& event, double)
{
    // The change scales with the current zoom: zoom 2 with magnification 0.1 adds 0.2.
    if (selectedSeriesSupportsZoom(*this))
        setHorizontalZoomWithDelta(event.magnification() * preferences()->horizontalZoom());
}

void QZChartArea::respondToPanWithValue(double delta)
{
    if (!selectedSeriesSupportsZoom(*this))
        return;
    if (QZChartSeriesDisplayController* selected = selectedDislayController())
        selected->setNewScrollOffsetByDelta(delta, currentTimestamp());
}

void QZChartArea::panEnded()
{
    // Ending a pan is not gated on zoom support.
    if (QZChartSeriesDisplayController* selected = selectedDislayController())
        selected->dragEndedAtTimestamp(currentTimestamp());
}

double QZChartArea::limitZoomFactor(double zoom) const
{
    // The maximum is raised to the minimum when set below it, keeping std::clamp's range valid:
    // minimum 1 and maximum 0.5 clamp every value to 1.
    const double minimum = preferences()->horizontalZoomMinimum();
    const double maximum = std::max(minimum, preferences()->horizontalZoomMaximum());
    return std::clamp(zoom, minimum, maximum);
}

void QZChartArea::setHorizontalZoomAnimationSafe(double zoom)
{
    // The value animation is given this property's name, horizontalZoomAnimationSafe, with this
    // setter and the getter below; each write happens inside a scoped transaction.
    platform::ScopedTransaction transaction(true);
    preferences()->setHorizontalZoom(zoom);
}

double QZChartArea::horizontalZoomAnimationSafe() const
{
    return preferences()->horizontalZoom();
}

void QZChartArea::setHorizontalZoomAbsolute(double zoom)
{
    // Non-finite values are dropped, and an unchanged clamped value is not written again.
    if (!std::isfinite(zoom))
        return;
    const double limited = limitZoomFactor(zoom);
    if (limited != preferences()->horizontalZoom())
        setHorizontalZoomAnimationSafe(limited);
}

void QZChartArea::setHorizontalZoomWithDelta(double delta)
{
    setHorizontalZoomAbsolute(preferences()->horizontalZoom() + delta);
}

void QZChartArea::autoZoomWithStartValue(double startValue, double endValue)
{
    // Equal values start nothing. A running zoom animation is stopped and released first, so only
    // one drives the zoom; this area is its delegate so animationDidEnd can release it.
    if (startValue == endValue)
        return;
    if (m_valueAnimation) {
        m_valueAnimation->stopAnimation();
        m_valueAnimation.reset();
    }
    m_valueAnimation = QZValueAnimation::makeWithValues(kZoomAnimationDuration, kZoomAnimationCurve, sharedArea(),
                                                        QStringLiteral("horizontalZoomAnimationSafe"), startValue,
                                                        endValue, false);
    m_valueAnimation->setDelegate(this);
    m_valueAnimation->startAnimation();
}

void QZChartArea::autoZoomWithDirection(double direction)
{
    const double zoom = preferences()->horizontalZoom();
    // Rounds past one step to a whole number: zoom 2.3 goes to 4 with direction 1 and to 1 with
    // -1, while zoom 2.0 goes to 3 or 1. The target is then clamped, and a target equal to the
    // current zoom animates nothing.
    const double target = direction < 0.0 ? std::floor(zoom + direction) : std::ceil(zoom + direction);
    autoZoomWithStartValue(zoom, limitZoomFactor(target));
}

void QZChartArea::animationDidEnd(platform::TimedAnimation& animation)
{
    // An earlier animation stopped by autoZoomWithStartValue was already released, so only the
    // current one is reset here.
    if (&animation == m_valueAnimation.get())
        m_valueAnimation.reset();
}

void QZChartArea::scrollSeries(double delta, bool animated)
{
    if (QZChartSeriesDisplayController* selected = selectedDislayController())
        selected->scrollWithDelta(delta, animated);
}

// Dividers and drop gaps

QZChartArea* QZChartArea::areaForSplitDivisionNearPoint(QPointF point, qint64* index, QPointF* pointOffset,
                                                        double divisionSize)
{
    // Only applies when layout changes are allowed and the point lies inside this area's bounds.
    // Each subarea has a band over its leading edge, meaning insert index i, and one over its
    // trailing edge, index i + 1; the first leading and last trailing bands are pulled inward by
    // half. Bands at this level win over those of nested splits, which are searched afterwards.
    if (!preferences()->allowsLayoutChanges() || !m_layer->bounds().contains(point))
        return nullptr;
    // Example for a horizontal split with divisionSize 20 and divider width 1: half is 10 and
    // thickness 21. The band after subarea 0 ending at x 200 spans 190 to 211, the same as subarea
    // 1's leading band, and both give index 1; the first subarea's leading band starts at -1.
    const double half = std::trunc(divisionSize / 2.0);
    const double dw = dividerWidth();
    const double thickness = divisionSize + dw;
    const qint64 count = qint64(m_areas.size());
    auto band = [&](const QRectF& f, double start) {
        return m_splitSubareasVertically ? QRectF(f.x(), start, f.width(), thickness)
                                         : QRectF(start, f.y(), thickness, f.height());
    };
    auto answer = [&](const QRectF& band, qint64 found) {
        if (index)
            *index = found;
        // pointOffset is the point measured from the band origin moved by half on both axes.
        if (pointOffset)
            *pointOffset = point - band.topLeft() - QPointF(half, half);
        return this;
    };
    for (qint64 i = 0; i < count; ++i) {
        const QRectF f = m_areas[size_t(i)]->frame();
        const double low = m_splitSubareasVertically ? f.top() : f.left();
        const double high = m_splitSubareasVertically ? f.bottom() : f.right();
        const QRectF lowBand = band(f, low - half - dw + (i == 0 ? half : 0.0));
        if (lowBand.contains(point))
            return answer(lowBand, i);
        const QRectF highBand = band(f, high - half - (i == count - 1 ? half : 0.0));
        if (highBand.contains(point))
            return answer(highBand, i + 1);
    }
    for (const AreaRef& area : m_areas) {
        const QPointF inArea = area->layer()->convertPointFrom(point, m_layer.get());
        if (QZChartArea* found = area->areaForSplitDivisionNearPoint(inArea, index, pointOffset, divisionSize))
            return found;
    }
    return nullptr;
}

QZChartArea* QZChartArea::areaForSubareaInsertDivisionNearPoint(QPointF point, qint64* index)
{
    return areaForSplitDivisionNearPoint(point, index, nullptr, kDividerDropSize);
}

std::vector<QPointF> QZChartArea::splittingDividerPointsForAreasExcept(const QZChartArea* area) const
{
    std::vector<QPointF> points;
    splittingDividerPointsForAreasExcept(area, points);
    return points;
}

void QZChartArea::splittingDividerPointsForAreasExcept(const QZChartArea* area, std::vector<QPointF>& points) const
{
    // The given area's whole subtree is skipped. Each leaf subarea after the first adds its
    // frame's x and its y minus the divider width, and this level's points come before those of
    // deeper levels.
    if (area == this)
        return;
    if (m_areas.size() >= 2)
        for (size_t i = 1; i < m_areas.size(); ++i)
            if (m_areas[i]->areas().empty()) {
                const QRectF f = m_areas[i]->frame();
                points.emplace_back(f.x(), f.y() - dividerWidth());
            }
    for (const AreaRef& subarea : m_areas)
        subarea->splittingDividerPointsForAreasExcept(area, points);
}

QPointF QZChartArea::resizeAreasAtIndex(qint64 index, QPointF fromPoint, QPointF toPoint)
{
    // index names the divider between subareas index - 1 and index; 0 or out of range changes
    // nothing. The returned point is where the divider really went.
    if (index <= 0 || index >= qint64(m_areas.size()))
        return fromPoint;
    QZChartArea& lo = *m_areas[size_t(index - 1)];
    QZChartArea& hi = *m_areas[size_t(index)];
    const bool vertical = m_splitSubareasVertically;
    const double limit = vertical ? kMinimumSplitHeight : kMinimumSplitWidth;
    const double loSize = vertical ? lo.frame().height() : lo.frame().width();
    const double hiSize = vertical ? hi.frame().height() : hi.frame().width();
    double move = vertical ? toPoint.y() - fromPoint.y() : toPoint.x() - fromPoint.x();
    // The move is cut so neither neighbour shrinks below the minimum split size; a neighbour
    // already at or below it blocks any move toward it.
    if (move > 0)
        move = std::min(move, std::max(hiSize - limit, 0.0));
    else if (move < 0)
        move = -std::min(-move, std::max(loSize - limit, 0.0));
    if (move == 0 || !std::isfinite(move))
        return fromPoint;
    // Space moves between the two neighbours with their sum fixed, so other siblings keep their
    // share. Example: sizes 300 and 200, spaces 1 and 1, move 50 with minimum 100 keeps the move
    // at 50; hi gets 1 × (1 − 50/200) = 0.75 and lo gets 2 − 0.75 = 1.25.
    const double total = lo.space() + hi.space();
    double loSpace = 0.0, hiSpace = 0.0;
    if (move > 0) {
        hiSpace = hi.space() * (1.0 - move / hiSize);
        loSpace = total - hiSpace;
    } else {
        loSpace = lo.space() * (1.0 + move / loSize);
        hiSpace = total - loSpace;
    }
    // If either space comes out unchanged, nothing is laid out and the divider stays where it was.
    if (loSpace == lo.space() || hiSpace == hi.space())
        return fromPoint;
    lo.setSpace(loSpace);
    hi.setSpace(hiSpace);
    // Only the two areas beside the divider change; the others keep their points and drawings.
    setKeepsUnchangedDrawings(true);
    layout(true);
    setKeepsUnchangedDrawings(false);
    return vertical ? QPointF(fromPoint.x(), fromPoint.y() + move) : QPointF(fromPoint.x() + move, fromPoint.y());
}

std::optional<platform::Cursor> QZChartArea::splitResizeCursorAtIndex(qint64 index) const
{
    // Only directions the divider can go are offered: a side can shrink while larger than the
    // minimum split size, and moving toward a side shrinks it. When neither side can shrink there
    // is no cursor.
    if (index <= 0 || index >= qint64(m_areas.size()))
        return std::nullopt;
    const bool vertical = m_splitSubareasVertically;
    const double limit = vertical ? kMinimumSplitHeight : kMinimumSplitWidth;
    const QRectF lo = m_areas[size_t(index - 1)]->frame(), hi = m_areas[size_t(index)]->frame();
    const bool loCanShrink = (vertical ? lo.height() : lo.width()) > limit;
    const bool hiCanShrink = (vertical ? hi.height() : hi.width()) > limit;
    if (loCanShrink && hiCanShrink)
        return vertical ? platform::Cursor::resizeUpDown() : platform::Cursor::resizeLeftRight();
    if (loCanShrink)
        return vertical ? platform::Cursor::resizeDown() : platform::Cursor::resizeLeft();
    if (hiCanShrink)
        return vertical ? platform::Cursor::resizeUp() : platform::Cursor::resizeRight();
    return std::nullopt;
}

void QZChartArea::makeRoomForDragAreaAtIndex(qint64 index)
{
    // Only layer positions move, not frames, so resetPosition undoes it. Areas before index move
    // back by the shift and the rest forward, opening a 20-point gap at index: 10 each way inside,
    // 20 all one way at either end.
    const qint64 count = qint64(m_areas.size());
    const double shift = index > 0 && index < count ? kDropGapShift : kDropGapEdgeShift;
    for (qint64 i = 0; i < count; ++i) {
        QZChartArea& area = *m_areas[size_t(i)];
        const double offset = i < index ? -shift : shift;
        const QPointF origin = area.frame().topLeft();
        area.layer()->setPosition(m_splitSubareasVertically ? QPointF(origin.x(), origin.y() + offset)
                                                            : QPointF(origin.x() + offset, origin.y()));
    }
}

void QZChartArea::resetPosition()
{
    // Skips the write when the layer already sits at its frame origin.
    if (m_layer->position() != m_frame.topLeft())
        m_layer->setPosition(m_frame.topLeft());
}

void QZChartArea::resetAreaPositionsExceptInSuperArea(const QZChartArea* area)
{
    // The main area is never moved. With a null area every other area is reset; otherwise the
    // direct subareas of that area keep their current positions.
    if (static_cast<const QZChartArea*>(m_mainArea) != this && (!area || m_superArea != area))
        resetPosition();
    for (const AreaRef& subarea : m_areas)
        subarea->resetAreaPositionsExceptInSuperArea(area);
}
