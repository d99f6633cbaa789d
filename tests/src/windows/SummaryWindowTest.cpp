// The training summary window over a document's data: configurations, the timeline filter,
// the log table and its commands, bulk log additions and dropped files.

#include "AthleteTestSupport.h"

#include "src/windows/TarvikSummaryMainWindow.h"
#include "src/windows/TarvikSummaryTimelineViewController.h"
#include "src/windows/TarvikSummaryWindowController.h"

#include "src/core/library/TarvikDocumentChartConfiguration.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/core/model/Activity.h"

#include "framework/common/ChartTypes.h"
#include "framework/common/DateAdditions.h"
#include "framework/controls/QZMultiSplitLayoutArea.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Document.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::AthleteTestData;

namespace {

// The document's main window as the summary sees it.
class FakeMainWindow : public WindowController, public TarvikSummaryMainWindow, public TarvikDocumentWindowFileDropping {
public:
    // Records each id and always reports success, so the summary's go-to-activity path can be
    // checked without a real main window.
    bool selectActivityWithId(const QString& activityId) override
    {
        selected << activityId;
        return true;
    }
    void fileURLsDropped(const QList<QUrl>& urls) override { dropped << urls; }
    QStringList selected;
    QList<QUrl> dropped;
};

class SummaryWindowTest : public ::testing::Test {
protected:
    static constexpr double kDay = AthleteTestData::kDay;

    void SetUp() override
    {
        // Four one-hour, 10 km activities 60, 40, 20 and 5 days before the last entry; the
        // timeline test counts on only the last two falling in the final 30 days.
        for (int day : {60, 40, 20, 5}) {
            auto activity = std::make_shared<Activity>();
            activity->setDate(Date(AthleteTestData::kLastEntry - day * kDay));
            activity->setDuration(3600);
            activity->setDistance(10000);
            doc.data->addActivity(activity);
        }
        // Two log entries, so the history table starts with 2 items; only the one at 10 falls in
        // the last 30 days.
        doc.addEntry(50, 72.0);
        doc.addEntry(10, 71.0);
        // The fake main window joins the document before the summary; the drop and go-to-activity
        // test checks that the summary hands both on to it.
        document->addWindowController(main);
        summary = std::make_shared<TarvikSummaryWindowController>(doc.data, doc.data->preferencesRef());
        document->addWindowController(summary);
        ASSERT_NE(summary->window(), nullptr);
    }
    void TearDown() override
    {
        // The summary leaves the document before its last reference goes, then queued work is
        // drained before the next test starts.
        document->removeWindowController(summary.get());
        summary.reset();
        drain();
    }
    static void drain()
    {
        // Alternating main-queue blocks and Qt events three times gives work queued by one pass a
        // chance to run in the next.
        for (int turn = 0; turn < 3; ++turn) {
            MainQueue::drain();
            QCoreApplication::processEvents();
        }
    }
    TarvikDocumentSummaryPreferences& preferences() const { return *summary->preferences(); }
    TarvikDocumentVariableConfiguration& configurations() const { return *preferences().variableConfiguration(); }
    bool validates(const char* action) const
    {
        // Only the action string is filled in; title and key equivalent stay empty.
        MenuItem item(QString(), QString::fromLatin1(action), QString());
        return summary->validateMenuItem(item);
    }
    void addConfigurationNamed(const QString& key, const QString& name) const
    {
        // The new configuration is made from the active one under the given key, then takes the
        // given name.
        configurations().makeConfigurationForKey(key, configurations().activeConfiguration());
        configurations().renameConfigurationWithKey(key, name);
    }
    // Ends the open name sheet with this text in its field.
    void endSheet(const QString& typed, bool done)
    {
        TarvikSummaryConfigurationSheetController* sheet = summary->configurationSheetController();
        ASSERT_NE(sheet, nullptr);
        // The text goes into the sheet's field before done or cancel, so an empty string tests
        // what the sheet does with no typed name.
        sheet->nameField()->setStringValue(typed);
        if (done)
            sheet->done(ActionArgument());
        else
            sheet->cancelOperation(ActionArgument());
        drain();
    }

    // The clock stands one day after the last log entry, so the date-based counts below come out
    // the same on every run.
    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay)};
    AthleteTestData doc;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<FakeMainWindow> main = std::make_shared<FakeMainWindow>();
    std::shared_ptr<TarvikSummaryWindowController> summary;
};

} // namespace

