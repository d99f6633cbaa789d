/*
 * Checks the text point markers: the bubble's size, where its frame and tip land on an anchor,
 * anchor limits, circular anchors, the outline path and the fill in a rendered image. It also
 * covers tag box heights and corner sides, badge, star and post frames, and the collection badge
 * placed on a tile. Small subclasses give each marker settable text, record the tag's gloss clip
 * path or force a circular anchor. The fixture builds markers on a 200 × 120 parent layer under a
 * manual clock. Placement splits a fractional anchor into a whole-point frame and a layer offset,
 * which the tests check with worked positions.
 */
#include "framework/controls/QZBadgeMarker.h"
#include "framework/controls/QZBubbleTextPointMarker.h"
#include "framework/controls/QZCirclePostTextPointMarker.h"
#include "framework/controls/QZCollectionBadgeMarker.h"
#include "framework/controls/QZStarPointMarker.h"
#include "framework/controls/QZTagTextPointMarker.h"

#include "MarkerTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/TextDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using tarvik::test::MarkerTestPreferences;

namespace {

// Returns the settable text as the marker's value, so a test controls what is measured and drawn.
template <typename Base>
class WithText : public Base {
public:
    using Base::Base;
    QString text;
    QString valueText() const override { return text; }
};
using TextBubble = WithText<QZBubbleTextPointMarker>;
using Badge = WithText<QZBadgeMarker>;
using CirclePost = WithText<QZCirclePostTextPointMarker>;

// A tag that keeps the outline it recorded for the gloss.
class Tag : public WithText<QZTagTextPointMarker> {
public:
    using WithText::WithText;
    BezierPath outline;
    // The gloss clip path is the tag's outline, kept here so the test can check its curves.
    void drawGlossyEffectInRect(QPainter&, const QRectF&, const BezierPath& clipPath) override { outline = clipPath; }
};

class CircularBubble : public TextBubble {
public:
    using TextBubble::TextBubble;
    bool usesCircularAnchor() const override { return true; }
};

class QZTextPointMarkersTest : public ::testing::Test {
protected:
    template <typename Marker>
    std::shared_ptr<Marker> make(Layer* parentLayer = nullptr)
    {
        // Uses the fixture's parent layer unless another is given.
        return std::make_shared<Marker>(MarkerTestPreferences::make(), parentLayer ? parentLayer : parent.get(), 0.0);
    }
    // The frame a bubble takes at an anchor.
    QRectF bubbleFrame(QPointF origin, QSizeF dimensions, QRectF limits = {})
    {
        auto bubble = make<TextBubble>();
        bubble->setAnchorOrigin(origin);
        bubble->setAnchorDimensions(dimensions);
        bubble->setAnchorLimits(limits);
        bubble->moveIntoPlaceNotCommittingLocation();
        return bubble->layerFrame();
    }

    ScopedManualClock clock{Date(0.0)};
    LayerRef parent = tarvik::test::parentLayerOfSize(200, 120);
};

} // namespace

TEST_F(QZTextPointMarkersTest, ABubbleWithoutTextMeasures44By45AndSitsOnItsAnchor)
{
    auto bubble = make<TextBubble>();
    // An empty bubble is 44 × 45, including the 11-point margins seen in the later tests.
    EXPECT_EQ(bubble->sizeOfContent(), QSizeF(44, 45));
    EXPECT_EQ(QZBubbleTextPointMarker::bubbleMinimumWidth(), 20.0);

    bubble->setAnchorOrigin(QPointF(100.25, 50));
    bubble->setAnchorDimensions(QSizeF(20, 10));
    bubble->moveIntoPlaceNotCommittingLocation();
    // Whole-point frame; the fraction goes to the tip, which lands on the anchor's top centre.
    EXPECT_EQ(bubble->layerFrame(), QRectF(88, 49, 44, 45));
    EXPECT_DOUBLE_EQ(bubble->layerOffset().x(), 0.25);
    EXPECT_EQ(bubble->anchorLocation(), 0);
    EXPECT_DOUBLE_EQ(bubble->maximumBubbleOffset(), 1.0);
}

TEST_F(QZTextPointMarkersTest, TheApexTakesTheNearerWholePoint)
{
    // Heights 10.3 and 10.1 differ by only 0.2, yet the apex snaps to different whole points, one
    // point apart; the hanging case is mirrored.
    const double above = bubbleFrame(QPointF(0, 50), QSizeF(20, 10.3)).y();
    EXPECT_EQ(above - bubbleFrame(QPointF(0, 50), QSizeF(20, 10.1)).y(), 1.0);
    const double below = bubbleFrame(QPointF(0, 50), QSizeF(20, -10.3)).y();
    EXPECT_EQ(below - bubbleFrame(QPointF(0, 50), QSizeF(20, -10.1)).y(), -1.0);
    // Hanging below: the frame's top minus the margin is the apex.
    EXPECT_EQ(bubbleFrame(QPointF(0, 50), QSizeF(20, -10)), QRectF(-12, 40 - 45 + 11, 44, 45));
}

