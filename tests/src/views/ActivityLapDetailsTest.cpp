/*
 * Tests for the lap details popover. Each test gives the run (the document's fourth activity) a
 * set of laps with runWithLapNumbers and may rename Running's part details with nameRunningParts.
 * It then opens an ActivityLapDetailsWindowController through popoverFor, which loads the details
 * view so its controls exist. The tests drive the controller through its scope-bar callbacks,
 * buttons, laps menu and lock, and check layout, enabled state, the shown lap, unit labels and the
 * app-wide details preference. The clock is fixed for every test, and TearDown switches the shared
 * preference back off so no test leaks it.
 */
#include "ViewsTestDocument.h"

#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/ActivityLapDetailsWindowController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZScopeBarView.h"
#include "platform/core/Clock.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TextField.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

using LapExerciseRow = ActivityLapDetailsViewController::ExerciseRow;

// Stands for the pop-up menu on screen: notes the item to be under the pointer and chooses one.
class LapChoosingMenuRunner : public MenuRunner {
public:
    // positioned points at the caller's variable, which must outlive the runner because popUp
    // writes through it.
    explicit LapChoosingMenuRunner(int choice, MenuItem** positioned) : m_choice(choice), m_positioned(positioned) {}
    // Replaces the real pop-up. It stores the item the request wants under the pointer, then
    // returns the item at m_choice as if the user had picked it.
    MenuItem* popUp(const Request& request) override
    {
        *m_positioned = request.positioningItem;
        return request.menu->itemAtIndex(m_choice);
    }

private:
    int m_choice;
    MenuItem** m_positioned;
};

class ActivityLapDetailsTest : public tarvik::test::UiTest {
protected:
    void TearDown() override
    {
        // The preference lives in the shared AppPreferences, not the fixture, so it is reset
        // before the base teardown; otherwise a test that turns it on would change later tests.
        AppPreferences::sharedPreferences().setShowActivityLapDetailsWindow(false);
        UiTest::TearDown();
    }
    // The run's laps, numbered as given (a lap keeps its own number when others go).
    Ref<Activity> runWithLapNumbers(const QList<int>& numbers)
    {
        Ref<Activity> run = doc.activities[3];
        QList<Ref<LapMetrics>> laps;
        for (int number : numbers) {
            // number becomes the lap's own number, so {3, 7, 12} gives laps numbered 3, 7 and 12
            // at positions 0 to 2.
            auto lap = LapMetrics::lapMetricsWithActivity(run.get(), -1, -1, number);
            // The distance scales with the number so laps differ; lap 3 gets 3000.0.
            lap->setDistance(1000.0 * number);
            laps << lap;
        }
        // Replaces the run's laps as a whole. A popover already open on this run sees the change,
        // as the removal test relies on.
        run->setLaps(laps);
        return run;
    }
    // Dereferences the lookup result, so the test document must contain a "Running" type.
    TarvikActivityType& running() const { return *doc.data->activityTypeStore()->activityTypeForId(QStringLiteral("Running")); }
    // Running with its own part names; an empty name leaves that detail out.
    void nameRunningParts(const QString& exercise, const QString& countedUnits, const QString& group, const QString& isActive)
    {
        TarvikActivityType& type = running();
        // The part name is always "Set", which is why the third segment and the laps menu titles
        // read "Set" and "Set 3".
        type.setLocalizedActivityPartName(QStringLiteral("Set"));
        type.setLocalizedExerciseName(exercise);
        type.setLocalizedExerciseCountedUnitsName(countedUnits);
        type.setLocalizedExerciseGroupName(group);
        type.setLocalizedExerciseIsActiveName(isActive);
    }
    std::unique_ptr<ActivityLapDetailsWindowController> popoverFor(const Ref<Activity>& activity)
    {
        auto popover = std::make_unique<ActivityLapDetailsWindowController>(doc.data->preferencesRef(), doc.data, activity);
        // Asking for the view builds it, so rows, fields and menus exist before a test queries
        // them.
        popover->detailsController()->view();
        return popover;
    }
    static void click(ActivityLapDetailsViewController& details, QZScopeBarButton* button)
    {
        // Calls the scope-bar delegate directly with the button, the same path a click on the bar
        // takes.
        details.QZScopeBarDidSelectButton(details.scopeBarView()->bar(), *button);
    }
    static std::pair<bool, bool> stepsEnabled(const ActivityLapDetailsViewController& details)
    {
        // Returns (previous, next), so a test compares with std::make_pair(false, true) for "only
        // next".
        return {details.previousLapButton()->enabled(), details.nextLapButton()->enabled()};
    }

