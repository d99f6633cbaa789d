/*
 * Tests the shared collection tile behaviour through ProbeTileRenderer: per-item state storage,
 * inset and size rules per display mode, the laid-out standard tile, button and star mouse
 * handling, button anchors, the bottom line, badges, section headers, text colours and a PNG
 * sheet. The Tile helper pairs a renderer with one item and a layer. Its draw records button
 * rectangles, mouse sends one event and answers the layer rectangle it invalidated, and read
 * evaluates a getter. Renderer state is reached only inside visit with a prepared item: outside
 * it, reads come back empty and writes are lost, so every probe of buttons or stars goes through
 * read.
 */
#include "ProbeTileRenderer.h"

#include "framework/drawing/QZColors.h"
#include "framework/drawing/TarvikResources.h"
#include "platform/core/Object.h"
#include "platform/graphics/TextDrawing.h"

#include <QDir>
#include <gtest/gtest.h>

using platform::Color;
using platform::EventType;
using platform::Image;
using platform::ObjectRef;
using tarvik::test::mouseEvent;
using tarvik::test::ProbeTileRenderer;
using tarvik::test::visit;

namespace {

// The standard tile; drawn without a top label its visible bounds are (3, 10, 220, 150).
constexpr QRectF kStandardTile(0, 0, 226, 170);

// The colour at a point of a y-up image, in points.
QColor pixel(const Image& image, QPointF point)
{
    // Points scale to pixels and the row is flipped: at scale 2, point (4.3, 80) in a 340-row
    // image reads column 8, row 179.
    const double scale = image.scale();
    const QImage& bitmap = image.bitmap();
    return bitmap.pixelColor(int(point.x() * scale), bitmap.height() - 1 - int(point.y() * scale));
}

double distance(const QColor& a, const Color& b)
{
    const QColor c = b.toQColor();
    // Sum of absolute RGB differences, each in 0…1, so it ranges up to 3; alpha is ignored.
    return std::abs(a.redF() - c.redF()) + std::abs(a.greenF() - c.greenF()) + std::abs(a.blueF() - c.blueF());
}

// A renderer with its item prepared, drawn once so that its buttons have rectangles.
struct Tile {
    // State storage is prepared at once, since a renderer without it drops button rectangles and
    // presses.
    explicit Tile(bool condensed = false) : renderer(condensed) { renderer.prepareStateStorageForObject(item); }

    Image draw(bool selected = false, QRectF rect = kStandardTile, double scale = 1.0)
    {
        Image image;
        visit(renderer, item, layer.get(), selected, [&] {
            image = Image::drawn(rect.size(), scale, [&](QPainter& painter) { renderer.drawRect(painter, rect); });
        });
        layer->displayIfNeeded(); // clears the changed parts of the drawing itself
        return image;
    }
    // Runs one mouse action and answers the changed part of the layer it asked to redraw.
    QRectF mouse(EventType type, QPointF at, int clicks = 1, bool selected = false)
    {
        // Earlier invalidations are cleared first, so the answer covers this event alone.
        layer->displayIfNeeded();
        visit(renderer, item, layer.get(), selected, [&] {
            const platform::Event event = mouseEvent(type, clicks);
            switch (type) {
            case EventType::LeftMouseDown: renderer.mouseDown(event, at); break;
            case EventType::LeftMouseUp: renderer.mouseUp(event, at); break;
            case EventType::LeftMouseDragged: renderer.mouseDragged(event, at); break;
            case EventType::MouseMoved: renderer.mouseMoved(event, at); break;
            // Any other type, MouseExited in these tests, goes to mouseExited.
            default: renderer.mouseExited(nullptr); break;
            }
        });
        return layer->needsDisplayRect();
    }
    template <typename Read>
    auto read(Read&& reading)
    {
        // A value-initialised holder of the getter's type, filled inside visit with no layer and
        // an unselected tile.
        decltype(reading()) value{};
        visit(renderer, item, nullptr, false, [&] { value = reading(); });
        return value;
    }
    QRectF button(int id)
    {
        return read([&] { return renderer.rectOfButton(id); });
    }

    ProbeTileRenderer renderer;
    ObjectRef item = std::make_shared<platform::Object>();
    platform::LayerRef layer = platform::Layer::make();
};

// Records, in order, each button id the delegate is told was pressed.
struct Presses : CollectionItemControllerDelegate {
    std::vector<int> buttons;
    void collectionItemControllerDidPressButton(CollectionItemController*, int button) override
    {
        buttons.push_back(button);
    }
};

QPointF centre(const QRectF& r) { return r.center(); }

} // namespace

