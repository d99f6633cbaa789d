/*
 * Tests the multi-line metric marker and its metrics drawer. Rows are maps keyed by the text,
 * symbol, image and separator keys, and a delegate supplies them for each represented object,
 * including every member when a group is resolved. Sizes are checked against textBoundingRect of
 * the same attributes. Drawings are checked by sampling pixel alpha in y-up bands of images drawn
 * at scale 1. The last test renders light and dark marker layouts to a PNG under
 * TARVIK_SCREENSHOT_DIR.
 */
#include "framework/controls/QZMarkerMetricsDrawer.h"
#include "framework/controls/QZMultiLineMetricMarker.h"
#include "framework/controls/QZStarPointMarker.h"

#include "MarkerTestSupport.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/graphics/Transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <map>

using namespace platform;
using tarvik::test::MarkerTestPreferences;

namespace {

// A text row, with a symbol key added only when a non-empty symbol is given.
QZMarkerMetric textRow(const QString& text, const QString& symbol = {})
{
    QZMarkerMetric row{{QZMarkerMetricTextInfoKey, text}};
    if (!symbol.isEmpty())
        row.insert(kQZMarkerMetricSymbolInfoKey, symbol);
    return row;
}

// Text attributes of the system font at the given size and colour, used to build drawers directly.
TextAttributes markerAttributes(const Color& colour, double size = 11.0)
{
    TextAttributes a;
    a.font = Font::systemFont(size);
    a.foregroundColor = colour;
    return a;
}

// Rows by represented object (an integer), none for those not listed.
class RowsDelegate : public QZMultilineMetricMarkerDelegate {
public:
    // Rows per represented object; an object with no entry answers nullopt, which the tests read
    // as having no rows.
    std::map<int, QZMarkerMetrics> rows;
    std::optional<QZMarkerMetrics> multiLineMetricMarkerNeedsMetricsForRepresentedObject(QZMultiLineMetricMarker&,
                                                                                         const QVariant& object) override
    {
        const auto it = rows.find(object.toInt());
        return it == rows.end() ? std::nullopt : std::optional<QZMarkerMetrics>(it->second);
    }
};

// A marker framed at its anchor, so a picture can show several.
class PlacedMetricMarker : public QZMultiLineMetricMarker {
public:
    using QZMultiLineMetricMarker::QZMultiLineMetricMarker;
    // Frames the layer at the anchor with the content size, so the picture can place markers at
    // chosen points.
    void positionLayerFrameWithContentSize(QSizeF size) override
    {
        setLayerFrame(QRectF(anchorOrigin(), size));
    }
};

class MetricMarkersTest : public ::testing::Test {
protected:
    std::shared_ptr<MarkerTestPreferences> preferences = MarkerTestPreferences::make();
    LayerRef parent = tarvik::test::parentLayerOfSize(400, 300);
    RowsDelegate delegate;

    // A plain metric marker at z 1 whose rows come from the fixture's delegate for the given
    // object.
    std::shared_ptr<QZMultiLineMetricMarker> marker(int object)
    {
        auto m = std::make_shared<QZMultiLineMetricMarker>(preferences, parent.get(), 1.0);
        m->setDelegate(&delegate);
        m->setRepresentedObject(object);
        return m;
    }
    // Flattens rows to strings: a row with the separator key reads "-", any other reads its text,
    // and nullopt gives an empty list.
    static QStringList texts(const std::optional<QZMarkerMetrics>& rows)
    {
        QStringList list;
        for (const QZMarkerMetric& row : rows.value_or(QZMarkerMetrics()))
            list << (row.contains(QZMarkerMetricSeparatorKey) ? QStringLiteral("-") : row.value(QZMarkerMetricTextInfoKey).toString());
        return list;
    }
};

// Whether any pixel in the y-up band [y0, y1) of an image drawn at scale 1 has ink.
bool inkInBand(const Image& image, double x0, double x1, double y0, double y1)
{
    // Samples pixel centres one point apart and counts a pixel as ink when its alpha is above 40.
    for (double y = y0; y < y1; y += 1.0)
        for (double x = x0; x < x1; x += 1.0)
            if (tarvik::test::pixelAt(image, QPointF(x + 0.5, y + 0.5)).alpha() > 40)
                return true;
    return false;
}

} // namespace

