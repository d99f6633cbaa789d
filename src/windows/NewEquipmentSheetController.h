#pragma once

#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/windows/base/NewObjectSheetController.h"

#include <memory>

class EquipmentDetailsViewController;
class NewEquipmentSheetController;

// Told when the new-equipment sheet has ended, whether it added the item or not.
class NewEquipmentSheetDelegate : public virtual platform::Weakable {
public:
    virtual void newEquipmentSheetDidClose(NewEquipmentSheetController& sheet) = 0;
};

// The sheet that adds one equipment item: a new, unlocked item of the activity type last
// given to a new object, edited in the details editor; Add remembers its type for the next
// new object and adds it to the document's equipment (one undo step), Cancel drops it.
class NewEquipmentSheetController : public NewObjectSheetController {
public:
    NewEquipmentSheetController(platform::Document* document, TarvikData::Ref tarvikData);
    ~NewEquipmentSheetController() override;

    const Equipment::Ref& equipment() const { return m_equipment; }
    bool didAddEquipment() const { return m_didAddEquipment; }
    EquipmentDetailsViewController* detailsController() const { return m_detailsController.get(); }

    QString headingText() const override;
    platform::View* detailsTopContainerView() const override;
    platform::ObjectController* objectController() const override;
    void didEndSheetWithReturnCode(long returnCode) override;
    // Remembers the item's activity type for the next new item or activity; nothing without one.
    void storeLastObjectInfo();

protected:
    void awakeFromNib() override;

private:
    TarvikData::Ref m_tarvikData;
    Equipment::Ref m_equipment;
    std::shared_ptr<EquipmentDetailsViewController> m_detailsController;
    bool m_didAddEquipment = false;
};
