// The equipment window's selection, chart, status line, editor anchors, deleting and commands.
#include "src/windows/TarvikEquipmentWindowController.h"

#include "src/charts/ChartViewController.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/Activity.h"
#include "src/views/ActivityGroupsViewController.h"

#include "framework/controls/QZStatusViewController.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Alert.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"

#include <QPushButton>
#include <algorithm>
#include <cmath>

using platform::localized;
using platform::ObjectRef;
using platform::PredicateRef;

namespace {

// The response taken as the Delete button, the first button added in confirmDelete;
// deleteConfirmationEnded deletes only when the alert reports this value, and any other response
// just drops the pending state.
constexpr long kDeleteButtonResponse = 1000;
// Size limits for the fallback anchor: narrowedAnchorFrame cuts the display's whole frame down to
// at most this width and height, centred in the original frame.
constexpr double kFallbackAnchorWidth = 100.0;
constexpr double kFallbackAnchorHeight = 20.0;

// Keeps only the objects that cast to Equipment, in their input order; other objects and nulls are
// dropped, so the result can be shorter than the input.
TarvikEquipmentWindowController::EquipmentList equipmentOf(const QList<ObjectRef>& objects)
{
    TarvikEquipmentWindowController::EquipmentList items;
    for (const ObjectRef& object : objects)
        if (auto item = std::dynamic_pointer_cast<Equipment>(object))
            items << item;
    return items;
}

} // namespace

// ---- selection, chart and status ------------------------------------------------------------------

TarvikEquipmentWindowController::EquipmentList TarvikEquipmentWindowController::currentSelection() const
{
    // Without a display the selection is empty, so the callers treat it as nothing selected.
    return m_currentDisplay ? equipmentOf(m_currentDisplay->currentSelection()) : EquipmentList();
}

TarvikEquipmentWindowController::EquipmentRef TarvikEquipmentWindowController::currentEquipment() const
{
    // Null when there is no display or when the display's current object is not Equipment, which
    // turns the single-item commands into no-ops.
    return m_currentDisplay ? std::dynamic_pointer_cast<Equipment>(m_currentDisplay->currentObject()) : nullptr;
}

void TarvikEquipmentWindowController::equipmentGroupSelectionChanged(const platform::ActionArgument&)
{
    // The filter is applied again before the status is refreshed, because updateStatus counts the
    // items that pass this same predicate.
    if (m_currentDisplay)
        m_currentDisplay->setFilterPredicate(filterPredicate());
    updateStatus();
}

void TarvikEquipmentWindowController::equipmentSelectionChanged(const platform::ActionArgument&)
{
    EquipmentList items = currentSelection();
    Selection selection(items.cbegin(), items.cend());
    // Stops when the selection has not really changed, so the chart is not rebuilt for a repeated
    // notification.
    if (!didSelectionChangeWithNewSelection(selection))
        return;
    // The order indices must be updated before sorting, because the sort below reads
    // selectionOrderIndex; the stable sort keeps the display's order among items with equal
    // indices.
    updateSelectionOrderWithNewSelection(selection);
    // The chart's series follow the order in which the items were selected.
    std::stable_sort(items.begin(), items.end(), [](const EquipmentRef& a, const EquipmentRef& b) {
        return a->selectionOrderIndex() < b->selectionOrderIndex();
    });
    updateForEquipmentItems(items);
    updateStatus();
}

void TarvikEquipmentWindowController::updateForEquipmentItems(const EquipmentList& items)
{
    // The details popover closes here once the equipment editors are wired in.
    updateChartForEquipmentItems(items);
}

// Builds one "equipmentIds contains id" test for each item and joins them with OR; for items A and
// B, an activity matches if its equipmentIds hold A or B. An empty list gives a null predicate,
// not one that matches nothing.
PredicateRef TarvikEquipmentWindowController::equipmentUsePredicate(const EquipmentList& items)
{
    QList<PredicateRef> uses;
    for (const EquipmentRef& item : items)
        uses << std::make_shared<platform::ComparisonPredicate>(
            platform::Expression::keyPath(QStringLiteral("equipmentIds")),
            platform::Expression::constantValue(item->uniqueId()), platform::ComparisonPredicateModifier::Direct,
            platform::PredicateOperatorType::Contains);
    return uses.isEmpty() ? nullptr : platform::CompoundPredicate::orPredicate(uses);
}

