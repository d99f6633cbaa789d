/*
 * Drives the activity inspector through its controls on a fixture document and checks what reaches
 * the activities. open builds an inspector with selection choices over the chosen activities and
 * puts its view in a window. type sets a field's editor text and emits textEdited as typing would,
 * and changes land only after commitEditing on the activities controller. Tests cover
 * multiple-value combos and dates, the lock and undo, equipment naming and menus, swim units and
 * pace, completion lists, time zones, commit and escape when the popover closes, and distance
 * formatting.
 */
#include "ViewsTestDocument.h"

#include "src/core/data/TarvikSelectionChoices.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/GeoCoordinate.h"
#include "src/views/ActivityDetailsViewController.h"
#include "src/views/ActivityDetailsViewControllerTimeZones.h"
#include "src/views/ActivityDetailsWindowController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/controls/QZFixedBindingComboBox.h"
#include "platform/core/Clock.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabView.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimeZone>

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// The inspector of some of the fixture's activities, shown in a window of its own.
class ActivityDetailsTest : public tarvik::test::UiTest {
protected:
    void TearDown() override
    {
        // Only if the test opened an inspector. It is torn down before the pointer and window are
        // released.
        if (details)
            details->tearDown();
        details.reset();
        window.reset();
        UiTest::TearDown();
    }
    // Replaces any earlier inspector, so a test that opens a second one tears down the first
    // itself.
    ActivityDetailsViewController& open(std::initializer_list<int> indexes)
    {
        details = std::make_shared<ActivityDetailsViewController>(doc.data);
        details->setSelectionChoices(std::make_shared<TarvikSelectionChoices>(doc.data.get()));
        TarvikData::ActivityList list;
        for (int index : indexes)
            list << doc.activities.at(index);
        details->setActivities(list);
        window = std::make_unique<Window>(QRectF(100, 100, 480, 640));
        window->setContentView(details->view());
        return *details;
    }
    static void type(TextField& field, const QString& text)
    {
        field.lineEditor()->setText(text);
        // setText alone does not emit textEdited, so the signal is emitted by hand to stand for a
        // user edit.
        Q_EMIT field.lineEditor()->textEdited(text);
    }
    static std::shared_ptr<ValueTransformer> transformerOf(TextField& field)
    {
        // Reads the transformer from the options of the field's Value binding. A missing option
        // gives an empty pointer.
        return field.bindingNamed(BindingName::Value)->options().value(BindingOption::ValueTransformer).value<std::shared_ptr<ValueTransformer>>();
    }
    MenuItem* menuItemTitled(const QString& title)
    {
        Menu& menu = *details->equipmentMenu();
        // Updated first so the lookup sees the current items and states.
        menu.update();
        // Starts at index 1, skipping the menu's first item. Returns null if no item has the
        // title.
        for (int i = 1; i < menu.numberOfItems(); ++i)
            if (menu.itemAtIndex(i)->title() == title)
                return menu.itemAtIndex(i);
        return nullptr;
    }

    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    std::shared_ptr<ActivityDetailsViewController> details;
    std::unique_ptr<Window> window;
};

} // namespace

TEST_F(ActivityDetailsTest, AnUntouchedComboKeepsDifferingMoodsAndAnExplicitClearEmptiesThem)
{
    doc.activities[0]->setMood(QStringLiteral("fine"));
    doc.activities[1]->setMood(QStringLiteral("poor"));
    ActivityDetailsViewController& inspector = open({0, 1});
    QZFixedBindingComboBox& mood = *inspector.moodCombo();
    // Differing moods show as empty text.
    EXPECT_TRUE(mood.lineEditor()->text().isEmpty());

    // An empty commit without any edit key keeps each activity's own mood.
    type(mood, QString());
    inspector.activitiesController()->commitEditing();
    EXPECT_EQ(doc.activities[0]->mood(), QStringLiteral("fine"));
    EXPECT_EQ(doc.activities[1]->mood(), QStringLiteral("poor"));

    // The delete key in the field's editor makes an empty text mean "no mood" for all.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(mood.lineEditor(), &backspace);
    // After a backspace, the combo no longer returns the multiple-values marker for empty text, so
    // the same empty commit now clears both moods.
    EXPECT_FALSE(mood.returnMultiValuesMarkerWithEmptyObjectValue());
    type(mood, QString());
    inspector.activitiesController()->commitEditing();
    // value_or lets a mood that was removed and a mood set to empty text both pass.
    EXPECT_TRUE(doc.activities[0]->mood().value_or(QString()).isEmpty());
    EXPECT_TRUE(doc.activities[1]->mood().value_or(QString()).isEmpty());
}

