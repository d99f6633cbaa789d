/*
 * Checks text measurement and drawing: system fonts, bounding rectangles with and without
 * UsesLineFragmentOrigin, wrapping and truncation, upright drawing in y-up space, attributed runs
 * and shadows. It also checks that drawTextCopies, MeasuredText and repeated drawText calls give
 * pixels identical to plain drawText. attributes() builds system-font attributes with a chosen
 * line break mode. drawnText() draws into a transparent 200 × 40 image, flipped to y-up or not, so
 * whole images can be compared for equality in both orientations.
 */
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextDrawing.h"

#include "DrawingTestSupport.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TextAttributes attributes(double size, LineBreakMode mode = LineBreakMode::WordWrap)
{
    TextAttributes a;
    a.font = Font::systemFont(size);
    a.foregroundColor = Color::black();
    a.paragraphStyle = ParagraphStyle{TextAlignment::Natural, mode, 0.0};
    return a;
}

QImage drawnText(bool yUp, const std::function<void(QPainter&)>& drawing)
{
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (yUp)
        flipToYUp(painter, 40);
    drawing(painter);
    return image;
}

} // namespace

TEST(TextTest, SystemFontsMapToAnInstalledSansSerif)
{
    // Expects the system font to resolve to DejaVu Sans, so the test depends on that family being
    // installed.
    EXPECT_EQ(QFontInfo(Font::systemFont().toQFont()).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(QFontInfo(Font::boldSystemFont(11).toQFont()).bold());
    EXPECT_DOUBLE_EQ(Font::systemFont().pointSize(), 13.0);
    EXPECT_DOUBLE_EQ(Font::labelFont().pointSize(), 10.0);
    EXPECT_DOUBLE_EQ(Font::menuFont().pointSize(), 13.0);
    EXPECT_DOUBLE_EQ(Font::systemFont(Font::miniSystemFontSize()).pointSize(), 9.0);
    // Sizes are in points: a 13-point font is about 13 units from descender to ascender.
    const Font font = Font::systemFont(13);
    EXPECT_NEAR(font.ascender() - font.descender(), 15.1, 1.5);
}

TEST(TextTest, MeasuringWithAndWithoutLineFragmentOrigin)
{
    const TextAttributes a = attributes(13);
    const QString text = QStringLiteral("Running and biking in the hills");
    // With no options the rectangle starts at the font's descender and is ascender − descender
    // tall.
    const QRectF oneLine = textBoundingRect(text, QSizeF(0, 0), 0, a);
    const Font font = Font::systemFont(13);
    EXPECT_NEAR(oneLine.y(), font.descender(), 0.01); // around the baseline
    EXPECT_NEAR(oneLine.height(), font.ascender() - font.descender(), 0.01);
    EXPECT_GT(oneLine.width(), 150);

    // UsesLineFragmentOrigin puts the rectangle's top-left at (0, 0) and keeps the same width.
    const QRectF unbounded = textBoundingRect(text, QSizeF(0, 0), UsesLineFragmentOrigin, a);
    EXPECT_EQ(unbounded.topLeft(), QPointF(0, 0));
    EXPECT_NEAR(unbounded.width(), oneLine.width(), 0.01);

    // At width 80 the text needs at least three lines, hence more than 2.5 single-line heights;
    // with TruncateTail it stays one line tall.
    const QRectF wrapped = textBoundingRect(text, QSizeF(80, 1000), UsesLineFragmentOrigin, a);
    EXPECT_LE(wrapped.width(), 80);
    EXPECT_GT(wrapped.height(), 2.5 * unbounded.height());

    const QRectF truncated = textBoundingRect(text, QSizeF(80, 1000), UsesLineFragmentOrigin, attributes(13, LineBreakMode::TruncateTail));
    EXPECT_LE(truncated.width(), 80);
    EXPECT_NEAR(truncated.height(), unbounded.height(), 0.01);

    TextAttributes kerned = a;
    kerned.kern = 2.0;
    // The 31 characters each gain 2 units of kern, about 60 in all, more than the 50 checked.
    EXPECT_GT(textSize(text, kerned).width(), unbounded.width() + 50);
}

TEST(TextTest, ANumberStaysOnTheLineOfItsUnit)
{
    // Just too narrow for the whole text: a break after the hair space would leave the first
    // line as wide as the text up to the number; the break before the number leaves it narrower.
    const TextAttributes a = attributes(13);
    const QString upToNumber = QStringLiteral("3 activities, 16.87");
    const double width = textSize(upToNumber + QChar(0x200A), a).width() + 2;
    const QString text = upToNumber + QChar(0x200A) + QStringLiteral("km");
    const QRectF wrapped = textBoundingRect(text, QSizeF(width, 1000), UsesLineFragmentOrigin, a);
    // More than 1.5 single-line heights means the text wrapped. A width more than 20 below the
    // number's end means the first line stopped before the number.
    EXPECT_GT(wrapped.height(), 1.5 * textSize(text, a).height());
    EXPECT_LT(wrapped.width(), textSize(upToNumber, a).width() - 20);
}

TEST(TextTest, DrawsUprightFromTheTopOfTheRectangleInYUpSpace)
{
    const TextAttributes a = attributes(20);
    const Image image = Image::drawn(QSizeF(120, 60), 1.0, [&](QPainter& p) {
        drawText(p, QStringLiteral("T"), QRectF(10, 10, 100, 40), a);
    });
    tarvik::test::saveRendered(image.bitmap(), QStringLiteral("text-upright"));
    const QImage& bits = image.bitmap();
    // Finds the first and last rows holding any ink.
    int first = -1, last = -1;
    for (int row = 0; row < bits.height(); ++row)
        if (tarvik::test::inkInRow(bits, row) > 0) {
            if (first < 0)
                first = row;
            last = row;
        }
    // The rectangle's top (y-up 50) is row 10; the glyph sits just below it.
    ASSERT_GE(first, 10);
    // The glyph starts within 8 rows of the rectangle's top row and ends above row 50, its bottom.
    EXPECT_LT(first, 18);
    EXPECT_LT(last, 50);
    // Upright: the T's bar is at its top, so the first inked row is the widest.
    EXPECT_GT(tarvik::test::inkInRow(bits, first + 1), 3 * tarvik::test::inkInRow(bits, last - 1));
}

TEST(TextTest, ClippingAndTruncationKeepTextInsideTheRectangle)
{
    // 26 wide letters overflow the 60-unit rectangle in both modes; checking from column 62 allows
    // 2 pixels of antialiasing past its edge.
    const QString text = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWW");
    for (LineBreakMode mode : {LineBreakMode::Clip, LineBreakMode::TruncateTail}) {
        const Image image = Image::drawn(QSizeF(200, 30), 1.0, [&](QPainter& p) {
            drawText(p, text, QRectF(0, 0, 60, 30), attributes(13, mode));
        });
        int inkBeyond = 0;
        for (int row = 0; row < 30; ++row)
            for (int x = 62; x < 200; ++x)
                inkBeyond += image.bitmap().pixelColor(x, row).alpha() > 0 ? 1 : 0;
        EXPECT_EQ(inkBeyond, 0) << int(mode);
    }
}

TEST(TextTest, AttributedRunsAndShadow)
{
    AttributedString text(QStringLiteral("ab"), attributes(20));
    TextAttributes red = attributes(20);
    red.foregroundColor = Color::calibratedRGB(1, 0, 0);
    // Colouring character 1 alone splits the string into two runs.
    text.setAttributes(1, 1, red);
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.attributesAt(1).foregroundColor, red.foregroundColor);

    TextAttributes shadowed = attributes(20);
    shadowed.foregroundColor = Color::white();
    shadowed.shadow = TextShadow{Color::black(), QPointF(0, -3), 0};
    const Image image = Image::drawn(QSizeF(60, 40), 1.0, [&](QPainter& p) {
        drawText(p, text, QRectF(0, 0, 60, 40));
        drawText(p, QStringLiteral("I"), QRectF(40, 0, 20, 40), shadowed);
    });
    bool sawRed = false, sawBlack = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const QColor c = image.bitmap().pixelColor(x, y);
            sawRed = sawRed || (x < 40 && c.alpha() > 200 && c.red() > 200 && c.green() < 60);
            sawBlack = sawBlack || (x >= 40 && c.alpha() > 200 && c.red() < 40);
        }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawBlack); // the shadow shows below the white stroke
}

