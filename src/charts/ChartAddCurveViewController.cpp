/*
 * Runs the add-curve chooser. Each offered item is wrapped in a key-value object and given to an
 * array controller, whose filtered arranged objects and selection feed the grid through bindings.
 * Category buttons set that controller's filter predicate. The grid calls back for section
 * indexes, section and selection drawing, and reports which tiles appear and disappear. After each
 * layout pass the chart view management controller fills previews for on-screen tiles. Add or a
 * double click copies the chosen item, releases all previews and hands the copy to the delegate.
 */
#include "src/charts/ChartAddCurveViewController.h"

#include "framework/chart/QZChartMainArea.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Window.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/views/CollectionItemController.h"

using namespace platform;

const KeyTable& ChartAddCurveItemObject::staticKeyTable()
{
    // Exposes title and sectionTitle by key. The category predicate reads sectionTitle through
    // this table.
    static const KeyTable table = KeyTableBuilder<ChartAddCurveItemObject>(&Object::staticKeyTable())
                                      .readOnly(QStringLiteral("title"), &ChartAddCurveItemObject::title)
                                      .readOnly(QStringLiteral("sectionTitle"), &ChartAddCurveItemObject::sectionTitle)
                                      .build();
    return table;
}

const ActionTable& ChartAddCurveViewController::staticActionTable()
{
    using Self = ChartAddCurveViewController;
    // Extends the base window controller's actions with the two selectors the buttons are given in
    // loadView.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .action(QStringLiteral("cancelEdit:"), &Self::cancelEdit)
                                         .build();
    return table;
}

namespace {
// Small, bare previews: one curve, no decoration and nothing to interact with.
std::shared_ptr<QZChartPreferences> makeAddCurvePreviewPreferences()
{
    // One preferences object is shared by every tile preview.
    auto preferences = std::make_shared<QZChartPreferences>();
    preferences->setVerticalZoom(1.0);
    preferences->setHorizontalZoomMaximum(1.0);
    preferences->setTransparentBackground(true);
    preferences->setTransparentScopebar(true);
    preferences->setShowGridLines(false);
    preferences->setShowFullviewButton(false);
    preferences->setAllowsSelection(false);
    preferences->setDrawFrameBorder(false);
    preferences->setAllowsLayoutChanges(false);
    preferences->setGlassScopebar(false);
    preferences->setShowSelectionMetrics(false);
    preferences->setAutoLayoutCreatesAreasForSeries(false);
    preferences->setShowScopebarFloating(false);
    preferences->setShowPieLegend(false);
    preferences->setShowVerticalAxisNumbers(false);
    preferences->setShowTimelineSections(false);
    preferences->setShowMarkers(false);
    // The time-interval transformer is installed only when the preferences come with a number
    // formatter.
    if (preferences->numberFormatter())
        preferences->numberFormatter()->setTimeIntervalTransformer(std::make_shared<TimeIntervalValueTransformer>());
    return preferences;
}

// Expects the QVariantMap made by representedObjectForContext. The All button's map has no object
// key, so the lookup yields a null predicate, which clears the filter.
PredicateRef addCurveScopePredicateOf(const std::shared_ptr<void>& represented)
{
    const auto* map = static_cast<const QVariantMap*>(represented.get());
    return map ? map->value(kChartAddCurveViewControllerObjectKey).value<PredicateRef>() : nullptr;
}
} // namespace

ChartAddCurveViewController::ChartAddCurveViewController(
    const ChartAddCurveItems& items, std::shared_ptr<ChartViewManagementController> chartViewManagementController)
    : m_arrayController(std::make_shared<ArrayController>()),
      m_chartViewManagementController(std::move(chartViewManagementController)),
      m_chartPreferences(makeAddCurvePreviewPreferences())
{
    // Each item is wrapped once. The wrapper's address is the key that m_visibleItems uses.
    for (const ChartAddCurveItem& item : items)
        m_items << std::make_shared<ChartAddCurveItemObject>(item);
    // Add stays off until the user picks a tile.
    m_arrayController->setAvoidsEmptySelection(false);
    // Content is set only here; category changes alter just the filter and so the arranged
    // objects.
    m_arrayController->setContent({m_items.begin(), m_items.end()});
    setWindowViewBorder(0.0);
}

