/*
 * Tests ActivityOutlineViewController over the views test document: activation and filtering, lap
 * expansion, how proposed selections are narrowed, the delayed report of an activity selection,
 * sorting and its stored preference, column values, the equipment menu, double-click actions,
 * saving and restoring the column setup, property-change reloads and cell display.
 * RecordingMainWindow is both the delegate and the next responder. It records lap selections, the
 * actions that travel up the responder chain and the selectionChanged: reports. The manual clock
 * lets a test step past the selection delay.
 */
#include "ViewsTestDocument.h"

#include "src/views/ActivityListMainWindow.h"
#include "src/views/ActivityOutlineViewController.h"

#include "src/core/library/TarvikDocumentPreferences.h"

#include "platform/archive/CodedValue.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Predicate.h"
#include "platform/ui/Event.h"

#include <QHeaderView>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::ofType;
using tarvik::test::ViewsTestDocument;

namespace {

// Stands where the main window controller will: answers the actions that travel the
// responder chain, receives the lap selection and the delayed activity selection.
class RecordingMainWindow : public Responder, public ActivityListMainWindow {
    // Declares the action table that staticActionTable below fills in.
    PLATFORM_ACTION_TABLE
public:
    // Keeps the lap's address so tests can compare it with the lap object from the document.
    void lapSelectionChanged(LapMetrics& lap) override { laps << &lap; }
    void record(const QString& action) { actions << action; }
    void selectionChanged(const ActionArgument& argument) { selections << argument.value(); }
    QList<LapMetrics*> laps;
    QStringList actions;
    QVariantList selections;
};

// Built once, on first use. It starts from Responder's table so inherited actions still resolve,
// then maps three editor actions to record and selectionChanged: to selectionChanged.
const ActionTable& RecordingMainWindow::staticActionTable()
{
    static const ActionTable table = [&] {
        ActionTable made(&Responder::staticActionTable());
        for (const char* name : {"editCurrentActivity:", "editCurrentActivityType:", "showCurrentActivityWeather:"}) {
            const QString action = QString::fromUtf8(name);
            // The name is captured by value because each entry must record its own name after the
            // loop has moved on.
            made.add(action, [action](ActionTarget& target, const ActionArgument&) {
                static_cast<RecordingMainWindow&>(target).record(action);
            });
        }
        made.add(QStringLiteral("selectionChanged:"), [](ActionTarget& target, const ActionArgument& argument) {
            static_cast<RecordingMainWindow&>(target).selectionChanged(argument);
        });
        return made;
    }();
    return table;
}

// The outline view identifies rows by an ObjectRef wrapped in a QVariant; this builds that item.
QVariant item(const ObjectRef& object)
{
    return QVariant::fromValue(object);
}

class ActivityOutlineTest : public ::testing::Test {
protected:
    // Modifier flags are global, so they are reset here to keep the double-click test's flags out
    // of other tests.
    void SetUp() override { Event::setCurrentModifierFlags(0); }

    // A controller over the fixture, shown, with the recording main window above it.
    std::unique_ptr<ActivityOutlineViewController> make()
    {
        auto controller = std::make_unique<ActivityOutlineViewController>(doc.data, doc.data->preferences(), &mainWindow);
        // As delegate, the main window receives lap selections directly; as next responder it
        // receives actions. The change action names the selectionChanged: entry in its table.
        controller->setDelegate(&mainWindow);
        controller->setChangeAction(QStringLiteral("selectionChanged:"));
        controller->view()->setFrame(QRectF(0, 0, 1280, 600));
        controller->setNextResponder(&mainWindow);
        return controller;
    }
    OutlineView& table() { return *outline->outlineView(); }
    int row(const ObjectRef& object) { return table().rowForItem(item(object)); }
    // Lap index of fixture activity activity.
    ObjectRef lap(int activity, int index) { return doc.activities[activity]->laps().at(index); }

    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    RecordingMainWindow mainWindow;
    // Declared last, so it is made after the clock, document and main window it uses.
    std::unique_ptr<ActivityOutlineViewController> outline = make();
};

} // namespace