    // A fixed date keeps anything the views derive from the current time the same on every run.
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
};

} // namespace

TEST_F(ActivityLapDetailsTest, ShownExerciseRowsCloseUpOverHiddenOnes)
{
    nameRunningParts(QStringLiteral("Exercise"), QStringLiteral("Reps"), QStringLiteral("Group"), QStringLiteral("Active"));
    auto all = popoverFor(runWithLapNumbers({1, 2}));
    ActivityLapDetailsViewController& full = *all->detailsController();
    const auto top = [](const ActivityLapDetailsViewController& details, LapExerciseRow row) {
        return details.exerciseRow(row).front()->frame().y();
    };
    // The gap between two neighbouring rows. The name row's y minus the counted-units row's y must
    // be positive for the later shift check to mean anything.
    const double spacing = top(full, LapExerciseRow::ExerciseNameRow) - top(full, LapExerciseRow::ExerciseCountedUnitsRow);
    ASSERT_GT(spacing, 0.0);
    EXPECT_EQ(full.tabView()->numberOfTabViewItems(), 3);

    // With no counted-units name, that row hides. The rows after it should each move by exactly
    // one spacing, while the name row above stays put.
    nameRunningParts(QStringLiteral("Exercise"), QString(), QStringLiteral("Group"), QStringLiteral("Active"));
    // doc.activities[3] is the same run, so it still has the two laps set above.
    auto popover = popoverFor(doc.activities[3]);
    ActivityLapDetailsViewController& details = *popover->detailsController();
    EXPECT_EQ(details.tabView()->numberOfTabViewItems(), 3);
    for (View* view : details.exerciseRow(LapExerciseRow::ExerciseCountedUnitsRow))
        EXPECT_TRUE(view->isHidden());
    EXPECT_DOUBLE_EQ(top(details, LapExerciseRow::ExerciseNameRow), top(full, LapExerciseRow::ExerciseNameRow));
    for (LapExerciseRow row : {LapExerciseRow::ExerciseGroupRow, LapExerciseRow::ExerciseIsActiveRow}) {
        const auto& moved = details.exerciseRow(row);
        const auto& before = full.exerciseRow(row);
        ASSERT_EQ(moved.size(), before.size());
        for (size_t i = 0; i < moved.size(); ++i) {
            EXPECT_FALSE(moved[i]->isHidden());
            // For example, if the gap is 24.0, a group row view at y 100.0 in the full layout sits
            // at 124.0 here.
            EXPECT_DOUBLE_EQ(moved[i]->frame().y(), before[i]->frame().y() + spacing) << row;
        }
    }
    // Segment 2 takes the type's part name as its label.
    EXPECT_EQ(details.groupSegments()->labelForSegment(2), QStringLiteral("Set"));
}

TEST_F(ActivityLapDetailsTest, ATypeWithoutPartDetailsLosesTheLastPage)
{
    // When every part name is empty, the third page is dropped rather than shown with nothing on
    // it.
    nameRunningParts(QString(), QString(), QString(), QString());
    auto popover = popoverFor(runWithLapNumbers({1, 2}));
    ActivityLapDetailsViewController& details = *popover->detailsController();
    EXPECT_EQ(details.tabView()->numberOfTabViewItems(), 2);
    EXPECT_FALSE(details.groupSegments()->isEnabledForSegment(2));
    // Walks every row kind by casting the index to the enum; each must have no views at all.
    for (int row = 0; row < LapExerciseRow::kExerciseRowCount; ++row)
        EXPECT_TRUE(details.exerciseRow(LapExerciseRow(row)).empty());
    // Clicking a disabled segment must not bring the page back.
    details.groupSegments()->clickSegment(2);
    EXPECT_EQ(details.tabView()->numberOfTabViewItems(), 2);
}

