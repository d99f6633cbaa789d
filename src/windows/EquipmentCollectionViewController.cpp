/*
 * Drives the equipment tile grid. An array controller holds the items, sorted by descriptors built
 * from the document preferences, and the tile view binds its content and selection to it.
 * Preference, unit and selection changes arrive through key-value observation, told apart by
 * context pointers. Each item is observed only between the view's will-display and will-remove
 * callbacks. A single CollectionEquipmentController draws every tile and section header and
 * handles mouse events; withRenderer points it at one item and layer for each call, then clears
 * it. Teardown removes the observers as soon as the tile view is destroyed, or in the destructor
 * if that comes first.
 */
#include "src/windows/EquipmentCollectionViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "platform/core/Localization.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/Window.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include <QPainter>

namespace {

// Context pointers. observeValueForKeyPath compares only their addresses, so each array must stay
// a distinct object; the string contents are never read here.
const char kEquipmentSelectedObjectsContext[] = "kEquipmentCollectionViewControllerSelectedObjectsChangeContext";
const char kEquipmentSortOptionContext[] = "kEquipmentCollectionViewControllerSortOptionChangeContext";
const char kEquipmentGroupByKeyContext[] = "kEquipmentCollectionGroupByKeyChangeContext";
const char kEquipmentUnitOptionContext[] = "kEquipmentCollectionViewControllerUnitOptionChangeContext";
const char kEquipmentChangeContext[] = "kEquipmentCollectionViewControllerEquipmentChangeContext";
const char kEquipmentSelectionOrderContext[] = "kEquipmentCollectionSelectionOrderIndexChangeContext";
const char kEquipmentDisplayModeContext[] = "kEquipmentCollectionEquipmentCollectionDisplayModeChangeContext";

// Selector names indexed by display mode (0 standard, 1 compact). The action table, the
// display-mode menu and validateMenuItem all look them up by this index, so the order matters.
const QString kEquipmentDisplayModeActions[] = {QStringLiteral("setStandardDisplayMode:"),
                                                QStringLiteral("setCompactDisplayMode:")};

// Preference keys and the context each one reports under. The constructor adds exactly these pairs
// and stopFollowingData removes exactly these pairs, so the two stay in step. Both group-by keys
// share one context, as do both sort keys, because either change leads to the same
// updateCurrentSortDescriptor call.
const QList<std::pair<QString, const void*>>& equipmentPreferenceObservations()
{
    static const QList<std::pair<QString, const void*>> table{
        {QStringLiteral("equipmentCollectionGroupByKey"), kEquipmentGroupByKeyContext},
        {QStringLiteral("equipmentCollectionGroupByAscending"), kEquipmentGroupByKeyContext},
        {QStringLiteral("equipmentCollectionSortKey"), kEquipmentSortOptionContext},
        {QStringLiteral("equipmentCollectionSortAscending"), kEquipmentSortOptionContext},
        {QStringLiteral("equipmentCollectionDisplayMode"), kEquipmentDisplayModeContext},
    };
    return table;
}

// Equipment properties whose change redraws the item's tile. observeValueForKeyPath also
// rearranges the content when EquipmentCollectionGrouping says the change needs a full update
// under the current grouping.
const QStringList& observedEquipmentKeys()
{
    static const QStringList keys{"name",     "brand",   "date",   "kind",  "activityTypeId",    "picture",
                                  "distance", "duration", "usageCount", "ascent", "descent",       "tags",
                                  "rating",   "price",   "store",  "maintenanceChecks", "hasFiredChecks"};
    return keys;
}

// Observed under its own context, so a change to it redraws the tile but never reaches the
// rearrange check.
const QString kSelectionOrderIndexKey = QStringLiteral("selectionOrderIndex");

} // namespace