TEST_F(ActivityOutlineTest, ActivationWithASelectionReportsItOnceAfterTheDelay)
{
    // With the running filter, three rows remain, and activities 0 and 3 are selected.
    outline->activateView(true, ofType("Running"), doc.objects({0, 3}));
    EXPECT_EQ(table().numberOfRows(), 3);
    // The report must come between 0.249 and 0.251 seconds after activation: none yet, then
    // exactly one.
    clock.advance(0.249);
    EXPECT_TRUE(mainWindow.selections.isEmpty());
    clock.advance(0.002);
    ASSERT_EQ(mainWindow.selections.size(), 1);
    // The objects are given as 0, 3 but reported as 3, 0, following the table.
    EXPECT_EQ(mainWindow.selections.first().value<QList<ObjectRef>>(), doc.objects({3, 0})); // in row order
    EXPECT_EQ(outline->currentSelection(), doc.objects({3, 0}));

    // Deactivating empties both the collection and the table.
    outline->activateView(false, nullptr, std::nullopt);
    EXPECT_TRUE(outline->currentObjectCollection().isEmpty());
    EXPECT_EQ(table().numberOfRows(), 0);
}

TEST_F(ActivityOutlineTest, OnlyActivitiesWithTwoOrMoreLapsExpandIntoThem)
{
    outline->activateView(true, nullptr, std::nullopt);
    // Activity 0 has two laps, so expanding it adds two rows directly under it, in lap order.
    EXPECT_FALSE(table().isExpandable(item(doc.activities[1]))); // one lap
    EXPECT_FALSE(table().isExpandable(item(doc.activities[2]))); // none
    ASSERT_TRUE(table().isExpandable(item(doc.activities[0])));
    const int rows = table().numberOfRows();
    table().expandItem(item(doc.activities[0]));
    EXPECT_EQ(table().numberOfRows(), rows + 2);
    EXPECT_EQ(row(lap(0, 0)), row(doc.activities[0]) + 1);
    EXPECT_EQ(row(lap(0, 1)), row(doc.activities[0]) + 2);
}

