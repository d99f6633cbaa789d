// The main window's commands on the document's custom activity groups: the group editor sheet
// for a new group, the sidebar's selected one or the current search, and deleting a group.
#include "src/app/TarvikWindowController.h"

#include "src/app/TarvikDocument.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/ActivityGroupsViewController.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/MenuItem.h"

namespace {

// These selector strings are the ones registered in addCustomGroupActions.
const QString kAddCustomActivityGroup = QStringLiteral("addCustomActivityGroup:");
const QString kEditCustomActivityGroup = QStringLiteral("editCustomActivityGroup:");
const QString kDeleteCustomActivityGroup = QStringLiteral("deleteCustomActivityGroup:");
const QString kMakeGroupFromSearchFilter = QStringLiteral("makeGroupFromSearchFilter:");

} // namespace

void TarvikWindowController::addCustomGroupActions(platform::ActionTableBuilder<TarvikWindowController>& builder)
{
    builder.action(kAddCustomActivityGroup, &TarvikWindowController::addCustomActivityGroup)
        .action(kEditCustomActivityGroup, &TarvikWindowController::editCustomActivityGroup)
        .action(kDeleteCustomActivityGroup, &TarvikWindowController::deleteCustomActivityGroup)
        .action(kMakeGroupFromSearchFilter, &TarvikWindowController::makeGroupFromSearchFilter);
}

void TarvikWindowController::addCustomActivityGroup(const platform::ActionArgument&)
{
    // A new group starts from the groups' default custom group. Passing true marks it as new, so
    // an OK close adds it to the groups and selects it.
    if (ActivityGroups* groups = m_tarvikData ? m_tarvikData->activityGroups().get() : nullptr)
        showCustomActivityGroupEditorWindowForPredicate(groups->defaultCustomGroup(), true);
}

void TarvikWindowController::editCustomActivityGroup(const platform::ActionArgument&)
{
    // Editing acts on the first custom group selected in the sidebar. Without a sidebar or such a
    // group nothing happens, and passing false means an OK close only refreshes the filter
    // predicates.
    if (const ActivityGroupsViewController* groups = groupsViewController())
        if (const auto group = groups->currentFirstCustomActivityGroup())
            showCustomActivityGroupEditorWindowForPredicate(group, false);
}

void TarvikWindowController::deleteCustomActivityGroup(const platform::ActionArgument&)
{
    const ActivityGroupsViewController* sidebar = groupsViewController();
    ActivityGroups* groups = m_tarvikData ? m_tarvikData->activityGroups().get() : nullptr;
    if (!sidebar || !groups)
        return;
    // Deletion happens directly on the groups; no sheet is opened and nothing in this method asks
    // for confirmation.
    if (const auto group = sidebar->currentFirstCustomActivityGroup())
        groups->deleteCustomGroup(group);
}

void TarvikWindowController::makeGroupFromSearchFilter(const platform::ActionArgument&)
{
    ActivityGroups* groups = m_tarvikData ? m_tarvikData->activityGroups().get() : nullptr;
    // The predicate is fetched before the condition is tested, so it is evaluated even when there
    // are no groups. A group built from the current search filter is treated as new.
    if (const platform::PredicateRef predicate = filterPredicate(); groups && predicate)
        showCustomActivityGroupEditorWindowForPredicate(groups->customGroupWithPredicate(predicate), true);
}

void TarvikWindowController::showCustomActivityGroupEditorWindowForPredicate(const std::shared_ptr<ActivityGroupNode>& group,
                                                                             bool addingNew)
{
    TarvikDocument* document = tarvikDocument();
    // Uses the same window choice as windowForCommandSheets: the document's sheet window, or else
    // the controller's window if loaded.
    platform::Window* window = document ? document->windowForSheet() : windowIfLoaded();
    // Only one group editor at a time; a null group or a missing window also returns before
    // anything is created.
    if (m_customActivityGroupEditorSheetController || !window || !group)
        return;
    m_customActivityGroupEditorSheetController = std::make_shared<CustomActivityGroupEditorSheetController>(document, group);
    m_customActivityGroupEditorSheetController->setEditorDelegate(this);
    m_customActivityGroupEditorSheetController->setAddingNewGroup(addingNew);
    m_customActivityGroupEditorSheetController->displaySheetForWindow(window);
}

void TarvikWindowController::customActivityGroupEditorSheetDidClose(CustomActivityGroupEditorSheetController& sheet,
                                                                   bool addedNewGroup)
{
    ActivityGroups* groups = m_tarvikData ? m_tarvikData->activityGroups().get() : nullptr;
    // Only an OK close changes data when groups exist. A cancelled close just releases the sheet.
    if (sheet.closedWithOK() && groups) {
        const auto& group = sheet.groupOriginal();
        // The usage counter is recomputed over all activities before the group is added or kept,
        // so a newly added group shows its count at once.
        group->setUsageCounterByCountingMatchingActivities(m_tarvikData->activities());
        // A new group is added and then selected in the sidebar. An edited one is already in the
        // groups, so only the filter predicates are refreshed to pick up its changed predicate.
        if (addedNewGroup) {
            groups->addCustomGroup(group);
            if (ActivityGroupsViewController* sidebar = groupsViewController())
                sidebar->selectCustomGroupNode(group.get());
        } else {
            updateActivityFilterPredicates();
        }
    }
    // Released after the current event: the sheet is still on the stack.
    platform::MainQueue::async([ended = std::move(m_customActivityGroupEditorSheetController)] {});
}
