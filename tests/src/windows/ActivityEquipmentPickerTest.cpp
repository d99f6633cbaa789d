/*
 * Checks the activity equipment picker against a fixture store: grid size per item count, which
 * filters it offers and which items each one shows, the remembered filter, undoable assignment by
 * toggling tiles, the empty-store and Manage buttons, and a screenshot. Each test opens a picker
 * with open(), or a popover over the parent window, and drives it through its scope bar and array
 * controller. The parent window's delegate is an EquipmentWindowOpener, so actions the picker
 * sends upward land in its received list. endTurn() advances the manual clock and drains queued
 * main-queue work, so deferred actions run and each change becomes its own undo step.
 */
#include "EquipmentOutlineTestSupport.h"
#include "support/Screenshots.h"

#include "src/core/model/Activity.h"
#include "src/windows/ActivityEquipmentMiniController.h"
#include "src/windows/ActivityEquipmentViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZScopeBarView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QPainter>

using namespace platform;
using tarvik::test::EquipmentOutlineTestData;

namespace {

// The document's part: opens the equipment window when the picker asks for it.
class EquipmentWindowOpener : public ActionTarget, public WindowDelegate {
public:
    // Claims only the two actions that open the equipment window, so the test sees exactly those
    // and no others.
    bool respondsToAction(const QString& action) const override
    {
        return action == QStringLiteral("toggleTarvikEquipment:") ||
               action == QStringLiteral("showTarvikEquipmentAndOpenNewEquipmentSheet:");
    }
    bool performAction(const QString& action, const ActionArgument&) override
    {
        // Records every action it is sent, in order, so a test can check both which action came
        // and that it came only once.
        received << action;
        return true;
    }
    QStringList received;
};

class ActivityEquipmentPickerTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // One fixed 1440 by 1000 screen, so the window and popover layout does not depend on the
        // machine running the test.
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
        // The picker remembers its last filter in shared preferences. Clearing it here and in
        // TearDown makes each test start from the default filter.
        AppPreferences::sharedPreferences().setActivityEquipmentWindowSelectedScopeBarButtonContext(QString());
        // With the undo manager attached, changes to the activity are recorded, so tests can undo
        // them or check that nothing was recorded.
        fixture.data->setUndoManager(&undo);
        // The road bike is a group with the chain as its part.
        fixture.roadBike->setPartIds(QStringList{fixture.chain->uniqueId()});
        activity = fixture.data->addNewActivity();
        // Actions sent up from the picker reach the opener through this window's delegate.
        parent.setDelegate(&opener);
        parent.makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        fixture.data->setUndoManager(nullptr);
        AppPreferences::sharedPreferences().setActivityEquipmentWindowSelectedScopeBarButtonContext(QString());
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
    std::unique_ptr<ActivityEquipmentViewController> open(const Ref<TarvikEquipment>& store)
    {
        auto picker = std::make_unique<ActivityEquipmentViewController>(store, activity, fixture.data->preferences());
        // Asking for the view loads it, so the grid, scope bar and arranged objects exist before
        // the test looks at them.
        picker->view();
        return picker;
    }
    std::unique_ptr<ActivityEquipmentViewController> open() { return open(fixture.data->equipmentStore()); }
    static QStringList filterTitles(ActivityEquipmentViewController& picker)
    {
        QStringList titles;
        for (const auto& item : picker.scopeBarView()->bar().items())
            titles << item->title();
        return titles;
    }
    static void chooseFilter(ActivityEquipmentViewController& picker, const QString& title)
    {
        QZScopeBar& bar = picker.scopeBarView()->bar();
        // A title that matches no button leaves the current selection as it is.
        for (const auto& item : bar.items())
            if (item->title() == title)
                bar.selectButton(item.get());
    }
    static QStringList shownNames(ActivityEquipmentViewController& picker)
    {
        QStringList names;
        for (const ObjectRef& object : picker.arrayController()->arrangedObjects())
            names << std::dynamic_pointer_cast<Equipment>(object)->name().value_or(QString());
        return names;
    }
    // A click on a tile in toggle mode.
    static void toggle(ActivityEquipmentViewController& picker, const Equipment::Ref& item)
    {
        QList<ObjectRef> selected = picker.arrayController()->selectedObjects();
        // removeOne returns false when the item was not selected, so the item is added instead; a
        // second call removes it again.
        if (!selected.removeOne(item))
            selected << item;
        picker.arrayController()->setSelectedObjects(selected);
    }
    void endTurn()
    {
        // Moving the clock on a second and draining the queue ends the turn, so the next change is
        // recorded as a separate undo step.
        clock.advance(1.0);
        QCoreApplication::processEvents();
        MainQueue::drain();
    }

