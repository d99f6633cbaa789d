/*
 * Builds a summary window over a sample athlete document with a long log and most of a year of
 * runs, then shows the log table with two rows selected. It lets the manual clock and event queues
 * settle, then saves a grab of the window as a screenshot. The window controller is taken off the
 * document at the end.
 */
#include "AthleteTestSupport.h"
#include "support/Screenshots.h"

#include "src/windows/TarvikSummaryWindowController.h"

#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/core/model/Activity.h"

#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Document.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QWidget>

using namespace platform;
using tarvik::test::AthleteTestData;
using tarvik::test::screenshotPath;

namespace {

class SummaryWindowScreenshotTest : public tarvik::test::UiTest {};

} // namespace

TEST_F(SummaryWindowScreenshotTest, TheWindowWithItsLogTableAndTwoSelectedEntries)
{
    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay)};
    AthleteTestData doc;
    doc.addLongLog(40);
    // Three runs a week for most of a year, longer towards the end.
    for (int day = 280; day >= 0; day -= 2 + day % 3) {
        // The step 2 + day % 3 is always 3 here, since 280 leaves 1 when divided by 3 and so does
        // every value reached: 280, 277, ..., 4, 1, giving 94 runs.
        auto activity = std::make_shared<Activity>();
        activity->setDate(Date(AthleteTestData::kLastEntry - day * AthleteTestData::kDay));
        activity->setActivityTypeId(QStringLiteral("Running"));
        // Day 280 gives 2400 s and 7000 m; day 1 gives 4632 s and 13975 m.
        activity->setDuration(2400 + (280 - day) * 8);
        activity->setDistance(7000 + (280 - day) * 25);
        doc.data->addActivity(activity);
    }
    doc.data->preferences()->summaryPreferences()->setShowLogTable(true);
    auto document = std::make_shared<Document>();
    auto summary = std::make_shared<TarvikSummaryWindowController>(doc.data, doc.data->preferencesRef());
    document->addWindowController(summary);
    Window& window = *summary->window();
    window.setFrame(QRectF(60, 60, 1280, 820), false);
    summary->showWindow();
    summary->historyTableViewController()->contentController()->setSelectionIndexes(IndexSet{1, 2});
    // Twenty rounds of 0.1 s move the manual clock on 2 s, running queued main-queue work and Qt
    // events each time so the window is in its settled state before the grab.
    for (int turn = 0; turn < 20; ++turn) {
        clock.advance(0.1);
        MainQueue::drain();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(window.widget()->grab().toImage().save(screenshotPath(QStringLiteral("windows-summary-log-table"))));
    document->removeWindowController(summary.get());
}