ChartAddCurveViewController::~ChartAddCurveViewController()
{
    // Detaches everything that could call back into this controller. The QPointer checks cover
    // views that the view tree already destroyed.
    stopObservingSelection();
    if (QZCollectionView* grid = m_collectionView.data()) {
        grid->setDelegate(nullptr);
        grid->unbind(QStringLiteral("content"));
        grid->unbind(QStringLiteral("selectionIndexes"));
    }
    if (QZScopeBarView* bar = m_scopeBarView.data())
        bar->bar().setDelegate(bar);
    // Every preview still alive is released.
    for (const ItemRef& item : std::as_const(m_items))
        item->item().cleanup();
}

void ChartAddCurveViewController::stopObservingSelection()
{
    // The flag makes this safe to call from both releaseItems and the destructor.
    if (m_observingSelection)
        m_arrayController->removeObserver(this, QStringLiteral("selectedObjects"),
                                          kChartAddCurveCollectionSelectedObjectsChangeContext);
    m_observingSelection = false;
}

QSizeF ChartAddCurveViewController::chartItemSize() const
{
    const QZCollectionView* grid = m_collectionView.data();
    if (!grid)
        return QSizeF(0, kItemHeight);
    // Two columns. For example, with a 480-wide grid and a 15-wide scroll bar the width is
    // trunc((480 - 15 - 20) / 2) = 222. Before the grid exists, the width is 0.
    const double width = std::trunc((grid->frame().width() - grid->scrollBarWidth() - 12.0 - 8.0) / 2.0);
    return QSizeF(std::max(width, 0.0), kItemHeight);
}

// ---- the category bar ----

PredicateRef ChartAddCurveViewController::categoryPredicateWithSectionTitle(const QString& title)
{
    // Equality is case-insensitive, so section titles that differ only in case match the same
    // filter.
    return ComparisonPredicate::withKeyPath(QStringLiteral("sectionTitle"), PredicateOperatorType::EqualTo, title,
                                            CaseInsensitivePredicateOption);
}

ChartAddCurveViewController::ScopeObject ChartAddCurveViewController::representedObjectForContext(
    const QString& context, const PredicateRef& object)
{
    // The context key is always set. The predicate key is added only when there is a predicate.
    auto made = std::make_shared<QVariantMap>();
    made->insert(kChartAddCurveViewControllerContextKey, context);
    if (object)
        made->insert(kChartAddCurveViewControllerObjectKey, QVariant::fromValue(object));
    return made;
}

ChartAddCurveViewController::ScopeObject ChartAddCurveViewController::updateCategories()
{
    QZScopeBarView* barView = m_scopeBarView.data();
    if (!barView)
        return nullptr;
    QZScopeBar& bar = barView->bar();
    // The bar is cleared and rebuilt from m_items each time this is called.
    bar.clear();
    bar.setButtonMode(0);
    QZScopeBarButton* all = bar.addButton(localized(QStringLiteral("AC:All")), Color(), Image());
    all->setRepresentedObject(representedObjectForContext(kChartAddCurveViewControllerAllButtonContext, nullptr));
    bar.addSeparator();
    // One button per run of equal titles: a title that comes back later gets a button again.
    std::optional<QString> previous;
    for (const ItemRef& item : std::as_const(m_items)) {
        const QString& title = item->item().sectionTitle;
        if (previous && *previous == title)
            continue;
        previous = title;
        QZScopeBarButton* button = bar.addButton(title, Color(), Image());
        button->setRepresentedObject(representedObjectForContext(kChartAddCurveViewControllerSectionButtonContext,
                                                                 categoryPredicateWithSectionTitle(title)));
    }
    // Selecting All here does not set the filter; the caller applies the returned object's
    // predicate.
    bar.setSelectedButton(all);
    layoutScopeBar();
    return std::static_pointer_cast<QVariantMap>(all->representedObject());
}

