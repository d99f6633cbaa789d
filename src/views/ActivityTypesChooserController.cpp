/*
 * Controls a popover that picks one activity type either for a list of activities or for one piece
 * of equipment. An ArrayController holds every type. Its selection is set to the edited objects'
 * current types, and a change of selection that the controller did not make itself assigns the
 * newly selected type. m_applyingOwnSelection tells these two cases apart. A scope bar narrows the
 * grid through predicates for All, My or one category, and remembers the chosen kind of button in
 * the preferences. The grid's delegate calls rebuild sections by category on each enumeration, and
 * ActivityTypesWindowController hosts the view controller and can ask for type management once the
 * popover has closed.
 */
#include "src/views/ActivityTypesChooserController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "framework/controls/QZScopeBarView.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "src/core/library/Equipment.h"
#include "src/core/model/Activity.h"
#include "src/views/CollectionActivityTypeController.h"

#include <utility>

using namespace platform;

const ActionTable& ActivityTypesViewController::staticActionTable()
{
    using Self = ActivityTypesViewController;
    // Built once on first use, on top of the base controller's table. Each selector string is sent
    // to the member function paired with it.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .action(QStringLiteral("manageActivityTypes:"), &Self::manageActivityTypes)
                                         .action(QStringLiteral("mapSelected:"), &Self::mapSelected)
                                         .build();
    return table;
}

// The content is a snapshot of the types at construction. Without types the grid stays empty.
ActivityTypesViewController::ActivityTypesViewController(Ref<TarvikActivityTypes> types)
    : m_activityTypes(std::move(types)), m_arrayController(std::make_shared<ArrayController>())
{
    // The chooser selects by itself only the edited objects' types, never a stand-in.
    m_arrayController->setAvoidsEmptySelection(false);
    if (m_activityTypes)
        m_arrayController->setContent({m_activityTypes->items().begin(), m_activityTypes->items().end()});
}

ActivityTypesViewController::~ActivityTypesViewController()
{
    // Observation ends first so that no selection notice reaches a controller that is being
    // destroyed.
    stopObservingSelection();
    // The grid and bar are reached through weak handles, so they are only touched if they still
    // exist. They are detached so they no longer call back into this controller.
    if (QZCollectionView* grid = m_collectionView.data()) {
        grid->setDelegate(nullptr);
        grid->unbind(QStringLiteral("content"));
        grid->unbind(QStringLiteral("selectionIndexes"));
    }
    if (QZScopeBarView* bar = m_scopeBarView.data())
        bar->bar().setDelegate(bar);
}

void ActivityTypesViewController::stopObservingSelection()
{
    // Safe to call more than once, because the flag is cleared whether or not an observer was
    // removed.
    if (m_observingSelection)
        m_arrayController->removeObserver(this, QStringLiteral("selectedObjects"),
                                          kActivityTypeCollectionSelectedObjectsChangeContext);
    m_observingSelection = false;
}

void ActivityTypesViewController::editActivities(const ActivityList& activities)
{
    m_activities = activities;
    // Before the view loads, the list is only stored.
    if (isViewLoaded())
        setCurrentSelection();
}

void ActivityTypesViewController::editEquipment(const Ref<Equipment>& equipment)
{
    m_equipment = equipment;
    if (isViewLoaded())
        setCurrentSelection();
}

// Activities come before equipment, and the equipment is used only when no activities are edited.
// Missing or unknown ids are skipped and repeated types are kept. The result is nullopt rather
// than an empty list when nothing resolves.
std::optional<TarvikActivityTypes::TypeList> ActivityTypesViewController::selectedActivityTypes() const
{
    TarvikActivityTypes::TypeList types;
    const auto add = [&](const std::optional<QString>& typeId) {
        if (typeId && m_activityTypes)
            if (TarvikActivityTypes::TypeRef type = m_activityTypes->activityTypeForId(*typeId))
                types << type;
    };
    if (!m_activities.isEmpty()) {
        for (const auto& activity : m_activities)
            add(activity->activityTypeId());
    } else if (m_equipment) {
        add(m_equipment->activityTypeId());
    }
    if (types.isEmpty())
        return std::nullopt;
    return types;
}

void ActivityTypesViewController::setCurrentSelection()
{
    const auto types = selectedActivityTypes();
    // Without any resolvable type, the current selection is left as it is.
    if (!types)
        return;
    // Our own selection: the edited objects already have these types.
    const bool wasApplying = std::exchange(m_applyingOwnSelection, true);
    m_arrayController->setSelectedObjects({types->begin(), types->end()});
    m_applyingOwnSelection = wasApplying;
}

