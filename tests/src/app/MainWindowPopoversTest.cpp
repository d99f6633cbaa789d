// The main window's popovers: where they point, which one stays open, how they close, the
// calendar events they add and the equipment menu of the activity displays.
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/MainMenu.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEvents.h"
#include "src/views/ActivityCalendarViewController.h"
#include "src/views/ActivityDetailsWindowController.h"
#include "src/views/ActivityLapDetailsBaseWindowController.h"
#include "src/views/ActivityLapDetailsWindowController.h"
#include "src/views/ActivityLapsWindowController.h"
#include "src/views/EventDetailsWindowController.h"
#include "src/windows/ActivityEquipmentViewController.h"
#include "src/windows/AthleteDetailsWindowController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZScopeBarView.h"
#include "framework/controls/QZShapeWindow.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// Fixture for the popover tests. Windows opened by a test are kept in controllers until TearDown,
// and time moves only through run(), which steps the manual clock, the animations and the main
// queue together.
class MainWindowPopoversTest : public tarvik::test::UiTest {
protected:
    // Popovers are asked to close, and half a second of frames lets their fade-outs end before the
    // controllers are released. The lap-details preference read when the fixture was constructed
    // is then restored.
    void TearDown() override
    {
        for (const auto& controller : controllers)
            controller->notifyActivityControllersToClose();
        run(0.5);
        controllers.clear();
        MainQueue::drain();
        AppPreferences::sharedPreferences().setShowActivityLapDetailsWindow(m_lapDetails);
        // Items removed from the toolbar are remembered for the next window.
        UserDefaults::standard().removeObjectForKey(Toolbar::defaultsKey(kTarvikMainToolbarIdentifier));
        UiTest::TearDown();
    }

