/*
 * Builds the dashboard's header strip: a right-aligned text for the shown period, a left-aligned
 * text for the compared period, and a square pie between them. The constructor creates the three
 * subviews, loadView gives the controller an empty root view, and install puts the subviews into
 * that root and the root into the host. setFrame sizes the root and lays out the three subviews.
 * updateDisplay reads the dates and activity counts from the shared data controller and refreshes
 * the texts and the pie.
 */
#include "src/windows/DashboardIntervalViewController.h"

#include "src/windows/DashboardDataController.h"

#include "framework/drawing/QZColors.h"
#include "platform/core/Localization.h"

#include <cmath>

using platform::Color;
using platform::Date;
using platform::Font;

DashboardIntervalViewController::DashboardIntervalViewController(platform::View* host,
                                                                 std::shared_ptr<DashboardDataController> dataController)
    : m_host(host), m_dataController(std::move(dataController))
{
    // The two texts share every style setting except their alignment.
    const auto makeText = [](unsigned alignment) {
        auto* text = new QZStatusTextView();
        text->setFont(Font::boldSystemFont(14.0));
        text->setTextColor(Color::calibratedWhite(0.2));
        text->setTextKern(0.8);
        text->setCenterTextVertically(true);
        text->setTextAlignment(alignment);
        return text;
    };
    m_currentStatusView = makeText(QZStatusTextView::AlignRight);
    m_compareStatusView = makeText(QZStatusTextView::AlignLeft);
    m_pieView = new QZSimplePieView();
}

// A QPointer reads null once its view is gone, so a subview that was already destroyed is skipped
// here.
DashboardIntervalViewController::~DashboardIntervalViewController()
{
    // Until install hands them to the view, the texts and the pie are ours alone.
    for (platform::View* view : {static_cast<platform::View*>(m_currentStatusView.data()),
                                 static_cast<platform::View*>(m_compareStatusView.data()),
                                 static_cast<platform::View*>(m_pieView.data())})
        if (view && !view->superview())
            delete view;
}

void DashboardIntervalViewController::loadView()
{
    setView(new platform::View(QRectF()));
}

void DashboardIntervalViewController::install()
{
    platform::View* root = view();
    // The root is not resized along with the host, so its frame comes only from setFrame.
    root->setAutoresizingMask(platform::ViewNotSizable);
    root->addSubview(m_currentStatusView);
    root->addSubview(m_compareStatusView);
    root->addSubview(m_pieView);
    if (m_host)
        m_host->addSubview(root);
}

void DashboardIntervalViewController::setFrame(const QRectF& frame)
{
    view()->setFrame(frame);
    updateViewLayout();
}

void DashboardIntervalViewController::updateViewLayout()
{
    const QRectF bounds = view()->bounds();
    const double w = bounds.width();
    const double h = bounds.height();
    // The two texts take equal widths and the pie takes h × h in the middle. For example, w = 600
    // and h = 40 give side = 260: the texts sit at 0 and 340, and pieX = 260 + trunc(40 / 2) =
    // 280.
    const double side = std::trunc((w - 2.0 * h) / 2.0);
    m_currentStatusView->setFrame(QRectF(bounds.x(), bounds.y(), side, h));
    m_compareStatusView->setFrame(QRectF(bounds.x() + w - side, bounds.y(), side, h));
    const double pieX = bounds.x() + side + std::trunc((w - side - h - side) / 2.0);
    m_pieView->setFrame(QRectF(pieX, bounds.y(), h, h));
}

void DashboardIntervalViewController::updateIntervalText(QZStatusTextView* textView, Date from, Date to,
                                                         const QString& format)
{
    // The range is abbreviated and uses the data controller's calendar, so period boundaries
    // follow that calendar.
    const QString range = m_dateRangeFormatter.rangeStringFromDate(from, to, m_dataController->calendar(),
                                                                   QZDateRangeFormatter::OptionAbbreviated);
    textView->setText(platform::stringWithFormat(format, range));
}

void DashboardIntervalViewController::updateDisplay()
{
    const DashboardDataController& data = *m_dataController;
    // An open end shows as today.
    if (const auto from = data.fromDate())
        updateIntervalText(m_currentStatusView, *from, data.toDate().value_or(Date::now()),
                           platform::localized(QStringLiteral("DB:Showing %@")));
    if (const auto from = data.compareFromDate())
        updateIntervalText(m_compareStatusView, *from, data.compareToDate().value_or(Date::now()),
                           platform::localized(QStringLiteral("DB:Comparing to %@")));
    // The pie is given both counts and their sum as the total, so with 30 shown and 10 compared
    // the total is 40. Both colours are forced to full alpha.
    const double shown = data.filteredActivities().size();
    const double compared = data.comparisonActivities().size();
    m_pieView->setColorInfo({{QZColors::timelinePrimarySelectionColor().withAlpha(1.0), shown},
                             {QZColors::timelineSecondarySelectionColor().withAlpha(1.0), compared}},
                            shown + compared);
}
