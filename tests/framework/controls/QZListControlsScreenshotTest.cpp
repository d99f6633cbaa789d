/*
 * Renders list and image controls into screenshot files and checks the geometry those pictures
 * rely on. A Sidebar object is both data source and delegate for outline views built by
 * makeSidebar. It serves two group headers with their rows, and before a cell is displayed it
 * loads that row's icon, relief image, badges and spinner into the badge cell. The first test puts
 * an enabled and a disabled source list side by side, opens the header menu and grabs the window
 * and the popup into one image. The second shows bordered and simple image views built from a
 * drawn landscape.
 */
#include "framework/controls/QZBorderedImageView.h"
#include "support/Screenshots.h"
#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/controls/QZSimpleImageView.h"
#include "framework/controls/QZOutlineViewColumn.h"
#include "framework/controls/QZTableView.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Clock.h"
#include "platform/graphics/TextDrawing.h"

#include "platform/ui/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QTreeView>

using namespace platform;

using tarvik::test::screenshotPath;

namespace {

// The icon is 16×16 points at scale 2: a rounded square in the given colour with a white dot
// centred at (8, 8).
Image icon(QColor colour)
{
    return Image::drawn(QSizeF(16, 16), 2.0, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(1, 1, 14, 14), 4, 4);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(5, 5, 6, 6));
    });
}

// The groups of a sidebar, each with the badges, pills and spinner it shows.
struct Row {
    QString title;
    QColor colour;
    // Badge values are mixed: strings for text badges and, for "Races", a QColor ahead of its
    // text.
    QVariantList badges;
    bool spinner = false;
};

class Sidebar : public OutlineViewDataSource, public OutlineViewDelegate {
public:
    // Top-level items in display order; each one is also a key of rows.
    QStringList groups{"LIBRARY", "SHOWN"};
    QMap<QString, QList<Row>> rows{
        {"LIBRARY",
         {{"All activities", QColor(70, 120, 200), {QStringLiteral("1,204")}},
          {"Imported", QColor(90, 160, 90), {QStringLiteral("12")}, true},
          {"Cycling", QColor(220, 130, 40), {QStringLiteral("Road"), QStringLiteral("Gravel"), QStringLiteral("Track")}},
          {"Swimming", QColor(40, 160, 200), {QStringLiteral("Open water 2024"), QStringLiteral("Pool sessions")}}}},
        {"SHOWN",
         {{"Races", QColor(200, 60, 60), {QColor(200, 40, 40), QStringLiteral("7")}},
          {"Long runs", QColor(120, 90, 180), {QStringLiteral("42")}}}}};

    // Searches every group's rows by title in turn. Returns a pointer into rows, or nullptr for a
    // group title or an unknown item, and the pointer holds only while rows is unchanged.
    const Row* rowFor(const QString& item) const
    {
        for (const QList<Row>& list : rows)
            for (const Row& row : list)
                if (row.title == item)
                    return &row;
        return nullptr;
    }
    int numberOfChildrenOfItem(OutlineView&, const QVariant& item) override
    {
        // An invalid item is the root, whose children are the groups. A row title is not a key of
        // rows, so value() yields an empty list and the row has 0 children.
        return item.isValid() ? int(rows.value(item.toString()).size()) : int(groups.size());
    }
    QVariant child(OutlineView&, int index, const QVariant& item) override
    {
        // For an index out of range, value(index) gives an empty title instead of failing.
        return item.isValid() ? QVariant(rows.value(item.toString()).value(index).title) : QVariant(groups.value(index));
    }
    bool isItemExpandable(OutlineView&, const QVariant& item) override { return groups.contains(item.toString()); }
    QVariant objectValueForTableColumn(OutlineView&, TableColumn* column, const QVariant& item) override
    {
        // The count column shows a row's title length, so "Long runs" gives "9", and nothing for
        // group headers.
        if (column->identifier() == "count")
            return rowFor(item.toString()) ? QVariant(QStringLiteral("%1").arg(item.toString().size())) : QVariant();
        return item;
    }
    // Group titles act as headers: they are group items, get no outline cell and cannot be
    // selected.
    bool isGroupItem(OutlineView&, const QVariant& item) override { return groups.contains(item.toString()); }
    bool shouldShowOutlineCellForItem(OutlineView&, const QVariant& item) override { return !groups.contains(item.toString()); }
    bool shouldSelectItem(OutlineView&, const QVariant& item) override { return !groups.contains(item.toString()); }
    void willDisplayCellForItem(OutlineView&, Cell& cell, TableColumn*, const QVariant& item) override
    {
        // Cells of any other type are left as they are.
        auto* badgeCell = dynamic_cast<QZImageBadgeTextCell*>(&cell);
        if (!badgeCell)
            return;
        // The column's one data cell is set up again for each row, so group rows, where row is
        // null, clear every field a previous row may have set.
        const Row* row = rowFor(item.toString());
        badgeCell->setImage(row ? icon(row->colour) : Image());
        badgeCell->setReliefImage(row ? icon(QColor(255, 255, 255, 150)) : Image());
        badgeCell->setBadges(row ? row->badges : QVariantList());
        badgeCell->setShowProgress(row && row->spinner);
    }
};

