/*
 * Drives the maintenance-checks editor against the road bike of an in-memory document. Each test
 * builds the editor in SetUp, with an undo manager on the document and a sound player that records
 * names instead of playing them. Checks are added either through the store with addCheck or
 * through the add/remove segmented control. The tests then read back the bike's check list, the
 * editor's array controller and cells decorated by willDisplayCell. The last test opens the editor
 * as a popover window and saves a picture of it rather than asserting on it.
 */
#include "EquipmentOutlineTestSupport.h"
#include "support/Screenshots.h"

#include "src/windows/EquipmentMaintenanceChecksViewController.h"

#include "framework/drawing/QZColors.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ThemeSoundPlayer.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QPainter>

using namespace platform;
using tarvik::test::EquipmentOutlineTestData;

namespace {

// Answers that sounds can play and keeps every requested name in order, so a test can see how
// often and what the editor tried to play.
class RecordingSoundPlayer : public ThemeSoundPlayer {
public:
    bool canPlaySounds() const override { return true; }
    bool playSoundNamed(const QString& name) override
    {
        played << name;
        return true;
    }
    QStringList played;
};

class EquipmentMaintenanceChecksTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The undo manager goes on the document before the editor exists, so every store change
        // the editor makes is recorded as an undo step.
        fixture.data->setUndoManager(&undo);
        editor = std::make_unique<EquipmentMaintenanceChecksViewController>(fixture.data->equipmentStore());
        // Asks for the view first, so the table and the add/remove control exist before the sound
        // player and the equipment are handed over.
        editor->view();
        editor->setSoundPlayer(&player);
        editor->setEquipment(fixture.roadBike);
    }
    void TearDown() override
    {
        // Destroys the editor while the document still holds the undo manager and before the base
        // teardown, since the editor was built on that document's store.
        editor.reset();
        fixture.data->setUndoManager(nullptr);
        UiTest::TearDown();
    }
    MaintenanceCheck::Ref addCheck(qint32 type, bool fired)
    {
        auto check = MaintenanceCheck::maintenanceCheckWithType(type);
        // The fired flag is set before the check joins the store, so the check arrives already
        // fired.
        check->setFired(fired);
        fixture.data->equipmentStore()->addMaintenanceCheck(check, fixture.roadBike);
        return check;
    }
    void select(const MaintenanceCheck::Ref& check)
    {
        // A null check clears the selection; otherwise only that check is selected.
        editor->checksController()->setSelectedObjects(check ? QList<ObjectRef>{check} : QList<ObjectRef>{});
    }
    const Equipment::CheckList& checks() const { return fixture.roadBike->maintenanceChecks(); }
    // What a cell of the row shows after the editor decorated it.
    Cell displayedCell(const char* column, int row)
    {
        TableView& table = *editor->tableView();
        TableColumn* tableColumn = table.tableColumnWithIdentifier(QString::fromLatin1(column));
        // Starts from the column's prototype cell and lets the editor restyle it for the row, as
        // the table does before drawing.
        Cell cell = tableColumn->dataCell();
        editor->willDisplayCell(table, cell, tableColumn, row);
        return cell;
    }

    EquipmentOutlineTestData fixture;
    UndoManager undo;
    RecordingSoundPlayer player;
    std::unique_ptr<EquipmentMaintenanceChecksViewController> editor;
};

} // namespace