// Chains to the base table so base actions stay reachable and adds the two display-mode actions;
// it is built once, on first use.
const platform::ActionTable& EquipmentCollectionViewController::staticActionTable()
{
    static const platform::ActionTable table =
        platform::ActionTableBuilder<EquipmentCollectionViewController>(
            &ActivityCollectionBaseViewController::staticActionTable())
            .action(kEquipmentDisplayModeActions[0], &EquipmentCollectionViewController::setStandardDisplayMode)
            .action(kEquipmentDisplayModeActions[1], &EquipmentCollectionViewController::setCompactDisplayMode)
            .build();
    return table;
}

// Order matters here. Preferences are resolved before any observer is added and before
// setDisplayMode and updateCurrentSortDescriptor read them. The renderer must exist before
// setDisplayMode uses it. The bindings come last, after the sort descriptors are on the array
// controller.
EquipmentCollectionViewController::EquipmentCollectionViewController(std::shared_ptr<TarvikData> data,
                                                                     TarvikDocumentPreferences* preferences)
    : ActivityCollectionBaseViewController(std::move(data)),
      m_arrayController(std::make_shared<platform::QZArrayController>()),
      m_collectionView(new QZCollectionView)
{
    // A window's view tree deletes the tile view with itself, possibly before the grid.
    m_collectionViewDestroyed = QObject::connect(m_collectionView.data(), &QObject::destroyed,
                                                 [this] { collectionViewDestroyed(); });
    // An explicit preferences object wins; otherwise the data's own is used. With none, the
    // preference getters fall back to nullopt or false and the setters do nothing.
    m_preferences = preferences ? preferences : (tarvikData() ? tarvikData()->preferences() : nullptr);
    if (m_preferences) {
        for (const auto& [key, context] : equipmentPreferenceObservations())
            m_preferences->addObserver(this, key, platform::ObservingOptionNew, context);
    }
    AppPreferences::sharedPreferences().addObserver(this, QStringLiteral("unitOptions"), platform::ObservingOptionNew,
                                                    kEquipmentUnitOptionContext);
    // These flags let stopFollowingData run twice, once on view destruction and again in the
    // destructor, without removing an observer that is no longer registered.
    m_observingUnitOptions = true;

    m_arrayController->addObserver(this, QStringLiteral("selectedObjects"), platform::ObservingOptionNew,
                                   kEquipmentSelectedObjectsContext);
    m_observingSelection = true;
    TarvikActivityTypes* types = tarvikData() ? tarvikData()->activityTypeStore().get() : nullptr;
    // One shared renderer for every tile and header; withRenderer hands it an item for each call.
    // A null activity type store is passed on as null.
    m_equipmentController = std::make_unique<CollectionEquipmentController>(m_collectionView.data(), types, false, 0);
    m_equipmentController->setDelegate(this);
    m_collectionView->setDelegate(this);
    // Without preferences the grid starts in mode 0, standard tiles.
    setDisplayMode(m_preferences ? m_preferences->equipmentCollectionDisplayMode() : 0);
    m_collectionView->setContentSpacing(QZEdgeInsets{5, 0, 0, 5});
    m_collectionView->setDrawsBackground(false);
    m_collectionView->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    updateCurrentSortDescriptor();
    // From here on the view's content and selection follow the array controller; the destructor
    // undoes both bindings if the view still exists.
    m_collectionView->bind(QStringLiteral("content"), m_arrayController, QStringLiteral("arrangedObjects"));
    m_collectionView->bind(QStringLiteral("selectionIndexes"), m_arrayController, QStringLiteral("selectionIndexes"));
    m_collectionView->setMenu(contextMenu());
}

EquipmentCollectionViewController::~EquipmentCollectionViewController()
{
    // Cut first so that deleting the view below cannot run collectionViewDestroyed on a controller
    // that is being destroyed.
    QObject::disconnect(m_collectionViewDestroyed);
    // QPointer is null once the view tree has deleted the tile view, so the view is touched only
    // while it still lives.
    if (QZCollectionView* view = m_collectionView.data()) {
        view->setDelegate(nullptr);
        view->unbind(QStringLiteral("content"));
        view->unbind(QStringLiteral("selectionIndexes"));
    }
    // Has no effect on anything collectionViewDestroyed already removed.
    stopFollowingData();
    // Never shown: still ours. Otherwise its superview or the base (through view()) owns it.
    if (!isViewLoaded() && m_collectionView && !m_collectionView->parentWidget())
        delete m_collectionView.data();
}

