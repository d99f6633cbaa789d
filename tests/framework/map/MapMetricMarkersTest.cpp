/*
 * Checks the metric bubble markers that stand beside a map track: where a plain bubble stands and
 * how its transforms scale, the spring tying a dragable bubble to its point, dragging and tearing
 * off, the paging variant's selector, collapsing selection bubbles, and the embedded layer marker.
 * The fixture fills the row delegate with two lines for represented object 1. metricMarker builds
 * any bubble type at a track point with its previous point and hands it that delegate. inkOfMarker
 * renders the scene and counts the pixels inside one marker's frame. Tests call
 * moveIntoPlaceWithAnimation(false) before reading layer geometry and use elapse() to run
 * animations forward.
 */
#include "framework/map/QZMapDragableMultilineMetricMarker.h"
#include "framework/map/QZMapEmbeddedLayerMarker.h"
#include "framework/map/QZMapMarkerSpring.h"
#include "framework/map/QZMapPagingMultilineMetricMarker.h"
#include "framework/map/QZMapPointHoverMultilineMetricMarker.h"
#include "platform/graphics/Animation.h"
#include "framework/map/QZMapSelectionMultilineMetricMarker.h"

#include "MapMarkerFixture.h"

#include <QPainter>

using tarvik::test::coordinateAt;
using tarvik::test::MapMetricRows;
using tarvik::test::transformNear;

namespace {

class MapMetricMarkersTest : public tarvik::test::MapMarkerFixture {
protected:
    // Row table shared by every bubble made through metricMarker; being a fixture member, it lives
    // as long as any marker a test makes.
    MapMetricRows rows;

    void SetUp() override
    {
        // Key 1 matches the setRepresentedObject(1) in metricMarker, so every bubble asks for and
        // draws these two lines.
        rows.rows[1] = {MapMetricRows::row(QStringLiteral("12.4 km")), MapMetricRows::row(QStringLiteral("1:02:33"))};
    }
    template <class Marker>
    std::shared_ptr<Marker> metricMarker(QPointF at, QPointF from)
    {
        std::shared_ptr<Marker> marker;
        // Chosen at compile time: a type whose constructor also takes a trailing double gets
        // 140.0, any other type uses the five-argument form. The extents are null in both forms.
        if constexpr (std::is_constructible_v<Marker, Ref<QZMapCoordinate>, Ref<QZMapCoordinate>, Ref<QZMapExtents>,
                                              std::shared_ptr<QZMapPreferences>, platform::Layer*, double>)
            marker = std::make_shared<Marker>(coordinateAt(at.x(), at.y()), coordinateAt(from.x(), from.y()), nullptr,
                                              preferences, parent.get(), 140.0);
        else
            marker = std::make_shared<Marker>(coordinateAt(at.x(), at.y()), coordinateAt(from.x(), from.y()), nullptr,
                                              preferences, parent.get());
        marker->setDelegate(&rows);
        marker->setRepresentedObject(1);
        return marker;
    }
    // The inked pixels of a marker's frame, and how many of them are not grey.
    std::pair<int, int> inkOfMarker(const QZMarker& marker) const
    {
        // Renders the whole parent scene and then scans only the pixels inside the marker's
        // transformed frame.
        const QImage image = render();
        const QRectF frame = marker.transformedLayerFrame();
        int ink = 0, coloured = 0;
        // Edges are truncated to whole pixels, with the bottom and right edges excluded, and each
        // pixel is sampled at its centre (x + 0.5).
        for (int y = int(frame.top()); y < int(frame.bottom()); ++y)
            for (int x = int(frame.left()); x < int(frame.right()); ++x) {
                const QColor c = tarvik::test::pixelAtPoint(image, QPointF(x + 0.5, y + 0.5));
                // Any pixel that is not pure white counts as ink, including grey and black.
                ink += c != QColor(Qt::white) ? 1 : 0;
                // A pixel counts as coloured only when its three channels differ, so a bubble
                // drawn through a grayscale filter scores 0.
                coloured += c.red() != c.green() || c.green() != c.blue() ? 1 : 0;
            }
        return {ink, coloured};
    }
};

// Answers a fixed content size and fills what it is asked to draw.
class FixedContent : public QZMapEmbeddedLayerMarkerDelegate {
public:
    // Returned as the content size. The tests set zero, flat or negative sizes to check that the
    // marker refuses them.
    QSizeF size;
    // Last rectangle the marker asked to have drawn, kept so a test can compare it.
    QRectF drawnRect;
    QSizeF embeddedLayerMarkerNeedsContentSizeForRepresentedObject(QZMapEmbeddedLayerMarker&, const QVariant&) override
    {
        return size;
    }
    void embeddedLayerMarkerNeedsContentDrawnInRect(QZMapEmbeddedLayerMarker&, QPainter& painter,
                                                    const QRectF& rect) override
    {
        drawnRect = rect;
        painter.fillRect(rect, Qt::red);
    }
};

} // namespace