TEST_F(ActivityDetailsTest, SeveralDatesShowTheFirstAsPlaceholderAndANewDateGoesToAll)
{
    // Activity 5 has no date, so activity 1's date is both the placeholder and the picker's shown
    // date.
    doc.activities[5]->setDate(std::nullopt);
    ActivityDetailsViewController& inspector = open({5, 1, 2});
    const QVariantMap options = inspector.datePicker()->bindingNamed(BindingName::Value)->options();
    EXPECT_EQ(options.value(BindingOption::MultipleValuesPlaceholder).value<Date>(), *doc.activities[1]->date());
    EXPECT_EQ(inspector.datePicker()->dateValue(), *doc.activities[1]->date());

    const Date chosen = doc.activities[2]->date()->addingTimeInterval(3600.0);
    // The chosen date is written to all three, the undated one included.
    inspector.datePicker()->chooseDate(chosen);
    for (int index : {5, 1, 2})
        EXPECT_EQ(doc.activities[index]->date(), chosen) << index;
}

TEST_F(ActivityDetailsTest, TheLockFlipsEachActivityShowsLockedWhileAnyIsAndIsUndoable)
{
    UndoManager undo;
    // The undo manager is set so the lock toggle registers an undo. It is cleared again before the
    // local manager goes out of scope.
    doc.data->setUndoManager(&undo);
    doc.activities[0]->setEditable(true);
    doc.activities[1]->setEditable(true);
    ActivityDetailsViewController& inspector = open({0, 1});
    const QImage unlocked = inspector.lockImage().bitmap();
    EXPECT_TRUE(inspector.distanceField()->isEditable());
    // Locking one of the two switches the lock image to locked.
    doc.activities[0]->setEditable(false);
    const QImage locked = inspector.lockImage().bitmap();
    EXPECT_NE(locked, unlocked);
    EXPECT_EQ(inspector.lockButton()->image().bitmap(), locked); // follows the activities

    undo.removeAllActions();
    // The toggle flips each activity on its own: locked 0 becomes editable and editable 1 becomes
    // locked. One is still locked, so the image stays locked.
    inspector.toggleLock();
    EXPECT_TRUE(doc.activities[0]->editable());
    EXPECT_FALSE(doc.activities[1]->editable());
    EXPECT_EQ(inspector.lockImage().bitmap(), locked);
    EXPECT_FALSE(inspector.distanceField()->isEditable()); // a locked activity keeps its figures
    ASSERT_TRUE(undo.canUndo());
    // A single undo restores both activities.
    undo.undo();
    EXPECT_FALSE(doc.activities[0]->editable());
    EXPECT_TRUE(doc.activities[1]->editable());
    doc.data->setUndoManager(nullptr);

    // The new-activity sheet shows the inspector without its lock.
    EXPECT_FALSE(inspector.lockButton()->isHidden());
    inspector.setLockButtonHidden(true);
    EXPECT_TRUE(inspector.lockButton()->isHidden());
}

