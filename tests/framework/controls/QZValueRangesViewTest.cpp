/*
 * Checks how the value-ranges controller lays out, invalidates and draws a range bar, using the
 * RangeBarTest fixture's bar, ranges and owner. The cases cover the side each marker sits on,
 * divider geometry and highlighting, auxiliary markers, which layers an edit redraws, overlap
 * avoidance, fading in, the two sizes, degenerate scales, tints and fills. Local helpers draw a
 * layer through its delegate into an image the way the host does, and clear pending redraws so
 * that later needsDisplay checks see only new invalidations.
 */
#include "ValueRangeTestSupport.h"

#include "platform/graphics/Image.h"

#include <QPainter>

using namespace platform;
using namespace tarvik::test;

namespace {

// True only when all four components are finite; degenerate scales must never leave a NaN or
// infinite frame on a visible divider or marker.
bool isFinite(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) && std::isfinite(rect.height());
}

// Draws a layer of the bar the way the host does, into an image.
QImage drawnLayer(Layer& layer)
{
    // Growing the size to at least 1 by 1 lets an empty layer still yield an image instead of a
    // null one.
    const QSizeF size = layer.bounds().size().expandedTo(QSizeF(1, 1));
    // Draws at scale 1.0 through the layer's own delegate, so the result is what the host would
    // display.
    return Image::drawn(size, 1.0, [&](QPainter& painter) { layer.delegate()->drawLayer(layer, painter); }).bitmap();
}

// Clears the pending redraw of the overlay and of every marker layer, so a following needsDisplay
// check reports only what a later change invalidated.
void displayAll(QZValueRangesViewController& controller)
{
    controller.rangesLayerOverlay()->displayIfNeeded();
    for (const auto& marker : controller.valueMarkers())
        marker->layer()->displayIfNeeded();
}

} // namespace

using QZValueRangesViewTest = RangeBarTest;

TEST_F(QZValueRangesViewTest, MarkersAlternateAndTheOpenEndGetsNeitherDividerNorMarker)
{
    // Three bounded ranges and an open last one give three boundaries, each with one divider and
    // one marker.
    setRanges({0, 10, 20, kOpen});
    const auto& markers = controller().valueMarkers();
    ASSERT_EQ(markers.size(), 3);
    ASSERT_EQ(controller().dividers().size(), 3);
    const QRectF content = controller().contentRect();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(markers[i]->range(), ranges[i]);
        // With the default attachment the markers alternate above, below, above, so only the
        // second one is below.
        EXPECT_EQ(markers[i]->bottom(), i == 1) << i;
        // Above: the bubble stands on the bar's top edge; below: it hangs from its lower edge.
        const QRectF frame = markers[i]->layerFrame();
        if (markers[i]->bottom())
            EXPECT_DOUBLE_EQ(frame.y() + frame.height() - markers[i]->margin(), content.y());
        else
            EXPECT_DOUBLE_EQ(frame.y() + markers[i]->margin(), content.y() + content.height());
        // Each divider is paired with the marker of the same boundary.
        EXPECT_EQ(controller().dividers()[i]->marker(), markers[i]);
    }
    // The open range has no boundary of its own, so neither lookup finds anything for it.
    EXPECT_EQ(controller().markerForRange(ranges[3].get()), nullptr);
    EXPECT_EQ(controller().dividerForRange(ranges[3].get()), nullptr);
    // The ends of the scale are fixed; its neighbours are linked.
    EXPECT_TRUE(controller().dividers()[0]->isFixed());
    EXPECT_FALSE(controller().dividers()[1]->isFixed());
    EXPECT_TRUE(controller().dividers()[2]->isFixed());
    EXPECT_EQ(ranges[1]->previousRange(), ranges[0].get());
    EXPECT_EQ(ranges[1]->nextRange(), ranges[2].get());
    EXPECT_EQ(ranges[3]->nextRange(), nullptr);
    // The scale runs from the first boundary at the overhang to the second-to-last at the far side.
    EXPECT_DOUBLE_EQ(controller().offsetForRange(ranges[0].get()), 25);
    EXPECT_DOUBLE_EQ(controller().offsetForRange(ranges[2].get()), content.width() - 25);
    EXPECT_DOUBLE_EQ(controller().offsetForRange(ranges[3].get()), content.width() - 25);
    // 10 lies halfway between 0 and 20, so the middle marker is centred on the content.
    EXPECT_NEAR(markers[1]->layerFrame().center().x(), content.x() + content.width() / 2.0, 1.0);
}