TEST_F(EquipmentMaintenanceChecksTest, AddAndRemoveGoThroughTheStoreAsUndoableSteps)
{
    SegmentedControl& segments = *editor->addRemoveControl();
    // Each click is an event of its own, and so an undo step of its own.
    const auto click = [&](int segment) {
        segments.clickSegment(segment);
        MainQueue::drain();
    };
    // Remove on an empty list changes nothing and leaves no undo step.
    click(EquipmentMaintenanceChecksViewController::kRemoveCheckSegment);
    EXPECT_TRUE(checks().isEmpty());
    EXPECT_FALSE(undo.canUndo());

    for (int added = 1; added <= 2; ++added) {
        // Each Add appends a distance check with value 0 that has not fired.
        click(EquipmentMaintenanceChecksViewController::kAddCheckSegment);
        ASSERT_EQ(checks().size(), added);
        EXPECT_EQ(checks().last()->type(), MaintenanceCheckTypeDistance);
        EXPECT_EQ(checks().last()->value().toDouble(), 0.0);
        EXPECT_FALSE(checks().last()->fired());
    }
    // The editor's array controller shows both new checks.
    EXPECT_EQ(editor->checksController()->arrangedObjects().size(), 2);

    // Without a selection Remove leaves the checks alone, however many there are.
    select(nullptr);
    click(EquipmentMaintenanceChecksViewController::kRemoveCheckSegment);
    EXPECT_EQ(checks().size(), 2);

    const MaintenanceCheck::Ref first = checks().first(), second = checks().last();
    select(second);
    // Removing the selected second check leaves only the first.
    click(EquipmentMaintenanceChecksViewController::kRemoveCheckSegment);
    EXPECT_EQ(checks(), Equipment::CheckList{first});
    // Three undos walk back the removal and then both adds, one click each.
    undo.undo();
    EXPECT_EQ(checks(), (Equipment::CheckList{first, second}));
    undo.undo();
    undo.undo();
    EXPECT_TRUE(checks().isEmpty());
}

TEST_F(EquipmentMaintenanceChecksTest, FiredRowsAreBoldAndRedUntilReset)
{
    // Rows 0 and 2 are fired and row 1 is not; rows follow the order in which the checks were
    // added.
    addCheck(MaintenanceCheckTypeDistance, true);
    addCheck(MaintenanceCheckTypeUsages, false);
    addCheck(MaintenanceCheckTypeExpiration, true);
    // Every text cell uses the small control font size, fired or not.
    const double size = systemFontSizeForControlSize(ControlSize::Small);
    const QColor red = QZColors::redColor().toQColor(), regular = SystemColors::controlText().toQColor();

    struct Row {
        int row;
        bool fired;
    };
    // For each row, the text columns must be bold and red exactly when the check fired and regular
    // otherwise, while the fired checkbox mirrors the flag.
    const auto expectRows = [&](std::initializer_list<Row> rows) {
        for (const Row& each : rows) {
            SCOPED_TRACE(each.row);
            for (const char* column : {"value", "unit", "message"}) {
                const Cell text = displayedCell(column, each.row);
                EXPECT_EQ(text.font().isBold(), each.fired) << column;
                EXPECT_EQ(text.font().pointSize(), size) << column;
                EXPECT_EQ(text.textColor(), each.fired ? red : regular) << column;
            }
            // Pop-ups take the font and keep their own colour.
            const Cell type = displayedCell("type", each.row);
            EXPECT_EQ(type.font().isBold(), each.fired);
            EXPECT_FALSE(type.textColor().isValid());
            EXPECT_EQ(displayedCell("fired", each.row).state(), each.fired ? ControlStateValueOn : ControlStateValueOff);
        }
    };
    expectRows({{0, true}, {1, false}, {2, true}});
    // The reset button clears the fired flag of every check on the bike, and the cells go back to
    // regular.
    editor->resetButton()->performClick();
    EXPECT_FALSE(fixture.roadBike->hasFiredChecks());
    expectRows({{0, false}, {1, false}, {2, false}});
}

