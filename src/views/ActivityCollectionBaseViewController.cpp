/*
 * Base controller shared by the collection area's list displays. While a display is active, its
 * subclass-supplied array controller is bound to the document data's content key path. The
 * window's filter predicate is applied through activatePredicate, which compares the selection
 * before and after so a selection lost to filtering is still reported. Selections are restored by
 * object or by id, and the outline rows are kept in step. The group-by, sort-by and context menus
 * are built once and cached. Their items carry no target, so the responder chain answers them, and
 * their tags index the cached, sorted descriptor lists that the action handlers and
 * validateMenuItem read back.
 */
#include "src/views/ActivityCollectionBaseViewController.h"

#include "src/core/data/TarvikData.h"
#include "src/core/model/Activity.h"

#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Binding.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/TreeController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

using namespace platform;

namespace {

// Selector-style action names shared by the action table, the menus built below and
// validateMenuItem, which tells items apart by comparing against these strings.
const QString kChangeGroupBy = QStringLiteral("changeCurrentGroupByDescriptor:");
const QString kChangeSortBy = QStringLiteral("changeCurrentSortDescriptor:");
const QString kGroupAscending = QStringLiteral("makeGroupByOrderAscending:");
const QString kGroupDescending = QStringLiteral("makeGroupByOrderDescending:");
const QString kSortAscending = QStringLiteral("makeSortOrderAscending:");
const QString kSortDescending = QStringLiteral("makeSortOrderDescending:");
const QString kDeleteAction = QStringLiteral("delete:");
// Held by the items that only carry a submenu; nobody answers it.
const QString kSubmenuAction = QStringLiteral("submenuAction:");

// Builds a catalogue entry whose name is the localised form of titleKey; a nullopt key marks the
// entry that means no grouping.
ActivityCollectionDescriptor entry(const char* titleKey, std::optional<QString> key)
{
    return {localized(QString::fromUtf8(titleKey)), std::move(key)};
}

// Adds an item titled with the localised form of titleKey.
void addItem(Menu& menu, const char* titleKey, const QString& action)
{
    menu.addItem(localized(QString::fromUtf8(titleKey)), action); // no target: the responder chain answers
}

// Appends the ascending and descending pair after a separator; used both inside the submenus and
// directly in the context menu when there is no sort-by submenu.
void addOrderItems(Menu& menu, const QString& ascending, const QString& descending)
{
    menu.addSeparator();
    addItem(menu, "UI:OSX:Activity:Menu:Context:Sort:Ascending", ascending);
    addItem(menu, "UI:OSX:Activity:Menu:Context:Sort:Descending", descending);
}

// Maps a flag onto the menu item check state that validateMenuItem sets.
int state(bool on)
{
    return on ? ControlStateValueOn : ControlStateValueOff;
}

} // namespace

// Built once in a function-local static and chained to the parent's table, so actions this class
// does not map fall through to QZVisualEffectViewController's.
const ActionTable& ActivityCollectionBaseViewController::staticActionTable()
{
    using Self = ActivityCollectionBaseViewController;
    static const ActionTable table = ActionTableBuilder<Self>(&QZVisualEffectViewController::staticActionTable())
                                         .action(kChangeGroupBy, &Self::changeCurrentGroupByDescriptor)
                                         .action(kGroupAscending, &Self::makeGroupByOrderAscending)
                                         .action(kGroupDescending, &Self::makeGroupByOrderDescending)
                                         .action(kChangeSortBy, &Self::changeCurrentSortDescriptor)
                                         .action(kSortAscending, &Self::makeSortOrderAscending)
                                         .action(kSortDescending, &Self::makeSortOrderDescending)
                                         .build();
    return table;
}

// The data may be null; every method that reads m_tarvikData checks it first and then does nothing
// or returns early.
ActivityCollectionBaseViewController::ActivityCollectionBaseViewController(std::shared_ptr<TarvikData> data)
    : m_tarvikData(std::move(data))
{
}

ActivityCollectionBaseViewController::~ActivityCollectionBaseViewController()
{
    // Subclasses own their controller and have destroyed it by now; they unbind themselves.
}

