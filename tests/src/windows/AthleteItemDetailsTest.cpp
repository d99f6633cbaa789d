/*
 * Exercises the athlete entry details editor and its popover window. The tests cover how the body
 * mass index is derived and refreshed, when the date picker can be edited, how new entries
 * complete related body values, and how pictures are dropped, cleared or taken from the account.
 * The fixture's open() builds an editor over a list of entries and places its view in a fresh
 * window. TearDown tears the editor down and releases it before the window, then runs the base
 * teardown. A manual clock is fixed one day after the fixture's last entry.
 */
#include "AthleteTestSupport.h"

#include "src/windows/AthleteItemDetailsViewController.h"
#include "src/windows/AthleteItemDetailsWindowController.h"

#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QPalette>

using namespace platform;
using tarvik::test::AthleteTestData;

namespace {

using ItemList = TarvikAthleteWeightHistoryItem::List;

class AthleteItemDetailsTest : public tarvik::test::UiTest {
protected:
    // The editor is torn down and released before the window that hosts its view. The base
    // teardown runs last.
    void TearDown() override
    {
        if (editor)
            editor->tearDown();
        editor.reset();
        window.reset();
        UiTest::TearDown();
    }
    // Replaces any previous editor and window. A test that opens twice must tear the first editor
    // down itself, and TearDown handles only the last one.
    AthleteItemDetailsViewController& open(const ItemList& items, bool newItems)
    {
        editor = std::make_shared<AthleteItemDetailsViewController>(fixture.data, items, newItems);
        window = std::make_unique<Window>(QRectF(100, 100, 440, 480));
        window->setContentView(editor->view());
        return *editor;
    }
    // Uses the widget the picker hosts when there is one, and otherwise the picker itself as a
    // widget. The Base palette colour shows whether the picker is drawn enabled or greyed.
    static QColor datePickerBase(const AthleteItemDetailsViewController& controller)
    {
        QWidget* editorWidget = controller.datePicker()->hostedWidget() ? controller.datePicker()->hostedWidget()
                                                                        : static_cast<QWidget*>(controller.datePicker());
        return editorWidget->palette().color(QPalette::Base);
    }

    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay)};
    AthleteTestData fixture;
    std::shared_ptr<AthleteItemDetailsViewController> editor;
    std::unique_ptr<Window> window;
};

} // namespace

TEST_F(AthleteItemDetailsTest, TheBodyMassIndexIsTheMeanOverEntriesWithAWeightAndNeedsABodySize)
{
    struct Case {
        std::optional<double> size;
        std::vector<AthleteLogNumber> weights;
        std::optional<double> bmi;
    };
    const Case cases[] = {
        {1.8, {81.0}, 25.0},
        {1.8, {81.0, AthleteLogNumber(), 64.8}, 22.5}, // the entry without weight does not count
        {1.8, {AthleteLogNumber(), 0.0}, std::nullopt},
        {std::nullopt, {81.0}, std::nullopt},
        {0.0, {81.0}, std::nullopt},
    };
    for (const Case& test : cases) {
        fixture.athlete->setSize(test.size);
        ItemList items;
        for (const AthleteLogNumber& weight : test.weights)
            items << std::make_shared<TarvikAthleteWeightHistoryItem>(Date(0.0), weight, AthleteLogNumber(), AthleteLogNumber(),
                                                                      AthleteLogNumber());
        AthleteItemDetailsViewController controller(fixture.data, items, false);
        const std::optional<double> bmi = controller.bodyMassIndex();
        // Streams the number of weights so a failure identifies which case broke.
        ASSERT_EQ(bmi.has_value(), test.bmi.has_value()) << test.weights.size();
        if (bmi)
            EXPECT_NEAR(*bmi, *test.bmi, 1e-9);
    }
}