TEST(CollectionItemStateTest, StateIsKeyedWeaklyByItemIdentity)
{
    ProbeTileRenderer renderer;
    ObjectRef first = std::make_shared<platform::Object>();
    renderer.prepareStateStorageForObject(first);
    // Pressing button 3 inside visit marks this item, and so any item, as pressed.
    visit(renderer, first, nullptr, false, [&] { renderer.setStateOfButton(3, true); });
    EXPECT_TRUE(renderer.isButtonPressedOnItem(first));
    EXPECT_TRUE(renderer.isButtonPressedOnAnyItem());

    // A new object, quite possibly at the dead item's address, starts without state.
    const platform::Object* address = first.get();
    // Destroying the item and making another, which may take its address, checks that state does
    // not pass to the newcomer; the trace notes which happened.
    first.reset();
    ObjectRef second = std::make_shared<platform::Object>();
    SCOPED_TRACE(second.get() == address ? "address reused" : "new address");
    EXPECT_FALSE(renderer.isButtonPressedOnItem(second));
    EXPECT_FALSE(renderer.isButtonPressedOnAnyItem());
    visit(renderer, second, nullptr, false, [&] {
        renderer.setStateOfButton(3, true); // no state: lost
        EXPECT_EQ(renderer.pressedButton(), 0);
    });

    // Without an active state reads are empty and writes are lost; mouse events hit nothing.
    renderer.prepareStateStorageForObject(second);
    // Outside visit no state is active, even though second has storage.
    renderer.setRectOfButton(QRectF(0, 0, 50, 50), 2);
    EXPECT_TRUE(renderer.rectOfButton(2).isEmpty());
    renderer.mouseDown(mouseEvent(EventType::LeftMouseDown, 1), QPointF(10, 10));
    EXPECT_EQ(renderer.pressedButton(), 0);
    EXPECT_FALSE(renderer.isButtonPressedOnItem(second));

    // Preparing again replaces; removing answers the state.
    visit(renderer, second, nullptr, false, [&] { renderer.setHighlitButton(1); });
    // Removing answers the stored map, where the highlighted button sits under "highlit_button"; a
    // second removal finds nothing.
    auto removed = renderer.removeStateStorageForObject(second);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->value(QStringLiteral("highlit_button")).toInt(), 1);
    EXPECT_FALSE(renderer.removeStateStorageForObject(second));
}

TEST(CollectionItemGeometryTest, InsetsSpacingRadiiAndIconSizesByMode)
{
    ProbeTileRenderer standard;
    // Without a top label the bounds sit 3 in at the sides and span y 10 to 160; a top label moves
    // them to y 3 to 153, leaving 17 points above.
    EXPECT_EQ(standard.makeVisibleItemBoundsFromRect(kStandardTile), QRectF(3, 10, 220, 150));
    standard.topLabel = true;
    EXPECT_EQ(standard.makeVisibleItemBoundsFromRect(kStandardTile), QRectF(3, 3, 220, 150));
    standard.setVisibleItemInset({1, 2, 3, 4});
    // Custom insets {1, 2, 3, 4} replace the defaults: x 1, width 226 − 3, y 4, height 170 − 7.
    EXPECT_EQ(standard.makeVisibleItemBoundsFromRect(kStandardTile), QRectF(1, 4, 223, 163));
    ProbeTileRenderer condensed(true);
    // Condensed tiles inset 3 on every side and keep the content rect equal to the visible rect; a
    // small border insets 4 on every side.
    EXPECT_EQ(condensed.makeVisibleItemBoundsFromRect(kStandardTile), QRectF(3, 3, 220, 164));
    EXPECT_EQ(condensed.contentRectFromVisibleViewRect(QRectF(3, 3, 20, 20)), QRectF(3, 3, 20, 20));
    ProbeTileRenderer small;
    small.setSmallBorder(true);
    EXPECT_EQ(small.makeVisibleItemBoundsFromRect(kStandardTile), QRectF(4, 4, 218, 162));

    // Content spacing is 5 condensed, 3 with a small border and 6 otherwise.
    EXPECT_EQ(condensed.effectiveContentSpacing(), 5);
    EXPECT_EQ(small.effectiveContentSpacing(), 3);
    EXPECT_EQ(standard.effectiveContentSpacing(), 6);
    EXPECT_EQ(condensed.tileBorderRadius(), 2);
    EXPECT_EQ(condensed.tileSelectionRadius(), 3);
    // The standard icon is 16 with no flap colour; a condensed tile with a white flap gets 18.
    EXPECT_EQ(standard.primaryIconSizeWithFlapColor(Color()), QSizeF(16, 16));
    EXPECT_EQ(condensed.primaryIconSizeWithFlapColor(Color::white()), QSizeF(18, 18));
    const struct {
        int mode;
        double gap, icon, radius, selectionRadius;
        bool header;
    } modes[] = {{0, 5, 22, 5, 5, true}, {1, 24, 18, 5, 5, false}, {2, 22, 16, 2, 2, false}};
    // Per display mode: the gap for a 14-point header, icon side, both radii, and whether headers
    // and ratings show, the two agreeing in every mode.
    for (const auto& m : modes) {
        standard.setDisplayMode(m.mode);
        SCOPED_TRACE(m.mode);
        EXPECT_EQ(standard.additionalHeaderMetricsSpacingWithHeaderHeight(14), m.gap);
        EXPECT_EQ(standard.primaryIconSizeWithFlapColor(Color::white()), QSizeF(m.icon, m.icon));
        EXPECT_EQ(standard.tileBorderRadius(), m.radius);
        EXPECT_EQ(standard.tileSelectionRadius(), m.selectionRadius);
        EXPECT_EQ(standard.supportsHeader(), m.header);
        EXPECT_EQ(standard.supportsRatings(), m.header);
    }
    // A condensed tile adds no header gap.
    EXPECT_EQ(condensed.additionalHeaderMetricsSpacingWithHeaderHeight(14), 0);
    EXPECT_EQ(standard.sectionHeight(), 50);

    QSizeF smallest;
    condensed.weatherText = QString();
    // Without weather text the small icon area is 36 × 16; with text it widens past 38 while the
    // smallest size reported stays 36 × 16.
    EXPECT_EQ(condensed.smallIconsAreaSize(&smallest), QSizeF(36, 16));
    condensed.weatherText = QStringLiteral("18°");
    EXPECT_GT(condensed.smallIconsAreaSize(&smallest).width(), 38);
    EXPECT_EQ(smallest, QSizeF(36, 16));
}