TEST_F(EquipmentMaintenanceChecksTest, ChoosingASoundPlaysItOnceAndClearingPlaysNothing)
{
    const MaintenanceCheck::Ref existing = addCheck(MaintenanceCheckTypeDistance, false);
    // Setting the equipment again rebinds the editor to the bike's current checks, including the
    // one just added.
    editor->setEquipment(nullptr);
    editor->setEquipment(fixture.roadBike);
    existing->setSound(QStringLiteral("bell"));
    EXPECT_EQ(player.played, QStringList{QStringLiteral("bell")});
    // Clearing the sound with no value or with an empty name plays nothing more.
    existing->setSound(std::nullopt);
    existing->setSound(QString());
    EXPECT_EQ(player.played, QStringList{QStringLiteral("bell")});

    // A check added in the editor is heard too; one taken away by undo no longer.
    editor->addRemoveControl()->clickSegment(EquipmentMaintenanceChecksViewController::kAddCheckSegment);
    // The new check is the last in the bike's list.
    const MaintenanceCheck::Ref added = checks().last();
    added->setSound(QStringLiteral("complete"));
    EXPECT_EQ(player.played, (QStringList{QStringLiteral("bell"), QStringLiteral("complete")}));

    // The pop-up shows the chosen name, or the stored one when it is not offered.
    const Cell offered = displayedCell("sound", 1);
    // The offered sound shows as "Complete" although it is stored as "complete".
    EXPECT_EQ(offered.stringValue(), QStringLiteral("Complete"));
    existing->setSound(QStringLiteral("Glass"));
    // Row 0 keeps the stored name when the pop-up has no such entry.
    EXPECT_EQ(displayedCell("sound", 0).stringValue(), QStringLiteral("Glass"));

    // Once the popover let go of the item, nothing plays.
    player.played.clear();
    // Disconnecting ends the observation of the checks and empties the array controller.
    editor->disconnectObject();
    added->setSound(QStringLiteral("bell"));
    EXPECT_TRUE(player.played.isEmpty());
    EXPECT_TRUE(editor->checksController()->arrangedObjects().isEmpty());
}

TEST_F(EquipmentMaintenanceChecksTest, ThePopoverWithOneFiredRow)
{
    // A single 1440 by 1000 screen at scale 1 sets where the popover may be placed, whatever the
    // machine's screens are.
    Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
    // Three checks of different types give rows with and without a message and sound; only the
    // chain row is fired.
    auto chain = addCheck(MaintenanceCheckTypeDistance, false);
    chain->setValue(2000000.0);
    chain->setFired(true); // after the threshold, which re-arms
    chain->setMessage(QStringLiteral("Replace the chain"));
    chain->setSound(QStringLiteral("bell"));
    auto service = addCheck(MaintenanceCheckTypeDuration, false);
    service->setValue(360000.0);
    service->setMessage(QStringLiteral("Service the hubs"));
    auto uses = addCheck(MaintenanceCheckTypeUsages, false);
    uses->setValue(120);
    uses->setMessage(QStringLiteral("Check the tyre pressure"));
    uses->setSound(QStringLiteral("message"));

    // The popover hangs off a parent window, anchored to a 60 by 20 box in it with preferred
    // anchor edge 1.
    Window parent(QRectF(100, 60, 900, 700));
    parent.makeKeyAndOrderFront();
    EquipmentMaintenanceChecksWindowController popover(fixture.data->equipmentStore(), fixture.roadBike, &parent,
                                                       QRectF(420, 600, 60, 20));
    popover.setPreferredAnchorEdge(1);
    popover.orderFrontWindowUsingAnimation(false);
    // Deselecting keeps a selection highlight out of the picture.
    popover.checksController()->tableView()->deselectAll();
    QCoreApplication::processEvents();
    Window& shape = *popover.shapeWindow();
    // The shape window is drawn onto a grey backdrop with a 16-point border on each side, so its
    // edges show against a plain colour.
    QImage image(shape.widget()->size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(96, 104, 112));
    QPainter painter(&image);
    painter.drawImage(QPoint(16, 16), shape.widget()->grab().toImage());
    painter.end();
    // The popover is closed and the screens reset before the save is asserted, so a failed save
    // does not skip the cleanup.
    popover.closeImmediatelyAndDoNotNotify();
    Screen::setScreensForTesting({});
    ASSERT_TRUE(image.save(tarvik::test::screenshotPath(QStringLiteral("windows-maintenance-checks"))));
}
