// The track editor's view: red rows of edited points, the column setup in the document's
// preferences, the point fixer and the screenshot.
#include "ViewsTestDocument.h"
#include "support/Screenshots.h"

#include "src/views/TrackEditorActivityColorBackgroundView.h"
#include "src/views/TrackEditorViewController.h"

#include "src/core/library/TarvikDocumentPreferences.h"

#include "platform/archive/CodedValue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TreeController.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Window.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>

using namespace platform;
using tarvik::test::screenshotPath;
using tarvik::test::ViewsTestDocument;

namespace {

// Shared by the fixture points and the activity's date, so point i is stamped kTrackViewStart + 5
// i seconds and the activity starts at point 0.
constexpr double kTrackViewStart = 788947200.0 + 9 * 3600.0;

// Twelve points 5 s apart along a street, with altitude, temperature, heart rate, cadence and power.
Track trackViewFixtureTrack()
{
    Track track;
    // Values that vary per point grow with i; heart rate is 130 + i, so unselected point 5 keeps
    // 135 in the point fixer test.
    for (int i = 0; i < 12; ++i)
        track.emplace_back(Date(kTrackViewStart + 5.0 * i), 0.0, 60.39 + i * 0.0002, 5.32 + i * 0.0001, 12.0 + i,
                           TrackPointNumber(i * 20.0), TrackPointNumber(4.0), TrackPointNumber(qint64(12)),
                           TrackPointNumber(qint64(130 + i)), TrackPointNumber(qint64(84)),
                           TrackPointNumber(qint64(210 + 3 * i)));
    return track;
}

// Each test shares one undo manager, one document and one activity whose twelve points are the
// table's rows.
class TrackEditorViewTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // With per-event grouping off, the tests' explicit beginUndoGrouping/endUndoGrouping pairs
        // decide what one undo step holds.
        undo.setGroupsByEvent(false);
        doc.data->setUndoManager(&undo);
        activity = Activity::activityWithTrack(trackViewFixtureTrack());
        activity->setActivityTypeId(QStringLiteral("Running"));
        activity->setDate(Date(kTrackViewStart));
        activity->updateTrackFlags();
        // Added without an undo record, so the fixture itself is never an undo step; only the
        // tests' edits are.
        doc.data->addActivitiesNotUndoable({activity});
        // The activity records point edits on the same manager the tests group around each edit.
        activity->setUndoManager(&undo);
    }

    // Every call builds a fresh controller on the same document, preferences and undo manager. The
    // column-setup test relies on this to have a second editor restore what the first one stored.
    // The fixed 1000 by 360 frame gives the geometry checks known sizes.
    std::unique_ptr<TrackEditorViewController> makeEditor()
    {
        auto editor = std::make_unique<TrackEditorViewController>(doc.data, doc.data->preferences(), &undo);
        editor->view()->setFrame(QRectF(0, 0, 1000, 360));
        editor->setActivity(activity);
        return editor;
    }

    // Each row becomes a one-level index path on the proxy controller. An empty list clears the
    // selection, which is how the point fixer test disables its controls.
    static void selectRows(TrackEditorViewController& editor, const QList<qsizetype>& rows)
    {
        QList<IndexPath> paths;
        for (const qsizetype row : rows)
            paths.append(IndexPath{row});
        editor.proxyController().setSelectionIndexPaths(paths);
    }

    // Runs the editor's display hook on a scratch cell whose colour is already set to green, so
    // the returned colour is whatever the hook left. Edited rows come back red, and untouched rows
    // come back with an invalid colour, meaning the hook resets the colour rather than leaving the
    // old one.
    static QColor textColorOfRow(TrackEditorViewController& editor, int row)
    {
        QZOutlineView& table = *editor.outlineView();
        TableColumn* column = table.tableColumnWithIdentifier(QStringLiteral("latitude"));
        Cell cell;
        cell.setTextColor(Qt::green); // what the table had before
        editor.willDisplayCellForItem(table, cell, column, table.itemAtRow(row));
        return cell.textColor();
    }

    // Keeps the table's current column order, so comparing with defaultVisibleColumns checks both
    // which columns show and their order.
    static QStringList visibleColumns(TrackEditorViewController& editor)
    {
        QStringList shown;
        for (TableColumn* column : editor.outlineView()->tableColumns())
            if (!column->isHidden())
                shown << column->identifier();
        return shown;
    }

    UndoManager undo;
    ViewsTestDocument doc;
    Ref<Activity> activity;
};