void ActivityCollectionBaseViewController::keyDown(const Event& event)
{
    // Plain means none of Command, Control, Option or Shift is held, so for example
    // Command-Backspace falls through to the parent's handling.
    const bool plain = !(event.modifierFlags() & (CommandKeyMask | ControlKeyMask | OptionKeyMask | ShiftKeyMask));
    const char16_t key = event.character();
    if (plain && (key == KeyCharacter::Backspace || key == FunctionKey::Delete)) {
        // A null target lets the application route delete: along the responder chain, with this
        // controller as the sender.
        Application::shared().sendAction(kDeleteAction, nullptr, ActionArgument(this));
        return;
    }
    QZVisualEffectViewController::keyDown(event);
}

bool ActivityCollectionBaseViewController::containsFirstResponder() const
{
    View* container = collectionContainerView();
    // True only when the container view itself is first responder, not a view inside it.
    return container && container->window() && container->window()->firstResponder() == container;
}

void ActivityCollectionBaseViewController::makeFirstResponder()
{
    View* container = collectionContainerView();
    // Focus is requested only when the container is in a window and accepts first responder;
    // otherwise nothing changes.
    if (container && container->window() && container->acceptsFirstResponder())
        container->window()->makeFirstResponder(container);
}

// ---- activation --------------------------------------------------------------------------

void ActivityCollectionBaseViewController::activatePredicate(const PredicateRef& predicate, ArrayController* controller)
{
    if (!controller)
        return;
    // Snapshot taken before filtering so the comparison below can tell whether the filter removed
    // selected objects.
    const QList<ObjectRef> selected = controller->selectedObjects();
    if (auto* later = dynamic_cast<QZArrayController*>(controller))
        later->setWillRearrangeLater(true);
    controller->setFilterPredicate(predicate);
    controller->rearrangeObjects();
    // The filter may have taken selected objects away while the change was held back for the
    // rearrangement, which then found nothing more to change: the window must still hear of it.
    if (controller->selectedObjects() != selected)
        reportContentSelectionChange();
}

void ActivityCollectionBaseViewController::unbindContent()
{
    // Unbinding alone would leave the old content in the controller; emptying it keeps an inactive
    // display from holding stale objects.
    if (ArrayController* controller = contentObjectsController()) {
        controller->unbind(BindingName::ContentArray);
        controller->setContent({});
    }
}

void ActivityCollectionBaseViewController::setupArrayController(bool activate, const PredicateRef& predicate,
                                                                const std::optional<QList<ObjectRef>>& selection)
{
    ArrayController* controller = contentObjectsController();
    // Deactivation drops the binding and clears the connected flag regardless of predicate or
    // selection.
    if (!activate) {
        m_objectControllerConnected = false;
        unbindContent();
        return;
    }
    if (!controller)
        return;
    // Raised before filtering and binding so that reportContentSelectionChange ignores the
    // intermediate selections these steps produce, including the report activatePredicate may ask
    // for.
    if (selection)
        m_willResetSelection = true;
    activatePredicate(predicate, controller);
    if (m_tarvikData)
        controller->bind(BindingName::ContentArray, m_tarvikData, contentKeyPath(),
                         {{BindingOption::RaisesForNotApplicableKeys, true}});
    // The flag is lowered before the saved selection is applied, so that the restored selection is
    // no longer muted by it.
    if (selection) {
        m_willResetSelection = false;
        setCurrentSelection(*selection);
    }
    m_objectControllerConnected = true;
}

void ActivityCollectionBaseViewController::setFilterPredicate(const PredicateRef& predicate)
{
    ArrayController* controller = contentObjectsController();
    // An empty binding info means the display is not active; the predicate is then ignored until
    // the next setupArrayController call applies one.
    if (controller && !controller->infoForBinding(BindingName::ContentArray).isEmpty())
        activatePredicate(predicate, controller);
}

// ---- selection ---------------------------------------------------------------------------

void ActivityCollectionBaseViewController::reportContentSelectionChange()
{
    ArrayController* controller = contentObjectsController();
    // Suppressed while an activation is restoring a selection, and below while a QZArrayController
    // is waiting to rearrange, so only the settled selection reaches selectionChanged.
    if (!controller || m_willResetSelection)
        return;
    if (auto* later = dynamic_cast<QZArrayController*>(controller); later && later->willRearrangeLater())
        return;
    selectionChanged(QVariant::fromValue(controller->selectedObjects()));
}

