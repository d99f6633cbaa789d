/*
 * Describes one node of a multi-split view's area tree: a name, space, size limits, sub-areas and
 * the views shown in it. Sub-areas are owned through Ref and point back to their super area by a
 * plain pointer, which the destructor clears. Views are held through QPointer, so one deleted
 * elsewhere reads null, and on destruction the area deletes only views that no superview or widget
 * took. saveLayout and restoreLayout carry names, space and sizes through a QVariantMap tree,
 * matching sub-areas by name on restore.
 */
#include "framework/controls/QZMultiSplitLayoutArea.h"

#include "framework/controls/QZMultiSplitClipView.h"
#include "framework/controls/QZMultiSplitDividerView.h"
#include "framework/controls/QZMultiSplitLayoutAreaPlaceholderView.h"

#include <cmath>
#include <optional>

namespace {

// Views that no superview took still belong to the area.
void deleteIfUnplaced(platform::View* view)
{
    // Checks both the view tree and the widget tree, so a view placed in either is left to its
    // parent.
    if (view && !view->superview() && !view->parentWidget())
        delete view;
}

// A space or size of a stored layout: a finite number not below 0.
std::optional<double> layoutNumber(const QVariantMap& layout, const QString& key)
{
    const QVariant value = layout.value(key);
    // Only numeric types count: a stored string such as "12" is refused even though it would
    // convert.
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return std::nullopt;
    }
    const double number = value.toDouble();
    // NaN, infinities and negatives give no value, so the field keeps its current number.
    if (!std::isfinite(number) || number < 0)
        return std::nullopt;
    return number;
}

} // namespace

QZMultiSplitLayoutArea::~QZMultiSplitLayoutArea()
{
    // A sub-area added later to another area points there instead, so only back pointers to this
    // area are cleared.
    for (const Ref& area : m_subAreas)
        if (area->m_superArea == this)
            area->m_superArea = nullptr;
    for (const QPointer<platform::View>& view : m_views)
        deleteIfUnplaced(view.data());
    // Read one by one: a view deleted above reads null here.
    for (const QPointer<platform::View>* view : {&m_activeView, &m_backgroundView, &m_dividerView, &m_clipView})
        deleteIfUnplaced(view->data());
}

QZMultiSplitLayoutArea::Ref QZMultiSplitLayoutArea::areaWithName(const QString& name, double space, double minSize,
                                                                 double maxSize, double preferredSize,
                                                                 bool dividesVertically, const std::vector<Ref>& subAreas,
                                                                 const std::vector<platform::View*>& views, bool hidden,
                                                                 platform::View* backgroundView)
{
    auto area = std::make_shared<QZMultiSplitLayoutArea>();
    area->m_name = name;
    area->m_space = space;
    area->m_minimumSize = minSize;
    area->m_maximumSize = maxSize;
    area->m_preferredSize = preferredSize;
    area->m_dividesVertically = dividesVertically;
    area->m_backgroundView = backgroundView;
    // Sub-areas and views are set before hidden. The first view becomes the active one, and
    // setViews creates the clip view when that first view is not a placeholder.
    area->addSubAreas(subAreas);
    area->setViews(views);
    area->m_hidden = hidden;
    if (!views.empty())
        area->setActiveView(views.front());
    return area;
}

void QZMultiSplitLayoutArea::addSubAreas(const std::vector<Ref>& areas)
{
    for (const Ref& area : areas) {
        // Null entries are skipped; each area taken here gets this one as its super area,
        // replacing any earlier one.
        if (!area)
            continue;
        area->m_superArea = this;
        m_subAreas.push_back(area);
    }
}

QZMultiSplitLayoutArea* QZMultiSplitLayoutArea::subAreaWithName(const QString& name) const
{
    // A null name matches nothing, and sub-areas with a null name are never found; the first match
    // wins.
    if (name.isNull())
        return nullptr;
    for (const Ref& area : m_subAreas)
        if (!area->m_name.isNull() && area->m_name == name)
            return area.get();
    return nullptr;
}

int QZMultiSplitLayoutArea::indexOfSubArea(const QZMultiSplitLayoutArea* area) const
{
    for (size_t i = 0; i < m_subAreas.size(); ++i)
        if (m_subAreas[i].get() == area)
            return static_cast<int>(i);
    // -1 when the area is not a direct sub-area.
    return -1;
}

std::vector<platform::View*> QZMultiSplitLayoutArea::views() const
{
    std::vector<platform::View*> views;
    // Views deleted elsewhere are left out.
    for (const QPointer<platform::View>& view : m_views)
        if (view)
            views.push_back(view.data());
    return views;
}

