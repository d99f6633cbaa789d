/*
 * Exercises TableView and OutlineView as the application uses them: bound to an ArrayController or
 * TreeController, with delegates and data sources that record what the views ask of them.
 * PeopleTable builds the shared fixture: six people shown through four columns bound to
 * arrangedObjects, one of them hidden, in a window already on screen. Tests drive the views
 * through their own API, then reach through qtView() to the Qt tree view, header and selection
 * model. Mouse events and selections sent there show both sides staying in step. Drags go through
 * TestDragSession and TestDragRunner, and two tests save screenshots.
 */
#include "platform/core/NotificationCenter.h"
#include "support/Screenshots.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/TreeController.h"

#include "ModelFixtures.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <set>

using namespace platform;
using tarvik::test::Person;

using tarvik::test::screenshotPath;

namespace {

SortDescriptorRef ascendingBy(const QString& key)
{
    // Ascending with localized comparison; used as each column's header-click prototype and as the
    // tree controller's sort.
    return std::make_shared<SortDescriptor>(key, true, SortDescriptor::Comparison::LocalizedCompare);
}

std::unique_ptr<TableColumn> boundColumn(const ObjectRef& controller, const QString& key, const QString& title, double width)
{
    // Binding to arrangedObjects.<key> makes each row show the controller's current arrangement,
    // and the prototype is what a click on this column's header sorts by.
    auto column = std::make_unique<TableColumn>(key);
    column->setTitle(title);
    column->setWidth(width);
    column->setSortDescriptorPrototype(ascendingBy(key));
    column->bind(BindingName::Value, controller, QStringLiteral("arrangedObjects.") + key);
    return column;
}

class Counter : public ActionTarget {
public:
    // Only open: is answered, though performAction counts every call whatever its action.
    bool respondsToAction(const QString& action) const override { return action == "open:"; }
    bool performAction(const QString&, const ActionArgument&) override
    {
        ++count;
        return true;
    }
    int count = 0;
};

// Notes every decorated cell; refuses to select row 2.
class Decorating : public TableViewDelegate {
public:
    void willDisplayCell(TableView&, Cell& cell, TableColumn* column, int row) override
    {
        // The (identifier, row) pairs let a test check that every visible cell was decorated; odd
        // rows get dark blue, even rows an invalid colour.
        drawn.insert({column->identifier(), row});
        ++calls;
        cell.setTextColor(row % 2 ? QColor(Qt::darkBlue) : QColor());
    }
    IndexSet selectionIndexesForProposedSelection(TableView&, const IndexSet& proposed) override
    {
        // A proposal that includes row 2 is refused as a whole, not trimmed, so the selection
        // becomes empty.
        return proposed.containsIndex(2) ? IndexSet() : proposed;
    }
    std::set<std::pair<QString, int>> drawn;
    int calls = 0;
};

// A table of six people bound to an array controller, in a window.
struct PeopleTable {
    // Listed out of name order, so a sort visibly reorders the rows; unsorted, Cid is first.
    QList<std::shared_ptr<Person>> people = {Person::make("Cid", "b", 25, 60), Person::make("Ann", "b", 30, 64),
                                             Person::make("Fay", "a", 22, 55), Person::make("Bob", "a", 40, 80),
                                             Person::make("Eve", "c", 35, 58), Person::make("Dan", "c", 50, 91)};
    std::shared_ptr<ArrayController> controller = std::make_shared<ArrayController>();
    Window window{QRectF(100, 100, 360, 200)};
    TableView* table = new TableView(QRectF(0, 0, 360, 200));