PredicateRef ActivityTypesViewController::categoryPredicateWithLocalizedName(const QString& name)
{
    // Matches types whose localizedCategory equals name, ignoring case.
    return ComparisonPredicate::withKeyPath(QStringLiteral("localizedCategory"), PredicateOperatorType::EqualTo, name,
                                            CaseInsensitivePredicateOption);
}

PredicateRef ActivityTypesViewController::predicateForUsedActivityTypes() const
{
    // With no types, or no used types, the result is null and updateCategories adds no My button.
    const auto used = m_activityTypes ? m_activityTypes->usedTypesInActivities(true, true) : std::nullopt;
    if (!used || used->isEmpty())
        return nullptr;
    // One identity test per used type, joined with OR, so the My button shows exactly those type
    // objects.
    QList<PredicateRef> each;
    for (const auto& type : *used)
        each << std::make_shared<ComparisonPredicate>(Expression::evaluatedObject(),
                                                      Expression::constantValue(QVariant::fromValue(ObjectRef(type))),
                                                      ComparisonPredicateModifier::Direct, PredicateOperatorType::EqualTo);
    return CompoundPredicate::orPredicate(each);
}

ActivityTypesViewController::ScopeObject ActivityTypesViewController::representedObjectForContext(const QString& context,
                                                                                                  const PredicateRef& object)
{
    // The map always carries the context. It carries a predicate only when one is given, so the
    // All button has none.
    auto made = std::make_shared<QVariantMap>();
    made->insert(kActivityTypesWindowControllerContextKey, context);
    if (object)
        made->insert(kActivityTypesWindowControllerObjectKey, QVariant::fromValue(object));
    return made;
}

namespace {
PredicateRef scopePredicateOf(const std::shared_ptr<void>& represented)
{
    // Reads a map made by representedObjectForContext. A null pointer or a missing key gives a
    // null predicate.
    const auto* map = static_cast<const QVariantMap*>(represented.get());
    return map ? map->value(kActivityTypesWindowControllerObjectKey).value<PredicateRef>() : nullptr;
}
} // namespace

ActivityTypesViewController::ScopeObject ActivityTypesViewController::updateCategories()
{
    QZScopeBarView* barView = m_scopeBarView.data();
    if (!barView)
        return nullptr;
    QZScopeBar& bar = barView->bar();
    // The bar is rebuilt on every call: All, then My if any types are used, a separator, and one
    // button per category.
    bar.clear();
    bar.setButtonMode(0);
    const auto selected = selectedActivityTypes();
    // Only the first type of the edited objects chooses the category button.
    const TarvikActivityTypes::TypeRef first = selected ? selected->first() : nullptr;
    // An empty saved context falls back to the category context.
    QString context = AppPreferences::sharedPreferences().activityTypesWindowSelectedScopeBarButtonContext();
    if (context.isEmpty())
        context = kActivityTypesWindowControllerCategoryButtonContext;

    QZScopeBarButton* all = bar.addButton(localized(QStringLiteral("AC:All")), Color(), Image());
    all->setRepresentedObject(representedObjectForContext(kActivityTypesWindowControllerAllButtonContext, nullptr));
    QZScopeBarButton* chosen = nullptr;
    if (const PredicateRef used = predicateForUsedActivityTypes()) {
        QZScopeBarButton* mine = bar.addButton(localized(QStringLiteral("AC:My")), Color(), Image());
        mine->setRepresentedObject(representedObjectForContext(kActivityTypesWindowControllerStarButtonContext, used));
        if (context == kActivityTypesWindowControllerStarButtonContext)
            chosen = mine;
    }
    bar.addSeparator();
    const QStringList categories = m_activityTypes ? m_activityTypes->localizedCategories() : QStringList();
    for (const QString& category : categories) {
        QZScopeBarButton* button = bar.addButton(category, Color(), Image());
        button->setRepresentedObject(representedObjectForContext(kActivityTypesWindowControllerCategoryButtonContext,
                                                                 categoryPredicateWithLocalizedName(category)));
        // A saved category context picks the category of the first edited type. Example: a saved
        // category context with a first type in category Running selects the Running button.
        if (!chosen && context == kActivityTypesWindowControllerCategoryButtonContext && first &&
            category == first->localizedCategory())
            chosen = button;
    }
    // Any other case, including a saved All context or a category that matches nothing, ends on
    // All.
    if (!chosen)
        chosen = all;
    bar.setSelectedButton(chosen);
    layoutScopeBar();
    // Every button got its object from representedObjectForContext, so the cast to QVariantMap
    // holds.
    return std::static_pointer_cast<QVariantMap>(chosen->representedObject());
}