TEST_F(MetricMarkersTest, WithoutDelegateOrRowsTheMarkerMeasuresZeroAndIsNotShown)
{
    auto none = std::make_shared<QZMultiLineMetricMarker>(preferences, parent.get(), 1.0);
    EXPECT_EQ(none->sizeOfContent(), QSizeF(0, 0));
    auto unanswered = marker(42);
    EXPECT_EQ(unanswered->sizeOfContent(), QSizeF(0, 0));
    unanswered->moveIntoPlaceWithAnimation(false);
    // Passes if the marker is either unframed or hidden after placement.
    EXPECT_FALSE(unanswered->hasFrame() && !unanswered->isHidden());

    // Rows added after the first measurement change the next size, so the delegate is asked again
    // when the marker measures.
    delegate.rows[42] = {textRow("12.3 km")};
    const QSizeF size = unanswered->sizeOfContent();
    const QRectF text = textBoundingRect("12.3 km", QSizeF(), 0, unanswered->drawer().textAttributes());
    // Rounded up, then margins (11) and borders (4) on both sides.
    EXPECT_DOUBLE_EQ(size.width(), std::ceil(text.width()) + 30.0);
    EXPECT_DOUBLE_EQ(size.height(), std::ceil(text.height()) + 30.0);
}

TEST_F(MetricMarkersTest, GroupsBelowFourListEveryMemberWithRowsBehindASeparator)
{
    // Four objects; object 3 answers two rows, which follow each other with no separator between
    // them.
    delegate.rows = {{0, {textRow("m")}}, {1, {textRow("a")}}, {2, {textRow("b")}}, {3, {textRow("c1"), textRow("c2")}}};
    auto master = marker(0);
    master->setGroup({marker(1), marker(2), marker(3)});
    // Three members, below four: the master's rows, then each member's rows behind a separator.
    EXPECT_EQ(texts(master->metricsResolvingGroups()), QStringList({"m", "-", "a", "-", "b", "-", "c1", "c2"}));

    // Members without rows, or of another kind, add nothing, not even a separator.
    master->setGroup({marker(9), std::make_shared<QZStarPointMarker>(preferences, parent.get(), 1.0), marker(2)});
    // Object 9 has no rows and the star marker is another kind, so only member 2 adds rows.
    EXPECT_EQ(texts(master->metricsResolvingGroups()), QStringList({"m", "-", "b"}));

    // A master without rows starts with its first member's rows.
    auto empty = marker(9);
    empty->setGroup({marker(1), marker(2)});
    // No separator leads, since the master adds nothing before its first member.
    EXPECT_EQ(texts(empty->metricsResolvingGroups()), QStringList({"a", "-", "b"}));
}

TEST_F(MetricMarkersTest, GroupsOfFourOrMoreShowTwoSeparatorsAndTheLastMemberWithRows)
{
    delegate.rows = {{0, {textRow("m")}}, {1, {textRow("a")}}, {4, {textRow("d")}}, {5, {textRow("e")}}};
    auto master = marker(0);
    master->setGroup({marker(1), marker(2), marker(3), marker(4), marker(5)});
    // Five members: the master's rows, two separators, then member 5's rows as the last member
    // with rows.
    EXPECT_EQ(texts(master->metricsResolvingGroups()), QStringList({"m", "-", "-", "e"}));
    master->setGroup({marker(1), marker(2), marker(3), marker(4), marker(9)});
    // Member 9 has no rows, so member 4's "d" is shown instead.
    EXPECT_EQ(texts(master->metricsResolvingGroups()), QStringList({"m", "-", "-", "d"}));
}

TEST_F(MetricMarkersTest, RowsWithoutTextOrSeparatorTakeNoSpace)
{
    QZMarkerMetricsDrawer drawer(markerAttributes(Color::black()), markerAttributes(Color::white()), -1.0);
    drawer.setMetrics({textRow("5:12 /km", QString(QChar(0x2665)))});
    const QSizeF one = drawer.sizeOfContent();
    QZMarkerMetric symbolOnly{{kQZMarkerMetricSymbolInfoKey, QString(QChar(0x2665))}};
    // An empty text, a symbol-only row and an empty map each add nothing, so the size equals that
    // of the one text row.
    drawer.setMetrics({textRow(""), textRow("5:12 /km", QString(QChar(0x2665))), symbolOnly, QZMarkerMetric()});
    EXPECT_EQ(drawer.sizeOfContent(), one);

    // A separator measures 4 points; text wins over the separator key.
    drawer.setMetrics({QZMarkerMetricSeparator()});
    // A lone separator measures 4 × 4.
    EXPECT_EQ(drawer.sizeOfContent(), QSizeF(4, 4));
    QZMarkerMetric both = textRow("5:12 /km", QString(QChar(0x2665)));
    both.insert(QZMarkerMetricSeparatorKey, QZMarkerMetricSeparatorKey);
    drawer.setMetrics({both});
    EXPECT_EQ(drawer.sizeOfContent(), one);
}