// Both entries are in the log at size 2.0 m. 80 and 88 kg give 20 and 22, whose mean is shown as
// "21". Changing the second entry to 96 kg gives 20 and 24, so the field must read "22" without
// any further call.
TEST_F(AthleteItemDetailsTest, AWeightChangeRefreshesTheShownBodyMassIndexAtOnceAlsoForEntriesInTheLog)
{
    fixture.athlete->setSize(2.0);
    const auto first = fixture.addEntry(7, 80.0);
    const auto second = fixture.addEntry(0, 88.0);
    AthleteItemDetailsViewController& controller = open({first, second}, false);
    EXPECT_EQ(controller.bodyMassIndexField()->stringValue(), QStringLiteral("21"));
    second->setWeight(96.0);
    EXPECT_EQ(controller.bodyMassIndexField()->stringValue(), QStringLiteral("22"));
}

// With one entry, the date picker is enabled. With two, it is disabled and painted light grey
// while both entries are selected. Going back to one entry restores both the enabled state and the
// original colour.
TEST_F(AthleteItemDetailsTest, TheDatePickerIsEditableForOneEntryOnlyAndGreyOtherwise)
{
    const auto first = fixture.addEntry(7, 80.0);
    const auto second = fixture.addEntry(0, 81.0);
    AthleteItemDetailsViewController& controller = open({first}, false);
    EXPECT_TRUE(controller.datePicker()->isEnabled());
    const QColor enabledBase = datePickerBase(controller);

    controller.editItems({first, second});
    EXPECT_FALSE(controller.datePicker()->isEnabled());
    EXPECT_EQ(datePickerBase(controller), Color::lightGray().toQColor());
    EXPECT_EQ(controller.itemsController()->selectedObjects().size(), 2);

    controller.editItems({second});
    EXPECT_TRUE(controller.datePicker()->isEnabled());
    EXPECT_EQ(datePickerBase(controller), enabledBase);
    // The retargeted editor follows the new entry only.
    first->setPicture(AthleteTestData::filledImage(Qt::red));
    EXPECT_TRUE(controller.itemImageView()->imageHint().size() > 0);
}

// The same steps run for a new entry and for an existing one. Only the new entry derives values. A
// body fat mass of 16 at 80 kg yields 20 percent. A later weight of 90 keeps 20 percent and
// recomputes the mass as 18. A visceral fat mass of 9 is expected to give a rating of 10. The
// existing entry keeps its percentage empty.
TEST_F(AthleteItemDetailsTest, NewEntriesCompleteTheirBodyValuesWhileExistingOnesStayAsTyped)
{
    for (const bool newItems : {true, false}) {
        auto item = std::make_shared<TarvikAthleteWeightHistoryItem>(Date(0.0), 80.0, AthleteLogNumber(), AthleteLogNumber(),
                                                                     AthleteLogNumber());
        AthleteItemDetailsViewController& controller = open({item}, newItems);
        controller.itemsController()->setSelectionValueForKey(16.0, QStringLiteral("bodyFatMass"));
        if (!newItems) {
            EXPECT_FALSE(item->bodyFatPercent().hasValue());
            continue;
        }
        EXPECT_NEAR(item->bodyFatPercent().toDouble(), 20.0, 1e-9);
        // A later weight keeps the percentage and recomputes the mass.
        controller.itemsController()->setSelectionValueForKey(90.0, QStringLiteral("weight"));
        EXPECT_NEAR(item->bodyFatMass().toDouble(), 18.0, 1e-9);
        EXPECT_NEAR(item->bodyFatPercent().toDouble(), 20.0, 1e-9);
        controller.itemsController()->setSelectionValueForKey(9.0, QStringLiteral("visceralFatMass"));
        EXPECT_NEAR(item->visceralFatRating().toDouble(), 10.0, 1e-9);
        // Tears down this iteration's editor before open() replaces it. The existing-entry
        // iteration skips this through continue and is left to TearDown.
        editor->tearDown();
    }
}