// Hands the prebuilt tile view over as the controller's view before the
// QZVisualEffectViewController step runs. From then on isViewLoaded is true and the destructor no
// longer deletes the view.
void EquipmentCollectionViewController::loadView()
{
    if (m_collectionView)
        setView(m_collectionView.data());
    QZVisualEffectViewController::loadView();
}

// Removes every observation this controller made. Clearing m_preferences and the flags makes a
// second call do nothing, and afterwards the preference getters return their defaults.
void EquipmentCollectionViewController::stopFollowingData()
{
    if (m_preferences) {
        for (const auto& [key, context] : equipmentPreferenceObservations())
            m_preferences->removeObserver(this, key, context);
        m_preferences = nullptr;
    }
    if (m_observingUnitOptions)
        AppPreferences::sharedPreferences().removeObserver(this, QStringLiteral("unitOptions"),
                                                           kEquipmentUnitOptionContext);
    m_observingUnitOptions = false;
    if (m_observingSelection)
        m_arrayController->removeObserver(this, QStringLiteral("selectedObjects"), kEquipmentSelectedObjectsContext);
    m_observingSelection = false;
    // Any item still in the set never passed through collectionViewWillRemoveItem, so its
    // observers are removed here.
    for (Equipment* equipment : std::as_const(m_observedEquipment))
        stopObservingEquipment(*equipment);
    m_observedEquipment.clear();
}

// Runs when the view tree deletes the tile view. It drops the renderer's layer and stops all
// observation, so no later callback reaches the deleted view.
void EquipmentCollectionViewController::collectionViewDestroyed()
{
    m_equipmentController->setLayer(nullptr);
    stopFollowingData();
}

// ---- content and selection ---------------------------------------------------------------

platform::ArrayController* EquipmentCollectionViewController::contentObjectsController() const
{
    return m_arrayController.get();
}

platform::View* EquipmentCollectionViewController::collectionContainerView() const
{
    return m_collectionView.data();
}

// The first selected object, or null when nothing is selected.
platform::ObjectRef EquipmentCollectionViewController::currentObject() const
{
    const QList<platform::ObjectRef> selected = m_arrayController->selectedObjects();
    return selected.isEmpty() ? nullptr : selected.first();
}

// All items in the array controller's sorted order.
QList<platform::ObjectRef> EquipmentCollectionViewController::currentObjectCollection() const
{
    return m_arrayController->arrangedObjects();
}

QList<platform::ObjectRef> EquipmentCollectionViewController::currentSelection() const
{
    return m_arrayController->selectedObjects();
}

// Goes through the array controller; the tile view follows through its selectionIndexes binding,
// and the selectedObjects observer then reports the change.
void EquipmentCollectionViewController::setCurrentSelection(const QList<platform::ObjectRef>& objects)
{
    m_arrayController->setSelectedObjects(objects);
}

// ---- menus -------------------------------------------------------------------------------

QList<ActivityCollectionDescriptor> EquipmentCollectionViewController::groupByDescriptorInfo() const
{
    return EquipmentCollectionGrouping::groupByDescriptorInfo();
}

QList<ActivityCollectionDescriptor> EquipmentCollectionViewController::sortDescriptorInfo() const
{
    return EquipmentCollectionGrouping::sortDescriptorInfo();
}

// Nullopt both without preferences and when the preferences hold no group-by key, so callers
// cannot tell the two apart.
std::optional<QString> EquipmentCollectionViewController::currentGroupByDescriptorKey() const
{
    return m_preferences ? m_preferences->equipmentCollectionGroupByKey() : std::nullopt;
}