QZOutlineView* makeSidebar(Sidebar& sidebar, const QRectF& frame)
{
    auto* outline = new QZOutlineView(frame);
    auto title = std::make_unique<QZOutlineViewColumn>("title");
    title->setTitle("Group");
    // With a 255-point frame the title column is 205 points wide, leaving 50, of which the count
    // column takes 40.
    title->setWidth(frame.width() - 50);
    title->setDataCell(std::make_unique<QZImageBadgeTextCell>());
    auto count = std::make_unique<QZOutlineViewColumn>("count");
    // The test below expects title() to report only the part before the slash.
    count->setTitle("Len./Title length");
    count->setWidth(40);
    outline->addTableColumn(std::move(title));
    outline->addTableColumn(std::move(count));
    outline->setOutlineTableColumn(outline->tableColumnWithIdentifier("title"));
    outline->setSelectionHighlightStyle(TableView::SelectionHighlightStyle::SourceList);
    outline->setRowHeight(22);
    outline->setDelegate(&sidebar);
    outline->setDataSource(&sidebar);
    // Expands from the root item, an invalid QVariant, before a row is looked up and selected.
    outline->expandItem(QVariant(), true);
    // Selects "Long runs" so the screenshot shows the source-list highlight.
    outline->proposeSelection(IndexSet{outline->rowForItem("Long runs")});
    return outline;
}

// A 3:2 landscape: sky, sun and hills.
Image landscape()
{
    // The canvas is 150×100 points at scale 2, so 3:2. Both hill ellipses reach past the image's
    // edges, so only their arcs show.
    return Image::drawn(QSizeF(150, 100), 2.0, [](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 100, 0, 0);
        sky.setColorAt(0, QColor(90, 150, 230));
        sky.setColorAt(1, QColor(200, 225, 250));
        painter.fillRect(QRectF(0, 0, 150, 100), sky);
        painter.setBrush(QColor(250, 200, 60));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(100, 60, 24, 24));
        painter.setBrush(QColor(70, 150, 70));
        painter.drawEllipse(QRectF(-40, -60, 140, 110));
        painter.setBrush(QColor(40, 110, 60));
        painter.drawEllipse(QRectF(50, -70, 160, 105));
    });
}

} // namespace

class QZListControlsScreenshotTest : public tarvik::test::UiTest {
protected:
    ScopedManualClock clock{Date(3000.0)};
};