TEST_F(MapMetricMarkersTest, TheBubbleGrowsAwayFromTheTrackFromItsSidePoint)
{
    struct Case {
        QPointF previous;
        int orientation;
        bool invert;
        QPointF side, anchor;
    };
    // The track point is (100, 100); the bubble stands 20 points across the track.
    const Case cases[] = {
        {{80, 100}, 0, false, {100, 120}, {0.5, 0.0}},  // travel right, left side: straight above
        {{80, 100}, 1, false, {100, 80}, {0.5, 1.0}},   // right side: straight below, grows down
        {{80, 100}, 1, true, {100, 120}, {0.5, 0.0}},   // inverted: back above
        {{100, 120}, 0, false, {120, 100}, {0.0, 0.5}}, // travel down: straight right, grows right
        {{100, 80}, 0, false, {80, 100}, {1.0, 0.5}},   // travel up: straight left, grows left
        {{80, 80}, 0, false, {85.857864, 114.142136}, {1.0, 0.0}}, // diagonal: up and left
        {{100, 100}, 0, false, {100, 100}, {0.5, 0.5}}, // no direction: centred on the point
    };
    // The orientation preference is set before each marker is built, so the new marker sees it.
    for (const Case& c : cases) {
        preferences->setTrackDecorationOrientation(c.orientation);
        auto marker = metricMarker<QZMapMultilineMetricMarker>({100, 100}, c.previous);
        marker->setInvertTrackOrientation(c.invert);
        marker->moveIntoPlaceWithAnimation(false);
        // Diagonal case: travel (1, 1)/√2, and 20 points to its left is (100 − 14.142, 100 +
        // 14.142), giving the side point listed above.
        EXPECT_EQ(marker->layer()->anchorPoint(), c.anchor) << c.previous.x() << "," << c.previous.y();
        // The layer's position is rounded to whole points, so 85.857864 becomes 86 and 114.142136
        // becomes 114.
        EXPECT_EQ(marker->layer()->position(), QPointF(std::round(c.side.x()), std::round(c.side.y())));
        const QSizeF size = marker->layer()->bounds().size();
        // With a whole-point position and an anchor of 0 or 0.5 or 1, even sizes keep every edge
        // on a whole point.
        EXPECT_EQ(std::fmod(size.width(), 2.0), 0.0);
        EXPECT_EQ(std::fmod(size.height(), 2.0), 0.0);
        EXPECT_GE(size.width(), marker->sizeOfContent().width());
    }
}