    // The clock is fixed at one date, so every run sees the same time.
    ScopedManualClock clock{Date(900000000.0)};
    EquipmentOutlineTestData fixture;
    UndoManager undo;
    TarvikData::ActivityRef activity;
    EquipmentWindowOpener opener;
    Window parent{QRectF(100, 100, 900, 700)};
};

} // namespace

TEST_F(ActivityEquipmentPickerTest, TheGridShowsFiveColumnsAndOneTwoOrTwoAndAPartRows)
{
    struct Case {
        int items;
        int rows;
        bool partRow;
    };
    // Five columns: 5 items fill one row, 6 and 10 fill two, and 11 and 14 show two full rows plus
    // a part row.
    for (const Case& each : {Case{5, 1, false}, Case{6, 2, false}, Case{10, 2, false}, Case{11, 2, true}, Case{14, 2, true}}) {
        SCOPED_TRACE(each.items);
        auto store = std::make_shared<TarvikEquipment>();
        for (int i = 0; i < each.items; ++i)
            store->addEquipment(Equipment::equipmentNamed(QStringLiteral("Item %1").arg(i)));
        // A retired item takes no place.
        auto retired = Equipment::equipmentNamed(QStringLiteral("Old"));
        retired->setRetired(true);
        store->addEquipment(retired);
        auto picker = open(store);
        const QRectF grid = picker->collectionV()->frame();
        const double tile = CollectionEquipmentMiniController::kEquipmentMiniItemSize.height();
        // For 11 items: 8 + 2 tiles + 1 between the rows + 0.65 of a tile + 1 for the part row,
        // then rounded.
        const double expectedHeight = std::round(8 + each.rows * tile + (each.rows - 1) * 1 + (each.partRow ? 0.65 * tile + 1 : 0));
        EXPECT_EQ(grid.height(), expectedHeight);
        // Five columns of 54 plus the fixed margins and the scroll bar width, rounded like the
        // height.
        EXPECT_EQ(grid.width(), std::round(16 + 5 * 54 + 4 + picker->collectionV()->scrollBarWidth()));
        // The filter bar sits right on top of the grid, the Done button at the right edge.
        EXPECT_EQ(picker->scopeBarView()->frame().y(), grid.y() + grid.height());
        EXPECT_EQ(picker->view()->frame().width() - picker->doneButton()->frame().right(), 12.0);
        // The retired item is left out, so only the named items are arranged.
        EXPECT_EQ(picker->arrayController()->arrangedObjects().size(), each.items);
    }
}

TEST_F(ActivityEquipmentPickerTest, FiltersShowWhatTheActivityUsesAndGroupsBeforeItems)
{
    // Without equipment of its own, the activity gets no Used filter.
    EXPECT_EQ(filterTitles(*open()), (QStringList{"All", "", "Groups", "Items"}));

    // Spikes is retired and the last id matches no equipment, so they test the Used filter's edge
    // cases.
    activity->setEquipmentIds({fixture.spikes->uniqueId(), fixture.trainers->uniqueId(), QStringLiteral("UNKNOWN-ID")});
    // Setting the ids above was recorded as an undo step. Clearing it lets the final canUndo check
    // prove that changing filters recorded nothing.
    undo.removeAllActions();
    auto picker = open();
    EXPECT_EQ(filterTitles(*picker), (QStringList{"All", "Used", "", "Groups", "Items"}));
    // All: not retired, the group first, then by name and brand.
    EXPECT_EQ(shownNames(*picker), (QStringList{"Road Bike", "Chain", "Trainers"}));
    chooseFilter(*picker, QStringLiteral("Used"));
    // The retired item the activity uses shows here, an unknown id shows nothing.
    EXPECT_EQ(shownNames(*picker), (QStringList{"Spikes", "Trainers"}));
    // The items the activity uses are the ones shown as selected.
    EXPECT_EQ(picker->arrayController()->selectedObjects().size(), 2);
    chooseFilter(*picker, QStringLiteral("Groups"));
    EXPECT_EQ(shownNames(*picker), QStringList{"Road Bike"});
    chooseFilter(*picker, QStringLiteral("Items"));
    EXPECT_EQ(shownNames(*picker), (QStringList{"Chain", "Trainers"}));
    // Choosing filters never touched the activity, and the unknown id stays.
    EXPECT_EQ(activity->equipmentIds(),
              (QStringList{fixture.spikes->uniqueId(), fixture.trainers->uniqueId(), QStringLiteral("UNKNOWN-ID")}));
    EXPECT_FALSE(undo.canUndo());
    // The last filter chosen, Items, is what the picker remembers for the next time it opens.
    EXPECT_EQ(AppPreferences::sharedPreferences().activityEquipmentWindowSelectedScopeBarButtonContext(),
              kActivityEquipmentFilterItemsContext);
}