TEST_F(ActivityLapDetailsTest, PreviousAndNextAreOfferedOnlyWhereThereIsANeighbour)
{
    auto one = popoverFor(runWithLapNumbers({1}));
    // With a single lap there is no neighbour either way, so both step buttons are off.
    EXPECT_EQ(stepsEnabled(*one->detailsController()), std::make_pair(false, false));

    auto popover = popoverFor(runWithLapNumbers({1, 2, 3}));
    ActivityLapDetailsViewController& details = *popover->detailsController();
    const auto& laps = doc.activities[3]->laps();
    EXPECT_EQ(details.lap(), laps[0]);
    EXPECT_EQ(stepsEnabled(details), std::make_pair(false, true));
    // At the first lap, Previous does nothing and the lap stays the same.
    click(details, details.previousLapButton());
    EXPECT_EQ(details.lap(), laps[0]);
    click(details, details.nextLapButton());
    EXPECT_EQ(details.lap(), laps[1]);
    EXPECT_EQ(stepsEnabled(details), std::make_pair(true, true));
    // Stepping also moves the array controller's selection, keeping the two in step.
    EXPECT_EQ(details.arrayController()->selectedObjects(), QList<ObjectRef>{laps[1]});
    click(details, details.nextLapButton());
    EXPECT_EQ(stepsEnabled(details), std::make_pair(true, false));
    // At the last lap, Next is disabled and clicking it leaves laps[2] shown.
    click(details, details.nextLapButton());
    EXPECT_EQ(details.lap(), laps[2]);
    click(details, details.previousLapButton());
    EXPECT_EQ(details.lap(), laps[1]);
}

TEST_F(ActivityLapDetailsTest, TheLapsMenuNamesEachLapWithThePartNameAndItsOwnNumber)
{
    nameRunningParts(QStringLiteral("Exercise"), QString(), QString(), QString());
    auto popover = popoverFor(runWithLapNumbers({3, 7, 12}));
    ActivityLapDetailsViewController& details = *popover->detailsController();
    Menu& menu = *details.lapsMenu();
    ASSERT_EQ(menu.numberOfItems(), 3);
    // Titles use the lap's own number, not its position: the lap at position 1 numbered 7 is "Set
    // 7".
    const QStringList titles{QStringLiteral("Set 3"), QStringLiteral("Set 7"), QStringLiteral("Set 12")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu.itemAtIndex(i)->title(), titles[i]);
        // The tag is the position in the list, which is what a menu choice uses to find the lap.
        EXPECT_EQ(menu.itemAtIndex(i)->tag(), i);
    }
    EXPECT_EQ(details.currentLapButton()->title(), titles[0]);
    EXPECT_EQ(details.currentLapButton()->menu(), details.lapsMenu());
    ASSERT_TRUE(menu.performActionForItemAtIndex(2));
    EXPECT_EQ(details.lap(), doc.activities[3]->laps()[2]);
    EXPECT_EQ(details.currentLapButton()->title(), titles[2]);

    // The pop-up opens with the shown lap under the pointer; a choice there shows that lap.
    MenuItem* positioned = nullptr;
    // Menu::setRunner installs the fake runner, so the pop-up below returns item 1 without any UI.
    Menu::setRunner(std::make_unique<LapChoosingMenuRunner>(1, &positioned));
    details.QZScopeBarDidSelectPopupForButton(details.scopeBarView()->bar(), *details.currentLapButton());
    // The shown lap (position 2) is put under the pointer when the menu opens.
    EXPECT_EQ(positioned, menu.itemAtIndex(2));
    EXPECT_EQ(details.lap(), doc.activities[3]->laps()[1]);
    EXPECT_EQ(details.currentLapButton()->title(), titles[1]);
}

TEST_F(ActivityLapDetailsTest, RemovingTheShownLapDisablesPreviousAndNextWhileTheMenuStillReachesEveryLap)
{
    nameRunningParts(QStringLiteral("Exercise"), QString(), QString(), QString());
    const Ref<Activity> run = runWithLapNumbers({1, 2, 3});
    auto popover = popoverFor(run);
    ActivityLapDetailsViewController& details = *popover->detailsController();
    click(details, details.nextLapButton());
    const Ref<LapMetrics> shown = details.lap();
    // Drops the shown lap (number 2) from the run while the popover still shows it.
    run->setLaps({run->laps()[0], run->laps()[2]});
    // The shown lap no longer has an index among the run's laps.
    EXPECT_FALSE(details.indexOfLap());
    EXPECT_EQ(stepsEnabled(details), std::make_pair(false, false));
    // With no index there is no neighbour, so both clicks are ignored and the removed lap stays
    // shown.
    click(details, details.previousLapButton());
    click(details, details.nextLapButton());
    EXPECT_EQ(details.lap(), shown);
    // The menu is rebuilt from the run's current laps: two items, the second being lap number 3.
    ASSERT_EQ(details.lapsMenu()->numberOfItems(), 2);
    EXPECT_EQ(details.lapsMenu()->itemAtIndex(1)->title(), QStringLiteral("Set 3"));
    ASSERT_TRUE(details.lapsMenu()->performActionForItemAtIndex(1));
    EXPECT_EQ(details.lap(), run->laps()[1]);
    // Lap 3 is now last of two, so only Previous is on.
    EXPECT_EQ(stepsEnabled(details), std::make_pair(true, false));
}