TEST(TextTest, CopiesLaidOutOnceMatchTheTextDrawnOncePerColour)
{
    TextAttributes plain;
    plain.font = Font::systemFont(11);
    TextAttributes shadowed = plain;
    shadowed.shadow = TextShadow{Color::black(), QPointF(1, -1), 0.0};
    for (const TextAttributes& attributes : {plain, shadowed}) {
        for (const bool yUp : {true, false}) {
            SCOPED_TRACE(yUp);
            // relief is the same rectangle one unit higher in y; x 10.3 gives a fractional start,
            // so placement must agree at sub-pixel offsets.
            const QRectF text(10.3, 12.0, 80, 16), relief = text.translated(0, 1);
            const auto draw = [&](const std::function<void(QPainter&)>& drawing) { return drawnText(yUp, drawing); };
            const QImage once = draw([&](QPainter& painter) {
                // One call draws both copies in the listed order and must equal two drawText calls
                // in that order with the matching colours. Comparing with a blank drawing shows
                // that something was drawn.
                drawTextCopies(painter, QStringLiteral("12.5 km"), attributes,
                               {{relief, Color::white()}, {text, Color::calibratedRGB(0.2, 0.3, 0.9)}});
            });
            const QImage apart = draw([&](QPainter& painter) {
                TextAttributes coloured = attributes;
                coloured.foregroundColor = Color::white();
                drawText(painter, QStringLiteral("12.5 km"), relief, coloured);
                coloured.foregroundColor = Color::calibratedRGB(0.2, 0.3, 0.9);
                drawText(painter, QStringLiteral("12.5 km"), text, coloured);
            });
            EXPECT_EQ(once, apart);
            EXPECT_NE(once, draw([](QPainter&) {}));
        }
    }
}