void ChartAddCurveViewController::layoutScopeBar()
{
    QZScopeBarView* barView = m_scopeBarView.data();
    QZCollectionView* grid = m_collectionView.data();
    if (!barView || !grid)
        return;
    // y-up: the bar keeps its top edge, the grid keeps its gap below the bar.
    const QRectF old = barView->frame();
    // The gap is read before anything moves. At first layout it is 388 - 384 = 4.
    const double gap = old.y() - grid->frame().bottom();
    // This is the height the bar needs for its buttons at its current width; multiline mode can
    // make it taller than 24.
    const double height = barView->bar().sizeInFrame(barView->bounds()).height();
    // The new y keeps the top edge fixed. Example: old frame 388 to 412 with a needed height of 48
    // gives y = 364.
    barView->setFrame(QRectF(old.x(), old.bottom() - height, old.width(), height));
    QRectF gridFrame = grid->frame();
    // The grid's top follows the bar down. With the example above, its height becomes 364 - 4 - 48
    // = 312, clamped at 0.
    gridFrame.setHeight(std::max(barView->frame().y() - gap - gridFrame.y(), 0.0));
    grid->setFrame(gridFrame);
    {
        // The bar's layer is resized without animation.
        ScopedTransaction noAnimation(true);
        barView->scopeLayer()->setFrame(barView->bounds());
    }
    barView->updateLayout();
}

void ChartAddCurveViewController::selectCategoryPredicate(const PredicateRef& predicate)
{
    // A null predicate shows every item. The grid follows because it is bound to arrangedObjects.
    m_arrayController->setFilterPredicate(predicate);
}

void ChartAddCurveViewController::QZScopeBarDidSelectButton(QZScopeBar&, QZScopeBarButton& button)
{
    selectCategoryPredicate(addCurveScopePredicateOf(button.representedObject()));
}

// ---- choosing ----

void ChartAddCurveViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&,
                                                         const void* context)
{
    // Only the selection registration from viewDidLoad is handled here.
    if (context != kChartAddCurveCollectionSelectedObjectsChangeContext)
        return;
    if (m_addButton)
        m_addButton->setEnabled(!m_arrayController->selectedObjects().isEmpty());
}

void ChartAddCurveViewController::releaseItems()
{
    // Observation stops first, then every preview is released and the visible-tile map is emptied.
    // The map's keys point into m_items, so both are cleared together.
    stopObservingSelection();
    for (const ItemRef& item : std::as_const(m_items))
        item->item().cleanup();
    m_visibleItems.clear();
    m_items.clear();
}

void ChartAddCurveViewController::disconnectObject()
{
    // An empty list means there is nothing to commit or release, for example after doneEdit has
    // already run.
    if (m_items.isEmpty())
        return;
    // Pending edits are committed before the items go away.
    m_arrayController->commitEditing();
    releaseItems();
}

void ChartAddCurveViewController::cancelEdits()
{
    m_arrayController->discardEditing();
}

void ChartAddCurveViewController::doneEdit(const ActionArgument&)
{
    const QList<ObjectRef> selected = m_arrayController->selectedObjects();
    // With no selection, or a selected object that is not an offered curve, nothing happens and
    // the chooser stays open.
    const auto chosen = selected.isEmpty() ? nullptr : std::dynamic_pointer_cast<ChartAddCurveItemObject>(selected.first());
    if (!chosen)
        return;
    // The item is copied before releaseItems drops it. Clearing the copy's mainArea keeps the
    // delegate from receiving the preview, which releaseItems then cleans up on the original.
    ChartAddCurveItem item = chosen->item();
    item.mainArea.reset(); // the preview stays with the chooser
    releaseItems();
    // The window is prepared for closing before the delegate is told of the choice.
    if (QZShapeWindowController* window = windowController())
        window->willCloseAndRemoveDelegate();
    if (m_delegate)
        m_delegate->chartAddCurveViewControllerSelectedItem(*this, item);
    disconnectAndClose();
}

void ChartAddCurveViewController::cancelEdit(const ActionArgument&)
{
    // Cancel closes without calling the delegate.
    disconnectAndClose();
}

void ChartAddCurveViewController::collectionViewMouseUp(QZCollectionView* view, const Event& event, QPointF,
                                                        const ObjectRef&, qsizetype, QZCollectionItemLayer*, bool)
{
    // A double click acts on the current selection, exactly as Add does.
    if (event.clickCount() == 2)
        doneEdit(view);
}

// ---- sections ----

void ChartAddCurveViewController::collectionViewWillBeginEnumeratingSection(QZCollectionView*)
{
    // Each enumeration pass rebuilds the sections from scratch.
    m_sections.clear();
    m_sectionIndex.clear();
}

