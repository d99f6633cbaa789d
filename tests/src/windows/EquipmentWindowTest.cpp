/*
 * Opens the equipment window controller on the support document, after SetUp adds three activities
 * that reference equipment ids. The tests cover its areas, display switching, tile clicks, chart
 * and status, deleting with undo, presenting by id, anchors and editor popovers. open() creates
 * the window controller and TearDown drops it, then drains the main queue before detaching the
 * undo manager. select() sets a selection on the current display and applies it at once, so most
 * tests need no waiting; those that depend on queued events poll with waitForEvents or run events
 * for a set time.
 */
#include "EquipmentOutlineTestSupport.h"

#include "src/windows/EquipmentCollectionViewController.h"
#include "src/windows/EquipmentOutlineViewController.h"
#include "src/windows/TarvikEquipmentWindowController.h"

#include "src/charts/ChartViewController.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/views/ActivityGroupsViewController.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "framework/controls/QZMultiSplitLayoutArea.h"
#include "framework/controls/QZStatusTextView.h"
#include "framework/controls/QZStatusViewController.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Event.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitForEvents.h"

#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::EquipmentOutlineTestData;
using ActivityRef = std::shared_ptr<Activity>;

namespace {

class EquipmentWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two rides on the road bike, one of them also on the chain, and a run in the trainers.
        ride = use({doc.roadBike, doc.chain});
        secondRide = use({doc.roadBike});
        run = use({doc.trainers});
        // Display 0 opens the collection grid, as the second test checks.
        preferences()->setEquipmentDisplay(0);
        doc.data->setUndoManager(&undo);
    }
    void TearDown() override
    {
        // Dropping the window and draining the queue lets queued work finish while the undo
        // manager is still attached.
        window.reset();
        MainQueue::drain();
        doc.data->setUndoManager(nullptr);
    }

    ActivityRef use(std::initializer_list<Equipment::Ref> items)
    {
        auto activity = std::make_shared<Activity>();
        activity->setActivityTypeId(QStringLiteral("Biking"));
        // Every activity is typed Biking; its distance grows by 1000 per activity already in the
        // document, giving 20000, 21000 and 22000.
        activity->setDistance(20000.0 + 1000.0 * doc.data->activities().size());
        activity->setDuration(3600.0);
        QStringList ids;
        for (const Equipment::Ref& item : items)
            ids << item->uniqueId();
        // The activity refers to its equipment by unique id, in the order given.
        activity->setEquipmentIds(ids);
        doc.data->addActivity(activity);
        return activity;
    }
    TarvikDocumentPreferences* preferences() const { return doc.data->preferences(); }
    TarvikEquipmentWindowController& open(const QStringList& ids = {})
    {
        window = std::make_unique<TarvikEquipmentWindowController>(doc.data, preferences(), ids);
        window->window()->setFrame(QRectF(0, 0, 1040, 700));
        return *window;
    }
    // Selects as the user does, one step after the other, and lets the change reach the window.
    void select(std::initializer_list<Equipment::Ref> items)
    {
        ActivityCollectionBaseViewController* display = window->currentEquipmentDisplayController();
        display->setCurrentSelection(QList<ObjectRef>(items.begin(), items.end()));
        // Applying at once skips the delay before the window hears of the change.
        display->applySelectionImmediately();
    }
    QString status() const { return window->statusViewController()->statusText()->text(); }
    QString statusOf(const QList<Equipment::Ref>& items) const
    {
        // The expected status text, computed directly from the athlete's data, for comparison with
        // the window's status line.
        return TarvikDataStatus(doc.data->athlete()).equipmentStatusMessageWithEquipment(items, true, 2);
    }

    EquipmentOutlineTestData doc;
    UndoManager undo;
    ActivityRef ride, secondRide, run;
    std::unique_ptr<TarvikEquipmentWindowController> window;
};

