/*
 * Keeps the tree of chart areas. A node either divides its space among sub-areas or, as a leaf,
 * holds one display controller per series plus a scope bar with a matching button. The arrange
 * methods rebuild the tree from lists of series: they add or remove sub-areas through
 * setNumberOfSubareas and give siblings equal shares. Removal paths clear a node recursively,
 * detach it from its super-area and take its layer out. Selection goes through selectSeries, which
 * orders the chosen controller's axes in and the others out; selectSeriesAndButton keeps the scope
 * bar in step. createAccessoires makes the accessory layers and scope bar the first time a
 * controller is added.
 */
#include "framework/chart/QZChartArea.h"

#include "framework/chart/QZChartMainArea.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/drawing/LayerAdditions.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Log.h"

#include <algorithm>

using platform::Layer;
using platform::LayerRef;

namespace {
const QString kMaximizeImageName = QStringLiteral("QZMaximizeImage");
const QString kToolButtonImageName = QStringLiteral("QZPlusImage");
constexpr int kRightHandAlignment = 1;

// The scope bar's resource images, read from their files once: every area of every rebuilt
// chart asks for them.
const platform::Image& maximizeImage()
{
    static const platform::Image image = QZImageCache::imageNamed(kMaximizeImageName);
    return image;
}

const platform::Image& toolButtonImage()
{
    static const platform::Image image = QZImageCache::imageNamed(kToolButtonImageName);
    return image;
}

// Anchor point (0, 0) makes the layer's position its frame origin rather than its centre.
LayerRef makeAccessoryLayer(platform::LayerDelegate* delegate, double zPosition, const QString& name)
{
    LayerRef layer = Layer::make();
    layer->setDelegate(delegate);
    layer->setAnchorPoint(QPointF(0, 0));
    layer->setZPosition(zPosition);
    layer->setName(name);
    return layer;
}
} // namespace

const platform::KeyTable& QZChartArea::staticKeyTable()
{
    using C = QZChartArea;
    // The table adds horizontalZoomAnimationSafe to Object's keys, so the property can be read and
    // set by name.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<C>(&Object::staticKeyTable())
            .property(QStringLiteral("horizontalZoomAnimationSafe"), &C::horizontalZoomAnimationSafe,
                      &C::setHorizontalZoomAnimationSafe)
            .build();
    return table;
}

QZChartArea::QZChartArea(std::shared_ptr<QZChartPreferences> preferences, QZChartMainArea* mainArea,
                         LayerRef containerLayer)
    : QZChartObject(std::move(preferences)), m_mainArea(mainArea)
{
    // A supplied container layer is used as is and not owned: none of the set-up below is applied,
    // and the destructor leaves it in its superlayer.
    if (containerLayer) {
        m_layer = std::move(containerLayer);
        return;
    }
    // An owned layer clips to its bounds, is not redrawn on resize, and draws through this area as
    // its delegate.
    m_ownsLayer = true;
    m_layer = Layer::make();
    m_layer->setAnchorPoint(QPointF(0, 0));
    m_layer->setPosition(QPointF(0, 0));
    m_layer->setMasksToBounds(true);
    m_layer->setNeedsDisplayOnBoundsChange(false);
    m_layer->setContentsGravity(platform::ContentsGravity::Center);
    m_layer->setZPosition(kAreaZPosition);
    m_layer->setDelegate(this);
}