void ActivityCollectionBaseViewController::selectMostRecentActivityWithId(const std::optional<QString>& uniqueId)
{
    // Only objects currently shown can be selected; with an empty display nothing changes.
    const QList<ObjectRef> shown = currentObjectCollection();
    if (shown.isEmpty())
        return;
    if (uniqueId && m_tarvikData) {
        // An id is used only if its activity is among the shown objects; otherwise the search
        // falls back to the latest activity.
        if (ObjectRef activity = m_tarvikData->activityWithId(*uniqueId); activity && shown.contains(activity)) {
            setCurrentSelection({activity});
            return;
        }
    }
    // The latest dated activity; undated ones count as the oldest, so they win only alone.
    Activity* latest = nullptr;
    ObjectRef latestObject;
    for (const ObjectRef& object : shown) {
        auto* activity = dynamic_cast<Activity*>(object.get());
        if (!activity)
            continue;
        // A dated activity replaces the current pick unless it is earlier, so equal dates go to
        // the later one in shown order; an undated one replaces only another undated one. Example:
        // undated U, then dated D1, then undated U2 picks D1.
        const bool later = !latest || (activity->date() && (!latest->date() || activity->dateCompare(*latest) != OrderedAscending))
                           || (!activity->date() && !latest->date());
        if (later) {
            latest = activity;
            latestObject = object;
        }
    }
    if (latestObject)
        setCurrentSelection({latestObject});
}

bool ActivityCollectionBaseViewController::selectActivityWithId(const QString& uniqueId)
{
    if (!m_tarvikData)
        return false;
    ObjectRef activity = m_tarvikData->activityWithId(uniqueId);
    if (!activity)
        return false;
    // Clearing the filter makes a hidden activity visible before it is selected.
    if (!currentObjectCollection().contains(activity))
        setFilterPredicate(nullptr);
    setCurrentSelection({activity});
    return false;
}

QVariant ActivityCollectionBaseViewController::outlineItemForObject(const ObjectRef& object) const
{
    return QVariant::fromValue(object);
}

// Selects the outline rows of the given objects in the order of the controller's arranged objects;
// objects that are not arranged or have no row are skipped.
void ActivityCollectionBaseViewController::setCurrentSelection(const QList<ObjectRef>& objects,
                                                               ArrayController& contentController, OutlineView& outline)
{
    // An empty list clears the controller's selection as well as the rows.
    if (objects.isEmpty()) {
        contentController.setSelectionIndexes({});
        // The rows hold the selection that the display reports: they are cleared as well.
        if (!outline.selectedRowIndexes().isEmpty())
            outline.selectRowIndexes({}, false);
        return;
    }
    QSet<Object*> wanted;
    for (const ObjectRef& object : objects)
        wanted.insert(object.get());
    IndexSet rows;
    for (const ObjectRef& object : contentController.arrangedObjects()) {
        // Removing each found object from the set keeps duplicates out and ends the walk once
        // every wanted object has been seen. Example: wanted {B, D} in arranged [A, B, C, D] gives
        // two rows and stops at D.
        if (wanted.remove(object.get())) {
            if (const int row = outline.rowForItem(outlineItemForObject(object)); row >= 0)
                rows.addIndex(row);
            if (wanted.isEmpty())
                break;
        }
    }
    // When the rows already match, the subclass hook is called instead of reselecting the same
    // rows.
    if (rows == outline.selectedRowIndexes())
        outlineViewDidResetSameSelectionIndexes(outline, rows);
    else
        outline.selectRowIndexes(rows, false);
    // Scrolls to the lowest selected row.
    if (!rows.isEmpty())
        outline.scrollRowToVisible(static_cast<int>(rows.firstIndex()));
}

void ActivityCollectionBaseViewController::setCurrentSelection(const QList<ObjectRef>& objects,
                                                               TreeController& treeController, OutlineView& outline)
{
    QList<IndexPath> paths;
    // Only the root's direct children are matched, by identity of their represented object; deeper
    // nodes are never selected here.
    if (const TreeNodeRef& root = treeController.arrangedObjects()) {
        for (const auto& node : root->childNodes())
            if (std::any_of(objects.begin(), objects.end(), [&](const ObjectRef& o) { return o == node->representedObject(); }))
                paths << node->indexPath();
    }
    treeController.setSelectionIndexPaths(paths);
    // Scrolls to the top-level node of the first selected path, looked up by wrapping that node
    // itself as the outline item.
    if (!paths.isEmpty() && !paths.first().isEmpty()) {
        const TreeNodeRef& root = treeController.arrangedObjects();
        const auto& top = root->childNodes().value(paths.first().first());
        if (top) {
            const int row = outline.rowForItem(QVariant::fromValue(ObjectRef(top)));
            if (row >= 0)
                outline.scrollRowToVisible(row);
        }
    }
}