TEST_F(EquipmentWindowTest, OpensWithTheStoredDisplayTheAreasOfThePreferencesAndTheFirstGivenItemSelected)
{
    // Display 1 is the outline list, and the chart area is hidden because of the preference.
    preferences()->setEquipmentDisplay(1);
    preferences()->setShowEquipmentChart(false);
    // Of the two ids given, only the first ends up selected.
    TarvikEquipmentWindowController& controller = open({doc.chain->uniqueId(), doc.trainers->uniqueId()});

    EXPECT_EQ(controller.currentEquipmentDisplayController(), controller.outlineViewController());
    EXPECT_EQ(controller.currentSelection(), QList<Equipment::Ref>{doc.chain});
    QZMultiSplitView& split = *controller.multiSplitView();
    for (const QString& name :
         {kTarvikEquipmentWindowControllerStatusSplitAreaName, kTarvikEquipmentWindowControllerOuterSplitAreaName,
          kTarvikEquipmentWindowControllerSidebarSplitAreaName, kTarvikEquipmentWindowControllerContentSplitAreaName,
          kTarvikEquipmentWindowControllerChartSplitAreaName, kTarvikEquipmentWindowControllerCollectionSplitAreaName})
        EXPECT_NE(split.areaWithName(name), nullptr) << name.toStdString();
    EXPECT_FALSE(split.isAreaHidden(kTarvikEquipmentWindowControllerSidebarSplitAreaName));
    EXPECT_TRUE(split.isAreaHidden(kTarvikEquipmentWindowControllerChartSplitAreaName));
    EXPECT_TRUE(controller.groupsViewController()->equipmentMode());
    EXPECT_EQ(controller.groupsViewController()->outline()->menu(), nullptr);
    EXPECT_TRUE(controller.chartViewController()->chartManager().equipmentMode());
    EXPECT_EQ(controller.chartViewController()->chart()->preferences()->emptyChartMessage(),
              localized(QStringLiteral("CC:No:Equipment:Message")));
    EXPECT_EQ(controller.toolbar()->identifier(), kTarvikEquipmentToolbarIdentifier);
    // The lists' menu commands travel the responder chain to their controllers.
    ASSERT_TRUE(tarvik::test::waitForEvents([&] { return controller.outlineViewController()->responderChainPatched(); }));
    EXPECT_TRUE(controller.collectionViewController()->responderChainPatched());
    EXPECT_FALSE(controller.shouldCloseDocument());
    EXPECT_EQ(controller.windowTitleForDocumentDisplayName(QStringLiteral("Log")),
              localizedFormat(QStringLiteral("UI:OSX:Window:Title:Equipment"), QStringLiteral("Log")));

    // The chart comes back filled for the selection before its area appears.
    preferences()->setShowEquipmentChart(true);
    // The chart manager already holds the chain's id when the preference flips, while the chart
    // area shows only after later events.
    EXPECT_EQ(controller.chartViewController()->chartManager().equipmentIds(), QStringList{doc.chain->uniqueId()});
    ASSERT_TRUE(tarvik::test::waitForEvents(
        [&] { return !split.isAreaHidden(kTarvikEquipmentWindowControllerChartSplitAreaName); }));
}

TEST_F(EquipmentWindowTest, SwitchingTheDisplayKeepsTheSelectionAndAnUnknownValueChangesNothing)
{
    TarvikEquipmentWindowController& controller = open();
    ASSERT_EQ(controller.currentEquipmentDisplayController(), controller.collectionViewController());
    // Both items selected in the grid must survive the switch to the list; their order is not
    // compared.
    select({doc.trainers, doc.chain});

    controller.switchToListDisplay();
    ASSERT_TRUE(tarvik::test::waitForEvents(
        [&] { return controller.currentEquipmentDisplayController() == controller.outlineViewController(); }));
    const QList<Equipment::Ref> kept = controller.currentSelection();
    EXPECT_EQ(QSet<Equipment::Ref>(kept.begin(), kept.end()), (QSet<Equipment::Ref>{doc.trainers, doc.chain}));
    auto listItem = MenuItem::make(QStringLiteral("List"), QStringLiteral("switchToListDisplay:"));
    EXPECT_TRUE(controller.validateMenuItem(*listItem));
    // The list menu item is enabled and checked while the list is shown.
    EXPECT_EQ(listItem->state(), ControlStateValueOn);

    // An unknown display value leaves the list in place after events have run.
    preferences()->setEquipmentDisplay(7);
    tarvik::test::runEventsFor(50);
    EXPECT_EQ(controller.currentEquipmentDisplayController(), controller.outlineViewController());
}