QZChartArea::~QZChartArea()
{
    // The pointer is cleared and the delegate detached before closing, so closing reports nothing
    // back to this area while it is being destroyed.
    if (m_currentAccessoryWindowController) {
        platform::logLine(QStringLiteral("Accessory Window still active, clearing"));
        QZShapeWindowController* popover = m_currentAccessoryWindowController;
        m_currentAccessoryWindowController = nullptr;
        popover->setDelegate(nullptr);
        popover->closeWindowAndMakeParentKey(false);
    }
    // The delegate is detached before stopping, so animationDidEnd is not called on this area
    // during destruction.
    if (m_valueAnimation) {
        m_valueAnimation->setDelegate(nullptr);
        m_valueAnimation->stopAnimation();
    }
    // Tears down the controllers of this area and every descendant before the scope bar and
    // accessory layers go.
    clear(true);
    m_scopeBar.reset();
    m_dragLayer = nullptr;
    // This area is the delegate of both accessory layers, so each loses its delegate before it is
    // removed.
    for (const LayerRef& layer : {m_topFadeLayer, m_scopeLayer})
        if (layer) {
            layer->setDelegate(nullptr);
            layer->removeFromSuperlayer();
        }
    if (m_ownsLayer) {
        m_layer->setDelegate(nullptr);
        m_layer->removeFromSuperlayer();
    }
    // Sub-areas may outlive this node through other shared references, so their back pointer is
    // nulled.
    for (const AreaRef& area : m_areas)
        area->setSuperArea(nullptr);
}

void QZChartArea::clear(bool recursive)
{
    // Keeps the sub-area nodes and the accessory layer objects. It empties the scope bar and takes
    // the accessory layers out of m_layer. It also lets each controller clean up and remove its
    // layers before dropping it, and resets the three cached frames.
    if (m_scopeBar)
        m_scopeBar->clear();
    if (m_scopeLayer)
        m_scopeLayer->removeFromSuperlayer();
    if (m_topFadeLayer)
        m_topFadeLayer->removeFromSuperlayer();
    for (const ControllerRef& controller : m_displayControllers) {
        controller->cleanup();
        controller->removeLayers();
    }
    m_displayControllers.clear();
    m_scopeFrame = m_seriesDisplayFrame = m_topFadeFrame = QRectF();
    // With recursive false only this node is cleared; the arrange methods rely on that to keep the
    // sub-areas they reuse.
    if (recursive)
        for (const AreaRef& area : m_areas)
            area->clear(true);
}

void QZChartArea::removeLayer()
{
    m_layer->removeFromSuperlayer();
}

// Sub-areas

QZChartArea::AreaRef QZChartArea::addAreaAtIndex(qint64 index)
{
    // A sub-area gets no container layer, so it makes and owns its own, sharing this area's
    // preferences and main area.
    auto area = std::make_shared<QZChartArea>(preferences(), m_mainArea, nullptr);
    area->setSuperArea(this);
    // An index outside 0...count appends. An index equal to count also lands at the end, through
    // insert.
    if (index >= 0 && index <= qint64(m_areas.size()))
        m_areas.insert(m_areas.begin() + index, area);
    else
        m_areas.push_back(area);
    return area;
}

void QZChartArea::setNumberOfSubareas(qint64 count)
{
    // A negative count is treated as zero when shrinking, and the grow loop then does nothing.
    // Shrinking goes through removeLastArea, so the main area hears about each area that goes.
    while (qint64(m_areas.size()) > std::max<qint64>(count, 0))
        removeLastArea();
    while (qint64(m_areas.size()) < count)
        addAreaAtIndex(qint64(m_areas.size()));
}

void QZChartArea::removeAreas()
{
    // m_areas is emptied before the loop, so it is already empty while each removed area is torn
    // down.
    const std::vector<AreaRef> removed = std::move(m_areas);
    // A moved-from vector is only valid but unspecified, so it is cleared explicitly.
    m_areas.clear();
    for (const AreaRef& area : removed) {
        area->clear(true);
        area->setSuperArea(nullptr);
        area->removeLayer();
    }
}

void QZChartArea::removeAreaAtIndex(qint64 index)
{
    if (index < 0 || index >= qint64(m_areas.size()))
        return;
    // The shared pointer copy keeps the area alive after it is erased from m_areas, until it has
    // been detached.
    const AreaRef area = m_areas[size_t(index)];
    area->clear(true);
    m_areas.erase(m_areas.begin() + index);
    area->setSuperArea(nullptr);
    area->removeLayer();
}

