/*
 * Tests the equipment list controller on the four-item document from the support header, covering
 * sorting, filtering, the delayed selection, badges, double-click actions, menu validation,
 * anchors, stored column setups and unit formatting. Each test gets a controller from make(),
 * wired to a recording responder that stands in for the equipment window both as delegate and as
 * next responder, so actions and selection changes land in its lists. The clock is manual, so the
 * selection delay only passes when a test advances it.
 */
#include "EquipmentOutlineTestSupport.h"

#include "src/windows/EquipmentOutlineViewController.h"
#include "src/windows/base/TarvikBaseWindowController.h"

#include "src/core/library/TarvikDocumentPreferences.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/drawing/ChartColors.h"

#include "platform/archive/CodedValue.h"
#include "platform/core/Clock.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::EquipmentOutlineTestData;

namespace {

// Stands where the equipment window will: answers the editors' actions that travel the
// responder chain and receives the delayed selection.
class RecordingEquipmentWindow : public Responder {
    PLATFORM_ACTION_TABLE
public:
    // Names of the editor actions received, in order; tests take the last.
    QStringList actions;
    // The argument value of each selectionChanged: message, in order.
    QVariantList selections;
};

// Built once, on first use, and chained to Responder's table; each of the three editor actions
// appends its own name, captured by value so each handler keeps its own string, and
// selectionChanged: appends its argument.
const ActionTable& RecordingEquipmentWindow::staticActionTable()
{
    static const ActionTable table = [&] {
        ActionTable made(&Responder::staticActionTable());
        for (const char* name : {"editCurrentEquipment:", "editCurrentActivityType:", "editEquipmentChecks:"}) {
            const QString action = QString::fromUtf8(name);
            made.add(action, [action](ActionTarget& target, const ActionArgument&) {
                static_cast<RecordingEquipmentWindow&>(target).actions << action;
            });
        }
        made.add(QStringLiteral("selectionChanged:"), [](ActionTarget& target, const ActionArgument& argument) {
            static_cast<RecordingEquipmentWindow&>(target).selections << argument.value();
        });
        return made;
    }();
    return table;
}

class EquipmentOutlineTest : public ::testing::Test {
protected:
    // Modifier flags are process-wide; clearing them keeps one test's double-click keys from
    // reaching the next.
    void SetUp() override { Event::setCurrentModifierFlags(0); }
    void TearDown() override { AppPreferences::sharedPreferences().setUnitOptions(previousUnits); }

    std::unique_ptr<EquipmentOutlineViewController> make()
    {
        // The delegate and next responder are the recorder and the change action is
        // selectionChanged:, with a set 1100 by 400 frame so row geometry does not depend on the
        // screen.
        auto controller = std::make_unique<EquipmentOutlineViewController>(doc.data, preferences());
        controller->setDelegate(&recorder);
        controller->setChangeAction(QStringLiteral("selectionChanged:"));
        controller->view()->setFrame(QRectF(0, 0, 1100, 400));
        controller->setNextResponder(&recorder);
        return controller;
    }
    TarvikDocumentPreferences* preferences() const { return doc.data->preferences(); }
    OutlineView& table() const { return *outline->outlineView(); }
    // Reads the items in display order from the outline view's rows.
    QList<Equipment::Ref> rows() const
    {
        QList<Equipment::Ref> items;
        for (int row = 0; row < table().numberOfRows(); ++row)
            items << std::dynamic_pointer_cast<Equipment>(kvc::toObject(table().rowModelObject(row)));
        return items;
    }
    // Position in the displayed order, or -1 when the item is not shown.
    int row(const Equipment::Ref& item) const { return static_cast<int>(rows().indexOf(item)); }
    QList<ObjectRef> objects(std::initializer_list<Equipment::Ref> items) const { return {items.begin(), items.end()}; }
    // Formats a cell as the table would: through the column's formatter when its data cell has
    // one, else the raw value as text; an unknown column gives an empty string.
    QString shown(const char* column, const Equipment::Ref& item) const
    {
        TableColumn* found = table().tableColumnWithIdentifier(QString::fromUtf8(column));
        return found ? found->dataCell().formatter()
                           ? found->dataCell().formatter()->stringForObjectValue(table().objectValueAt(found, row(item)))
                           : table().objectValueAt(found, row(item)).toString()
                     : QString();
    }

    // Members are built in declaration order, so outline is made last, after the document and the
    // recorder it is wired to exist.
    const qint64 previousUnits = AppPreferences::sharedPreferences().unitOptions();
    ScopedManualClock clock{Date(900000000.0)};
    EquipmentOutlineTestData doc;
    RecordingEquipmentWindow recorder;
    std::unique_ptr<EquipmentOutlineViewController> outline = make();
};

} // namespace

