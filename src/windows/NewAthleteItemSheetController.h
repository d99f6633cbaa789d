#pragma once

#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/windows/base/NewObjectSheetController.h"

#include <memory>

class AthleteItemDetailsViewController;
class NewAthleteItemSheetController;
class TarvikAthlete;

// Told when the new-entry sheet has ended, whether it added the entry or not.
class NewAthleteItemSheetDelegate : public virtual platform::Weakable {
public:
    virtual void newAthleteItemSheetDidClose(NewAthleteItemSheetController& sheet) = 0;
};

// The sheet that adds one athlete log entry: it starts as a copy of the latest entry dated
// now, is edited in an entry editor for new entries, and on Add is completed (its dependent
// body values) and added to the log as one undo step.
class NewAthleteItemSheetController : public NewObjectSheetController {
public:
    NewAthleteItemSheetController(platform::Document* document, TarvikData::Ref tarvikData);
    ~NewAthleteItemSheetController() override;

    const TarvikAthleteWeightHistoryItem::Ref& item() const { return m_item; }
    bool didAddItem() const { return m_didAddItem; }
    AthleteItemDetailsViewController* detailsController() const { return m_detailsController.get(); }

    QString headingText() const override;
    platform::View* detailsTopContainerView() const override;
    platform::ObjectController* objectController() const override;
    void didEndSheetWithReturnCode(long returnCode) override;

protected:
    void awakeFromNib() override;

private:
    TarvikData::Ref m_tarvikData;
    platform::Ref<TarvikAthlete> m_athlete;
    TarvikAthleteWeightHistoryItem::Ref m_item;
    std::shared_ptr<AthleteItemDetailsViewController> m_detailsController;
    bool m_didAddItem = false;
};
