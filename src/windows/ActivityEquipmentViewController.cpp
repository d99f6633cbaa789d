/*
 * Runs the activity equipment picker. The array controller holds the document's equipment, sorted
 * groups first; a scope-bar click saves the chosen context in the application preferences and
 * applies the predicate that representedObjectForContext stored on that button.
 * selectFilterPredicate rearranges and reselects the activity's items while
 * m_changingFilterPredicate is set, so the selection observer ignores those changes, and a change
 * made by the user reaches observeValueForKeyPath, which writes the selected ids back to the
 * activity. The window controller hosts the view controller and, after closing, sends an action
 * when Manage or Add was chosen.
 */
#include "src/windows/ActivityEquipmentViewController.h"

#include "framework/common/AppPreferences.h"
#include "platform/ui/Application.h"
#include "platform/ui/QZArrayController.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/Activity.h"

using namespace platform;

namespace {

// Items with parts (equipment groups) first, then by name and brand in the user's locale.
class ActivityEquipmentTileOrder final : public SortDescriptor {
public:
    // Sorts on the items themselves, ascending; compareObject supplies the actual ordering.
    ActivityEquipmentTileOrder() : SortDescriptor(QStringLiteral("self"), true) {}
    ComparisonResult compareObject(const QVariant& first, const QVariant& second) const override
    {
        const auto a = std::dynamic_pointer_cast<Equipment>(kvc::toObject(first));
        const auto b = std::dynamic_pointer_cast<Equipment>(kvc::toObject(second));
        // Values that are not equipment compare as the same.
        if (!a || !b)
            return OrderedSame;
        const bool aGroup = a->partIds() && !a->partIds()->isEmpty();
        const bool bGroup = b->partIds() && !b->partIds()->isEmpty();
        // An item whose partIds is missing or empty counts as a single item and sorts after every
        // group.
        if (aGroup != bGroup)
            return aGroup ? OrderedAscending : OrderedDescending;
        return a->nameAndBrandSortComparator(*b);
    }
};

PredicateRef filterPredicateOf(const ActivityEquipmentViewController::ScopeObject& represented)
{
    // Null when the button has no represented object or no predicate under the object key, as for
    // the Used filter on an activity without equipment.
    return represented ? represented->value(kActivityEquipmentWindowControllerObjectKey).value<PredicateRef>() : nullptr;
}

} // namespace

const ActionTable& ActivityEquipmentViewController::staticActionTable()
{
    using Self = ActivityEquipmentViewController;
    // Built once; chaining to the base table keeps the base class's actions reachable.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .action(QStringLiteral("manageEquipment:"), &Self::manageEquipment)
                                         .build();
    return table;
}

ActivityEquipmentViewController::ActivityEquipmentViewController(Ref<TarvikEquipment> equipment, Ref<Activity> activity,
                                                                 TarvikDocumentPreferences* preferences)
    : m_equipment(std::move(equipment)),
      m_activity(std::move(activity)),
      m_preferences(preferences),
      m_sortDescriptors{std::make_shared<ActivityEquipmentTileOrder>()},
      m_arrayController(std::make_shared<QZArrayController>())
{
    // Only the activity's items are selected, never a stand-in.
    m_arrayController->setAvoidsEmptySelection(false);
    // Inserting items must not change the selection, which follows the activity's equipment ids.
    m_arrayController->setSelectsInsertedObjects(false);
    m_arrayController->setSortDescriptors(m_sortDescriptors);
    // Without equipment the content stays empty.
    if (m_equipment)
        m_arrayController->setContent({m_equipment->items().begin(), m_equipment->items().end()});
}

void ActivityEquipmentViewController::stopObservingSelection()
{
    // The flag makes repeated calls harmless: the observer is removed at most once per
    // registration.
    if (m_observingSelection)
        m_arrayController->removeObserver(this, QStringLiteral("selectedObjects"),
                                          kActivityEquipmentViewControllerSelectedObjectsChangeContext);
    m_observingSelection = false;
}

// ---- filters ----