TEST_F(EquipmentOutlineTest, StoredSortKeysOpenTheListInTheirOrderAndNotesOrNoneByName)
{
    // Each case maps a stored key and direction to the descriptor the list opens with: no key or
    // notes fall back to name ascending, while known keys keep their stored direction.
    struct Case {
        std::optional<QString> key;
        bool ascending;
        QString expectedKey;
        bool expectedAscending;
    } cases[] = {
        {std::nullopt, false, "name", true},
        {QStringLiteral("notes"), false, "name", true},
        {QStringLiteral("distance"), false, "distance", false},
        {QStringLiteral("brand"), true, "brand", true},
    };
    for (const Case& c : cases) {
        const auto descriptor = EquipmentOutlineViewController::initialSortDescriptor(c.key, c.ascending);
        EXPECT_EQ(descriptor->key(), c.expectedKey) << c.key.value_or("none").toStdString();
        EXPECT_EQ(descriptor->ascending(), c.expectedAscending) << c.key.value_or("none").toStdString();
    }

    preferences()->setEquipmentOutlineSortDescriptorKey(QStringLiteral("notes"));
    preferences()->setEquipmentOutlineSortDescriptorAscending(false);
    // With notes stored the list opens by name, ascending: Chain, Road Bike, Spikes, Trainers.
    outline = make();
    outline->activateView(true, nullptr, std::nullopt);
    EXPECT_EQ(rows(), (QList<Equipment::Ref>{doc.chain, doc.roadBike, doc.spikes, doc.trainers}));

    // A key no item answers sorts nothing, yet shows every item.
    preferences()->setEquipmentOutlineSortDescriptorKey(QStringLiteral("no such key"));
    outline = make();
    outline->activateView(true, nullptr, std::nullopt);
    EXPECT_EQ(table().numberOfRows(), 4);
}

TEST_F(EquipmentOutlineTest, SortingByAColumnReordersKeepsTheSelectionAndStoresTheOrder)
{
    outline->activateView(true, nullptr, objects({doc.chain}));
    // Sorting by distance descending orders 2150000, 830000, 412000 and 26000, which is road bike,
    // chain, trainers, spikes.
    table().setSortDescriptors({std::make_shared<SortDescriptor>(QStringLiteral("distance"), false)});
    EXPECT_EQ(rows(), (QList<Equipment::Ref>{doc.roadBike, doc.chain, doc.trainers, doc.spikes}));
    // The selected chain stays selected though its row moved, and the new key and direction are
    // written to the document preferences.
    EXPECT_EQ(outline->currentSelection(), objects({doc.chain}));
    EXPECT_EQ(preferences()->equipmentOutlineSortDescriptorKey(), QStringLiteral("distance"));
    EXPECT_FALSE(preferences()->equipmentOutlineSortDescriptorAscending());
}

TEST_F(EquipmentOutlineTest, TheSidebarFilterAndTheSelectionReachTheWindowAfterTheDelay)
{
    // Only items whose activityTypeId is Running pass the filter, shown by name: spikes before
    // trainers.
    const auto running = ComparisonPredicate::withKeyPath(QStringLiteral("activityTypeId"), PredicateOperatorType::EqualTo,
                                                          QStringLiteral("Running"));
    outline->activateView(true, running, std::nullopt);
    EXPECT_EQ(rows(), (QList<Equipment::Ref>{doc.spikes, doc.trainers}));
    // Nothing has been sent yet, since the selection notice waits for the clock.
    EXPECT_TRUE(recorder.selections.isEmpty());

    table().proposeSelection(IndexSet{row(doc.trainers)});
    // Advancing the manual clock by 0.3 lets the delayed selectionChanged: reach the recorder,
    // with the chosen items as its argument.
    clock.advance(0.3);
    ASSERT_FALSE(recorder.selections.isEmpty());
    EXPECT_EQ(recorder.selections.last().value<QList<ObjectRef>>(), objects({doc.trainers}));
    EXPECT_EQ(outline->currentEquipment(), doc.trainers);

    // Deactivating the view empties the outline.
    outline->activateView(false, nullptr, std::nullopt);
    EXPECT_EQ(table().numberOfRows(), 0);
}