TEST_F(QZValueRangesViewTest, MarkerSidesFollowTheAttachment)
{
    struct Case {
        int attachment;
        // The flags are read per marker, and there are only four markers because the two open
        // ranges get none.
        std::vector<bool> below; // for boundaries 0, 10, NaN, 20, 30 (the last one fixed)
    };
    // Attachment 0 alternates from above, 1 alternates from below, 2 puts all above and 3 all
    // below. Attachment 4 follows each range's flag, but the fixed last marker stays on the
    // starting side even though range 4 asks for the bottom.
    const Case cases[] = {
        {0, {false, true, false, false}},  // the open range in the middle does not advance the alternation
        {1, {true, false, true, true}},
        {2, {false, false, false, false}},
        {3, {true, true, true, true}},
        {4, {false, true, false, false}}, // per range; the fixed last one on the starting side
    };
    for (const Case& c : cases) {
        bar->preferences().setMarkerAttachment(c.attachment);
        ranges = makeRanges({0, 10, kOpen, 20, 30, kOpen});
        // Ranges 1 and 4 ask for the bottom; only attachment 4 reads these flags.
        ranges[1]->setAttachMarkerToBottom(true);
        ranges[4]->setAttachMarkerToBottom(true);
        bar->setRanges(ranges, false, 1, false, false);
        ASSERT_EQ(controller().valueMarkers().size(), 4);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(controller().valueMarkers()[i]->bottom(), c.below[i]) << c.attachment << " " << i;
    }
}

TEST_F(QZValueRangesViewTest, AMarkerBelowPutsTheKnobAboveAndHighlightGrowsBothEnds)
{
    // Attachment 4 reads each range's own flag, so range 1 alone is put below.
    bar->preferences().setMarkerAttachment(4);
    setRanges({0, 10, 20, kOpen});
    ranges[1]->setAttachMarkerToBottom(true);
    bar->setRanges(ranges, false, 1, false, false);
    QZValueRangeDivider& divider = *controller().dividers()[1];
    ASSERT_TRUE(divider.marker()->bottom());
    const QRectF content = controller().contentRect();
    const QRectF normal = divider.layerFrame();
    // The knob stands above in the longer end: 8 points above the bar, none below.
    EXPECT_EQ(divider.anchorLocation(), 0);
    EXPECT_DOUBLE_EQ(normal.y(), content.y() - divider.margin());
    // The frame covers the bar, the 8-point knob above it and the margin at each end.
    EXPECT_DOUBLE_EQ(normal.height(), content.height() + 8 + 2 * divider.margin());
    EXPECT_LT(divider.marker()->layerFrame().y(), content.y());

    const double bubbleY = divider.marker()->layerFrame().y();
    divider.setHighlit(true);
    settle();
    const QRectF lit = divider.layerFrame();
    // Highlighting grows the frame by 4 points at each end: y drops by 4 and the height grows by
    // 8.
    EXPECT_DOUBLE_EQ(lit.y(), normal.y() - 4);
    EXPECT_DOUBLE_EQ(lit.height(), normal.height() + 8);
    // The layer's bounds follow the highlit frame, so the knob is drawn at the larger size.
    EXPECT_EQ(divider.layer()->bounds().height(), lit.height());
    EXPECT_DOUBLE_EQ(divider.marker()->layerFrame().y(), bubbleY - 4); // the bubble moves away from the bar
    // A highlit marker is raised to z 200 so it draws over its neighbours.
    EXPECT_EQ(divider.marker()->layerZPosition(), 200);

    divider.setHighlit(false);
    // Flushing commits the transaction, so the animation that shrinks the divider back becomes
    // visible on the layer.
    Transaction::flush();
    EXPECT_TRUE(divider.layer()->hasAnimations()); // shrinks back, animated
    settle();
    EXPECT_EQ(divider.layerFrame(), normal);
}