TEST_F(ActivityOutlineTest, AProposedSelectionNeverMixesActivitiesAndLapsOfSeveralActivities)
{
    outline->activateView(true, nullptr, std::nullopt);
    table().expandItem(item(doc.activities[0]));
    table().expandItem(item(doc.activities[3]));
    // Turns objects into their rows, the IndexSet form that selectionIndexesForProposedSelection
    // takes and returns.
    auto rows = [&](QList<ObjectRef> objects) {
        IndexSet set;
        for (const auto& object : objects)
            set.addIndex(row(object));
        return set;
    };
    // Activities alone pass unchanged. Once a lap is proposed, the activities are dropped. When
    // laps of two activities are proposed, only activity 3's laps are kept. Laps of a single
    // activity pass unchanged.
    struct Case {
        const char* name;
        QList<ObjectRef> proposed;
        QList<ObjectRef> expected;
    } cases[] = {
        {"activities", doc.objects({1, 2}), doc.objects({1, 2})},
        {"activities and a lap", {doc.activities[1], doc.activities[2], lap(3, 1)}, {lap(3, 1)}},
        // Rows run newest first: the long run's laps come before the first run's.
        {"laps of two activities", {lap(0, 1), lap(3, 0), lap(3, 2)}, {lap(3, 0), lap(3, 2)}},
        {"laps of one activity", {lap(3, 0), lap(3, 4)}, {lap(3, 0), lap(3, 4)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outline->selectionIndexesForProposedSelection(table(), rows(c.proposed)), rows(c.expected)) << c.name;
}

TEST_F(ActivityOutlineTest, ALapSelectionGoesToTheMainWindowAndAnActivitySelectionIsDelayed)
{
    outline->activateView(true, nullptr, std::nullopt);
    table().expandItem(item(doc.activities[3]));
    // A lap selection reaches the main window at once, with no delay, and makes the lap's activity
    // the current one.
    table().proposeSelection(IndexSet{row(lap(3, 2))});
    ASSERT_EQ(mainWindow.laps.size(), 1);
    EXPECT_EQ(mainWindow.laps.first(), lap(3, 2).get());
    EXPECT_EQ(outline->currentObject(), doc.activities[3]);
    EXPECT_EQ(outline->currentSelectionActivities(), doc.objects({3}));

    // Selecting an activity adds no lap report; its report comes only after the clock passes the
    // delay.
    table().proposeSelection(IndexSet{row(doc.activities[1])});
    EXPECT_EQ(mainWindow.laps.size(), 1);
    clock.advance(0.3);
    ASSERT_FALSE(mainWindow.selections.isEmpty());
    EXPECT_EQ(mainWindow.selections.last().value<QList<ObjectRef>>(), doc.objects({1}));

    // The same rows again: reported again.
    const auto before = mainWindow.selections.size();
    outline->setCurrentSelection(doc.objects({1}));
    clock.advance(0.3);
    EXPECT_EQ(mainWindow.selections.size(), before + 1);
}

TEST_F(ActivityOutlineTest, SortingByAColumnKeepsTheSelectionAndStoresTheOrder)
{
    // With activities 2 and 4 selected, sorting by distance descending puts 4 first. The selection
    // follows the new row order, and the key and direction are saved in the document preferences.
    outline->activateView(true, nullptr, doc.objects({2, 4}));
    TableColumn* distance = table().tableColumnWithIdentifier(QStringLiteral("distance"));
    ASSERT_TRUE(distance && distance->sortDescriptorPrototype());
    table().setSortDescriptors({std::make_shared<SortDescriptor>(QStringLiteral("distance"), false)});
    EXPECT_EQ(outline->currentObjectCollection().first(), doc.activities[4]); // the longest
    EXPECT_EQ(outline->currentSelection(), doc.objects({4, 2}));
    EXPECT_EQ(doc.data->preferences()->outlineSortDescriptorKey(), QStringLiteral("distance"));
    EXPECT_FALSE(doc.data->preferences()->outlineSortDescriptorAscending());
}

TEST_F(ActivityOutlineTest, StoredSortKeysThatCannotSortStartAsDateAscending)
{
    // Notes, an ordering key and an unknown name cannot sort, so each falls back to date ascending
    // even though descending was stored.
    for (const char* key : {"notes", "dateDependingOnSelectionOrderIndex", "no such column"}) {
        doc.data->preferences()->setOutlineSortDescriptorKey(QString::fromUtf8(key));
        doc.data->preferences()->setOutlineSortDescriptorAscending(false);
        ActivityOutlineViewController fresh(doc.data, doc.data->preferences(), &mainWindow);
        ASSERT_EQ(fresh.sortDescriptors().size(), 1);
        EXPECT_EQ(fresh.sortDescriptors().first()->key(), QStringLiteral("date")) << key;
        EXPECT_TRUE(fresh.sortDescriptors().first()->ascending()) << key;
    }
    // A column's key path as stored, or its identifier: that column's order.
    for (const char* key : {"locationAndRoute", "location"}) {
        // Ascending is still false from the loop above, so a descending order shows that the
        // stored entry was used.
        doc.data->preferences()->setOutlineSortDescriptorKey(QString::fromUtf8(key));
        ActivityOutlineViewController stored(doc.data, doc.data->preferences(), &mainWindow);
        EXPECT_EQ(stored.sortDescriptors().first()->key(), QStringLiteral("locationAndRoute")) << key;
        EXPECT_FALSE(stored.sortDescriptors().first()->ascending()) << key;
    }
}

TEST_F(ActivityOutlineTest, TheCatalogueShowsPlaceholdersForMissingValues)
{
    // The catalogue has 50 columns, 15 of them shown by default, with the type column last.
    EXPECT_EQ(ActivityOutlineViewController::tableColumnInfos().size(), 50);
    EXPECT_EQ(ActivityOutlineViewController::defaultVisibleColumns().size(), 15);
    EXPECT_EQ(ActivityOutlineViewController::defaultVisibleColumns().last(), QStringLiteral("activityTypeId"));
    auto value = [&](const char* column, const ObjectRef& object) {
        return outline->valueForTableColumn(table().tableColumnWithIdentifier(QString::fromUtf8(column)), object);
    };
    // An undated activity shows three different placeholders: "--" for peak, an empty string for
    // duration and no value at all for descent.
    EXPECT_EQ(value("peak", doc.undated), QVariant(QStringLiteral("--")));
    EXPECT_EQ(value("duration", doc.undated), QVariant(QString()));
    EXPECT_FALSE(value("descent", doc.undated).isValid());
    EXPECT_FALSE(value("activityTypeId", doc.activities[0]).isValid()); // no catalogue entry
    EXPECT_FALSE(value("distance", doc.activities[0]).toString().isEmpty());
    EXPECT_EQ(value("location", doc.activities[0]), QVariant(QStringLiteral("Riverside")));
}

TEST_F(ActivityOutlineTest, ARetiredAssignedEquipmentItemIsTickedButDisabled)
{
    outline->activateView(true, nullptr, doc.objects({4}));
    // Builds an assignEquipment: menu item for one equipment id, validates it, and returns the
    // item's state and whether it is enabled.
    auto check = [&](const QString& id) {
        auto menuItem = MenuItem::make(QStringLiteral("item"), QStringLiteral("assignEquipment:"));
        menuItem->setRepresentedObject(id);
        const bool enabled = outline->validateMenuItem(*menuItem);
        return std::pair(menuItem->state(), enabled);
    };
    // With activity 4 selected, the old bike is assigned but retired, so it is ticked and
    // disabled. The shoes are not assigned, so they are unticked and enabled. Once activity 3 is
    // selected, the shoes are ticked.
    EXPECT_EQ(check(doc.oldBike->uniqueId()), std::pair(int(ControlStateValueOn), false));
    EXPECT_EQ(check(doc.shoes->uniqueId()), std::pair(int(ControlStateValueOff), true));
    outline->setCurrentSelection(doc.objects({3}));
    EXPECT_EQ(check(doc.shoes->uniqueId()), std::pair(int(ControlStateValueOn), true));
}

TEST_F(ActivityOutlineTest, ADoubleClickSendsTheEditorOfItsModifierKeysUpTheChain)
{
    outline->activateView(true, nullptr, doc.objects({1}));
    struct Case {
        unsigned modifiers;
        const char* action;
    } cases[] = {
        {0, "editCurrentActivity:"},
        {OptionKeyMask, "editCurrentActivityType:"},
        {OptionKeyMask | ShiftKeyMask, "showCurrentActivityWeather:"},
    };
    // The centre of activity 1's row is the point double-clicked in every case.
    const QRectF rect = table().rectOfRow(row(doc.activities[1]));
    for (const Case& c : cases) {
        // The outline reads the global flags while it handles the click, so they are set before
        // it.
        Event::setCurrentModifierFlags(c.modifiers);
        table().qtClicked(QPointF(rect.center().x(), rect.center().y()), true);
        ASSERT_EQ(table().clickedRow(), row(doc.activities[1])) << rect.center().y();
        ASSERT_FALSE(mainWindow.actions.isEmpty()) << c.action;
        // takeLast empties the list again, so the last check sees only new actions.
        EXPECT_EQ(mainWindow.actions.takeLast(), QString::fromUtf8(c.action));
    }
    // Outside any row: nothing.
    table().qtClicked(QPointF(10, 590), true);
    EXPECT_TRUE(mainWindow.actions.isEmpty());
}

TEST_F(ActivityOutlineTest, ColumnChangesAreStoredAndRestored)
{
    TableColumn* route = table().tableColumnWithIdentifier(QStringLiteral("route"));
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->isHidden()); // not among the default columns
    const int city = table().columnWithIdentifier(QStringLiteral("city"));
    // Resizing through the header, as a drag does, must write the setup into the preferences as a
    // list of maps with an identifier and a width.
    table().qtView()->header()->resizeSection(table().qtView()->header()->logicalIndex(city), 133); // as a user drags
    const QVariant stored = doc.data->preferences()->outlineColumnSetup().toVariant();
    ASSERT_EQ(stored.typeId(), QMetaType::QVariantList);
    bool found = false;
    for (const QVariant& entry : stored.toList())
        if (entry.toMap().value(QStringLiteral("identifier")) == QStringLiteral("city")) {
            found = true;
            EXPECT_EQ(entry.toMap().value(QStringLiteral("width")).toDouble(), 133.0);
        }
    EXPECT_TRUE(found);

    // A new display of the same document starts with it.
    ActivityOutlineViewController second(doc.data, doc.data->preferences(), &mainWindow);
    second.view();
    EXPECT_EQ(second.outlineView()->tableColumnWithIdentifier(QStringLiteral("city"))->width(), 133.0);

    // Unknown columns, entries that are no maps and absurd widths: what can be restored is.
    const QList<CodedValue> keys{"identifier", "width", "hidden"};
    // The entry with an unknown identifier is ignored, the one that is not a map is skipped, and
    // route is restored. City's width of 1e12 must be held to the column's maximum.
    doc.data->preferences()->setOutlineColumnSetup(CodedValue::array({
        CodedValue::dictionary(keys, {"no such column", 50.0, false}),
        CodedValue("not a map"),
        CodedValue::dictionary(keys, {"city", 1e12, false}),
        CodedValue::dictionary(keys, {"route", 90.0, false}),
    }));
    ActivityOutlineViewController third(doc.data, doc.data->preferences(), &mainWindow);
    third.view();
    TableColumn* thirdCity = third.outlineView()->tableColumnWithIdentifier(QStringLiteral("city"));
    EXPECT_LE(thirdCity->width(), thirdCity->maxWidth());
    EXPECT_EQ(third.outlineView()->tableColumns().size(), 51u);
}

TEST_F(ActivityOutlineTest, APropertyChangeReloadsOnlyItsRowAndForeignNotesChangeNothing)
{
    outline->activateView(true, nullptr, doc.objects({3}));
    doc.activities[3]->setLocation(QStringLiteral("Harbour"));
    // Posting the property notification with activity 3 as its item must refresh its location text
    // and keep the selection.
    NotificationCenter::defaultCenter().post(
        kTarvikDataDidChangeActivityPropertyNotificationName, doc.data.get(),
        {{kTarvikDataDidChangeActivityPropertyNotificationActivityKey, item(doc.activities[3])}});
    EXPECT_EQ(outline->valueForTableColumn(table().tableColumnWithIdentifier(QStringLiteral("location")),
                                           doc.activities[3]),
              QVariant(QStringLiteral("Harbour")));
    EXPECT_EQ(outline->currentSelection(), doc.objects({3}));
}

TEST_F(ActivityOutlineTest, TheTypeColumnShowsTheTypeIconOnActivityRowsOnlyAndAnchorsAreRowSquares)
{
    outline->activateView(true, nullptr, std::nullopt);
    table().expandItem(item(doc.activities[0]));
    TableColumn* type = table().tableColumnWithIdentifier(QStringLiteral("activityTypeId"));
    ASSERT_TRUE(type);
    // The same image cell is used for both rows, so the lap row's call must clear the icon the
    // activity row set.
    Cell cell(Cell::Kind::Image);
    outline->willDisplayCellForItem(table(), cell, type, item(doc.activities[0]));
    EXPECT_FALSE(cell.image().isNull());
    outline->willDisplayCellForItem(table(), cell, type, item(lap(0, 1)));
    EXPECT_TRUE(cell.image().isNull());

    Cell text;
    outline->willDisplayCellForItem(table(), text, table().tableColumnWithIdentifier(QStringLiteral("distance")), item(lap(0, 1)));
    const QColor lapColour = text.textColor();
    outline->willDisplayCellForItem(table(), text, table().tableColumnWithIdentifier(QStringLiteral("distance")),
                                    item(doc.activities[0]));
    EXPECT_GT(lapColour.lightnessF(), text.textColor().lightnessF()); // lap rows are lighter

    // The frame a popover anchors to is square to within one point and not empty. Once the
    // activity is filtered out, the frame is empty.
    const QRectF anchor = outline->anchorFrameForActivity(doc.activities[0], QStringLiteral("editCurrentActivity:")).frame;
    EXPECT_NEAR(anchor.width(), anchor.height(), 1.0);
    EXPECT_GT(anchor.height(), 0);
    outline->setFilterPredicate(ofType("Swimming"));
    EXPECT_TRUE(outline->anchorFrameForActivity(doc.activities[0], QString()).frame.isEmpty());
}