// ---- catalogues --------------------------------------------------------------------------

QList<ActivityCollectionDescriptor> ActivityCollectionBaseViewController::groupByDescriptorInfo() const
{
    // The first entry has no key and stands for no grouping; it is the only keyless entry in this
    // catalogue.
    return {entry("UI:OSX:Activity:Menu:Context:Group:By:None", std::nullopt),
            entry("UI:OSX:Activity:Menu:Context:Group:By:Region", QStringLiteral("regionInfoCountryCodeDivisionPath")),
            entry("Date", QStringLiteral("dateGroup")), entry("Active Duration", QStringLiteral("durationGroup")),
            entry("Active Distance", QStringLiteral("distanceGroup"))};
}

QList<ActivityCollectionDescriptor> ActivityCollectionBaseViewController::sortDescriptorInfo() const
{
    return {entry("Date", QStringLiteral("date")),
            entry("Location", QStringLiteral("locationAndRoute")),
            entry("Active Duration", QStringLiteral("duration")),
            entry("Active Distance", QStringLiteral("distance")),
            entry("Average Speed", QStringLiteral("averageSpeed")),
            entry("Average Heart Rate", QStringLiteral("averageHeartrate")),
            entry("Average Cadence", QStringLiteral("averageCadence")),
            entry("Calories", QStringLiteral("calories")),
            entry("Ascent", QStringLiteral("ascent")),
            entry("Descent", QStringLiteral("descent"))};
}

const QList<ActivityCollectionDescriptor>& ActivityCollectionBaseViewController::makeGroupByMenuDescriptors()
{
    // Computed on the first call and kept for the controller's life, so the tags given to menu
    // items stay valid for the handlers and validation.
    if (!m_groupByMenuDescriptors) {
        auto sorted = groupByDescriptorInfo();
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            // The keyless entry sorts first; the others follow by locale-aware comparison of their
            // localised names, and the stable sort keeps catalogue order on ties.
            if (a.key.has_value() != b.key.has_value())
                return !a.key.has_value();
            return QString::localeAwareCompare(a.name, b.name) < 0;
        });
        m_groupByMenuDescriptors = std::move(sorted);
    }
    return *m_groupByMenuDescriptors;
}

const QList<ActivityCollectionDescriptor>& ActivityCollectionBaseViewController::makeSortByMenuDescriptors()
{
    if (!m_sortByMenuDescriptors) {
        auto sorted = sortDescriptorInfo();
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.name, b.name) < 0; });
        m_sortByMenuDescriptors = std::move(sorted);
    }
    return *m_sortByMenuDescriptors;
}

void ActivityCollectionBaseViewController::changeCurrentGroupByDescriptor(const ActionArgument& sender)
{
    auto* item = sender.senderAs<MenuItem>();
    const auto& descriptors = makeGroupByMenuDescriptors();
    // The tag is the item's index into the same cached sorted list; an item without a valid tag is
    // ignored.
    if (item && item->tag() >= 0 && item->tag() < descriptors.size())
        setCurrentGroupByDescriptorKey(descriptors.at(item->tag()).key);
}

void ActivityCollectionBaseViewController::changeCurrentSortDescriptor(const ActionArgument& sender)
{
    auto* item = sender.senderAs<MenuItem>();
    const auto& descriptors = makeSortByMenuDescriptors();
    if (item && item->tag() >= 0 && item->tag() < descriptors.size())
        setCurrentSortDescriptorKey(descriptors.at(item->tag()).key);
}

// ---- menus -------------------------------------------------------------------------------

std::shared_ptr<Menu> ActivityCollectionBaseViewController::descriptorMenuWithDescriptors(
    const QList<ActivityCollectionDescriptor>& descriptors, const QString& action) const
{
    auto menu = Menu::make();
    // Each item's tag is its index; a separator follows each keyless entry, which after sorting
    // sets the no-grouping item apart above the others.
    for (qsizetype index = 0; index < descriptors.size(); ++index) {
        MenuItem* item = menu->addItem(descriptors.at(index).name, action);
        item->setTag(static_cast<int>(index));
        if (!descriptors.at(index).key)
            menu->addSeparator();
    }
    return menu;
}

