#pragma once

#include "framework/common/QZDateRangeFormatter.h"
#include "framework/controls/QZSimplePieView.h"
#include "framework/controls/QZStatusTextView.h"
#include "platform/core/Date.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <memory>

class DashboardDataController;

// The dashboard's header: the shown period on the left, the compared period on the right and
// between them a pie of the two periods' activity counts.
class DashboardIntervalViewController : public platform::ViewController {
public:
    DashboardIntervalViewController(platform::View* host, std::shared_ptr<DashboardDataController> dataController);
    ~DashboardIntervalViewController() override;

    platform::View* host() const { return m_host; }
    const std::shared_ptr<DashboardDataController>& dataController() const { return m_dataController; }
    const QZDateRangeFormatter& dateRangeFormatter() const { return m_dateRangeFormatter; }
    QZStatusTextView* currentStatusView() const { return m_currentStatusView; }
    QZStatusTextView* compareStatusView() const { return m_compareStatusView; }
    QZSimplePieView* pieView() const { return m_pieView; }

    // Adds the texts and the pie to the view, and the view to the host.
    void install();
    void setFrame(const QRectF& frame);
    void updateDisplay();
    // `format` holds one %@ for the range.
    void updateIntervalText(QZStatusTextView* textView, platform::Date from, platform::Date to, const QString& format);

protected:
    void loadView() override;

private:
    void updateViewLayout();

    QPointer<platform::View> m_host;
    std::shared_ptr<DashboardDataController> m_dataController;
    QZDateRangeFormatter m_dateRangeFormatter;
    QPointer<QZStatusTextView> m_currentStatusView;
    QPointer<QZStatusTextView> m_compareStatusView;
    QPointer<QZSimplePieView> m_pieView;
};