TEST_F(ActivityEquipmentPickerTest, TheRememberedFilterIsUsedWhenOfferedElseAll)
{
    struct Case {
        const QString& stored;
        bool activityHasEquipment;
        const char* expected;
    };
    // A remembered filter applies only when the picker offers it. Used is offered only when the
    // activity has equipment, so without it the picker falls back to All.
    const Case cases[] = {
        {kActivityEquipmentFilterGroupsContext, false, "Groups"},
        {kActivityEquipmentFilterItemsContext, true, "Items"},
        {kActivityEquipmentFilterUsedContext, true, "Used"},
        {kActivityEquipmentFilterUsedContext, false, "All"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.stored.toStdString() + (each.activityHasEquipment ? " with equipment" : " without"));
        activity->setEquipmentIds(each.activityHasEquipment ? QStringList{fixture.trainers->uniqueId()} : QStringList());
        AppPreferences::sharedPreferences().setActivityEquipmentWindowSelectedScopeBarButtonContext(each.stored);
        auto picker = open();
        EXPECT_EQ(picker->scopeBarView()->bar().findSelectedButton()->title(), QString::fromLatin1(each.expected));
    }
    // No groups: no Groups filter, so a remembered one shows All.
    fixture.roadBike->setPartIds(std::nullopt);
    activity->setEquipmentIds({fixture.trainers->uniqueId()});
    AppPreferences::sharedPreferences().setActivityEquipmentWindowSelectedScopeBarButtonContext(kActivityEquipmentFilterGroupsContext);
    auto picker = open();
    EXPECT_EQ(filterTitles(*picker), (QStringList{"All", "Used"}));
    EXPECT_EQ(picker->scopeBarView()->bar().findSelectedButton()->title(), QStringLiteral("All"));
}

TEST_F(ActivityEquipmentPickerTest, ClicksAssignOnlyWithinTheShownItemsAsUndoableChanges)
{
    activity->setEquipmentIds({fixture.roadBike->uniqueId(), fixture.trainers->uniqueId()});
    // Under Groups only the road bike is shown, while the activity also uses the trainers, which
    // are hidden.
    AppPreferences::sharedPreferences().setActivityEquipmentWindowSelectedScopeBarButtonContext(kActivityEquipmentFilterGroupsContext);
    auto picker = open();
    ASSERT_EQ(shownNames(*picker), QStringList{"Road Bike"});
    toggle(*picker, fixture.roadBike);
    // Deselecting the road bike removes only its id; the hidden trainers stay assigned.
    EXPECT_EQ(activity->equipmentIds(), QStringList{fixture.trainers->uniqueId()});
    endTurn();

    chooseFilter(*picker, QStringLiteral("All"));
    toggle(*picker, fixture.chain);
    // A newly chosen item is appended after the ids already assigned.
    EXPECT_EQ(activity->equipmentIds(), (QStringList{fixture.trainers->uniqueId(), fixture.chain->uniqueId()}));
    endTurn();
    // The chain was added in its own turn, so one undo removes only the chain and keeps the
    // earlier removal of the road bike.
    undo.undo();
    EXPECT_EQ(activity->equipmentIds(), QStringList{fixture.trainers->uniqueId()});
}