TEST(CollectionItemDrawingTest, StandardTileLaysOutAsTheWorkedExample)
{
    Tile tile;
    tile.renderer.topLabel = true;
    // Drawn at scale 2, so that probes half a point apart hit separate pixels.
    const Image image = tile.draw(false, kStandardTile, 2.0);
    const Color border = QZColors::collectionItemOuterBorderColor();
    const Color body = QZColors::collectionItemBackgroundMain(false);

    EXPECT_EQ(tile.read([&] { return tile.renderer.itemBounds(); }), kStandardTile);
    EXPECT_EQ(tile.read([&] { return tile.renderer.visibleItemBoundsFromBoundsRect(); }), QRectF(3, 3, 220, 150));
    // Border fill (4, 4, 218, 148), body (5, 5, 216, 146): probed on the left edge.
    EXPECT_EQ(pixel(image, QPointF(3.6, 80)).alpha(), 0);
    // At x 3.6 the tile is transparent, at 4.3 the border fill shows and at 5.3 the body.
    EXPECT_LT(distance(pixel(image, QPointF(4.3, 80)), border), 0.05);
    EXPECT_LT(distance(pixel(image, QPointF(5.3, 80)), body), 0.05);
    // Graph: 97 points wide at the right, from C's bottom (after the 20-point strip).
    EXPECT_DOUBLE_EQ(tile.renderer.graphRect.width(), 97);
    EXPECT_DOUBLE_EQ(tile.renderer.graphRect.x(), 119.5);
    EXPECT_DOUBLE_EQ(tile.renderer.graphRect.y(), 29.5);
    // The type icon's flap, hanging from (221.5, 151.5), is button 2.
    EXPECT_EQ(tile.button(2), QRectF(189, 120, 32.5, 31.5));
    // The icon (22 × 22 at (192.5, 124.5)) is drawn in the content colour on the light flap.
    EXPECT_LT(distance(pixel(image, QPointF(204, 136)), QZColors::collectionItemContentText()), 0.3);
    // The weather flap lies left of the type flap and tucks under it.
    const QRectF weather = tile.button(1);
    // The weather flap's right edge passes the type flap's left at 189 but stays short of the icon
    // at 192.5.
    EXPECT_GT(weather.right(), 189);
    EXPECT_LT(weather.right(), 192.5);
    EXPECT_DOUBLE_EQ(weather.height(), 28.5);
    // Text buttons and stars sit in the bottom line of the 20-point strip.
    const QRectF laps = tile.button(3), equipment = tile.button(4);
    // Laps starts at 9.5 and fits between the strip's bottom at 9.5 and top at 29.5; equipment
    // follows after a 4-point gap.
    EXPECT_DOUBLE_EQ(laps.x(), 9.5);
    EXPECT_GT(laps.y(), 9.5);
    EXPECT_LT(laps.top() + laps.height(), 29.5);
    EXPECT_DOUBLE_EQ(equipment.x(), laps.right() + 4);
    const QRectF stars = tile.read([&] { return tile.renderer.ratingsRect(); });
    // The 16-high stars sit on the strip's bottom at 9.5 and end at 216.5.
    EXPECT_DOUBLE_EQ(stars.right(), 216.5);
    EXPECT_DOUBLE_EQ(stars.y(), 9.5);
    EXPECT_DOUBLE_EQ(stars.height(), 16);
    EXPECT_FALSE(tile.read([&] { return tile.renderer.tagsRect(); }).isEmpty());
}