PredicateRef ActivityEquipmentViewController::usedEquipmentFilter() const
{
    // Null, meaning no predicate, when there is no activity or it uses no equipment.
    if (!m_activity || m_activity->equipmentIds().isEmpty())
        return nullptr;
    QList<PredicateRef> each;
    for (const QString& id : m_activity->equipmentIds())
        each << ComparisonPredicate::withKeyPath(QStringLiteral("uniqueId"), PredicateOperatorType::EqualTo, id);
    // Ids a and b give uniqueId == a OR uniqueId == b; a single id needs no compound.
    return each.size() == 1 ? each.first() : CompoundPredicate::orPredicate(each);
}

PredicateRef ActivityEquipmentViewController::nonRetiredItemsFilter()
{
    return ComparisonPredicate::withKeyPath(QStringLiteral("retired"), PredicateOperatorType::NotEqualTo, true);
}

PredicateRef ActivityEquipmentViewController::equipmentFilterWithGroups(bool groups)
{
    // partIds.@count > 0 keeps groups, == 0 keeps single items.
    return ComparisonPredicate::withKeyPath(QStringLiteral("partIds.@count"),
                                            groups ? PredicateOperatorType::GreaterThan : PredicateOperatorType::EqualTo,
                                            qint64(0));
}

PredicateRef ActivityEquipmentViewController::predicateCombinedWithNonRetiredItemsFilter(const PredicateRef& predicate)
{
    return CompoundPredicate::andPredicate({predicate, nonRetiredItemsFilter()});
}

ActivityEquipmentViewController::ScopeObject
ActivityEquipmentViewController::representedObjectForContext(const QString& context, PredicateRef* filterPredicate) const
{
    // The All context and any unknown context fall back to hiding retired items; the Used filter
    // alone also shows retired ones.
    PredicateRef predicate;
    if (context == kActivityEquipmentFilterUsedContext)
        predicate = usedEquipmentFilter();
    else if (context == kActivityEquipmentFilterGroupsContext)
        predicate = predicateCombinedWithNonRetiredItemsFilter(equipmentFilterWithGroups(true));
    else if (context == kActivityEquipmentFilterItemsContext)
        predicate = predicateCombinedWithNonRetiredItemsFilter(equipmentFilterWithGroups(false));
    else
        predicate = nonRetiredItemsFilter();
    // The out parameter may be null when the caller wants only the represented object.
    if (filterPredicate)
        *filterPredicate = predicate;
    auto represented = std::make_shared<QVariantMap>();
    represented->insert(kActivityEquipmentWindowControllerContextKey, context);
    // A null predicate leaves the object key out, and filterPredicateOf then reads null.
    if (predicate)
        represented->insert(kActivityEquipmentWindowControllerObjectKey, QVariant::fromValue(predicate));
    return represented;
}

void ActivityEquipmentViewController::selectFilterPredicate(const PredicateRef& predicate)
{
    // Set so that selection changes caused by rearranging and reselecting do not reach the
    // activity through the observer.
    m_changingFilterPredicate = true;
    m_arrayController->setWillRearrangeLater(true);
    m_arrayController->setFilterPredicate(predicate);
    m_arrayController->rearrangeObjects();
    // Rearranging can drop or keep selected items, so the selection is rebuilt from the activity's
    // ids.
    updateSelectedObjects();
    m_changingFilterPredicate = false;
}

void ActivityEquipmentViewController::updateSelectedObjects()
{
    QList<ObjectRef> selected;
    if (m_activity && m_equipment)
        if (const auto items = m_equipment->equipmentWithIds(m_activity->equipmentIds()))
            for (const Equipment::Ref& item : *items)
                selected << item;
    // Restores the earlier value rather than false, so a call from selectFilterPredicate keeps the
    // flag set until that method clears it.
    const bool wasChanging = std::exchange(m_changingFilterPredicate, true);
    m_arrayController->setSelectedObjects(selected);
    m_changingFilterPredicate = wasChanging;
}