void TarvikEquipmentWindowController::updateChartForEquipmentItems(const EquipmentList& items)
{
    if (!m_chartViewController || !m_tarvikData)
        return;
    ChartViewManagementController& manager = m_chartViewController->chartManager();
    // This early return is needed because equipmentUsePredicate returns null for an empty list,
    // and the loop below calls uses-> without a check.
    if (items.isEmpty()) {
        manager.setEquipmentIds({});
        m_chartViewController->showActivities({});
        return;
    }
    // Duplicate ids are dropped and first-seen order is kept: items A, B, A give ids A, B.
    QStringList ids;
    for (const EquipmentRef& item : items)
        if (!ids.contains(item->uniqueId()))
            ids << item->uniqueId();
    const PredicateRef uses = equipmentUsePredicate(items);
    ChartViewController::ActivityList activities;
    // Each activity is tested against the OR predicate, so an activity using several of the chosen
    // items is listed once.
    for (const auto& activity : m_tarvikData->activities())
        if (uses->evaluateWithObject(ObjectRef(activity)))
            activities << activity;
    manager.setEquipmentIds(ids);
    m_chartViewController->showActivities(activities);
}

void TarvikEquipmentWindowController::updateStatus()
{
    if (!m_statusViewController || !m_tarvikData || !m_equipment)
        return;
    TarvikDataStatus::EquipmentItems items;
    const EquipmentList selection = currentSelection();
    // Two or more selected items make the status describe just the selection; with zero or one, it
    // describes every item that passes the group filter, and a null filter lets all items through.
    if (selection.size() >= 2) {
        items = selection;
    } else {
        const PredicateRef predicate = filterPredicate();
        for (const EquipmentRef& item : m_equipment->items())
            if (!predicate || predicate->evaluateWithObject(ObjectRef(item)))
                items << item;
    }
    m_statusViewController->setStatus(
        TarvikDataStatus(m_tarvikData->athlete()).equipmentStatusMessageWithEquipment(items, true, 2), false);
}

void TarvikEquipmentWindowController::presentEquipmentWithId(const QString& equipmentId)
{
    const EquipmentRef item = m_equipment ? m_equipment->findEquipmentWithId(equipmentId) : nullptr;
    // An unknown id, or having no equipment library at all, is only logged; the selection is left
    // as it is.
    if (!item) {
        platform::logLine(QStringLiteral("Equipment ID \"%1\" not found in this document").arg(equipmentId));
        return;
    }
    // Makes the found item the display's only selected object.
    if (m_currentDisplay)
        m_currentDisplay->setCurrentSelection({item});
}

// ---- editor anchors -----------------------------------------------------------------------------------

TarvikEquipmentWindowController::EquipmentAnchor
TarvikEquipmentWindowController::anchorFrameForEquipment(const EquipmentList& items, const QString& selector) const
{
    if (!m_currentDisplay)
        return {};
    // The first item whose anchor has a non-empty frame wins; the later items are not asked.
    for (const EquipmentRef& item : items) {
        const ActivityCollectionBaseViewController::Anchor anchor = m_currentDisplay->anchorFrameForEquipment(item, selector);
        if (!anchor.frame.isEmpty())
            return {anchor.frame, anchor.primaryAnchorNotAvailable, anchor.imageOffset, anchor.image};
    }
    platform::View* view = m_currentDisplay->view();
    // When no item gives a frame, the display's bounds are converted with a null target view and
    // shrunk to a small centred rectangle, and the primary anchor is treated as available.
    return {narrowedAnchorFrame(view->convertRectToView(view->bounds(), nullptr)), false, QSizeF()};
}