TEST_F(ActivityDetailsTest, AnUnknownEquipmentNameAddsAnItemOfTheFirstTypeAndShowsANoteForFiveSeconds)
{
    ActivityDetailsViewController& inspector = open({1, 0});
    const int before = static_cast<int>(doc.data->equipmentStore()->itemsSortedByName().size());
    // Leading spaces and the trailing comma are trimmed. The unknown name makes a new item of type
    // Biking and adds it to both activities.
    inspector.equipmentIdsField()->typeText(QStringLiteral("  Carbon wheels ,"));
    const auto item = doc.data->equipmentStore()->findEquipmentNamed(QStringLiteral("Carbon wheels"));
    ASSERT_TRUE(item);
    EXPECT_EQ(static_cast<int>(doc.data->equipmentStore()->itemsSortedByName().size()), before + 1);
    EXPECT_EQ(item->activityTypeId(), QStringLiteral("Biking"));
    for (int index : {1, 0})
        EXPECT_TRUE(doc.activities[index]->equipmentIds().contains(item->uniqueId())) << index;
    EXPECT_EQ(inspector.equipmentIdsField()->displayStrings(), QStringList{QStringLiteral("Carbon wheels")});

    // The same name again, and blank text, add nothing.
    inspector.equipmentIdsField()->typeText(QStringLiteral("carbon WHEELS,   ,"));
    EXPECT_EQ(static_cast<int>(doc.data->equipmentStore()->itemsSortedByName().size()), before + 1);

    TextField& note = *inspector.equipmentAddedMessageField();
    EXPECT_TRUE(note.stringValue().contains(QStringLiteral("Carbon wheels")));
    // The note is fully opaque at 0.6 seconds, fading by 5.2, transparent by 5.8, and keeps its
    // place in the layout throughout.
    clock.advance(0.6);
    EXPECT_DOUBLE_EQ(note.alphaValue(), 1.0);
    clock.advance(4.6);
    EXPECT_LT(note.alphaValue(), 1.0);
    clock.advance(0.6);
    EXPECT_DOUBLE_EQ(note.alphaValue(), 0.0);
    EXPECT_FALSE(note.isHidden()); // it keeps its place in the form
}

TEST_F(ActivityDetailsTest, TheEquipmentMenuListsRetiredItemsOnlyWhileInUseAndAddsAMixedItemToAll)
{
    open({3, 4}); // the run with the shoes, the ride on the retired bike
    MenuItem* bike = menuItemTitled(QStringLiteral("Old bike"));
    ASSERT_TRUE(bike);
    // Only activity 4 uses the retired bike, so it shows mixed and is disabled. The shoes are
    // mixed too but can be chosen.
    EXPECT_EQ(bike->state(), ControlStateValueMixed);
    EXPECT_FALSE(bike->isEnabled());
    MenuItem* shoes = menuItemTitled(QStringLiteral("Trail shoes"));
    ASSERT_TRUE(shoes);
    EXPECT_EQ(shoes->state(), ControlStateValueMixed);
    EXPECT_TRUE(shoes->isEnabled());
    // Assigning a mixed item adds it to the activity lacking it, which turns its state on.
    details->assignEquipment(shoes);
    EXPECT_TRUE(doc.activities[4]->equipmentIds().contains(doc.shoes->uniqueId()));
    EXPECT_EQ(menuItemTitled(QStringLiteral("Trail shoes"))->state(), ControlStateValueOn);

    details->tearDown();
    // A retired item that none of the selected activities uses is left out of the menu.
    open({0, 1}); // neither uses the retired bike
    EXPECT_FALSE(menuItemTitled(QStringLiteral("Old bike")));
    EXPECT_TRUE(menuItemTitled(QStringLiteral("Trail shoes")));
}