std::optional<QStringList> ActivityEquipmentViewController::selectedEquipmentIds() const
{
    QStringList ids;
    for (const ObjectRef& object : m_arrayController->selectedObjects())
        if (const auto item = std::dynamic_pointer_cast<Equipment>(object))
            ids << item->uniqueId();
    return ids.isEmpty() ? std::nullopt : std::optional(ids);
}

std::optional<QSet<QString>> ActivityEquipmentViewController::arrangedObjectsIds() const
{
    QSet<QString> ids;
    for (const ObjectRef& object : m_arrayController->arrangedObjects())
        if (const auto item = std::dynamic_pointer_cast<Equipment>(object))
            ids << item->uniqueId();
    return ids.isEmpty() ? std::nullopt : std::optional(ids);
}

void ActivityEquipmentViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&,
                                                             const void* context)
{
    // Other contexts, the controller's own selection changes and a picker without an activity are
    // ignored.
    if (context != kActivityEquipmentViewControllerSelectedObjectsChangeContext || m_changingFilterPredicate || !m_activity)
        return;
    // Within the shown items only: the activity keeps the ids of the items the filter hides.
    m_activity->setEquipmentIds(selectedEquipmentIds().value_or(QStringList()), arrangedObjectsIds().value_or(QSet<QString>()));
    // Reselects from what the activity now stores, so the tiles show its result.
    updateSelectedObjects();
}

// ---- actions ----

void ActivityEquipmentViewController::disconnectObject()
{
    // Dropping the activity stops the observer from writing to it.
    if (m_activity)
        setActivity(nullptr);
}

void ActivityEquipmentViewController::doneEdit(const ActionArgument&)
{
    finishEditing();
}

void ActivityEquipmentViewController::manageEquipment(const ActionArgument&)
{
    // The flag chooses the action the window controller sends after closing: manage when there are
    // items, add when there are none.
    if (m_equipment && !m_equipment->items().isEmpty())
        m_closedForManagingEquipment = true;
    else
        m_closedForAddingEquipment = true;
    finishEditing();
}

void ActivityEquipmentViewController::QZScopeBarDidSelectButton(QZScopeBar&, QZScopeBarButton& button)
{
    // A button without a represented object is ignored; any other is taken to be a map built by
    // representedObjectForContext.
    const auto represented = std::static_pointer_cast<QVariantMap>(button.representedObject());
    if (!represented)
        return;
    // The context is saved before the filter is applied, so the choice is kept for the next
    // picker.
    AppPreferences::sharedPreferences().setActivityEquipmentWindowSelectedScopeBarButtonContext(
        represented->value(kActivityEquipmentWindowControllerContextKey).toString());
    selectFilterPredicate(filterPredicateOf(represented));
}

// ---- the popover ----

ActivityEquipmentWindowController::ActivityEquipmentWindowController(Ref<TarvikEquipment> equipment, Ref<Activity> activity,
                                                                     TarvikDocumentPreferences* preferences,
                                                                     Window* parentWindow, const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    // The window controller owns the view controller.
    setViewController(std::make_unique<ActivityEquipmentViewController>(std::move(equipment), std::move(activity), preferences));
}

ActivityEquipmentViewController* ActivityEquipmentWindowController::equipmentViewController() const
{
    // The static cast relies on the constructor having set this type.
    return static_cast<ActivityEquipmentViewController*>(viewController());
}

void ActivityEquipmentWindowController::shapeWindowDidFinishCloseAnimation(QZShapeWindow& window)
{
    // The flags are read before the window is handed to the base class.
    const ActivityEquipmentViewController* content = equipmentViewController();
    const bool manage = content && content->closedForManagingEquipment();
    const bool add = content && content->closedForAddingEquipment();
    QZShapeWindowController::shapeWindowDidFinishCloseAnimation(window);
    // The base deletes an autoreleasing controller only on a later turn.
    if (manage)
        Application::shared().sendAction(QStringLiteral("toggleTarvikEquipment:"), nullptr, nullptr);
    else if (add)
        Application::shared().sendAction(QStringLiteral("showTarvikEquipmentAndOpenNewEquipmentSheet:"), nullptr, nullptr);
}