TEST_F(QZTextPointMarkersTest, AnchorLimitsPullTheApexDown)
{
    const QPointF origin(100, 50);
    const QSizeF above(20, 10), below(20, -10); // apex at 60, or at 40 hanging
    // The apex at 60 is above a limit of 55, so it is pulled down to 55 and the frame y to 44. A
    // limit of 80, or empty limits, leave it at 60 and y 49; a hanging bubble is not moved.
    EXPECT_EQ(bubbleFrame(origin, above, QRectF(0, 0, 400, 55)).y(), 55 - 11);
    EXPECT_EQ(bubbleFrame(origin, above, QRectF(0, 0, 400, 80)).y(), 60 - 11); // the apex is below the limit
    EXPECT_EQ(bubbleFrame(origin, above, QRectF(0, 0, 0, 0)).y(), 60 - 11);
    EXPECT_EQ(bubbleFrame(origin, below, QRectF(0, 0, 400, 20)), bubbleFrame(origin, below));
}

TEST_F(QZTextPointMarkersTest, ACircularAnchorPlacesTheTipInsideThePieSlice)
{
    auto bubble = make<CircularBubble>();
    bubble->setAnchorOrigin(QPointF(100, 50));
    bubble->setAnchorDimensions(QSizeF(0, 90)); // start and end angle
    bubble->setAnchorRadius(30);
    bubble->moveIntoPlaceNotCommittingLocation();
    // The tip lies 20 points out at 45°, the middle of 0–90: x = 100 + 14.14 − 22 ≈ 92.14, so the
    // frame x is 92 with about 0.14 as offset. y uses the whole 14 of 20 × sin 45° ≈ 14.14: 50 +
    // 14 − 11 = 53.
    const double x0 = 100 + std::cos(M_PI / 4) * 20 - 22;
    EXPECT_EQ(bubble->layerFrame().x(), std::trunc(x0));
    EXPECT_NEAR(bubble->layerOffset().x(), x0 - std::trunc(x0), 1e-9);
    EXPECT_EQ(bubble->layerFrame().y(), 50 + 14 - 11);
}

TEST_F(QZTextPointMarkersTest, TheOutlineKeepsItsTipOnTheAnchorWhenTheBodyMoves)
{
    auto bubble = make<TextBubble>();
    bubble->text = QStringLiteral("A rather long value");
    bubble->setAnchorOrigin(QPointF(100, 50));
    bubble->setAnchorDimensions(QSizeF(0, 10));
    bubble->moveIntoPlaceWithAnimation(false);
    // The body rect within the layer, inside the 11-point margins.
    const QRectF r = QRectF(QPointF(), bubble->layerFrame().size()).adjusted(11, 11, -11, -11);
    QPointF reference;
    double tip = 0;
    // For a bubble above its anchor, the path starts at the apex, its lowest point at y 11, and
    // the tip position comes back as a fraction strictly between 0 and 1.
    const BezierPath still = bubble->constructBubbleInRect(r, true, &reference, &tip, 0);
    EXPECT_EQ(still.elements().front().points[0].y(), 11.0); // the apex, at the lowest point (y-up)
    EXPECT_EQ(still.bounds().top(), 11.0);
    EXPECT_GT(tip, 0.0);
    EXPECT_LT(tip, 1.0);

    ASSERT_GT(bubble->maximumBubbleOffset(), 5.0);
    // Moving the body 5 points right shifts the layer, and the apex moves 5 points left in layer
    // coordinates, so on screen it stays over the anchor.
    bubble->offsetLayerFrameAndAdjustTip(5);
    bubble->commitLocationWithAnimation(false);
    EXPECT_EQ(bubble->layer()->position().x(), bubble->layerFrame().x() + 5);
    const BezierPath moved = bubble->constructBubbleInRect(r, true, nullptr, nullptr, 0);
    // The first point is the apex: 5 points further left in the layer, so still on the anchor.
    EXPECT_DOUBLE_EQ(moved.elements().front().points[0].x(), still.elements().front().points[0].x() - 5);

    // A negative height hangs the bubble below, location 1. The apex is then at the top of the
    // body rect and the reference point more than 10 points below it.
    bubble->setAnchorDimensions(QSizeF(0, -10));
    bubble->moveIntoPlaceNotCommittingLocation();
    EXPECT_EQ(bubble->anchorLocation(), 1);
    const BezierPath hanging = bubble->constructBubbleInRect(r, true, &reference, nullptr, 0);
    EXPECT_EQ(hanging.elements().front().points[0].y(), r.y() + r.height()); // the apex on top
    EXPECT_LT(reference.y(), hanging.elements().front().points[0].y() - 10);
}