TEST_F(ActivityDetailsTest, ATypeChangeToSwimmingSwitchesUnitsAndTheToggleChangesTheTypeSetting)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    ActivityDetailsViewController& inspector = open({0, 3});
    EXPECT_EQ(inspector.distanceUnitLabel()->stringValue(), preferences.distanceUnitName());
    EXPECT_FALSE(std::dynamic_pointer_cast<DistanceValueTransformer>(transformerOf(*inspector.distanceField()))->usesSwimUnits());

    // Changing a shown activity's type to Swimming switches the unit labels and the transformers
    // to swim units.
    doc.activities[0]->setActivityTypeId(QStringLiteral("Swimming"));
    EXPECT_EQ(inspector.distanceUnitLabel()->stringValue(), preferences.swimDistanceUnitName());
    EXPECT_EQ(inspector.paceUnitLabel()->stringValue(), preferences.swimPaceUnitName());
    EXPECT_TRUE(std::dynamic_pointer_cast<DistanceValueTransformer>(transformerOf(*inspector.distanceField()))->usesSwimUnits());
    EXPECT_TRUE(std::dynamic_pointer_cast<PaceValueTransformer>(transformerOf(*inspector.avgPaceField()))->usesSwimUnits());
    // One transformer per kind and call, shared by the rows of that kind.
    EXPECT_EQ(transformerOf(*inspector.distanceField()), transformerOf(*inspector.totalDistanceField()));

    // The toggle is the type's setting for the whole document.
    TarvikActivityTypes& types = *doc.data->activityTypeStore();
    const bool pace = types.usesPaceForActivityType(QStringLiteral("Swimming"));
    const QString title = inspector.toggleSpeedPaceButton()->title();
    // The flip changes the Swimming type's setting in the document's type store and the button
    // title. If pace was on, it is now off, so the pace field is hidden and the speed field shown.
    inspector.toggleVelocityDisplay();
    EXPECT_NE(types.usesPaceForActivityType(QStringLiteral("Swimming")), pace);
    EXPECT_NE(inspector.toggleSpeedPaceButton()->title(), title);
    EXPECT_EQ(inspector.avgPaceField()->isHidden(), pace);
    EXPECT_EQ(inspector.avgSpeedField()->isHidden(), !pace);
}

TEST_F(ActivityDetailsTest, WithoutActivitiesEveryFirstActivityValueIsEmpty)
{
    // With no activities there is no type colour and speed is shown, not pace. Units are the
    // default ones, there is no date or time zone, and the picker uses the system zone.
    ActivityDetailsViewController& inspector = open({});
    EXPECT_FALSE(inspector.topContainerViewColor());
    EXPECT_FALSE(inspector.showsVelocityAsPace());
    EXPECT_EQ(inspector.distanceUnitLabel()->stringValue(), AppPreferences::sharedPreferences().distanceUnitName());
    EXPECT_FALSE(inspector.firstValidDate());
    EXPECT_FALSE(inspector.firstValidTimeZone());
    EXPECT_EQ(inspector.datePicker()->timeZone(), QTimeZone::systemTimeZone());
}

TEST_F(ActivityDetailsTest, ChoiceListsAddThePreferenceEntriesAndNeedTheSelectionChoices)
{
    doc.activities[0]->setMood(QStringLiteral("Dreamy"));
    doc.activities[1]->setMood(QStringLiteral("fine"));
    ActivityDetailsViewController& inspector = open({0});
    const QStringList preferred = AppPreferences::sharedPreferences().moodDescriptions();
    const std::optional<QStringList> moods = inspector.moodDescriptions();
    ASSERT_TRUE(moods);
    // Moods already used in the document come first, then the preference entries with repeats left
    // out, so "fine" counts once.
    EXPECT_EQ(moods->mid(0, 2), (QStringList{QStringLiteral("Dreamy"), QStringLiteral("fine")}));
    EXPECT_EQ(moods->size(), 2 + preferred.size() - (preferred.contains(QStringLiteral("fine")) ? 1 : 0));
    EXPECT_FALSE(inspector.equipmentDescriptions());
    // Without selection choices there is no mood list at all.
    inspector.setSelectionChoices(nullptr);
    EXPECT_FALSE(inspector.moodDescriptions());

    // Tags complete by prefix, ignoring case, sorted; no match gives none.
    EXPECT_EQ(inspector.tagCompletionsForSubstring(QStringLiteral("RA"), {QStringLiteral("rally"), QStringLiteral("race"), QStringLiteral("trail")}),
              (QStringList{QStringLiteral("race"), QStringLiteral("rally")}));
    EXPECT_FALSE(inspector.tagCompletionsForSubstring(QStringLiteral("x"), {QStringLiteral("race")}));
    // An empty substring gives no completions.
    EXPECT_FALSE(inspector.tagCompletionsForSubstring(QString(), {QStringLiteral("race")}));
}