TEST_F(SummaryWindowTest, OpensWithEverythingShownAndTheLogTableAsStored)
{
    // Nothing is filtered out at first: all four activities and both log entries.
    EXPECT_EQ(summary->activityController()->arrangedObjects().size(), 4);
    EXPECT_EQ(summary->historyTableViewController()->items().size(), 2);
    // The log table area starts hidden, as the stored preference has it.
    EXPECT_TRUE(summary->multiSplitView()->areaWithName(kTarvikSummaryWindowControllerTableSplitAreaName)->isHidden());
    EXPECT_EQ(summary->windowTitleForDocumentDisplayName(QStringLiteral("Log")), QStringLiteral("Log — Training Summary"));
    EXPECT_FALSE(summary->shouldCloseDocument());
    ASSERT_TRUE(summary->toolbar());
    EXPECT_EQ(summary->window()->toolbar(), summary->toolbar());
    EXPECT_EQ(summary->toolbar()->items().size(), 9u);
    EXPECT_NE(summary->intervalSegments(), nullptr);

    // Hidden log table: no selected entries, so the per-entry commands are off and do nothing.
    summary->historyTableViewController()->contentController()->setSelectionIndex(0);
    EXPECT_TRUE(summary->selectedLogEntries().isEmpty());
    for (const char* action : {"deleteLogEntries:", "editLogEntries:", "calculateMissingMetabolicValuesForCurrentItem:"})
        EXPECT_FALSE(validates(action)) << action;
    summary->deleteLogEntries(ActionArgument());
    // Still 2: the delete found nothing to remove.
    EXPECT_EQ(doc.athlete->weightHistory().size(), 2);

    summary->toggleLogTable(ActionArgument());
    // The second on the manual clock and the drain let the toggle's deferred and timed work
    // complete before the area is checked.
    clock.advance(1.0);
    drain();
    EXPECT_FALSE(summary->multiSplitView()->areaWithName(kTarvikSummaryWindowControllerTableSplitAreaName)->isHidden());
    summary->historyTableViewController()->contentController()->setSelectionIndex(0);
    EXPECT_EQ(summary->selectedLogEntries().size(), 1);
    EXPECT_TRUE(validates("deleteLogEntries:"));
    summary->deleteLogEntries(ActionArgument());
    // With the table visible the same selection counts, and the delete removes that one entry from
    // the athlete's weight history.
    EXPECT_EQ(doc.athlete->weightHistory().size(), 1);
}

TEST_F(SummaryWindowTest, NewConfigurationsTakeTheNextFreeNumberAndAnEmptyNameKeepsIt)
{
    // With New Configuration and (2) taken, the suggestion is the next number, (3).
    addConfigurationNamed(QStringLiteral("A"), QStringLiteral("New Configuration"));
    addConfigurationNamed(QStringLiteral("B"), QStringLiteral("New Configuration (2)"));
    EXPECT_EQ(summary->newConfigurationName(), QStringLiteral("New Configuration (3)"));

    summary->variableConfigurationControllerRequestsNewConfiguration(*summary->variableConfigurationController());
    // Confirming with an empty field keeps the suggested name rather than making a nameless
    // configuration.
    endSheet(QString(), true);
    // The new configuration becomes active, so its key is read from there.
    const std::optional<QString> made = configurations().activeConfigurationKey();
    ASSERT_TRUE(made && !made->isEmpty());
    EXPECT_EQ(configurations().nameOfConfigurationWithKey(*made), QStringLiteral("New Configuration (3)"));

    // Cancelled: nothing is made.
    const qsizetype count = configurations().numberOfConfigurationItems();
    summary->variableConfigurationControllerRequestsNewConfiguration(*summary->variableConfigurationController());
    endSheet(QStringLiteral("Ignored"), false);
    EXPECT_EQ(configurations().numberOfConfigurationItems(), count);
}

TEST_F(SummaryWindowTest, TheDefaultConfigurationStaysAndIsActiveAfterRemovingAnother)
{
    addConfigurationNamed(QStringLiteral("A"), QStringLiteral("Rides"));
    summary->setActiveConfiguration(QStringLiteral("A"));
    // Removal is offered while a non-default configuration is active.
    EXPECT_TRUE(validates("removeActiveConfiguration:"));
    summary->removeActiveConfiguration(ActionArgument());
    EXPECT_FALSE(configurations().containsConfigurationWithKey(QStringLiteral("A")));
    // After removing A the default configuration takes over as active.
    EXPECT_EQ(configurations().activeConfiguration(), configurations().defaultConfiguration());
    EXPECT_FALSE(validates("removeActiveConfiguration:"));
    // Called anyway with the default active, the action leaves the default in place.
    summary->removeActiveConfiguration(ActionArgument());
    EXPECT_TRUE(configurations().defaultConfiguration());
}