TEST_F(EquipmentOutlineTest, BadgesNumberTheSelectionInTheChartColoursAndALoneItemHasNone)
{
    outline->activateView(true, nullptr, std::nullopt);
    // The outline is never given this window controller, yet its badges follow the selection order
    // recorded through it.
    TarvikBaseWindowController window;
    TarvikBaseWindowController::Selection selection;
    auto badgesOf = [&](const Equipment::Ref& item) {
        // A fresh badge cell per call, decorated for the name column of the item's row; every row
        // is expected to carry an image.
        QZImageBadgeTextCell cell;
        outline->willDisplayCellForItem(table(), cell, table().tableColumnWithIdentifier(QStringLiteral("name")),
                                        table().itemAtRow(row(item)));
        EXPECT_FALSE(cell.image().isNull()) << item->name()->toStdString();
        return std::pair(cell.badges(), cell.badgeColors());
    };

    selection.push_back(doc.trainers);
    window.updateSelectionOrderWithNewSelection(selection);
    // A selection of one item draws no badge.
    EXPECT_TRUE(badgesOf(doc.trainers).first.isEmpty());

    selection.push_back(doc.chain);
    window.updateSelectionOrderWithNewSelection(selection);
    selection.push_back(doc.roadBike);
    window.updateSelectionOrderWithNewSelection(selection);
    const Equipment::Ref inOrder[] = {doc.trainers, doc.chain, doc.roadBike};
    // With three selected, the nth item in selection order carries badge n and the chart colour of
    // series n-1; the unselected spikes carry none.
    for (int index = 0; index < 3; ++index) {
        const auto [badges, colours] = badgesOf(inOrder[index]);
        ASSERT_EQ(badges.size(), 1);
        EXPECT_EQ(badges.first().toString(), QString::number(index + 1));
        ASSERT_EQ(colours.size(), 1);
        EXPECT_EQ(colours.first().value<Color>(), colorForMultiSeriesChartSeriesWithIndex(index));
    }
    EXPECT_TRUE(badgesOf(doc.spikes).first.isEmpty());
}

TEST_F(EquipmentOutlineTest, ADoubleClickSendsTheEditorOfItsModifierKeysToTheFirstResponder)
{
    Window window(QRectF(100, 100, 1100, 400));
    window.setContentView(outline->view());
    outline->setNextResponder(&recorder);
    window.makeKeyAndOrderFront();
    // The outline view must be first responder so the double-click's action starts there and
    // climbs to the recorder.
    window.makeFirstResponder(outline->outlineView());
    outline->activateView(true, nullptr, objects({doc.chain}));
    // Option chooses the activity type editor and Option with Shift the checks editor; Shift alone
    // still edits the item.
    struct Case {
        unsigned modifiers;
        const char* action;
    } cases[] = {
        {0, "editCurrentEquipment:"},
        {ShiftKeyMask, "editCurrentEquipment:"},
        {OptionKeyMask, "editCurrentActivityType:"},
        {OptionKeyMask | ShiftKeyMask, "editEquipmentChecks:"},
    };
    const QRectF rect = table().rectOfRow(row(doc.chain));
    for (const Case& c : cases) {
        Event::setCurrentModifierFlags(c.modifiers);
        // Simulates a double click at the row centre; takeLast also clears the entry for the next
        // case.
        table().qtClicked(rect.center(), true);
        ASSERT_FALSE(recorder.actions.isEmpty()) << c.action;
        EXPECT_EQ(recorder.actions.takeLast(), QString::fromUtf8(c.action));
    }
}

TEST_F(EquipmentOutlineTest, EditorItemsNeedAnItemAndAnchorsAreRowSquares)
{
    outline->activateView(true, nullptr, std::nullopt);
    auto enabled = [&](const char* action) {
        auto item = MenuItem::make(QStringLiteral("item"), QString::fromUtf8(action));
        return outline->validateMenuItem(*item);
    };
    // With no selection the editor and delete items are disabled, while Select All stays enabled.
    for (const char* action : {"editCurrentEquipment:", "editCurrentActivityType:", "editEquipmentChecks:", "delete:"})
        EXPECT_FALSE(enabled(action)) << action;
    EXPECT_TRUE(enabled("selectAll:"));
    outline->setCurrentSelection(objects({doc.spikes}));
    EXPECT_TRUE(enabled("editEquipmentChecks:"));

    // The anchor for a shown item is a square, within a point, centred horizontally on its row; an
    // item not in the list yields a null frame.
    const QRectF anchor = outline->anchorFrameForEquipment(doc.spikes, QString()).frame;
    EXPECT_GT(anchor.height(), 0);
    EXPECT_NEAR(anchor.width(), anchor.height(), 1.0);
    EXPECT_NEAR(anchor.center().x(), table().rectOfRow(row(doc.spikes)).center().x(), 1.0);
    EXPECT_TRUE(outline->anchorFrameForEquipment(Equipment::equipmentNamed(QStringLiteral("Elsewhere")), QString()).frame.isNull());
}

