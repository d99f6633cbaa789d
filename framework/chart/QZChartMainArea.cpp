/*
 * Creates the root of a chart's area tree and keeps the state the areas share through it: the
 * owner view and window, the areas that mouse, full-view, drag and split handling point to, and
 * the carousel's areas. Those pointers do not own their areas, so willDeleteArea must be called
 * before a subtree leaves the tree so that none of them dangles.
 */
#include "framework/chart/QZChartMainArea.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

// Returns the main area in a shared_ptr.
std::shared_ptr<QZChartMainArea> QZChartMainArea::make(std::shared_ptr<QZChartPreferences> preferences,
                                                       platform::View* ownerView, platform::LayerRef containerLayer)
{
    return std::make_shared<QZChartMainArea>(std::move(preferences), ownerView, std::move(containerLayer));
}

QZChartMainArea::QZChartMainArea(std::shared_ptr<QZChartPreferences> preferences, platform::View* ownerView,
                                 platform::LayerRef containerLayer)
    : QZChartArea(std::move(preferences), nullptr, std::move(containerLayer)), m_ownerView(ownerView),
      m_dragIdentity(makeDragIdentity())
{
    // The main area is its own root, so areas that ask for their main area reach this object.
    setMainArea(this);
    m_addButtonObservation = this->preferences()->observe(QStringLiteral("showEmptyChartAddCurveButton"), 0,
                                                    [this](const auto&) {
                                                        // The preference only matters while the chart is
                                                        // empty, so a change triggers a redraw only when
                                                        // there are no subareas.
                                                        if (areas().empty())
                                                            layer()->setNeedsDisplay();
                                                    });
}

platform::Window* QZChartMainArea::ownerWindow() const
{
    // Previews without a view have no window.
    return m_ownerView ? m_ownerView->window() : nullptr;
}

bool QZChartMainArea::isOwnerWindowKey() const
{
    const platform::Window* window = ownerWindow();
    return window && window->isKeyWindow();
}

namespace {
// Searches depth-first and is true when area is root itself or any area beneath it.
bool subtreeContains(const QZChartArea& root, const QZChartArea* area)
{
    if (&root == area)
        return true;
    for (const auto& subarea : root.areas())
        if (subtreeContains(*subarea, area))
            return true;
    return false;
}
} // namespace

// Clears every cached pointer into the subtree rooted at area, together with its companion values:
// the hit counter goes back to 0 and the split index to -1. A null area changes nothing.
void QZChartMainArea::willDeleteArea(const QZChartArea* area)
{
    if (!area)
        return;
    if (m_clickedArea && subtreeContains(*area, m_clickedArea))
        m_clickedArea = nullptr;
    if (m_mouseMovedArea && subtreeContains(*area, m_mouseMovedArea))
        m_mouseMovedArea = nullptr;
    if (m_fullviewArea && subtreeContains(*area, m_fullviewArea))
        m_fullviewArea = nullptr;
    if (m_draggingTargetDropArea && subtreeContains(*area, m_draggingTargetDropArea))
        m_draggingTargetDropArea = nullptr;
    if (m_lastTargetSuperArea && subtreeContains(*area, m_lastTargetSuperArea)) {
        m_lastTargetSuperArea = nullptr;
        m_lastTargetSuperAreaHitCounter = 0;
    }
    if (m_splittingArea && subtreeContains(*area, m_splittingArea)) {
        m_splittingArea = nullptr;
        m_splittingAreaIndex = -1;
    }
}

// In carousel mode, finds the owning reference to area among its super area's children and appends
// it to the carousel areas. An area without a super area adds nothing, and repeated calls append
// it again.
void QZChartMainArea::restoredLayoutForDisplayControllersContainedInArea(QZChartArea* area)
{
    if (!area || !preferences()->usesCarouselMode())
        return;
    for (const AreaRef& subarea : area->superArea() ? area->superArea()->areas() : std::vector<AreaRef>{})
        if (subarea.get() == area) {
            m_carouselAreas.push_back(subarea);
            return;
        }
}