TEST_F(TrackEditorViewTest, AnEditedRowReadsRedUntilItsPointIsRestored)
{
    auto editor = makeEditor();
    EXPECT_TRUE(editor->noDataLabel()->isHidden());
    EXPECT_FALSE(editor->dateField()->stringValue().isEmpty());
    undo.beginUndoGrouping();
    // The edit goes through the row proxy inside one undo group, which gives point 4 a backup and
    // so turns its row red.
    editor->trackPointProxies()[4]->setValueForKey(60.5, QStringLiteral("latitude"));
    undo.endUndoGrouping();
    EXPECT_EQ(textColorOfRow(*editor, 4), QColor(Qt::red));
    EXPECT_FALSE(textColorOfRow(*editor, 3).isValid()) << "other rows keep the table's colour";

    // A click on a flag's check box toggles it on the point; double clicks edit no flag as text.
    QZOutlineView& table = *editor->outlineView();
    const int stop = table.columnWithIdentifier(QStringLiteral("isForcedStop"));
    undo.beginUndoGrouping();
    // Clicks the centre of the flag's cell in row 6, the same path a user's click takes.
    table.qtClicked(table.frameOfCellAtColumn(stop, 6).center(), false);
    undo.endUndoGrouping();
    EXPECT_TRUE(activity->trackPointWithIndex(6)->isForcedStop());
    EXPECT_FALSE(editor->shouldEditTableColumn(table, table.tableColumns().at(size_t(stop)), 6));

    selectRows(*editor, {4});
    // Restores the selected rows, which is why row 4 is selected just before; the sender is null.
    editor->restoreFromBackup(nullptr);
    EXPECT_FALSE(textColorOfRow(*editor, 4).isValid());

    // Without an activity the table is empty and says so.
    editor->setActivity(nullptr);
    EXPECT_FALSE(editor->noDataLabel()->isHidden());
    EXPECT_TRUE(editor->dateField()->stringValue().isEmpty());
}

TEST_F(TrackEditorViewTest, TheColumnSetupIsStoredAndRestoredButNeverWrittenWhileRestoring)
{
    auto editor = makeEditor();
    EXPECT_EQ(visibleColumns(*editor), TrackEditorViewController::defaultVisibleColumns());
    QZOutlineView& table = *editor->outlineView();
    const int power = table.columnWithIdentifier(QStringLiteral("power"));
    // columnWithIdentifier gives the column's position, and logicalIndex maps it to the header
    // section. Resizing that section fires the same store a user's drag would.
    table.qtView()->header()->resizeSection(table.qtView()->header()->logicalIndex(power), 97); // as a user drags
    const QVariant stored = doc.data->preferences()->trackPointEditorColumnSetup().toVariant();
    ASSERT_EQ(stored.typeId(), QMetaType::QVariantList);

    int writes = 0;
    // Counts every write of the setup key while the observation is alive, until the end of the
    // test.
    const KeyValueObservation counting = doc.data->preferences()->observe(
        QStringLiteral("trackPointEditorColumnSetup"), ObservingOptionNew, [&](const KeyValueChange&) { ++writes; });
    // Restoring must apply the stored width of 97 without writing the setup back, so the counter
    // stays at zero.
    auto second = makeEditor();
    EXPECT_EQ(writes, 0) << "restoring moves and resizes columns without storing them";
    EXPECT_EQ(second->outlineView()->tableColumnWithIdentifier(QStringLiteral("power"))->width(), 97.0);

    // A setup that is no list at all is damaged: the default columns show.
    doc.data->preferences()->setTrackPointEditorColumnSetup(CodedValue("not a column setup"));
    auto third = makeEditor();
    EXPECT_EQ(visibleColumns(*third), TrackEditorViewController::defaultVisibleColumns());
}

TEST_F(TrackEditorViewTest, ThePointFixerSetsTheChosenColumnOnEverySelectedRow)
{
    auto editor = makeEditor();
    // Editable columns only, sorted by their menu titles; latitude first chosen.
    const QList<TableColumn*>& columns = editor->pointFixerColumns();
    ASSERT_FALSE(columns.isEmpty());
    QStringList identifiers;
    for (TableColumn* column : columns)
        identifiers << column->identifier();
    EXPECT_FALSE(identifiers.contains(QStringLiteral("timeStamp")));
    EXPECT_FALSE(identifiers.contains(QStringLiteral("distanceFromStart")));
    EXPECT_TRUE(identifiers.contains(QStringLiteral("isForcedStop")));
    EXPECT_EQ(editor->selectedPointFixerColumn()->identifier(), QStringLiteral("latitude"));
    EXPECT_EQ(editor->pointFixerColumnButton()->titleOfSelectedItem(), QStringLiteral("Latitude"));
    EXPECT_FALSE(editor->pointFixerValueField()->isEnabled()) << "nothing selected";

    selectRows(*editor, {2, 3, 4});
    EXPECT_TRUE(editor->pointFixerValueField()->isEnabled());
    TextField& field = *editor->pointFixerValueField();
    // Rows 2 to 4 have different latitudes, so the field shows the mixed-value placeholder instead
    // of a number.
    EXPECT_EQ(field.lineEditor()->placeholderText(), QStringLiteral("-")) << "the rows differ";

    editor->setSelectedPointFixerColumn(editor->outlineView()->tableColumnWithIdentifier(QStringLiteral("heartrate")));
    EXPECT_TRUE(editor->pointFixerCheckbox()->isHidden());
    field.lineEditor()->setText(QStringLiteral("150"));
    // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand to act like
    // typing.
    Q_EMIT field.lineEditor()->textEdited(QStringLiteral("150"));
    undo.beginUndoGrouping();
    EXPECT_TRUE(field.commitEditing());
    undo.endUndoGrouping();
    for (int index : {2, 3, 4})
        EXPECT_EQ(activity->trackPointWithIndex(index)->heartrate().integerValue(), 150) << index;
    // Row 5 was not selected, so it keeps its fixture value 130 + 5.
    EXPECT_EQ(activity->trackPointWithIndex(5)->heartrate().integerValue(), 135);

    // A flag column sets through the check box instead of the field.
    editor->setSelectedPointFixerColumn(editor->outlineView()->tableColumnWithIdentifier(QStringLiteral("isIgnored")));
    EXPECT_FALSE(editor->pointFixerCheckbox()->isHidden());
    EXPECT_TRUE(field.isHidden());

    selectRows(*editor, {});
    EXPECT_FALSE(editor->pointFixerCheckbox()->isEnabled());
}