void QZMultiSplitLayoutArea::setViews(const std::vector<platform::View*>& views)
{
    m_views.clear();
    for (platform::View* view : views) {
        if (!view)
            continue;
        // Each view is set not to resize with its superview, so the area's layout alone sets its
        // size.
        view->setAutoresizingMask(platform::ViewNotSizable);
        m_views.emplace_back(view);
    }
    // The clip view is made at most once: later calls keep the existing one, even when the new
    // first view is a placeholder.
    if (!m_views.empty() && !hasPlaceholderView() && !m_clipView) {
        auto* clip = new QZMultiSplitClipView(QRectF());
        clip->setAutoresizingMask(platform::ViewNotSizable);
        clip->setAutoresizesSubviews(false);
        m_clipView = clip;
    }
}

void QZMultiSplitLayoutArea::setActiveView(platform::View* view)
{
    // Only a newly chosen view has its mask changed, and null clears the active view.
    if (view && view != m_activeView)
        view->setAutoresizingMask(platform::ViewNotSizable);
    m_activeView = view;
}

QZMultiSplitClipView* QZMultiSplitLayoutArea::clipView() const
{
    return static_cast<QZMultiSplitClipView*>(m_clipView.data());
}

void QZMultiSplitLayoutArea::setBackgroundView(platform::View* view)
{
    m_backgroundView = view;
}

QZMultiSplitDividerView* QZMultiSplitLayoutArea::dividerView() const
{
    return static_cast<QZMultiSplitDividerView*>(m_dividerView.data());
}

void QZMultiSplitLayoutArea::setDividerView(QZMultiSplitDividerView* view)
{
    m_dividerView = view;
}

bool QZMultiSplitLayoutArea::hasPlaceholderView() const
{
    // Only the first view is checked for being a placeholder.
    return !m_views.empty() && dynamic_cast<QZMultiSplitLayoutAreaPlaceholderView*>(m_views.front().data());
}

const QZMultiSplitLayoutArea* QZMultiSplitLayoutArea::nearestBackgroundArea() const
{
    // Starts with this area, then walks up the super areas; the answer is null when none has a
    // background view.
    for (const QZMultiSplitLayoutArea* area = this; area; area = area->m_superArea)
        if (area->m_backgroundView)
            return area;
    return nullptr;
}

QVariantMap QZMultiSplitLayoutArea::saveLayout() const
{
    QVariantMap layout;
    // An area without a name saves none, so restoreLayout can't match it.
    if (!m_name.isNull())
        layout.insert(kQZMultiSplitViewAreaNameKey, m_name);
    layout.insert(kQZMultiSplitViewAreaSpaceKey, m_space);
    layout.insert(kQZMultiSplitViewAreaMinimumSizeKey, m_minimumSize);
    layout.insert(kQZMultiSplitViewAreaMaximumSizeKey, m_maximumSize);
    layout.insert(kQZMultiSplitViewAreaPreferredSizeKey, m_preferredSize);
    // Sub-areas are saved recursively; views, hidden state and direction are not part of the
    // layout.
    if (!m_subAreas.empty()) {
        QVariantList subAreas;
        for (const Ref& area : m_subAreas)
            subAreas.append(area->saveLayout());
        layout.insert(kQZMultiSplitViewAreaSubAreasKey, subAreas);
    }
    return layout;
}

void QZMultiSplitLayoutArea::restoreLayout(const QVariantMap& layout)
{
    // Each value is applied only when layoutNumber accepts it; otherwise the current one stays.
    if (const std::optional<double> space = layoutNumber(layout, kQZMultiSplitViewAreaSpaceKey))
        m_space = *space;
    // An area built without a preferred size never takes one from a layout.
    if (const std::optional<double> preferred = layoutNumber(layout, kQZMultiSplitViewAreaPreferredSizeKey);
        preferred && *preferred > 0 && m_preferredSize > 0)
        m_preferredSize = *preferred;
    const QVariant subAreas = layout.value(kQZMultiSplitViewAreaSubAreasKey);
    // A missing or malformed sub-area list ends the restore after the area's own values.
    if (subAreas.metaType().id() != QMetaType::QVariantList)
        return;
    // Entries that aren't maps, lack a string name or name no sub-area are skipped, so the order
    // of the stored list doesn't matter.
    for (const QVariant& item : subAreas.toList()) {
        if (item.metaType().id() != QMetaType::QVariantMap)
            continue;
        const QVariantMap subLayout = item.toMap();
        const QVariant name = subLayout.value(kQZMultiSplitViewAreaNameKey);
        if (name.metaType().id() != QMetaType::QString)
            continue;
        if (QZMultiSplitLayoutArea* area = subAreaWithName(name.toString()))
            area->restoreLayout(subLayout);
    }
}