TEST_F(ActivityEquipmentPickerTest, AnEmptyStoreOffersToAddEquipmentAndOpensTheWindowWithTheSheet)
{
    // The popover is allocated with new and set to release itself when closed, so the test never
    // deletes it.
    auto* popover = new ActivityEquipmentWindowController(std::make_shared<TarvikEquipment>(), activity,
                                                          fixture.data->preferences(), &parent, QRectF(300, 500, 40, 20));
    popover->setAutoreleasesWhenClosed(true);
    popover->orderFrontWindowUsingAnimation(false);
    ActivityEquipmentViewController& picker = *popover->equipmentViewController();
    EXPECT_EQ(picker.manageButton()->title(), QStringLiteral("Add Equipment…"));
    EXPECT_FALSE(picker.noEquipmentInfo()->isHidden());
    EXPECT_EQ(picker.noEquipmentInfo()->stringValue(), QStringLiteral("There is no equipment yet, use “Add Equipment…” to add equipment now."));
    EXPECT_TRUE(picker.collectionV()->isHidden());
    // With an empty store the manage button adds equipment: the picker closes and asks for the
    // equipment window with its new-equipment sheet.
    picker.manageButton()->performClick();
    EXPECT_TRUE(picker.closedForAddingEquipment());
    // The request is deferred, so nothing reaches the opener until the turn ends.
    EXPECT_TRUE(opener.received.isEmpty());
    endTurn();
    EXPECT_EQ(opener.received, QStringList{QStringLiteral("showTarvikEquipmentAndOpenNewEquipmentSheet:")});
}

TEST_F(ActivityEquipmentPickerTest, ManageOpensTheEquipmentWindow)
{
    auto* popover = new ActivityEquipmentWindowController(fixture.data->equipmentStore(), activity,
                                                          fixture.data->preferences(), &parent, QRectF(300, 500, 40, 20));
    popover->setAutoreleasesWhenClosed(true);
    popover->orderFrontWindowUsingAnimation(false);
    // With equipment in the store the same button reads Manage… and sends the toggle action
    // instead.
    EXPECT_EQ(popover->equipmentViewController()->manageButton()->title(), QStringLiteral("Manage…"));
    popover->equipmentViewController()->manageButton()->performClick();
    endTurn();
    EXPECT_EQ(opener.received, QStringList{QStringLiteral("toggleTarvikEquipment:")});
}

TEST_F(ActivityEquipmentPickerTest, ThePickerWithItsFilterBar)
{
    // Draws a disc of the given colour on a lighter square, so each tile in the screenshot has a
    // distinct picture.
    const auto picture = [](QColor colour) {
        QImage bitmap(120, 120, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(colour.lighter(160));
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(60, 60), 38, 38);
        painter.end();
        return Image::fromBitmap(bitmap);
    };
    fixture.roadBike->setPicture(picture(QColor(60, 90, 170)));
    fixture.trainers->setPicture(picture(QColor(200, 80, 60)));
    fixture.chain->setPicture(picture(QColor(90, 90, 90)));
    fixture.add("Helmet", "Aero", "Biking", 900000, 100000, 40, 4.0)->setPicture(picture(QColor(220, 180, 40)));
    // Rain Jacket gets no picture, so the screenshot also shows a tile without one.
    fixture.add("Rain Jacket", std::nullopt, "Running", 100000, 40000, 12, std::nullopt);
    fixture.add("Trail Shoes", "Northstep", "Running", 300000, 90000, 30, 4.0)->setPicture(picture(QColor(60, 150, 90)));
    activity->setEquipmentIds({fixture.roadBike->uniqueId(), fixture.chain->uniqueId(), fixture.trainers->uniqueId()});

    ActivityEquipmentWindowController popover(fixture.data->equipmentStore(), activity, fixture.data->preferences(), &parent,
                                              QRectF(420, 600, 60, 20));
    popover.setPreferredAnchorEdge(1);
    popover.orderFrontWindowUsingAnimation(false);
    QCoreApplication::processEvents();
    Window& shape = *popover.shapeWindow();
    // The popover's shape window is painted onto a grey canvas with a 16 pixel border on each
    // side.
    QImage image(shape.widget()->size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(96, 104, 112));
    QPainter painter(&image);
    painter.drawImage(QPoint(16, 16), shape.widget()->grab().toImage());
    painter.end();
    // Closing without notifying before the popover on the stack is destroyed keeps the screenshot
    // from triggering any close handling.
    popover.closeImmediatelyAndDoNotNotify();
    ASSERT_TRUE(image.save(tarvik::test::screenshotPath(QStringLiteral("windows-equipment-picker"))));
}