void ActivityTypesViewController::layoutScopeBar()
{
    QZScopeBarView* barView = m_scopeBarView.data();
    QZCollectionView* grid = m_collectionView.data();
    if (!barView || !grid)
        return;
    // y-up: the bar keeps its top edge, the grid keeps its gap below the bar.
    const QRectF old = barView->frame();
    // gap is measured between the old top edges of the bar and the grid.
    const double gap = old.bottom() - grid->frame().bottom();
    const double height = barView->bar().sizeInFrame(barView->bounds()).height();
    // The bar takes the height its buttons need for its bounds, and its top edge stays where it
    // was.
    barView->setFrame(QRectF(old.x(), old.bottom() - height, old.width(), height));
    QRectF gridFrame = grid->frame();
    // The grid's bottom edge stays put, and its top edge goes gap below the bar's new lower edge.
    gridFrame.setHeight(barView->frame().y() - gap - gridFrame.y());
    grid->setFrame(gridFrame);
    // The host layer follows the view only once the view is shown; the items need it now.
    {
        ScopedTransaction noAnimation(true);
        barView->scopeLayer()->setFrame(barView->bounds());
    }
    barView->updateLayout();
}

void ActivityTypesViewController::selectCategoryPredicate(const PredicateRef& predicate)
{
    // Narrowing the tiles is no choice of a type: only clicks assign one.
    const bool wasApplying = std::exchange(m_applyingOwnSelection, true);
    m_arrayController->setFilterPredicate(predicate);
    // When filtering leaves nothing selected, the edited objects' types are selected again, still
    // under the guard, so no type is assigned.
    if (m_arrayController->selectedObjects().isEmpty())
        setCurrentSelection();
    m_applyingOwnSelection = wasApplying;
}

QList<SortDescriptorRef> ActivityTypesViewController::sortDescriptors()
{
    // Types sort ascending by category first and then by name, both with a localized comparison.
    return {std::make_shared<SortDescriptor>(QStringLiteral("localizedCategory"), true,
                                             SortDescriptor::Comparison::LocalizedCompare),
            std::make_shared<SortDescriptor>(QStringLiteral("localizedName"), true,
                                             SortDescriptor::Comparison::LocalizedCompare)};
}

void ActivityTypesViewController::setCurrentActivityTypeId(const std::optional<QString>& typeId)
{
    if (!typeId)
        return;
    // Only the first activity, or otherwise the equipment, serves as the reference. When it
    // already has typeId, no edited object is changed.
    const std::optional<QString> reference = !m_activities.isEmpty() ? m_activities.first()->activityTypeId()
                                             : m_equipment             ? m_equipment->activityTypeId()
                                                                       : std::nullopt;
    if (reference == typeId)
        return;
    // The document records each change; one turn of the event loop makes one undo step.
    for (const auto& activity : m_activities)
        activity->setActivityTypeId(typeId);
    if (m_equipment)
        m_equipment->setActivityTypeId(typeId);
}

void ActivityTypesViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&,
                                                         const void* context)
{
    // Ignores other contexts and every selection change this controller makes itself, so only a
    // user's choice reaches setCurrentActivityTypeId.
    if (context != kActivityTypeCollectionSelectedObjectsChangeContext || m_applyingOwnSelection)
        return;
    const QList<ObjectRef> selected = m_arrayController->selectedObjects();
    if (selected.isEmpty())
        return;
    // Only the first selected object counts, and it counts only if it is a type.
    if (const auto type = std::dynamic_pointer_cast<TarvikActivityType>(selected.first()))
        setCurrentActivityTypeId(type->uniqueId());
}

void ActivityTypesViewController::disconnectObject()
{
    // With nothing edited there is nothing to commit.
    if (m_activities.isEmpty() && !m_equipment)
        return;
    // Pending edits are committed before the edited objects are let go.
    m_arrayController->commitEditing();
    m_activities.clear();
    m_equipment = nullptr;
}

void ActivityTypesViewController::cancelEdits()
{
    m_arrayController->discardEditing();
}

void ActivityTypesViewController::doneEdit(const ActionArgument&)
{
    finishEditing();
}

void ActivityTypesViewController::manageActivityTypes(const ActionArgument&)
{
    // ActivityTypesWindowController reads this flag after the close animation to decide whether to
    // open type management.
    m_closedForManagingActivityTypes = true;
    finishEditing();
}

void ActivityTypesViewController::mapSelected(const ActionArgument& sender)
{
    // Ends editing only when the action comes with a sender.
    if (sender.sender())
        finishEditing();
}

// ---- sections ----

