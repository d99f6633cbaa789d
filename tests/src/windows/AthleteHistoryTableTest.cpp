// The athlete log table of the training summary: columns, titles in the weight unit, copy,
// anchors, selection reports, and the coordinator that mirrors athlete chart selections.

#include "AthleteTestSupport.h"

#include "src/windows/AthleteHistoryTableViewController.h"

#include "src/core/library/TarvikDocumentAthletePreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::AthleteTestData;

namespace {

class RecordingHistoryDelegate : public AthleteHistoryTableViewControllerDelegate {
public:
    void athleteHistoryTableViewControllerDidSelectItems(AthleteHistoryTableViewController&,
                                                         const TarvikAthleteWeightHistoryItem::List& items,
                                                         const QRectF& anchor) override
    {
        selected << items;
        anchors << anchor;
    }
    void athleteHistoryTableViewControllerWantsEditItems(AthleteHistoryTableViewController&,
                                                         const TarvikAthleteWeightHistoryItem::List& items,
                                                         const QRectF&) override
    {
        edits << items;
    }
    QList<TarvikAthleteWeightHistoryItem::List> selected;
    QList<TarvikAthleteWeightHistoryItem::List> edits;
    QList<QRectF> anchors;
};

class AthleteHistoryTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.addLongLog(30);
        table = std::make_unique<AthleteHistoryTableViewController>(doc.data, doc.data->preferences());
        table->setHistoryDelegate(&recorder);
        table->view()->setFrame(QRectF(0, 0, 900, 240));
        table->setItems(doc.athlete->weightHistory());
    }

    QZTableView& view() const { return *table->tableView(); }
    QStringList visibleColumns() const
    {
        QStringList shown;
        const QHeaderView* header = view().qtView()->header();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                shown << view().tableColumns().at(logical)->identifier();
        }
        return shown;
    }
    QString title(const char* identifier) const
    {
        return view().tableColumnWithIdentifier(QString::fromLatin1(identifier))->title();
    }
    TarvikDocumentAthletePreferences& athletePreferences() const
    {
        return *doc.data->preferences()->athletePreferences();
    }

    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay)};
    AthleteTestData doc;
    RecordingHistoryDelegate recorder;
    std::unique_ptr<AthleteHistoryTableViewController> table;
};

// Opening expectations: all 30 rows are shown, row 0 holds the last history item, and the visible
// columns equal the default list. After toggling columns, resetColumns must restore exactly that
// list, in the same visual order.
TEST_F(AthleteHistoryTableTest, OpensNewestFirstWithTheDefaultColumnsAndResetBringsThemBack)
{
    ASSERT_EQ(view().numberOfRows(), 30);
    // weightHistory() is ordered oldest first, so this shows the table reverses it by default.
    EXPECT_EQ(table->itemAtRow(0), doc.athlete->weightHistory().last()) << "newest first by default";
    EXPECT_EQ(visibleColumns(), AthleteHistoryTableViewController::defaultVisibleColumns());

    // Two changes in opposite directions, showing a normally hidden column and hiding a normally
    // shown one, so the reset has to undo both kinds.
    view().tableColumnWithIdentifier(QStringLiteral("muscleMass"))->setHidden(false);
    view().tableColumnWithIdentifier(QStringLiteral("weight"))->setHidden(true);
    view().resetColumns(ActionArgument());
    EXPECT_EQ(visibleColumns(), AthleteHistoryTableViewController::defaultVisibleColumns());

    // The header menu never offers to hide the date: its item does nothing.
    int dateItems = 0;
    // Counts every header-menu item titled like the date column. Exactly one must exist, and its
    // empty action means choosing it cannot toggle the date.
    for (const auto& item : table->headerMenu()->items())
        if (item->title() == title("date")) {
            ++dateItems;
            EXPECT_TRUE(item->action().isEmpty());
        }
    EXPECT_EQ(dateItems, 1);
}