void QZChartArea::removeLastArea()
{
    if (m_areas.empty())
        return;
    const AreaRef area = m_areas.back();
    // The main area hears willDeleteArea before the area is cleared or popped.
    if (m_mainArea)
        m_mainArea->willDeleteArea(area.get());
    area->clear(true);
    m_areas.pop_back();
    area->setSuperArea(nullptr);
    area->removeLayer();
}

qint64 QZChartArea::indexOfArea(const QZChartArea* area) const
{
    for (size_t i = 0; i < m_areas.size(); ++i)
        if (m_areas[i].get() == area)
            return qint64(i);
    return -1;
}

void QZChartArea::removeAreaDecoupled(QZChartArea* area)
{
    const qint64 index = indexOfArea(area);
    if (index < 0)
        return;
    // keep holds the area alive across the erase, so the calls after it act on a live object.
    const AreaRef keep = m_areas[size_t(index)];
    // Space is handed to the siblings while the area is still in the list; redistributeSpaceOfArea
    // skips it by pointer.
    redistributeSpaceOfArea(area);
    if (m_mainArea)
        m_mainArea->willDeleteArea(area);
    area->removeLayer();
    area->clear(true);
    m_areas.erase(m_areas.begin() + index);
    area->setSuperArea(nullptr);
}

void QZChartArea::removeFromDisplay()
{
    QZChartArea* parent = m_superArea;
    if (!parent)
        return;
    // When this is the only child of a parent that itself has a parent, the parent is removed
    // instead, so no one-child node is left behind. Under a root parent, this area alone is
    // removed.
    if (parent->areas().size() == 1 && parent->superArea())
        parent->superArea()->removeAreaDecoupled(parent);
    else
        parent->removeAreaDecoupled(this);
}

void QZChartArea::redistributeSpaceOfArea(const QZChartArea* area)
{
    if (m_areas.size() < 2)
        return;
    // The removed area's share is split evenly among the others. For example, four areas at 0.25
    // with one removed leave each of the other three at 0.25 + 0.25/3 ≈ 0.333. With fewer than two
    // areas nothing changes.
    const double share = area->space() / double(m_areas.size() - 1);
    for (const AreaRef& other : m_areas)
        if (other.get() != area)
            other->setSpace(other->space() + share);
}

void QZChartArea::redistributeSpaceToNewArea(const QZChartArea* area)
{
    if (m_areas.empty())
        return;
    // The new area, already in m_areas, gets 1/n and the others shrink by 1 - 1/n, so a sum of 1
    // stays 1. Two areas at 0.5 plus a new one give 1/3 to the new one and 0.5·2/3 = 1/3 to each
    // old one.
    const double share = 1.0 / double(m_areas.size());
    for (const AreaRef& other : m_areas)
        if (other.get() == area)
            other->setSpace(share);
        else
            other->setSpace(other->space() * (1.0 - share));
}

std::vector<qint64> QZChartArea::areaIndexPath() const
{
    // The path runs upward: the first entry is this area's index in its parent, and the root adds
    // 0 last. The second child of the root's first child gives [1, 0, 0].
    std::vector<qint64> path;
    for (const QZChartArea* area = this; area; area = area->superArea())
        path.push_back(area->superArea() ? area->superArea()->indexOfArea(area) : 0);
    return path;
}

// Arranging series

void QZChartArea::arrangePointsEvenly(const std::vector<SeriesRef>& series, bool verticalLayout)
{
    // clear(false) keeps the existing sub-areas so setNumberOfSubareas can reuse them. Each
    // sub-area gets an equal share, loses its own children and gets a controller for its series.
    clear(false);
    m_splitSubareasVertically = verticalLayout;
    setNumberOfSubareas(qint64(series.size()));
    for (size_t i = 0; i < series.size() && i < m_areas.size(); ++i) {
        m_areas[i]->setSpace(1.0 / double(series.size()));
        m_areas[i]->removeAreas();
        m_areas[i]->addControllerForSeries(series[i]);
    }
}