TEST_F(EquipmentWindowTest, AClickOnATileSelectsItsItem)
{
    TarvikEquipmentWindowController& controller = open();
    controller.window()->orderFront();
    tarvik::test::runEventsFor(50);
    select({});
    QZCollectionView* grid = controller.collectionViewController()->collectionV();
    // Finds the road bike's tile layer and converts its bounds through the grid into window
    // coordinates for the click.
    QZCollectionItemLayer* tile = grid->layerRepresentingItem(doc.roadBike.get());
    ASSERT_NE(tile, nullptr);
    const QPointF at = grid->convertRectToView(grid->convertRectFromLayer(tile->bounds(), tile), nullptr).center();
    // A mouse-down then a mouse-up at the tile centre, sent straight to the grid, make one click.
    for (const EventType type : {EventType::LeftMouseDown, EventType::LeftMouseUp}) {
        Event event(type);
        event.setLocationInWindow(at);
        event.setClickCount(1);
        type == EventType::LeftMouseDown ? grid->mouseDown(event) : grid->mouseUp(event);
    }
    // Waits up to 2000 ms for the selection, and then up to 2000 ms for the chart's equipment ids
    // to follow.
    ASSERT_TRUE(tarvik::test::waitForEvents([&] { return controller.currentSelection() == QList<Equipment::Ref>{doc.roadBike}; }, 2000));
    ASSERT_TRUE(tarvik::test::waitForEvents(
        [&] { return controller.chartViewController()->chartManager().equipmentIds() == QStringList{doc.roadBike->uniqueId()}; }, 2000));
}

TEST_F(EquipmentWindowTest, ChartSeriesFollowTheOrderOfSelectionAndTheStatusDescribesASelectionOfTwoOrMore)
{
    TarvikEquipmentWindowController& controller = open();
    // With fewer than two items selected, the status describes all the equipment.
    const QString allItems = statusOf(doc.data->equipmentStore()->items());
    EXPECT_EQ(status(), allItems);

    // The trainers come after the chain in the grid, but were selected first.
    select({doc.trainers});
    EXPECT_EQ(status(), allItems);
    select({doc.trainers, doc.chain});
    ChartViewManagementController& chart = controller.chartViewController()->chartManager();
    // The chart lists ids in selection order, trainers first, and charts the run and the first
    // ride, the activities of those two items; the status names the same items in grid order,
    // chain first.
    EXPECT_EQ(chart.equipmentIds(), (QStringList{doc.trainers->uniqueId(), doc.chain->uniqueId()}));
    const auto& charted = chart.currentActivities();
    EXPECT_EQ(QSet<ActivityRef>(charted.begin(), charted.end()), (QSet<ActivityRef>{run, ride}));
    EXPECT_EQ(status(), statusOf({doc.chain, doc.trainers}));

    // An empty selection empties the chart's ids and activities.
    select({});
    EXPECT_TRUE(chart.equipmentIds().isEmpty());
    EXPECT_TRUE(chart.currentActivities().isEmpty());
}