TEST_F(ActivityLapDetailsTest, TheLockOfALapLocksItsActivity)
{
    const Ref<Activity> run = runWithLapNumbers({1, 2});
    // The lock reflects the activity's editable flag, so a locked run opens with a closed lock and
    // read-only fields.
    run->setEditable(false);
    auto popover = popoverFor(run);
    ActivityLapDetailsViewController& details = *popover->detailsController();
    EXPECT_FALSE(details.lockIsOpen());
    EXPECT_FALSE(details.distanceField()->isEditable());
    details.lockButton()->performClick();
    // Opening the lock on a lap's page changes the activity itself.
    EXPECT_TRUE(run->editable());
    EXPECT_TRUE(details.lockIsOpen());
    EXPECT_TRUE(details.distanceField()->isEditable());
    // toggleLock is the same action as the button and closes it again.
    details.toggleLock();
    EXPECT_FALSE(run->editable());
}

TEST_F(ActivityLapDetailsTest, TheUnitsComeFromTheActivitysTypeAndTheToggleSwitchesSpeedAndPace)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    struct Case {
        int activity;
        QString distanceUnit, speedUnit, paceUnit;
    };
    // The run uses the general distance and pace names. The swim (activity 2) uses the swim
    // distance and swim pace names but keeps the general speed name.
    const Case cases[] = {
        {3, preferences.distanceUnitName(), preferences.speedUnitName(), preferences.paceUnitName()},
        {2, preferences.swimDistanceUnitName(), preferences.speedUnitName(), preferences.swimPaceUnitName()},
    };
    for (const Case& c : cases) {
        auto popover = popoverFor(doc.activities[c.activity]);
        ActivityLapDetailsViewController& details = *popover->detailsController();
        EXPECT_EQ(details.distanceUnitLabel()->stringValue(), c.distanceUnit) << c.activity;
        EXPECT_EQ(details.speedUnitLabel()->stringValue(), c.speedUnit) << c.activity;
        EXPECT_EQ(details.paceUnitLabel()->stringValue(), c.paceUnit) << c.activity;
    }
    // Nautical units are a setting of the type, so a run popover opened now labels distance and
    // speed with the nautical names.
    running().setUsesNauticalUnits(true);
    auto nautical = popoverFor(doc.activities[3]);
    EXPECT_EQ(nautical->detailsController()->distanceUnitLabel()->stringValue(), preferences.nauticalDistanceUnitName());
    EXPECT_EQ(nautical->detailsController()->speedUnitLabel()->stringValue(), preferences.nauticalSpeedUnitName());
    // Switched back so the popover below uses the standard units again.
    running().setUsesNauticalUnits(false);

    auto popover = popoverFor(runWithLapNumbers({1}));
    ActivityLapDetailsViewController& details = *popover->detailsController();
    const bool pace = details.showsVelocityAsPace();
    EXPECT_EQ(details.avgPaceField()->isHidden(), !pace);
    details.toggleSpeedPaceButton()->performClick();
    // The speed/pace choice is saved per activity type in the store, and the click flips Running's
    // entry.
    EXPECT_EQ(doc.data->activityTypeStore()->usesPaceForActivityType(QStringLiteral("Running")), !pace);
    EXPECT_EQ(details.avgPaceField()->isHidden(), pace);
    EXPECT_EQ(details.avgSpeedField()->isHidden(), !pace);
    EXPECT_EQ(details.toggleSpeedPaceButton()->title(), details.velocityDisplayButtonTitle());
    // Toggles back to the display the test started from.
    details.toggleVelocityDisplay();
}

TEST_F(ActivityLapDetailsTest, TheSwitchTurnsTheDetailsPreferenceOffAndAsksForTheList)
{
    AppPreferences::sharedPreferences().setShowActivityLapDetailsWindow(true);
    auto popover = popoverFor(runWithLapNumbers({1, 2}));
    // The switch turns the details preference off and asks to be reopened as the list window,
    // which starts this popover closing.
    popover->detailsController()->switchButton()->performClick();
    EXPECT_FALSE(AppPreferences::sharedPreferences().showActivityLapDetailsWindow());
    EXPECT_TRUE(popover->reopenWithAlternateWindowController());
    EXPECT_TRUE(popover->controllerIsClosing());
}
