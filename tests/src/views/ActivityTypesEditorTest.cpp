/*
 * Tests for the activity types editor window controller. The fixture attaches one undo manager to
 * the document data and hands the same manager to the editor, whose window is loaded in SetUp so
 * the table and its columns exist. The select helper sets the array controller's selection and
 * then calls selectionDidChange as the table would, so dependent state such as the Remove button
 * updates. rowOf reads positions from the arranged objects, so filtered or removed types give -1.
 * The tests cover removal rules, adding under a search filter, searching, usage badges, image
 * drops, the colour panel and clicks on individual cells.
 */
#include "ViewsTestDocument.h"

#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/views/ActivityTypesEditorWindowController.h"

#include "framework/controls/QZImageBadgeTextCell.h"
#include "platform/core/UndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"

#include "platform/ui/UiTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

class ActivityTypesEditorTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        doc.data->setUndoManager(&undo);
        // Loading the window creates the table view and columns that tableView() and the cell
        // lookups rely on.
        editor.window();
    }
    void TearDown() override
    {
        doc.data->setUndoManager(nullptr);
        UiTest::TearDown();
    }
    TarvikActivityTypes& types() { return *doc.data->activityTypeStore(); }
    TarvikActivityType::Ref type(const char* id) { return types().activityTypeForId(QString::fromLatin1(id)); }
    void select(const QList<TarvikActivityType::Ref>& selected)
    {
        // The array controller takes generic object refs, so the type refs are copied into that
        // list.
        editor.arrayController()->setSelectedObjects({selected.begin(), selected.end()});
        // Without this call the editor would not react to the new selection, and the Remove
        // button's state would be stale.
        editor.selectionDidChange(*editor.tableView());
    }
    bool removeItemEnabled()
    {
        MenuItem item(QStringLiteral("Remove"), QStringLiteral("removeActivityType:"));
        // Asks the editor whether a Remove menu item with the removeActivityType: action is
        // enabled right now.
        return editor.validateMenuItem(item);
    }
    int rowOf(const TarvikActivityType::Ref& shown) const
    {
        // indexOf gives -1 when the type is not arranged, for example when it is filtered out or
        // removed.
        return int(editor.arrayController()->arrangedObjects().indexOf(ObjectRef(shown)));
    }

    ViewsTestDocument doc;
    UndoManager undo;
    // Declared after doc and undo because it is constructed from both.
    ActivityTypesEditorWindowController editor{doc.data->activityTypeStore(), &undo};
};

} // namespace

TEST_F(ActivityTypesEditorTest, RemoveIsDisabledAsSoonAsAUsedTypeIsSelectedAndRemovalIsUndoable)
{
    // One use of Biking makes it a used type.
    type("Biking")->increaseActivityUsageCounterBy(1);
    const auto swimming = type("Swimming");
    const auto hiking = type("Hiking");
    // An empty selection leaves nothing to remove.
    select({});
    EXPECT_FALSE(removeItemEnabled());
    select({swimming, hiking});
    EXPECT_TRUE(removeItemEnabled());
    EXPECT_TRUE(editor.removeButton()->isEnabled());
    // A single used type in the selection disables removal of the whole selection.
    select({swimming, type("Biking")});
    EXPECT_FALSE(removeItemEnabled());
    EXPECT_FALSE(editor.removeButton()->isEnabled());
    editor.removeActivityType(); // as a shortcut would, past the disabled item
    // Neither type is removed, not even the unused Swimming.
    EXPECT_TRUE(types().activityTypeForId(QStringLiteral("Biking")));
    EXPECT_TRUE(types().activityTypeForId(QStringLiteral("Swimming")));

    select({swimming, hiking});
    // Cleared so that canUndo below can only reflect this removal.
    undo.removeAllActions();
    editor.removeActivityType();
    EXPECT_FALSE(types().activityTypeForId(QStringLiteral("Swimming")));
    // Hiking is gone from the arranged rows along with Swimming.
    EXPECT_EQ(rowOf(hiking), -1);
    // The window reports the shared manager, so undo in the editor window reaches the same stack
    // as the document.
    EXPECT_EQ(editor.windowWillReturnUndoManager(*editor.window()), &undo);
    ASSERT_TRUE(undo.canUndo());
    // A single undo brings back both removed types.
    undo.undo();
    EXPECT_TRUE(types().activityTypeForId(QStringLiteral("Swimming")));
    EXPECT_GE(rowOf(hiking), 0);
}

