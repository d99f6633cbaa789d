// The training summary's timeline strip and its configuration-name sheet.

#include "AthleteTestSupport.h"

#include "src/windows/TarvikSummaryConfigurationSheetController.h"
#include "src/windows/TarvikSummaryTimelineViewController.h"

#include "framework/common/DateAdditions.h"
#include "framework/controls/QZTimelineView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/core/model/Activity.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::AthleteTestData;

namespace {

// Records the order of the observed selection keys.
class SelectionKeyRecorder : public KeyValueObserver {
public:
    // Appends each notified key path in arrival order, ignoring the object and the change.
    void observeValueForKeyPath(const QString& keyPath, Object*, const KeyValueChange&, const void*) override
    {
        keys << keyPath;
    }
    QStringList keys;
};

class SummaryTimelineTest : public ::testing::Test {
protected:
    static constexpr double kDay = AthleteTestData::kDay;

    // The view gets a 900 by 64 frame before the test reads the range or the selection.
    std::shared_ptr<TarvikSummaryTimelineViewController> makeTimeline()
    {
        auto timeline = std::make_shared<TarvikSummaryTimelineViewController>(doc.data, doc.data->preferences());
        timeline->view()->setFrame(QRectF(0, 0, 900, 64));
        return timeline;
    }
    // Dates the activity daysBeforeLastEntry whole days before kLastEntry, then adds it to the
    // document.
    void addActivity(double daysBeforeLastEntry)
    {
        auto activity = std::make_shared<Activity>();
        activity->setDate(Date(AthleteTestData::kLastEntry - daysBeforeLastEntry * kDay));
        doc.data->addActivity(activity);
    }
    TarvikDocumentSummaryPreferences& summary() const { return *doc.data->preferences()->summaryPreferences(); }
    // Start of the day that lies daysBeforeLastEntry days before kLastEntry, the form the strip
    // uses for its range and selection dates.
    static Date dayStart(double daysBeforeLastEntry)
    {
        return startOfDay(Date(AthleteTestData::kLastEntry - daysBeforeLastEntry * kDay));
    }

    // Now is one day after kLastEntry, so an entry at offset 0 falls on yesterday.
    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay)};
    AthleteTestData doc;
};

} // namespace

TEST_F(SummaryTimelineTest, TheRangeRunsFromTheFirstDayToTheDayAfterTheLastOfActivitiesOrLogEntries)
{
    addActivity(40);
    addActivity(10);
    auto timeline = makeTimeline();
    QZTimelineViewController& strip = timeline->timelineView()->timelineController();
    // Activities 40 and 10 days back give a range from dayStart(40) to dayStart(9), the day after
    // the later activity.
    EXPECT_EQ(strip.rangeStartDate(), std::optional(dayStart(40)));
    EXPECT_EQ(strip.rangeEndDate(), std::optional(dayStart(9)));
    EXPECT_EQ(timeline->selectionStartDate(), std::optional(dayStart(40))) << "no preferred start: the range begin";

    // A log entry later than every activity widens the range, animated, keeping the stored selection.
    summary().setActiveConfigurationTimelineSelectionStartDate(dayStart(30));
    // An entry 2 days back is later than the activity 10 days back, so the range end moves to
    // dayStart(1). Advancing the manual clock lets the animated widening finish before the end is
    // read.
    doc.addEntry(2, 70.0);
    clock.advance(2.0);
    EXPECT_EQ(strip.rangeEndDate(), std::optional(dayStart(1)));
    EXPECT_EQ(timeline->preferredSelectionStartDate(), std::optional(dayStart(30)));
}

TEST_F(SummaryTimelineTest, LogEntriesAloneGiveTheirOwnRange)
{
    // With entries 20 and 5 days back and no activities, the range runs from dayStart(20) to
    // dayStart(4).
    doc.addEntry(20, 71.0);
    doc.addEntry(5, 70.0);
    auto entries = makeTimeline();
    EXPECT_EQ(entries->timelineView()->timelineController().rangeStartDate(), std::optional(dayStart(20)));
    EXPECT_EQ(entries->timelineView()->timelineController().rangeEndDate(), std::optional(dayStart(4)));
}