    PeopleTable()
    {
        controller->setContent({people.begin(), people.end()});
        window.setContentView(table);
        table->addTableColumn(boundColumn(controller, "name", "Name", 110));
        table->addTableColumn(boundColumn(controller, "age", "Age", 60));
        table->addTableColumn(boundColumn(controller, "group", "Group", 80));
        table->addTableColumn(boundColumn(controller, "weight", "Weight", 80));
        // The hidden group column stays in tableColumns, so identifier and index lookups still
        // count it.
        table->tableColumnWithIdentifier("group")->setHidden(true);
        window.orderFront();
        // Lets the window shown by orderFront lay out before tests query rows and geometry.
        QCoreApplication::processEvents();
    }
    // Reads through the name column's binding, so it gives the name shown at that row under the
    // current sort, not people[row].
    QString nameAt(int row) const { return table->objectValueAt(table->tableColumnWithIdentifier("name"), row).toString(); }
    QStringList identifiers() const
    {
        QStringList ids;
        for (TableColumn* column : table->tableColumns())
            ids << column->identifier();
        return ids;
    }
};

void sendDoubleClick(QWidget* viewport, QPoint point)
{
    // Press, release, double-click, release is the order in which Qt delivers a double click; each
    // release reports no button held.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(point), viewport->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

class TableTest : public tarvik::test::UiTest {};

} // namespace

TEST_F(TableTest, AHeaderClickSortsByThePrototypeAndASecondClickReverses)
{
    PeopleTable fixture;
    TableView& table = *fixture.table;
    ASSERT_EQ(table.numberOfRows(), 6);
    EXPECT_EQ(fixture.nameAt(0), "Cid");

    // With no sort yet, the first click applies the column's ascending prototype, and Ann leads.
    table.clickHeaderOfColumn(table.columnWithIdentifier("name"));
    EXPECT_EQ(fixture.controller->sortDescriptors().first()->key(), "name");
    EXPECT_EQ(fixture.nameAt(0), "Ann");
    EXPECT_EQ(table.qtView()->header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // A second click on the same column flips it to descending, and Fay leads.
    table.clickHeaderOfColumn(table.columnWithIdentifier("name"));
    EXPECT_FALSE(table.sortDescriptors().first()->ascending());
    EXPECT_EQ(fixture.nameAt(0), "Fay");
    EXPECT_EQ(table.qtView()->header()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Clicking age puts age first and keeps the name descriptor after it; by age Fay comes first
    // and Dan last.
    table.clickHeaderOfColumn(table.columnWithIdentifier("age"));
    EXPECT_EQ(table.sortDescriptors().size(), 2); // age first, then name descending
    EXPECT_EQ(fixture.nameAt(0), "Fay");
    EXPECT_EQ(fixture.nameAt(5), "Dan");
}

TEST_F(TableTest, ColumnsAreReportedInVisualOrderWithinTheirWidthLimits)
{
    PeopleTable fixture;
    TableView& table = *fixture.table;
    // A hidden column is still listed at its visual position, and its Qt header section is hidden
    // too.
    EXPECT_EQ(fixture.identifiers(), QStringList({"name", "age", "group", "weight"}));
    EXPECT_TRUE(table.tableColumnWithIdentifier("group")->isHidden());
    EXPECT_TRUE(table.qtView()->header()->isSectionHidden(2));

    QVariantMap moved;
    NotificationObservation token = NotificationCenter::defaultCenter().observe(
        TableViewColumnDidMoveNotification, nullptr, [&](const Notification& note) { moved = note.userInfo; });
    // Moving the first column to the end shifts the others left, and the notification carries the
    // old and new index.
    table.moveColumn(0, 3);
    EXPECT_EQ(fixture.identifiers(), QStringList({"age", "group", "weight", "name"}));
    EXPECT_EQ(table.columnWithIdentifier("name"), 3);
    EXPECT_EQ(moved.value("NSOldColumn"), 0);
    EXPECT_EQ(moved.value("NSNewColumn"), 3);
    EXPECT_EQ(fixture.nameAt(0), "Cid"); // values stay with their column

    TableColumn* age = table.tableColumnWithIdentifier("age");
    age->setMinWidth(40);
    age->setMaxWidth(120);
    // A width is clamped to the column's limits, so 300 becomes 120.
    age->setWidth(300);
    EXPECT_EQ(age->width(), 120);
    // Section 1 addresses the age column here. A resize made in the Qt header is clamped to the 40
    // minimum, and the clamped width goes back into the header.
    table.qtView()->header()->resizeSection(1, 10); // the user drags it narrower
    EXPECT_EQ(age->width(), 40);
    EXPECT_EQ(table.qtView()->header()->sectionSize(1), 40);
}

TEST_F(TableTest, TheDelegateFiltersTheProposedSelectionAndTheControllerFollows)
{
    PeopleTable fixture;
    TableView& table = *fixture.table;
    Decorating delegate;
    table.setDelegate(&delegate);
    QItemSelectionModel* selection = table.qtView()->selectionModel();
    QAbstractItemModel* model = table.qtView()->model();

    // A selection made in the Qt model, as a click would make it, reaches both the table and the
    // controller.
    selection->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(table.selectedRowIndexes(), IndexSet{1});
    EXPECT_EQ(fixture.controller->selectionIndexes(), IndexSet{1});
    // The delegate answers an empty set rather than the old selection, so row 1 is dropped as
    // well.
    selection->select(model->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(table.selectedRowIndexes().isEmpty()); // refused: the delegate answered nothing
    EXPECT_TRUE(fixture.controller->selectionIndexes().isEmpty());

    // In the other direction, a controller selection shows in the table.
    fixture.controller->setSelectionIndexes(IndexSet{3, 4});
    EXPECT_EQ(table.selectedRowIndexes(), (IndexSet{3, 4}));
    EXPECT_EQ(table.rowAtPoint(table.rectOfRow(4).center()), 4);
    // A cell sits inside its row, inset from the top by half the vertical intercell spacing.
    EXPECT_EQ(table.frameOfCellAtColumn(0, 4).top(), table.rectOfRow(4).top() + table.intercellSpacing().height() / 2);
}

TEST_F(TableTest, TheDecorationHookRunsForEveryDrawnCellAndADoubleClickSendsTheDoubleAction)
{
    PeopleTable fixture;
    TableView& table = *fixture.table;
    Decorating delegate;
    table.setDelegate(&delegate);
    // grab paints the viewport, which runs willDisplayCell for each visible cell.
    table.qtView()->viewport()->grab();
    const auto [first, last] = table.visibleRowRange();
    ASSERT_GE(last, first + 3);
    for (int row = first; row <= last; ++row)
        for (const QString id : {"name", "age", "weight"})
            EXPECT_TRUE(delegate.drawn.contains({id, row})) << id.toStdString() << row;
    EXPECT_FALSE(delegate.drawn.contains({"group", 0})); // hidden columns do not draw

    Counter counter;
    table.setTarget(&counter);
    table.setDoubleAction("open:");
    // Row 2, column 1 in Qt's model coordinates, matching clickedRow and clickedColumn below.
    const QRect cell = table.qtView()->visualRect(table.qtView()->model()->index(2, 1));
    sendDoubleClick(table.qtView()->viewport(), cell.center());
    EXPECT_EQ(table.clickedRow(), 2);
    EXPECT_EQ(table.clickedColumn(), 1);
    // The four events of the double click fire the double action exactly once.
    EXPECT_EQ(counter.count, 1);
}

namespace {

// Takes drops of text on rows and between them.
class DropSource : public TableViewDataSource {
public:
    unsigned validateDrop(TableView&, DraggingInfo&, int row, TableViewDropOperation operation) override
    {
        // Every proposal is recorded in order and answered with copy, whatever the row.
        proposed.emplace_back(row, operation);
        return DragOperationCopy;
    }
    bool acceptDrop(TableView&, DraggingInfo& info, int row, TableViewDropOperation operation) override
    {
        // Only the last accepted drop is kept, with the string read from the drag pasteboard.
        accepted = {row, operation};
        text = info.draggingPasteboard().stringForType(PasteboardTypeString);
        return true;
    }
    std::vector<std::pair<int, TableViewDropOperation>> proposed;
    std::pair<int, TableViewDropOperation> accepted{-1, TableViewDropOperation::On};
    QString text;
};

// A point of the table's content (y down from row 0) in its window's coordinates.
QPointF windowPointOfContent(TableView& table, QPointF content)
{
    // The viewport point is mapped into the table widget, then converted to view coordinates, and,
    // with no target view, into window coordinates.
    const QPoint inTable = table.qtView()->viewport()->mapTo(&table, content.toPoint());
    return table.convertPointToView(table.viewPointFromQt(QPointF(inTable)), nullptr);
}

} // namespace

TEST_F(TableTest, CellsAreEditedInPlaceAndRowsTakeDropsAboveAndOn)
{
    PeopleTable fixture;
    TableView& table = *fixture.table;
    // Editing row 1 of the unsorted table opens a field editor on Ann; committing writes through
    // the binding into people[1].
    table.editColumn(table.columnWithIdentifier("name"), 1);
    ASSERT_NE(table.currentFieldEditor(), nullptr);
    EXPECT_EQ(table.currentFieldEditor()->text(), "Ann");
    table.currentFieldEditor()->setText("Ada");
    static_cast<FieldEditor*>(table.currentFieldEditor())->commit();
    EXPECT_EQ(fixture.people[1]->name(), "Ada");

    DropSource source;
    table.setDataSource(&source);
    table.registerForDraggedTypes({PasteboardTypeString});
    auto data = std::make_unique<QMimeData>();
    data->setText("Gus");
    TestDragSession drag(std::move(data));
    const QRectF row2 = table.rectOfRow(2);
    // At a row's centre the drop is proposed on that row.
    EXPECT_EQ(drag.moveTo(fixture.window, windowPointOfContent(table, row2.center())), DragOperationCopy);
    // Two points below the row's top the same row is proposed with Above, a drop between rows 1
    // and 2.
    drag.moveTo(fixture.window, windowPointOfContent(table, QPointF(row2.center().x(), row2.top() + 2)));
    ASSERT_GE(source.proposed.size(), 2u);
    EXPECT_EQ(source.proposed[0], std::make_pair(2, TableViewDropOperation::On));
    EXPECT_EQ(source.proposed.back(), std::make_pair(2, TableViewDropOperation::Above));
    EXPECT_EQ(drag.release(), DragOperationCopy);
    // The release accepts what was proposed last.
    EXPECT_EQ(source.accepted, std::make_pair(2, TableViewDropOperation::Above));
    EXPECT_EQ(source.text, "Gus");
}

namespace {

// Writes the names of dragged rows as text; takes drops like DropSource.
class RowWriter : public DropSource {
public:
    explicit RowWriter(PeopleTable& fixture) : m_fixture(fixture) {}
    bool writeRowsWithIndexes(TableView&, const IndexSet& rows, Pasteboard& pasteboard) override
    {
        // The rows asked for are recorded even when writing is declined, so a test can see what a
        // refused drag would have carried.
        written = rows;
        if (!writes)
            return false;
        QStringList names;
        for (qsizetype row : rows.indexes())
            names << m_fixture.nameAt(int(row));
        // Names are joined with commas; a single row gives just its name.
        return pasteboard.setString(names.join(','), PasteboardTypeString);
    }
    bool writes = true;
    IndexSet written;

private:
    PeopleTable& m_fixture;
};

// A press on a row, then moves with the button down, as the window system delivers them.
void pressAndMove(QWidget* viewport, QPoint from, QPoint to)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), viewport->mapToGlobal(QPointF(from)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    for (int step = 1; step <= 4; ++step) {
        // Four evenly spaced moves, at a quarter, a half, three quarters and all of the way; each
        // move reports the left button held.
        const QPointF at = QPointF(from) + QPointF(to - from) * (step / 4.0);
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

} // namespace

TEST_F(TableTest, PressingOnARowAndMovingDragsTheRowsTheDataSourceWrites)
{
    // The test runner records each drag session instead of running one; it is installed before the
    // table exists.
    auto runner = std::make_unique<TestDragRunner>();
    TestDragRunner* started = runner.get();
    DragRunner::install(std::move(runner));
    PeopleTable fixture;
    TableView& table = *fixture.table;
    RowWriter source(fixture);
    table.setDataSource(&source);
    table.registerForDraggedTypes({PasteboardTypeString});
    QWidget* viewport = table.qtView()->viewport();
    const QPoint row1 = table.rectOfRow(1).center().toPoint();

    // A move shorter than the drag distance selects; it drags nothing.
    pressAndMove(viewport, row1, row1 + QPoint(1, 0));
    EXPECT_TRUE(started->started.empty());
    EXPECT_EQ(table.selectedRowIndexes().indexes(), std::vector<qsizetype>{1});

    // Three times the start distance is well past the threshold, so this press starts a drag.
    pressAndMove(viewport, row1, row1 + QPoint(0, 3 * QApplication::startDragDistance()));
    ASSERT_EQ(started->started.size(), 1u);
    EXPECT_EQ(source.written.indexes(), std::vector<qsizetype>{1}); // the pressed row, not the rows passed over
    EXPECT_EQ(table.selectedRowIndexes().indexes(), std::vector<qsizetype>{1});
    EXPECT_EQ(started->started[0]->sourceView(), &table);
    EXPECT_EQ(started->started[0]->draggingPasteboard().stringForType(PasteboardTypeString), fixture.nameAt(1));
    {
        // Drives the recorded session: a drop at the centre of row 4 is accepted as On and carries
        // the name from row 1.
        TestDragSession drag(started->started[0]);
        EXPECT_EQ(drag.moveTo(fixture.window, windowPointOfContent(table, table.rectOfRow(4).center())), DragOperationCopy);
        EXPECT_EQ(drag.release(), DragOperationCopy);
    }
    EXPECT_EQ(source.accepted, std::make_pair(4, TableViewDropOperation::On));
    EXPECT_EQ(source.text, fixture.nameAt(1));
    // Outside the application the table allows what it was told.
    DraggingSource& rowSource = *started->started[0]->source();
    EXPECT_EQ(rowSource.draggingSourceOperationMask(*started->started[0], DraggingContext::OutsideApplication), unsigned(DragOperationCopy));
    // Setting DragOperationNone with false changes the mask reported for OutsideApplication, which
    // the next check reads.
    table.setDraggingSourceOperationMask(DragOperationNone, false);
    EXPECT_EQ(rowSource.draggingSourceOperationMask(*started->started[0], DraggingContext::OutsideApplication), unsigned(DragOperationNone));

    // A press on one of several selected rows drags them all, shown as they look; without a
    // drag the release narrows the selection to the pressed row.
    EXPECT_FALSE(started->started[0]->items().at(0).image.isNull());
    table.selectRowIndexes(IndexSet{1, 2}, false);
    const QPoint row2 = table.rectOfRow(2).center().toPoint();
    pressAndMove(viewport, row2, row2 + QPoint(0, 3 * QApplication::startDragDistance()));
    ASSERT_EQ(started->started.size(), 2u);
    // Pressing row 2 of the two selected rows writes both rows and keeps the selection.
    EXPECT_EQ(source.written.indexes(), (std::vector<qsizetype>{1, 2}));
    EXPECT_EQ(table.selectedRowIndexes().indexes(), (std::vector<qsizetype>{1, 2}));
    // A press and release at one point starts no drag and narrows the selection to row 2.
    pressAndMove(viewport, row2, row2);
    EXPECT_EQ(started->started.size(), 2u);
    EXPECT_EQ(table.selectedRowIndexes().indexes(), std::vector<qsizetype>{2});

    // Rows the data source declines start no drag; the selection the press made stands.
    source.writes = false;
    const QPoint row3 = table.rectOfRow(3).center().toPoint();
    // The data source is asked for row 3 but declines, so no session is added.
    pressAndMove(viewport, row3, row3 + QPoint(0, 3 * QApplication::startDragDistance()));
    EXPECT_EQ(started->started.size(), 2u);
    EXPECT_EQ(source.written.indexes(), std::vector<qsizetype>{3});
    // Row 9 lies past the six rows, and the call reports false.
    EXPECT_FALSE(table.dragRowsWithIndexes(IndexSet{9}, QPointF()));
    // Removes the recording runner so later tests do not record into it.
    DragRunner::install(nullptr);
}

TEST_F(TableTest, ARowSizeStyleSetsItsRowHeightAndCustomKeepsTheSetOne)
{
    PeopleTable fixture;
    TableView& table = *fixture.table;
    // A new table starts with the Custom style.
    EXPECT_EQ(table.rowSizeStyle(), TableView::RowSizeStyle::Custom);
    table.setRowHeight(27);
    // Choosing Custom after setRowHeight keeps the height that was set.
    table.setRowSizeStyle(TableView::RowSizeStyle::Custom);
    EXPECT_EQ(table.rowHeight(), 27);
    double previous = 0;
    for (auto style : {TableView::RowSizeStyle::Small, TableView::RowSizeStyle::Medium, TableView::RowSizeStyle::Large}) {
        table.setRowSizeStyle(style);
        EXPECT_GT(table.rowHeight(), previous);
        // Row 1 begins exactly one row height down, so each style change lays the rows out again
        // at once.
        EXPECT_EQ(table.rectOfRow(1).top(), table.rowHeight()); // the rows are laid out anew
        previous = table.rowHeight();
    }
}

namespace {

// A source list: two group items with children; one child has children of its own.
class SourceList : public OutlineViewDataSource, public OutlineViewDelegate {
public:
    // The empty key is the invisible root, since an empty QVariant converts to an empty string.
    // Items with no key of their own, such as Routes, have no children.
    QMap<QString, QStringList> children = {{"", {"LIBRARY", "DEVICES"}},
                                           {"LIBRARY", {"Activities", "Routes", "Equipment"}},
                                           {"Activities", {"Running", "Cycling"}},
                                           {"Equipment", {"Shoes", "Bikes"}},
                                           {"DEVICES", {"Watch", "Bike Computer"}}};
    int numberOfChildrenOfItem(OutlineView&, const QVariant& item) override { return int(children.value(item.toString()).size()); }
    QVariant child(OutlineView&, int index, const QVariant& item) override { return children.value(item.toString()).value(index); }
    // An item can expand only when it has a key in the map, so Routes and the leaves cannot.
    bool isItemExpandable(OutlineView&, const QVariant& item) override { return children.contains(item.toString()); }
    QVariant objectValueForTableColumn(OutlineView&, TableColumn*, const QVariant& item) override { return item; }
    // Group items are the root's children, LIBRARY and DEVICES; they show no disclosure cell and
    // cannot be selected.
    bool isGroupItem(OutlineView&, const QVariant& item) override { return children.value("").contains(item.toString()); }
    bool shouldShowOutlineCellForItem(OutlineView& outline, const QVariant& item) override { return !isGroupItem(outline, item); }
    bool shouldSelectItem(OutlineView& outline, const QVariant& item) override { return !isGroupItem(outline, item); }
};

QStringList visibleItems(const OutlineView& outline)
{
    QStringList items;
    for (int row = 0; row < outline.numberOfRows(); ++row)
        items << QString(outline.levelForRow(row), QLatin1Char('-')) + outline.itemAtRow(row).toString();
    return items;
}

OutlineView* makeSourceList(SourceList& source, const QRectF& frame)
{
    auto* outline = new OutlineView(frame);
    auto column = std::make_unique<TableColumn>("title");
    column->setWidth(frame.width());
    outline->addTableColumn(std::move(column));
    // Single column as wide as the frame, no header, source-list highlight; one object serves as
    // both delegate and data source.
    outline->qtView()->setHeaderHidden(true);
    outline->setSelectionHighlightStyle(TableView::SelectionHighlightStyle::SourceList);
    outline->setDelegate(&source);
    outline->setDataSource(&source);
    return outline;
}

} // namespace

TEST_F(TableTest, AnOutlineExpandsCollapsesAndReportsLevelsAndParents)
{
    SourceList source;
    Window window(QRectF(100, 100, 220, 260));
    OutlineView* outline = makeSourceList(source, QRectF(0, 0, 220, 260));
    window.setContentView(outline);
    window.orderFront();
    EXPECT_EQ(visibleItems(*outline), QStringList({"LIBRARY", "DEVICES"}));

    // Expanding the root without recursion opens just the two groups, and Activities stays
    // collapsed.
    outline->expandItem(QVariant(), false);
    EXPECT_EQ(visibleItems(*outline), QStringList({"LIBRARY", "-Activities", "-Routes", "-Equipment", "DEVICES", "-Watch", "-Bike Computer"}));
    outline->expandItem("Activities");
    // Cycling is at level 2: group, Activities, then Activities' children.
    EXPECT_EQ(outline->levelForItem("Cycling"), 2);
    EXPECT_EQ(outline->parentForItem("Cycling"), QVariant("Activities"));
    // A top-level item's parent is an empty QVariant.
    EXPECT_EQ(outline->parentForItem("LIBRARY"), QVariant());
    EXPECT_TRUE(outline->isItemExpanded("Activities"));

    // Group rows hide their disclosure; others show one where they can expand.
    EXPECT_TRUE(outline->frameOfOutlineCellAtRow(outline->rowForItem("LIBRARY")).isNull());
    EXPECT_FALSE(outline->frameOfOutlineCellAtRow(outline->rowForItem("Activities")).isNull());
    EXPECT_TRUE(outline->frameOfOutlineCellAtRow(outline->rowForItem("Routes")).isNull());

    // The selection follows its item when rows above it collapse; group rows are not selectable.
    outline->proposeSelection(IndexSet{outline->rowForItem("Watch")});
    // Collapsing Activities, which lies above Watch, removes two rows; the selection moves with
    // Watch to its new row.
    outline->collapseItem("Activities");
    EXPECT_EQ(outline->selectedRowIndexes(), IndexSet{outline->rowForItem("Watch")});
    outline->proposeSelection(IndexSet{outline->rowForItem("DEVICES")});
    // Proposing a group row clears the selection rather than keeping Watch.
    EXPECT_TRUE(outline->selectedRowIndexes().isEmpty());

    // A click on the disclosure triangle expands, with Option recursively.
    outline->collapseItem(QVariant(), true);
    outline->expandItem("LIBRARY");
    const QRectF triangle = outline->frameOfOutlineCellAtRow(outline->rowForItem("Activities"));
    // A press on the triangle with Alt held reports it was handled and expands Activities along
    // with its children.
    EXPECT_TRUE(outline->qtPressed(triangle.center(), Qt::AltModifier));
    EXPECT_TRUE(outline->isItemExpanded("Activities"));
    EXPECT_EQ(outline->levelForRow(outline->rowForItem("Running")), 2);
}

TEST_F(TableTest, TheLastColumnFillsTheWidthLessTheScrollerOnlyWhileItShows)
{
    SourceList source;
    Window window(QRectF(100, 100, 200, 400));
    OutlineView* outline = makeSourceList(source, QRectF(0, 0, 200, 400));
    // 120 is narrower than the view, so any width beyond it comes from autoresizing.
    outline->tableColumns().front()->setWidth(120);
    outline->setColumnAutoresizingStyle(TableView::ColumnAutoresizingStyle::LastColumnOnly);
    window.setContentView(outline);
    window.orderFront();
    // Even fully expanded, the rows fit in 400 points, so no scroller yet.
    outline->expandItem(QVariant(), true);
    QApplication::processEvents();
    QHeaderView* header = outline->qtView()->header();
    QScrollBar* scroller = outline->qtView()->verticalScrollBar();
    ASSERT_FALSE(scroller->isVisible());
    // The last column, the only one here, stretches to the full 200.
    EXPECT_EQ(header->sectionSize(0), 200);

    // Rows that no longer fit bring the scroller, which takes its width from the column.
    window.setContentSize(QSizeF(200, 60));
    QApplication::processEvents();
    ASSERT_TRUE(scroller->isVisible());
    // The column gives up the scroller's width and matches the viewport again.
    EXPECT_EQ(header->sectionSize(0), 200 - scroller->width());
    EXPECT_EQ(header->sectionSize(0), outline->qtView()->viewport()->width());
}

TEST_F(TableTest, AnOutlineBoundToATreeControllerFollowsItsSelection)
{
    auto north = Person::make("North"), east = Person::make("East"), alder = Person::make("Alder"), birch = Person::make("Birch");
    // The children are given unsorted, Birch before Alder.
    north->setChildren({birch, alder});
    auto controller = std::make_shared<TreeController>();
    controller->setChildrenKeyPath("children");
    controller->setContent({north, east});
    Window window(QRectF(100, 100, 220, 200));
    auto* outline = new OutlineView(QRectF(0, 0, 220, 200));
    window.setContentView(outline);
    // The column binds to the tree controller's arrangedObjects, as in the table fixture.
    outline->addTableColumn(boundColumn(controller, "name", "Name", 200));
    outline->expandItem(QVariant(), true);
    // Rows are North, Birch, Alder, East, with Birch and Alder one level in.
    EXPECT_EQ(visibleItems(*outline), QStringList({"", "-", "-", ""})); // items are nodes; values come from the column
    EXPECT_EQ(outline->objectValueAt(outline->tableColumns()[0], 1), QVariant("Birch"));

    // Sorting reorders both levels: East, North, Alder, Birch.
    controller->setSortDescriptors({ascendingBy("name")});
    EXPECT_EQ(outline->objectValueAt(outline->tableColumns()[0], 0), QVariant("East"));
    EXPECT_EQ(outline->objectValueAt(outline->tableColumns()[0], 2), QVariant("Alder"));
    // Index path {1, 1} is the second child of the second root after the sort, Birch, at row 3.
    controller->setSelectionIndexPaths({{1, 1}});
    EXPECT_EQ(outline->selectedRowIndexes(), IndexSet{3});
    // Row 2 is Alder, and the outline's selection reaches the controller.
    outline->proposeSelection(IndexSet{2});
    EXPECT_EQ(controller->selectedObjects(), QList<ObjectRef>{alder});
}

namespace {

} // namespace

TEST_F(TableTest, ScreenshotOfASortedTableWithAHiddenColumnAndItsHeaderMenuOpen)
{
    PeopleTable fixture;
    TableView& table = *fixture.table;
    table.setUsesAlternatingRowBackgroundColors(true);
    table.setGridStyleMask(TableView::SolidVerticalGridLineMask);
    // Two clicks on age leave it sorted descending, so Dan leads.
    table.clickHeaderOfColumn(table.columnWithIdentifier("age"));
    table.clickHeaderOfColumn(table.columnWithIdentifier("age"));
    fixture.controller->setSelectionIndexes(IndexSet{1});
    auto menu = Menu::make();
    for (TableColumn* column : table.tableColumns())
        menu->addItem(column->title(), "toggleColumn:")->setState(column->isHidden() ? ControlStateValueOff : ControlStateValueOn);
    // Autoenabling is turned off, leaving each item's enabled state as it was made.
    menu->setAutoenablesItems(false);
    table.setHeaderMenu(menu);
    QCoreApplication::processEvents();

    QImage composed;
    // The emit below only returns once the popup closes, and the check after it expects the image.
    // So this zero-delay timer fires while the menu is open. It grabs the window, paints the popup
    // over it at the popup's place, and closes the popup. The ASSERT_NE here only leaves the
    // lambda.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QWidget* windowWidget = fixture.window.widget();
        composed = windowWidget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&composed);
        painter.drawImage(windowWidget->mapFromGlobal(popup->geometry().topLeft()), popup->grab().toImage());
        painter.end();
        popup->close();
    });
    QHeaderView* header = table.qtView()->header();
    // A point 20 points into section 1, halfway down the header.
    Q_EMIT header->customContextMenuRequested(QPoint(header->sectionPosition(1) + 20, header->height() / 2));
    ASSERT_FALSE(composed.isNull());
    ASSERT_TRUE(composed.save(screenshotPath(QStringLiteral("platform-ui-table"))));
    EXPECT_EQ(fixture.nameAt(0), "Dan"); // by age, descending
}

TEST_F(TableTest, ScreenshotOfASourceListWithGroupRowsExpandedAndCollapsedItemsAndASelection)
{
    SourceList source;
    Window window(QRectF(100, 100, 220, 220));
    OutlineView* outline = makeSourceList(source, QRectF(0, 0, 220, 220));
    window.setContentView(outline);
    outline->expandItem(QVariant(), false);
    outline->expandItem("Activities");
    // Routes is no group item, so the proposed selection is kept.
    outline->proposeSelection(IndexSet{outline->rowForItem("Routes")});
    window.orderFront();
    QCoreApplication::processEvents();
    // Grabs after processEvents so the shown window is painted with its final layout.
    const QImage image = window.widget()->grab().toImage();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("platform-ui-source-list"))));
    EXPECT_FALSE(outline->isItemExpanded("Equipment"));
    EXPECT_EQ(outline->selectedRowIndexes(), IndexSet{outline->rowForItem("Routes")});
}