TEST_F(ActivityTypesEditorTest, AddingSelectsTheNewTypeUnlessTheSearchTextHidesIt)
{
    const qsizetype before = types().items().size();
    select({type("Running")});
    // With the filter "bik", a new type is hidden from the arranged rows.
    editor.setSearchFilter(QStringLiteral("bik"));
    editor.addActivityType();
    ASSERT_EQ(types().items().size(), before + 1);
    // The new type is appended at the end of the store's items.
    const auto hidden = types().items().last();
    // New types get the category "AC:Misc".
    EXPECT_EQ(hidden->category(), QStringLiteral("AC:Misc"));
    EXPECT_EQ(rowOf(hidden), -1);
    // A hidden new type must not end up selected, whether or not the old selection remains.
    EXPECT_TRUE(editor.arrayController()->selectedObjects().isEmpty() ||
                !editor.arrayController()->selectedObjects().contains(ObjectRef(hidden)));

    editor.setSearchFilter(QString());
    select({type("Running"), type("Biking")});
    // With a two-type selection, adding replaces it with just the new type.
    editor.addActivityType();
    const auto shown = types().items().last();
    EXPECT_GE(rowOf(shown), 0);
    EXPECT_EQ(editor.arrayController()->selectedObjects(), QList<ObjectRef>{shown});
}

TEST_F(ActivityTypesEditorTest, SearchingMatchesNameOrCategoryIgnoringCase)
{
    const QString category = type("Running")->localizedCategory();
    // Searching for the category in upper case checks that matching ignores case.
    editor.setSearchFilter(category.toUpper());
    QList<ObjectRef> expected;
    // The expected set is every type whose category equals the text or whose name contains it.
    for (const auto& each : types().items())
        if (each->localizedCategory() == category || each->localizedName().contains(category, Qt::CaseInsensitive))
            expected << each;
    const QList<ObjectRef> shown = editor.arrayController()->arrangedObjects();
    EXPECT_EQ(shown.size(), expected.size());
    for (const ObjectRef& each : expected)
        EXPECT_TRUE(shown.contains(each));
    // At least one shown type matches only through its category, not its name.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const ObjectRef& each) {
        return !std::static_pointer_cast<TarvikActivityType>(each)->localizedName().contains(category, Qt::CaseInsensitive);
    }));

    // The transformer gives an invalid value for null, empty or non-string input, and works in one
    // direction only.
    const ActivityTypesEditorFilterPredicateValueTransformer transformer;
    EXPECT_FALSE(transformer.transformedValue(QVariant()).isValid());
    EXPECT_FALSE(transformer.transformedValue(QString()).isValid());
    EXPECT_FALSE(transformer.transformedValue(42).isValid());
    EXPECT_FALSE(transformer.allowsReverseTransformation());
}

TEST_F(ActivityTypesEditorTest, TheNameColumnShowsTheImageAndOneBadgePerKindOfUse)
{
    const auto running = type("Running");
    running->increaseActivityUsageCounterBy(3);
    TableView& table = *editor.tableView();
    TableColumn* name = table.tableColumnWithIdentifier(QStringLiteral("name"));
    ASSERT_TRUE(name);
    auto& cell = dynamic_cast<QZImageBadgeTextCell&>(name->dataCell());
    // One cell object is reused for every row; willDisplayCell refills it for the given row.
    editor.willDisplayCell(table, cell, name, rowOf(running));
    // Three activity uses show as one badge reading "3".
    EXPECT_EQ(cell.badges(), QVariantList{QStringLiteral("3")});
    EXPECT_EQ(cell.image().size(), ActivityTypesEditorWindowController::kTypeImageSize);

    // Equipment uses add a second badge after the activity badge.
    running->increaseEquipmentUsageCounterBy(2);
    editor.willDisplayCell(table, cell, name, rowOf(running));
    EXPECT_EQ(cell.badges(), (QVariantList{QStringLiteral("3"), QStringLiteral("2")}));
    // Hiking has no uses, so the badges left from Running's row are cleared.
    editor.willDisplayCell(table, cell, name, rowOf(type("Hiking")));
    EXPECT_TRUE(cell.badges().isEmpty());
}