void EquipmentCollectionViewController::setCurrentGroupByDescriptorKey(const std::optional<QString>& key)
{
    if (m_preferences)
        m_preferences->setEquipmentCollectionGroupByKey(key);
}

// False without preferences.
bool EquipmentCollectionViewController::currentGroupByOrderAscending() const
{
    return m_preferences && m_preferences->equipmentCollectionGroupByAscending();
}

void EquipmentCollectionViewController::setCurrentGroupByOrderAscending(bool ascending)
{
    if (m_preferences)
        m_preferences->setEquipmentCollectionGroupByAscending(ascending);
}

// The stored sort key is a plain string; it is wrapped here only to fit the optional interface,
// and nullopt means there are no preferences.
std::optional<QString> EquipmentCollectionViewController::currentSortDescriptorKey() const
{
    return m_preferences ? std::optional<QString>(m_preferences->equipmentCollectionSortKey()) : std::nullopt;
}

void EquipmentCollectionViewController::setCurrentSortDescriptorKey(const std::optional<QString>& key)
{
    // The sort key is never missing.
    if (m_preferences && key)
        m_preferences->setEquipmentCollectionSortKey(*key);
}

bool EquipmentCollectionViewController::currentSortOrderAscending() const
{
    return m_preferences && m_preferences->equipmentCollectionSortAscending();
}

void EquipmentCollectionViewController::setCurrentSortOrderAscending(bool ascending)
{
    if (m_preferences)
        m_preferences->setEquipmentCollectionSortAscending(ascending);
}

// The items carry only action names. The action table routes them, and validateMenuItem ticks the
// mode in effect.
std::shared_ptr<platform::Menu> EquipmentCollectionViewController::displayModeMenu() const
{
    auto menu = platform::Menu::make();
    menu->addItem(platform::localized(QStringLiteral("UI:OSX:Activity:Menu:Context:DisplayMode:Standard")),
                  kEquipmentDisplayModeActions[0]);
    menu->addItem(platform::localized(QStringLiteral("UI:OSX:Equipment:Menu:Context:DisplayMode:Compact")),
                  kEquipmentDisplayModeActions[1]);
    return menu;
}

// The Display Mode item has an empty action, so it only opens its submenu.
void EquipmentCollectionViewController::addCustomMenuItemsToMenu(platform::Menu& menu)
{
    menu.addSeparator();
    platform::MenuItem* item =
        menu.addItem(platform::localized(QStringLiteral("UI:OSX:Activity:Menu:Context:DisplayMode")), QString());
    item->setSubmenu(displayModeMenu());
}

// Handles only the two display-mode actions and ticks the mode in effect: the stored preference
// when there is one, otherwise the renderer's mode. For example, a stored mode of 1 turns Compact
// on and Standard off. Every other item goes to the base.
bool EquipmentCollectionViewController::validateMenuItem(platform::MenuItem& item)
{
    for (int mode = 0; mode < 2; ++mode) {
        if (item.action() == kEquipmentDisplayModeActions[mode]) {
            const int stored = m_preferences ? m_preferences->equipmentCollectionDisplayMode()
                                             : m_equipmentController->displayMode();
            item.setState(stored == mode ? platform::ControlStateValueOn : platform::ControlStateValueOff);
            return true;
        }
    }
    return ActivityCollectionBaseViewController::validateMenuItem(item);
}

// ---- tiles and order ---------------------------------------------------------------------

QSizeF EquipmentCollectionViewController::itemSizeForDisplayMode(int mode)
{
    // Only 1 is compact; 0, negative and larger values all get the standard size.
    return mode == 1 ? CollectionEquipmentController::kCompactEquipmentItemSize
                     : CollectionEquipmentController::kStandardEquipmentItemSize;
}

