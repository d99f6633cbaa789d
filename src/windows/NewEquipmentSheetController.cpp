/*
 * Runs the sheet that adds one equipment item. The constructor makes the item and hands it to a
 * details editor. awakeFromNib places the editor's view and finishes setting it up. When the sheet
 * ends, the editor is torn down, and on Done the item's type is remembered and the item is added
 * to the equipment store. The delegate is told whether the item was added or not.
 */
#include "src/windows/NewEquipmentSheetController.h"

#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/View.h"
#include "src/core/data/TarvikSelectionChoices.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/windows/EquipmentDetailsViewController.h"
#include "src/windows/NewEquipmentActivityType.h"

using namespace platform;

NewEquipmentSheetController::NewEquipmentSheetController(Document* document, TarvikData::Ref tarvikData)
    : NewObjectSheetController(document),
      m_tarvikData(std::move(tarvikData)),
      m_equipment(std::make_shared<Equipment>())
{
    m_detailsController = std::make_shared<EquipmentDetailsViewController>(m_tarvikData);
    // Unlocked, so that the fields take input at once.
    m_equipment->setEditable(true);
    // Without document data, or with no type to pick, the item starts with no activity type.
    if (m_tarvikData)
        if (const TarvikActivityType::Ref type = TarvikActivityTypeForNewObject(*m_tarvikData))
            m_equipment->setActivityTypeId(type->uniqueId());
    // The editor works on a one-item list holding only the new item.
    m_detailsController->setEquipmentItems({m_equipment});
}

NewEquipmentSheetController::~NewEquipmentSheetController()
{
    // Also runs here, so the editor is released if the sheet is destroyed without ending.
    m_detailsController->tearDown();
}

QString NewEquipmentSheetController::headingText() const
{
    return localized(QStringLiteral("IOS:Equipment:Action:Create"));
}

View* NewEquipmentSheetController::detailsTopContainerView() const
{
    return m_detailsController->topContainerView();
}

ObjectController* NewEquipmentSheetController::objectController() const
{
    return m_detailsController->equipmentItemsController().get();
}

void NewEquipmentSheetController::awakeFromNib()
{
    NewObjectSheetController::awakeFromNib();
    // Placed at its own height: the sheet grows the container to fit it when the window loads.
    View* details = m_detailsController->view();
    View* container = detailsContainer();
    details->setFrame(QRectF(0, 0, container->frame().width(), details->frame().height()));
    details->setAutoresizingMask(ViewWidthSizable);
    container->addSubview(details);
    // The choice lists need the document data, so without it the editor gets none.
    if (m_tarvikData)
        m_detailsController->setSelectionChoices(std::make_shared<TarvikSelectionChoices>(m_tarvikData.get()));
    // Runs after the choices are set, so the fields show them.
    m_detailsController->updateDisplay();
    // The item is already unlocked, so the sheet has no use for the lock button.
    m_detailsController->setLockButtonHidden(true);
}

void NewEquipmentSheetController::didEndSheetWithReturnCode(long returnCode)
{
    // The editor lets go of the item before it joins the document.
    m_detailsController->tearDown();
    // Needs Done, document data and an equipment store. Otherwise the item is dropped and
    // didAddEquipment stays false.
    if (returnCode == kReturnCodeDone && m_tarvikData && m_tarvikData->equipmentStore()) {
        // Runs before the item is added, so the next new object starts with this type.
        storeLastObjectInfo();
        m_tarvikData->equipmentStore()->addEquipment(m_equipment);
        m_didAddEquipment = true;
    }
    // Called whether or not the item was added. A delegate of another type yields null here, and
    // no one is told.
    if (auto* receiver = dynamic_cast<NewEquipmentSheetDelegate*>(delegate()))
        receiver->newEquipmentSheetDidClose(*this);
}

void NewEquipmentSheetController::storeLastObjectInfo()
{
    TarvikDocumentPreferences* preferences = m_tarvikData ? m_tarvikData->preferences() : nullptr;
    // The type id is optional and is dereferenced only when set. With no type or no preferences,
    // nothing is stored.
    if (preferences && m_equipment->activityTypeId())
        TarvikStoreActivityTypeIdOfNewObject(*preferences, *m_equipment->activityTypeId());
}
