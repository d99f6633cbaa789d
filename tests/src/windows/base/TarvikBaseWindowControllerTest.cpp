/*
 * Tests how the base window controller numbers selected objects by selection order, and when a new
 * selection counts as a change. It also checks how the controller's save-progress sheet follows
 * the document's long-save notifications. A small Item type stores its position, while the fixture
 * picks items by letter and prints their positions as a four-character string. A separate fixture
 * registers the controller with a document, posts start and finish notifications under that
 * document's sender, and checks whether the sheet shows depending on which window is main.
 */
#include "src/core/model/Activity.h"
#include "src/windows/base/ProgressSheetController.h"
#include "src/windows/base/TarvikBaseSelectionCoordinator.h"
#include "src/windows/base/TarvikBaseWindowController.h"
#include "WindowBasesTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"

#include "platform/ui/UiTestSupport.h"

#include <map>

using namespace platform;

namespace {

constexpr qint64 kNone = kTarvikNoSelectionOrderPosition;

// Stores only the position the controller gives it, starting with no position.
class Item : public TarvikOrderedSelectionObject {
public:
    qint64 selectionOrderIndex() const override { return index; }
    void setSelectionOrderIndex(qint64 value) override { index = value; }
    qint64 index = kNone;
};

using Selection = TarvikBaseWindowController::Selection;

class TarvikBaseWindowControllerTest : public tarvik::test::UiTest {
protected:
    std::map<char, std::shared_ptr<Item>> items{{'A', std::make_shared<Item>()}, {'B', std::make_shared<Item>()},
                                                {'C', std::make_shared<Item>()}, {'D', std::make_shared<Item>()}};
    // Keeps the letter order, which stands for the order of selection.
    Selection pick(const std::string& names)
    {
        Selection selection;
        for (char name : names)
            selection.push_back(items.at(name));
        return selection;
    }
    // The indices of A to D, "-" for no position.
    std::string indices() const
    {
        std::string text;
        for (const auto& [name, item] : items)
            text += item->index == kNone ? '-' : static_cast<char>('0' + item->index);
        return text;
    }
};

} // namespace

TEST_F(TarvikBaseWindowControllerTest, TheSelectionOrderNumbersObjectsInTheOrderTheyWereSelected)
{
    TarvikBaseWindowController controller;
    struct Step {
        std::string selection;
        std::string indices; // A B C D
    };
    // A lone object gets no position. New members are appended after the kept ones, which keep
    // their relative order but close up: from BAC (A0 B1 C2) to AC gives A0 C1, and DCB then BD
    // gives D0 B1.
    for (const Step& step : {Step{"A", "----"}, Step{"AB", "01--"}, Step{"BAC", "012-"}, Step{"AC", "0-1-"},
                             Step{"A", "----"}, Step{"", "----"}, Step{"DCB", "-210"}, Step{"BD", "-1-0"}}) {
        SCOPED_TRACE(step.selection);
        controller.updateSelectionOrderWithNewSelection(pick(step.selection));
        EXPECT_EQ(indices(), step.indices);
        EXPECT_EQ(controller.selectionOrder().size(), step.selection.size());
    }
}

TEST_F(TarvikBaseWindowControllerTest, OnlyADifferentSetOfMembersIsAChangeAndDestructionClearsEveryPosition)
{
    auto controller = std::make_unique<TarvikBaseWindowController>();
    // Empty against empty is no change.
    EXPECT_FALSE(controller->didSelectionChangeWithNewSelection({}));
    controller->updateSelectionOrderWithNewSelection(pick("ABC"));
    // The same members in another order are no change; dropping or adding one is.
    EXPECT_FALSE(controller->didSelectionChangeWithNewSelection(pick("CAB")));
    EXPECT_TRUE(controller->didSelectionChangeWithNewSelection(pick("AB")));
    EXPECT_TRUE(controller->didSelectionChangeWithNewSelection(pick("ABD")));
    // Destroying the controller resets every object it had numbered.
    controller.reset();
    EXPECT_EQ(indices(), "----");
}

TEST_F(TarvikBaseWindowControllerTest, ActivitiesKeepTheirPlaceThroughTheSharedProtocol)
{
    auto first = std::make_shared<Activity>(), second = std::make_shared<Activity>();
    EXPECT_EQ(first->selectionOrderIndex(), kNone);
    TarvikBaseWindowController controller;
    // Activity takes part in the same ordering, so it is numbered the same way.
    controller.updateSelectionOrderWithNewSelection({second, first});
    EXPECT_EQ(second->selectionOrderIndex(), 0);
    EXPECT_EQ(first->selectionOrderIndex(), 1);
    // A lone selection clears both, including the one no longer selected.
    controller.updateSelectionOrderWithNewSelection({first});
    EXPECT_EQ(first->selectionOrderIndex(), kNone);
    EXPECT_EQ(second->selectionOrderIndex(), kNone);
}