TEST_F(ActivityDetailsTest, TheDivisionCompletesFromTheCountryOfTheFirstActivity)
{
    doc.activities[0]->setRegionInfoCountryCode(QStringLiteral("DEU"));
    ActivityDetailsViewController& inspector = open({0});
    int selected = -2;
    // For a country with divisions the list comes back with the index of the first entry matching
    // the prefix. selected starts at -2 so the write can be seen.
    const std::optional<QStringList> divisions = inspector.completionsForPartialWord(*inspector.regionInfoDivision(), QStringLiteral("ba"), &selected);
    ASSERT_TRUE(divisions);
    EXPECT_GE(divisions->size(), 10);
    ASSERT_GE(selected, 0);
    EXPECT_TRUE(divisions->at(selected).startsWith(QStringLiteral("Ba"), Qt::CaseInsensitive));
    EXPECT_EQ(ActivityDetailsViewController::firstCompletionIndexForSubstring(QStringLiteral("zz"), *divisions), -1);
    // Only the division field completes: other controls get no list.
    EXPECT_FALSE(inspector.completionsForPartialWord(*inspector.moodCombo(), QStringLiteral("ba"), &selected));

    // An unknown country code gives no list and sets the index to -1.
    doc.activities[0]->setRegionInfoCountryCode(QStringLiteral("XXX"));
    EXPECT_FALSE(inspector.completionsForPartialWord(*inspector.regionInfoDivision(), QStringLiteral("ba"), &selected));
    EXPECT_EQ(selected, -1);

    // The reset reads the region from the start again and leaves the time zone alone.
    EXPECT_TRUE(inspector.regionResetButton()->isHidden());
    doc.activities[0]->setTimeZoneName(QStringLiteral("Asia/Tokyo"));
    doc.activities[0]->setStartLocation(GeoCoordinate(48.1731, 11.5466, 500, 500));
    // A change of activities is announced so the inspector notices the new start location and
    // shows the reset button.
    inspector.triggerChangeForKey(QStringLiteral("activities"));
    EXPECT_FALSE(inspector.regionResetButton()->isHidden());
    inspector.resetRegionInfo();
    EXPECT_EQ(doc.activities[0]->regionInfoCountryCode(), QStringLiteral("DEU"));
    EXPECT_EQ(doc.activities[0]->regionInfoDivision(), QStringLiteral("Bayern"));
    EXPECT_EQ(doc.activities[0]->timeZoneName(), QStringLiteral("Asia/Tokyo"));
}

TEST_F(ActivityDetailsTest, TimeZonesSkipUnknownNamesAndOnlyTheDetailsTabCanBeChosen)
{
    doc.activities[0]->setTimeZoneName(QStringLiteral("Nowhere/Atlantis"));
    doc.activities[1]->setTimeZoneName(QStringLiteral("Asia/Tokyo"));
    ActivityDetailsViewController& inspector = open({0, 1});
    // The unknown zone name is skipped and the next activity's zone is used. The date picker takes
    // it too and follows later changes.
    EXPECT_EQ(inspector.firstValidTimeZone(), QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(inspector.datePicker()->timeZone(), QTimeZone("Asia/Tokyo"));
    doc.activities[1]->setTimeZoneName(QStringLiteral("Europe/Oslo"));
    EXPECT_EQ(inspector.datePicker()->timeZone(), QTimeZone("Europe/Oslo"));

    const auto& zones = ActivityDetailsViewControllerTimeZones::sharedTimeZones().timezones();
    // The shared list holds one zone per available system id, and repeated calls return the same
    // instance.
    ASSERT_EQ(zones.size(), static_cast<size_t>(QTimeZone::availableTimeZoneIds().size()));
    EXPECT_EQ(&ActivityDetailsViewControllerTimeZones::sharedTimeZones(), &ActivityDetailsViewControllerTimeZones::sharedTimeZones());

    TabView& tabs = *inspector.tabView();
    // The details tab is index 1, and clicking tab 0 is refused.
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 1);
    EXPECT_FALSE(tabs.clickTabViewItemAtIndex(0));
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 1);
}

