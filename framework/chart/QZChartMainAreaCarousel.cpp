/*
 * Lays the main area's series out as a carousel: one container subarea stacks a set number of
 * visible rows, and each series beyond that count lives in a parked area that was never added to
 * the container, with its controller hidden. m_carouselAreas holds every carousel area, shown or
 * parked, in carousel order. indexOfCarouselAreaContainingSeries maps a series to its place in
 * that order, and nextAreaInCarouselStartingAtIndex walks the order in a circle to find a parked
 * area. Removing or rotating gives the container a shown row and a parked area, and a completion
 * callback that holds only a weak reference lays the main area out again afterwards.
 */
#include "framework/chart/QZChartMainArea.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeriesDisplayController.h"

namespace {
// Gets the owning shared pointer through shared_from_this, or null for a null area; the area must
// already be held by a shared_ptr.
QZChartArea::AreaRef sharedAreaOf(QZChartArea* area)
{
    return area ? std::static_pointer_cast<QZChartArea>(area->shared_from_this()) : nullptr;
}
} // namespace

void QZChartMainArea::arrangeSeriesAsCarousel(const std::vector<SeriesRef>& series)
{
    // Both the area tree and the carousel list start empty, so an empty input leaves nothing
    // shown.
    QZChartArea::clear(false);
    m_carouselAreas.clear();
    if (series.empty())
        return;
    setSplitSubareasVertically(false);
    // The top level holds a single subarea, and that subarea becomes the container whose rows are
    // stacked vertically.
    setNumberOfSubareas(1);
    QZChartArea& container = *areas().front();
    container.setSplitSubareasVertically(true);
    container.setSpace(1.0);
    // The preference is raised to at least 1 and then capped at the series count: preference 3
    // with 5 series gives 3 rows, preference 0 with 2 series gives 1, and preference 4 with 2
    // series gives 2.
    const size_t rows = std::min(size_t(std::max<qint64>(preferences()->autoLayoutCarouselRows(), 1)), series.size());
    container.setNumberOfSubareas(qint64(rows));
    for (size_t i = 0; i < series.size(); ++i) {
        // The first rows series take the container's existing rows; each later one gets a new area
        // that is not added to the container, so superArea() stays null and the area counts as
        // parked.
        const AreaRef area =
            i < rows ? container.areas()[i] : std::make_shared<QZChartArea>(preferences(), this, nullptr);
        area->setSplitSubareasVertically(false);
        // Parked areas get the same 1/rows share as shown rows, so a parked area that is rotated
        // in already fits as a row.
        area->setSpace(1.0 / double(rows));
        const ControllerRef controller = area->addControllerForSeries(series[i]);
        if (i >= rows)
            controller->setIsVisible(false);
        m_carouselAreas.push_back(area);
    }
}

void QZChartMainArea::addCarouselSeries(const SeriesRef& series, const SeriesRef& afterSeries)
{
    // A null series, or one already in the carousel, is ignored, so a series never appears in two
    // carousel areas.
    if (!series || indexOfCarouselAreaContainingSeries(series.get()) >= 0)
        return;
    if (areas().empty()) {
        setNumberOfSubareas(1);
        areas().front()->setSplitSubareasVertically(true);
        areas().front()->setSpace(1.0);
    }
    QZChartArea& container = *areas().front();
    // The row count is the preference capped at the number of series, and never below 1:
    // preference 3 with 2 series gives 2 rows.
    const qint64 rows = std::max<qint64>(
        1, std::min<qint64>(preferences()->autoLayoutCarouselRows(), qint64(data().size())));
    const double space = 1.0 / double(rows);
    AreaRef area;
    // While the container has fewer rows than that count, the series gets a new visible row and
    // every row is reset to an equal share; otherwise it is parked with its controller hidden.
    if (qint64(container.areas().size()) < rows) {
        area = container.addAreaAtIndex(-1);
        for (const AreaRef& row : container.areas())
            row->setSpace(space);
        area->addControllerForSeries(series);
    } else {
        area = std::make_shared<QZChartArea>(preferences(), this, nullptr);
        area->setSpace(space);
        area->addControllerForSeries(series)->setIsVisible(false);
    }
    area->setSplitSubareasVertically(false);
    // With areas [A, B, C] and afterSeries in B (index 1), the new area goes in at index 2, giving
    // [A, B, new, C]; a null or unknown afterSeries appends it.
    const qint64 after = afterSeries ? indexOfCarouselAreaContainingSeries(afterSeries.get()) : -1;
    m_carouselAreas.insert(after >= 0 ? m_carouselAreas.begin() + after + 1 : m_carouselAreas.end(), area);
}

