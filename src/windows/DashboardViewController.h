#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/Weak.h"
#include "src/windows/DashboardViewControllerDelegate.h"

#include <QPointer>
#include <memory>

class DashboardHostView;
class TarvikData;

// The dashboard page of a document, built in code: a timeline of the whole history with the
// shown period (A) and the compared one (B), the interval header and status tiles comparing
// them, a history chart of the shown period and a column of activity-type tiles that filters
// everything. Periods, tile order and type selection live in the document's dashboard
// preferences, so a reopened page shows what the last one did. A document without
// activities gets only a centred message.
class DashboardViewController : public platform::ViewController {
public:
    DashboardViewController(std::shared_ptr<TarvikData> data, DashboardViewControllerDelegate* delegate);
    ~DashboardViewController() override;

    const std::shared_ptr<TarvikData>& tarvikData() const { return m_data; }
    DashboardViewControllerDelegate* delegate() const { return m_delegate.get(); }
    DashboardHostView* hostView() const;

protected:
    void loadView() override;

private:
    std::shared_ptr<TarvikData> m_data;
    platform::WeakPtr<DashboardViewControllerDelegate> m_delegate;
};