TEST_F(ActivityDetailsTest, ClosingCommitsTheFieldBeingEditedAndEscapeDiscardsOnlyIt)
{
    Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 1.0}});
    Window parent(QRectF(100, 100, 900, 700));
    parent.makeKeyAndOrderFront();
    // Each run opens a popover that releases itself when closed. It commits a route, types a
    // location without committing, then closes by escape or by closing the window.
    const auto editAndClose = [&](bool escape) {
        auto* popover = new ActivityDetailsWindowController(doc.data, {doc.activities[0]}, std::make_shared<TarvikSelectionChoices>(doc.data.get()),
                                                            &parent, QRectF(400, 600, 60, 20));
        popover->setAutoreleasesWhenClosed(true);
        popover->orderFrontWindowUsingAnimation(false);
        ActivityDetailsViewController& inspector = *popover->containerController()->detailsController();
        type(*inspector.routeCombo(), QStringLiteral("Committed route"));
        inspector.activitiesController()->commitEditing();
        type(*inspector.locationCombo(), QStringLiteral("Pending place"));
        if (escape)
            popover->cancelOperation();
        else
            popover->closeWindowAndMakeParentKey(true);
        // Time and events advance so the close and release finish before the checks.
        clock.advance(1.0);
        QCoreApplication::processEvents();
    };
    editAndClose(true);
    EXPECT_EQ(doc.activities[0]->route(), QStringLiteral("Committed route"));
    // Escape dropped the pending location, leaving the earlier value. Closing the window instead
    // commits it.
    EXPECT_EQ(doc.activities[0]->location(), QStringLiteral("Riverside"));
    editAndClose(false);
    EXPECT_EQ(doc.activities[0]->location(), QStringLiteral("Pending place"));
    Screen::setScreensForTesting({});
}

TEST_F(ActivityDetailsTest, TheContainerFitsTheInspectorAndTheTopAreaTakesTheTypeColour)
{
    // Made without selection choices or a parent, only to inspect its container.
    ActivityDetailsWindowController popover(doc.data, {doc.activities[0]}, nullptr);
    ActivityDetailsViewContainerController& container = *popover.containerController();
    View* root = container.view();
    EXPECT_DOUBLE_EQ(container.detailsContainer()->frame().height(), container.detailsController()->view()->frame().height());
    EXPECT_LT(root->frame().height(), 800.0);
    EXPECT_EQ(container.doneButton()->title(), QStringLiteral("Done"));
    View* top = nullptr;
    Color color;
    // The popover asks for its background to take the colour of the inspector's top area. Here
    // that is the Running type's colour.
    ASSERT_TRUE(popover.wantsBackgroundViewColorizationWithTopView(top, color));
    EXPECT_EQ(top, container.detailsController()->basicContainer());
    const auto running = doc.data->activityTypeStore()->activityTypeForId(QStringLiteral("Running"));
    EXPECT_EQ(color, running->color());
    EXPECT_EQ(container.detailsController()->basicContainer()->cachedColor(), running->color());
}

TEST_F(ActivityDetailsTest, DistancesShowTwoFractionDigitsAndTypedFiguresAreReadBack)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // The shared preference outlives the test, so it is saved here and restored at the end.
    const bool metric = preferences.metricUnitsForDistance();
    preferences.setMetricUnitsForDistance(true);
    doc.activities[0]->setEditable(true);
    doc.activities[0]->setDistance(159.99999999999997);
    ActivityDetailsViewController& inspector = open({0});
    // The stored 159.99999999999997 shows as 0.16 with two fraction digits, and typed 0.25 reads
    // back as 250: shown and stored differ by a factor of 1000.
    EXPECT_EQ(inspector.distanceField()->stringValue(), QStringLiteral("0.16"));

    type(*inspector.distanceField(), QStringLiteral("0.25"));
    inspector.activitiesController()->commitEditing();
    EXPECT_NEAR(doc.activities[0]->distance().value_or(0.0), 250.0, 1e-6);
    preferences.setMetricUnitsForDistance(metric);
}