// Applies a mode to the renderer and the tile view without storing it. It returns early when the
// size is empty or the tile view is gone. Spacing is reset on every call, before the new item size
// is set.
void EquipmentCollectionViewController::setDisplayMode(int mode)
{
    const QSizeF size = itemSizeForDisplayMode(mode);
    if (size.isEmpty() || !m_collectionView)
        return;
    m_equipmentController->setDisplayMode(mode);
    m_collectionView->setSectionTopSpacing(1.0);
    m_collectionView->setSectionBottomSpacing(2.0);
    m_collectionView->setItemSpacing(QSizeF(1.0, 1.0), false);
    m_collectionView->setItemSize(size);
}

// With preferences the mode is applied indirectly: storing it fires the display-mode observer,
// which calls setDisplayMode. The one-time animation and selection-visibility flags are set first
// so that they apply to the relayout that follows.
void EquipmentCollectionViewController::storeDisplayMode(int mode)
{
    if (!m_collectionView)
        return;
    m_collectionView->oneTimeShowLayerAnimation(true);
    m_collectionView->oneTimeNeedsEnsureSelectionVisibility(true);
    if (m_preferences)
        m_preferences->setEquipmentCollectionDisplayMode(mode);
    else
        setDisplayMode(mode);
}

// Empty without preferences; otherwise EquipmentCollectionGrouping combines all four preference
// values into the descriptor list.
QList<platform::SortDescriptorRef> EquipmentCollectionViewController::buildSortDescriptors() const
{
    if (!m_preferences)
        return {};
    return EquipmentCollectionGrouping::buildSortDescriptors(
        m_preferences->equipmentCollectionGroupByKey(), m_preferences->equipmentCollectionGroupByAscending(), m_preferences->equipmentCollectionSortKey(),
        m_preferences->equipmentCollectionSortAscending());
}

// Replaces the section index with a fresh one for the key. Sections are turned on exactly when the
// key is present.
void EquipmentCollectionViewController::setGroupByKey(const std::optional<QString>& key)
{
    m_sections = EquipmentCollectionSectionIndex(key);
    if (m_collectionView)
        m_collectionView->setSupportsSections(m_sections.groupByKey().has_value());
}

// Compares freshly built descriptors with the last applied ones, element by element with isEqual.
// m_hasSortDescriptors forces the first call through even when both lists are empty.
void EquipmentCollectionViewController::updateCurrentSortDescriptor()
{
    if (!m_preferences || !m_collectionView)
        return;
    const QList<platform::SortDescriptorRef> descriptors = buildSortDescriptors();
    const std::optional<QString>& groupKey = m_preferences->equipmentCollectionGroupByKey();
    // An empty group-by string counts as ungrouped here.
    const bool grouped = groupKey.has_value() && !groupKey->isEmpty();
    const bool same = m_hasSortDescriptors && descriptors.size() == m_sortDescriptors.size()
                      && std::equal(descriptors.cbegin(), descriptors.cend(), m_sortDescriptors.cbegin(),
                                    [](const auto& a, const auto& b) { return a->isEqual(*b); });
    if (!same) {
        setGroupByKey(groupKey);
        m_sortDescriptors = descriptors;
        m_hasSortDescriptors = true;
        m_arrayController->setSortDescriptors(m_sortDescriptors);
    } else if (m_collectionView->supportsSections() != grouped || m_sections.groupByKey() != groupKey) {
        // Grouping switched on or off with equal descriptors (the sort key was the group key).
        setGroupByKey(groupKey);
        m_sortDescriptors = descriptors;
        m_arrayController->setSortDescriptors(m_sortDescriptors);
        // An empty begin/finish pair lets the view rebuild its sections for the new grouping,
        // although the arranged order is unchanged.
        m_collectionView->beginChangingContent();
        m_collectionView->finishedChangingContent();
    }
}

// ---- observation -------------------------------------------------------------------------