void QZChartArea::arrangeAreasWithData(const std::vector<std::vector<SeriesRef>>& data, bool verticalLayout,
                                       bool recursive)
{
    clear(false);
    m_splitSubareasVertically = verticalLayout;
    setNumberOfSubareas(qint64(data.size()));
    for (size_t i = 0; i < data.size() && i < m_areas.size(); ++i) {
        QZChartArea& group = *m_areas[i];
        group.setSpace(1.0 / double(data.size()));
        // In recursive mode each group splits again, one leaf per series along the opposite axis.
        // Otherwise each group holds one leaf carrying all of that group's series.
        if (recursive) {
            group.arrangePointsEvenly(data[i], !verticalLayout);
            continue;
        }
        group.clear(false);
        group.setNumberOfSubareas(1);
        group.setSplitSubareasVertically(!verticalLayout);
        // group.setNumberOfSubareas(1) guarantees that front() exists here.
        QZChartArea& leaf = *group.areas().front();
        leaf.clear(true);
        leaf.removeAreas();
        leaf.setSpace(1.0);
        for (const SeriesRef& series : data[i])
            leaf.addControllerForSeries(series);
    }
}

void QZChartArea::arrangeSeriesInFlatArea(const std::vector<SeriesRef>& series, bool verticalLayout)
{
    clear(false);
    m_splitSubareasVertically = verticalLayout;
    setNumberOfSubareas(1);
    // The result is always root, one column, one leaf, with all series in that leaf. The leaf's
    // split flag is set back to verticalLayout.
    QZChartArea& column = *m_areas.front();
    column.clear(false);
    column.setSplitSubareasVertically(!verticalLayout);
    column.setSpace(1.0);
    column.setNumberOfSubareas(1);
    QZChartArea& leaf = *column.areas().front();
    leaf.clear(true);
    leaf.removeAreas();
    leaf.setSplitSubareasVertically(verticalLayout);
    leaf.setSpace(1.0);
    for (const SeriesRef& each : series)
        leaf.addControllerForSeries(each);
}

// Series and display controllers

QZChartArea::ControllerRef QZChartArea::addControllerForSeries(const SeriesRef& series, bool makeSelected)
{
    // The series' selected flag is set before the controller is built. Drawing goes into this
    // area's layer, and markers go into the main area's marker container when there is a main
    // area. createAccessoires must run before addScopeButtonForSeries, which dereferences
    // m_scopeBar.
    series->setSelected(makeSelected);
    LayerRef markerLayer = m_mainArea ? m_mainArea->markerContainerLayer() : m_layer;
    auto controller = std::make_shared<QZChartSeriesDisplayController>(series, preferences(), m_layer, markerLayer);
    m_displayControllers.push_back(controller);
    createAccessoires();
    addScopeButtonForSeries(series);
    return controller;
}

QZChartArea::ControllerRef QZChartArea::addControllerForSeries(const SeriesRef& series)
{
    // Only the first controller added to an empty area starts selected.
    return addControllerForSeries(series, m_displayControllers.empty());
}

void QZChartArea::addAndSelectSeries(const SeriesRef& series)
{
    // In carousel mode the series goes to the main area, together with the first controller's
    // series (or null), and nothing is added here.
    if (preferences()->usesCarouselMode() && m_mainArea) {
        const QZChartSeriesDisplayController* first = firstDisplayController();
        m_mainArea->addCarouselSeries(series, first ? first->series() : nullptr);
        return;
    }
    addControllerForSeries(series);
    selectSeriesAndButton(series.get());
}

void QZChartArea::addDisplayController(const ControllerRef& controller, const SeriesRef& series)
{
    m_displayControllers.push_back(controller);
    // Unlike addControllerForSeries, this reuses an existing controller and only re-parents it to
    // this area's layer.
    controller->setParentLayer(m_layer);
    createAccessoires();
    addScopeButtonForSeries(series);
}

