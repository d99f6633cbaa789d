// The document's commands for its equipment window and its other secondary windows.
#include "src/app/TarvikDocument.h"

#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/windows/TarvikEquipmentWindowController.h"

#include "platform/ui/WindowController.h"

namespace {

const QString kEquipmentWindowKind = QStringLiteral("equipment");
const QString kSummaryWindowKind = QStringLiteral("summary");

} // namespace

// Finds the equipment controller among the document's window controllers by its class. Returns
// null when none is attached.
TarvikEquipmentWindowController* TarvikDocument::equipmentController() const
{
    return findWindowControllerWithClass<TarvikEquipmentWindowController>();
}

TarvikEquipmentWindowController* TarvikDocument::showTarvikEquipment(const platform::ActionArgument&,
                                                                     bool addNewEquipment,
                                                                     const QStringList& initiallySelectedEquipment)
{
    // An open equipment window is reused. A new one is made only when none exists and the data is
    // loaded; otherwise the call shows nothing and returns null. As a result, the initial
    // selection only affects a newly made window.
    TarvikEquipmentWindowController* controller = equipmentController();
    if (!controller) {
        if (!m_tarvikData)
            return nullptr;
        auto made = std::make_shared<TarvikEquipmentWindowController>(m_tarvikData, documentPreferences().get(),
                                                                      initiallySelectedEquipment);
        controller = made.get();
        // The document holds the only reference.
        addWindowControllerOfKind(std::move(made), kEquipmentWindowKind);
    }
    // Shown whether it was just made or reused.
    controller->showWindow();
    // Sent by action name, with the document as sender, after the window has been shown.
    if (addNewEquipment)
        controller->tryToPerform(QStringLiteral("addNewEquipment:"), this);
    return controller;
}

void TarvikDocument::toggleTarvikEquipment(const platform::ActionArgument& sender)
{
    showTarvikEquipment(sender, false, {});
}

void TarvikDocument::showTarvikEquipmentAndOpenNewEquipmentSheet(const platform::ActionArgument& sender)
{
    showTarvikEquipment(sender, true, {});
}

void TarvikDocument::displayEquipmentWithId(const QString& equipmentId)
{
    // An open window is pointed at the item. Otherwise a new window is made with that item as its
    // initial selection.
    if (TarvikEquipmentWindowController* controller = equipmentController())
        controller->presentEquipmentWithId(equipmentId);
    else
        showTarvikEquipment(this, false, {equipmentId});
}

void TarvikDocument::hideDocumentFeatues(const platform::ActionArgument&)
{
    // A copy: each close takes its controller out of the document.
    const std::vector<std::shared_ptr<platform::WindowController>> controllers = windowControllers();
    // Walks the copied list from back to front. A controller with no recorded kind yields an empty
    // string and stays open, so only equipment and summary windows close.
    for (auto it = controllers.rbegin(); it != controllers.rend(); ++it) {
        const QString kind = m_frameKinds.value(it->get());
        if (kind == kEquipmentWindowKind || kind == kSummaryWindowKind)
            (*it)->close();
    }
}