void EquipmentCollectionViewController::startObservingEquipment(Equipment& equipment)
{
    // Paired with stopObservingEquipment, which removes the same keys and contexts. The
    // m_observedEquipment set keeps an item from being observed twice.
    for (const QString& key : observedEquipmentKeys())
        equipment.addObserver(this, key, platform::ObservingOptionNew, kEquipmentChangeContext);
    equipment.addObserver(this, kSelectionOrderIndexKey, platform::ObservingOptionNew, kEquipmentSelectionOrderContext);
}

void EquipmentCollectionViewController::stopObservingEquipment(Equipment& equipment)
{
    for (const QString& key : observedEquipmentKeys())
        equipment.removeObserver(this, key, kEquipmentChangeContext);
    equipment.removeObserver(this, kSelectionOrderIndexKey, kEquipmentSelectionOrderContext);
}

// Dispatches on the context address alone; keyPath is read only for item changes. Notifications
// that arrive after the tile view is gone are dropped.
void EquipmentCollectionViewController::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                                               const platform::KeyValueChange&, const void* context)
{
    QZCollectionView* view = m_collectionView.data();
    if (!view)
        return;
    if (context == kEquipmentSelectedObjectsContext) {
        // Passes the selection change on to the base.
        reportContentSelectionChange();
    } else if (context == kEquipmentSortOptionContext || context == kEquipmentGroupByKeyContext) {
        updateCurrentSortDescriptor();
    } else if (context == kEquipmentUnitOptionContext) {
        // Metric texts and the mileage bands' titles are in the units.
        view->setNeedsDisplayItemLayers();
        view->setNeedsDisplaySectionLayers();
    } else if (context == kEquipmentDisplayModeContext) {
        if (m_preferences)
            setDisplayMode(m_preferences->equipmentCollectionDisplayMode());
    } else if (context == kEquipmentChangeContext || context == kEquipmentSelectionOrderContext) {
        // Selection-order changes only redraw the tile. Other item changes also rearrange the
        // content when the grouping depends on the changed key.
        if (context == kEquipmentChangeContext
            && EquipmentCollectionGrouping::valueChangeRequiresFullUpdate(m_sections.groupByKey(), keyPath))
            m_arrayController->rearrangeObjects(); // the item may belong to another section now
        view->setNeedsDisplayItemLayer(object);
    }
}

// Starts observing an item when its tile first appears. The set turns repeated calls for an item
// already shown into no-ops, and non-Equipment items are ignored. This also creates the per-item
// state storage that withRenderer activates.
void EquipmentCollectionViewController::collectionViewWillDisplayItem(QZCollectionView*, const platform::ObjectRef& item,
                                                                      qsizetype, QZCollectionItemLayer*)
{
    auto equipment = std::dynamic_pointer_cast<Equipment>(item);
    if (!equipment || m_observedEquipment.contains(equipment.get()))
        return;
    startObservingEquipment(*equipment);
    m_observedEquipment.insert(equipment.get());
    m_equipmentController->prepareStateStorageForObject(item);
}

// Mirrors collectionViewWillDisplayItem: only items in the set are released, so a remove without a
// display does nothing.
void EquipmentCollectionViewController::collectionViewWillRemoveItem(QZCollectionView*, const platform::ObjectRef& item,
                                                                     qsizetype)
{
    auto equipment = std::dynamic_pointer_cast<Equipment>(item);
    if (!equipment || !m_observedEquipment.contains(equipment.get()))
        return;
    stopObservingEquipment(*equipment);
    m_observedEquipment.remove(equipment.get());
    m_equipmentController->removeStateStorageForObject(item);
}

// ---- drawing and mouse -------------------------------------------------------------------

