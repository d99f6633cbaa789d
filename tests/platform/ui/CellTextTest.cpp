// A text cell draws exactly what QPainter draws for its elided text, whichever way it gets there.
#include "platform/ui/Cell.h"

#include "UiTestSupport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Truncation modes map to Qt's left, middle and right eliding; any other mode, Clip among them,
// maps to ElideNone.
Qt::TextElideMode elideMode(LineBreakMode mode)
{
    return mode == LineBreakMode::TruncateHead     ? Qt::ElideLeft
           : mode == LineBreakMode::TruncateMiddle ? Qt::ElideMiddle
           : mode == LineBreakMode::TruncateTail   ? Qt::ElideRight
                                                   : Qt::ElideNone;
}

// Each drawing goes onto a fresh 160 by 24 image filled white, so two drawings are equal only if
// every pixel matches.
QImage drawn(const std::function<void(QPainter&)>& drawing)
{
    QImage image(160, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawing(painter);
    return image;
}

} // namespace

TEST(CellTextTest, DrawsWhatQPainterDrawsForTheElidedText)
{
    // Short, date, space-padded, too-long and tab-holding texts, so leading spaces, tabs and
    // eliding are all compared.
    const QString texts[] = {QStringLiteral("Bergen"), QStringLiteral("Sep 9, 2039"), QStringLiteral(" padded "),
                             QStringLiteral("A rather long place name that cannot fit"), QStringLiteral("2\t3")};
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    const LineBreakMode modes[] = {LineBreakMode::TruncateTail, LineBreakMode::TruncateMiddle, LineBreakMode::Clip};
    // Tops and heights from roomy to cutting into the glyphs, where the clip must still show.
    const std::pair<double, double> verticals[] = {{2, 18}, {2.5, 15}, {3.75, 13.5}, {3, 12}, {4.25, 10}};
    // Both the small and the regular system font size are run, since the widths below depend on
    // each font's metrics.
    for (const Font& font : {Font::systemFont(Font::smallSystemFontSize()), Font::systemFont(Font::systemFontSize())}) {
        const double natural = QFontMetricsF(font.toQFont()).horizontalAdvance(QStringLiteral("Sep 9, 2039"));
        // Widths around the one where the date just fits, where eliding starts.
        const double widths[] = {natural + 4.0 - 0.6, natural + 4.0, natural + 4.0 + 0.3, natural + 4.0 + 0.6, 60.0, 150.0};
        for (const QString& text : texts)
            for (const Qt::Alignment alignment : alignments)
                for (const LineBreakMode mode : modes)
                    for (const double width : widths)
                        for (const auto& [top, height] : verticals) {
                            // The trace names font size, text, alignment, mode, width, top and
                            // height, so a failed pixel comparison shows which combination broke.
                            SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                                                        .arg(font.pointSize())
                                                        .arg(text)
                                                        .arg(int(alignment))
                                                        .arg(int(mode))
                                                        .arg(width)
                                                        .arg(top)
                                                        .arg(height)));
                            Cell cell;
                            cell.setFont(font);
                            cell.setAlignment(alignment);
                            cell.setLineBreakMode(mode);
                            cell.setStringValue(text);
                            cell.setTextColor(QColor::fromRgbF(0, 0, 0, 0.85f));
                            // The x of 3.25 and the fractional tops keep the frame off whole
                            // pixels, so both paths must round the same way.
                            const QRectF frame(3.25, top, width, height);
                            const QImage byCell = drawn([&](QPainter& painter) { cell.drawWithFrame(painter, frame, nullptr); });
                            // Reference drawing: clip to the frame, take the text rect from the
                            // cell's own titleRectForBounds, elide to that rect's width unless the
                            // mode is Clip, and centre vertically with the requested horizontal
                            // alignment.
                            const QImage byPainter = drawn([&](QPainter& painter) {
                                painter.setClipRect(frame);
                                const QRectF rect = cell.titleRectForBounds(frame);
                                painter.setFont(font.toQFont());
                                painter.setPen(QColor::fromRgbF(0, 0, 0, 0.85f));
                                const QString shown = mode == LineBreakMode::Clip
                                                          ? text
                                                          : QFontMetricsF(font.toQFont()).elidedText(text, elideMode(mode), rect.width());
                                painter.drawText(rect, int(alignment) | Qt::AlignVCenter, shown);
                            });
                            EXPECT_EQ(byCell, byPainter);
                        }
    }
}

// The same string is drawn eight times, twice through the four fonts and colours, and the small
// font comes back last in each round, so a drawing that kept the shaping of an earlier font would
// not match the reference.
TEST(CellTextTest, ATextShownAgainInAnotherFontOrColourIsShapedForThatFont)
{
    const Font small = Font::systemFont(Font::smallSystemFontSize());
    const Font fonts[] = {small, Font::boldSystemFont(Font::smallSystemFontSize()), Font::systemFont(15.0), small};
    const QColor colours[] = {Qt::black, QColor(200, 30, 30), QColor::fromRgbF(0, 0, 0, 0.85f), Qt::blue};
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            Cell cell;
            cell.setFont(fonts[i]);
            cell.setStringValue(QStringLiteral("Bergen 14.30"));
            cell.setTextColor(colours[i]);
            const QRectF frame(2.5, 1, 150, 20);
            const QImage byCell = drawn([&](QPainter& painter) { cell.drawWithFrame(painter, frame, nullptr); });
            // The reference draws the full string, left-aligned and without eliding, which the
            // cell must match with only font, value and colour set.
            const QImage byPainter = drawn([&](QPainter& painter) {
                painter.setClipRect(frame);
                painter.setFont(fonts[i].toQFont());
                painter.setPen(colours[i]);
                painter.drawText(cell.titleRectForBounds(frame), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Bergen 14.30"));
            });
            EXPECT_EQ(byCell, byPainter);
        }
}

// Text cells draw most lines without a clip or a saved state; the painter must come back as it
// was, whichever way the text went.
TEST(CellTextTest, LeavesThePainterAsItFoundIt)
{
    const struct {
        const char* text;
        QRectF frame;
    } cases[] = {
        {"Bergen", QRectF(2, 1, 120, 18)},                                  // drawn unclipped
        {"Bergen", QRectF(2, 6, 120, 8)},                                   // cut by the clip
        {"A rather long place name that cannot fit", QRectF(2, 1, 60, 18)}, // elided
        {"", QRectF(2, 1, 60, 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Cell cell;
        cell.setFont(Font::systemFont(Font::smallSystemFontSize()));
        cell.setStringValue(QString::fromUtf8(c.text));
        cell.setTextColor(Qt::darkRed);
        // Only the painter's state is checked afterwards, never the image, so the image is left
        // unfilled.
        QImage image(160, 24, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        const QPen pen(Qt::green, 3);
        const QFont font(QStringLiteral("Serif"), 20);
        painter.setPen(pen);
        painter.setFont(font);
        // The painter reports its font resolved against the image, which can differ from the QFont
        // set, so the check compares with what the painter itself gave back.
        const QFont resolved = painter.font();
        cell.drawWithFrame(painter, c.frame, nullptr);
        EXPECT_EQ(painter.pen(), pen);
        EXPECT_EQ(painter.font(), resolved);
        // Nothing clipped the painter before drawing, so a clip still present afterwards comes
        // from the cell.
        EXPECT_FALSE(painter.hasClipping());
    }
}