TEST_F(EquipmentWindowTest, DeletingAnItemInUseAsksFirstAndOneUndoRestoresItAndItsActivities)
{
    TarvikEquipmentWindowController& controller = open();
    MainQueue::drain();
    const QString bikeId = doc.roadBike->uniqueId();

    // The road bike is used by both rides, so deleting it asks first, naming the item and the
    // count 2.
    controller.deleteEquipment(doc.roadBike);
    Alert* question = controller.deleteConfirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->messageText(),
              localizedFormat(QStringLiteral("UI:Equipment:Delete:Text:n activities"), QStringLiteral("Road Bike"), 2LL));
    EXPECT_TRUE(question->messageText().contains(QStringLiteral("“Road Bike” is used by 2 activities")))
        << question->messageText().toStdString();
    question->respond(1001); // "Don't Delete"
    MainQueue::drain();
    // Declining keeps the item and its id on the activities.
    EXPECT_EQ(doc.data->equipmentStore()->findEquipmentWithId(bikeId), doc.roadBike);
    EXPECT_TRUE(secondRide->equipmentIds().contains(bikeId));

    controller.deleteEquipment(doc.roadBike);
    ASSERT_NE(controller.deleteConfirmation(), nullptr);
    // Response 1000 carries out the delete: the item leaves the store and its id leaves each ride
    // that used it.
    controller.deleteConfirmation()->respond(1000);
    MainQueue::drain();
    EXPECT_EQ(doc.data->equipmentStore()->findEquipmentWithId(bikeId), nullptr);
    EXPECT_EQ(ride->equipmentIds(), QStringList{doc.chain->uniqueId()});
    EXPECT_TRUE(secondRide->equipmentIds().isEmpty());
    EXPECT_EQ(undo.undoActionName(), localized(QStringLiteral("UNDO:Delete Equipment")));

    // One undo restores the item and its id on both rides, in the first ride's original order with
    // the bike first.
    undo.undo();
    EXPECT_EQ(doc.data->equipmentStore()->findEquipmentWithId(bikeId), doc.roadBike);
    EXPECT_EQ(ride->equipmentIds(), (QStringList{bikeId, doc.chain->uniqueId()}));
    EXPECT_EQ(secondRide->equipmentIds(), QStringList{bikeId});
}

TEST_F(EquipmentWindowTest, AnItemOfOneActivityNamesItAndAnUnusedItemGoesWithoutAQuestion)
{
    TarvikEquipmentWindowController& controller = open();
    // The trainers are used only by the run, so the single-activity message is shown.
    controller.deleteEquipment(doc.trainers);
    ASSERT_NE(controller.deleteConfirmation(), nullptr);
    EXPECT_EQ(controller.deleteConfirmation()->messageText(),
              localizedFormat(QStringLiteral("UI:Equipment:Delete:Text:1 activity"), QStringLiteral("Trainers")));
    controller.deleteConfirmation()->respond(1001);
    MainQueue::drain();

    // The spikes are used by no activity, so they are deleted at once, still as an undoable step.
    controller.deleteEquipment(doc.spikes);
    EXPECT_EQ(controller.deleteConfirmation(), nullptr);
    EXPECT_EQ(doc.data->equipmentStore()->findEquipmentWithId(doc.spikes->uniqueId()), nullptr);
    EXPECT_EQ(undo.undoActionName(), localized(QStringLiteral("UNDO:Delete Equipment")));

    // Without a current item the menu's Delete is off.
    select({});
    auto deleteItem = MenuItem::make(QStringLiteral("Delete"), QStringLiteral("delete:"));
    EXPECT_FALSE(controller.validateMenuItem(*deleteItem));
}

