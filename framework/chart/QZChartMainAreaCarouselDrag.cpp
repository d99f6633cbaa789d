/*
 * Turns a pointer drag over a carousel row into rotations. carouselRotationStartedAtPoint clears
 * the per-drag flags and remembers the row under the pointer. rotateCarouselAtPoint either nudges
 * that row for a small delta or, past a threshold, rotates the container to the next parked area
 * in the drag's direction and makes that area the clicked one. carouselRotationEndedAtPoint either
 * springs an unrotated row back or lays out the container. The flags m_didStartCarousel,
 * m_carouselRotating and m_didFinalizeLayoutAfterRotationCompletion decide whether the drag end or
 * the rotation's completion callback does that final layout.
 */
#include "framework/chart/QZChartMainArea.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "platform/core/Date.h"

#include <cmath>

namespace {
// Owning shared pointer through shared_from_this, or null for a null area.
QZChartArea::AreaRef carouselAreaRef(QZChartArea* area)
{
    return area ? std::static_pointer_cast<QZChartArea>(area->shared_from_this()) : nullptr;
}
} // namespace

void QZChartMainArea::carouselRotationStartedAtPoint(QPointF point)
{
    m_didStartCarousel = true;
    m_didRotateCarousel = false;
    m_carouselRotating = false;
    m_didFinalizeLayoutAfterRotationCompletion = false;
    m_lastCarouselRotationTimestamp = 0.0;
    // Both the main area and the row under the pointer get respondToMouseExit before the drag
    // starts moving rows.
    respondToMouseExit();
    QPointF converted;
    m_clickedArea = areaAndConvertedPointForViewPoint(point, &converted);
    if (m_clickedArea && m_clickedArea != this)
        m_clickedArea->respondToMouseExit();
}

void QZChartMainArea::rotateCarouselAtPoint(QPointF, double delta, bool lowThreshold)
{
    // Nothing happens while a rotation is running, when the series count does not exceed the row
    // preference (3 rows with 3 series leaves nothing parked), or when no row was clicked.
    if (m_carouselRotating || qint64(m_data.size()) <= preferences()->autoLayoutCarouselRows() || !m_clickedArea ||
        m_clickedArea == this)
        return;
    QZChartArea* container = m_clickedArea->superArea();
    if (!container)
        return;
    const double threshold = lowThreshold ? kCarouselLowThreshold : kCarouselThreshold;
    // Below the threshold the row is only offset by prepareCarouselForArea, up to
    // kCarouselMaxOffset; a zero delta does nothing at all.
    if (std::abs(delta) < threshold) {
        if (delta != 0.0)
            container->prepareCarouselForArea(m_clickedArea, delta, kCarouselMaxOffset, threshold);
        return;
    }
    const double now = platform::Date::now().timeIntervalSinceReferenceDate();
    if (now - m_lastCarouselRotationTimestamp < kCarouselRotationInterval)
        return;
    const auto found = std::find_if(m_carouselAreas.begin(), m_carouselAreas.end(),
                                    [&](const AreaRef& area) { return area.get() == m_clickedArea; });
    if (found == m_carouselAreas.end())
        return;
    // A positive delta turns to the previous parked area, a negative one to the next.
    const int direction = delta > 0 ? -1 : 1;
    QZChartArea* next = nextAreaInCarouselStartingAtIndex(found - m_carouselAreas.begin(), direction);
    if (!next)
        return;
    m_didRotateCarousel = true;
    m_carouselRotating = true;
    const std::weak_ptr<QZChartArea> weakSelf = carouselAreaRef(this);
    // The checked variant defers to the drag's end while m_didStartCarousel is still set, so the
    // layout is not done in the middle of the drag.
    container->rotateCarouselFromArea(*found, carouselAreaRef(next), direction, [weakSelf](bool) {
        if (const auto self = weakSelf.lock())
            static_cast<QZChartMainArea&>(*self).finalizeLayoutAfterRotationCompletionChecked();
    });
    // The drag point stays: holding the pointer out there keeps turning.
    m_clickedArea = next;
}

void QZChartMainArea::carouselRotationEndedAtPoint(QPointF)
{
    if (m_clickedArea && m_clickedArea != this) {
        // With no rotation, the pressed state of the row's scope bar is cleared and the row's
        // offset from the drag is undone.
        if (!m_didRotateCarousel) {
            if (m_clickedArea->scopeBar())
                m_clickedArea->scopeBar()->clearPressed();
            if (QZChartArea* container = m_clickedArea->superArea())
                container->resetCarouselRotationForArea(m_clickedArea);
        } else if (!m_carouselRotating && !m_didFinalizeLayoutAfterRotationCompletion) {
            finalizeLayoutAfterRotationCompletion();
        }
    }
    m_clickedArea = nullptr;
    m_didStartCarousel = false;
}

void QZChartMainArea::finalizeLayoutAfterRotationCompletion()
{
    if (areas().empty())
        return;
    areas().front()->layout(true);
    m_didFinalizeLayoutAfterRotationCompletion = true;
}

void QZChartMainArea::finalizeLayoutAfterRotationCompletionChecked()
{
    if (!m_didStartCarousel && !m_didFinalizeLayoutAfterRotationCompletion)
        finalizeLayoutAfterRotationCompletion();
}

// Zoomed in, a sideways drag pans the selected series instead, unless it cannot zoom.
bool QZChartMainArea::hasCarouselStartedOrCanStartCarouselAtPoint(QPointF point)
{
    // When a carousel drag is already under way, or the chart is not zoomed in horizontally, the
    // drag rotates the carousel.
    if (m_didStartCarousel || preferences()->horizontalZoom() <= 1.0)
        return true;
    QPointF converted;
    const QZChartArea* area = areaAndConvertedPointForViewPoint(point, &converted);
    if (!area)
        return false;
    const SeriesRef selected = area->selectedSeries();
    return selected && !selected->supportsZoom();
}

// Hints that there is more to turn to: the last row bounces one way, the first the other.
void QZChartMainArea::showCarouselVisualization()
{
    if (areas().empty())
        return;
    const auto& rows = areas().front()->areas();
    // Nothing is shown unless more areas exist than the row preference and than the rows on
    // screen, that is, unless some area is parked.
    if (rows.empty() || qint64(m_carouselAreas.size()) <= preferences()->autoLayoutCarouselRows() ||
        m_carouselAreas.size() <= rows.size())
        return;
    rows.back()->visualizeCarouselWithDirection(1);
    rows.front()->visualizeCarouselWithDirection(-1);
}

void QZChartMainArea::willDisplayScopeBarAccessoryForSeries(const SeriesRef&)
{
    // While a scope bar accessory is about to show, the drag flag is cleared and the clicked row
    // is put back in place.
    m_startCarouselDrag = false;
    if (m_clickedArea && m_clickedArea != this && m_clickedArea->superArea())
        m_clickedArea->superArea()->resetCarouselRotationForArea(m_clickedArea);
}

void QZChartMainArea::updateScopeBars()
{
    QZChartArea::updateScopeBars();
    if (!preferences()->usesCarouselMode())
        return;
    // The carousel list includes parked areas that were never added to the container, so it is
    // walked as well as the tree.
    for (const AreaRef& area : m_carouselAreas)
        area->updateScopeBars();
}
