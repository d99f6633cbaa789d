/*
 * Drives a range bar through simulated mouse, keyboard, focus and timer input, then checks the
 * resulting range values, divider state and owner log. Divider i marks ranges[i]'s maxValue:
 * dragging divider 1 changes ranges[1]. The fixture helpers turn values into window points. The
 * controller's move functions are also called directly to check returned deltas and blocked flags.
 * Several tests swap preferences or the delegate part-way through, and SnappingOwner shows how a
 * delegate can correct suggested values and keyboard steps.
 */
#include "ValueRangeTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/ColorPanel.h"

using namespace platform;
using namespace tarvik::test;

namespace {

// Corrects suggested values to multiples of five and keyboard steps to 7.
class SnappingOwner : public RangeBarOwner,
                      public QZValueRangesViewValueCorrection,
                      public QZValueRangesViewKeyboardMovementCorrection {
public:
    // Rounds to the nearest multiple of five, so 508 / 5 = 101.6 rounds to 102, giving 510.
    double QZValueRangesViewValueForSuggestedValue(QZValueRangesView&, double value, QZValueRange&) override
    {
        return 5 * std::round(value / 5);
    }
    // Ignores the suggested step and always answers 7.
    double QZValueRangesViewValueForSuggestedKeyboardMovementValue(QZValueRangesView&, double, QZValueRange&) override
    {
        return 7;
    }
};

} // namespace

class QZValueRangesInteractionTest : public RangeBarTest {
protected:
    QZValueRangeDivider& divider(size_t index) const { return *controller().dividers().at(index); }
    // Presses on a divider, drags the pointer through the values given and lets go.
    void dragDivider(size_t index, std::initializer_list<double> values, Qt::KeyboardModifiers modifiers = {})
    {
        // The pointer stays on the divider's row; only x changes, with each value mapped through
        // xOfValue to a window point.
        QPointF point = dividerCentre(divider(index));
        input.mouseDown(point, Qt::LeftButton, modifiers);
        for (double value : values) {
            point.setX(inWindow(QPointF(xOfValue(value), 0)).x());
            input.mouseDragged(point, Qt::LeftButton, modifiers);
        }
        input.mouseUp(point, Qt::LeftButton, modifiers);
    }
    // The window point over a value, on the bar.
    QPointF onBar(double value) const { return inWindow(QPointF(xOfValue(value), controller().contentRect().center().y())); }
};

TEST_F(QZValueRangesInteractionTest, DraggingTheFixedLastDividerOutwardStretchesTheScale)
{
    setRanges({0, 100, 200, kOpen});
    settle();
    const double width = controller().usableWidth();
    const double innerX = divider(1).layerFrame().center().x();
    const QPointF start = dividerCentre(divider(2));
    input.mouseDown(start);
    input.mouseDragged(start + QPointF(5, 0));
    // Over 0 to 200, one pixel is 200/width in value, so 5 pixels outward gives 200 + 1000/width.
    EXPECT_NEAR(ranges[2]->maxValue(), 200 + 200 * 5 / width, 1e-9);
    // The fixed last divider shows a nudge of 1 while it is dragged, and 0 once released.
    EXPECT_EQ(divider(2).nudge(), 1);
    EXPECT_LT(divider(1).layerFrame().center().x(), innerX); // the scale changed under it
    EXPECT_TRUE(divider(2).dragging());
    input.mouseUp(start + QPointF(5, 0));
    EXPECT_EQ(divider(2).nudge(), 0);
    EXPECT_FALSE(divider(2).dragging());
    // The press on a divider logs "click -", and the release logs the drag of the range it bounds.
    EXPECT_EQ(owner.log, (QStringList{QStringLiteral("click -"), QStringLiteral("drag r2")}));

    // The whole pointer movement counts as moved at the ends of the scale.
    int blocked = 7;
    EXPECT_DOUBLE_EQ(controller().movePositionOfDividerByDeltaX(divider(2), 5, false, false, false, &blocked, false), 5);
    EXPECT_EQ(blocked, 0);
    EXPECT_DOUBLE_EQ(controller().movePositionOfDividerByDeltaX(divider(1), 10, false, false, false, &blocked, false), 10);
}