// A text that nearly fits its width is elided exactly as the font's metrics elide it.
TEST(TextTest, TruncationAtTheEdgeOfTheWidthMatchesTheElidedText)
{
    const QString text = QStringLiteral("42.20 km in 3:12:45");
    TextAttributes tail = attributes(10, LineBreakMode::TruncateTail);
    tail.font = Font::boldSystemFont(10);
    const double natural = textSize(text, tail).width();
    // Seventeen widths, in eighths from one unit below to one unit above the natural width,
    // straddle the point where truncation starts.
    for (double width = natural - 1.0; width <= natural + 1.0; width += 0.125) {
        SCOPED_TRACE(width);
        const QRectF rect(4.0, 10.0, width, 16.0);
        // QFontMetricsF::elidedText with Qt::ElideRight gives the reference string; drawing it
        // with the same attributes must match the truncated drawing pixel for pixel.
        const QString elided = QFontMetricsF(tail.effectiveFont().toQFont()).elidedText(text, Qt::ElideRight, width);
        EXPECT_EQ(drawnText(true, [&](QPainter& painter) { drawText(painter, text, rect, tail); }),
                  drawnText(true, [&](QPainter& painter) { drawText(painter, elided, rect, tail); }));
    }
}

// Measured text answers and draws as the free functions do, reusing its layout or not.
TEST(TextTest, MeasuredTextEqualsTheFreeFunctions)
{
    struct Case {
        const char* name;
        QString text;
        TextAttributes attributes;
        double width;
    };
    TextAttributes right = attributes(11, LineBreakMode::TruncateTail);
    right.paragraphStyle->alignment = TextAlignment::Right;
    TextAttributes shadowed = attributes(11);
    shadowed.shadow = TextShadow{Color::white(), QPointF(0, -1), 0.0};
    // Cases cover text that fits, is truncated, has no width limit (0), is right-aligned, clipped,
    // wrapped, ends in a space or has a shadow.
    const Case cases[] = {
        {"fits", QStringLiteral("148 bpm"), attributes(11, LineBreakMode::TruncateTail), 120},
        {"truncated", QStringLiteral("A rather long place name"), attributes(11, LineBreakMode::TruncateTail), 60},
        {"unbounded", QStringLiteral("13.2 km/h"), attributes(11, LineBreakMode::TruncateTail), 0},
        {"right aligned", QStringLiteral("18°"), right, 120},
        {"clipped", QStringLiteral("Lakeside loop and back"), attributes(11, LineBreakMode::Clip), 50},
        {"wrapped", QStringLiteral("two words"), attributes(11, LineBreakMode::WordWrap), 40},
        {"trailing space", QStringLiteral("race "), attributes(11, LineBreakMode::TruncateTail), 120},
        {"shadowed", QStringLiteral("Hills"), shadowed, 120},
    };
    for (const Case& c : cases)
        for (const bool yUp : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (yUp ? " y-up" : " y-down"));
            const MeasuredText measured(c.text, c.attributes);
            EXPECT_EQ(measured.size(), textSize(c.text, c.attributes));
            // lineBoundingRect must match textBoundingRect with an empty size and no options.
            EXPECT_EQ(measured.lineBoundingRect(), textBoundingRect(c.text, QSizeF(), 0, c.attributes));
            const QRectF rect(6.5, 8.0, c.width, 20.0), relief = rect.translated(0, -1);
            EXPECT_EQ(drawnText(yUp, [&](QPainter& painter) { measured.draw(painter, rect); }),
                      drawnText(yUp, [&](QPainter& painter) { drawText(painter, c.text, rect, c.attributes); }));
            TextAttributes reliefAttributes = c.attributes;
            reliefAttributes.foregroundColor = Color::calibratedWhite(1, 0.6);
            // The relief is drawn both with the attributes the text was measured with and with a
            // different 12-point set, and both must match.
            for (const TextAttributes& drawnWith : {c.attributes, attributes(12, LineBreakMode::TruncateTail)})
                EXPECT_EQ(drawnText(yUp, [&](QPainter& painter) {
                              measured.drawWithRelief(painter, rect, drawnWith, relief, reliefAttributes);
                          }),
                          drawnText(yUp, [&](QPainter& painter) {
                              drawTextWithRelief(painter, c.text, rect, drawnWith, relief, reliefAttributes);
                          }));
        }
}