TEST_F(TrackEditorViewTest, ThePointFixerPanelShrinksTheTableWhileShown)
{
    auto editor = makeEditor();
    View* panel = editor->pointFixerContainer();
    const double tableHeight = editor->outlineView()->frame().height();
    EXPECT_TRUE(panel->isHidden());
    editor->showPointFixer(true, false);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->frame().y(), 0.0);
    // The panel sits at y 0 and the table starts at the panel's height, losing exactly that much
    // height.
    EXPECT_EQ(editor->outlineView()->frame().y(), panel->frame().height());
    EXPECT_EQ(editor->outlineView()->frame().height(), tableHeight - panel->frame().height());
    MenuItem item(QString(), QStringLiteral("togglePointFixer:"));
    // The toggle's menu item is validated and its state shows on while the panel is shown.
    EXPECT_TRUE(editor->validateMenuItem(item));
    EXPECT_EQ(item.state(), ControlStateValueOn);
    editor->showPointFixer(false, false);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(editor->outlineView()->frame().height(), tableHeight);
}

TEST_F(TrackEditorViewTest, TheColourBandGrowsUnderATitleBarThatOverlapsItsArea)
{
    auto editor = makeEditor();
    // The editor in an area beside a sidebar, both reaching the window's top edge.
    Window window(QRectF(100, 100, 1200, 400));
    // The window owns the content view it is given, so it is created with new.
    auto* content = new View(QRectF(0, 0, 1200, 400));
    window.setContentView(content);
    View* root = editor->view();
    // The editor starts 200 points in, beside the sidebar space, and is as tall as the content, so
    // both reach the top edge.
    root->setFrame(QRectF(200, 0, 1000, 400));
    content->addSubview(root);
    TrackEditorActivityColorBackgroundView& band = *editor->colorBackgroundView();
    const double height = band.frame().height();
    const auto tableReachesTheBand = [&] {
        const QRectF table = editor->outlineView()->frame();
        // In these coordinates the table's top edge (y + height) must meet the band's bottom edge.
        return table.y() + table.height() == band.frame().y();
    };

    window.setTitlebarOverlap(28);
    EXPECT_EQ(band.frame().height(), height + 28);
    // The band grows by the whole 28-point overlap, and its top edge stays at the area's top (y +
    // height = 400), so it grows downward.
    EXPECT_EQ(band.frame().y() + band.frame().height(), 400.0) << "the band keeps to the area's top";
    EXPECT_TRUE(tableReachesTheBand());
    window.setTitlebarOverlap(0);
    // The hook is called with no area after the overlap drops to 0, and the band returns to its
    // first height.
    band.viewWillAppearInSplitArea(nullptr);
    EXPECT_EQ(band.frame().height(), height);
    EXPECT_TRUE(tableReachesTheBand());
}

TEST_F(TrackEditorViewTest, ScreenshotOfAnEditedRowWithThePointFixer)
{
    auto editor = makeEditor();
    Window window(QRectF(100, 100, 1000, 360));
    window.setContentView(editor->view());
    undo.beginUndoGrouping();
    // Row 3's heart rate is edited so that row reads red in the image, alongside the selected rows
    // 6 and 7 and the open point fixer.
    editor->trackPointProxies()[3]->setValueForKey(qint64(171), QStringLiteral("heartrate"));
    undo.endUndoGrouping();
    selectRows(*editor, {6, 7});
    editor->showPointFixer(true, false);
    window.orderFront();
    // Lets the shown window lay out and paint before its widget is grabbed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->trackPointProxies()[3]->pointBackupAvailable());

    const QImage image = window.widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("views-track-editor"))));
}

} // namespace