TEST_F(ActivityTypesEditorTest, ImagesDroppedOnARowAreTakenAndEverythingElseIsRefused)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("flag.png"));
    QImage bitmap(16, 16, QImage::Format_ARGB32);
    bitmap.fill(Qt::red);
    ASSERT_TRUE(bitmap.save(picture));
    // A file named .png but holding text checks that the extension alone is not enough.
    const QString notes = dir.filePath(QStringLiteral("notes.png"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image at all");
    }
    TableView& table = *editor.tableView();
    const auto hiking = type("Hiking");
    const int row = rowOf(hiking);
    // Each call puts one file URL on a fresh pasteboard, then returns what validateDrop and
    // acceptDrop answer for the same drop.
    const auto dropFiles = [&](const QString& path, TableViewDropOperation operation, int onRow) {
        Pasteboard pasteboard;
        pasteboard.writeFileURLs({QUrl::fromLocalFile(path)});
        DraggingInfo info(pasteboard, nullptr, DragOperationCopy, nullptr, QPointF());
        const unsigned validated = editor.validateDrop(table, info, onRow, operation);
        return std::make_pair(validated, editor.acceptDrop(table, info, onRow, operation));
    };
    // The text file is refused by both calls.
    EXPECT_EQ(dropFiles(notes, TableViewDropOperation::On, row), std::make_pair(unsigned(DragOperationNone), false));
    // Even a real image is refused when dropped between rows rather than on one.
    EXPECT_EQ(dropFiles(picture, TableViewDropOperation::Above, row), std::make_pair(unsigned(DragOperationNone), false));
    // A path to a file that does not exist is refused as well.
    EXPECT_EQ(dropFiles(dir.filePath(QStringLiteral("gone.png")), TableViewDropOperation::On, row),
              std::make_pair(unsigned(DragOperationNone), false));
    // None of the refused drops changed Hiking's image.
    EXPECT_TRUE(hiking->image().isNull());
    EXPECT_EQ(dropFiles(picture, TableViewDropOperation::On, row), std::make_pair(unsigned(DragOperationCopy), true));
    EXPECT_FALSE(hiking->image().isNull());

    // Image data; the default image comes back on request.
    select({hiking});
    // Clearing the custom image returns the selected type to its default.
    editor.useDefaultActivityImageForSelection();
    EXPECT_TRUE(hiking->image().isNull());
    // Skipped where Qt has no TIFF writer plugin.
    if (QImageWriter::supportedImageFormats().contains("tiff")) {
        QByteArray tiff;
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(bitmap.save(&buffer, "TIFF"));
        Pasteboard pasteboard;
        // Raw TIFF data on the pasteboard, not a file URL, is the second kind of accepted drop.
        pasteboard.setData(tiff, PasteboardTypeTIFF);
        DraggingInfo info(pasteboard, nullptr, DragOperationCopy, nullptr, QPointF());
        EXPECT_EQ(editor.validateDrop(table, info, row, TableViewDropOperation::On), unsigned(DragOperationCopy));
        EXPECT_TRUE(editor.acceptDrop(table, info, row, TableViewDropOperation::On));
        EXPECT_FALSE(hiking->image().isNull());
    }
}

TEST_F(ActivityTypesEditorTest, TheColourPanelShowsTheClickedColourAndItsChangesColourTheSelection)
{
    const auto running = type("Running");
    const auto biking = type("Biking");
    select({running, biking});
    // Clicking a colour opens the shared panel set to that colour.
    editor.colorClick(running->color());
    ColorPanel& panel = ColorPanel::shared();
    EXPECT_TRUE(panel.showsAlpha());
    EXPECT_EQ(panel.color().toQColor(), running->color().toQColor());
    EXPECT_FALSE(editor.settingColorInPanel());
    const Color chosen = Color::fromQColor(QColor(10, 200, 30, 128));
    panel.setColor(chosen);
    // changeColor reads the panel's colour, including its alpha of 128, and applies it to every
    // selected type.
    editor.changeColor();
    EXPECT_EQ(running->color().toQColor(), chosen.toQColor());
    EXPECT_EQ(biking->color().toQColor(), chosen.toQColor());
    // The panel is shared, so it is closed to keep it out of later tests.
    panel.close();
}

TEST_F(ActivityTypesEditorTest, ClicksOnTheSwatchTheDefaultBoxAndTheIntensityActOnTheClickedType)
{
    TableView& table = *editor.tableView();
    // A tall frame gives Hiking's row an on-screen cell to click.
    table.setFrameSize(QSizeF(900, 2000));
    const auto hiking = type("Hiking");
    const auto clickCell = [&](const char* column) {
        // Finds the cell by column identifier and Hiking's row and clicks its centre.
        const QRectF cell = table.frameOfCellAtColumn(table.columnWithIdentifier(QString::fromLatin1(column)), rowOf(hiking));
        table.qtClicked(cell.center(), false);
    };
    // The recording runner logs each menu it shows and answers with the item that choose returns.
    auto log = tarvik::test::installRecordingMenuRunner();
    // Picks the item at index TarvikIntensityAssignmentPower, which relies on the menu listing
    // assignments in enum order.
    log->choose = [](const MenuRunner::Request& request) { return request.menu->items().at(TarvikIntensityAssignmentPower).get(); };
    clickCell("intensity");
    ASSERT_EQ(log->shown.size(), 1u);
    // One menu item for each available intensity assignment.
    EXPECT_EQ(log->shown.front().items.size(), types().availableIntensityAssignments().size());
    EXPECT_EQ(hiking->intensityAssignment(), TarvikIntensityAssignmentPower);

    const bool wasDefault = hiking->isDefault();
    // A click on the default box toggles it, whichever state it started in.
    clickCell("isDefault");
    EXPECT_NE(hiking->isDefault(), wasDefault);

    hiking->setColor(Color::fromQColor(QColor(200, 20, 20)));
    // A click on the swatch opens the panel with the row's own colour.
    clickCell("color");
    EXPECT_EQ(ColorPanel::shared().color().toQColor(), QColor(200, 20, 20));
    ColorPanel::shared().close();
}
