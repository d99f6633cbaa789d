// The dashboard page of a small document: half a year of runs, rides and hikes, the last
// three months shown against the three before.

#include "AthleteTestSupport.h"
#include "support/Screenshots.h"

#include "src/windows/DashboardViewController.h"

#include "framework/common/DateAdditions.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikDocumentDashboardPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QWidget>

using namespace platform;
using tarvik::test::AthleteTestData;
using tarvik::test::screenshotPath;

namespace {

// Renders the dashboard page for a generated document and saves an image of its window. A manual
// clock is pinned one day past the document's last entry before anything is built. The document is
// filled with alternating activities, and the current and comparison periods are stored in the
// dashboard preferences before the page exists, so the page opens on them. Manual clock steps,
// with the main queue and Qt events drained after each one, let delayed work finish before the
// window is grabbed.
class DashboardPageScreenshotTest : public tarvik::test::UiTest {};

// Turns days before the last entry into a date; fractions work too, so 0.5 is half a kDay earlier.
Date dashboardDaysBack(double days)
{
    return Date(AthleteTestData::kLastEntry - days * AthleteTestData::kDay);
}

} // namespace

TEST_F(DashboardPageScreenshotTest, ThePageOfHalfAYearOfRunsRidesAndHikes)
{
    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay)};
    AthleteTestData doc;
    doc.addLongLog(26);
    const QStringList types{QStringLiteral("Running"), QStringLiteral("Biking"), QStringLiteral("Hiking")};
    int index = 0;
    // Only the first step is 2. From 178 on, every day leaves remainder 1 mod 3 and steps by 3, so
    // the days are 180, 178, 175, … 4, 1, and day 0 is never reached.
    for (int day = 180; day >= 0; day -= 2 + day % 3, ++index) {
        auto activity = std::make_shared<Activity>();
        // Every fifth activity (index 4, 9, …) is a hike, and the rest alternate by parity, so
        // indices 0 to 5 give Running, Biking, Running, Biking, Hiking, Biking.
        const QString& type = types[index % 5 == 4 ? 2 : index % 2];
        activity->setDate(dashboardDaysBack(day));
        activity->setActivityTypeId(type);
        // Grows linearly with recency: 1.0 at day 180, 1.25 at day 90, just under 1.5 at day 1.
        // The current period therefore sums larger than the comparison.
        const double scale = 1.0 + (180 - day) / 360.0;
        activity->setDuration((type == types[1] ? 5400 : 2700) * scale);
        activity->setDistance((type == types[1] ? 38000 : 8500) * scale);
        // Hikes climb 620; the others climb 90 plus 20 per day % 7, from 90 to 210.
        activity->setAscent(type == types[2] ? 620 : 90 + day % 7 * 20);
        activity->setCalories(type == types[1] ? 900 : 520);
        doc.data->addActivity(activity);
        doc.data->activityGroups()->makeGroupsForActivities({activity});
    }
    TarvikDocumentDashboardPreferences& dashboard = *doc.data->preferences()->dashboardPreferences();
    const Calendar calendar = currentCalendarWithCustomFirstWeekDay();
    // The current period starts 90 days back and gets no stored end; the comparison runs from 180
    // to 91 days back, just before it.
    dashboard.setStartDate(startOfDay(dashboardDaysBack(90), calendar));
    dashboard.setComparisonStartDate(startOfDay(dashboardDaysBack(180), calendar));
    dashboard.setComparisonEndDate(startOfDay(dashboardDaysBack(91), calendar));

    Window window(QRectF(40, 40, 1440, 900));
    auto* content = new View(QRectF(0, 0, 1440, 900));
    window.setContentView(content);
    auto page = std::make_unique<DashboardViewController>(doc.data, nullptr);
    page->view()->setFrame(content->bounds());
    content->addSubview(page->view());
    window.makeKeyAndOrderFront();
    page->viewDidAppear();
    // Twenty steps of 0.1 s give two seconds of manual time, with queued blocks and Qt events run
    // after each step.
    for (int turn = 0; turn < 20; ++turn) {
        clock.advance(0.1);
        MainQueue::drain();
        QCoreApplication::processEvents();
    }
    // Fails the test if the grabbed image can't be written.
    ASSERT_TRUE(window.widget()->grab().toImage().save(screenshotPath(QStringLiteral("windows-dashboard"))));
    page->view()->removeFromSuperview();
}