TEST_F(QZValueRangesViewTest, AuxiliaryMarkersHaveTextOnlyWhenTheOwnerGivesIt)
{
    setRanges({100, 150, 200, kOpen});
    // Auxiliary markers are kept by value and are only built or removed when
    // updateAuxiliaryMarkers is called.
    controller().setAuxiliaryMarkerValues({130});
    controller().updateAuxiliaryMarkers(true);
    ASSERT_EQ(controller().auxiliaryMarkers().size(), 1);
    const auto plain = controller().auxiliaryMarkers().at(130);
    // The fixture's owner gives no text, so the marker has a null text, a stroked outline, sits
    // below and is drawn at z 80.
    EXPECT_TRUE(plain->valueText().isNull());
    EXPECT_TRUE(plain->wantsPathStroked());
    EXPECT_TRUE(plain->bottom());
    EXPECT_EQ(plain->layerZPosition(), 80);

    RangeBarOwnerWithFixedTexts named;
    bar->setDelegate(&named);
    controller().setAuxiliaryMarkerValues({130, 180});
    controller().updateAuxiliaryMarkers(true);
    const auto& markers = controller().auxiliaryMarkers();
    // A value that is still present keeps its existing marker object, even though the new owner
    // could now give it a text.
    EXPECT_EQ(markers.at(130), plain); // kept as it was made
    EXPECT_EQ(markers.at(180)->valueText(), QStringLiteral("avg 180"));
    EXPECT_FALSE(markers.at(180)->wantsPathStroked());
    EXPECT_NEAR(markers.at(180)->layerFrame().center().x(), xOfValue(180), 1.0);

    controller().setAuxiliaryMarkerValues({180});
    controller().updateAuxiliaryMarkers(true);
    // Dropping 130 removes its marker from the map, and the removed marker is detached from its
    // parent layer.
    EXPECT_EQ(markers.size(), 1);
    EXPECT_EQ(plain->parentLayer(), nullptr);
    // The local owner dies at the end of the test, so the fixture's owner is put back.
    bar->setDelegate(&owner);
}

TEST_F(QZValueRangesViewTest, AnInnerBoundaryMovesOnlyItsOwnDividerWhileANewMaximumMovesAll)
{
    setRanges({0, 10, 20, kOpen});
    settle();
    const auto& dividers = controller().dividers();
    const auto& markers = controller().valueMarkers();
    const QRectF first = dividers[0]->layerFrame(), last = dividers[2]->layerFrame();
    displayAll(controller());

    // Moving an inner boundary redraws only its own marker and the ranges overlay; the fixed end
    // dividers keep their frames.
    ranges[1]->setMaxValue(15);
    EXPECT_NEAR(dividers[1]->layerFrame().center().x(), xOfValue(15), 1.0);
    EXPECT_NEAR(markers[1]->layerFrame().center().x(), xOfValue(15), 1.0);
    EXPECT_EQ(markers[1]->currentText(), QStringLiteral("10"));
    EXPECT_TRUE(markers[1]->layer()->needsDisplay()); // its text changed
    EXPECT_FALSE(markers[0]->layer()->needsDisplay());
    EXPECT_FALSE(markers[2]->layer()->needsDisplay());
    EXPECT_EQ(dividers[0]->layerFrame(), first);
    EXPECT_EQ(dividers[2]->layerFrame(), last);
    EXPECT_TRUE(controller().rangesLayerOverlay()->needsDisplay());
    displayAll(controller());

    // A new maximum changes the scale: everything is laid out again.
    const double innerX = dividers[1]->layerFrame().center().x();
    // Raising the last boundary from 20 to 30 rescales the 450-point span: 15 moves from offset 25
    // + 15/20 × 450 = 362.5 to 25 + 15/30 × 450 = 250, which is more than 50 points to the left.
    ranges[2]->setMaxValue(30);
    EXPECT_NEAR(dividers[1]->layerFrame().center().x(), xOfValue(15), 1.0);
    EXPECT_LT(dividers[1]->layerFrame().center().x(), innerX - 50);
    // The last boundary still sits at the far end of the new scale, so its divider does not move.
    EXPECT_EQ(dividers[2]->layerFrame(), last);
    for (const auto& marker : markers)
        EXPECT_TRUE(marker->layer()->needsDisplay());
}