// Centres a box of at most 100 by 20 in the bounds, with offsets truncated toward zero: a 300 by
// 45 frame moves right by 100 and up by 12 and becomes 100 by 20; a side already within the limit
// is left alone.
QRectF TarvikEquipmentWindowController::narrowedAnchorFrame(const QRectF& bounds)
{
    QRectF frame = bounds;
    if (frame.width() > kFallbackAnchorWidth) {
        frame.moveLeft(frame.x() + std::trunc((frame.width() - kFallbackAnchorWidth) / 2));
        frame.setWidth(kFallbackAnchorWidth);
    }
    if (frame.height() > kFallbackAnchorHeight) {
        frame.moveTop(frame.y() + std::trunc((frame.height() - kFallbackAnchorHeight) / 2));
        frame.setHeight(kFallbackAnchorHeight);
    }
    return frame;
}

QRectF TarvikEquipmentWindowController::contextRectForEditingEquipment() const
{
    // An empty rectangle when there is no display.
    return m_currentDisplay ? m_currentDisplay->view()->frame() : QRectF();
}

// ---- deleting -------------------------------------------------------------------------------------------

void TarvikEquipmentWindowController::deleteEquipment(const EquipmentRef& item)
{
    // A pending alert blocks a second request, so only one confirmation runs at a time.
    if (!item || !m_tarvikData || m_deleteAlert)
        return;
    const std::optional<TarvikData::ActivityList> users = m_tarvikData->activitiesUsingEquipment(*item);
    // Equipment that no activity uses, or for which the lookup gives no result, is deleted at once
    // without asking.
    if (!users || users->isEmpty()) {
        deleteEquipment(item, {});
        return;
    }
    // The item and its activities are kept in members, because the alert's answer comes back later
    // in deleteConfirmationEnded.
    m_equipmentToDelete = item;
    m_activitiesAffectedByDeletion = *users;
    confirmDelete();
}

void TarvikEquipmentWindowController::confirmDelete()
{
    platform::Window* window = windowIfLoaded();
    if (!m_equipmentToDelete || !window)
        return;
    // An item without a name is shown with the localized placeholder name.
    const QString name = m_equipmentToDelete->name().value_or(localized(QStringLiteral("Equipment:Item:Unnamed")));
    const qsizetype count = m_activitiesAffectedByDeletion.size();
    auto alert = std::make_unique<platform::Alert>();
    alert->setAlertStyle(platform::AlertStyle::Warning);
    // The singular text is chosen for a count below two; from deleteEquipment the count is at
    // least one here.
    alert->setMessageText(count < 2 ? platform::localizedFormat(QStringLiteral("UI:Equipment:Delete:Text:1 activity"), name)
                                    : platform::localizedFormat(QStringLiteral("UI:Equipment:Delete:Text:n activities"),
                                                                name, qlonglong(count)));
    alert->setInformativeText(localized(QStringLiteral("UI:Equipment:Delete:Text:Confirm")));
    alert->addButtonWithTitle(localized(QStringLiteral("UI:Button:Delete")));
    // Don't Delete is the escape button, so pressing Escape leaves the equipment in place.
    alert->setEscapeButton(alert->addButtonWithTitle(localized(QStringLiteral("UI:Button:Don't Delete"))));
    m_deleteAlert = std::move(alert);
    platform::WeakPtr<platform::ActionTarget> self(this);
    // The weak reference makes the callback do nothing if the controller is gone before the sheet
    // ends; this is used only while self is still valid.
    m_deleteAlert->beginSheetModalForWindow(*window, [this, self](long response) {
        if (self)
            deleteConfirmationEnded(response);
    });
}

void TarvikEquipmentWindowController::deleteConfirmationEnded(long response)
{
    // The pending state is moved into locals and the members are cleared first, so the members are
    // already empty by the time the deletion below runs.
    const EquipmentRef item = std::move(m_equipmentToDelete);
    const ActivityList activities = std::move(m_activitiesAffectedByDeletion);
    m_equipmentToDelete.reset();
    m_activitiesAffectedByDeletion.clear();
    // The alert is still ending its sheet: released after the current event.
    platform::MainQueue::async([alert = std::shared_ptr<platform::Alert>(std::move(m_deleteAlert))] {});
    // A missing item or any response other than Delete ends here, with nothing removed.
    if (response == kDeleteButtonResponse && item)
        deleteEquipment(item, activities);
}