TEST_F(MapMetricMarkersTest, TransformsScaleAboutTheCornerFacingTheTrack)
{
    auto marker = metricMarker<QZMapMultilineMetricMarker>({100, 100}, {100, 120}); // anchor (0, 0.5)
    marker->moveIntoPlaceWithAnimation(false);
    // Built as a translation followed by a scale, so a point maps to 0.65·p − (9.75, 0): the
    // active −15 shift shrunk by the same 0.65.
    QTransform inactive;
    inactive.translate(-15 * 0.65, 0);
    inactive.scale(0.65, 0.65);
    // The marker was never activated, so its layer holds the inactive transform.
    EXPECT_TRUE(transformNear(marker->layer()->transform(), inactive)); // resting, not active
    EXPECT_TRUE(transformNear(marker->activeTransform(), QTransform::fromTranslate(-15, 0)));
    // 0.7475 is 1.15 times the resting scale of 0.65.
    EXPECT_NEAR(marker->revealOverdriveTransform().m11(), 0.7475, 1e-12);
    // A plain bubble has no underdrive; selection and hover bubbles below return non-identity
    // ones.
    EXPECT_TRUE(marker->underdriveTransform().isIdentity());
}

TEST_F(MapMetricMarkersTest, PlainBubblesTieASpringToTheirPointSelectionAndHoverBubblesNone)
{
    auto marker = metricMarker<QZMapDragableMultilineMetricMarker>({100, 100}, {80, 100});
    QZMapMarkerSpring* spring = marker->spring();
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->targetMarker(), marker.get());
    EXPECT_EQ(spring->layer()->superlayer(), parent.get());
    // The spring's z position, checked with the spring's layer placed in the marker's parent
    // layer.
    EXPECT_EQ(spring->layerZPosition(), 105);
    // A redrawn spring fades into its new shape in 0.1 s.
    const auto fade = std::dynamic_pointer_cast<platform::ContentsFadeTransition>(
        spring->layer()->actions().value(platform::Layer::kContentsKey));
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.1);
    EXPECT_EQ(fade->timingFunction(), platform::TimingFunction::easeInEaseOut());
    marker->moveIntoPlaceWithAnimation(false);
    // From the point (100, 100) up to the bubble's origin (100, 120), with a margin of 6.
    EXPECT_EQ(spring->layerFrame(), QRectF(94, 94, 12, 32));

    EXPECT_EQ(metricMarker<QZMapSelectionMultilineMetricMarker>({100, 100}, {80, 100})->spring(), nullptr);
    EXPECT_EQ(metricMarker<QZMapPointHoverMultilineMetricMarker>({100, 100}, {80, 100})->spring(), nullptr);

    // A bubble gone leaves no spring behind.
    const std::weak_ptr<platform::Layer> springLayer = spring->layer();
    marker.reset();
    // Passes if the spring layer was destroyed or was only taken out of its superlayer.
    EXPECT_TRUE(springLayer.expired() || springLayer.lock()->superlayer() == nullptr);
}