qint64 QZChartMainArea::indexOfCarouselAreaContainingSeries(const QZChartSeries* series) const
{
    // Linear scan; returns -1 when no carousel area holds a controller for the series.
    for (size_t i = 0; i < m_carouselAreas.size(); ++i)
        if (m_carouselAreas[i]->containsDisplayControllerForSeries(series))
            return qint64(i);
    return -1;
}

// Steps circularly by direction (expected to be +1 or -1) and returns the first parked area. With
// count 4, index 0 and direction -1, it checks 3, 2 and 1, then reaches 0 again and returns null.
// An index out of range also gives null.
QZChartArea* QZChartMainArea::nextAreaInCarouselStartingAtIndex(qint64 index, int direction) const
{
    const qint64 count = qint64(m_carouselAreas.size());
    if (index < 0 || index >= count)
        return nullptr;
    for (qint64 c = index, steps = 0; steps < count; ++steps) {
        c = (c + direction + count) % count;
        if (c == index)
            return nullptr;
        if (!m_carouselAreas[size_t(c)]->superArea())
            return m_carouselAreas[size_t(c)].get();
    }
    return nullptr;
}

// A shown row turns to the previous parked area, or to nothing when all are shown; a parked
// area is simply dropped.
void QZChartMainArea::removeCarouselSeries(const SeriesRef& series)
{
    const qint64 index = indexOfCarouselAreaContainingSeries(series.get());
    if (index < 0)
        return;
    const AreaRef area = m_carouselAreas[size_t(index)];
    QZChartArea* container = area->superArea();
    // A parked area is not on screen, so it is dropped at once with no rotation.
    if (!container) {
        willDeleteArea(area.get());
        m_carouselAreas.erase(m_carouselAreas.begin() + index);
        return;
    }
    // A replacement is looked for only when the carousel list is longer than the main area's own
    // subarea list; otherwise next stays null.
    QZChartArea* next = m_carouselAreas.size() > areas().size() ? nextAreaInCarouselStartingAtIndex(index, -1) : nullptr;
    // Holding only a weak reference, the callback does nothing if the main area is destroyed
    // before the rotation completes.
    const std::weak_ptr<QZChartArea> weakSelf = sharedAreaOf(this);
    container->rotateCarouselFromArea(area, sharedAreaOf(next), -1, [weakSelf, area](bool) {
        const auto self = std::static_pointer_cast<QZChartMainArea>(weakSelf.lock());
        if (!self)
            return;
        self->finalizeLayoutAfterRotationCompletion();
        self->willDeleteArea(area.get());
        auto& areas = self->m_carouselAreas;
        // The area is erased by value, not by the index found earlier, because the list may have
        // changed while the rotation ran.
        areas.erase(std::remove(areas.begin(), areas.end(), area), areas.end());
    });
}

// A series added after a shown row sits right after it, so rotating forwards shows it.
void QZChartMainArea::rotateToSeries(const SeriesRef&, QZChartArea* fromArea)
{
    QZChartArea* container = fromArea ? fromArea->superArea() : nullptr;
    if (!container)
        return;
    // When every carousel area is already a row, nothing is parked and there is nothing to rotate
    // in, so the container is only laid out again.
    if (container->areas().size() == m_carouselAreas.size()) {
        container->layout(false);
        return;
    }
    const auto found = std::find_if(m_carouselAreas.begin(), m_carouselAreas.end(),
                                    [&](const AreaRef& area) { return area.get() == fromArea; });
    if (found == m_carouselAreas.end())
        return;
    QZChartArea* next = nextAreaInCarouselStartingAtIndex(found - m_carouselAreas.begin(), 1);
    if (!next)
        return;
    const std::weak_ptr<QZChartArea> weakSelf = sharedAreaOf(this);
    container->rotateCarouselFromArea(*found, sharedAreaOf(next), 1, [weakSelf](bool) {
        if (const auto self = std::static_pointer_cast<QZChartMainArea>(weakSelf.lock()))
            self->finalizeLayoutAfterRotationCompletion();
    });
}