TEST(CollectionItemMouseTest, SequencesOfMouseEvents)
{
    Tile tile;
    Presses presses;
    tile.renderer.setDelegate(&presses);
    tile.draw();
    const QRectF weather = tile.button(1), type = tile.button(2), laps = tile.button(3);
    const QPointF outside(60, 80); // on the tile, off every button

    // Press and release over the button: one press.
    EXPECT_EQ(tile.mouse(EventType::LeftMouseDown, centre(laps)), laps.adjusted(-2, -2, 2, 2));
    EXPECT_EQ(tile.mouse(EventType::LeftMouseUp, centre(laps)), laps.adjusted(-2, -2, 2, 2));
    EXPECT_EQ(presses.buttons, std::vector<int>{3});

    // Press, drag out and release: nothing; dragging back in does not press again.
    tile.mouse(EventType::LeftMouseDown, centre(type));
    // Leaving the pressed button redraws it; coming back redraws nothing, and the later release
    // reports nothing, so the list stays {3}.
    EXPECT_EQ(tile.mouse(EventType::LeftMouseDragged, outside), type.adjusted(-2, -2, 2, 2));
    EXPECT_TRUE(tile.mouse(EventType::LeftMouseDragged, centre(type)).isEmpty());
    tile.mouse(EventType::LeftMouseUp, centre(type));
    EXPECT_EQ(presses.buttons, std::vector<int>{3});

    // A mouse down off every button presses nothing.
    EXPECT_TRUE(tile.mouse(EventType::LeftMouseDown, outside).isEmpty());
    EXPECT_EQ(tile.read([&] { return tile.renderer.pressedButton(); }), 0);

    // A double click on a button does not reach the router; off the buttons of a selected tile it does.
    tile.mouse(EventType::LeftMouseDown, centre(type), 2, true);
    EXPECT_EQ(tile.renderer.doubleClicks, 0);
    tile.mouse(EventType::LeftMouseDown, outside, 2, false);
    EXPECT_EQ(tile.renderer.doubleClicks, 0);
    tile.mouse(EventType::LeftMouseDown, outside, 2, true);
    EXPECT_EQ(tile.renderer.doubleClicks, 1);
    tile.mouse(EventType::LeftMouseUp, outside, 2, true);

    // Hovering from button 1 to button 2 redraws both; the text buttons have no hover.
    EXPECT_EQ(tile.mouse(EventType::MouseMoved, centre(weather)), weather.adjusted(-2, -2, 2, 2));
    // The highlight moves from weather to type, so both grown rectangles are redrawn as one union.
    EXPECT_EQ(tile.mouse(EventType::MouseMoved, centre(type)),
              weather.adjusted(-2, -2, 2, 2).united(type.adjusted(-2, -2, 2, 2)));
    // Laps takes no hover, so only the type flap losing its highlight is redrawn; moving off every
    // button then redraws nothing.
    EXPECT_EQ(tile.mouse(EventType::MouseMoved, centre(laps)), type.adjusted(-2, -2, 2, 2));
    EXPECT_TRUE(tile.mouse(EventType::MouseMoved, outside).isEmpty());

    // Leaving the tile while a highlighted button is pressed releases it without a press.
    tile.mouse(EventType::MouseMoved, centre(type));
    tile.mouse(EventType::LeftMouseDown, centre(type));
    // Exiting clears pressed and highlighted, so their sum is 0, and the later release reports
    // nothing.
    EXPECT_EQ(tile.mouse(EventType::MouseExited, {}), type.adjusted(-2, -2, 2, 2));
    EXPECT_EQ(tile.read([&] { return tile.renderer.pressedButton() + tile.renderer.highlitButton(); }), 0);
    tile.mouse(EventType::LeftMouseUp, centre(type));
    EXPECT_EQ(presses.buttons, std::vector<int>{3});

    // A point outside the visible bounds changes nothing.
    tile.mouse(EventType::LeftMouseDown, QPointF(1, 1));
    // (1, 1) lies outside the bounds starting at (3, 10), so the press is ignored.
    EXPECT_EQ(tile.read([&] { return tile.renderer.pressedButton(); }), 0);

    // Without a delegate a released button reports to nobody.
    tile.renderer.setDelegate(nullptr);
    tile.mouse(EventType::LeftMouseDown, centre(laps));
    tile.mouse(EventType::LeftMouseUp, centre(laps));
    // Still {3}: with no delegate the release goes unreported.
    EXPECT_EQ(presses.buttons, std::vector<int>{3});
}

TEST(CollectionItemMouseTest, TwoItemsKeepSeparatePressedAndHighlightedButtons)
{
    ProbeTileRenderer renderer;
    const ObjectRef first = std::make_shared<platform::Object>(), second = std::make_shared<platform::Object>();
    renderer.prepareStateStorageForObject(first);
    renderer.prepareStateStorageForObject(second);
    QRectF type, laps;
    for (const ObjectRef& item : {first, second})
        visit(renderer, item, nullptr, false, [&] {
            Image::drawn(kStandardTile.size(), 1.0, [&](QPainter& painter) { renderer.drawRect(painter, kStandardTile); });
            type = renderer.rectOfButton(2);
            laps = renderer.rectOfButton(3);
        });
    // The first item is pressed on laps and the second hovered on its type flap; each keeps only
    // its own.
    visit(renderer, first, nullptr, false, [&] { renderer.mouseDown(mouseEvent(EventType::LeftMouseDown, 1), centre(laps)); });
    visit(renderer, second, nullptr, false, [&] { renderer.mouseMoved(mouseEvent(EventType::MouseMoved, 0), centre(type)); });
    visit(renderer, first, nullptr, false, [&] {
        EXPECT_EQ(renderer.pressedButton(), 3);
        EXPECT_EQ(renderer.highlitButton(), 0);
    });
    visit(renderer, second, nullptr, false, [&] {
        EXPECT_EQ(renderer.pressedButton(), 0);
        EXPECT_EQ(renderer.highlitButton(), 2);
    });
}