TEST_F(TableTest, AnEnabledTableOrOutlineTakesTheKeyboardFromTheWindowAndTheKeyViewLoop)
{
    Window window(QRectF(100, 100, 400, 260));
    auto* content = new View(QRectF(0, 0, 400, 260));
    window.setContentView(content);
    auto* left = new TableView(QRectF(0, 0, 200, 260));
    auto* right = new TableView(QRectF(200, 0, 200, 260));
    content->addSubview(left);
    content->addSubview(right);
    window.orderFront();
    // An enabled table accepts first responder without further setup.
    EXPECT_TRUE(left->acceptsFirstResponder());
    ASSERT_TRUE(window.makeFirstResponder(left));
    EXPECT_EQ(window.firstResponder(), left);

    // On through the key-view loop, as Tab does; a disabled table is passed over.
    window.recalculateKeyViewLoop();
    window.selectNextKeyView();
    EXPECT_EQ(window.firstResponder(), right);
    right->setEnabled(false);
    EXPECT_FALSE(right->acceptsFirstResponder());
    // With the right table disabled the loop passes over it to the left one, and the next step
    // stays there.
    window.selectNextKeyView();
    EXPECT_EQ(window.firstResponder(), left);
    window.selectNextKeyView();
    EXPECT_EQ(window.firstResponder(), left);

    SourceList source;
    Window sidebar(QRectF(100, 100, 220, 260));
    OutlineView* outline = makeSourceList(source, QRectF(0, 0, 220, 260));
    sidebar.setContentView(outline);
    sidebar.orderFront();
    // An outline view takes the keyboard the same way.
    EXPECT_TRUE(outline->acceptsFirstResponder());
    ASSERT_TRUE(sidebar.makeFirstResponder(outline));
    EXPECT_EQ(sidebar.firstResponder(), outline);
}