    // The window in front and key, its displays in the responder chain.
    TarvikWindowController& openInFront(int displayMode = 0)
    {
        // The display mode is set before the controller is constructed, so the window opens in
        // that display.
        doc.data->preferences()->setDisplayMode(displayMode);
        controllers.push_back(std::make_shared<TarvikWindowController>(doc.data, doc.data->preferencesRef()));
        TarvikWindowController& controller = *controllers.back();
        controller.window()->orderFront();
        Application::shared().setKeyWindow(controller.window());
        // Patching the responder chains puts the displays in the chain, which the opening commands
        // and anchors depend on.
        controller.patchViewControllerResponderChains();
        run(0.5);
        return controller;
    }
    // Each step advances the manual clock by 1/60 s, runs one animation frame and drains the main
    // queue. For example, run(0.5) takes about 30 steps, because done is a floating-point sum.
    void run(double seconds)
    {
        for (double done = 0; done < seconds; done += 1.0 / 60) {
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
    // The popovers the window shows, sticky or not.
    static std::vector<QZShapeWindowController*> openPopovers(TarvikWindowController& controller)
    {
        std::vector<QZShapeWindowController*> popovers;
        for (Window* child : controller.window()->childWindows())
            if (auto* popover = dynamic_cast<QZShapeWindowController*>(child->windowController()))
                if (!popover->controllerIsClosing())
                    popovers.push_back(popover);
        return popovers;
    }
    // Indexes into the document's activities sorted by date, not in insertion order.
    TarvikData::ActivityRef activity(int index) const { return doc.data->activitiesSortedByDate().at(index); }

    // Read when the fixture is constructed, before any test changes it, so TearDown can put the
    // shared preference back.
    const bool m_lapDetails = AppPreferences::sharedPreferences().showActivityLapDetailsWindow();
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    std::vector<std::shared_ptr<TarvikWindowController>> controllers;
};

} // namespace

// One sticky popover at a time: the laps replace the activity details, the equipment popover
// closes the laps and then itself when the window takes the key back, and the athlete button
// leaves its open popover alone.
TEST_F(MainWindowPopoversTest, EachOpenerClosesTheStickyPopoverAndOnlyTheOthersCloseOnKeyLoss)
{
    TarvikWindowController& controller = openInFront();
    const auto running = activity(0);
    controller.setCurrentActivitySelection({running});

    controller.editCurrentActivity(nullptr);
    auto* details = dynamic_cast<ActivityDetailsWindowController*>(controller.currentStickyDetailWindowController());
    ASSERT_NE(details, nullptr);
    // The activity details are sticky, so losing key does not close them.
    EXPECT_FALSE(details->closesWhenLoosingKey());
    run(0.5);

    controller.showCurrentActivityLaps(nullptr);
    // The closing starts during the laps call itself, before any frame runs.
    EXPECT_TRUE(details->controllerIsClosing()) << "the details close before the laps open";
    auto* laps = dynamic_cast<ActivityLapDetailsBaseWindowController*>(controller.currentStickyDetailWindowController());
    ASSERT_NE(laps, nullptr);
    EXPECT_EQ(laps->activity(), running);
    run(0.5);
    EXPECT_EQ(openPopovers(controller).size(), 1u);

    controller.showCurrentActivityEquipment(nullptr);
    EXPECT_TRUE(laps->controllerIsClosing());
    // The equipment popover opens without being recorded as the sticky popover, yet opening it
    // still closes the laps.
    EXPECT_EQ(controller.currentStickyDetailWindowController(), nullptr) << "the equipment popover is not kept";
    run(0.5);
    const std::vector<QZShapeWindowController*> shown = openPopovers(controller);
    ASSERT_EQ(shown.size(), 1u);
    auto* equipment = dynamic_cast<ActivityEquipmentWindowController*>(shown.front());
    ASSERT_NE(equipment, nullptr);
    EXPECT_TRUE(equipment->closesWhenLoosingKey());
    // Making the popover key and then giving key back to the window is the key loss that closes a
    // popover with closesWhenLoosingKey set.
    Application::shared().setKeyWindow(equipment->window());
    Application::shared().setKeyWindow(controller.window());
    run(0.5);
    EXPECT_TRUE(openPopovers(controller).empty()) << "it closed with the loss of key";

    controller.showAthleteDetails(nullptr);
    QZShapeWindowController* athlete = controller.currentStickyDetailWindowController();
    ASSERT_NE(dynamic_cast<AthleteDetailsWindowController*>(athlete), nullptr);
    run(0.5);
    // A second press while the athlete popover is open keeps the same popover and does not close
    // it.
    controller.showAthleteDetails(nullptr);
    EXPECT_EQ(controller.currentStickyDetailWindowController(), athlete);
    EXPECT_FALSE(athlete->controllerIsClosing());
    EXPECT_EQ(openPopovers(controller).size(), 1u);

    // A new selection closes the sticky popover.
    controller.setCurrentActivitySelection({activity(1)});
    // Only after updateForActivities is the sticky popover released and its closing started.
    controller.updateForActivities({activity(1)});
    EXPECT_EQ(controller.currentStickyDetailWindowController(), nullptr);
    EXPECT_TRUE(athlete->controllerIsClosing());

    // Without a selection the commands that need one open nothing.
    run(0.5);
    controller.setCurrentActivitySelection({});
    // Each command is called through a member pointer with a null sender; none may open a popover
    // while nothing is selected.
    for (auto command : {&TarvikWindowController::editCurrentActivity, &TarvikWindowController::showCurrentActivityLaps,
                         &TarvikWindowController::showCurrentActivityWeather,
                         &TarvikWindowController::showCurrentActivityOptions})
        (controller.*command)(nullptr);
    run(0.5);
    EXPECT_TRUE(openPopovers(controller).empty());
}

// Switching between the laps list and the lap details closes one and opens the other a moment
// later, for the same activity.
TEST_F(MainWindowPopoversTest, TheLapPopoverReopensAsTheOtherKind)
{
    TarvikWindowController& controller = openInFront();
    const auto running = activity(0);
    controller.setCurrentActivitySelection({running});
    run(1.0);
    AppPreferences::sharedPreferences().setShowActivityLapDetailsWindow(false);
    controller.showLapsForActivity(running);
    auto* list = dynamic_cast<ActivityLapsWindowController*>(controller.currentStickyDetailWindowController());
    ASSERT_NE(list, nullptr);
    run(0.5);
    AppPreferences::sharedPreferences().setShowActivityLapDetailsWindow(true);
    list->setReopenWithAlternateWindowController(true);
    list->closeWindowAndMakeParentKey(false);
    run(1.0);
    auto* details = dynamic_cast<ActivityLapDetailsWindowController*>(controller.currentStickyDetailWindowController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->activity(), running);
}

// The athlete details point at the athlete button, else the window-features control, else the
// action menu, else nowhere, always centred below the control.
TEST_F(MainWindowPopoversTest, TheAthleteDetailsFallBackThroughTheToolbarControls)
{
    TarvikWindowController& controller = openInFront();
    Toolbar& toolbar = *controller.toolbar();
    // Where the control shows on screen, in window coordinates (y up from the content's bottom).
    Window& window = *controller.window();
    // Gives the toolbar item's frame in window coordinates with y going up, padded by 15 above and
    // below. For example, with the window's origin at Qt y 600 and an item 30 tall whose top is at
    // Qt y 10, the bottom is y 600 − 10 − 30 = 560, and the padded rect runs from 545 to 605.
    auto frameOf = [&](const QString& identifier) {
        const auto* view = dynamic_cast<View*>(toolbar.itemWithIdentifier(identifier)->view());
        const QPointF topLeft = window.widget()->mapFromGlobal(view->mapToGlobal(QPointF(0, 0)));
        const QPointF origin = window.qtPointFromWindow(QPointF(0, 0));
        return QRectF(topLeft.x() - origin.x(), origin.y() - topLeft.y() - view->height(), view->width(), view->height())
            .adjusted(0, -15, 0, 15);
    };
    // Removes the first item with the identifier. FAIL here only leaves the lambda, and it records
    // the failure.
    auto remove = [&](const QString& identifier) {
        for (int index = 0; index < int(toolbar.items().size()); ++index)
            if (toolbar.items().at(index)->itemIdentifier() == identifier) {
                toolbar.removeItemAtIndex(index);
                return;
            }
        FAIL() << "no such item";
    };
    // Opens the athlete popover, checks that it is anchored in mode 1 to the bottom edge with a
    // centred tip, then closes it and runs frames so the next call starts without it.
    auto athleteAnchor = [&] {
        controller.showAthleteDetails(nullptr);
        QZShapeWindowController* popover = controller.currentStickyDetailWindowController();
        EXPECT_EQ(popover->anchorMode(), 1);
        EXPECT_EQ(popover->preferredAnchorEdge(), unsigned(QZMinYEdge));
        EXPECT_TRUE(popover->centerTip());
        const QRectF anchor = popover->anchorFrame();
        controller.notifyActivityControllersToClose();
        run(0.5);
        return anchor;
    };

    ASSERT_TRUE(toolbar.itemWithIdentifier(TarvikMainToolbarItem::Athlete));
    EXPECT_EQ(athleteAnchor(), frameOf(TarvikMainToolbarItem::Athlete));
    remove(TarvikMainToolbarItem::Athlete);
    EXPECT_EQ(athleteAnchor(), frameOf(TarvikMainToolbarItem::WindowFeatures));
    remove(TarvikMainToolbarItem::WindowFeatures);
    EXPECT_EQ(athleteAnchor(), frameOf(TarvikMainToolbarItem::Action));
    remove(TarvikMainToolbarItem::Action);
    // With the athlete, window-features and action items all removed, no anchor is left and the
    // frame is empty.
    EXPECT_EQ(athleteAnchor(), QRectF());
    // Removing those items does not move the search popover's anchor, which stays on the search
    // item.
    EXPECT_EQ(controller.searchPopoverAnchor(), frameOf(TarvikMainToolbarItem::Search));
}

// The activity details anchor beside the activity in every display; the laps from a tile
// point down at the tile's laps button, or beside the tile when it has none.
TEST_F(MainWindowPopoversTest, AnchorModesAndEdgesFollowTheDisplayAndTheTileButton)
{
    // Each mode opens one more window; the earlier windows stay in controllers until TearDown.
    for (int mode = 0; mode < 4; ++mode) {
        TarvikWindowController& controller = openInFront(mode);
        controller.editActivities({activity(0)});
        QZShapeWindowController* details = controller.currentStickyDetailWindowController();
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->anchorMode(), 1) << "display mode " << mode;
        EXPECT_EQ(details->preferredAnchorEdge(), unsigned(QZMaxXEdge)) << "display mode " << mode;
        controller.notifyActivityControllersToClose();
        run(0.5);
    }