TEST(CollectionItemMouseTest, RatingsOnlyOnSelectedTiles)
{
    Tile tile;
    tile.draw(true);
    const QRectF stars = tile.read([&] { return tile.renderer.ratingsRect(); });
    const double w = tile.renderer.ratingStarSize().width();
    ASSERT_FALSE(stars.isEmpty());
    // Star k spans from stars.x + 2 + (w + 1)k and is w wide, so 1.5 steps lands mid second star,
    // rating 2.
    const QPointF inStar2(stars.x() + 2 + (w + 1) * 1.5, stars.center().y());

    tile.mouse(EventType::LeftMouseDown, inStar2, 1, false);
    tile.mouse(EventType::LeftMouseUp, inStar2, 1, false);
    // On an unselected tile a star click sets no rating.
    EXPECT_EQ(tile.renderer.setRatingCalls, 0);

    const struct {
        double x;
        double rating;
    } clicks[] = {{stars.x() + 1, 0}, {stars.x() + 2 + (w + 1) * 4 + 1, 5}, {stars.right() - 0.5, 5},
                  {inStar2.x(), 2}};
    // Left of the first star gives 0, inside the fifth or at the right edge gives 5, and mid
    // second star gives 2; each press redraws the stars and starts a rating drag.
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.x);
        tile.renderer.currentRating = 3;
        EXPECT_EQ(tile.mouse(EventType::LeftMouseDown, QPointF(click.x, stars.center().y()), 1, true), stars);
        EXPECT_EQ(tile.renderer.currentRating, click.rating);
        EXPECT_TRUE(tile.read([&] { return tile.renderer.draggingRatings(); }));
        tile.mouse(EventType::LeftMouseUp, QPointF(click.x, stars.center().y()), 1, true);
    }
    // Dragging across the stars sets the rating; clicking the current one changes nothing.
    tile.renderer.currentRating = 2;
    const int calls = tile.renderer.setRatingCalls;
    // Pressing the star that matches the current rating 2 redraws nothing and calls no setter.
    EXPECT_TRUE(tile.mouse(EventType::LeftMouseDown, inStar2, 1, true).isEmpty());
    EXPECT_EQ(tile.renderer.setRatingCalls, calls);
    // Dragging left of the first star sets 0 and redraws the stars.
    EXPECT_EQ(tile.mouse(EventType::LeftMouseDragged, QPointF(stars.x() + 1, stars.center().y()), 1, true), stars);
    EXPECT_EQ(tile.renderer.currentRating, 0);
    tile.mouse(EventType::LeftMouseUp, inStar2, 1, true);
    tile.mouse(EventType::LeftMouseDragged, QPointF(stars.right() - 1, stars.center().y()), 1, true);
    EXPECT_EQ(tile.renderer.currentRating, 0); // no longer dragging
}

TEST(CollectionItemAnchorTest, AnchorsOfMissingAndFlapButtons)
{
    Tile tile;
    // Clearing the laps text removes button 3.
    tile.renderer.lapsText = QString();
    tile.draw();
    EXPECT_TRUE(tile.button(3).isEmpty());
    const auto missing = tile.read([&] { return tile.renderer.rectForButton(3); });
    EXPECT_TRUE(missing.buttonNotAvailable);
    // A missing button anchors to the border fill: visible bounds (3, 10, 220, 150) less 1 on each
    // side.
    EXPECT_EQ(missing.rect, QRectF(4, 11, 218, 148));
    // Id 0 names no button.
    EXPECT_TRUE(tile.read([&] { return tile.renderer.rectForButton(0).buttonNotAvailable; }));

    const QRectF flap = tile.button(2);
    const auto type = tile.read([&] { return tile.renderer.rectForButton(2); });
    EXPECT_FALSE(type.buttonNotAvailable);
    // The flap anchor grows the flap by 3 across and 2 vertically and reports that growth as the
    // image offset.
    EXPECT_EQ(type.rect, flap.adjusted(-3, -2, 3, 2));
    EXPECT_EQ(type.imageOffset, QSizeF(3, 2));
    EXPECT_FALSE(type.image.isNull());
    const auto equipment = tile.read([&] { return tile.renderer.rectForButton(4); });
    // Text buttons grow by 2 across and 1 vertically, with the same offset.
    EXPECT_EQ(equipment.rect, tile.button(4).adjusted(-2, -1, 2, 1));
    EXPECT_EQ(equipment.imageOffset, QSizeF(2, 1));
}