TEST_F(EquipmentWindowTest, PresentingAnIdSelectsOnlyThatItemAndAnUnknownIdIsLogged)
{
    TarvikEquipmentWindowController& controller = open();
    select({doc.trainers, doc.chain});
    // Presenting an id replaces a two-item selection with just that item.
    controller.presentEquipmentWithId(doc.roadBike->uniqueId());
    EXPECT_EQ(controller.currentSelection(), QList<Equipment::Ref>{doc.roadBike});

    tarvik::test::LogCapture log;
    // An unknown id keeps the selection and writes one log line naming it.
    controller.presentEquipmentWithId(QStringLiteral("no-such-item"));
    EXPECT_EQ(controller.currentSelection(), QList<Equipment::Ref>{doc.roadBike});
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Equipment ID \"no-such-item\" not found in this document")))
        << log.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(EquipmentWindowTest, TheFallbackAnchorIsNarrowedAroundTheCentreOfTheDisplay)
{
    struct Case {
        QRectF bounds;
        QRectF anchor;
    };
    // The first bounds are narrowed to a 100 by 20 box around their centre at 160.5, 40.5, giving
    // origin 110, 30 with the half point dropped; bounds of 100 by 20 or less in both directions
    // come back unchanged.
    const Case cases[] = {
        {QRectF(10, 20, 301, 41), QRectF(110, 30, 100, 20)},
        {QRectF(0, 0, 80, 12), QRectF(0, 0, 80, 12)},
        {QRectF(5, 5, 100, 20), QRectF(5, 5, 100, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TarvikEquipmentWindowController::narrowedAnchorFrame(c.bounds), c.anchor);
}

} // namespace

TEST_F(EquipmentWindowTest, TheEditorsOpenForTheCurrentItemAndOnlyTheDetailsPopoverStays)
{
    TarvikEquipmentWindowController& controller = open();
    controller.window()->orderFront();
    tarvik::test::runEventsFor(50);
    // The same menu item is validated against the current selection before and after one is made.
    MenuItem edit(QString(), QStringLiteral("editCurrentEquipment:"), QString());
    select({});
    EXPECT_FALSE(controller.validateMenuItem(edit)) << "nothing to edit";
    // With nothing selected, the edit action opens no popover.
    controller.editCurrentEquipment(ActionArgument());
    EXPECT_EQ(controller.currentStickyDetailWindowController(), nullptr);

    select({doc.roadBike});
    EXPECT_TRUE(controller.validateMenuItem(edit));
    controller.editCurrentEquipment(ActionArgument());
    // Editing the selected road bike keeps a details popover that stays open when its window loses
    // key and anchors with mode 1.
    QZShapeWindowController* details = controller.currentStickyDetailWindowController();
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(details->closesWhenLoosingKey());
    EXPECT_EQ(details->anchorMode(), 1) << "the details popover anchors beside its item";

    // A tile button's anchor carries the button's image for the popover to draw.
    const auto checksAnchor = controller.anchorFrameForEquipment({doc.roadBike}, QStringLiteral("editEquipmentChecks:"));
    // The anchor for the checks button is available and carries an image.
    ASSERT_FALSE(checksAnchor.primaryAnchorNotAvailable);
    EXPECT_FALSE(checksAnchor.image.isNull());

    // Another editor closes the details popover first and is not kept.
    controller.editEquipmentChecks(ActionArgument());
    EXPECT_EQ(controller.currentStickyDetailWindowController(), nullptr);
    MainQueue::drain();

    // A second request while the sheet is open keeps the same controller.
    controller.addNewEquipment();
    NewEquipmentSheetController* sheet = controller.newEquipmentSheetController();
    ASSERT_NE(sheet, nullptr);
    controller.addNewEquipment();
    EXPECT_EQ(controller.newEquipmentSheetController(), sheet) << "one sheet at a time";
}

TEST_F(EquipmentWindowTest, ADetailsPopoverStillClosingWhenItsWindowGoesAwayEndsWithoutIt)
{
    TarvikEquipmentWindowController& controller = open();
    controller.window()->orderFront();
    select({doc.roadBike});
    controller.editCurrentEquipment(ActionArgument());
    ASSERT_NE(controller.currentStickyDetailWindowController(), nullptr);
    tarvik::test::runEventsFor(50);
    // The checks close the details popover, whose fade-out outlasts the window.
    controller.editEquipmentChecks(ActionArgument());
    // The window is destroyed right after the checks start the details popover's fade-out; running
    // 400 ms of events afterwards lets that fade finish without the window, and the test has no
    // other check.
    window.reset();
    tarvik::test::runEventsFor(400);
}