// When no entry has its own picture, the view shows the athlete's blue picture with a hint, and
// clearing is disabled. Dropping an empty image beeps once and changes nothing. Dropping red sets
// the picture on all three entries. Clearing removes them all and brings back the athlete's
// picture and the hint.
TEST_F(AthleteItemDetailsTest, PicturesGoToEveryEditedEntryAndClearRemovesThemAll)
{
    fixture.athlete->setPicture(AthleteTestData::filledImage(Qt::blue));
    const ItemList items{fixture.addEntry(14, 80.0), fixture.addEntry(7, 80.5), fixture.addEntry(0, 81.0)};
    AthleteItemDetailsViewController& controller = open(items, false);
    MenuItem clear(QStringLiteral("Clear"), QStringLiteral("clearPicture:"));
    // Without an own picture the entry shows the athlete's, with the hint.
    EXPECT_FALSE(controller.itemImageView()->imageHint().isEmpty());
    EXPECT_FALSE(controller.validateMenuItem(clear));

    const int beeps = beepCount();
    controller.QZBorderedImageViewDidReceiveDroppedImage(*controller.itemImageView(), Image());
    EXPECT_EQ(beepCount(), beeps + 1);
    for (const auto& item : items)
        EXPECT_FALSE(item->hasPicture());

    const Image dropped = AthleteTestData::filledImage(Qt::red);
    controller.QZBorderedImageViewDidReceiveDroppedImage(*controller.itemImageView(), dropped);
    for (const auto& item : items)
        EXPECT_TRUE(item->hasPicture());
    EXPECT_TRUE(controller.validateMenuItem(clear));
    EXPECT_TRUE(controller.itemImageView()->imageHint().isEmpty());
    EXPECT_EQ(controller.itemImageView()->image().bitmap().pixelColor(4, 4), QColor(Qt::red));

    controller.clearPicture();
    for (const auto& item : items)
        EXPECT_FALSE(item->hasPicture());
    EXPECT_FALSE(controller.itemImageView()->imageHint().isEmpty());
    EXPECT_EQ(controller.itemImageView()->image().bitmap().pixelColor(4, 4), QColor(Qt::blue));
}

// Without an account picture, the command beeps once and sets nothing. Once a green account
// picture exists, it must not beep again and must give every edited entry that picture.
TEST_F(AthleteItemDetailsTest, TheUserPictureCommandBeepsWithoutAnAccountPicture)
{
    const ItemList items{fixture.addEntry(7, 80.0), fixture.addEntry(0, 81.0)};
    AthleteItemDetailsViewController& controller = open(items, false);
    const int beeps = beepCount();
    controller.setAthletePictureToUserPicture();
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_FALSE(items[0]->hasPicture());

    fixture.writeAccountPicture(Qt::green);
    controller.setAthletePictureToUserPicture();
    EXPECT_EQ(beepCount(), beeps + 1);
    for (const auto& item : items)
        EXPECT_EQ(item->picture().bitmap().pixelColor(4, 4), QColor(Qt::green));
}

// The popover's details controller edits existing log entries. Accessing the container's view
// loads it, so the Done button exists before its title is read. editItems on the window controller
// must retarget the same details controller to both entries. Background colorization must use the
// details' top container view and a non-empty colour.
TEST_F(AthleteItemDetailsTest, ThePopoverEditsTheLogEntriesAndIsRetargeted)
{
    const auto first = fixture.addEntry(7, 80.0);
    const auto second = fixture.addEntry(0, 81.0);
    Window parent(QRectF(100, 100, 600, 600));
    AthleteItemDetailsWindowController popover(fixture.data, {first}, &parent, QRectF(200, 500, 40, 20));
    AthleteItemDetailsViewController* details = popover.containerController()->detailsController();
    EXPECT_FALSE(details->newItems());
    popover.containerController()->view();
    EXPECT_EQ(popover.containerController()->doneButton()->title(), QStringLiteral("Done"));
    popover.editItems({first, second});
    EXPECT_EQ(details->items().size(), 2);
    View* top = nullptr;
    Color colour;
    ASSERT_TRUE(popover.wantsBackgroundViewColorizationWithTopView(top, colour));
    EXPECT_EQ(top, details->topContainerView());
    EXPECT_TRUE(colour);
}
