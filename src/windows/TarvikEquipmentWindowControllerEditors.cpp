// The equipment window's editors: the details popover (kept while it is open), the maintenance
// checks and activity-type popovers, and the new-equipment sheet.
#include "src/windows/TarvikEquipmentWindowController.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/views/ActivityTypesChooserController.h"
#include "src/windows/EquipmentDetailsWindowController.h"
#include "src/windows/EquipmentMaintenanceChecksViewController.h"
#include "src/windows/EquipmentOutlineViewController.h"
#include "src/windows/NewEquipmentSheetController.h"

#include "framework/controls/QZShapeWindow.h"
#include "platform/ui/Window.h"

namespace {
// Each selector is both an action name and the selector passed to the display when anchoring a
// popover; kEditCurrentEquipment also forces anchor mode 1.
const QString kEditCurrentEquipment = QStringLiteral("editCurrentEquipment:");
const QString kEditEquipmentChecks = QStringLiteral("editEquipmentChecks:");
const QString kEditCurrentActivityType = QStringLiteral("editCurrentActivityType:");
} // namespace

void TarvikEquipmentWindowController::editCurrentEquipment(const platform::ActionArgument&)
{
    // The details editor gets the whole selection; with nothing selected no editor opens.
    const EquipmentList selection = currentSelection();
    if (!selection.isEmpty())
        editEquipmentItems(selection);
}

void TarvikEquipmentWindowController::editEquipmentChecks(const platform::ActionArgument&)
{
    if (const EquipmentRef item = currentEquipment())
        showEquipmentMaintenanceChecks(item);
}

void TarvikEquipmentWindowController::clearFiredFlagAndEditEquipmentChecks(const platform::ActionArgument&)
{
    const EquipmentRef item = currentEquipment();
    if (!item)
        return;
    // The item's maintenance checks are reset before the popover opens, so it shows them already
    // reset.
    item->resetMaintenanceChecks();
    showEquipmentMaintenanceChecks(item);
}

void TarvikEquipmentWindowController::editCurrentActivityType(const platform::ActionArgument&)
{
    if (const EquipmentRef item = currentEquipment())
        showActivityTypes(item);
}

void TarvikEquipmentWindowController::editEquipmentItems(const EquipmentList& items)
{
    // Any open details popover is closed first, so only one details popover is ever tracked.
    notifyControllersToClose();
    // The choices belong to the data: the popover keeps the data alive while it shows them.
    std::shared_ptr<TarvikSelectionChoices> choices(m_tarvikData, m_tarvikData->selectionChoices());
    showAuxiliaryWindowWithController(new EquipmentDetailsWindowController(m_tarvikData, items, choices), items,
                                      kEditCurrentEquipment);
}

void TarvikEquipmentWindowController::showEquipmentMaintenanceChecks(const EquipmentRef& item)
{
    notifyControllersToClose();
    showAuxiliaryWindowWithController(new EquipmentMaintenanceChecksWindowController(m_equipment, item), {item},
                                      kEditEquipmentChecks);
}

void TarvikEquipmentWindowController::showActivityTypes(const EquipmentRef& item)
{
    notifyControllersToClose();
    showAuxiliaryWindowWithController(new ActivityTypesWindowController(m_tarvikData->activityTypeStore(), item), {item},
                                      kEditCurrentActivityType);
}

void TarvikEquipmentWindowController::showAuxiliaryWindowWithController(QZShapeWindowController* controller,
                                                                         const EquipmentList& items, const QString& selector)
{
    // With no items the anchor stays empty; every caller here passes at least one item.
    EquipmentAnchor anchor;
    if (!items.isEmpty())
        anchor = anchorFrameForEquipment(items, selector);
    const bool outline = m_currentDisplay && m_currentDisplay == m_outlineViewController.get();
    // Mode 1 is used in the outline display, for the details editor, or when the primary anchor is
    // missing; for example, the checks popover in the collection display with a usable anchor gets
    // mode 0 and opens from the minimum-Y edge.
    const int anchorMode = outline || selector == kEditCurrentEquipment || anchor.primaryAnchorNotAvailable ? 1 : 0;
    const bool details = dynamic_cast<EquipmentDetailsWindowController*>(controller) != nullptr;
    unsigned edge = QZMaxXEdge;
    if (anchorMode == 0 && !details)
        edge = QZMinYEdge;
    controller->setParentWindow(windowIfLoaded());
    controller->setPreferredAnchorEdge(edge);
    controller->setAnchorFrame(anchor.frame);
    controller->setAnchorImage(anchor.image);
    controller->setAnchorImageOffset(anchor.imageOffset);
    // It deletes itself once closed.
    controller->setAutoreleasesWhenClosed(true);
    // Only the details popover stays open when it loses key; that is why it is tracked and given
    // this controller as delegate.
    controller->setClosesWhenLoosingKey(!details);
    controller->setAnchorMode(anchorMode);
    if (details) {
        controller->setDelegate(this);
        m_currentStickyDetailWindowController = controller;
    }
    controller->orderFrontWindow();
}

void TarvikEquipmentWindowController::notifyControllersToClose()
{
    // Its delegate is cleared before closing, so the close callbacks no longer reach this
    // controller.
    if (QZShapeWindowController* popover = m_currentStickyDetailWindowController.get()) {
        // Its closing ends after an animation that this window may not live to see.
        popover->setDelegate(nullptr);
        if (!popover->controllerIsClosing())
            popover->closeWindowAndMakeParentKey(false);
    }
    // The tracked pointer is cleared even when the popover was already closing.
    m_currentStickyDetailWindowController = nullptr;
}

void TarvikEquipmentWindowController::shapeWindowControllerWindowDidClose(QZShapeWindowController& controller)
{
    // The pointer is cleared only when the closing controller is the tracked one, so a late close
    // of an older popover does not drop a newer one.
    if (m_currentStickyDetailWindowController.get() == &controller)
        m_currentStickyDetailWindowController = nullptr;
}

void TarvikEquipmentWindowController::shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController&)
{
    // Any out-of-order close clears the tracked popover, whichever controller sends it.
    m_currentStickyDetailWindowController = nullptr;
}

void TarvikEquipmentWindowController::addNewEquipment(const platform::ActionArgument&)
{
    // Only one new-equipment sheet at a time: the member stays set until newEquipmentSheetDidClose
    // moves it out.
    if (m_newEquipmentSheet)
        return;
    m_newEquipmentSheet = std::make_shared<NewEquipmentSheetController>(document(), m_tarvikData);
    m_newEquipmentSheet->setDelegate(this);
    m_newEquipmentSheet->displaySheetForWindow(windowIfLoaded());
}

void TarvikEquipmentWindowController::newEquipmentSheetDidClose(NewEquipmentSheetController&)
{
    // Released after the current event: the sheet is still on the stack.
    platform::MainQueue::async([ended = std::move(m_newEquipmentSheet)] {});
}