bool ActivityCollectionBaseViewController::validateMenuItem(MenuItem& item)
{
    const QString action = item.action();
    // Ticks the item whose descriptor key equals the current key, with no key on either side
    // compared as an empty string. A tag out of range also counts as having no key.
    auto ticksKey = [&](const QList<ActivityCollectionDescriptor>& descriptors, const std::optional<QString>& current) {
        const int tag = item.tag();
        const std::optional<QString> key =
            tag >= 0 && tag < descriptors.size() ? descriptors.at(tag).key : std::optional<QString>();
        item.setState(state(current.value_or(QString()) == key.value_or(QString())));
    };
    if (action == kChangeGroupBy)
        ticksKey(makeGroupByMenuDescriptors(), currentGroupByDescriptorKey());
    else if (action == kChangeSortBy)
        ticksKey(makeSortByMenuDescriptors(), currentSortDescriptorKey());
    else if (action == kGroupAscending)
        item.setState(state(currentGroupByOrderAscending()));
    else if (action == kGroupDescending)
        item.setState(state(!currentGroupByOrderAscending()));
    else if (action == kSortAscending)
        item.setState(state(currentSortOrderAscending()));
    else if (action == kSortDescending)
        item.setState(state(!currentSortOrderAscending()));
    // Every item stays enabled; this method only sets check marks.
    return true;
}

const std::shared_ptr<Menu>& ActivityCollectionBaseViewController::contextMenu()
{
    // Built once; the wants hooks are consulted only on the first call, so later changes in their
    // answers do not alter the menu.
    if (m_contextMenu)
        return m_contextMenu;
    auto menu = Menu::make();
    // Activity items take precedence: equipment items are added only when a display does not want
    // activity items.
    if (wantsActivityContextMenuItems()) {
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Edit", QStringLiteral("editCurrentActivity:"));
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Join", QStringLiteral("joinSelectedActivities:"));
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Merge", QStringLiteral("mergeSelectedActivities:"));
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Delete", kDeleteAction);
        menu->addSeparator();
        if (wantsActivityLapsMenuItem())
            addItem(*menu, "UI:OSX:Activity:Menu:Context:Laps", QStringLiteral("showCurrentActivityLaps:"));
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Activity Type", QStringLiteral("editCurrentActivityType:"));
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Weather", QStringLiteral("showCurrentActivityWeather:"));
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Equipment", QStringLiteral("showCurrentActivityEquipment:"));
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Options", QStringLiteral("showCurrentActivityOptions:"));
    } else if (wantsEquipmentContextMenuItems()) {
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Edit", QStringLiteral("editCurrentEquipment:"));
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Delete", kDeleteAction);
        menu->addSeparator();
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Activity Type", QStringLiteral("editCurrentActivityType:"));
        addItem(*menu, "UI:OSX:Activity:Menu:Context:Checks", QStringLiteral("editEquipmentChecks:"));
    }
    if (wantsGroupByMenu()) {
        menu->addSeparator();
        auto submenu = descriptorMenuWithDescriptors(makeGroupByMenuDescriptors(), kChangeGroupBy);
        addOrderItems(*submenu, kGroupAscending, kGroupDescending);
        // The holder item only opens the submenu; its action is one that no responder implements.
        MenuItem* holder = menu->addItem(localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Group:By")), kSubmenuAction);
        holder->setSubmenu(submenu);
    }
    if (wantsSortOrderMenu()) {
        if (wantsSortDescriptorMenu()) {
            menu->addSeparator();
            auto submenu = descriptorMenuWithDescriptors(makeSortByMenuDescriptors(), kChangeSortBy);
            addOrderItems(*submenu, kSortAscending, kSortDescending);
            MenuItem* holder = menu->addItem(localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Sort:By")), kSubmenuAction);
            holder->setSubmenu(submenu);
        } else {
            // Without a sort-by submenu, the ascending and descending pair goes straight into the
            // context menu.
            addOrderItems(*menu, kSortAscending, kSortDescending);
        }
    }
    // Subclasses append their own items last, after every standard section.
    addCustomMenuItemsToMenu(*menu);
    m_contextMenu = std::move(menu);
    return m_contextMenu;
}