TEST_F(SummaryWindowTest, MovingOnlyTheStartRefiltersOnceWhenTheEndArrives)
{
    TarvikSummaryTimelineViewController& timeline = *summary->timelineViewController();
    // The strip inside the timeline view holds the selection; the summary's timeline controller is
    // told about it separately below.
    QZTimelineViewController& strip = timeline.timelineView()->timelineController();
    const int before = summary->displayUpdateCount();
    const auto end = strip.selectionEndDate();
    // Only the start moves, to the start of the day 30 days before the last entry; the end is
    // passed back unchanged.
    strip.setSelectionBegin(startOfDay(Date(AthleteTestData::kLastEntry - 30 * kDay)), end, false);
    // This one report carries both ends, and the update count rises by exactly one.
    timeline.timelineViewControllerSelectionDidChange(strip, *strip.selectionStartDate(), *end);
    EXPECT_EQ(summary->displayUpdateCount(), before + 1) << "one rebuild for start and end together";
    EXPECT_TRUE(preferences().activeConfigurationTimelineSelectionStartDate());
    // Of the activities at 60, 40, 20 and 5 days, those at 20 and 5 remain; of the entries at 50
    // and 10, only 10.
    EXPECT_EQ(summary->activityController()->arrangedObjects().size(), 2) << "the last 30 days";
    EXPECT_EQ(summary->historyTableViewController()->items().size(), 1);

    timeline.timelineViewControllerSelectionDidChange(strip, *strip.selectionStartDate(), *end);
    EXPECT_EQ(summary->displayUpdateCount(), before + 1) << "the same report changes nothing";
}

TEST_F(SummaryWindowTest, CalculationsNeedABirthdayOrEntriesAndRebuildOnlyForTheirCharts)
{
    // Without a birthday the heart-rate calculation is off while the metabolic one stays on.
    doc.athlete->setBirthDay(std::nullopt);
    EXPECT_FALSE(validates("calculateMissingHeartrateValuesForAllItems:")) << "no birthday";
    EXPECT_TRUE(validates("calculateMissingMetabolicValuesForAllItems:"));
    doc.athlete->setBirthDay(Date(AthleteTestData::kLastEntry - 40 * 365.25 * kDay));
    EXPECT_TRUE(validates("calculateMissingHeartrateValuesForAllItems:"));

    // Emptying the active chart configuration from the end leaves no chart for the heart-rate
    // calculation to rebuild.
    TarvikDocumentChartConfiguration& charts = *configurations().activeConfiguration()->chartConfiguration();
    while (!charts.items().isEmpty())
        charts.removeObjectFromItemsAtIndex(charts.items().size() - 1);
    int before = summary->displayUpdateCount();
    summary->calculateMissingHeartrateValuesForAllItems(ActionArgument());
    EXPECT_EQ(summary->displayUpdateCount(), before) << "no heart-rate series to rebuild";
    // One athlete heart-rate line chart at the front is enough for the calculation to cause one
    // rebuild.
    charts.insertObjectInItemsAtIndex(TarvikDocumentChartConfigurationItem::itemWithChartType(
                                          PVChartTypeAthleteHR, TarvikChartItemKindAthlete, PVChartValueTypeTotal,
                                          PVChartDisplayTypeLine, false),
                                      0);
    before = summary->displayUpdateCount();
    summary->calculateMissingHeartrateValuesForAllItems(ActionArgument());
    EXPECT_EQ(summary->displayUpdateCount(), before + 1);

    // The loop repeats until the weight history is empty; with no entries both calculations are
    // off even with a birthday set.
    while (!doc.athlete->weightHistory().isEmpty())
        doc.athlete->removeWeightHistoryItems(doc.athlete->weightHistory());
    EXPECT_FALSE(validates("calculateMissingHeartrateValuesForAllItems:"));
    EXPECT_FALSE(validates("calculateMissingMetabolicValuesForAllItems:"));
}

TEST_F(SummaryWindowTest, ABulkAddOfLogEntriesRebuildsOnce)
{
    const int before = summary->displayUpdateCount();
    auto& center = NotificationCenter::defaultCenter();
    // Between the will-add and did-add notifications the 200 single additions cause no rebuild of
    // their own; after the did-add one and the drain there is exactly one.
    center.post(kTarvikDataWillAddMultipleAthleteLogEntriesNotificationName, doc.athlete.get());
    for (int entry = 0; entry < 200; ++entry)
        doc.addEntry(100 + entry, 70.0);
    center.post(kTarvikDataDidAddMultipleAthleteLogEntriesNotificationName, doc.athlete.get());
    drain();
    EXPECT_EQ(summary->displayUpdateCount(), before + 1);
    // 2 from SetUp plus the 200 added.
    EXPECT_EQ(summary->historyTableViewController()->items().size(), 202);
}

TEST_F(SummaryWindowTest, DroppedFilesAndGoToActivityReachTheMainWindow)
{
    // A drop on the summary lands in the fake main window's list unchanged.
    summary->fileURLsDropped({QUrl::fromLocalFile(QStringLiteral("/tmp/ride.fit"))});
    EXPECT_EQ(main->dropped, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/ride.fit"))});

    // Go to activity needs a chart activity id; once one is set the action passes it to the main
    // window's selectActivityWithId.
    EXPECT_FALSE(validates("gotoActivity:"));
    summary->setSelectedChartActivityId(QStringLiteral("A-1"));
    EXPECT_TRUE(validates("gotoActivity:"));
    summary->gotoActivity(ActionArgument());
    EXPECT_EQ(main->selected, QStringList{QStringLiteral("A-1")});
}