    struct Case {
        int activity;
        int anchorMode;
        unsigned edge;
    };
    // Activity 0 is a run with laps, which points down at the tile's laps button in mode 0.
    // Activity 2 is a swim without laps, which falls back to mode 1 beside the tile.
    const Case cases[] = {{0, 0, QZMinYEdge}, {2, 1, QZMaxXEdge}}; // a run with laps, a swim without
    TarvikWindowController& grid = openInFront(0);
    for (const Case& c : cases) {
        grid.setCurrentActivitySelection({activity(c.activity)});
        run(1.0);
        // Starting the flag at true means the call must clear it when the laps button is
        // available; it must stay true only in the fallback case.
        bool primaryNotAvailable = true;
        const QRectF anchor = grid.anchorFrameForActivities({activity(c.activity)}, QStringLiteral("showCurrentActivityLaps:"),
                                                            &primaryNotAvailable, nullptr, nullptr);
        EXPECT_EQ(primaryNotAvailable, c.anchorMode == 1) << "activity " << c.activity;
        grid.showLapsForActivity(activity(c.activity));
        QZShapeWindowController* laps = grid.currentStickyDetailWindowController();
        ASSERT_NE(laps, nullptr) << "activity " << c.activity;
        // The popover opened by showLapsForActivity uses the same anchor frame that
        // anchorFrameForActivities reported.
        EXPECT_EQ(laps->anchorFrame(), anchor);
        EXPECT_EQ(laps->anchorMode(), c.anchorMode) << "activity " << c.activity;
        EXPECT_EQ(laps->preferredAnchorEdge(), c.edge) << "activity " << c.activity;
        grid.notifyActivityControllersToClose();
        run(0.5);
    }
}

