#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"

#include <memory>

class AthleteItemDetailsViewController;

namespace platform {
class Button;
}

// The log entry popover's content ("AthleteItemDetails"): the entry editor above a Done
// button, fitted to the editor's height. The entries are already in the log: nothing adjusts.
class AthleteItemDetailsViewContainerController : public QZShapeWindowViewController {
    PLATFORM_ACTION_TABLE
public:
    AthleteItemDetailsViewContainerController(TarvikData::Ref tarvikData, const TarvikAthleteWeightHistoryItem::List& items);
    ~AthleteItemDetailsViewContainerController() override;

    AthleteItemDetailsViewController* detailsController() const { return m_detailsController.get(); }
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void disconnectObject() override;
    void cancelEdits() override;

    platform::View* detailsContainer() const { return m_detailsContainer; }
    platform::Button* doneButton() const { return m_doneButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<AthleteItemDetailsViewController> m_detailsController;
    platform::View* m_detailsContainer = nullptr;
    platform::Button* m_doneButton = nullptr;
};

// The popover of the log entries selected in the summary window's log table; it follows the
// table's selection through editItems.
class AthleteItemDetailsWindowController : public QZShapeWindowController {
public:
    AthleteItemDetailsWindowController(TarvikData::Ref tarvikData, const TarvikAthleteWeightHistoryItem::List& items,
                                       platform::Window* parentWindow = nullptr, const QRectF& anchorFrame = QRectF());

    AthleteItemDetailsViewContainerController* containerController() const;
    void editItems(const TarvikAthleteWeightHistoryItem::List& items);
    bool wantsBackgroundViewColorizationWithTopView(platform::View*& topView, platform::Color& color) override;
};