TEST_F(QZValueRangesViewTest, OverlapAvoidanceSpreadsCrowdedBubblesOnOneSide)
{
    // Bubbles of one side, as wide as their text; the overlap of their bodies in points.
    const auto overlap = [this] {
        double total = 0;
        const auto& markers = controller().valueMarkers();
        for (size_t i = 0; i + 1 < markers.size(); ++i) {
            const QRectF a = markers[i]->transformedLayerFrame().adjusted(11, 0, -11, 0);
            const QRectF b = markers[i + 1]->transformedLayerFrame().adjusted(11, 0, -11, 0);
            total += std::max(0.0, a.right() - b.left());
        }
        return total;
    };
    // With every marker above, the closely spaced boundaries are bound to collide.
    bar->preferences().setMarkerAttachment(2); // all above, so they meet
    // On a 1000 to 2000 scale across 450 points, boundaries 4 apart lie under 2 points apart, far
    // narrower than a bubble.
    setRanges({1000, 1004, 1008, 2000, kOpen});
    const double crowded = overlap();
    ASSERT_GT(crowded, 0);
    bar->preferences().setShouldTryToAvoidMarkerOverlaps(true);
    controller().updateAll();
    EXPECT_LT(overlap(), crowded);
    // Each tip still points at its boundary.
    const auto& marker = controller().valueMarkers()[0];
    // The spreading lives in the position offset, which moves the transformed frame; layerFrame
    // stays centred on the boundary, so the tip still points at it. The first marker is pushed to
    // the left.
    EXPECT_LT(marker->layerPositionOffset().x(), 0);
    EXPECT_NEAR(marker->layerFrame().center().x(), xOfValue(1000), 1.0);
}

TEST_F(QZValueRangesViewTest, DividersOfABarThatCanActivateWaitHiddenAndFadeIn)
{
    // A bar that is not interactive but can activate still builds its dividers and keeps them
    // hidden until it becomes interactive.
    bar->preferences().setIsInteractive(false);
    bar->preferences().setCanActivate(true);
    setRanges({0, 10, 20, kOpen});
    ASSERT_EQ(controller().dividers().size(), 3);
    for (const auto& divider : controller().dividers())
        EXPECT_TRUE(divider->isHidden());
    controller().fullUpdate();
    for (const auto& divider : controller().dividers())
        EXPECT_TRUE(divider->isHidden());
    // While not interactive, markers use the background type.
    EXPECT_EQ(controller().valueMarkers()[1]->type(), QZMarkerTypeBackground);

    // Switching on places them transparent, then fades them in.
    {
        // Moving every marker away without animation means that turning interaction on has to
        // animate them back into place.
        ScopedTransaction noAnimation(true);
        for (const auto& marker : controller().valueMarkers())
            marker->layer()->setPosition(QPointF(0, 0));
    }
    // Turning interaction on shows the dividers fully transparent first; the fade-in is started by
    // a queued call.
    bar->preferences().setIsInteractive(true);
    for (const auto& divider : controller().dividers()) {
        EXPECT_FALSE(divider->isHidden());
        EXPECT_EQ(divider->layer()->opacity(), 0.0);
    }
    // Every marker moved back into place, animated.
    for (const auto& marker : controller().valueMarkers())
        EXPECT_TRUE(marker->layer()->hasAnimations());
    // Draining the main queue runs the queued call, which sets full opacity with an animation.
    MainQueue::drain();
    for (const auto& divider : controller().dividers()) {
        EXPECT_EQ(divider->layer()->opacity(), 1.0);
        EXPECT_TRUE(divider->layer()->hasAnimations());
    }
    settle();

    // Switching off fades them out and hides them.
    bar->preferences().setIsInteractive(false);
    settle();
    for (const auto& divider : controller().dividers()) {
        EXPECT_TRUE(divider->isHidden());
        // Once hidden after the fade-out, the dividers are left at full opacity.
        EXPECT_EQ(divider->layer()->opacity(), 1.0);
    }
    // Without canActivate, a bar that is not interactive builds no dividers at all.
    bar->preferences().setCanActivate(false);
    setRanges({0, 10, 20, kOpen});
    EXPECT_TRUE(controller().dividers().empty());
}