// Layouts and elisions are kept for reuse: a text drawn again in another colour, width or font
// must still be drawn in that colour, width and font.
TEST(TextTest, ATextDrawnAgainTakesItsNewColourWidthAndFont)
{
    const QString text = QStringLiteral("Lakeside loop and back");
    // Returns the rightmost column holding a pixel of alpha 128 or more, or −1 when there is none.
    // It sets dominant to red when the red sum over those pixels exceeds the blue.
    const auto inkExtent = [](const QImage& image, QColor* dominant) {
        int right = -1;
        long red = 0, blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 128)
                    continue;
                right = std::max(right, x);
                red += c.red();
                blue += c.blue();
            }
        *dominant = red > blue ? Qt::red : Qt::blue;
        return right;
    };
    struct Draw {
        double width;
        Color color;
        bool bold;
    };
    const Color red = Color::calibratedRGB(1, 0, 0), blue = Color::calibratedRGB(0, 0, 1);
    // Width 70 truncates and width 180 fits. The third draw repeats the first in blue, and the
    // fourth repeats the second in bold blue.
    const Draw draws[] = {{70, red, false}, {180, red, false}, {70, blue, false}, {180, blue, true}};
    int extents[4];
    for (int i = 0; i < 4; ++i) {
        TextAttributes a = attributes(12, LineBreakMode::TruncateTail);
        a.foregroundColor = draws[i].color;
        if (draws[i].bold)
            a.font = Font::boldSystemFont(12);
        const QImage image = drawnText(false, [&](QPainter& p) { drawText(p, text, QRectF(0, 5, draws[i].width, 20), a); });
        QColor dominant;
        extents[i] = inkExtent(image, &dominant);
        EXPECT_EQ(dominant, draws[i].color == red ? QColor(Qt::red) : QColor(Qt::blue)) << i;
    }
    EXPECT_LT(extents[0], 70);
    EXPECT_GT(extents[1], 100);
    // Changing only the colour keeps the first draw's truncation, while each draw's own colour
    // must still dominate.
    EXPECT_EQ(extents[2], extents[0]);
    EXPECT_GT(extents[3], extents[1]); // bold is wider
}