void TarvikEquipmentWindowController::removeEquipmentFromActivities(const Equipment& item, const ActivityList& activities)
{
    // Null entries are skipped; every other activity drops the item by its unique id.
    for (const auto& activity : activities)
        if (activity)
            activity->removeEquipment(item.uniqueId());
}

// Removes the item from the given activities before removing it from the library; with an empty
// list only the library changes. Without an undo manager the same changes are made with no
// grouping and no action name.
void TarvikEquipmentWindowController::deleteEquipment(const EquipmentRef& item, const ActivityList& activities)
{
    if (!item || !m_equipment)
        return;
    // Its own group, so that the removal is one named step whether or not an event group is open.
    platform::UndoManager* undo = m_tarvikData ? m_tarvikData->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    removeEquipmentFromActivities(*item, activities);
    m_equipment->removeEquipment(item);
    if (undo) {
        undo->setActionName(localized(QStringLiteral("UNDO:Delete Equipment")));
        undo->endUndoGrouping();
    }
}

// ---- commands -------------------------------------------------------------------------------------------

void TarvikEquipmentWindowController::switchToCollectionDisplay(const platform::ActionArgument&)
{
    // Display 0 is the collection view and 1 is the list view, the same numbering that
    // validateMenuItem and switchEquipmentDisplay use.
    if (m_documentPreferences)
        m_documentPreferences->setEquipmentDisplay(0);
}

void TarvikEquipmentWindowController::switchToListDisplay(const platform::ActionArgument&)
{
    if (m_documentPreferences)
        m_documentPreferences->setEquipmentDisplay(1);
}

void TarvikEquipmentWindowController::switchEquipmentDisplay(const platform::ActionArgument& sender)
{
    // When the sender is not a segmented control, such as a menu item, the toolbar's own segment
    // is used; any segment other than 1 counts as 0.
    auto* segment = sender.senderAs<platform::SegmentedControl>();
    if (!segment)
        segment = m_displayModeSegment.data();
    if (segment)
        setDisplayModeSegmentIndex(segment->selectedSegment() == 1 ? 1 : 0);
}

void TarvikEquipmentWindowController::toggleWindowFeatures(const platform::ActionArgument& sender)
{
    auto* segment = sender.senderAs<platform::SegmentedControl>();
    if (!segment)
        segment = m_windowFeaturesSegment.data();
    if (!segment || !m_documentPreferences)
        return;
    // Each click flips the stored preference rather than copying the segment's own state: segment
    // 0 toggles the sidebar, segment 1 the chart, and any other index does nothing.
    switch (segment->selectedSegment()) {
    case 0:
        m_documentPreferences->setShowEquipmentSidebar(!m_documentPreferences->showEquipmentSidebar());
        break;
    case 1:
        m_documentPreferences->setShowEquipmentChart(!m_documentPreferences->showEquipmentChart());
        break;
    default:
        break;
    }
}

void TarvikEquipmentWindowController::deleteCurrentEquipment(const platform::ActionArgument&)
{
    // Goes through the same checks as other deletions, so a used item is confirmed first, and a
    // null current equipment does nothing.
    deleteEquipment(currentEquipment());
}

// The two display commands are always enabled and show a check on the active display; the delete
// and editor commands are enabled only when there is a current equipment; every other action is
// enabled.
bool TarvikEquipmentWindowController::validateMenuItem(platform::MenuItem& item)
{
    const QString& action = item.action();
    const int display = displayModeSegmentIndex();
    if (action == QLatin1String("switchToCollectionDisplay:")) {
        item.setState(display == 0 ? platform::ControlStateValueOn : platform::ControlStateValueOff);
        return true;
    }
    if (action == QLatin1String("switchToListDisplay:")) {
        item.setState(display == 1 ? platform::ControlStateValueOn : platform::ControlStateValueOff);
        return true;
    }
    if (action == QLatin1String("delete:") || action == QLatin1String("editCurrentEquipment:") ||
        action == QLatin1String("editEquipmentChecks:") || action == QLatin1String("editCurrentActivityType:"))
        return currentEquipment() != nullptr;
    return true;
}