// An activity the display cannot point at anchors at a point inside the display.
TEST_F(MainWindowPopoversTest, AnActivityWithoutAnchorPointsIntoTheDisplay)
{
    TarvikWindowController& controller = openInFront(0);
    // A new activity outside the document has no place in the display to point at.
    auto stranger = std::make_shared<Activity>(); // not in the document, so not shown
    bool primaryNotAvailable = true;
    const QRectF anchor = controller.anchorFrameForActivities({stranger}, QStringLiteral("editCurrentActivity:"),
                                                              &primaryNotAvailable, nullptr, nullptr);
    View* view = controller.currentActivityDisplayController()->view();
    const QRectF bounds = view->convertRectToView(view->bounds(), nullptr);
    ASSERT_GT(bounds.width(), 100);
    ASSERT_GT(bounds.height(), 20);
    EXPECT_FALSE(primaryNotAvailable);
    // The anchor is an empty rect at the origin of a 100 × 20 box centred in the display, with the
    // offsets truncated. For example, a display 331 wide at x 0 gives x = trunc(231 / 2) = 115.
    EXPECT_EQ(anchor, QRectF(bounds.x() + std::trunc((bounds.width() - 100) / 2),
                             bounds.y() + std::trunc((bounds.height() - 20) / 2), 0, 0));
}

// A new event joins the document only when its popover is confirmed; an edited one is not
// added a second time.
TEST_F(MainWindowPopoversTest, ANewEventIsAddedOnlyWhenConfirmed)
{
    TarvikWindowController& controller = openInFront(2);
    ActivityCalendarViewController* calendar = controller.calendarViewController();
    ASSERT_TRUE(calendar);
    TarvikEvents& events = *doc.data->events();
    const qsizetype before = events.items().size();
    auto eventPopover = [&] {
        return dynamic_cast<EventDetailsWindowController*>(controller.currentStickyDetailWindowController());
    };

    // The calendar's context event is the one the new-event popover edits.
    auto dismissed = TarvikEvent::initWithDate(Date(ViewsTestDocument::kFirstDay));
    calendar->setContextEvent(dismissed);
    controller.editNewEvent(nullptr);
    ASSERT_TRUE(eventPopover());
    run(0.5);
    eventPopover()->eventViewController()->cancelEditing();
    run(0.5);
    // Cancelling adds nothing and releases the sticky popover.
    EXPECT_EQ(events.items().size(), before);
    EXPECT_EQ(controller.currentStickyDetailWindowController(), nullptr);

    auto confirmed = TarvikEvent::initWithDate(Date(ViewsTestDocument::kFirstDay + 86400));
    calendar->setContextEvent(confirmed);
    controller.editNewEvent(nullptr);
    ASSERT_TRUE(eventPopover());
    run(0.5);
    // Confirming is what adds the event to the document.
    eventPopover()->eventViewController()->doneEdit();
    run(0.5);
    ASSERT_EQ(events.items().size(), before + 1);
    EXPECT_TRUE(events.items().contains(confirmed));

    controller.editEvent(confirmed, false);
    ASSERT_TRUE(eventPopover());
    run(0.5);
    eventPopover()->eventViewController()->doneEdit();
    run(0.5);
    // Confirming an edit of an event the document already holds leaves the count unchanged.
    EXPECT_EQ(events.items().size(), before + 1) << "an existing event is not added again";
}