TEST_F(QZValueRangesInteractionTest, ADividerStopsOneGapShortAndControlPushesTheNeighbours)
{
    setRanges({0, 100, 110, 120, 200, kOpen}, true);
    controller().setMinimumDifferenceBetweenValues(5);
    // The neighbour sits at 110 with a minimum gap of 5, so the divider stops at 105 even when the
    // pointer reaches 150.
    dragDivider(1, {104, 130, 150});
    EXPECT_EQ(ranges[1]->maxValue(), 105);
    EXPECT_EQ(ranges[2]->maxValue(), 110);

    setRanges({0, 100, 110, 120, 200, kOpen}, true);
    controller().setMinimumDifferenceBetweenValues(5);
    dragDivider(1, {150}, Qt::MetaModifier); // Control on this platform's keyboards is Meta
    // The push moves divider 1 to 150, then its neighbours to 155 and 160. Range 4 stays at 200
    // because 160 + 5 still fits below it.
    EXPECT_EQ(ranges[1]->maxValue(), 150);
    EXPECT_EQ(ranges[2]->maxValue(), 155);
    EXPECT_EQ(ranges[3]->maxValue(), 160);
    EXPECT_EQ(ranges[4]->maxValue(), 200);
}

TEST_F(QZValueRangesInteractionTest, ComingBackFromBeyondABlockedDividerNeverMakesItJump)
{
    setRanges({0, 100, 110, 200, kOpen});
    controller().setMinimumDifferenceBetweenValues(5);
    QPointF point = dividerCentre(divider(1));
    input.mouseDown(point);
    point.setX(onBar(160).x());
    input.mouseDragged(point);
    ASSERT_DOUBLE_EQ(ranges[1]->maxValue(), 105);
    // Back towards the divider one pixel at a time: it waits until the pointer crosses its centre.
    const double pixel = 200.0 / controller().usableWidth();
    while (point.x() > onBar(95).x()) {
        point.rx() -= 1;
        input.mouseDragged(point);
        const double pointerValue = (point.x() - onBar(0).x()) * pixel;
        EXPECT_LE(ranges[1]->maxValue(), 105);
        // Allows the divider to lag up to two pixels behind the pointer, but never to jump past
        // the pointer or past 105.
        EXPECT_GE(ranges[1]->maxValue(), std::min(105.0, pointerValue) - 2 * pixel) << pointerValue;
    }
    // With the pointer back at 95, the divider has followed to below 97.
    EXPECT_LT(ranges[1]->maxValue(), 97);
    input.mouseUp(point);
}

