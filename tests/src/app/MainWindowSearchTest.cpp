/*
 * Drives a main window controller over the shared test document through its search field, and
 * checks that the activity list and the status line follow the search text combined with the
 * sidebar's group selection. The fixture switches units to metric, resets the stored toolbar and
 * the group filing, and builds the window; TearDown undoes all of it. run() steps a manual clock
 * frame by frame so that timed animations and queued work settle. search() types or cancels the
 * text and then waits out the status fade, and expectShown() compares both the arranged list and
 * the status message against a chosen set of fixture activities.
 */
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikWindowController.h"
#include "src/charts/ChartViewController.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/views/ActivityGroupsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZStatusTextView.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

class MainWindowSearchTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Metric units make the distance comparison in the first test read as kilometres; the
        // earlier setting kept in m_units is restored in TearDown.
        AppPreferences::sharedPreferences().setUnitOptions(kMetricUnitOptions);
        // The default toolbar, which holds the search field.
        UserDefaults::standard().removeObjectForKey(Toolbar::defaultsKey(kTarvikMainToolbarIdentifier));
        // expectShown builds its expected status message with the same value 1, so both sides use
        // one setting.
        doc.data->preferences()->setStatusMessageVerbosity(1);
        doc.data->resetActivityGroups(); // the fixture's activities were added without filing them
        controller = std::make_shared<TarvikWindowController>(doc.data, doc.data->preferencesRef());
        // Calling window() builds the window and its views; the drain lets work queued while
        // loading run before any test searches.
        controller->window();
        MainQueue::drain();
    }
    void TearDown() override
    {
        // The controller is released and its queued work drained before the toolbar defaults and
        // the unit setting are put back.
        controller.reset();
        MainQueue::drain();
        UserDefaults::standard().removeObjectForKey(Toolbar::defaultsKey(kTarvikMainToolbarIdentifier));
        AppPreferences::sharedPreferences().setUnitOptions(m_units);
        UiTest::TearDown();
    }
    void run(double seconds)
    {
        // Steps in sixtieths of a second, so run(0.6) performs about 36 frames; each frame
        // advances the manual clock, runs due animations and drains the main queue.
        for (double done = 0; done < seconds; done += 1.0 / 60) {
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
    void search(const QString& text)
    {
        SearchField* field = controller->searchField();
        ASSERT_TRUE(field);
        // An empty text cancels the search rather than typing nothing, which clears the filter.
        if (text.isEmpty()) {
            field->cancelSearch();
        } else {
            field->typeText(text);
            field->performSearch();
        }
        run(0.6); // the status line's fade
    }
    // The list shows what passes the filter, and the status line describes it (fewer than two selected).
    void expectShown(std::initializer_list<int> indexes)
    {
        QList<Ref<Activity>> expected;
        for (int index : indexes)
            expected << doc.activities.at(index);
        // arrangedObjects is the list after both the search and the group filter have been
        // applied.
        const QList<ObjectRef>& arranged =
            controller->currentActivityDisplayController()->contentObjectsController()->arrangedObjects();
        EXPECT_EQ(arranged.size(), expected.size());
        // Equal sizes plus containment of every expected activity show that the shown set is
        // exactly the expected one.
        for (int index : indexes)
            EXPECT_TRUE(arranged.contains(ObjectRef(doc.activities.at(index)))) << index;
        // The expected message below describes the listed activities, which holds only with fewer
        // than two selected, so a larger selection stops the check.
        ASSERT_LT(controller->currentActivitySelection().size(), 2);
        QList<Ref<Activity>> described;
        // Walks the document's activities instead of the index list so that the expected message
        // receives them in the document's order.
        for (const Ref<Activity>& activity : doc.data->activities())
            if (expected.contains(activity))
                described << activity;
        EXPECT_EQ(controller->statusViewController()->statusText()->text(),
                  TarvikDataStatus(doc.data->athlete()).activityStatusMessageWithActivities(described, true, 1));
    }

    // Initialised before SetUp runs, so it holds the units in force before the fixture switches to
    // metric.
    qint64 m_units = AppPreferences::sharedPreferences().unitOptions();
    // A fixed manual time keeps dates and animations repeatable; only run() moves it.
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    std::shared_ptr<TarvikWindowController> controller;
};

TEST_F(MainWindowSearchTest, TheSearchTextFiltersTheListAndTheStatusLineTogetherWithTheGroup)
{
    // "ri" is a word: Riverside and Ridge walk hold it.
    search(QStringLiteral("ri"));
    expectShown({0, 5});

    // With the sidebar's running group: both must hold.
    const auto running = doc.data->activityGroups()->groups()->findNodeOfType(ActivityGroupTypeAll, QStringLiteral("Running"));
    ASSERT_TRUE(running);
    controller->groupsViewController()->selectGroup(running.get());
    run(0.6);
    expectShown({0});

    // A comparison, in kilometres here; a text without terms leaves the group alone, as does the emptied field.
    search(QStringLiteral("d > 15"));
    expectShown({3});
    // Separators alone yield no terms, so the whole running group shows: activities 0, 3 and 6.
    search(QStringLiteral(" ; , "));
    expectShown({0, 3, 6});
    search(QString());
    expectShown({0, 3, 6});
}

} // namespace