TEST_F(SummaryTimelineTest, TheOldFilterIndexGivesAStartOnlyFromOneToNineteenAndAStoredStartWins)
{
    addActivity(800);
    auto timeline = makeTimeline();
    const auto& dates = timeline->backwardCompatibilityFilterDates();
    // The table has 20 slots, and index 0 has no date.
    ASSERT_EQ(dates.size(), 20u);
    EXPECT_FALSE(dates[0]);

    // Indices 0 and 20 give no start. Indices 19 and 11 give the first day of a month, computed
    // from the start of today with the timeline's calendar.
    struct Case {
        qint64 index;
        std::optional<Date> expected;
    } cases[] = {
        {0, std::nullopt},
        {20, std::nullopt},
        {19, firstDayOfMonth(dateBySubtractingUnitsFromToday(DateUnitStartOfToday | DateUnitWeeks, -1),
                             timeline->calendar())},
        {11, firstDayOfMonth(dateBySubtractingUnitsFromToday(DateUnitStartOfToday | DateUnitYears, -1),
                             timeline->calendar())},
    };
    for (const Case& c : cases) {
        summary().setActiveConfigurationFilterSelectionIndex(c.index);
        EXPECT_EQ(timeline->preferredSelectionStartDate(), c.expected) << c.index;
    }
    // A stored selection start overrides whatever the filter index would give.
    summary().setActiveConfigurationTimelineSelectionStartDate(dayStart(100));
    EXPECT_EQ(timeline->preferredSelectionStartDate(), std::optional(dayStart(100)));
}

TEST_F(SummaryTimelineTest, AMovedRangeReportsItsStartBeforeItsEnd)
{
    addActivity(300);
    auto timeline = makeTimeline();
    SelectionKeyRecorder recorder;
    timeline->addObserver(&recorder, QStringLiteral("selectionStartDate"), ObservingOptionNew, nullptr);
    timeline->addObserver(&recorder, QStringLiteral("selectionEndDate"), ObservingOptionNew, nullptr);
    // Both ends change at once, and observers must be told about the start before the end.
    timeline->timelineViewControllerSelectionDidChange(timeline->timelineView()->timelineController(), dayStart(200),
                                                       dayStart(100));
    EXPECT_EQ(recorder.keys, (QStringList{QStringLiteral("selectionStartDate"), QStringLiteral("selectionEndDate")}));
    // Both observers are removed before recorder goes out of scope at the end of the test.
    timeline->removeObserver(&recorder, QStringLiteral("selectionStartDate"));
    timeline->removeObserver(&recorder, QStringLiteral("selectionEndDate"));
}

namespace {

class RecordingConfigurationDelegate : public TarvikSummaryConfigurationSheetControllerDelegate {
public:
    void tarvikSummaryConfigurationSheetControllerDidEnd(TarvikSummaryConfigurationSheetController&, long code, bool changed,
                                                         const std::optional<QString>& name) override
    {
        ends << std::tuple(code, changed, name.value_or(QStringLiteral("<none>")));
    }
    QList<std::tuple<long, bool, QString>> ends;
};

} // namespace

TEST(SummaryConfigurationSheet, DoneReportsAChangeOnlyForANewNonEmptyName)
{
    // A new name with Done counts as changed. Done with the same name "Summary" or with an empty
    // name does not. Cancel never counts as changed, even after typing a new name.
    struct Case {
        const char* typed;
        bool done;
        bool changed;
    } cases[] = {
        {"Rides", true, true}, {"Summary", true, false}, {"", true, false}, {"Rides", false, false},
    };
    for (const Case& c : cases) {
        // A fresh sheet and delegate are built per case, so each case's ends list holds only its
        // own callback. The false flag makes the button read Done.
        TarvikSummaryConfigurationSheetController sheet(QStringLiteral("key-1"), QStringLiteral("Summary"), false);
        RecordingConfigurationDelegate recorder;
        sheet.setDelegate(&recorder);
        ASSERT_NE(sheet.window(), nullptr);
        EXPECT_EQ(sheet.actionButton()->title(), QStringLiteral("Done"));
        EXPECT_EQ(sheet.nameField()->stringValue(), QStringLiteral("Summary"));
        Window parent(QRectF(100, 100, 800, 600));
        sheet.displaySheetForWindow(&parent);
        sheet.nameField()->setStringValue(QString::fromUtf8(c.typed));
        if (c.done)
            sheet.done(ActionArgument());
        else
            sheet.cancelOperation(ActionArgument());
        // Both the main queue and Qt events are processed, so the end callback has run before the
        // count is checked.
        MainQueue::drain();
        QCoreApplication::processEvents();
        ASSERT_EQ(recorder.ends.size(), 1) << c.typed;
        // Done reports code 1 and cancel reports code 0.
        EXPECT_EQ(std::get<0>(recorder.ends.first()), c.done ? 1 : 0);
        EXPECT_EQ(std::get<1>(recorder.ends.first()), c.changed) << c.typed << " " << c.done;
    }
    // With the flag true, the same sheet labels its button Add.
    TarvikSummaryConfigurationSheetController added(QStringLiteral("key-2"), QStringLiteral("New Config (2)"), true);
    ASSERT_NE(added.window(), nullptr);
    EXPECT_EQ(added.actionButton()->title(), QStringLiteral("Add"));
}
