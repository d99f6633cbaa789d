/*
 * Tests QZImageBadgeTextCell, a table cell that draws an image slot, a title and a right-aligned
 * run of badge pills with an optional progress spinner, and its heartbeat controller that turns
 * the spinner. The helpers draw the cell into a white image 20 points high and sample pixels from
 * it. The tests cover badge shortening and colour lookup, and the widths at which badges shorten
 * or disappear while the title keeps the rest. They also cover pill colours when highlighted or in
 * a disabled table, spinner stepping, timer-driven heartbeats and where the field editor is
 * placed.
 */
#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/controls/QZImageBadgeTextHeartbeatController.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Clock.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/TableView.h"

#include "platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

using namespace platform;

namespace {

// Cell height. The image slot is a square of this side, and text starts kHeight + 6 = 26 points
// in.
constexpr double kHeight = 20;

// The white fill lets tests treat any non-white pixel as drawn. The optional view lets the cell
// see, for example, that its table is disabled.
QImage drawCell(QZImageBadgeTextCell& cell, double width, View* view = nullptr)
{
    QImage image(static_cast<int>(width), static_cast<int>(kHeight), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    cell.drawWithFrame(painter, QRectF(0, 0, width, kHeight), view);
    return image;
}

Image square(QColor colour, double side = 16)
{
    return Image::drawn(QSizeF(side, side), 1.0, [&](QPainter& painter) { painter.fillRect(QRectF(0, 0, side, side), colour); });
}

// A column of the badge run drawn at x, in the middle row of its pill.
QColor pillPixel(const QImage& image, const QRectF& run, double x)
{
    // Samples the row through the vertical middle of the badge run, where a pill's fill is solid.
    return image.pixelColor(static_cast<int>(x), static_cast<int>(run.center().y()));
}

} // namespace

class QZImageBadgeTextCellTest : public tarvik::test::UiTest {
protected:
    QZImageBadgeTextCellTest()
    {
        // Every test starts from the title Running with the badges 124 and Road.
        cell.setStringValue("Running");
        cell.setBadges({QStringLiteral("124"), QStringLiteral("Road")});
    }
    QZImageBadgeTextCell cell;
};

TEST_F(QZImageBadgeTextCellTest, ShortFormsAndColours)
{
    // A badge longer than one character shortens to its first character plus an ellipsis; a
    // one-character or empty badge stays as it is.
    EXPECT_EQ(QZImageBadgeTextCell::shortenBadge("Road"), QString("R") + QChar(0x2026));
    EXPECT_EQ(QZImageBadgeTextCell::shortenBadge("7"), "7");
    EXPECT_EQ(QZImageBadgeTextCell::shortenBadge(""), "");
    EXPECT_EQ(QZImageBadgeTextCell::shortenBadge("P"), "P");
    cell.setBadges({QStringLiteral("124"), QStringLiteral("Road"), QColor(Qt::red), QStringLiteral("Trail")});
    cell.setShortBadges({"99+"});
    // Short forms are given only for index 0; index 1 falls back to shortenBadge.
    EXPECT_EQ(cell.badgeAtIndex(0, true), "99+");
    EXPECT_EQ(cell.badgeAtIndex(1, true), QString("R") + QChar(0x2026)); // derived beyond the short forms
    // A colour entry in the badge list shows the swatch text in both the full and the short form.
    EXPECT_EQ(cell.badgeAtIndex(2, false), kQZImageBadgeColorSwatchText);
    EXPECT_EQ(cell.badgeAtIndex(2, true), kQZImageBadgeColorSwatchText);
    cell.setBadgeColors({QStringLiteral("not a colour"), QColor(Qt::green)});
    // Colours come from the colour list by index, and a non-colour entry gives null. Past the end
    // of that list, a badge that is itself a colour supplies it (index 2); otherwise the result is
    // null (index 3, Trail).
    EXPECT_TRUE(cell.badgeColorAtIndex(0).isNull());
    EXPECT_EQ(cell.badgeColorAtIndex(1), Color::fromQColor(QColor(Qt::green)));
    EXPECT_EQ(cell.badgeColorAtIndex(2), Color::fromQColor(QColor(Qt::red))); // the entry itself
    EXPECT_TRUE(cell.badgeColorAtIndex(3).isNull());                        // beyond the colours
    // The platform's colours count as colours too, in either list.
    cell.setBadges({QStringLiteral("1"), QVariant::fromValue(Color::calibratedRGB(0.2, 0.4, 0.6))});
    cell.setBadgeColors({QVariant::fromValue(Color::calibratedRGB(0.9, 0.1, 0.1))});
    EXPECT_EQ(cell.badgeAtIndex(1, false), kQZImageBadgeColorSwatchText);
    EXPECT_EQ(cell.badgeColorAtIndex(0), Color::calibratedRGB(0.9, 0.1, 0.1));
    EXPECT_EQ(cell.badgeColorAtIndex(1), Color::calibratedRGB(0.2, 0.4, 0.6));
    // Badge text is drawn centred in 13-point type with kerning of -0.5.
    const auto attributes = cell.badgeTextAttributes(Color::white());
    EXPECT_EQ(attributes.kern, -0.5);
    EXPECT_EQ(attributes.paragraphStyle->alignment, TextAlignment::Center);
    EXPECT_EQ(attributes.font->pointSize(), 13);
}

TEST_F(QZImageBadgeTextCellTest, BadgesAtTheLimitWiderAndTooWide)
{
    // Widths of the full and the short badge runs, measured in a frame wide enough that neither is
    // limited.
    const double full = cell.badgeRectInFrame(QRectF(0, 0, 1000, kHeight), false).width();
    const double shortened = cell.badgeRectInFrame(QRectF(0, 0, 1000, kHeight), true).width();
    ASSERT_GT(full, shortened);
    struct Case {
        const char* name;
        double width;
        double expectedRun;
        bool shortens;
    };
    // The run may take at most half the frame. At 2 × full it fits unshortened. Just below, it
    // switches to the short forms, and below twice the short width it is dropped and reports width
    // 0.
    const Case cases[] = {
        {"exactly at the limit", 2 * full, full, false},
        {"one point wider", 2 * full - 2, shortened, true},
        {"short forms at the limit", 2 * shortened, shortened, true},
        {"too wide even short", 2 * shortened - 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF frame(0, 0, c.width, kHeight);
        bool shortens = false;
        const QRectF run = cell.badgeRectInFrameNeedsToShorten(frame, &shortens);
        EXPECT_EQ(run.width(), c.expectedRun);
        EXPECT_EQ(shortens, c.shortens);
        drawCell(cell, c.width);
        EXPECT_EQ(cell.lastBadgeRect().width(), c.expectedRun);
        // The title loses the run plus 6 points: 3 between title and badges and 3 of right inset.
        // Without a run it keeps the whole width.
        const double titleWidth = c.expectedRun > 0 ? c.width - c.expectedRun - 6 : c.width; // the title keeps the space
        EXPECT_EQ(cell.remainingCellFrameAfterDrawingParts().width(), titleWidth);
        EXPECT_EQ(cell.titleRectForBounds(frame).width(), titleWidth);
        if (c.expectedRun > 0) {
            // The run ends 3 points in from the right edge.
            EXPECT_EQ(run.right(), c.width - 3);
        }
    }
}

TEST_F(QZImageBadgeTextCellTest, NoBadgesReduceNothingAndAColourPillIsAsWideAsAP)
{
    QZImageBadgeTextCell plain;
    plain.setStringValue("Running");
    const QRectF frame(0, 0, 200, kHeight);
    // Without badges the title rect is the whole frame and the cell size is the base Cell's. The
    // text frame still skips the image slot, starting at 20 + 6 = 26.
    EXPECT_TRUE(plain.badgeRectInFrame(frame).isNull());
    EXPECT_EQ(plain.titleRectForBounds(frame), frame);
    EXPECT_EQ(plain.cellSize(), plain.Cell::cellSize());
    EXPECT_EQ(plain.textFrameWithRect(frame), frame.adjusted(kHeight + 6, 0, 0, 0));

    plain.setBadges({QColor(Qt::red)});
    // A colour-only pill is as wide as the letter P in badge type, rounded up, plus 9 points of
    // padding.
    const double p = std::ceil(textBoundingRect(QStringLiteral("P"), QSizeF(), UsesLineFragmentOrigin,
                                                plain.badgeTextAttributes(Color::black())).width());
    EXPECT_EQ(plain.badgeRectInFrame(frame).width(), p + 9);
    const QImage image = drawCell(plain, 200);
    const QColor pill = pillPixel(image, plain.lastBadgeRect(), plain.lastBadgeRect().center().x());
    EXPECT_EQ(pill, QColor(Qt::red)); // no text drawn over it
    // The cell grows by the pill plus the 6-point gap.
    EXPECT_EQ(plain.cellSize().width(), plain.Cell::cellSize().width() + p + 9 + 6);
}

TEST_F(QZImageBadgeTextCellTest, HighlightedPillsAreWhiteAndADisabledTableFadesOnlyTheDefaults)
{
    cell.setBadges({QStringLiteral("Road"), QStringLiteral("Trail")});
    cell.setBadgeColors({QVariant(), QColor(0, 160, 0)});
    cell.setHighlighted(true);
    QImage image = drawCell(cell, 300);
    QRectF run = cell.lastBadgeRect();
    // When highlighted, default pills draw white.
    EXPECT_EQ(pillPixel(image, run, run.left() + 2), QColor(Qt::white));

    cell.setHighlighted(false);
    TableView table(QRectF(0, 0, 300, 100));
    table.setEnabled(false);
    image = drawCell(cell, 300, &table);
    run = cell.lastBadgeRect();
    const QColor faded = pillPixel(image, run, run.left() + 2);
    const QColor badge = QZColors::badgeColor().toQColor();
    // In a disabled table the default pill colour is drawn at 30 % over white: each channel is
    // about 255 × 0.7 + badge × 0.3, within 3.
    EXPECT_NEAR(faded.red(), 255 * 0.7 + badge.red() * 0.3, 3);
    EXPECT_NEAR(faded.blue(), 255 * 0.7 + badge.blue() * 0.3, 3);
    // A pill with its own colour stays at that colour even when the table is disabled.
    EXPECT_EQ(pillPixel(image, run, run.right() - 2), QColor(0, 160, 0)); // its own colour stays opaque

    cell.setHighlighted(false);
    table.setEnabled(true);
    image = drawCell(cell, 300, &table);
    // Enabled and not highlighted, the default pill shows the badge colour exactly.
    EXPECT_EQ(pillPixel(image, cell.lastBadgeRect(), cell.lastBadgeRect().left() + 2).rgb(), badge.rgb());
}

TEST_F(QZImageBadgeTextCellTest, ImageSpinnerAndSkippingTheTitle)
{
    cell.setImage(square(Qt::red));
    cell.setShowProgress(true);
    cell.setSkipDefaultDrawing(true);
    const QImage image = drawCell(cell, 300);
    const QRectF remaining = cell.remainingCellFrameAfterDrawingParts();
    // The spinner takes a kHeight square at the right edge, so badges end at 300 − 20 − 3 = 277.
    // The image shows at (12, 10).
    EXPECT_EQ(remaining.x(), kHeight + 6);
    EXPECT_EQ(image.pixelColor(12, 10), QColor(Qt::red)); // the image square
    EXPECT_EQ(cell.lastBadgeRect().right(), 300 - kHeight - 3);
    // No title: the title area stays white.
    bool drawn = false;
    for (int x = static_cast<int>(remaining.left()) + 2; x < remaining.right(); ++x)
        for (int y = 2; y < kHeight - 2; ++y)
            drawn = drawn || image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_FALSE(drawn);
    // With default drawing skipped, a 20-point frame offers no expansion frame.
    EXPECT_TRUE(cell.expansionFrameWithFrame(QRectF(0, 0, 20, kHeight), nullptr).isNull());
    // The spinner draws in the square at the right edge.
    bool spinner = false;
    for (int x = 300 - kHeight; x < 300; ++x)
        spinner = spinner || image.pixelColor(x, 10) != QColor(Qt::white);
    EXPECT_TRUE(spinner);
    // The title rect here starts after the 16-point image plus 6, which is 22 and not 26.
    EXPECT_EQ(cell.titleRectForBounds(QRectF(0, 0, 300, kHeight)).left(), 16 + 6);
}

TEST_F(QZImageBadgeTextCellTest, TheSpinnerStepsInTwelfthsAndWrapsToZero)
{
    // Each step adds 1/12 and wraps to 0 on reaching 1. From 11/12 one step gives 0, and twelve
    // steps come back to 0.
    cell.setProgressValue(11.0 / 12.0);
    cell.nextProgressStep();
    EXPECT_EQ(cell.progressValue(), 0.0);
    for (int i = 0; i < 12; ++i)
        cell.nextProgressStep();
    EXPECT_EQ(cell.progressValue(), 0.0);
    cell.nextProgressStep();
    EXPECT_NEAR(cell.progressValue(), 1.0 / 12, 1e-12);
    const auto copy = cell.copy();
    // A copy keeps the badges but starts its spinner at 0.
    EXPECT_EQ(static_cast<QZImageBadgeTextCell&>(*copy).progressValue(), 0.0);
    EXPECT_EQ(static_cast<QZImageBadgeTextCell&>(*copy).badges(), cell.badges());
}

TEST_F(QZImageBadgeTextCellTest, TheHeartbeatTurnsOneColumnUntilStoppedOrTheWindowCloses)
{
    ScopedManualClock clock;
    auto window = std::make_unique<Window>(QRectF(100, 100, 300, 200));
    auto* table = new TableView(QRectF(0, 0, 300, 200));
    auto column = std::make_unique<TableColumn>("name");
    column->setDataCell(std::make_unique<QZImageBadgeTextCell>());
    TableColumn* name = column.get();
    table->addTableColumn(std::move(column));
    window->setContentView(table);
    window->orderFront();
    auto& prototype = static_cast<QZImageBadgeTextCell&>(name->dataCell());

    QZImageBadgeTextHeartbeatController heartbeat(name);
    // The heartbeat turns the spinner of the column's prototype data cell.
    heartbeat.startAnimation();
    Timer* timer = heartbeat.heartbeatTimer();
    ASSERT_NE(timer, nullptr);
    // Starting again while running keeps the same timer.
    heartbeat.startAnimation();
    EXPECT_EQ(heartbeat.heartbeatTimer(), timer);
    // 3/15 s plus a margin holds three ticks of the 15-per-second timer, each adding 1/12, so
    // 3/12. processEvents lets the timer fire.
    clock.advance(3.0 / 15 + 0.01);
    QCoreApplication::processEvents();
    EXPECT_NEAR(prototype.progressValue(), 3.0 / 12, 1e-9);
    heartbeat.stopAnimation();
    EXPECT_EQ(heartbeat.heartbeatTimer(), nullptr);
    // Stopping drops the timer and steps once more for a final redraw, giving 4/12; later time
    // changes nothing.
    EXPECT_NEAR(prototype.progressValue(), 4.0 / 12, 1e-9); // one last redraw
    clock.advance(1.0);
    EXPECT_NEAR(prototype.progressValue(), 4.0 / 12, 1e-9);

    heartbeat.startAnimation();
    // Closing the window clears the column and invalidates the timer, and a later start does not
    // revive it.
    window->close();
    EXPECT_EQ(heartbeat.tableColumn(), nullptr);
    ASSERT_NE(heartbeat.heartbeatTimer(), nullptr);
    EXPECT_FALSE(heartbeat.heartbeatTimer()->isValid());
    heartbeat.startAnimation(); // for good
    EXPECT_FALSE(heartbeat.heartbeatTimer()->isValid());
    clock.advance(1.0);
    EXPECT_NEAR(prototype.progressValue(), 4.0 / 12, 1e-9);
}

TEST_F(QZImageBadgeTextCellTest, TheFieldEditorSitsBesideTheImageSlotAndBeforeTheBadges)
{
    QWidget host;
    host.resize(400, 40);
    const QRectF frame(0, 0, 300, kHeight);
    const QRectF expected = cell.textFrameWithRect(frame);
    // The text frame starts after the image slot even without an image. It ends 3 points before
    // the badge run, computed in the frame that remains after the slot.
    EXPECT_EQ(expected.left(), kHeight + 6); // the image slot whether or not there is an image
    EXPECT_EQ(expected.right(), cell.badgeRectInFrame(frame.adjusted(kHeight + 6, 0, 0, 0)).left() - 3);
    // Selecting characters 0 to 3 of Running places a line editor on the text frame with Run
    // selected.
    QLineEdit* editor = cell.selectWithFrame(frame, &host, [](const QString&, bool) {}, 0, 3);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->geometry(), expected.toAlignedRect());
    EXPECT_EQ(editor->selectedText(), "Run");
}