QZScopeBarButton* QZChartArea::addScopeButtonForSeries(const SeriesRef& series)
{
    // The series becomes the button's represented object, which removeSeries and
    // selectSeriesAndButton later use to find the button by pointer.
    QZScopeBarButton* button = m_scopeBar->addButton(series->title(), series->chartColor(), platform::Image());
    button->setSelected(series->selected());
    button->setMenu(series->menu());
    button->setRepresentedObject(series);
    button->setDisplayAccessoryButton(series->displaysAccessoryButton());
    return button;
}

void QZChartArea::removeSeries(const SeriesRef& series)
{
    // Only the first controller for the series is removed; a series that isn't here is ignored.
    const auto found = std::find_if(m_displayControllers.begin(), m_displayControllers.end(),
                                    [&](const ControllerRef& c) { return c->series() == series; });
    if (found == m_displayControllers.end())
        return;
    const ControllerRef controller = *found;
    m_displayControllers.erase(found);
    controller->removeLayers();
    if (m_scopeBar)
        m_scopeBar->removeButtonRepresentingObject(series.get());
}

void QZChartArea::moveSeries(const SeriesRef& series, QZChartArea* toArea, bool layout, bool layoutTarget)
{
    const auto found = std::find_if(m_displayControllers.begin(), m_displayControllers.end(),
                                    [&](const ControllerRef& c) { return c->series() == series; });
    if (found == m_displayControllers.end() || !toArea)
        return;
    // The index is kept so that a neighbour can be selected once the controller is gone.
    const qint64 index = found - m_displayControllers.begin();
    const ControllerRef controller = *found;
    m_displayControllers.erase(found);
    controller->removeLayers();
    if (m_scopeBar)
        m_scopeBar->removeButtonRepresentingObject(series.get());
    toArea->addDisplayController(controller, series);
    // The target's parent lays out before the moved series is selected in the target.
    if (layoutTarget && toArea->superArea())
        toArea->superArea()->layout(false);
    toArea->selectSeriesAndButton(series.get());
    if (!m_displayControllers.empty()) {
        // The source's parent lays out only when it differs from the target's parent.
        if (layout && m_superArea && toArea->superArea() != m_superArea)
            m_superArea->layout(false);
        // Selects the series before the moved one, or the new first one. Moving index 0 out of
        // three selects the remaining index 0; moving index 2 selects index 1.
        const size_t next = size_t(std::clamp<qint64>(index - 1, 0, qint64(m_displayControllers.size()) - 1));
        selectSeriesAndButton(m_displayControllers[next]->series().get());
    }
    controller->didMoveToNewArea();
}

void QZChartArea::selectSeries(const QZChartSeries* series)
{
    // The last controller whose series matches wins. With no match, selected stays null, and every
    // selected series is ordered out with no new foreground controller.
    QZChartSeriesDisplayController* selected = nullptr;
    for (const ControllerRef& controller : m_displayControllers)
        if (controller->series().get() == series)
            selected = controller.get();
    for (const ControllerRef& controller : m_displayControllers) {
        if (controller.get() == selected) {
            controller->orderInAxes();
            controller->series()->setSelected(true);
        } else if (controller->series()->selected()) {
            controller->orderOutAxesWithNewForegroundDisplayController(selected);
            controller->series()->setSelected(false);
        }
    }
}

void QZChartArea::selectSeriesAndButton(const QZChartSeries* series)
{
    selectSeries(series);
    if (m_scopeBar)
        m_scopeBar->selectButtonRepresentingObject(series);
}

QZChartSeriesDisplayController* QZChartArea::selectedDislayController() const
{
    // Returns the first flagged controller in list order.
    for (const ControllerRef& controller : m_displayControllers)
        if (controller->series()->selected())
            return controller.get();
    return nullptr;
}

QZChartArea::SeriesRef QZChartArea::selectedSeries() const
{
    const QZChartSeriesDisplayController* controller = selectedDislayController();
    return controller ? controller->series() : nullptr;
}

QZChartSeriesDisplayController* QZChartArea::firstDisplayController() const
{
    return m_displayControllers.empty() ? nullptr : m_displayControllers.front().get();
}