TEST_F(MapMetricMarkersTest, DraggingLagsWithinSixtyPointsAndTearsTheBubbleOffBeyond)
{
    auto marker = metricMarker<QZMapDragableMultilineMetricMarker>({100, 100}, {80, 100});
    marker->setTintColor(platform::Color::calibratedRGB(0.9, 0.3, 0.2));
    marker->moveIntoPlaceWithAnimation(false);
    // The tint gives the resting bubble more than 200 non-grey pixels, the baseline for the grey
    // check after tearing off.
    EXPECT_GT(inkOfMarker(*marker).second, 200); // in colour at rest
    const QPointF origin = marker->layer()->position();
    const QPointF press(110, 130);
    marker->respondToClickOrTapAtPoint(press);

    marker->respondToDragToPoint(press + QPointF(59, 0));
    // At 59 points the bubble follows the pointer only about a quarter of the way, between 14 and
    // 15 points.
    const double lag = QLineF(origin, marker->layer()->position()).length();
    EXPECT_GT(lag, 14.0);
    EXPECT_LE(lag, 15.0); // less than 15 before rounding to whole points
    EXPECT_FALSE(marker->didTearOff());
    EXPECT_TRUE(marker->layer()->filters().empty());

    // At 60 points the bubble tears off and jumps the full distance, is greyed, drops to 0.8
    // opacity and hides its spring.
    marker->respondToDragToPoint(press + QPointF(60, 0));
    EXPECT_TRUE(marker->didTearOff());
    EXPECT_EQ(marker->layer()->position(), origin + QPointF(60, 0));
    ASSERT_EQ(marker->layer()->filters().size(), 1u);
    EXPECT_EQ(marker->layer()->filters()[0].name, QStringLiteral("grayscaleFilter"));
    EXPECT_EQ(marker->layer()->filters()[0].inputSaturation, 0.0);
    EXPECT_DOUBLE_EQ(marker->layer()->opacity(), 0.8);
    EXPECT_DOUBLE_EQ(marker->spring()->layer()->opacity(), 0.0);
    // Just past 0.08 s, the presented position must already have reached the torn-off place.
    elapse(0.08 + 1e-3);
    EXPECT_EQ(marker->layer()->presentation().position, origin + QPointF(60, 0)); // jumped within 0.08 s
    // More time for the filter to show in the render before the pixels are counted.
    elapse(0.4);
    const auto [ink, coloured] = inkOfMarker(*marker);
    EXPECT_GT(ink, 200);
    EXPECT_EQ(coloured, 0); // drawn grey

    // Dropped far away it stays; brought back it snaps to its place in full colour.
    EXPECT_TRUE(marker->respondToClickOrTapEndAtPoint(press + QPointF(60, 0)));
    EXPECT_EQ(marker->layer()->position(), origin + QPointF(60, 0));
    marker->respondToDragToPoint(press + QPointF(5, 0));
    EXPECT_FALSE(marker->didTearOff());
    EXPECT_TRUE(marker->layer()->filters().empty());
    EXPECT_DOUBLE_EQ(marker->layer()->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(marker->spring()->layer()->opacity(), 1.0);
    // A release only 5 points from the press counts as a click, so false, and the bubble returns
    // to its origin.
    EXPECT_FALSE(marker->respondToClickOrTapEndAtPoint(press + QPointF(5, 0)));
    EXPECT_EQ(marker->layer()->position(), origin);
}

TEST_F(MapMetricMarkersTest, AReleaseCountsAsADragOnlyBeyondEightPoints)
{
    auto marker = metricMarker<QZMapDragableMultilineMetricMarker>({100, 100}, {80, 100});
    marker->moveIntoPlaceWithAnimation(false);
    const QPointF press(110, 130);
    struct Case {
        QPointF release;
        bool dragged;
    };
    // The limit is strict: 8 points of travel is still a click, 9 points is a drag. Each case
    // starts with a fresh press.
    for (const Case& c : {Case{press, false}, Case{press + QPointF(8, 0), false}, Case{press + QPointF(0, -9), true}}) {
        marker->respondToClickOrTapAtPoint(press);
        EXPECT_EQ(marker->respondToClickOrTapEndAtPoint(c.release), c.dragged) << c.release.x() << "," << c.release.y();
    }
}

TEST_F(MapMetricMarkersTest, PagingShowsItsSelectorFromTwoPagesAndTheArrowsWrapRound)
{
    auto marker = metricMarker<QZMapPagingMultilineMetricMarker>({100, 100}, {80, 100});
    // The largest qint64 stands for no page highlighted.
    EXPECT_EQ(marker->highlightPageIndex(), std::numeric_limits<qint64>::max());
    marker->setHeading(QStringLiteral("Lap 2"));
    marker->setMaxPages(1);
    const double metricsHeight = metricMarker<QZMapMultilineMetricMarker>({100, 100}, {80, 100})->sizeOfContent().height();
    // With one page there is no selector, so the content is just the metric rows plus the heading.
    EXPECT_EQ(marker->sizeOfPaging(), QSizeF(0, 0));
    EXPECT_EQ(marker->sizeOfContent().height(), metricsHeight + marker->sizeOfHeading().height());
    EXPECT_EQ(marker->pagingSize(), QSizeF(0, 0));

    marker->setMaxPages(5);
    marker->setCurrentPageIndex(1);
    marker->setPagingFormatString(QString());
    // An empty format string falls back to "index/count", with the page index shown counting from
    // one.
    EXPECT_EQ(marker->pagingText(), QStringLiteral("2/5"));
    marker->setPagingFormatString(QStringLiteral("Page %ld of %ld (%s)"));
    // Each %ld is filled in order with page and count, and %s is left as written.
    EXPECT_EQ(marker->pagingText(), QStringLiteral("Page 2 of 5 (%s)"));

    marker->setPagingFormatString(QStringLiteral("%ld/%ld"));
    marker->setMaxPages(3);
    marker->setCurrentPageIndex(0);
    // Marks the marker for a new layout so the new page count and format are measured before it is
    // placed.
    marker->setNeedsUpdate();
    marker->activate(); // full size, so the strip lies where it is drawn
    marker->moveIntoPlaceWithAnimation(false);
    ASSERT_GT(marker->pagingSize().height(), 0.0);
    // Rebuilds the paging strip the way the marker lays it out: the frame inset by 11, then 4 on
    // each side, with the strip ending a heading height short of the box's far edge.
    const QRectF box = marker->transformedLayerFrame().adjusted(11, 11, -11, -11);
    const QRectF strip(box.x() + 4, box.y() + box.height() - marker->headingSize().height() - marker->pagingSize().height(),
                       box.width() - 8, marker->pagingSize().height());
    QRectF left, right;
    QZMapPagingMultilineMetricMarker::arrowRectsForPagingRect(strip, &left, &right);

    marker->respondToMoveToPoint(left.center());
    EXPECT_TRUE(marker->leftArrowHighlit());
    EXPECT_FALSE(marker->rightArrowHighlit());
    marker->respondToClickOrTapAtPoint(left.center());
    EXPECT_TRUE(marker->respondToClickOrTapEndAtPoint(left.center()));
    // Left from the first page wraps round: index 0 becomes 2 of 3. The right arrow below wraps
    // from 2 back to 0.
    EXPECT_EQ(marker->currentPageIndex(), 2); // page 1 of 3 goes to page 3

    marker->respondToMoveToPoint(right.center());
    EXPECT_TRUE(marker->rightArrowHighlit());
    marker->respondToClickOrTapAtPoint(right.center());
    EXPECT_TRUE(marker->respondToClickOrTapEndAtPoint(right.center()));
    EXPECT_EQ(marker->currentPageIndex(), 0);

    marker->respondToMoveToPoint(strip.center());
    EXPECT_FALSE(marker->leftArrowHighlit() || marker->rightArrowHighlit());
    marker->respondToClickOrTapAtPoint(strip.center());
    // A click between the arrows is not handled and leaves the page unchanged.
    EXPECT_FALSE(marker->respondToClickOrTapEndAtPoint(strip.center()));
    EXPECT_EQ(marker->currentPageIndex(), 0);
}

TEST_F(MapMetricMarkersTest, SelectionBubblesCollapseToATwentyPointBodyAndRememberIt)
{
    // The preference is read when the marker is built, so the bubble starts collapsed.
    preferences->setCollapseSelectionMetricMarker(true);
    auto marker = metricMarker<QZMapSelectionMultilineMetricMarker>({100, 100}, {100, 120}); // anchor (0, 0.5)
    EXPECT_TRUE(marker->collapsed());
    EXPECT_TRUE(marker->supportsCollapse());
    EXPECT_EQ(marker->layerZPosition(), 157);
    EXPECT_EQ(marker->distanceFromTrack(), 16);
    // Lays the frame out for 60 × 40 content so the collapsed scale has a size to work from.
    marker->positionLayerFrameWithContentSize(QSizeF(60, 40));
    EXPECT_DOUBLE_EQ(marker->collapsedScale(), 20.0 / 38.0);
    EXPECT_DOUBLE_EQ(marker->inactiveTransform().m11(), 20.0 / 38.0);
    // The underdrive sits 0.05 below the collapsed scale.
    EXPECT_DOUBLE_EQ(marker->underdriveTransform().m11(), 20.0 / 38.0 - 0.05);
    EXPECT_TRUE(transformNear(marker->currentTransform(), marker->inactiveTransform()));

    // Expanding writes the new state back into the shared preference and activates the bubble.
    marker->toggle();
    EXPECT_FALSE(marker->collapsed());
    EXPECT_FALSE(preferences->collapseSelectionMetricMarker());
    EXPECT_TRUE(marker->isActive());
    // Two steps of 0.2 s let the transform animation finish before the layer is compared.
    elapse(0.2);
    elapse(0.2);
    EXPECT_TRUE(transformNear(marker->layer()->transform(), marker->activeTransform()));

    marker->toggle();
    EXPECT_TRUE(marker->collapsed());
    EXPECT_TRUE(preferences->collapseSelectionMetricMarker());
    elapse(0.2);
    elapse(0.2);
    EXPECT_TRUE(transformNear(marker->layer()->transform(), marker->inactiveTransform()));

    auto hover = metricMarker<QZMapPointHoverMultilineMetricMarker>({100, 100}, {100, 120});
    EXPECT_EQ(hover->layerZPosition(), 160);
    EXPECT_FALSE(hover->collapsed());
    EXPECT_FALSE(hover->supportsCollapse());
    // Hover bubbles do not support collapse, so toggle changes neither the bubble nor the
    // preference.
    hover->toggle();
    EXPECT_FALSE(hover->collapsed());
    EXPECT_TRUE(preferences->collapseSelectionMetricMarker());
    // A hover bubble does not shrink at rest, so its inactive and active transforms match.
    EXPECT_TRUE(transformNear(hover->inactiveTransform(), hover->activeTransform()));
    EXPECT_DOUBLE_EQ(hover->underdriveTransform().m11(), 0.65);
}

TEST_F(MapMetricMarkersTest, TheEmbeddedMarkerStandsFortyPointsRightOfTheTrackAndNeedsASize)
{
    FixedContent content;
    auto marker = std::make_shared<QZMapEmbeddedLayerMarker>(coordinateAt(100, 100), coordinateAt(80, 100),
                                                             preferences, parent.get());
    EXPECT_EQ(marker->layerZPosition(), 155);
    marker->moveIntoPlaceWithAnimation(false);
    // Without a delegate there is no content size, so no frame is laid out.
    EXPECT_FALSE(marker->hasFrame()); // no delegate

    marker->setDelegate(&content);
    // Zero, flat and negative sizes all count as empty. Each needs setNeedsUpdate so the size is
    // asked for again.
    for (QSizeF empty : {QSizeF(0, 0), QSizeF(30, 0), QSizeF(-5, 10)}) {
        content.size = empty;
        marker->setNeedsUpdate();
        EXPECT_EQ(marker->sizeOfContent(), QSizeF(0, 0));
        marker->moveIntoPlaceWithAnimation(false);
        EXPECT_FALSE(marker->hasFrame());
    }

    content.size = QSizeF(30, 20);
    marker->setNeedsUpdate();
    marker->moveIntoPlaceWithAnimation(false);
    // 30 + 2 × 11 + 8 by 20 + 2 × 11 + 4, centred on (100, 60): 40 points right of travel.
    EXPECT_EQ(marker->layerFrame(), QRectF(70, 37, 60, 46));
    // Forces a draw so the delegate callback runs and records its rectangle.
    marker->layer()->displayIfNeeded();
    // The drawn rectangle has exactly the requested 30 × 20 size, starting 15.5 and 13.5 points
    // inside the layer.
    EXPECT_EQ(content.drawnRect, QRectF(11.5 + 4, 11.5 + 2, 38 - 8, 24 - 4));
}