qint64 ChartAddCurveViewController::collectionViewNeedsSectionIndexForItem(QZCollectionView*, const ObjectRef& item,
                                                                          qsizetype)
{
    const auto curve = std::dynamic_pointer_cast<ChartAddCurveItemObject>(item);
    if (!curve)
        return kQZCollectionViewNoSectionIdentifier;
    const QString& title = curve->item().sectionTitle;
    const QString key = title.isEmpty() ? QString() : title;
    // Section numbers follow the first appearance of each title, and items are grouped by title
    // rather than by run. Example: titles A, A, B, A give section 0 with three items and section 1
    // with one, unlike the scope bar.
    qsizetype index = m_sectionIndex.indexOf(key);
    if (index < 0) {
        m_sectionIndex << key;
        index = m_sectionIndex.size() - 1;
    }
    // The two lists are cleared and grown together, so this adds at most one section.
    while (m_sections.size() <= index)
        m_sections << ChartAddCurveSection::collectionSectionWithTitle(title);
    m_sections[index].addItem(curve->item());
    // An object that is not an offered curve gets no section.
    return index;
}

bool ChartAddCurveViewController::collectionViewNeedsDisplayOfSectionWithIndex(QZCollectionView* view, qsizetype section,
                                                                              const ObjectRef&, qsizetype,
                                                                              QZCollectionSectionLayer* layer,
                                                                              QPainter& painter)
{
    // An out-of-range section, or a missing layer or item controller, is skipped without drawing
    // but still reported as handled.
    if (section < 0 || section >= m_sections.size() || !layer || !m_collectionItemController)
        return true;
    // Section headers are drawn differently while the grid has keyboard focus.
    const bool firstResponder = view && view->window() && view->window()->firstResponder() == view;
    m_collectionItemController->drawSection(painter, m_sections.at(section).title(), QString(), {}, 0.0,
                                            layer->bounds(), firstResponder);
    return true;
}

// ---- previews ----

void ChartAddCurveViewController::collectionViewWillDisplayItem(QZCollectionView*, const ObjectRef& item, qsizetype,
                                                                QZCollectionItemLayer* layer)
{
    // Only the layer is recorded here; the preview is built after the layout transaction
    // completes.
    if (const auto* curve = dynamic_cast<const ChartAddCurveItemObject*>(item.get()); curve && layer)
        m_visibleItems.insert(curve, layer);
}

void ChartAddCurveViewController::collectionViewWillRemoveItem(QZCollectionView*, const ObjectRef& item, qsizetype)
{
    auto* curve = dynamic_cast<ChartAddCurveItemObject*>(item.get());
    if (!curve)
        return;
    // A tile leaving the screen releases its preview, so the next display rebuilds it.
    curve->item().cleanup();
    m_visibleItems.remove(curve);
}

void ChartAddCurveViewController::collectionViewDidCompleteLayoutTransaction(QZCollectionView*)
{
    // Without a chart view management controller, no previews are drawn.
    if (!m_chartViewManagementController)
        return;
    ScopedTransaction noAnimation(true);
    // Goes through m_items in order and fills only tiles that have a recorded layer.
    for (const ItemRef& object : std::as_const(m_items)) {
        Layer* layer = m_visibleItems.value(object.get());
        if (!layer)
            continue;
        ChartAddCurveItem& item = object->item();
        // The series are filled only when a new main area was just made, so each display fills it
        // once. shared_from_this requires the layer to be owned by a shared_ptr.
        if (item.prepareForDisplayInLayer(layer->shared_from_this(), m_chartPreferences))
            m_chartViewManagementController->displaySeriesDirectlyInMainArea(item.mainArea, item.type, item.itemKind);
    }
}

bool ChartAddCurveViewController::collectionViewNeedsDisplayOfItem(QZCollectionView*, const ObjectRef&, qsizetype,
                                                                   QZCollectionItemLayer* layer, bool isSelected,
                                                                   QPainter& painter)
{
    // The selection frame is inset by half a unit on each side of the tile's bounds.
    if (isSelected && layer && m_collectionItemController)
        m_collectionItemController->drawSelectionInRect(painter, layer->bounds().adjusted(0.5, 0.5, -0.5, -0.5));
    return true;
}