QZChartSeriesDisplayController* QZChartArea::displayControllerForSeries(const QZChartSeries* series) const
{
    // Matching goes through the controller's own containsSeries test, not the series pointer
    // comparison used by the other lookups.
    for (const ControllerRef& controller : m_displayControllers)
        if (controller->containsSeries(series))
            return controller.get();
    return nullptr;
}

bool QZChartArea::containsDisplayControllerForSeries(const QZChartSeries* series) const
{
    return displayControllerForSeries(series) != nullptr;
}

QZChartArea* QZChartArea::areaForSeries(const QZChartSeries* series) const
{
    // Depth-first over sub-areas: a direct child holding the series wins before that child's
    // descendants are searched. This area's own controllers are never checked, unlike in
    // areaContainingSeries.
    for (const AreaRef& area : m_areas) {
        if (area->containsDisplayControllerForSeries(series))
            return area.get();
        if (QZChartArea* found = area->areaForSeries(series))
            return found;
    }
    return nullptr;
}

QZChartArea* QZChartArea::areaContainingSeries(const QZChartSeries* series)
{
    // This area's own controllers are checked by series pointer before sub-areas are searched
    // depth-first.
    for (const ControllerRef& controller : m_displayControllers)
        if (controller->series().get() == series)
            return this;
    for (const AreaRef& area : m_areas)
        if (QZChartArea* found = area->areaContainingSeries(series))
            return found;
    return nullptr;
}

bool QZChartArea::neighborSeriesIndexesForSeries(const QZChartSeries* series, qint64* left, qint64* right) const
{
    // Results are indexes into m_displayControllers. A side is written only when that neighbour
    // exists and its pointer is non-null, and the return value says whether any was written, so a
    // lone series yields false.
    const qint64 count = qint64(m_displayControllers.size());
    qint64 index = -1;
    for (qint64 i = 0; i < count && index < 0; ++i)
        if (m_displayControllers[size_t(i)]->series().get() == series)
            index = i;
    if (index < 0)
        return false;
    bool wrote = false;
    if (index > 0 && left) {
        *left = index - 1;
        wrote = true;
    }
    if (index < count - 1 && right) {
        *right = index + 1;
        wrote = true;
    }
    return wrote;
}

bool QZChartArea::neighborSeriesForSeries(const QZChartSeries* series, SeriesRef* left, SeriesRef* right) const
{
    // Both indexes start as kNotFound so that an unwritten side is skipped below.
    constexpr qint64 notFound = QZChartSeriesDisplayController::kNotFound;
    qint64 leftIndex = notFound, rightIndex = notFound;
    if (!neighborSeriesIndexesForSeries(series, &leftIndex, &rightIndex))
        return false;
    if (leftIndex != notFound && left)
        *left = m_displayControllers[size_t(leftIndex)]->series();
    if (rightIndex != notFound && right)
        *right = m_displayControllers[size_t(rightIndex)]->series();
    return true;
}

QZChartArea* QZChartArea::largestAreaContainingDisplayController()
{
    // A null best lets the first leaf that has controllers win, even at weight 0.
    double bestSpace = 0.0;
    return areaContainingDisplayControllersLargerThanArea(nullptr, &bestSpace, 0.0);
}

QZChartArea* QZChartArea::areaContainingDisplayControllersLargerThanArea(QZChartArea* best, double* bestSpace,
                                                                        double superAreaSpace)
{
    if (m_areas.empty()) {
        if (m_displayControllers.empty())
            return best;
        // A leaf's weight is its share times its parent's share only, not the product down the
        // whole path: a leaf at 0.5 under a parent at 0.6 weighs 0.3. The strict comparison keeps
        // the earlier leaf on ties.
        const double weight = m_space * superAreaSpace;
        if (!best || weight > *bestSpace) {
            *bestSpace = weight;
            return this;
        }
        return best;
    }
    // Each child receives this area's space as its superAreaSpace.
    for (const AreaRef& area : m_areas)
        best = area->areaContainingDisplayControllersLargerThanArea(best, bestSpace, m_space);
    return best;
}