TEST_F(MetricMarkersTest, AnOverflowingRowAndTheTextRowsAfterItAreLeftOutButSeparatorsAreDrawn)
{
    QZMarkerMetricsDrawer drawer(markerAttributes(Color::black()), std::nullopt, 0.0);
    const double th = textBoundingRect("MMM", QSizeF(), 0, drawer.textAttributes()).height();
    drawer.setMetrics({textRow("MMM"), textRow("NNN"), QZMarkerMetricSeparator(), textRow("OOO")});
    // Room for the first row and 5 points more: the second overflows by more than 2 points.
    const QRectF rect(0, 100, 100, th + 5);
    const Image image = Image::drawn(QSizeF(100, 140), 1.0, [&](QPainter& painter) {
        drawer.drawMetricsInRect(painter, rect, false);
    });
    // Y-up: the first row occupies the top band, from rect.bottom() − th to rect.bottom().
    EXPECT_TRUE(inkInBand(image, 0, 100, rect.bottom() - th, rect.bottom()));
    // Where the second row would go (down to the rectangle's foot) stays empty...
    EXPECT_FALSE(inkInBand(image, 0, 100, 100 + 5 - th + 1, rect.bottom() - th - 1));
    // ...and the separator lies 2 points under the top of what the two rows left.
    const double separatorY = 100 + 5 - th - 2;
    EXPECT_TRUE(inkInBand(image, 0, 100, separatorY - 1.5, separatorY + 0.5));
    EXPECT_FALSE(inkInBand(image, 0, 100, 0, separatorY - 3));

    QImage scratch(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    double width = 0.0;
    // Measuring one th-tall row in a rect th − 3 tall returns a remaining height of (th − 3) − th
    // = −3.
    const QRectF left = drawer.drawOrMeasureMetric(&painter, textRow("NNN"), false, true, QRectF(0, 0, 100, th - 3), width);
    EXPECT_DOUBLE_EQ(left.height(), -3.0);
}

TEST_F(MetricMarkersTest, NarrowSymbolsAreCentredInTheirSlotWithTheTextFourPointsAfter)
{
    QZMarkerMetricsDrawer drawer(markerAttributes(Color::black()), std::nullopt, 0.0);
    const TextAttributes& text = drawer.textAttributes();
    const QRectF t = textBoundingRect("10", QSizeF(), 0, text);
    const QString narrow = QStringLiteral("\u00B7");
    const QString wide = QStringLiteral("\u2665\u2665\u2665");
    const QRectF s = textBoundingRect(narrow, QSizeF(), 0, drawer.symbolTextAttributes());
    const QRectF w = textBoundingRect(wide, QSizeF(), 0, drawer.symbolTextAttributes());
    // The narrow dot must be under 12 points wide and the three hearts over, so the two cases
    // below differ.
    ASSERT_LT(s.width(), 12.0);
    ASSERT_GT(w.width(), 12.0);
    // Symbols use their own font at 1.3 times the text size: 11 × 1.3 = 14.3.
    EXPECT_EQ(drawer.symbolTextAttributes().font->family(), QStringLiteral("DejaVu Sans"));
    EXPECT_NEAR(drawer.symbolTextAttributes().font->pointSize(), 11.0 * 1.3, 1e-6);

    double width = 0.0;
    drawer.drawOrMeasureMetric(nullptr, textRow("10", narrow), true, true, QRectF(), width);
    // A narrow symbol takes a fixed 16-point slot before the text, whatever its width.
    EXPECT_DOUBLE_EQ(width, t.width() + 16.0);
    drawer.drawOrMeasureMetric(nullptr, textRow("10", wide), true, true, QRectF(), width);
    // A wide symbol takes its own width plus a 4-point gap.
    EXPECT_DOUBLE_EQ(width, t.width() + w.width() + 4.0);

    // Drawn: the dot's ink is centred on x = 6, the text's starts at 16.
    const Image image = Image::drawn(QSizeF(60, 30), 1.0, [&](QPainter& painter) {
        drawer.drawMetric(painter, textRow("10", narrow), QRectF(0, 0, 60, 30));
    });
    double inkLeft = 100, inkRight = -1;
    // Finds the dot's ink extent within the first 16 points; its middle should be near x = 6, with
    // nothing between 13 and 15.5 and the text from 16.
    for (int x = 0; x < 16; ++x)
        if (inkInBand(image, x, x + 1, 0, 30)) {
            inkLeft = std::min<double>(inkLeft, x);
            inkRight = std::max<double>(inkRight, x + 1);
        }
    EXPECT_NEAR((inkLeft + inkRight) / 2.0, 6.0, 1.5);
    EXPECT_FALSE(inkInBand(image, 13, 15.5, 0, 30));
    EXPECT_TRUE(inkInBand(image, 16, 24, 0, 30));
}

TEST_F(MetricMarkersTest, OneColumnTryFitShowsSymbolsWhenTheFirstRowFits)
{
    QZMarkerMetricsDrawer drawer(markerAttributes(Color::black()), std::nullopt, 0.0);
    const QString heart = QString(QChar(0x2665));
    drawer.setMetrics({textRow("1", heart), textRow("a much longer row than the box", heart)});
    const auto draw = [&](bool tryFit, double width) {
        return Image::drawn(QSizeF(200, 40), 1.0, [&](QPainter& painter) {
            drawer.drawMetricsInRectTryFit(painter, QRectF(0, 0, width, 40), tryFit);
        });
    };
    // With symbols the "1" stands after the 16-point slot; without them nothing is there.
    const double th = textBoundingRect("1", QSizeF(), 0, drawer.textAttributes()).height();
    // The first row, "1", fits in 40 points, so the symbol slot is kept and the text starts at 16;
    // the too-long second row does not change this.
    EXPECT_TRUE(inkInBand(draw(true, 40), 16, 24, 40 - th, 40));
    EXPECT_TRUE(inkInBand(draw(false, 40), 16, 24, 40 - th, 40));
    // Nothing fits: no symbols, the "1" at the left edge.
    drawer.setMetrics({textRow("1 a row wider than the box", heart)});
    const Image narrow = draw(true, 40);
    EXPECT_TRUE(inkInBand(narrow, 0, 5, 40 - th, 40));
}

TEST_F(MetricMarkersTest, DarkBackgroundsTradeTextAndReliefOnEveryCall)
{
    const TextAttributes text = markerAttributes(Color::black(), 11.0);
    const TextAttributes relief = markerAttributes(Color::white(), 11.5);
    QZMarkerMetricsDrawer drawer(text, relief, -1.0);
    const TextAttributes symbol = drawer.symbolTextAttributes();

    // A light background leaves the attributes as given.
    drawer.setTextBackgroundColor(Color::calibratedWhite(0.8));
    EXPECT_EQ(drawer.textAttributes(), text);
    // A dark background swaps text and relief; the symbol relief then takes the symbol attributes.
    drawer.setTextBackgroundColor(Color::calibratedWhite(0.2));
    EXPECT_EQ(drawer.textAttributes(), relief);
    EXPECT_EQ(drawer.reliefTextAttributes(), text);
    EXPECT_EQ(drawer.symbolReliefTextAttributes(), symbol);
    // The same dark colour again swaps them back, so each call trades them.
    drawer.setTextBackgroundColor(Color::calibratedWhite(0.2));
    EXPECT_EQ(drawer.textAttributes(), text);
    EXPECT_EQ(drawer.reliefTextAttributes(), relief);
    EXPECT_EQ(drawer.symbolTextAttributes(), symbol);
}

TEST_F(MetricMarkersTest, MultiColumnDrawingStartsANewColumnAfterTheRowsThatFit)
{
    QZMarkerMetricsDrawer drawer(markerAttributes(Color::black()), std::nullopt, 0.0);
    const double th = textBoundingRect("8", QSizeF(), 0, drawer.textAttributes()).height();
    drawer.setMetrics({textRow("8"), textRow("8"), textRow("8"), textRow("8")});
    // Two rows fit a column: the third and fourth go to a second column, at the top again.
    const Image image = Image::drawn(QSizeF(100, 2 * th + 1), 1.0, [&](QPainter& painter) {
        // 2 × th + 1 holds two rows, so rows three and four are drawn in a second column.
        drawer.drawMetricsInRectTryFit(painter, QRectF(0, 0, 100, 2 * th + 1), true, true);
    });
    const double w = textBoundingRect("8", QSizeF(), 0, drawer.textAttributes()).width();
    // The second column's top row lies between x = w + 1 and 2w in the upper band; nothing lies
    // beyond 2w + 1, so there is no third column.
    EXPECT_TRUE(inkInBand(image, w + 1, 2 * w, th + 1, 2 * th + 1));
    EXPECT_FALSE(inkInBand(image, 2 * w + 1, 98, 0, 2 * th + 1));
}

namespace {

// A green disc on a 16 × 16 image at scale 2, used as the image of the first row.
Image dotImage(const Color& colour)
{
    return Image::drawn(QSizeF(16, 16), 2.0, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour.toQColor());
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(1, 1, 14, 14));
    });
}

} // namespace

