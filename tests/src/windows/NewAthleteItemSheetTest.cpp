/*
 * Tests the sheet that adds a new entry to an athlete's weight log. Each test fills an
 * AthleteTestData fixture with entries, opens the sheet over a parent window through begin(), and
 * closes it with a named action through end(). It then checks what the delegate was told, the
 * athlete's weight history and the fixture's undo stack. The manual clock is set past the last
 * entry's date, so a sheet item dated now can be told apart from every logged entry.
 */
#include "AthleteTestSupport.h"

#include "src/windows/AthleteItemDetailsViewController.h"
#include "src/windows/NewAthleteItemSheetController.h"

#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Document.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::AthleteTestData;

namespace {

// Appends didAddItem() at each close callback, so one close yields a one-element vector whose
// value says whether the sheet added its item.
class SheetReceiver : public NewAthleteItemSheetDelegate {
public:
    void newAthleteItemSheetDidClose(NewAthleteItemSheetController& sheet) override { closed.push_back(sheet.didAddItem()); }
    std::vector<bool> closed;
};

class NewAthleteItemSheetTest : public tarvik::test::UiTest {
protected:
    // The delegate is set before the sheet is displayed, so the close callback reaches receiver
    // for every sheet these tests open.
    std::unique_ptr<NewAthleteItemSheetController> begin()
    {
        auto sheet = std::make_unique<NewAthleteItemSheetController>(document.get(), fixture.data);
        sheet->setDelegate(&receiver);
        sheet->displaySheetForWindow(&parent);
        return sheet;
    }
    // The action is dispatched by its selector-style name. Draining the main queue runs the queued
    // close work, so the delegate call and store changes have happened before the test asserts.
    static void end(NewAthleteItemSheetController& sheet, const char* action)
    {
        sheet.performAction(QString::fromLatin1(action), nullptr);
        MainQueue::drain();
    }

    // Now is kLastEntry plus kDay plus 3600.0, so it never equals the kLastEntry date of an entry
    // added at offset 0.
    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay + 3600.0)};
    AthleteTestData fixture;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    Window parent{QRectF(100, 100, 700, 600)};
    SheetReceiver receiver;
};

} // namespace

TEST_F(NewAthleteItemSheetTest, ACancelledSheetAddsNothing)
{
    fixture.addEntry(0, 80.0);
    auto sheet = begin();
    EXPECT_EQ(sheet->headingLabel()->stringValue(), QStringLiteral("New Log Entry"));
    end(*sheet, "cancelAddingActivity:");
    EXPECT_FALSE(sheet->didAddItem());
    EXPECT_EQ(receiver.closed, std::vector<bool>{false});
    EXPECT_EQ(fixture.athlete->countOfWeightHistory(), 1);
    EXPECT_FALSE(fixture.undo.canUndo());
}

TEST_F(NewAthleteItemSheetTest, AnAcceptedSheetAddsACopyOfTheLatestValuesDatedNowAsOneUndoStep)
{
    // Two entries, 7 and 0 days back, with resting heart rates 50 and 48. Clearing the undo
    // actions afterwards leaves the sheet's add as the only undoable step.
    fixture.addEntry(7, 81.0, qint64(50));
    const auto latest = fixture.addEntry(0, 80.0, qint64(48));
    latest->setBodyFatPercent(20.0);
    fixture.undo.removeAllActions();
    auto sheet = begin();
    // The sheet edits a separate item copied from the latest entry: the copy is dated now, while
    // the latest entry keeps kLastEntry.
    ASSERT_NE(sheet->item(), latest);
    EXPECT_EQ(*sheet->item()->date(), Date::now());
    EXPECT_EQ(*latest->date(), Date(AthleteTestData::kLastEntry));
    end(*sheet, "doneAddingActivity:");
    EXPECT_TRUE(sheet->didAddItem());
    EXPECT_EQ(receiver.closed, std::vector<bool>{true});
    ASSERT_EQ(fixture.athlete->countOfWeightHistory(), 3);
    const auto added = fixture.athlete->currentHistoryItem();
    EXPECT_EQ(added, sheet->item());
    EXPECT_DOUBLE_EQ(added->weight().toDouble(), 80.0);
    EXPECT_EQ(added->restingHeartrate().toInteger(), 48);
    // Completed on Add: the mass from the percentage.
    EXPECT_DOUBLE_EQ(added->bodyFatMass().toDouble(), 16.0);

    // The whole add is one undo step: a single undo takes the history from 3 back to 2 and leaves
    // nothing to undo.
    ASSERT_TRUE(fixture.undo.canUndo());
    fixture.undo.undo();
    EXPECT_EQ(fixture.athlete->countOfWeightHistory(), 2);
    EXPECT_FALSE(fixture.undo.canUndo());
}

TEST_F(NewAthleteItemSheetTest, TheNewEntryAdjustsItsBodyValuesWhileTyped)
{
    fixture.addEntry(0, 75.0);
    auto sheet = begin();
    ArrayController& items = *sheet->detailsController()->itemsController();
    // 15 of 75 gives 20 percent. Raising the weight to 80 keeps the 20 percent and recomputes the
    // mass as 16, which is still the value after Add.
    items.setSelectionValueForKey(15.0, QStringLiteral("bodyFatMass"));
    EXPECT_DOUBLE_EQ(sheet->item()->bodyFatPercent().toDouble(), 20.0);
    items.setSelectionValueForKey(80.0, QStringLiteral("weight"));
    EXPECT_DOUBLE_EQ(sheet->item()->bodyFatMass().toDouble(), 16.0);
    end(*sheet, "doneAddingActivity:");
    EXPECT_DOUBLE_EQ(fixture.athlete->currentHistoryItem()->bodyFatMass().toDouble(), 16.0);
}

TEST_F(NewAthleteItemSheetTest, AnEmptyLogStartsAFreshEntryDatedNow)
{
    auto sheet = begin();
    EXPECT_EQ(*sheet->item()->date(), Date::now());
    EXPECT_FALSE(sheet->item()->weight().hasValue());
    // With no weight there is no body mass index, yet Done still adds the empty entry, giving a
    // count of 1.
    EXPECT_FALSE(sheet->detailsController()->bodyMassIndex());
    end(*sheet, "doneAddingActivity:");
    EXPECT_EQ(fixture.athlete->countOfWeightHistory(), 1);
}