// The equipment menu lists items with parts first, then the others, retired ones only while a
// selected activity uses them, and ends with the manage item.
TEST_F(MainWindowPopoversTest, TheEquipmentMenuListsUsableEquipmentThenTheManageItem)
{
    TarvikWindowController& controller = openInFront();
    auto bike = std::make_shared<Equipment>();
    bike->setName(QStringLiteral("Bike"));
    bike->setPartIds(QStringList{doc.shoes->uniqueId()});
    doc.data->equipmentStore()->addEquipment(bike);
    const QString manage = localized(QStringLiteral("UI-MENU:Manage Equipment..."));
    // The menu starts with a stale item, so the titles only match if menuNeedsUpdate replaces the
    // menu's items rather than appending to them. Separators are written as "-".
    auto titles = [&] {
        Menu menu;
        menu.addItem(QStringLiteral("stale"), QString());
        controller.menuNeedsUpdate(menu);
        QStringList list;
        for (const auto& item : menu.items())
            list << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
        return list;
    };

    const auto unused = activity(0);
    controller.setCurrentActivitySelection({unused});
    ASSERT_FALSE(unused->equipmentIds().contains(doc.oldBike->uniqueId()));
    // The new bike has a part, so it comes first in its own group; the retired old bike is left
    // out because no selected activity uses it.
    EXPECT_EQ(titles(), (QStringList{"Bike", "-", "Trail shoes", "-", manage}));

    unused->setEquipmentIds(unused->equipmentIds() + QStringList{doc.oldBike->uniqueId()});
    // Once the selected activity uses the old bike, it appears in the group of items without
    // parts.
    EXPECT_EQ(titles(), (QStringList{"Bike", "-", "Old bike", "Trail shoes", "-", manage}));

    // assignEquipment: adds to all unless all have it, then removes from all.
    const auto other = activity(1);
    controller.setCurrentActivitySelection({unused, other});
    MenuItem shoes(QStringLiteral("Trail shoes"), QStringLiteral("assignEquipment:"), QString());
    shoes.setRepresentedObject(doc.shoes->uniqueId());
    // Whether both activities had the shoes before the call, which decides whether assignEquipment
    // adds them or removes them.
    const bool had = unused->equipmentIds().contains(doc.shoes->uniqueId()) && other->equipmentIds().contains(doc.shoes->uniqueId());
    controller.assignEquipment(ActionArgument(&shoes));
    EXPECT_NE(unused->equipmentIds().contains(doc.shoes->uniqueId()), had);
    // After the call the first activity's state has flipped, and both activities agree, which
    // holds both when the shoes were added and when they were removed.
    EXPECT_EQ(unused->equipmentIds().contains(doc.shoes->uniqueId()), other->equipmentIds().contains(doc.shoes->uniqueId()));

    for (const auto& item : doc.data->equipmentStore()->items())
        doc.data->equipmentStore()->removeEquipment(item);
    // With the store empty, only the manage item is left, with no separators around it.
    EXPECT_EQ(titles(), QStringList{manage});
}

// A popover whose fade-out outlasts its window reports its closing to no one.
TEST_F(MainWindowPopoversTest, PopoversStillClosingWhenTheWindowGoesAwayEndWithoutIt)
{
    // The popovers are told to close and the controllers are released while the fades are still
    // running. The test checks nothing further: it passes when the remaining frames and queued
    // work complete with the window gone.
    TarvikWindowController& controller = openInFront();
    controller.setCurrentActivitySelection({activity(0)});
    controller.editCurrentActivity(nullptr);
    run(0.5);
    controller.showCurrentActivityLaps(nullptr);
    run(0.5);
    controller.notifyActivityControllersToClose();
    controllers.clear();
    run(1.0);
    MainQueue::drain();
}