TEST_F(QZValueRangesViewTest, SmallAndRegularSizes)
{
    for (bool small : {false, true}) {
        bar->preferences().setSmallSize(small);
        setRanges({0, 10, 20, kOpen});
        const QRectF content = controller().contentRect();
        // Small bars are 8 high with a 15-point overhang; regular ones are 14 high with 25. In a
        // 520-wide view the content starts at 10 and is 500 wide.
        EXPECT_EQ(content.height(), small ? 8 : 14);
        EXPECT_EQ(controller().contentOverhang(), small ? 15 : 25);
        EXPECT_EQ(content.x(), 10);
        EXPECT_EQ(content.width(), 500);
        // The content is centred vertically and truncated: (110 − 14) / 2 = 48 for regular and
        // (110 − 8) / 2 = 51 for small.
        EXPECT_EQ(content.y(), std::trunc((110 - content.height()) / 2));
        // The overlay covers exactly the content, and its drawing is the content's height.
        EXPECT_EQ(controller().rangesLayerOverlay()->frame(), content);
        EXPECT_EQ(drawnLayer(*controller().rangesLayerOverlay()).height(), content.height());
    }
    // Markers all below put the bar near the top; all above near the bottom.
    bar->preferences().setSmallSize(false);
    bar->preferences().setMarkerAttachment(3);
    controller().fullUpdate();
    // With y up and every marker below, the bar sits 15 points under the top edge: 110 − 15 − 14 =
    // 81.
    EXPECT_EQ(controller().contentRect().y(), 110 - 15 - 14);
    bar->preferences().setMarkerAttachment(2);
    controller().fullUpdate();
    // With every marker above, the bar sits 15 points over the bottom edge.
    EXPECT_EQ(controller().contentRect().y(), 15);
}

TEST_F(QZValueRangesViewTest, BarsWithoutAScaleDrawTheirBackgroundAndPlaceNothing)
{
    // Only visible dividers and markers are checked; hidden ones may keep any frame.
    const auto everythingFinite = [this] {
        for (const auto& divider : controller().dividers())
            if (!divider->isHidden() && !isFinite(divider->layerFrame()))
                return false;
        for (const auto& marker : controller().valueMarkers())
            if (!marker->isHidden() && !isFinite(marker->layerFrame()))
                return false;
        return true;
    };
    // The container's background is sampled first, so the narrow case can show it is still drawn.
    const QColor background = drawnLayer(*controller().containerLayer()).pixelColor(2, 2);

    setRanges({}); // no ranges
    EXPECT_TRUE(controller().dividers().empty());
    // Without ranges the overlay stays transparent in the middle of the bar.
    EXPECT_EQ(drawnLayer(*controller().rangesLayerOverlay()).pixelColor(250, 7).alpha(), 0);

    setRanges({50}); // one range: no second-to-last to end the scale
    EXPECT_TRUE(controller().dividers().empty());
    EXPECT_TRUE(controller().valueMarkers().empty());
    EXPECT_EQ(drawnLayer(*controller().rangesLayerOverlay()).pixelColor(250, 7).alpha(), 0);
    // Even without a scale, a point on the content is still attributed to the only range.
    EXPECT_EQ(controller().rangeForPoint(controller().contentRect().center()), ranges[0].get());

    // Boundaries of 50 and 50 give a scale of zero width. Everything must stay finite, every value
    // goes to the left edge, and drawing the overlay must still succeed.
    setRanges({50, 50, kOpen}); // an empty scale: every value on the left edge
    EXPECT_TRUE(everythingFinite());
    EXPECT_DOUBLE_EQ(controller().offsetForRange(ranges[1].get()), 25);
    EXPECT_DOUBLE_EQ(controller().xOffsetForValue(80, QRectF(0, 0, 100, 0)), 0);
    drawnLayer(*controller().rangesLayerOverlay());

    setRanges({0, 10, 20, kOpen});
    // 40 points of content minus two 25-point overhangs leaves no usable width, so markers and
    // dividers hide and the overlay stays transparent while the background is still drawn.
    bar->setFrameSize(QSizeF(60, 110)); // 40 points of content: narrower than the overhangs
    EXPECT_LE(controller().usableWidth(), 0);
    EXPECT_TRUE(everythingFinite());
    for (const auto& marker : controller().valueMarkers())
        EXPECT_TRUE(marker->isHidden());
    for (const auto& divider : controller().dividers())
        EXPECT_TRUE(divider->isHidden());
    EXPECT_EQ(drawnLayer(*controller().rangesLayerOverlay()).pixelColor(20, 7).alpha(), 0);
    EXPECT_EQ(drawnLayer(*controller().containerLayer()).pixelColor(2, 2), background);

    // Giving the width back shows the markers again.
    bar->setFrameSize(QSizeF(520, 110));
    for (const auto& marker : controller().valueMarkers())
        EXPECT_FALSE(marker->isHidden());
}