// Clicking a header must store its key as the sort key, and a shown column must be stored as a
// column setup. A second controller built over the same preferences must restore both. A setup
// that cannot be decoded must yield the default columns.
TEST_F(AthleteHistoryTableTest, StoredSortAndColumnsComeBackAndADamagedSetupGivesTheDefaults)
{
    view().clickHeaderOfColumn(view().columnWithIdentifier(QStringLiteral("weight")));
    EXPECT_EQ(athletePreferences().tableSortDescriptorKey(), std::optional<QString>(QStringLiteral("weight")));
    view().tableColumnWithIdentifier(QStringLiteral("VO2max"))->setHidden(false);
    // Calls the visibility callback directly so the column setup is written to the preferences
    // before the assertion on the next line.
    table->QZTableViewDidChangeColumnVisibity(view(), nullptr);
    ASSERT_FALSE(athletePreferences().tableColumnSetup().isNil());

    // A fresh controller on the same document and preferences. It must read the stored sort
    // descriptor and column setup when it is built and framed.
    AthleteHistoryTableViewController reopened(doc.data, doc.data->preferences());
    reopened.view()->setFrame(QRectF(0, 0, 900, 240));
    ASSERT_EQ(reopened.sortDescriptors().size(), 1);
    EXPECT_EQ(reopened.sortDescriptors().first()->key(), QStringLiteral("weight"));
    EXPECT_FALSE(reopened.tableView()->tableColumnWithIdentifier(QStringLiteral("VO2max"))->isHidden());

    // Stores a coded plain string where a column setup is expected. The controller built next must
    // fall back to the default visibility, which keeps VO2max hidden.
    athletePreferences().setTableColumnSetup(CodedValue(QStringLiteral("damaged")));
    AthleteHistoryTableViewController damaged(doc.data, doc.data->preferences());
    damaged.view()->setFrame(QRectF(0, 0, 900, 240));
    EXPECT_TRUE(damaged.tableView()->tableColumnWithIdentifier(QStringLiteral("VO2max"))->isHidden());
}

// Only the global unit preference changes between the two readings of row 0. The five mass columns
// must switch their title suffix to "(lbs)", and the weight cell must convert its value. For
// example, 80.0 kg becomes about 176.4 lbs. The 0.2 tolerance absorbs rounding in both formatted
// strings.
TEST_F(AthleteHistoryTableTest, PoundsRetitleTheFiveMassColumnsAndShowTheWeightInPounds)
{
    EXPECT_EQ(title("weight"), QStringLiteral("Weight (kg)"));
    TableColumn* weight = view().tableColumnWithIdentifier(QStringLiteral("weight"));
    // Formats the row 0 weight while kilograms are still active, so the pound reading below can be
    // compared with it.
    const QString kilograms = weight->dataCell().formatter()->stringForObjectValue(view().objectValueAt(weight, 0));
    AppPreferences::sharedPreferences().setMetricUnitsForWeight(false);
    for (const char* column : {"weight", "muscleMass", "boneMass", "visceralFatMass", "bodyFatMass"})
        EXPECT_TRUE(title(column).endsWith(QStringLiteral("(lbs)"))) << column << " " << title(column).toStdString();
    const double kg = kilograms.toDouble();
    const double lbs = weight->dataCell().formatter()->stringForObjectValue(view().objectValueAt(weight, 0)).toDouble();
    EXPECT_NEAR(lbs, kg * 2.20462, 0.2);
}

// Copy with no selection must beep once and leave the pasteboard unchanged. With the two top rows
// selected, it must write a header line followed by those two entries in log order, oldest first,
// which is the reverse of their on-screen order.
TEST_F(AthleteHistoryTableTest, CopyPutsTheSelectedEntriesOldestFirstAndBeepsWithoutASelection)
{
    Pasteboard& pasteboard = Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.setString(QStringLiteral("kept"));
    const int beeps = beepCount();
    table->copy(ActionArgument());
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(pasteboard.stringForType(PasteboardTypeString), QStringLiteral("kept"));

    // The range is 0..1 in arranged (newest-first) order, so the log's second-to-last and last
    // entries are selected.
    table->contentController()->setSelectionIndexes(IndexSet::range(0, 2)); // the two newest
    table->copy(ActionArgument());
    // SkipEmptyParts drops the empty piece after a trailing newline, so the count covers only the
    // header and the data lines.
    const QStringList lines = pasteboard.stringForType(PasteboardTypeString).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("date;")));
    const TarvikAthleteWeightHistoryItem::List log = doc.athlete->weightHistory();
    const QStringList keys = TarvikAthleteWeightHistoryItem::CSVKeys();
    EXPECT_EQ(lines.at(1), log.at(log.size() - 2)->CSVLineWithKeys(keys, QStringLiteral(";")));
    EXPECT_EQ(lines.at(2), log.last()->CSVLineWithKeys(keys, QStringLiteral(";")));
}

