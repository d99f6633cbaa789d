/*
 * Unit tests for the equipment details editor. They cover the multiple-values marker in combo
 * fields, the lock, the parts menu and token field, dropped pictures, unit display, counter
 * recounts, and the popover's commit or discard on close. open() builds a new editor on the
 * fixture document, with selection choices and items, and places its view in a window. Tests drive
 * fields through type(), which acts like user typing, and through commitEditing. TearDown tears
 * the editor down before releasing it and the window, then detaches the undo manager from the
 * document.
 */
#include "EquipmentOutlineTestSupport.h"

#include "src/core/data/TarvikSelectionChoices.h"
#include "src/windows/EquipmentDetailsViewController.h"
#include "src/windows/EquipmentDetailsWindowController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZFixedBindingComboBox.h"
#include "src/core/model/Activity.h"

#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QKeyEvent>
#include <QLineEdit>

using namespace platform;
using tarvik::test::EquipmentOutlineTestData;

namespace {

// A solid 64×48 picture of the given colour, used for drops and for a picture change after the
// editors are gone.
Image equipmentTestPicture(const QColor& colour)
{
    QImage bitmap(64, 48, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(colour);
    return Image::fromBitmap(bitmap);
}

// The editor of some of the fixture's items, shown in a window of its own.
class EquipmentDetailsTest : public tarvik::test::UiTest {
protected:
    // The editor is torn down before the pointers are released, and the window goes after the
    // editor. Detaching the undo manager stops the document from recording into it after the test.
    void TearDown() override
    {
        if (editor)
            editor->tearDown();
        editor.reset();
        window.reset();
        fixture.data->setUndoManager(nullptr);
        UiTest::TearDown();
    }
    // Replaces any editor from an earlier call. Selection choices are set before the items, and
    // the view becomes the content of a 460×520 window.
    EquipmentDetailsViewController& open(const QList<Equipment::Ref>& items)
    {
        editor = std::make_shared<EquipmentDetailsViewController>(fixture.data);
        editor->setSelectionChoices(std::make_shared<TarvikSelectionChoices>(fixture.data.get()));
        editor->setEquipmentItems(items);
        window = std::make_unique<Window>(QRectF(100, 100, 460, 520));
        window->setContentView(editor->view());
        return *editor;
    }
    // QLineEdit::setText does not emit textEdited, so the signal is raised by hand to make the
    // bindings react as they would to typing.
    static void type(TextField& field, const QString& text)
    {
        field.lineEditor()->setText(text);
        Q_EMIT field.lineEditor()->textEdited(text);
    }
    // The parts menu after the editor filled it, without its title item.
    std::vector<MenuItem*> partsMenuItems()
    {
        // update() lets the editor fill the menu before it is read. The loop starts at index 1 to
        // skip the title item.
        Menu& menu = *editor->partsMenu();
        menu.update();
        std::vector<MenuItem*> items;
        for (int index = 1; index < menu.numberOfItems(); ++index)
            items.push_back(menu.itemAtIndex(index));
        return items;
    }
    // Returns null when no entry has that title. Callers that depend on the result assert first.
    MenuItem* partsMenuItemTitled(const QString& title)
    {
        for (MenuItem* item : partsMenuItems())
            if (item->title() == title)
                return item;
        return nullptr;
    }

    UndoManager undo; // outlives the data that records into it
    EquipmentOutlineTestData fixture;
    std::shared_ptr<EquipmentDetailsViewController> editor;
    std::unique_ptr<Window> window;
};

} // namespace

TEST_F(EquipmentDetailsTest, DifferingBrandsShowTheMarkerStayUntouchedAndADeleteClearsBoth)
{
    // Both items are editable, so locking cannot hide the multiple-values behaviour.
    for (const auto& item : {fixture.trainers, fixture.roadBike})
        item->setEditable(true);
    EquipmentDetailsViewController& details = open({fixture.trainers, fixture.roadBike});
    QZFixedBindingComboBox& brand = *details.brandCombo();
    // The two items have different brands, so the combo shows the marker: empty text under a
    // "Multiple values" placeholder.
    EXPECT_TRUE(brand.returnMultiValuesMarkerWithEmptyObjectValue());
    EXPECT_TRUE(isSelectionMarker(brand.bindingNamed(BindingName::Value)->modelValue()));
    EXPECT_TRUE(brand.lineEditor()->text().isEmpty());
    EXPECT_EQ(brand.lineEditor()->placeholderText(), QStringLiteral("Multiple values"));

    // An empty edit over the marker is committed without changing either brand.
    type(brand, QString());
    details.equipmentItemsController()->commitEditing();
    EXPECT_EQ(fixture.trainers->brand(), QStringLiteral("Northstep"));
    EXPECT_EQ(fixture.roadBike->brand(), QStringLiteral("Velox"));

    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // A real backspace key press clears the brand combo's marker flag, so the next empty edit
    // counts as a deliberate deletion.
    QCoreApplication::sendEvent(brand.lineEditor(), &backspace);
    EXPECT_FALSE(brand.returnMultiValuesMarkerWithEmptyObjectValue());
    EXPECT_TRUE(details.nameCombo()->returnMultiValuesMarkerWithEmptyObjectValue()); // only the field of the key
    type(brand, QString());
    details.equipmentItemsController()->commitEditing();
    // The deletion empties both brands. Names stay as they were because only the brand field was
    // edited.
    EXPECT_TRUE(fixture.trainers->brand().value_or(QString()).isEmpty());
    EXPECT_TRUE(fixture.roadBike->brand().value_or(QString()).isEmpty());
    EXPECT_EQ(fixture.trainers->name(), QStringLiteral("Trainers"));
}

TEST_F(EquipmentDetailsTest, OneItemEditsItsOwnValuesWithoutTheMarker)
{
    fixture.chain->setEditable(true);
    EquipmentDetailsViewController& details = open({fixture.chain});
    // A single item has one value per field, so no marker is used and the text shows the item's
    // own value.
    EXPECT_FALSE(details.brandCombo()->returnMultiValuesMarkerWithEmptyObjectValue());
    EXPECT_EQ(details.nameCombo()->lineEditor()->text(), QStringLiteral("Chain"));
    type(*details.storeCombo(), QStringLiteral("Bike shop"));
    details.equipmentItemsController()->commitEditing();
    EXPECT_EQ(fixture.chain->store(), QStringLiteral("Bike shop"));
}

TEST_F(EquipmentDetailsTest, TheLockFlipsEachItemLocksTheFieldsWhileAnyIsLockedAndIsNotRecorded)
{
    // The undo manager is attached and the store is observing, so store edits can be recorded
    // while lock changes can be shown not to be.
    fixture.data->setUndoManager(&undo);
    fixture.data->equipmentStore()->startObservingData();
    fixture.trainers->setEditable(true);
    // Only the trainers are editable, so the selection is mixed. The lock image for that mixed
    // state is kept for comparison.
    EquipmentDetailsViewController& details = open({fixture.trainers, fixture.roadBike});
    const QImage mixed = details.lockImage().bitmap();
    EXPECT_FALSE(details.nameCombo()->isEditable()); // a mixed selection counts as locked

    // Clears the undo stack so canUndo below reflects only the lock toggles.
    undo.removeAllActions();
    // A toggle flips each item separately: the trainers become locked and the road bike unlocked,
    // which is still a mixed state.
    details.toggleLock();
    EXPECT_FALSE(fixture.trainers->editable());
    EXPECT_TRUE(fixture.roadBike->editable());
    EXPECT_EQ(details.lockImage().bitmap(), mixed);
    details.toggleLock();
    EXPECT_TRUE(fixture.trainers->editable());
    EXPECT_FALSE(fixture.roadBike->editable());
    EXPECT_FALSE(undo.canUndo());

    // Once every item is editable, the fields become editable, the lock shows a different image,
    // and the button displays that image.
    fixture.roadBike->setEditable(true);
    details.updateDisplay();
    EXPECT_TRUE(details.nameCombo()->isEditable());
    EXPECT_TRUE(details.tagsField()->isEnabled());
    EXPECT_NE(details.lockImage().bitmap(), mixed);
    EXPECT_EQ(details.lockButton()->image().bitmap(), details.lockImage().bitmap());

    // An edit made here is recorded by the store.
    type(*details.storeCombo(), QStringLiteral("Outlet"));
    details.equipmentItemsController()->commitEditing();
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    // After the undo, the two items no longer both have a store.
    EXPECT_FALSE(fixture.trainers->store() && fixture.roadBike->store());

    EXPECT_FALSE(details.lockButton()->isHidden());
    details.setLockButtonHidden(true);
    EXPECT_TRUE(details.lockButton()->isHidden());
}

TEST_F(EquipmentDetailsTest, TheAssignedPartsMenuOffersRetiredItemsOnlyWhenAlreadyPartsAndNeverTheEditedItem)
{
    // A retired old chain is made a part of the road bike, next to the chain.
    auto oldChain = fixture.add("Old chain", "Velox", "Biking", 5000, 900, 2, std::nullopt);
    oldChain->setRetired(true);
    fixture.roadBike->setPartIds(QStringList{fixture.chain->uniqueId(), oldChain->uniqueId()});
    open({fixture.roadBike});

    QStringList titles;
    for (MenuItem* item : partsMenuItems())
        titles << item->title();
    // Titles are the name followed by ", brand" when a brand is shown. The menu lists the current
    // parts, including the retired one, and the other items, in the order checked here.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Chain"), QStringLiteral("Old chain, Velox"), QStringLiteral("Trainers, Northstep")}));
    // Neither the edited bike nor the retired spikes that are no part of it.

    MenuItem* retiredPart = partsMenuItemTitled(QStringLiteral("Old chain, Velox"));
    ASSERT_TRUE(retiredPart);
    EXPECT_EQ(retiredPart->state(), ControlStateValueOn);
    // A retired item that is already a part is shown as checked but disabled, so it cannot be
    // toggled.
    EXPECT_FALSE(retiredPart->isEnabled());
    MenuItem* chain = partsMenuItemTitled(QStringLiteral("Chain"));
    EXPECT_EQ(chain->state(), ControlStateValueOn);
    EXPECT_TRUE(chain->isEnabled());
    MenuItem* trainers = partsMenuItemTitled(QStringLiteral("Trainers, Northstep"));
    EXPECT_EQ(trainers->state(), ControlStateValueOff);
    EXPECT_TRUE(trainers->isEnabled());

    // assignPart toggles. The trainers are added, the chain is removed, and the retired old chain
    // keeps its place ahead of the newly added trainers.
    editor->assignPart(trainers);
    editor->assignPart(partsMenuItemTitled(QStringLiteral("Chain")));
    EXPECT_EQ(fixture.roadBike->partIds(), (QStringList{oldChain->uniqueId(), fixture.trainers->uniqueId()}));
    EXPECT_EQ(partsMenuItemTitled(QStringLiteral("Trainers, Northstep"))->state(), ControlStateValueOn);
}

TEST_F(EquipmentDetailsTest, ThePartsFieldTakesOnlyOtherKnownItemsAndCompletesOnlyTheirNames)
{
    for (const auto& item : {fixture.roadBike, fixture.trainers})
        item->setEditable(true);
    EquipmentDetailsViewController& details = open({fixture.roadBike, fixture.trainers});
    TokenField& parts = *details.partIdsField();

    // Each comma ends a token. Both edited items and an unknown name are rejected, so no token is
    // made and neither item gets part ids.
    parts.typeText(QStringLiteral("road bike,Nothing like it, trainers ,"));
    EXPECT_EQ(parts.numberOfTokens(), 0);
    EXPECT_FALSE(fixture.roadBike->partIds());
    EXPECT_FALSE(fixture.trainers->partIds());

    // Surrounding spaces and letter case are ignored. The chain becomes a part of both edited
    // items.
    parts.typeText(QStringLiteral("  chain ,"));
    EXPECT_EQ(parts.displayStrings(), QStringList{QStringLiteral("Chain")});
    for (const auto& item : {fixture.roadBike, fixture.trainers})
        EXPECT_EQ(item->partIds(), QStringList{fixture.chain->uniqueId()});

    // Ids that reach the field otherwise pass the same check.
    EXPECT_EQ(details.shouldAddObjects(parts, {fixture.roadBike->uniqueId(), QStringLiteral("no-such-id"), fixture.spikes->uniqueId()}, 0),
              QVariantList{fixture.spikes->uniqueId()});

    struct Case {
        const char* typed;
        QStringList completions;
    };
    // An empty string completes to nothing. Neither edited item is offered, and the retired spikes
    // are not offered either.
    const Case cases[] = {
        {"", {}},
        {"r", {}},                      // the edited bike only
        {"s", {}},                      // the spikes are retired
        {"c", {QStringLiteral("Chain")}},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(details.completionsForSubstring(parts, QString::fromLatin1(entry.typed), 0), entry.completions) << entry.typed;
    // Tag completion ignores case and keeps the given order, so both "Bike" and "bmx" match "b"
    // while "road" does not.
    EXPECT_EQ(details.tagCompletionsForSubstring(QStringLiteral("b"), {QStringLiteral("road"), QStringLiteral("Bike"), QStringLiteral("bmx")}),
              (QStringList{QStringLiteral("Bike"), QStringLiteral("bmx")}));
}

TEST_F(EquipmentDetailsTest, ADroppedPictureGoesToEveryItemAClearRemovesItAndANonImageBeeps)
{
    EquipmentDetailsViewController& details = open({fixture.trainers, fixture.spikes});
    QZBorderedImageView& picture = *details.pictureView();
    // With no picture, the view shows a drop hint and Clear is not enabled.
    EXPECT_EQ(picture.imageHint(), QStringLiteral("Drop an image here"));
    MenuItem clear(QStringLiteral("Clear"), QStringLiteral("clearPicture:"), QString());
    EXPECT_FALSE(details.validateMenuItem(clear));

    const int beeps = beepCount();
    // Dropping an empty image beeps once and assigns nothing.
    details.QZBorderedImageViewDidReceiveDroppedImage(picture, Image());
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_TRUE(fixture.trainers->picture().isNull());

    // One drop gives the picture to every edited item and marks it as assigned by the user.
    details.QZBorderedImageViewDidReceiveDroppedImage(picture, equipmentTestPicture(QColor(200, 40, 30)));
    for (const auto& item : {fixture.trainers, fixture.spikes}) {
        EXPECT_FALSE(item->picture().isNull());
        EXPECT_TRUE(item->userAssignedPicture());
    }
    EXPECT_TRUE(picture.imageHint().isEmpty());
    EXPECT_TRUE(details.validateMenuItem(clear));
    const Color top = details.topContainerViewColor();
    // The top colour follows the red picture: 200/255 ≈ 0.78 red and 40/255 ≈ 0.16 green.
    EXPECT_GT(top.redComponent(), 0.6);
    EXPECT_LT(top.greenComponent(), 0.3);

    // Clearing removes the picture and the user-assigned flag from both items, and the drop hint
    // returns.
    details.clearPicture();
    for (const auto& item : {fixture.trainers, fixture.spikes}) {
        EXPECT_TRUE(item->picture().isNull());
        EXPECT_FALSE(item->userAssignedPicture());
    }
    EXPECT_EQ(picture.imageHint(), QStringLiteral("Drop an image here"));
}

TEST_F(EquipmentDetailsTest, ChangedUnitOptionsShowTheCountersInTheNewUnits)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    const qint64 units = preferences.unitOptions();
    // Starts from metric units. The previous options are saved and restored at the end, since the
    // preferences are shared by the whole app.
    preferences.setUnitOptions(kMetricUnitOptions);
    EquipmentDetailsViewController& details = open({fixture.roadBike});
    EXPECT_EQ(details.fieldForKey(QStringLiteral("distance"))->stringValue(), QStringLiteral("2,150"));
    // The duration 86:06:40 is 310,000 seconds (86 × 3600 + 6 × 60 + 40).
    EXPECT_EQ(details.fieldForKey(QStringLiteral("duration"))->stringValue(), QStringLiteral("86:06:40"));

    preferences.setUnitOptions(kMetricUnitOptions & ~qint64(UnitOptionDistance));
    // The field updates from the preference change alone, without reopening. 1,335.95 is 2,150
    // divided by 1.609344.
    EXPECT_EQ(details.fieldForKey(QStringLiteral("distance"))->stringValue(), QStringLiteral("1,335.95"));
    preferences.setUnitOptions(units);
}

TEST_F(EquipmentDetailsTest, RecountCountsTheActivitiesOfTheEditedItemsOnly)
{
    // The chain's counters are zeroed so that any later value can only come from the recount.
    fixture.chain->setDistance(0.0);
    fixture.chain->setUsageCount(qint64(0));
    TarvikData::ActivityList activities;
    // The 10 km and 20 km activities use the chain and the trainers. The 40 km activity uses only
    // the trainers.
    for (const double distance : {10000.0, 20000.0, 40000.0}) {
        auto activity = std::make_shared<Activity>();
        activity->setDistance(distance);
        activity->setEquipmentIds(distance < 40000.0 ? QStringList{fixture.chain->uniqueId(), fixture.trainers->uniqueId()}
                                                     : QStringList{fixture.trainers->uniqueId()});
        activities << activity;
    }
    fixture.data->addActivitiesNotUndoable(activities);
    open({fixture.chain});
    ASSERT_EQ(fixture.chain->usageCount(), 0); // adding activities counted nothing

    // Recounts only the edited chain: 2 uses and 10,000 + 20,000 = 30,000 distance.
    editor->resetCounters();
    EXPECT_EQ(fixture.chain->usageCount(), 2);
    EXPECT_DOUBLE_EQ(fixture.chain->distance().value_or(0.0), 30000.0);
    EXPECT_EQ(fixture.trainers->usageCount(), 61); // not edited here
    EXPECT_EQ(editor->fieldForKey(QStringLiteral("usageCount"))->stringValue(), QStringLiteral("2"));
}

TEST_F(EquipmentDetailsTest, ThePopoverCommitsThePendingEditOnCloseDiscardsItOnEscapeAndLetsGoOfTheItems)
{
    // The manual clock and single screen make the popover animation and its release after closing
    // depend only on clock.advance.
    ScopedManualClock clock{Date(800000000.0)};
    Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 1.0}});
    Window parent(QRectF(100, 100, 900, 700));
    parent.makeKeyAndOrderFront();
    fixture.trainers->setEditable(true);
    const auto editAndClose = [&](bool escape) {
        // Created with new because the popover releases itself once closed, which
        // setAutoreleasesWhenClosed requests. The test never deletes it.
        auto* popover = new EquipmentDetailsWindowController(fixture.data, {fixture.trainers},
                                                             std::make_shared<TarvikSelectionChoices>(fixture.data.get()), &parent,
                                                             QRectF(400, 500, 60, 20));
        popover->setAutoreleasesWhenClosed(true);
        popover->orderFrontWindowUsingAnimation(false);
        EquipmentDetailsViewController& details = *popover->containerController()->detailsController();
        type(*details.nameCombo(), QStringLiteral("Race flats"));
        // Escape discards the pending name edit, while Done commits it. Either way the editor lets
        // go of its items.
        if (escape)
            popover->cancelOperation();
        else
            popover->containerController()->doneEdit();
        EXPECT_TRUE(details.equipmentItems().isEmpty());
        // Advancing the clock and processing events lets the close finish and the popover release
        // itself before the next round.
        clock.advance(1.0);
        QCoreApplication::processEvents();
    };
    // The cancelled round leaves the old name, and the committed round stores the new one.
    editAndClose(true);
    EXPECT_EQ(fixture.trainers->name(), QStringLiteral("Trainers"));
    editAndClose(false);
    EXPECT_EQ(fixture.trainers->name(), QStringLiteral("Race flats"));
    fixture.trainers->setPicture(equipmentTestPicture(Qt::green)); // no editor hears of it any more
    // Clears the test screens so later tests see none.
    Screen::setScreensForTesting({});
}