TEST_F(MetricMarkersTest, ScreenshotOfMetricMarkersOnLightAndDarkBackgrounds)
{
    // Named noAnimation, so the render shows each marker where its placement left it.
    ScopedTransaction noAnimation(true);
    LayerRef root = Layer::make();
    root->setBounds(QRectF(0, 0, 560, 230));
    root->setBackgroundColor(Color::calibratedWhite(0.95));
    LayerRef dark = Layer::make();
    dark->setAnchorPoint(QPointF(0, 0));
    dark->setBounds(QRectF(0, 0, 280, 230));
    dark->setPosition(QPointF(280, 0));
    dark->setBackgroundColor(Color::calibratedRGB(0.16, 0.18, 0.22));
    root->addSublayer(dark);

    // The first row carries both a text and an image.
    QZMarkerMetric image{{QZMarkerMetricTextInfoKey, "Forest loop"},
                         {QZMarkerMetricImageInfoKey, QVariant::fromValue(dotImage(Color::calibratedRGB(0.2, 0.6, 0.3)))}};
    delegate.rows = {
        {0, {image, textRow("12.46 km", QStringLiteral("\u2B0C")), textRow("1:02:37", QStringLiteral("\u25F7")),
             QZMarkerMetricSeparator(), textRow("148 bpm", QStringLiteral("\u2665")), textRow("312 m", QStringLiteral("\u25E2"))}},
        {1, {textRow("Lap 3", QStringLiteral("\u21BB")), textRow("4:58 /km", QStringLiteral("\u25D4"))}},
        {2, {textRow("Lap 4", QStringLiteral("\u21BB")), textRow("5:06 /km", QStringLiteral("\u25D4"))}},
        {3, {textRow("Lap 5", QStringLiteral("\u21BB")), textRow("4:49 /km", QStringLiteral("\u25D4"))}},
    };
    std::vector<std::shared_ptr<QZMultiLineMetricMarker>> markers;
    // Builds a framed marker in the given layer, tinted only when the colour tests true, with a
    // group of plain metric markers for the member objects.
    const auto place = [&](Layer* layer, int object, QPointF at, const std::vector<int>& members, const Color& tint) {
        auto m = std::make_shared<PlacedMetricMarker>(preferences, layer, 1.0);
        m->setDelegate(&delegate);
        m->setRepresentedObject(object);
        if (tint)
            m->setTintColor(tint);
        std::vector<QZMarkerRef> group;
        for (int member : members) {
            auto g = std::make_shared<QZMultiLineMetricMarker>(preferences, layer, 1.0);
            g->setDelegate(&delegate);
            g->setRepresentedObject(member);
            group.push_back(g);
        }
        m->setGroup(group);
        m->setAnchorOrigin(at);
        m->moveIntoPlaceWithAnimation(false);
        markers.push_back(m);
    };
    // The same rows on each side: alone at left, and at right as a master of three members, all of
    // which are listed.
    place(root.get(), 0, QPointF(10, 60), {}, {});
    place(root.get(), 0, QPointF(140, 10), {1, 2, 3}, {});
    // The markers on the dark layer also get a dark tint.
    place(dark.get(), 0, QPointF(10, 60), {}, Color::calibratedRGB(0.1, 0.1, 0.12));
    place(dark.get(), 0, QPointF(140, 10), {1, 2, 3}, Color::calibratedRGB(0.1, 0.1, 0.12));

    // Rendered at scale 1 to the root's 560 × 230 size, with the dark half from x = 280.
    const QImage picture = LayerRenderer::renderToImage(*root, root->bounds().size(), 1.0);
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    ASSERT_TRUE(picture.save(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath("controls-metric-markers.png")));
    // Six rows including the image make the lone marker taller than 90 points.
    EXPECT_GT(markers.front()->layerFrame().height(), 90.0);
}