TEST_F(QZTextPointMarkersTest, ABubbleIsMarkedForUpdateOnlyWhenItsTextChanged)
{
    auto bubble = make<TextBubble>();
    bubble->text = QStringLiteral("12.5 km");
    bubble->moveIntoPlaceWithAnimation(false);
    bubble->layer()->displayIfNeeded();
    EXPECT_EQ(bubble->currentText(), QStringLiteral("12.5 km"));
    // setNeedsUpdateConditionally marks the bubble only when its value text differs from the text
    // last drawn.
    bubble->setNeedsUpdateConditionally();
    EXPECT_FALSE(bubble->needsUpdate());
    bubble->text = QStringLiteral("12.6 km");
    bubble->setNeedsUpdateConditionally();
    EXPECT_TRUE(bubble->needsUpdate());
}

TEST_F(QZTextPointMarkersTest, ARenderedBubbleIsFilledInsideAndClearOutside)
{
    // Renders at scale 1 and 2 to check the same points in both pixel densities.
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        LayerRef root = Layer::make();
        root->setBounds(QRectF(0, 0, 120, 100));
        root->setContentsScale(scale);
        auto bubble = make<TextBubble>(root.get());
        bubble->text = QStringLiteral("88");
        bubble->setAnchorOrigin(QPointF(60, 20));
        bubble->setAnchorDimensions(QSizeF(0, 0));
        bubble->moveIntoPlaceWithAnimation(false);
        const QImage image = LayerRenderer::renderToImage(*root, root->bounds().size(), scale);
        // The body: above the 11-point tip, between the text's left edge and the body's side.
        const QRectF frame = bubble->layerFrame();
        // The body's lower edge is the frame's y plus the 11-point margin and the 11-point tip.
        const double bodyBottom = frame.y() + 11 + 11;
        const QPointF insideBody(frame.x() + 11 + 3, bodyBottom + 3);
        // Three points into the body the fill is exactly 0.95 white.
        EXPECT_EQ(tarvik::test::pixelAt(image, scale, insideBody).rgba(), Color::calibratedWhite(0.95).toQColor().rgba());
        // Six points beside the apex and beside the body, beyond the shadow's reach.
        EXPECT_EQ(tarvik::test::pixelAt(image, scale, QPointF(60 - 6 - 6, 21)).alpha(), 0);
        EXPECT_EQ(tarvik::test::pixelAt(image, scale, QPointF(frame.x() + 11 - 1 - 6, bodyBottom + 8)).alpha(), 0);
    }
}

TEST_F(QZTextPointMarkersTest, TagBoxesAreOfEvenHeightAndPointTheirWay)
{
    auto tag = make<Tag>();
    // The anchor point is the middle of the right edge. With no text the size is 12 + 5 + 5 + 4 +
    // 1 = 27 wide and 10 + 12 + 2 = 24 tall.
    EXPECT_EQ(tag->layerAnchorPoint(), QPointF(1, 0.5));
    EXPECT_EQ(tag->sizeOfContent(), QSizeF(12 + 5 + 5 + 4 + 1, 10 + 12 + 2)); // no text: a 1 × 10 box

    // Text of odd height gets a box one point taller, the text centred in it.
    bool sawOdd = false, sawEven = false;
    // Steps the font size until both an odd and an even box height have been seen. For example,
    // text 14.3 high rounds up to 15, which is odd, so the box is 16, the height 30 and the text
    // offset (16 − 14.3) / 2 = 0.85.
    for (double size = 8; size <= 20 && !(sawOdd && sawEven); size += 0.5) {
        tag->setTextAttributes(MarkerTestPreferences::attributes(size, Color::black()));
        tag->text = QStringLiteral("Lap 3");
        const QSizeF measured = textBoundingRect(tag->text, QSizeF(), UsesLineFragmentOrigin, *tag->textAttributes()).size();
        const double box = std::ceil(measured.height());
        const bool odd = std::fmod(box, 2.0) == 1.0;
        (odd ? sawOdd : sawEven) = true;
        EXPECT_EQ(tag->measureSizeWithValueText(tag->text).height(), box + (odd ? 1 : 0) + 12 + 2);
        EXPECT_DOUBLE_EQ(tag->textOffset().y(), (box + (odd ? 1 : 0) - measured.height()) / 2);
    }
    EXPECT_TRUE(sawOdd && sawEven);

    // Round corners on the left and the point on the right, mirrored for location 2.
    for (int location : {0, 2}) {
        SCOPED_TRACE(location);
        tag->setAnchorLocation(location);
        tag->moveIntoPlaceWithAnimation(false);
        // Both the marker and its layer are marked dirty so displayIfNeeded redraws and records a
        // fresh outline for the new location.
        tag->setNeedsUpdate();
        tag->layer()->setNeedsDisplay();
        tag->layer()->displayIfNeeded();
        const QRectF bounds = tag->outline.bounds();
        int curves = 0;
        for (const BezierPath::Element& e : tag->outline.elements()) {
            if (e.type != BezierPath::ElementType::CurveTo)
                continue;
            ++curves;
            // Each curve ends on the left half for location 0 and on the right half for location
            // 2.
            EXPECT_EQ(e.points[2].x() > bounds.center().x(), location == 2);
        }
        EXPECT_GT(curves, 0);
    }
}