// A selection made in the table is reported only after time passes on the manual clock. It is
// reported once, with its item and a non-empty anchor. Selecting from the chart side by start
// index must not produce a report. An out-of-range index must leave the current selection
// unchanged.
TEST_F(AthleteHistoryTableTest, SelectionIsReportedAMomentLaterAndNotWhenSetFromTheChart)
{
    table->contentController()->setSelectionIndex(3);
    EXPECT_TRUE(recorder.selected.isEmpty());
    clock.advance(0.02);
    ASSERT_EQ(recorder.selected.size(), 1);
    EXPECT_EQ(recorder.selected.first(), TarvikAthleteWeightHistoryItem::List{table->itemAtRow(3)});
    EXPECT_FALSE(recorder.anchors.first().isEmpty());

    // The index counts into items() as they were given, not into the sorted rows, so the expected
    // item is items().at(5), not the item at row 5.
    table->selectHistoryAtStartIndex(0, 5); // the sixth of the items given, wherever it is sorted
    clock.advance(0.02);
    EXPECT_EQ(recorder.selected.size(), 1);
    EXPECT_EQ(table->selectedHistoryItems(), TarvikAthleteWeightHistoryItem::List{table->items().at(5)});
    table->selectHistoryAtStartIndex(0, 30); // past the end: nothing
    EXPECT_EQ(table->selectedHistoryItems(), TarvikAthleteWeightHistoryItem::List{table->items().at(5)});
}

// An edit request reaches the delegate only when something is selected and the anchor row lies
// within 0..29. Both -1 and 30 (one past the last row) are refused.
TEST_F(AthleteHistoryTableTest, EditRequestsNeedARowAndASelection)
{
    table->editSelectedHistoryItemsWithAnchorRow(2);
    EXPECT_TRUE(recorder.edits.isEmpty()) << "nothing selected";
    table->contentController()->setSelectionIndex(2);
    table->editSelectedHistoryItemsWithAnchorRow(-1);
    table->editSelectedHistoryItemsWithAnchorRow(30);
    EXPECT_TRUE(recorder.edits.isEmpty()) << "the empty area below the rows";
    table->editSelectedHistoryItemsWithAnchorRow(2);
    EXPECT_EQ(recorder.edits.size(), 1);
}

// Anchors are squares whose side is the row height. Row -1 gives a null rectangle. Row 29 is empty
// because the 240-point frame cannot show it. After scrolling by half a row, row 0's anchor must
// stay within the visible viewport and above row 1's anchor.
TEST_F(AthleteHistoryTableTest, AnchorsSitOnTheVisiblePartOfARowAndNowhereForRowsOutOfView)
{
    const QRectF first = table->anchorFrameForRow(0);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_DOUBLE_EQ(first.width(), first.height()) << "a square of the row's height";
    EXPECT_TRUE(table->anchorFrameForRow(-1).isNull());
    EXPECT_TRUE(table->anchorFrameForRow(29).isEmpty()) << "far below the visible rows";

    // Scrolled by half a row: the first row is half hidden and anchors on its visible half.
    QTreeView* tree = view().qtView();
    // The int cast truncates, so for example a 17-point row scrolls by 8 points.
    tree->verticalScrollBar()->setValue(int(view().rowHeight() / 2));
    const QRectF half = table->anchorFrameForRow(0);
    ASSERT_FALSE(half.isEmpty());
    const QRectF second = table->anchorFrameForRow(1);
    EXPECT_LT(half.top(), second.top());
    // The viewport's top edge is converted to window coordinates, matching the coordinates the
    // anchors are given in. The 0.5 margin allows for rounding.
    EXPECT_GE(half.top(), view().convertRectToView(QRectF(0, tree->viewport()->y(), 1, 1), nullptr).top() - 0.5)
        << "not above the visible rows";
}

} // namespace