void QZChartArea::updateZonesForSeries(const QZChartSeries* series)
{
    // Only that series' controller is redrawn. Because areaForSeries skips this area's own
    // controllers, a series held directly here does nothing.
    if (QZChartArea* area = areaForSeries(series))
        if (QZChartSeriesDisplayController* controller = area->displayControllerForSeries(series))
            controller->setNeedsDisplay();
}

void QZChartArea::updateLayoutForSeries(const SeriesRef& series, QZChartArea* relativeToArea)
{
    QZChartArea* area = areaForSeries(series.get());
    if (!area)
        return;
    if (QZChartSeriesDisplayController* controller = area->displayControllerForSeries(series.get()))
        controller->cleanup();
    // In carousel mode, with a reference area, the main area rotates to the series; otherwise the
    // area's parent lays out immediately.
    if (relativeToArea && preferences()->usesCarouselMode() && m_mainArea)
        m_mainArea->rotateToSeries(series, relativeToArea);
    else if (area->superArea())
        area->superArea()->layout(true);
}

void QZChartArea::orderOutAllMarkers()
{
    for (const ControllerRef& controller : m_displayControllers)
        controller->orderOutMarkers();
    for (const AreaRef& area : m_areas)
        area->orderOutAllMarkers();
}

void QZChartArea::createAccessoires()
{
    // Each accessory is made once and survives clear. The scope bar lives on the scope layer and
    // takes the same text attributes for both attribute arguments.
    if (!m_scopeLayer) {
        m_scopeLayer = makeAccessoryLayer(this, kScopeZPosition, QStringLiteral("scope"));
        m_scopeLayer->setMasksToBounds(true);
        addSublayerAndUpdateContentsScale(*m_layer, m_scopeLayer);
    }
    if (!m_scopeBar) {
        const auto attributes = preferences()->scopeBarTextAttributes();
        m_scopeBar = std::make_unique<QZScopeBar>(m_scopeLayer, attributes, attributes);
        m_scopeBar->setDelegate(this);
        m_scopeBar->setTransparentBackground(preferences()->transparentBackground() ||
                                             preferences()->transparentScopebar());
        m_scopeBar->setGlassBackground(preferences()->glassScopebar());
        // The button is kept as a weak reference to the bar's last item, which is the button just
        // added.
        if (preferences()->showFullviewButton()) {
            QZScopeBarButton* button = m_scopeBar->addButton(QString(), platform::Color(),
                                                             maximizeImage(),
                                                             kRightHandAlignment);
            button->setSelectable(false);
            button->setSplitPopupButton(false);
            button->setPermanent(false);
            m_toggleFullviewButton = m_scopeBar->items().back();
        }
        if (m_mainArea && (m_mainArea->toolButtonMenu() || m_mainArea->wantsToolButton())) {
            platform::Image image = m_mainArea->toolButtonImage();
            // The default plus image is used only when the main area gives neither an image nor a
            // title.
            if (image.isNull() && m_mainArea->toolButtonTitle().isEmpty())
                image = toolButtonImage();
            QZScopeBarButton* button = m_scopeBar->addButton(m_mainArea->toolButtonTitle(), platform::Color(), image,
                                                             kRightHandAlignment);
            button->setMenu(m_mainArea->toolButtonMenu());
            button->setPermanent(true);
            button->setSplitPopupButton(false);
            button->setSelectable(false);
            button->setHidePopupOrAccessoryButton(true);
            m_toolButton = m_scopeBar->items().back();
        }
    }
    // Unlike the area's own layer, the top fade layer redraws when its bounds change. It is added
    // without addSublayerAndUpdateContentsScale.
    if (!m_topFadeLayer) {
        m_topFadeLayer = makeAccessoryLayer(this, kTopFadeZPosition, QStringLiteral("topFade"));
        m_topFadeLayer->setNeedsDisplayOnBoundsChange(true);
        m_layer->addSublayer(m_topFadeLayer);
    }
}