void ActivityTypesViewController::addItemToSectionWithIndex(const TarvikActivityTypes::TypeRef& type, qsizetype index)
{
    // Grows the list up to index, naming each new section after this type's category. When called
    // from makeSectionIndexEntryForItem, a new index is always the current size, so one section is
    // added.
    while (m_sections.size() <= index)
        m_sections << ActivityTypesCollectionSection::collectionSectionWithTitle(type->localizedCategory());
    m_sections[index].addItem(type);
}

qsizetype ActivityTypesViewController::makeSectionIndexEntryForItem(const ObjectRef& item)
{
    // Objects that are not types get no section and -1.
    const auto type = std::dynamic_pointer_cast<TarvikActivityType>(item);
    if (!type)
        return -1;
    const QString category = type->localizedCategory();
    // Every empty category maps to the same key, so such types share one section.
    const QString key = category.isEmpty() ? QString() : category;
    // A new section starts for each category the first time it is met, in the order met. Example:
    // Running, Cycling, Running give 0, 1, 0.
    qsizetype index = m_sectionIndex.indexOf(key);
    if (index < 0) {
        m_sectionIndex << key;
        index = m_sectionIndex.size() - 1;
    }
    addItemToSectionWithIndex(type, index);
    return index;
}

void ActivityTypesViewController::collectionViewWillBeginEnumeratingSection(QZCollectionView*)
{
    // Sections are rebuilt from scratch on each enumeration, and the per-item section calls come
    // after this reset.
    m_sections.clear();
    m_sectionIndex.clear();
}

qint64 ActivityTypesViewController::collectionViewNeedsSectionIndexForItem(QZCollectionView*, const ObjectRef& item,
                                                                           qsizetype)
{
    const qsizetype index = makeSectionIndexEntryForItem(item);
    // A -1 index becomes the view's no-section identifier.
    return index < 0 ? kQZCollectionViewNoSectionIdentifier : qint64(index);
}

bool ActivityTypesViewController::collectionViewNeedsDisplayOfSectionWithIndex(QZCollectionView* view, qsizetype section,
                                                                               const ObjectRef&, qsizetype,
                                                                               QZCollectionSectionLayer* layer,
                                                                               QPainter& painter)
{
    // Returns true in every case, including an index outside the sections or a missing layer,
    // where nothing is drawn.
    if (section < 0 || section >= m_sections.size() || !layer)
        return true;
    // The section header is drawn differently while the grid is the window's first responder.
    const bool firstResponder = view && view->window() && view->window()->firstResponder() == view;
    m_activityTypeController->drawSection(painter, m_sections.at(section).title(), QString(), {}, 0.0,
                                          layer->bounds(), firstResponder);
    return true;
}

// ---- the scope bar ----

void ActivityTypesViewController::QZScopeBarDidSelectButton(QZScopeBar&, QZScopeBarButton& button)
{
    // Buttons without a represented map are ignored.
    const auto* represented = static_cast<const QVariantMap*>(button.representedObject().get());
    if (!represented)
        return;
    // Saving the context lets the next updateCategories pick the same kind of button.
    AppPreferences::sharedPreferences().setActivityTypesWindowSelectedScopeBarButtonContext(
        represented->value(kActivityTypesWindowControllerContextKey).toString());
    // The All button carries no predicate, so the filter predicate passed here is null.
    selectCategoryPredicate(scopePredicateOf(button.representedObject()));
}

// ---- the popover ----

ActivityTypesWindowController::ActivityTypesWindowController(Ref<TarvikActivityTypes> types,
                                                             const ActivityTypesViewController::ActivityList& activities,
                                                             Window* parentWindow, const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    // The base controller takes ownership of the view controller. Each constructor then hands it
    // only the objects it edits.
    setViewController(std::make_unique<ActivityTypesViewController>(std::move(types)));
    typesController()->editActivities(activities);
}

ActivityTypesWindowController::ActivityTypesWindowController(Ref<TarvikActivityTypes> types, const Ref<Equipment>& equipment,
                                                             Window* parentWindow, const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    setViewController(std::make_unique<ActivityTypesViewController>(std::move(types)));
    typesController()->editEquipment(equipment);
}

ActivityTypesViewController* ActivityTypesWindowController::typesController() const
{
    // Both constructors install an ActivityTypesViewController, so the static cast holds.
    return static_cast<ActivityTypesViewController*>(viewController());
}

void ActivityTypesWindowController::shapeWindowDidFinishCloseAnimation(QZShapeWindow& window)
{
    // The flag is read before the base handles the close.
    const bool manage = typesController() && typesController()->closedForManagingActivityTypes();
    QZShapeWindowController::shapeWindowDidFinishCloseAnimation(window);
    // The base deletes an autoreleasing controller only on a later turn.
    if (manage)
        Application::shared().sendAction(QStringLiteral("editActivityTypes:"), nullptr, nullptr);
}