TEST_F(MainWindowSearchTest, AFilterThatHidesTheSelectedActivityTakesItOffTheChart)
{
    // Activity 1 is hidden by the "ri" search; selecting it first and letting the chart catch up
    // shows it is charted before the filter applies.
    controller->setCurrentActivitySelection({doc.activities.at(1)});
    run(0.6);
    ASSERT_EQ(controller->chartViewController()->chartManager().currentActivities(), QList<Ref<Activity>>{doc.activities.at(1)});
    search(QStringLiteral("ri"));
    // The filter must drop the hidden activity from the list's selection and from the chart's
    // current activities alike.
    const QList<ObjectRef> selected = controller->currentActivityDisplayController()->contentObjectsController()->selectedObjects();
    EXPECT_FALSE(selected.contains(ObjectRef(doc.activities.at(1))));
    EXPECT_FALSE(controller->chartViewController()->chartManager().currentActivities().contains(doc.activities.at(1)));
}

TEST_F(MainWindowSearchTest, AGroupMadeFromTheSearchIsAddedOnlyOnOKAndSelectedInTheSidebar)
{
    search(QStringLiteral("ri"));
    // The action opens the group editor sheet with a new group built from the current search;
    // nothing is added to the document yet.
    controller->performAction(QStringLiteral("makeGroupFromSearchFilter:"), nullptr);
    CustomActivityGroupEditorSheetController* sheet = controller->customActivityGroupEditorSheetController();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->addingNewGroup());
    // Cancelling and running past the sheet's close leaves no sheet and no custom groups to
    // archive.
    sheet->cancelEditing();
    run(0.3);
    EXPECT_EQ(controller->customActivityGroupEditorSheetController(), nullptr);
    EXPECT_FALSE(doc.data->activityGroups()->customGroupsForArchiving()) << "cancelled: no group";

    controller->performAction(QStringLiteral("makeGroupFromSearchFilter:"), nullptr);
    sheet = controller->customActivityGroupEditorSheetController();
    ASSERT_TRUE(sheet);
    // The sheet's group is kept so that after OK the sidebar's selection can be compared with this
    // very object.
    const auto group = sheet->groupOriginal();
    sheet->doneEditing();
    run(0.3);
    EXPECT_TRUE(doc.data->activityGroups()->customGroupsForArchiving());
    EXPECT_EQ(controller->groupsViewController()->currentFirstCustomActivityGroup(), group);
    // Without the search the selected group keeps what the search found.
    search(QString());
    expectShown({0, 5});

    // A double click on the group in the sidebar edits it.
    controller->performAction(QStringLiteral("editCustomActivityGroup:"), nullptr);
    ASSERT_TRUE(controller->customActivityGroupEditorSheetController());
    // Editing reuses the same sheet, but with addingNewGroup false and the sidebar's selected
    // group as its original.
    EXPECT_FALSE(controller->customActivityGroupEditorSheetController()->addingNewGroup());
    EXPECT_EQ(controller->customActivityGroupEditorSheetController()->groupOriginal(), group);
    controller->customActivityGroupEditorSheetController()->cancelEditing();
    run(0.3);
}
