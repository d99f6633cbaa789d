/*
 * Keeps the main chart's list of series in m_data and turns it into a tree of sub-areas by auto
 * arrangement, a saved layout or a carousel. It also provides zoom commands and images of the
 * chart. m_data holds the series order without duplicates. Arrangement reads it to build areas,
 * and removeSeries also updates the area that shows the series. Arrangement paths end in layout,
 * which redraws the main layer when there are no sub-areas (for the empty-chart content) and
 * otherwise positions the layers.
 */
#include "framework/chart/QZChartMainArea.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/drawing/ImageUtilities.h"
#include "platform/graphics/Transaction.h"

namespace {
// Printing asks for a grey chart with this bit of the print options.
constexpr quint64 kPrintOptionGrayscale = 8;
} // namespace

// Series

QZChartArea::SeriesRef QZChartMainArea::makeSeriesWithIdentifier(const QString& identifier)
{
    auto series = std::make_shared<QZChartSeries>();
    series->setIdentifier(identifier);
    return series;
}

void QZChartMainArea::addSeries(const SeriesRef& series)
{
    // Null and already-present series are ignored. The comparison is by shared pointer, so the
    // same object cannot be added twice.
    if (series && std::find(m_data.begin(), m_data.end(), series) == m_data.end())
        m_data.push_back(series);
}

void QZChartMainArea::removeSeries(const SeriesRef& series)
{
    if (!series)
        return;
    // The local copy keeps the series alive while it is erased from m_data, since the reference
    // passed in may be an element of m_data.
    const SeriesRef keptAlive = series;
    // The area is looked up before the series leaves m_data.
    QZChartArea* area = areaForSeries(series.get());
    m_data.erase(std::remove(m_data.begin(), m_data.end(), series), m_data.end());
    // A parked carousel area goes with its series, or the series would rotate back into view.
    if (preferences()->usesCarouselMode() && indexOfCarouselAreaContainingSeries(series.get()) >= 0) {
        removeCarouselSeries(series);
        return;
    }
    if (!area)
        return;
    // Selection moves to the left neighbour, or to the right one if there is no left neighbour.
    if (series->selected()) {
        SeriesRef left, right;
        area->neighborSeriesForSeries(series.get(), &left, &right);
        if (const SeriesRef neighbour = left ? left : right)
            area->selectSeriesAndButton(neighbour.get());
    }
    // The qualified call runs the base removal even when area is this, so it does not re-enter
    // this override.
    area->QZChartArea::removeSeries(series);
    // A sub-area left with no controllers is taken off the display. The main area itself always
    // stays.
    if (area->displayControllers().empty() && area != this)
        area->removeFromDisplay();
    layout(true);
}

QStringList QZChartMainArea::allSeriesIdentifiers() const
{
    QStringList identifiers;
    for (const SeriesRef& series : m_data)
        identifiers.push_back(series->identifier());
    return identifiers;
}

QZChartArea::SeriesRef QZChartMainArea::seriesWithId(const QString& identifier) const
{
    for (const SeriesRef& series : m_data)
        if (series->identifier() == identifier)
            return series;
    // Linear search that returns the first series with a matching identifier, or null.
    return nullptr;
}

QZChartSeriesDisplayController* QZChartMainArea::controllerForSeries(const QZChartSeries* series) const
{
    const QZChartArea* area = areaForSeries(series);
    return area ? area->displayControllerForSeries(series) : nullptr;
}

void QZChartMainArea::clear()
{
    // References to areas are dropped before the areas themselves are removed.
    m_clickedArea = m_mouseMovedArea = nullptr;
    m_fullviewArea = nullptr;
    // All of the clearing happens inside one transaction held for this scope.
    platform::ScopedTransaction transaction(true);
    QZChartArea::clear(true);
    removeAreas();
    m_data.clear();
    layer()->setNeedsDisplay();
    m_carouselAreas.clear();
}

// Arrangement

// Arranging again starts from an empty tree: reused sub-areas would otherwise keep the
// controllers of the previous arrangement next to the new ones.
void QZChartMainArea::arrangeSeries(bool immediately)
{
    QZChartArea::clear(true);
    removeAreas();
    m_carouselAreas.clear();
    const QZChartPreferences& prefs = *preferences();
    const qint64 groupBy = prefs.autoLayoutGroupByNumber();
    if (prefs.autoLayoutCreatesAreasForSeries() && groupBy > 0) {
        const qint64 count = qint64(m_data.size());
        // Grouping applies only above the threshold. With groupBy 3 and threshold 4, 7 series form
        // groups of 3, 3 and 1, while 4 series form four groups of one.
        const size_t group = size_t(count > prefs.autoLayoutPreferOneCurveGroupThreshold() ? groupBy : 1);
        std::vector<std::vector<SeriesRef>> groups;
        for (size_t i = 0; i < m_data.size(); i += group)
            groups.emplace_back(m_data.begin() + i, m_data.begin() + std::min(i + group, m_data.size()));
        arrangeAreasWithData(groups, false, true);
    } else if (prefs.usesCarouselMode() && prefs.autoLayoutCarouselRows() > 0) {
        arrangeSeriesAsCarousel(m_data);
    } else {
        arrangeSeriesInFlatArea(m_data, false);
    }
    layout(immediately);
}