template <typename Work>
void EquipmentCollectionViewController::withRenderer(const platform::ObjectRef& item, platform::Layer* layer,
                                                     bool selected, Work&& work) const
{
    // Points the shared renderer at one item, layer and selection state, runs work, then clears
    // the item, the layer and the state storage so later calls see no leftover values. A nested
    // call would clear the outer setup, which is why anchorFrameForEquipment checks for an active
    // item first.
    CollectionEquipmentController& renderer = *m_equipmentController;
    renderer.setLayer(layer);
    renderer.setEquipment(std::dynamic_pointer_cast<Equipment>(item));
    renderer.setSelected(selected);
    renderer.activateStateStorageForObject(item);
    work(renderer);
    renderer.setEquipment(nullptr);
    renderer.setLayer(nullptr);
    renderer.deactivateStateStorage();
}

// Draws over the layer's whole bounds and always reports the tile as drawn.
bool EquipmentCollectionViewController::collectionViewNeedsDisplayOfItem(QZCollectionView*,
                                                                         const platform::ObjectRef& item, qsizetype,
                                                                         QZCollectionItemLayer* layer, bool isSelected,
                                                                         QPainter& painter)
{
    withRenderer(item, layer, isSelected,
                 [&](CollectionEquipmentController& renderer) { renderer.drawRect(painter, layer->bounds()); });
    return true;
}

// Each mouse callback forwards to the renderer, set up by withRenderer for the tile under the
// pointer.
void EquipmentCollectionViewController::collectionViewMouseDown(QZCollectionView*, const platform::Event& event,
                                                                QPointF location, const platform::ObjectRef& item,
                                                                qsizetype, QZCollectionItemLayer* layer, bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionEquipmentController& r) { r.mouseDown(event, location); });
}

void EquipmentCollectionViewController::collectionViewMouseUp(QZCollectionView* view, const platform::Event& event,
                                                              QPointF location, const platform::ObjectRef& item,
                                                              qsizetype, QZCollectionItemLayer* layer, bool isSelected)
{
    // A double click sends the edit action instead of reaching the renderer, and a single click
    // goes to the renderer. Higher click counts do neither.
    if (event.clickCount() == 2) {
        // No target: the first responder up the chain that edits equipment.
        if (view)
            view->tryToPerform(QStringLiteral("editCurrentEquipment:"), this);
    } else if (event.clickCount() == 1) {
        withRenderer(item, layer, isSelected, [&](CollectionEquipmentController& r) { r.mouseUp(event, location); });
    }
}

void EquipmentCollectionViewController::collectionViewMouseMoved(QZCollectionView*, const platform::Event& event,
                                                                 QPointF location, const platform::ObjectRef& item,
                                                                 qsizetype, QZCollectionItemLayer* layer,
                                                                 bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionEquipmentController& r) { r.mouseMoved(event, location); });
}

void EquipmentCollectionViewController::collectionViewMouseDragged(QZCollectionView*, const platform::Event& event,
                                                                   QPointF location, const platform::ObjectRef& item,
                                                                   qsizetype, QZCollectionItemLayer* layer,
                                                                   bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionEquipmentController& r) { r.mouseDragged(event, location); });
}

// The event arrives by pointer and is passed on unchanged.
void EquipmentCollectionViewController::collectionViewMouseMovedAway(QZCollectionView*, const platform::Event* event,
                                                                     const platform::ObjectRef& item, qsizetype,
                                                                     QZCollectionItemLayer* layer, bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionEquipmentController& r) { r.mouseExited(event); });
}

// Button 0 and unknown numbers map to an empty action, which
// collectionItemControllerDidPressButton ignores.
QString EquipmentCollectionViewController::actionForButton(int button)
{
    switch (button) {
    case 1:
        return QStringLiteral("clearFiredFlagAndEditEquipmentChecks:");
    case 2:
        return QStringLiteral("editCurrentActivityType:");
    case 3:
        return QStringLiteral("editEquipmentChecks:");
    default:
        return {};
    }
}

// Unknown actions give 0, which actionForButton maps to no action.
int EquipmentCollectionViewController::buttonForAction(const QString& action)
{
    if (action == QStringLiteral("editCurrentActivityType:"))
        return 2;
    if (action == QStringLiteral("editEquipmentChecks:"))
        return 3;
    return 0;
}