TEST_F(EquipmentOutlineTest, ColumnChangesAreStoredButARestoreWritesNothingBack)
{
    TableColumn* kind = table().tableColumnWithIdentifier(QStringLiteral("kind"));
    ASSERT_TRUE(kind);
    EXPECT_TRUE(kind->isHidden()); // not among the default columns
    for (const QString& identifier : EquipmentOutlineViewController::defaultVisibleColumns())
        EXPECT_FALSE(table().tableColumnWithIdentifier(identifier)->isHidden()) << identifier.toStdString();
    // No setup is stored until a change is made.
    EXPECT_TRUE(preferences()->equipmentOutlineColumnSetup().isNil());

    // A restore moves and resizes columns as a user would, yet stores nothing.
    const QList<CodedValue> keys{"identifier", "width", "hidden"};
    const CodedValue handMade = CodedValue::array({CodedValue::dictionary(keys, {"kind", 95.0, false}),
                                                   CodedValue::dictionary(keys, {"brand", 147.0, false})});
    // Restoring this setup shows the kind column, yet no preference is written.
    outline->outlineView()->restoreColumnSetup(handMade.toVariant().toList());
    EXPECT_FALSE(kind->isHidden());
    EXPECT_TRUE(preferences()->equipmentOutlineColumnSetup().isNil());

    // A second controller built on a stored setup applies its widths without any write to the
    // preference, as counted by the observer.
    preferences()->setEquipmentOutlineColumnSetup(handMade);
    int writes = 0;
    auto observation = preferences()->observe(QStringLiteral("equipmentOutlineColumnSetup"), 0,
                                              [&](const KeyValueChange&) { ++writes; });
    EquipmentOutlineViewController second(doc.data, preferences());
    second.view();
    EXPECT_EQ(second.outlineView()->tableColumnWithIdentifier(QStringLiteral("brand"))->width(), 147.0);
    EXPECT_EQ(writes, 0);

    // A user's change is stored.
    QHeaderView* header = second.outlineView()->qtView()->header();
    // Resizing a header section by hand writes the setup once, with the rating column's new width
    // of 77.
    header->resizeSection(second.outlineView()->columnWithIdentifier(QStringLiteral("rating")), 77);
    EXPECT_EQ(writes, 1);
    bool found = false;
    for (const QVariant& entry : preferences()->equipmentOutlineColumnSetup().toVariant().toList())
        if (entry.toMap().value(QStringLiteral("identifier")) == QStringLiteral("rating"))
            found = entry.toMap().value(QStringLiteral("width")).toDouble() == 77.0;
    EXPECT_TRUE(found);

    // Damaged setups leave the default columns.
    for (const CodedValue& damaged : {CodedValue("not a list"), CodedValue::array({CodedValue(3.0), CodedValue("x")})}) {
        // A setup that is not a list, or a list of non-dictionaries, leaves name shown and kind
        // hidden as in the defaults.
        preferences()->setEquipmentOutlineColumnSetup(damaged);
        EquipmentOutlineViewController third(doc.data, preferences());
        third.view();
        EXPECT_FALSE(third.outlineView()->tableColumnWithIdentifier(QStringLiteral("name"))->isHidden());
        EXPECT_TRUE(third.outlineView()->tableColumnWithIdentifier(QStringLiteral("kind"))->isHidden());
    }
}

TEST_F(EquipmentOutlineTest, ValuesFollowTheUnitOptions)
{
    AppPreferences::sharedPreferences().setMetricUnitsForDistance(true);
    outline->activateView(true, nullptr, std::nullopt);
    // The road bike's stored 2150000 shows as 2150.00 with metric distance, and as 1335.95 once
    // metric is off, that is 2150 divided by about 1.609.
    EXPECT_EQ(shown("distance", doc.roadBike), QStringLiteral("2150.00"));
    EXPECT_EQ(shown("usageCount", doc.roadBike), QStringLiteral("88"));
    // Retired shows a check mark for a retired item and nothing otherwise; usage count shows as a
    // plain integer.
    EXPECT_EQ(shown("retired", doc.spikes), QStringLiteral("✓"));
    EXPECT_EQ(shown("retired", doc.chain), QString());
    int reloads = 0;
    // Counts model resets of the Qt tree view to see the table reload when units change.
    QObject::connect(table().qtView()->model(), &QAbstractItemModel::modelReset, [&] { ++reloads; });
    AppPreferences::sharedPreferences().setMetricUnitsForDistance(false);
    EXPECT_GE(reloads, 1); // the visible rows are drawn anew
    EXPECT_EQ(shown("distance", doc.roadBike), QStringLiteral("1335.95"));
}