void QZChartMainArea::arrangeSeriesUsingLayout(const platform::CodedValue* layout)
{
    // A missing or failing layout falls back to auto arrangement with immediate layout.
    if (!layout || !restoreLayout(*layout))
        arrangeSeries(true);
}

bool QZChartMainArea::restoreLayout(const platform::CodedValue& layout)
{
    m_carouselAreas.clear();
    QSet<const QZChartSeries*> used;
    // used collects the series the saved layout placed, and the remaining series are taken from
    // m_data in order.
    if (!QZChartArea::restoreLayout(layout, used))
        return false;
    std::vector<SeriesRef> remaining;
    for (const SeriesRef& series : m_data)
        if (!used.contains(series.get()))
            remaining.push_back(series);
    // In carousel mode each leftover series gets its own carousel entry. Otherwise the leftovers
    // go into the area tree.
    if (preferences()->usesCarouselMode()) {
        for (const SeriesRef& series : remaining)
            addCarouselSeries(series, nullptr);
    } else if (!remaining.empty()) {
        arrangeRemainingSeries(remaining);
    }
    // this-> is needed because the parameter named layout hides the member function.
    this->layout(true);
    return true;
}

void QZChartMainArea::arrangeRemainingSeries(const std::vector<SeriesRef>& remaining)
{
    // With no areas yet, the series are arranged flat or as one group holding every series in
    // m_data.
    if (areas().empty()) {
        if (!preferences()->autoLayoutCreatesAreasForSeries())
            arrangeSeriesInFlatArea(remaining, false);
        else
            arrangeAreasWithData({m_data}, false, true);
        return;
    }
    // All remaining series go into a single target area. If none is found, they are not placed.
    if (QZChartArea* target = suitableAreaForRemainingSeriesInsertion())
        for (const SeriesRef& series : remaining)
            target->addControllerForSeries(series);
}

QZChartArea* QZChartMainArea::suitableAreaForRemainingSeriesInsertion()
{
    if (QZChartArea* largest = largestAreaContainingDisplayController())
        return largest;
    // Falls back to the first child's first child. areas() is non-empty here because the caller
    // checks it first.
    const AreaRef& first = areas().front();
    return first->areas().empty() ? nullptr : first->areas().front().get();
}

void QZChartMainArea::layout(bool immediately)
{
    if (areas().empty())
        layer()->setNeedsDisplay();
    else
        positionLayers(immediately, false);
}

// Zoom commands

void QZChartMainArea::zoomIn()
{
    // The sign picks the direction: positive zooms in, negative zooms out.
    autoZoomWithDirection(1.0);
}

void QZChartMainArea::zoomOut()
{
    autoZoomWithDirection(-1.0);
}

void QZChartMainArea::zoomAll()
{
    // Zooms from the current horizontal zoom to 1.0, which canZoomAll treats as fully zoomed out.
    autoZoomWithStartValue(preferences()->horizontalZoom(), 1.0);
}

bool QZChartMainArea::canZoomIn() const
{
    return preferences()->horizontalZoom() < preferences()->horizontalZoomMaximum();
}

bool QZChartMainArea::canZoomOut() const
{
    return preferences()->horizontalZoom() > preferences()->horizontalZoomMinimum();
}

bool QZChartMainArea::canZoomAll() const
{
    return preferences()->horizontalZoom() > 1.0;
}

// Images

platform::Image QZChartMainArea::imageRepresentation(double scale) const
{
    const platform::Image image = imageRepresentationInColour(scale);
    // Grey conversion is applied only to a non-null image when the print options ask for it.
    return imagesAreGrey() && !image.isNull() ? grayscaleImage(image) : image;
}

platform::Image QZChartMainArea::imageRepresentationInColour(double scale) const
{
    // The negated comparisons also reject NaN sizes. A zero or negative frame returns an empty
    // image.
    if (!(frame().width() > 0.0) || !(frame().height() > 0.0))
        return {};
    return QZChartArea::imageRepresentation(scale);
}

bool QZChartMainArea::imagesAreGrey() const
{
    // Tests the grayscale bit of the print options; other bits are ignored.
    return preferences()->printOptions() & kPrintOptionGrayscale;
}

void QZChartMainArea::setPlaceholderImage(const platform::Image& image, bool needingDisplay)
{
    // The redraw request is left to the caller so several changes can share one display.
    setBackgroundImage(image);
    if (needingDisplay)
        layer()->setNeedsDisplay();
}