TEST_F(QZListControlsScreenshotTest, ASourceListWithBadgesSpinnerAndHeaderMenuBesideItsDisabledTwin)
{
    Sidebar sidebar;
    Window window(QRectF(100, 100, 520, 250));
    auto* content = new View(QRectF(0, 0, 520, 250));
    window.setContentView(content);
    // Both outlines share one Sidebar, so they show the same rows and select the same row.
    QZOutlineView* enabled = makeSidebar(sidebar, QRectF(0, 0, 255, 250));
    QZOutlineView* disabled = makeSidebar(sidebar, QRectF(265, 0, 255, 250));
    disabled->setEnabled(false);
    content->addSubview(enabled);
    content->addSubview(disabled);
    auto menu = Menu::make();
    // Only the enabled outline installs its menu; the twin's menu is prepared but never set as its
    // header menu.
    enabled->prepareColumnsHeaderMenu(*menu, "Reset Columns", QStringList{"title", "count"});
    enabled->setHeaderMenu(menu);
    auto twinMenu = Menu::make();
    disabled->prepareColumnsHeaderMenu(*twinMenu, "Reset Columns", QStringList{"title", "count"});
    for (QZOutlineView* outline : {enabled, disabled}) {
        // Four progress steps put the spinner on the same frame in both outlines.
        auto& cell = static_cast<QZImageBadgeTextCell&>(outline->tableColumnWithIdentifier("title")->dataCell());
        for (int step = 0; step < 4; ++step)
            cell.nextProgressStep();
    }
    window.orderFront();
    // Lets the windows lay out and paint before anything is grabbed.
    QCoreApplication::processEvents();

    QImage composed;
    // The capture is queued, yet composed is checked right after the emit below, so this must run
    // while the header popup is open and before the emit returns. It grabs the window and the
    // popup and draws the popup at its global position mapped into window coordinates. Closing the
    // popup then lets the emit return.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QWidget* windowWidget = window.widget();
        composed = windowWidget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&composed);
        painter.drawImage(windowWidget->mapFromGlobal(popup->geometry().topLeft()), popup->grab().toImage());
        painter.end();
        popup->close();
    });
    QHeaderView* header = enabled->qtView()->header();
    // Aims 10 pixels into header section 1, the count column, at half the header's height.
    Q_EMIT header->customContextMenuRequested(QPoint(header->sectionPosition(1) + 10, header->height() / 2));
    ASSERT_FALSE(composed.isNull());
    ASSERT_TRUE(composed.save(screenshotPath(QStringLiteral("controls-image-badge-source-list"))));

    // What the picture shows: full, shortened and dropped badges.
    auto& cell = static_cast<QZImageBadgeTextCell&>(enabled->tableColumnWithIdentifier("title")->dataCell());
    const QRectF titleFrame = enabled->frameOfCellAtColumn(0, enabled->rowForItem("Swimming"));
    cell.setBadges(sidebar.rowFor("Swimming")->badges);
    bool shortens = false;
    // Skips a square as tall as the cell, plus 6 points, leaving the span the badges share with
    // the title.
    const QRectF afterImage = titleFrame.adjusted(titleFrame.height() + 6, 0, 0, 0);
    // Swimming's two long badges fit only when shortened.
    EXPECT_GT(cell.badgeRectInFrameNeedsToShorten(afterImage, &shortens).width(), 0);
    EXPECT_TRUE(shortens);
    cell.setBadges(sidebar.rowFor("Cycling")->badges);
    // Cycling's three badges do not fit at all, so the rect is null.
    EXPECT_TRUE(cell.badgeRectInFrame(afterImage).isNull());
    cell.setBadges(sidebar.rowFor("All activities")->badges);
    // Reuses shortens: a single short badge fits whole and sets it back to false.
    cell.badgeRectInFrameNeedsToShorten(afterImage, &shortens);
    EXPECT_FALSE(shortens);
    EXPECT_EQ(enabled->tableColumnWithIdentifier("count")->title(), "Len.");
}

TEST_F(QZListControlsScreenshotTest, BorderedAndSimpleImageViews)
{
    Window window(QRectF(100, 100, 560, 200));
    auto* content = new View(QRectF(0, 0, 560, 200));
    window.setContentView(content);

    auto* round = new QZBorderedImageView(QRectF(10, 30, 150, 150));
    round->setRoundBorder(true);
    round->setBorderWidth(6);
    round->setBorderColor(QZColors::darkBlueColor());
    round->setSpillOverBorder(true);
    round->setSelected(true);
    round->setImage(landscape());
    round->setImageHint("Drop a new picture here");
    auto* hinted = new QZBorderedImageView(QRectF(170, 30, 150, 150));
    hinted->setBorderWidth(1);
    hinted->setBorderColor(Color::calibratedWhite(0.6));
    hinted->setImage(QZImageCache::imageNamed("pl_athlete"));
    hinted->setImageHint("Drop a picture of the athlete");
    hinted->setTopZoneHeight(30);
    for (View* view : {static_cast<View*>(round), static_cast<View*>(hinted)})
        content->addSubview(view);

    // Kind 0 draws the landscape plainly, 1 in grayscale and 2 blurred with radius 3. The views
    // are 70 points wide and placed 75 apart.
    const auto simple = [&](double x, int kind) {
        auto* view = new QZSimpleImageView(QRectF(x, 110, 70, 70));
        view->setImage(landscape());
        if (kind == 1)
            view->setupGrayscale();
        if (kind == 2)
            view->setupBlurFilterWithRadius(3);
        content->addSubview(view);
    };
    simple(330, 0);
    simple(405, 1);
    simple(480, 2);
    window.orderFront();
    QCoreApplication::processEvents();
    const QImage image = window.widget()->grab().toImage();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("controls-image-views"))));
    // Confirms that the image shown in the hinted view was found by name.
    EXPECT_FALSE(QZImageCache::imageNamed("pl_athlete").isNull());
}