TEST(CollectionItemBottomLineTest, LowOrNarrowTilesTagsBadgeAndSections)
{
    // 80 points of content or less, or narrower than the stars: no bottom line.
    for (const QRectF rect : {QRectF(0, 0, 226, 108), QRectF(0, 0, 70, 170)}) {
        Tile tile;
        tile.draw(false, rect);
        SCOPED_TRACE(rect.width());
        EXPECT_TRUE(tile.read([&] { return tile.renderer.ratingsRect(); }).isEmpty());
        EXPECT_TRUE(tile.button(3).isEmpty());
        EXPECT_TRUE(tile.read([&] { return tile.renderer.tagsRect(); }).isEmpty());
    }

    // Tags stop once less than 20 points remain; a cut tag narrower than high is left out.
    Tile tags;
    // With no text buttons the tags get the line up to 4 left of the stars.
    tags.renderer.lapsText = tags.renderer.equipmentText = QString();
    for (int i = 0; i < 30; ++i)
        tags.renderer.tagList << QStringLiteral("tag%1").arg(i);
    tags.draw();
    const QRectF drawn = tags.read([&] { return tags.renderer.tagsRect(); });
    const QRectF stars = tags.read([&] { return tags.renderer.ratingsRect(); });
    const double lineRight = stars.x() - 4;
    // Tags end within 2 of that limit and no more than 60 short of it.
    EXPECT_LE(drawn.right(), lineRight + 2);
    EXPECT_GT(drawn.right(), lineRight - 20 - 40); // filled up to the last tag that fits

    ProbeTileRenderer probe;
    probe.badge = QStringLiteral("10");
    Image badge = Image::drawn(QSizeF(226, 170), 1.0, [&](QPainter& painter) {
        // The badge of the standard tile ends at x 221.
        EXPECT_EQ(probe.drawBadge(painter, kStandardTile, {}).right(), 221);
    });
    // With no colour given the badge fills with the red from QZColors.
    EXPECT_LT(distance(pixel(badge, QPointF(214, 157)), QZColors::redColor()), 0.6); // default red
    Image dot = Image::drawn(QSizeF(226, 12), 1.0, [&](QPainter& painter) {
        const QRectF low(0, 0, 226, 12);
        // In a 12-high rectangle the badge becomes 15 × 12 at y 0.
        const QRectF rect = probe.drawBadge(painter, low, {});
        EXPECT_EQ(rect.height(), 12);
        EXPECT_EQ(rect.width(), 15);
        EXPECT_EQ(rect.y(), 0);
    });
    probe.badge = QString();
    // No badge text draws nothing and answers an empty rectangle.
    Image::drawn(QSizeF(50, 50), 1.0, [&](QPainter& painter) { EXPECT_TRUE(probe.drawBadge(painter, {0, 0, 50, 50}, {}).isEmpty()); });

    // A section with a zero sum has no pie.
    const QRectF row(0, 0, 400, 50);
    // Weights 2 and 1 for red and blue: with sum 3 the pie shows red at the probe; with sum 0 the
    // section background shows and drawSectionColorInfoPie answers false.
    const std::vector<std::pair<Color, double>> pie{{Color::calibratedRGB(1, 0, 0), 2}, {Color::calibratedRGB(0, 0, 1), 1}};
    Image withPie = Image::drawn(row.size(), 1.0, [&](QPainter& painter) {
        probe.drawSection(painter, QStringLiteral("June 2026"), QStringLiteral("12 activities"), pie, 3, row, false);
    });
    Image noPie = Image::drawn(row.size(), 1.0, [&](QPainter& painter) {
        probe.drawSection(painter, QStringLiteral("June 2026"), QStringLiteral("12 activities"), pie, 0, row, false);
        EXPECT_FALSE(probe.drawSectionColorInfoPie(painter, pie, 0, row, false));
    });
    EXPECT_LT(distance(pixel(withPie, QPointF(380, 35)), Color::calibratedRGB(1, 0, 0)), 0.1);
    EXPECT_LT(distance(pixel(noPie, QPointF(380, 35)), QZColors::activityCollectionSectionBackground()), 0.1);
}

TEST(CollectionItemDrawingTest, SmallTilesDrawOnlyBackgroundAndBadge)
{
    Tile tile;
    tile.renderer.badge = QStringLiteral("3");
    // A 30 × 30 tile gets no flap, graph or metrics; only background and badge are drawn.
    tile.draw(false, QRectF(0, 0, 30, 30));
    EXPECT_TRUE(tile.button(2).isEmpty());
    EXPECT_TRUE(tile.renderer.graphRect.isEmpty());
    EXPECT_TRUE(tile.renderer.metrics().isEmpty());
}

namespace {

// Distinct colours for the text roles, so that probes tell them apart.
class ColouredProbe : public ProbeTileRenderer {
public:
    using ProbeTileRenderer::ProbeTileRenderer;
    // When true, the flap colour is used as the background, on which metric rows swap text and
    // relief colours.
    bool flapBackground = false;
    // Selected text is red and unselected black, both distinct from the white relief.
    Color foregroundColor(bool selected) const override
    {
        return selected ? Color::calibratedRGB(0.9, 0, 0) : Color::calibratedRGB(0, 0, 0);
    }
    Color foregroundReliefColor(bool) const override { return Color::calibratedRGB(1, 1, 1); }
    bool usesIconFlapColorAsBackground() const override { return flapBackground; }
};

// The colour of the topmost ink in a y-up band (the strongest within 1 point of its top edge):
// text is drawn above its relief, which lies 1 point lower.
QColor topInk(const Image& image, const QRectF& band, const Color& background)
{
    // The threshold starts at 0.6 so antialiased edges are ignored; each stronger hit raises it.
    QColor best;
    double most = 0.6;
    std::optional<double> top;
    // Scans from the band's top edge down in half-point steps and stops 1 point below the first
    // hit row, so the relief 1 point lower is never reached.
    for (double y = band.bottom(); y > band.y() && (!top || y > *top - 1.0); y -= 0.5) {
        for (double x = band.x(); x < band.right(); x += 0.5) {
            const QColor c = pixel(image, QPointF(x, y));
            if (distance(c, background) > most) {
                most = distance(c, background);
                best = c;
                top = top.value_or(y);
            }
        }
    }
    return best;
}

} // namespace