TEST_F(QZTextPointMarkersTest, BadgesStarsAndPosts)
{
    // A badge without text measures a 1 × 10 box and draws nothing.
    auto empty = make<Badge>();
    // An empty badge is 29 × 27 and its bitmap has no pixel with any alpha.
    EXPECT_EQ(empty->sizeOfContent(), QSizeF(29, 27));
    empty->moveIntoPlaceWithAnimation(false);
    empty->layer()->displayIfNeeded();
    const QImage blank = empty->layer()->contents().bitmap();
    ASSERT_FALSE(blank.isNull());
    bool anyInk = false;
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            anyInk = anyInk || qAlpha(blank.pixel(x, y)) != 0;
    EXPECT_FALSE(anyInk);

    auto badge = make<Badge>();
    badge->text = QStringLiteral("3");
    badge->moveIntoPlaceWithAnimation(false);
    badge->layer()->displayIfNeeded();
    // Left of the text, half way up: the red face.
    const Image& drawn = badge->layer()->contents();
    // Eleven points in from the left at mid height, the face is strongly red with almost no green.
    const QColor face = tarvik::test::pixelAt(drawn, QPointF(11, drawn.size().height() / 2));
    EXPECT_GT(face.red(), 150);
    EXPECT_LT(face.green(), 30);

    auto star = make<QZStarPointMarker>();
    EXPECT_EQ(star->type(), QZMarkerTypeAttention);
    star->moveIntoPlaceNotCommittingLocation();
    // A star is 38 × 38 and centred on the anchor origin.
    EXPECT_EQ(star->layerFrame(), QRectF(-19, -19, 38, 38));

    auto post = make<CirclePost>();
    post->moveIntoPlaceNotCommittingLocation();
    // An empty post's frame is 24 × 44 with its top left at (−12, −11).
    EXPECT_EQ(post->layerFrame(), QRectF(-12, -11, 24, 44)); // a 2 × 2 text box on a 20-point post
}

TEST_F(QZTextPointMarkersTest, ACollectionBadgeOverhangsItsTileAndRedrawsOnlyForNewText)
{
    LayerRef tile = Layer::make();
    tile->setBounds(QRectF(0, 0, 100, 80));
    auto badge = make<QZCollectionBadgeMarker>(tile.get());
    const QString text = QStringLiteral("12");
    badge->setBadgeText(text);
    badge->moveIntoPlaceWithAnimation(false);
    const QRectF frame = badge->layerFrame();
    // The badge overhangs the tile by 2 points left and below: its top is 80 − h + 2, so its
    // bottom edge is at 82.
    EXPECT_EQ(frame.topLeft(), QPointF(-2, 80 - frame.height() + 2));
    EXPECT_FALSE(badge->needsUpdate());
    // Setting the same text does not mark the badge; new text does.
    badge->setBadgeText(text);
    EXPECT_FALSE(badge->needsUpdate());
    badge->setBadgeText(QStringLiteral("13"));
    EXPECT_TRUE(badge->needsUpdate());

    // Without a parent layer the tile height counts as 0, so the top is 2 − h.
    badge->setParentLayer(nullptr);
    badge->moveIntoPlaceNotCommittingLocation();
    EXPECT_EQ(badge->layerFrame().topLeft(), QPointF(-2, 2 - badge->layerFrame().height()));
}