TEST_F(QZValueRangesInteractionTest, ArrowKeysStepTheFocusedDividerByAPixelOrByTheStepWithShift)
{
    bar->setFrameSize(QSizeF(170, 110)); // 150 points of bar, 100 usable
    // 0 to 1000 over 100 usable points makes one pixel worth 10.
    setRanges({0, 500, 1000, kOpen}, true, 1);
    ASSERT_EQ(controller().usableWidth(), 100);
    // From the field before the bar, the first Tab lands on divider 0 and the second on divider 1.
    input.key(Qt::Key_Tab);
    input.key(Qt::Key_Tab);
    ASSERT_EQ(controller().keyboardDivider(), &divider(1));
    // Right adds one pixel, 500 + 10 = 510. Shift+Right adds the step of 1, giving 511. Left takes
    // a pixel off, giving 501.
    input.key(Qt::Key_Right);
    settle();
    EXPECT_EQ(ranges[1]->maxValue(), 510);
    input.key(Qt::Key_Right, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(ranges[1]->maxValue(), 511);
    input.key(Qt::Key_Left);
    settle();
    EXPECT_EQ(ranges[1]->maxValue(), 501);
    EXPECT_EQ(window.firstResponder(), bar);

    // The owner may correct the step of a keyboard pixel.
    SnappingOwner snapping;
    // The snapping owner stands in for owner only for the next step, and owner is put back
    // afterwards.
    bar->setDelegate(&snapping);
    input.key(Qt::Key_Right);
    settle();
    EXPECT_EQ(ranges[1]->maxValue(), 510); // 501 + 7, snapped to five
    bar->setDelegate(&owner);
}

TEST_F(QZValueRangesInteractionTest, AFixedDividerNudgesWhileAKeyMovesIt)
{
    bar->setFrameSize(QSizeF(170, 110));
    setRanges({0, 500, 1000, kOpen}, true, 1);
    window.makeFirstResponder(after);
    // Backtab from the field after the bar lands on the last divider.
    input.key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(controller().keyboardDivider(), &divider(2));
    const double x = divider(2).layerFrame().x();
    input.key(Qt::Key_Right);
    EXPECT_EQ(divider(2).nudge(), 1);
    // The divider is drawn 2 points over while the key move is pending. Settling clears the nudge
    // and applies one pixel, 1000 + 10 = 1010.
    EXPECT_EQ(divider(2).layerFrame().x(), x + 2);
    settle();
    EXPECT_EQ(divider(2).nudge(), 0);
    EXPECT_EQ(ranges[2]->maxValue(), 1010);
}

TEST_F(QZValueRangesInteractionTest, PositiveValuesKeepTheFirstBoundaryAtZero)
{
    setRanges({5, 50, 100, kOpen}, false, 1, true);
    controller().setMinimumDifferenceBetweenValues(10);
    int blocked = 0;
    // The divider cannot go below 0, so the move returns 0 and sets blocked to −1. The drag below
    // also leaves the first boundary at 0.
    EXPECT_EQ(controller().movePositionOfDivider(divider(0), -100, false, false, false, &blocked, false), 0);
    EXPECT_EQ(blocked, -1);
    dragDivider(0, {-20, -60});
    EXPECT_EQ(ranges[0]->maxValue(), 0);

    setRanges({5, 50, 100, kOpen}, false, 1, false);
    controller().setMinimumDifferenceBetweenValues(10);
    // Without the fourth setRanges argument set to true, the same move returns −5, and no blocked
    // pointer is passed.
    EXPECT_EQ(controller().movePositionOfDivider(divider(0), -100, false, false, false, nullptr, false), -5);
}

TEST_F(QZValueRangesInteractionTest, ClickingARangeOpensTheColourPanelAndItsChangesRepaint)
{
    setRanges({0, 100, 200, kOpen});
    // 150 lies in range 2, between 100 and 200.
    input.click(onBar(150));
    ColorPanel& panel = ColorPanel::shared();
    EXPECT_EQ(owner.log, QStringList{QStringLiteral("click r2")});
    EXPECT_EQ(controller().colorPanelRange(), ranges[2].get());
    EXPECT_EQ(panel.color(), ranges[2]->color());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isContinuous());
    EXPECT_EQ(panel.target(), &controller());

    for (const Color& colour : {Color::calibratedRGB(1, 0, 0), Color::calibratedRGB(0, 0, 1)}) {
        // Pending display is flushed first, so needsDisplay after the pick can only come from the
        // colour change.
        controller().rangesLayerOverlay()->displayIfNeeded();
        panel.userPicked(colour);
        EXPECT_EQ(ranges[2]->color(), colour);
        EXPECT_TRUE(controller().rangesLayerOverlay()->needsDisplay());
    }
    // A click on a divider reports no range.
    input.click(dividerCentre(divider(1)));
    // mid(1) skips the earlier "click r2".
    EXPECT_EQ(owner.log.mid(1), (QStringList{QStringLiteral("click -"), QStringLiteral("drag r1")}));

    // The panel is let go with the bar.
    bar->removeFromSuperview();
    delete bar;
    bar = nullptr;
    EXPECT_EQ(panel.target(), nullptr);
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(QZValueRangesInteractionTest, OnlyKeyboardNavigationGivesTheBarTheFocus)
{
    setRanges({0, 100, 200, kOpen});
    // Clicks on a range or on a divider leave the focus with the field before the bar.
    input.click(onBar(50));
    input.click(dividerCentre(divider(1)));
    EXPECT_EQ(window.firstResponder(), before);
    EXPECT_FALSE(controller().focused());

    input.key(Qt::Key_Tab);
    EXPECT_EQ(window.firstResponder(), bar);
    EXPECT_EQ(controller().keyboardDivider(), &divider(0));
    EXPECT_TRUE(divider(0).focused());
    EXPECT_TRUE(controller().focused());
    input.key(Qt::Key_Tab);
    input.key(Qt::Key_Tab);
    EXPECT_EQ(controller().keyboardDivider(), &divider(2));
    EXPECT_FALSE(divider(0).focused());
    input.key(Qt::Key_Tab); // past the last divider: on to the next field
    EXPECT_EQ(window.firstResponder(), after);
    EXPECT_FALSE(controller().focused());
    EXPECT_EQ(controller().keyboardDivider(), nullptr);

    input.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window.firstResponder(), bar);
    EXPECT_EQ(controller().keyboardDivider(), &divider(2));
    // Entering backwards selects the last divider, which reports dragging while it is
    // keyboard-selected.
    EXPECT_TRUE(divider(2).dragging());

    // Losing the key window takes the focus look away until it comes back.
    Application::shared().setKeyWindow(nullptr);
    EXPECT_FALSE(divider(2).focused());
    window.makeKeyWindow();
    EXPECT_TRUE(divider(2).focused());
}