TEST(CollectionItemDrawingTest, SelectedSetsAndReliefSwappedOnDarkBackgrounds)
{
    ColouredProbe probe;
    const ObjectRef item = std::make_shared<platform::Object>();
    probe.prepareStateStorageForObject(item);
    auto draw = [&](bool selected) {
        Image image;
        visit(probe, item, nullptr, selected, [&] {
            image = Image::drawn(kStandardTile.size(), 2.0, [&](QPainter& painter) { probe.drawRect(painter, kStandardTile); });
        });
        return image;
    };
    // A header band near the tile's top and a band over the metric rows below it, in y-up points.
    const QRectF header(12, 138, 60, 15.5), metrics(12, 40, 90, 80);
    const Image normal = draw(false), selected = draw(true);
    const Color background = QZColors::collectionItemBackgroundMain(false);
    const Color selectedBackground = QZColors::collectionItemBackgroundMain(true);
    EXPECT_LT(distance(topInk(normal, header, background), Color::black()), 0.5);
    EXPECT_LT(distance(topInk(selected, header, selectedBackground), Color::calibratedRGB(0.9, 0, 0)), 0.5);
    EXPECT_LT(distance(topInk(selected, metrics, selectedBackground), Color::calibratedRGB(0.9, 0, 0)), 0.5);

    // A dark flap draws its icon in the relief colour; on a dark flap background the
    // metric rows trade text and relief.
    const QPointF iconCentre(204, 136);
    EXPECT_LT(distance(pixel(normal, iconCentre), Color::black()), 0.3);
    // A dark blue flap used as background should turn the icon and the metric text white.
    probe.flapColor = Color::calibratedRGB(0.1, 0.15, 0.4);
    probe.flapBackground = true;
    const Image dark = draw(false);
    EXPECT_LT(distance(pixel(dark, iconCentre), Color::white()), 0.3);
    EXPECT_LT(distance(topInk(dark, metrics, probe.flapColor), Color::white()), 0.5);
}

TEST(CollectionItemDrawingTest, SummaryBoxRowsAndAddMetric)
{
    ProbeTileRenderer probe;
    StatusProperties status;
    // Two entries with formatted values give two rows; row 1 carries the distance text.
    status.insert(kTarvikDataStatusNumberOfActivitiesKey, QVariantMap{{kTarvikDataStatusFormattedValueKey, "12"}});
    status.insert(kTarvikDataStatusTotalDistanceKey, QVariantMap{{kTarvikDataStatusFormattedValueKey, "340 km"}});
    const QZMarkerMetrics rows = probe.setupSummaryMetrics(status);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(QZMarkerMetricTextInfoKey).toString(), QStringLiteral("340 km"));

    // The box hangs from the top of the visible bounds and reaches left beyond the rectangle.
    const Image box = Image::drawn(QSizeF(200, 120), 1.0, [&](QPainter& painter) {
        probe.drawSummaryProperties(painter, status, QRectF(20, 0, 180, 120));
    });
    // Inside the box the scratch-area colour shows; at x 8, left of the rectangle's x 20, it is
    // drawn at y 100, while at x 12 the points at y 40 and 115 stay clear.
    EXPECT_LT(distance(pixel(box, QPointF(150, 105)), QZColors::activityCollectionScratchAreaBackground()), 0.05);
    EXPECT_GT(pixel(box, QPointF(8, 100)).alpha(), 0);
    EXPECT_EQ(pixel(box, QPointF(12, 40)).alpha(), 0);
    EXPECT_EQ(pixel(box, QPointF(12, 115)).alpha(), 0);

    // A metric with no value adds nothing; an unknown name still adds a row, with the symbol "?".
    probe.addMetric(QStringLiteral("distance"), std::nullopt);
    EXPECT_TRUE(probe.metrics().isEmpty());
    probe.addMetric(QStringLiteral("noSuchMetric"), QStringLiteral("7"));
    EXPECT_EQ(probe.metrics().value(0).value(kQZMarkerMetricSymbolInfoKey).toString(), QStringLiteral("?"));
}