TEST_F(QZValueRangesViewTest, ATintChangeRecoloursItsMarker)
{
    // A range's own tint overrides the preference tint, recolours and redraws its marker, and an
    // empty colour returns it to the preference tint.
    bar->preferences().setMarkerTintColor(Color::calibratedRGB(0.2, 0.3, 0.9));
    setRanges({0, 10, 20, kOpen});
    const auto& marker = controller().valueMarkers()[1];
    EXPECT_EQ(marker->tintColor(), Color::calibratedRGB(0.2, 0.3, 0.9));
    ranges[1]->setTint(Color::calibratedRGB(0.9, 0.1, 0.1));
    EXPECT_EQ(marker->tintColor(), Color::calibratedRGB(0.9, 0.1, 0.1));
    EXPECT_TRUE(marker->layer()->needsDisplay());
    ranges[1]->setTint(Color());
    EXPECT_EQ(marker->tintColor(), Color::calibratedRGB(0.2, 0.3, 0.9));
}

TEST_F(QZValueRangesViewTest, RangesAreFilledSliceBySliceOrAsOneGradient)
{
    // Each slice is filled in its range's colour. The left overhang takes the first range's colour
    // and the far one the open range's.
    setRanges({0, 50, 100, kOpen});
    const QImage flat = drawnLayer(*controller().rangesLayerOverlay());
    const double y = 7;
    const auto at = [&](const QImage& image, double value) {
        return image.pixel(static_cast<int>(controller().offsetForRangeValue(value)), static_cast<int>(y));
    };
    EXPECT_EQ(at(flat, 25), ranges[1]->color().toQColor().rgb());
    EXPECT_EQ(at(flat, 75), ranges[2]->color().toQColor().rgb());
    // Pixel 12 lies inside the left overhang, which spans the first 25 points.
    EXPECT_EQ(flat.pixel(12, 7), ranges[0]->color().toQColor().rgb());   // the left overhang
    // Pixel 488 lies inside the far overhang, which spans 475 to 500.
    EXPECT_EQ(flat.pixel(488, 7), ranges[3]->color().toQColor().rgb());  // the open end's overhang

    // With a gradient the colour changes along a range, so midpoints differ from each other and
    // from the flat colour.
    bar->preferences().setFillUsingColorGradient(true);
    const QImage gradient = drawnLayer(*controller().rangesLayerOverlay());
    EXPECT_NE(at(gradient, 25), at(gradient, 75));
    EXPECT_NE(at(gradient, 25), ranges[1]->color().toQColor().rgb());
}