TEST_F(QZValueRangesInteractionTest, KeyboardSteppingWithoutDividersSelectsNothing)
{
    bar->preferences().setIsInteractive(false);
    setRanges({0, 100, 200, kOpen});
    // With no selectable dividers, both directions return false and leave keyboardDivider empty.
    EXPECT_FALSE(controller().moveToNextKeyboardDividerWithDirection(1));
    EXPECT_FALSE(controller().moveToNextKeyboardDividerWithDirection(-1));
    EXPECT_EQ(controller().keyboardDivider(), nullptr);
    input.key(Qt::Key_Tab); // not interactive: the bar is skipped
    EXPECT_EQ(window.firstResponder(), after);
}

TEST_F(QZValueRangesInteractionTest, HoverHighlightsTheDividerAndTheRangeUnderThePointer)
{
    setRanges({0, 100, 200, kOpen});
    input.mouseMoved(onBar(10)); // enters the bar
    input.mouseMoved(dividerCentre(divider(1)));
    EXPECT_TRUE(divider(1).highlit());
    EXPECT_EQ(controller().mouseDivider(), &divider(1));
    input.mouseMoved(onBar(150));
    EXPECT_FALSE(divider(1).highlit());
    EXPECT_EQ(controller().highlitRange(), ranges[2].get());
    input.mouseMoved(dividerCentre(divider(1)) + QPointF(0, 40)); // off the ranges
    EXPECT_EQ(controller().highlitRange(), nullptr);
    // With Option held the divider is passed over.
    input.mouseMoved(dividerCentre(divider(1)), Qt::AltModifier);
    EXPECT_FALSE(divider(1).highlit());
    // An Alt press and release over divider 1 reports the range beside it, r2, instead of starting
    // a drag.
    input.mouseDown(dividerCentre(divider(1)), Qt::LeftButton, Qt::AltModifier);
    input.mouseUp(dividerCentre(divider(1)), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(owner.log.first(), QStringLiteral("click r2"));

    // Hit tests: the nearer of two close dividers, ranges by their slices.
    EXPECT_EQ(controller().rangeForPoint(QPointF(controller().contentRect().x() + 3, controller().contentRect().center().y())), ranges[0].get());
    EXPECT_EQ(controller().rangeForPoint(QPointF(controller().contentRect().right() - 3, controller().contentRect().center().y())), ranges[3].get());
    EXPECT_EQ(controller().rangeForPoint(QPointF(0, 0)), nullptr);
}

TEST_F(QZValueRangesInteractionTest, OfDividersOnOneAnotherTheMovableOneIsTaken)
{
    setRanges({0, 0, 100, kOpen});
    // The first boundary has nowhere to go between its twin and no lower neighbour; its twin does.
    EXPECT_FALSE(controller().isDividerMovable(divider(0)));
    EXPECT_TRUE(controller().isDividerMovable(divider(1)));
    // At the shared centre, the movable divider 1 is taken.
    EXPECT_EQ(controller().dividerForPoint(divider(0).layerFrame().center()), &divider(1));
    EXPECT_EQ(controller().dividerForPoint(divider(2).layerFrame().center() + QPointF(3, 0)), &divider(2));
    // Subtracting the bar's window origin turns the window point into bar coordinates, which
    // dividerForPoint uses, as layerFrame does. Value 50 is mid-range, so no divider is hit.
    EXPECT_EQ(controller().dividerForPoint(onBar(50) - bar->convertPointToView(QPointF(), nullptr)), nullptr);
}

TEST_F(QZValueRangesInteractionTest, ThePressAndReleaseOfADividerCompletesADrag)
{
    setRanges({0, 100, 200, kOpen});
    bar->preferences().setInteractiveRanges(false);
    input.click(dividerCentre(divider(1)));
    // A press and release on a divider counts as a completed drag of r1, though its value is
    // unchanged.
    EXPECT_EQ(owner.log, QStringList{QStringLiteral("drag r1")});
    EXPECT_EQ(ranges[1]->maxValue(), 100);
    EXPECT_TRUE(divider(1).highlit()); // still under the pointer
    input.click(onBar(150)); // ranges not interactive: nothing told
    EXPECT_EQ(owner.log.size(), 1);
}

TEST_F(QZValueRangesInteractionTest, TheMouseIsIgnoredWhileNotInteractiveOrPassedOn)
{
    setRanges({0, 100, 200, kOpen});
    // While the bar ignores the mouse, neither the click on the range nor the click on the divider
    // reaches the owner.
    bar->setIgnoreMouseEvents(true);
    input.click(onBar(150));
    input.click(dividerCentre(divider(1)));
    EXPECT_TRUE(owner.log.isEmpty());
    bar->setIgnoreMouseEvents(false);
    // Not interactive: clicks log nothing and hovering highlights no range.
    bar->preferences().setIsInteractive(false);
    input.click(onBar(150));
    input.mouseMoved(onBar(150));
    EXPECT_TRUE(owner.log.isEmpty());
    EXPECT_EQ(controller().highlitRange(), nullptr);
}

TEST_F(QZValueRangesInteractionTest, PushingAgainstTheEndShiftsTheScaleAfterAPauseThenEveryTenth)
{
    bar->preferences().setAutoAdjustBoundaryValues(true);
    setRanges({0, 100, 200, kOpen}, true, 1);
    QPointF point = dividerCentre(divider(0));
    input.mouseDown(point);
    // Divider 0 sits at 0, so 30 pixels left takes it one step of 1 below the old minimum, to −1.
    point.rx() -= 30;
    input.mouseDragged(point); // one gap below the old minimum, and pushed further
    ASSERT_EQ(ranges[0]->maxValue(), -1);
    EXPECT_TRUE(controller().isAutoAdjusting());
    // After a 0.4-second pause, the scale shifts one step every 0.1 seconds: −1 at 0.39, −2 at
    // 0.40, −3 at 0.50 and −4 at 0.60.
    clock.advance(0.39);
    EXPECT_EQ(ranges[0]->maxValue(), -1);
    clock.advance(0.01);
    EXPECT_EQ(ranges[0]->maxValue(), -2);
    clock.advance(0.1);
    EXPECT_EQ(ranges[0]->maxValue(), -3);
    clock.advance(0.1);
    EXPECT_EQ(ranges[0]->maxValue(), -4);
    EXPECT_EQ(ranges[1]->maxValue(), 100); // only the ranges beyond the divider shift
    input.mouseUp(point);
    EXPECT_FALSE(controller().isAutoAdjusting());
    clock.advance(1.0);
    // Once released, no further shifts occur, however long the clock runs.
    EXPECT_EQ(ranges[0]->maxValue(), -4);
}

TEST_F(QZValueRangesInteractionTest, AutomaticShiftsAccelerateAndStopAtAHardLimit)
{
    bar->preferences().setAutoAdjustBoundaryValues(true);
    // The step grows from 1 to 10 as the shift goes on.
    bar->preferences().setAutoAdjustmentAccelerationFactors(std::vector<double>{1, 10});
    setRanges({0, 100, 200, 300, kOpen}, true, 1);
    ranges[4]->setHasAbsoluteBoundary(1);
    ranges[4]->setAbsoluteBoundary(340);
    // Direction 1 starts an upward shift of divider 2 without any drag.
    controller().startAutoAdjustingDivider(&divider(2), 1);
    clock.advance(0.4);
    // Ticks fall at 0.4, 0.5 and on to 1.3 seconds: ten steps of 1 take range 3 from 300 to 310.
    clock.advance(0.901); // ten ticks of one
    EXPECT_EQ(ranges[3]->maxValue(), 310);
    EXPECT_EQ(ranges[2]->maxValue(), 210);
    clock.advance(0.2); // then steps of ten, cut at the limit
    EXPECT_EQ(ranges[3]->maxValue(), 330);
    clock.advance(0.2);
    // 340 is the absolute boundary set on ranges[4]; range 2 ends at 240.
    EXPECT_EQ(ranges[3]->maxValue(), 340);
    EXPECT_EQ(ranges[2]->maxValue(), 240);
    // The open last range stays NaN throughout.
    EXPECT_TRUE(std::isnan(ranges[4]->maxValue()));

    // Leaving the bar stops it, and so does the bar going away.
    input.mouseMoved(onBar(150));
    input.mouseLeftWindow();
    EXPECT_FALSE(controller().isAutoAdjusting());
    // The shift is restarted, then the bar is deleted; a further second of clock leaves range 2 at
    // 240.
    controller().startAutoAdjustingDivider(&divider(2), -1);
    bar->removeFromSuperview();
    delete bar;
    bar = nullptr;
    clock.advance(1.0);
    EXPECT_EQ(ranges[2]->maxValue(), 240);
}