TEST(TarvikBaseWindowController, NumberingFromNoPositionNeverCountsPastIt)
{
    auto lone = std::make_shared<Item>();
    Selection objects{lone};
    // Starting from no position leaves the item unnumbered and returns no position.
    EXPECT_EQ(TarvikBaseWindowController::reindexSelectionOrder(objects, kNone), kNone);
    EXPECT_EQ(lone->index, kNone);
    Selection none;
    // With nothing to number, the starting value comes back as is.
    EXPECT_EQ(TarvikBaseWindowController::reindexSelectionOrder(none, 3), 3);
}

TEST(TarvikBaseSelectionCoordinator, LocksAndKnowsItsCompanionWhileItLives)
{
    TarvikBaseSelectionCoordinator activities;
    // Locking marks the coordinator as temporarily blocked until it is unlocked.
    activities.lockSelections();
    EXPECT_TRUE(activities.isBlockedTemporarily());
    activities.unlockSelections();
    EXPECT_FALSE(activities.isBlockedTemporarily());
    {
        TarvikBaseSelectionCoordinator athlete;
        activities.setCompanionCoordinator(&athlete);
        EXPECT_EQ(activities.companionCoordinator(), &athlete);
    }
    // Once the companion is destroyed, the link reads as null.
    EXPECT_EQ(activities.companionCoordinator(), nullptr);
}

// ---------------------------------------------------------------------------------------------

class SaveProgressTest : public tarvik::test::UiTest {
protected:
    ScopedManualClock clock{Date(4000.0)};
    std::shared_ptr<DataDocument> document = std::make_shared<DataDocument>();
    std::shared_ptr<TarvikBaseWindowController> controller = std::make_shared<TarvikBaseWindowController>();

    void SetUp() override
    {
        UiTest::SetUp();
        document->addWindowController(controller);
        controller->window()->orderFront();
    }
    void TearDown() override
    {
        MainQueue::drain();
        UiTest::TearDown();
    }
    // Uses this document's sender; the last test shows that another document's sender is ignored.
    void post(const QString& name) { NotificationCenter::defaultCenter().post(name, document->sender()); }
    bool sheetShown() const
    {
        DocumentSaveProgressSheetController* sheet = controller->saveProgressSheetController();
        // Shown means the sheet exists, its window has been loaded and that window is acting as a
        // sheet; windowIfLoaded avoids loading it here.
        return sheet && sheet->windowIfLoaded() && sheet->windowIfLoaded()->isSheet();
    }
};

TEST_F(SaveProgressTest, ALongSaveOnTheMainWindowShowsTheSheetAtOnceUntilItFinishes)
{
    EXPECT_EQ(controller->tarvikDataObject(), document->data.get());
    Application::shared().setMainWindow(controller->window());
    post(kTarvikDocumentFinishedTimeIntensiveSaveOperationNotificationName); // no sheet: nothing
    post(kTarvikDocumentStartingTimeIntensiveSaveOperationNotificationName);
    // As the main window it gets the sheet straight away.
    ASSERT_TRUE(sheetShown());
    DocumentSaveProgressSheetController* sheet = controller->saveProgressSheetController();
    EXPECT_EQ(controller->window()->attachedSheet(), sheet->window());
    EXPECT_EQ(sheet->mainMessageField()->stringValue(), QStringLiteral("Preparing Tarvik data…"));
    post(kTarvikDocumentStartingTimeIntensiveSaveOperationNotificationName); // a second start is ignored
    EXPECT_EQ(controller->saveProgressSheetController(), sheet);
    post(kTarvikDocumentFinishedTimeIntensiveSaveOperationNotificationName);
    // Finishing drops the controller's sheet and detaches it.
    EXPECT_EQ(controller->saveProgressSheetController(), nullptr);
    EXPECT_EQ(controller->window()->attachedSheet(), nullptr);
    MainQueue::drain();
}

TEST_F(SaveProgressTest, AWindowThatIsNotMainShowsTheSheetWhenItBecomesMainUnlessTheSaveFinishedFirst)
{
    // Not main: the sheet is made but held back until the window becomes main.
    post(kTarvikDocumentStartingTimeIntensiveSaveOperationNotificationName);
    ASSERT_NE(controller->saveProgressSheetController(), nullptr);
    EXPECT_FALSE(sheetShown());
    Application::shared().setMainWindow(controller->window());
    EXPECT_TRUE(sheetShown());
    post(kTarvikDocumentFinishedTimeIntensiveSaveOperationNotificationName);
    MainQueue::drain();

    // Start and finish both arrive while no window is main, so becoming main afterwards shows
    // nothing.
    Application::shared().setMainWindow(nullptr);
    post(kTarvikDocumentStartingTimeIntensiveSaveOperationNotificationName);
    post(kTarvikDocumentFinishedTimeIntensiveSaveOperationNotificationName);
    Application::shared().setMainWindow(controller->window());
    EXPECT_EQ(controller->window()->attachedSheet(), nullptr);
    // Another document's save is not this window's business.
    DataDocument other;
    NotificationCenter::defaultCenter().post(kTarvikDocumentStartingTimeIntensiveSaveOperationNotificationName, other.sender());
    EXPECT_EQ(controller->saveProgressSheetController(), nullptr);
}
