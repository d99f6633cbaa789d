#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"

#include <memory>

class EquipmentDetailsViewController;
class TarvikSelectionChoices;

namespace platform {
class Button;
}

// The equipment popover's content ("EquipmentDetails"): the editor above a Done button,
// fitted to the editor's size.
class EquipmentDetailsViewContainerController : public QZShapeWindowViewController {
    PLATFORM_ACTION_TABLE
public:
    explicit EquipmentDetailsViewContainerController(TarvikData::Ref tarvikData);
    ~EquipmentDetailsViewContainerController() override;

    EquipmentDetailsViewController* detailsController() const { return m_detailsController.get(); }
    // Gives the editor the choices, then the items, and shows them.
    void editEquipment(const QList<Equipment::Ref>& items, std::shared_ptr<TarvikSelectionChoices> choices);
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void disconnectObject() override;
    void cancelEdits() override;

    platform::View* detailsContainer() const { return m_detailsContainer; }
    platform::Button* doneButton() const { return m_doneButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<EquipmentDetailsViewController> m_detailsController;
    platform::View* m_detailsContainer = nullptr;
    platform::Button* m_doneButton = nullptr;
};

// The popover of the equipment items selected in the equipment window; the area behind the
// editor's top takes the colour of the first item's picture.
class EquipmentDetailsWindowController : public QZShapeWindowController {
public:
    EquipmentDetailsWindowController(TarvikData::Ref tarvikData, const QList<Equipment::Ref>& items,
                                     std::shared_ptr<TarvikSelectionChoices> choices, platform::Window* parentWindow = nullptr,
                                     const QRectF& anchorFrame = QRectF());

    EquipmentDetailsViewContainerController* containerController() const;
    bool wantsBackgroundViewColorizationWithTopView(platform::View*& topView, platform::Color& color) override;
};