// The screenshot: a sheet of probe tiles above a section header with its pie and focus ring.
TEST(CollectionItemScreenshotTest, SheetOfProbeTiles)
{
    const double scale = 2.0;
    // Four 226-wide columns plus 10, and 370 high for the 170 tile row, the 130 band below, the 50
    // section and a 20 margin.
    const QSizeF sheet(4 * 226 + 10, 170 + 130 + 50 + 20);
    // Tiles are kept here after placement until the whole sheet has been drawn.
    std::vector<std::unique_ptr<Tile>> tiles;
    const Image image = Image::drawn(sheet, scale, [&](QPainter& painter) {
        painter.fillRect(QRectF(QPointF(0, 0), sheet), QColor(236, 236, 236));
        auto place = [&](QPointF at, QSizeF size, const std::function<void(Tile&)>& setUp, bool selected = false,
                         bool condensed = false, int mode = 0) {
            auto tile = std::make_unique<Tile>(condensed);
            // Only standard mode-0 tiles get the top label.
            tile->renderer.topLabel = !condensed && mode == 0;
            tile->renderer.setDisplayMode(mode);
            if (setUp)
                setUp(*tile);
            const QRectF rect(QPointF(0, 0), size);
            painter.save();
            painter.translate(at);
            visit(tile->renderer, tile->item, nullptr, selected, [&] { tile->renderer.drawRect(painter, rect); });
            painter.restore();
            tiles.push_back(std::move(tile));
        };
        // In y-up points the full tiles fill the top 170; the next row sits 130 lower and the
        // section at y 10.
        const double top = sheet.height() - 170;
        place({0, top}, {226, 170}, nullptr);
        place({226, top}, {226, 170}, [](Tile& t) { t.renderer.badge = QStringLiteral("10"); }, true);
        place({452, top}, {226, 170}, [](Tile& t) {
            // Drawing first gives the flap a rectangle for hover and press to land on: this tile
            // shows a hovered, pressed type flap.
            t.draw();
            t.mouse(EventType::MouseMoved, t.button(2).center());
            t.mouse(EventType::LeftMouseDown, t.button(2).center());
        });
        place({678, top}, {226, 170}, [](Tile& t) {
            t.draw();
            t.mouse(EventType::MouseMoved, t.button(1).center());
        });
        // Display modes 1 and 2 at reduced heights, then two condensed tiles.
        place({0, top - 130}, {226, 120}, nullptr, false, false, 1);
        place({226, top - 130}, {226, 100}, nullptr, false, false, 2);
        place({452, top - 130}, {130, 110}, [](Tile& t) {
            t.renderer.badge = QStringLiteral("2");
            t.renderer.flapColor = Color::calibratedRGB(0.2, 0.35, 0.7);
        }, false, true);
        place({590, top - 130}, {130, 110}, [](Tile& t) { t.renderer.setUsePrimaryIconFlapInCondensedMode(true); }, true, true);
        ProbeTileRenderer sections;
        sections.drawSection(painter, QStringLiteral("June 2026"), QStringLiteral("12 activities · 340 km"),
                             {{Color::calibratedRGB(0.95, 0.75, 0.2), 5}, {Color::calibratedRGB(0.2, 0.35, 0.7), 3},
                              {Color::calibratedRGB(0.8, 0.2, 0.2), 1}},
                             9, QRectF(0, 10, sheet.width(), 50), true);
    });
    const QString dir = QStringLiteral(TARVIK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ASSERT_TRUE(image.writePng(QDir(dir).filePath(QStringLiteral("views-tiles.png"))));
}

TEST(CollectionItemDrawingTest, SelectionOutlineLabelTabAndCondensedBottomLine)
{
    // Outside the main window (no host) the selection takes the non-main colours.
    Tile tile;
    tile.renderer.topLabel = true;
    const Image plain = tile.draw(false), selected = tile.draw(true);
    // x 1.5 lies outside the visible bounds at x 3, so only the selection outline can colour it.
    EXPECT_EQ(pixel(plain, QPointF(1.5, 80)).alpha(), 0);
    EXPECT_LT(distance(pixel(selected, QPointF(1.5, 80)), QZColors::collectionSelectionGradientStartNonMain()), 0.05);
    // The label tab rises above the tile at its left and is only as wide as its text needs.
    EXPECT_GT(pixel(plain, QPointF(30, 160)).alpha(), 0);
    EXPECT_EQ(pixel(plain, QPointF(200, 160)).alpha(), 0);

    // Condensed tiles draw their stars last, right of the tags.
    Tile condensed(true);
    condensed.renderer.lapsText = condensed.renderer.equipmentText = QString();
    condensed.draw(false, QRectF(0, 0, 200, 120));
    const QRectF stars = condensed.read([&] { return condensed.renderer.ratingsRect(); });
    const QRectF tags = condensed.read([&] { return condensed.renderer.tagsRect(); });
    ASSERT_FALSE(tags.isEmpty());
    // The condensed stars end at 191.5 and start at least 4 past the tags.
    EXPECT_DOUBLE_EQ(stars.right(), 191.5);
    EXPECT_GE(stars.x(), tags.right() + 4);

    // A button or tag cut to its space is left out when that makes it narrower than high.
    Image::drawn(QSizeF(50, 20), 1.0, [&](QPainter& painter) {
        const auto& attributes = tile.renderer.textAttributes(kCollectionItemTextAttributeTag);
        // "hills" cut to 10 wide is narrower than its 16 height, so it is omitted; "mountains" cut
        // to 25 stays, 25 wide.
        EXPECT_TRUE(tile.renderer.drawButtonWithText(painter, QStringLiteral("hills"), attributes, {0, 0, 10, 16}, true,
                                                     false, false)
                        .isEmpty());
        const QRectF cut = tile.renderer.drawButtonWithText(painter, QStringLiteral("mountains"), attributes,
                                                            {0, 0, 25, 16}, true, false, false);
        EXPECT_DOUBLE_EQ(cut.width(), 25);
    });
}