// Sent up the responder chain from the tile view, with this controller as the sender.
void EquipmentCollectionViewController::collectionItemControllerDidPressButton(CollectionItemController*, int button)
{
    const QString action = actionForButton(button);
    if (!action.isEmpty() && m_collectionView)
        m_collectionView->tryToPerform(action, this);
}

// Finds the item's layer, which is absent when the item is not laid out. It then asks the renderer
// for the button rect in layer coordinates, clips it to the view's bounds and converts it to
// window coordinates. If the renderer is already set up for a tile, that setup is used as is.
ActivityCollectionBaseViewController::Anchor
EquipmentCollectionViewController::anchorFrameForEquipment(const platform::ObjectRef& equipment,
                                                           const QString& action) const
{
    QZCollectionView* view = m_collectionView.data();
    QZCollectionItemLayer* layer = view && equipment ? view->layerRepresentingItem(equipment.get()) : nullptr;
    if (!layer)
        return {};
    CollectionItemButtonAnchor button;
    if (m_equipmentController->equipment()) {
        // Called while the renderer is set up for a tile: answer for that tile.
        button = m_equipmentController->rectForButton(buttonForAction(action));
    } else {
        withRenderer(equipment, layer, false, [&](CollectionEquipmentController& renderer) {
            button = renderer.rectForButton(buttonForAction(action));
        });
    }
    // For example, a button half scrolled out of view is cut to its visible half; a fully hidden
    // one gives an empty anchor.
    const QRectF visible = view->convertRectFromLayer(button.rect, layer).intersected(view->bounds());
    if (visible.isEmpty())
        return {};
    return {view->convertRectToView(visible, nullptr), button.buttonNotAvailable, button.imageOffset, button.image};
}

// ---- sections ----------------------------------------------------------------------------

void EquipmentCollectionViewController::collectionViewDidEndEnumeratingSection(QZCollectionView*)
{
    // After the view has asked for every item's section, this gathers per-section metrics from the
    // data. It is skipped when there are no sections or no data.
    if (!m_sections.sections().isEmpty() && tarvikData())
        m_sections.collectSectionMetrics(*tarvikData());
}

qint64 EquipmentCollectionViewController::collectionViewNeedsSectionIndexForItem(QZCollectionView*,
                                                                                const platform::ObjectRef& item,
                                                                                qsizetype)
{
    // Section entries are built item by item while the view enumerates them; a negative index
    // becomes the no-section identifier.
    const qsizetype index = m_sections.makeSectionIndexEntryForEquipment(std::dynamic_pointer_cast<Equipment>(item));
    return index < 0 ? kQZCollectionViewNoSectionIdentifier : qint64(index);
}

double EquipmentCollectionViewController::collectionViewHeightOfSectionWithIndex(QZCollectionView*, qsizetype)
{
    // Every section header gets the same height from the renderer.
    return m_equipmentController->sectionHeight();
}

bool EquipmentCollectionViewController::collectionViewNeedsDisplayOfSectionWithIndex(
    QZCollectionView* view, qsizetype section, const platform::ObjectRef&, qsizetype, QZCollectionSectionLayer* layer,
    QPainter& painter)
{
    // Out-of-range sections draw nothing but still report that they were drawn.
    if (section < 0 || section >= m_sections.sections().size())
        return true;
    const EquipmentCollectionSection& info = m_sections.sections().at(section);
    // The colour info is copied into a vector for drawSection.
    const std::vector<std::pair<platform::Color, double>> colors(info.colorInfo().begin(), info.colorInfo().end());
    // The firstResponder flag passed to drawSection is true only when the tile view itself is its
    // window's first responder.
    const bool firstResponder = view && view->window() && view->window()->firstResponder() == view;
    m_equipmentController->drawSection(painter, m_sections.sectionTitleForSection(section), info.statusText(), colors,
                                       double(info.colorInfoSum()), layer->bounds(), firstResponder);
    return true;
}
