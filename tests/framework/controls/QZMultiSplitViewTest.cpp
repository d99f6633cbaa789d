/*
 * Drives QZMultiSplitView inside a real window with simulated mouse input, checking frames,
 * cursors, dividers, delegate messages and timed animations. The fixture puts a 301 by 200 split
 * view in the key window and records delegate calls. Each test adds areas built with leaf or
 * areaWithName. It then drags dividers, hides or reveals areas, switches the views of an area, or
 * lays out a placeholder. The clock is manual, so tests advance it to set how far an animation has
 * run and call TimedAnimation::runFrame to inspect a frame midway.
 */
#include "framework/controls/QZMultiSplitClipView.h"
#include "framework/controls/QZMultiSplitDividerView.h"
#include "framework/controls/QZMultiSplitLayoutAreaPlaceholderView.h"
#include "framework/controls/QZMultiSplitView.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/ui/EventSimulator.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

using Area = QZMultiSplitLayoutArea;

// A panel that notes when it is about to appear in an area.
class SplitPanel : public View, public QZSplitAreaAppearing {
public:
    // Appends each area it is told it will appear in, in order, so tests can count the
    // appearances.
    void viewWillAppearInSplitArea(QZMultiSplitLayoutArea* area) override { appearances.push_back(area); }
    std::vector<Area*> appearances;
};

class RecordingDelegate : public QZMultiSplitViewDelegate {
public:
    // Stores each switch as an (ordered in, ordered out) pair.
    void multiSplitViewDidOrderInView(QZMultiSplitView&, View* orderedIn, View* orderedOut) override
    {
        ordered.emplace_back(orderedIn, orderedOut);
    }
    // Records each area reported as resized; the drag test expects one entry per finished drag.
    void multiSplitViewDidResizeArea(QZMultiSplitView&, Area* area) override { resized.push_back(area); }
    std::vector<std::pair<View*, View*>> ordered;
    std::vector<Area*> resized;
};

class PlaceholderProxy : public QZMultiSplitLayoutAreaPlaceholderViewProxy {
public:
    // Keeps every frame reported for a placeholder; the newest is last.
    void multiSplitViewDidChangeFrameOfPlaceholder(QZMultiSplitView&, QZMultiSplitLayoutAreaPlaceholderView&, const QRectF& frame) override
    {
        frames.push_back(frame);
    }
    std::vector<QRectF> frames;
};

Area::Ref leaf(const QString& name, double space, double minimum = 0, double maximum = 0, double preferred = 0, View* view = nullptr)
{
    // When no view is given, a fresh SplitPanel is made, so every leaf has a view to show.
    return Area::areaWithName(name, space, minimum, maximum, preferred, false, {}, {view ? view : new SplitPanel});
}

// Counts only divider views that are direct subviews of the split view.
std::vector<QZMultiSplitDividerView*> shownDividers(const QZMultiSplitView& split)
{
    std::vector<QZMultiSplitDividerView*> dividers;
    for (View* view : split.subviews())
        if (auto* divider = dynamic_cast<QZMultiSplitDividerView*>(view))
            dividers.push_back(divider);
    return dividers;
}

} // namespace

class QZMultiSplitViewTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The width of 301 lets two equal areas and a one-point divider split evenly as 150 + 1 +
        // 150.
        window = std::make_unique<Window>(QRectF(100, 100, 301, 200));
        split = new QZMultiSplitView(QRectF(0, 0, 301, 200));
        window->setContentView(split);
        split->setDelegate(&delegate);
        window->makeKeyWindow();
    }
    void TearDown() override
    {
        window.reset();
        // The window goes first, then the log sink is cleared, because a test installs a sink that
        // captures a vector local to that test.
        setLogSink({});
        UiTest::TearDown();
    }
    // [list, chart] side by side, 150 points each.
    void addListAndChart()
    {
        // Keeps a pointer to chart's panel so tests can check its frame and appearances.
        split->addAreas({leaf("list", 1), leaf("chart", 1, 0, 0, 0, chart = new SplitPanel)}, false);
    }

    // A manual clock starting at a fixed date; time moves only through clock.advance.
    ScopedManualClock clock{Date(1000.0)};
    std::unique_ptr<Window> window;
    QZMultiSplitView* split = nullptr;
    SplitPanel* chart = nullptr;
    RecordingDelegate delegate;
};

TEST_F(QZMultiSplitViewTest, ADragStopsAtTheNeighboursMinimumAndTheCursorThenPointsBack)
{
    split->addAreas({leaf("a", 1, 100), leaf("b", 1, 100)}, false);
    Area* a = split->areaWithName("a");
    Area* b = split->areaWithName("b");
    EXPECT_EQ(a->clipView()->frame(), QRectF(0, 0, 150, 200));
    EXPECT_EQ(a->activeView()->frame(), QRectF(0, 0, 150, 200)); // filling its clip view
    EXPECT_EQ(b->clipView()->frame(), QRectF(151, 0, 150, 200));
    // The divider's hit band is 7 points wide, from 147 to 154, centred on the one-point divider
    // at 150 to 151.
    EXPECT_EQ(split->dividerRectForIndex(0, split->root()), QRectF(147, 0, 7, 200));

    EventSimulator input(*window);
    input.mouseMoved(QPointF(20, 100));
    input.mouseMoved(QPointF(148, 100)); // inside the 7-point band
    EXPECT_EQ(Cursor::current().name(), QStringLiteral("resizeLeftRight"));
    // Inside the band, the split view receives the click instead of area a's view.
    EXPECT_EQ(split->hitTest(QPointF(148, 100)), split);

    input.mouseDown(QPointF(151, 100));
    // a would grow to 279, but b's minimum of 100 stops it at 200 out of the 300.
    input.mouseDragged(QPointF(280, 100));
    EXPECT_EQ(a->frame().width(), 200.0);
    EXPECT_EQ(b->frame().width(), 100.0); // at its minimum
    EXPECT_EQ(Cursor::current().name(), QStringLiteral("resizeLeft"));
    EXPECT_TRUE(delegate.resized.empty());
    input.mouseUp(QPointF(280, 100));
    // The delegate is told only once the mouse is released, and is given the root area.
    ASSERT_EQ(delegate.resized.size(), 1u);
    EXPECT_EQ(delegate.resized[0], split->root());
    const QVariantList saved = split->currentLayout().value(kQZMultiSplitViewAreaSubAreasKey).toList();
    // a's saved share is its new length over the free total: 200 / 300.
    EXPECT_DOUBLE_EQ(saved.at(0).toMap().value(kQZMultiSplitViewAreaSpaceKey).toDouble(), 2.0 / 3.0);

    input.mouseDown(QPointF(200, 100));
    // The divider now sits at 200. Dragging it to 5 stops at a's minimum of 100, and the cursor
    // shows that only moving right is left.
    input.mouseDragged(QPointF(5, 100));
    EXPECT_EQ(a->frame().width(), 100.0);
    EXPECT_EQ(Cursor::current().name(), QStringLiteral("resizeRight"));
    input.mouseUp(QPointF(5, 100));
    EXPECT_EQ(delegate.resized.size(), 2u);
}

TEST_F(QZMultiSplitViewTest, ADividerBesideAnAreaThatCannotResizeIsDrawnButInert)
{
    // status has minimum, maximum and preferred size all 24, so it cannot resize. main is
    // vertical, so status lies at the bottom.
    auto main = Area::areaWithName(QStringLiteral("main"), 1, 0, 0, 0, true, {leaf("status", 0.01, 24, 24, 24), leaf("content", 1)});
    split->addAreas({main}, false);
    EXPECT_EQ(split->areaWithName("status")->frame(), QRectF(0, 0, 301, 24)); // from the bottom up
    ASSERT_EQ(shownDividers(*split).size(), 1u);
    EXPECT_EQ(shownDividers(*split)[0]->frame(), QRectF(0, 24, 301, 1));
    // No tracking area is made for a divider beside an area that cannot resize, so no resize
    // cursor is offered there.
    split->updateTrackingAreas();
    EXPECT_TRUE(split->trackingAreas().empty());
    EXPECT_FALSE(split->setCursorForPoint(QPointF(100, 24.5)));

    EventSimulator input(*window);
    input.mouseDown(QPointF(100, 24.5)); // on the divider
    input.mouseDragged(QPointF(100, 80));
    input.mouseUp(QPointF(100, 80));
    // The drag over the inert divider leaves status at 24 and sends no resize message.
    EXPECT_EQ(split->areaWithName("status")->frame().height(), 24.0);
    EXPECT_TRUE(delegate.resized.empty());
}

TEST_F(QZMultiSplitViewTest, AHiddenAreaLeavesOneDividerThatIgnoresTheMouse)
{
    // The true argument after the views builds the area already hidden.
    auto hidden = Area::areaWithName(QStringLiteral("h"), 1, 0, 0, 0, false, {}, {new SplitPanel}, true);
    split->addAreas({leaf("a", 1), hidden, leaf("c", 1)}, false);
    ASSERT_EQ(shownDividers(*split).size(), 1u);
    EXPECT_EQ(shownDividers(*split)[0]->frame(), QRectF(150, 0, 1, 200));
    // Neither index counts as a visible divider, including the one drawn at 150. So no tracking
    // area is set up, and the drag below moves nothing.
    EXPECT_FALSE(split->isDividerVisibleAtIndex(0, split->root()));
    EXPECT_FALSE(split->isDividerVisibleAtIndex(1, split->root()));
    split->updateTrackingAreas();
    EXPECT_TRUE(split->trackingAreas().empty());

    EXPECT_EQ(split->hitTest(QPointF(150.5, 100)), split); // the divider view's click is the split view's
    EventSimulator input(*window);
    input.mouseDown(QPointF(150.5, 100));
    input.mouseDragged(QPointF(60, 100));
    input.mouseUp(QPointF(60, 100));
    EXPECT_EQ(split->areaWithName("a")->frame().width(), 150.0);
    EXPECT_TRUE(delegate.resized.empty());
}

TEST_F(QZMultiSplitViewTest, HidingShrinksTheAreaByTheEaseInCurveAndCompletesOnce)
{
    addListAndChart();
    std::vector<QString> log;
    setLogSink([&](const QString& line) { log.push_back(line); });
    int completions = 0, refused = 0;
    // Hides chart over 0.25 s and counts calls to its completion.
    split->hideAreasWithNames({QStringLiteral("chart")}, 0.25, [&] { ++completions; });
    Area* area = split->areaWithName("chart");
    EXPECT_TRUE(area->isAnimating());

    clock.advance(0.125);
    TimedAnimation::runFrame();
    // Halfway through, at 0.125 of 0.25 s, the chart keeps 131 of its 150 points. The list takes
    // the rest: 301 - 1 - 131 = 169.
    EXPECT_EQ(area->frame().width(), 131.0); // round(0.875 × 150)
    EXPECT_EQ(area->clipView()->frame().width(), 131.0);
    EXPECT_EQ(chart->frame(), QRectF(0, 0, 150, 200)); // kept at size, cut by the clip view
    EXPECT_EQ(split->areaWithName("list")->frame().width(), 169.0);

    // A second sizing animation while one is running is refused with one logged warning, and its
    // completion is never called.
    split->revealAreasWithNames({QStringLiteral("list")}, 0.25, [&] { ++refused; });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], QStringLiteral("QZMultiSplitView - Warning: Attempt to restart areaSizingAnimation while it is still running"));

    // 0.325 s in total passes the 0.25 s end. By then the completion has run once, the chart is
    // hidden, and the list takes all 301 points with no divider inside the view.
    clock.advance(0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_FALSE(split->isSizingAnimationRunning());
    EXPECT_TRUE(split->isAreaHidden("chart"));
    EXPECT_FALSE(area->isAnimating());
    EXPECT_EQ(split->areaWithName("list")->frame().width(), 301.0);
    for (const QZMultiSplitDividerView* divider : shownDividers(*split))
        EXPECT_GE(divider->frame().x(), 301.0); // the list's, past the end
    // Time passing after the end does not call either completion again.
    clock.advance(1.0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(refused, 0);
}

TEST_F(QZMultiSplitViewTest, UnknownNamesFindNothingAndANegativeDurationMeansAQuarterSecond)
{
    addListAndChart();
    // Unknown or empty names report as hidden, and an empty name finds no area.
    EXPECT_TRUE(split->isAreaHidden("nowhere"));
    EXPECT_TRUE(split->isAreaHidden(QString()));
    EXPECT_FALSE(split->isAreaHidden("chart"));
    EXPECT_EQ(split->areaWithName(QString()), nullptr);
    int completions = 0;
    // With no known name, no animation starts and the completion is never called.
    split->hideAreasWithNames({QStringLiteral("nowhere"), QString()}, 0.25, [&] { ++completions; });
    EXPECT_FALSE(split->isSizingAnimationRunning());
    clock.advance(1.0);
    EXPECT_EQ(completions, 0);

    // -1 runs for the default 0.25 s: still running at 0.24 and finished by 0.29. The unknown name
    // is skipped.
    split->hideAreasWithNames({QStringLiteral("nowhere"), QStringLiteral("chart")}, -1, [&] { ++completions; });
    clock.advance(0.24);
    EXPECT_TRUE(split->isSizingAnimationRunning());
    clock.advance(0.05);
    EXPECT_FALSE(split->isSizingAnimationRunning());
    EXPECT_EQ(completions, 1);
}

TEST_F(QZMultiSplitViewTest, RevealingGrowsFromNothingToWhatTheTreeGivesTheAreaNow)
{
    addListAndChart();
    int completions = 0;
    // An area already visible collapses and grows back.
    split->revealAreasWithNames({QStringLiteral("chart")}, 0.25, [&] { ++completions; });
    // Revealing snaps the chart to 0 at once and tells its panel it is about to appear in this
    // area.
    Area* area = split->areaWithName("chart");
    EXPECT_EQ(area->frame().width(), 0.0);
    EXPECT_EQ(chart->appearances, std::vector<Area*>{area});
    clock.advance(0.3);
    EXPECT_EQ(area->frame().width(), 150.0);
    EXPECT_EQ(completions, 1);

    split->hideAreaNamed("chart");
    clock.advance(0.3);
    ASSERT_TRUE(split->isAreaHidden("chart"));
    split->setFrame(QRectF(0, 0, 401, 200)); // the window grew while the chart was hidden
    // The target comes from the tree as it is now: 401 less a divider leaves 400, or 200 for each
    // area.
    split->revealAreaNamed("chart");
    EXPECT_FALSE(split->isAreaHidden("chart"));
    EXPECT_EQ(chart->frame().size(), QSizeF(200, 200)); // at full size from the start
    clock.advance(0.125);
    TimedAnimation::runFrame();
    EXPECT_EQ(area->frame().width(), 175.0); // ease-out: round(0.875 × 200)
    clock.advance(0.2);
    EXPECT_EQ(area->frame().width(), 200.0);
    EXPECT_EQ(split->areaWithName("list")->frame().width(), 200.0);
    // Only the two reveals announced an appearance; hiding added none.
    EXPECT_EQ(chart->appearances.size(), 2u);
}

TEST_F(QZMultiSplitViewTest, ViewsSlideInFromTheSideOfTheirPlaceInTheList)
{
    auto* first = new SplitPanel;
    auto* second = new SplitPanel;
    auto* third = new SplitPanel;
    // One area holds three views, listed in the order first, second, third.
    split->addAreas({Area::areaWithName(QStringLiteral("panels"), 1, 0, 0, 0, false, {}, {first, second, third})}, false);
    Area* area = split->areaWithName("panels");
    // Ordering in without animation hides the other views and fills the area at once.
    split->orderInView(second, area, false);
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(second->frame(), QRectF(0, 0, 301, 200));
    EXPECT_TRUE(delegate.ordered.empty()); // no message without animation

    // third comes later in the list than second, so it waits just past the right edge, at x 301,
    // and is told it will appear.
    split->prepareAnimatedOrderInView(third, area);
    EXPECT_EQ(third->frame(), QRectF(301, 0, 301, 200)); // a later view waits on the right
    EXPECT_EQ(third->appearances, std::vector<Area*>{area});
    // The active view changes at once, while the slide runs on the clock.
    split->orderInView(third, area, true);
    EXPECT_EQ(area->activeView(), third);
    split->orderInView(first, area, true); // ignored while a switch runs
    clock.advance(0.125);
    TimedAnimation::runFrame();
    // Midway, second has moved out to the left and third lies partly inside.
    EXPECT_LT(second->frame().x(), 0.0);
    EXPECT_GT(third->frame().x(), 0.0);
    EXPECT_LT(third->frame().x(), 301.0);
    clock.advance(0.2);
    EXPECT_EQ(third->frame(), QRectF(0, 0, 301, 200));
    EXPECT_TRUE(second->isHidden());
    ASSERT_EQ(delegate.ordered.size(), 1u);
    // The delegate hears about the switch only when it ends, as the pair (third, second).
    EXPECT_EQ(delegate.ordered[0], std::make_pair(static_cast<View*>(third), static_cast<View*>(second)));
    EXPECT_TRUE(first->isHidden());

    // first precedes third in the list, so it enters from the left and third leaves to the right.
    split->orderInView(first, area, true); // an earlier view comes in from the left
    clock.advance(0.125);
    TimedAnimation::runFrame();
    EXPECT_GT(third->frame().x(), 0.0);
    EXPECT_LT(first->frame().x(), 0.0);
    clock.advance(0.2);
    EXPECT_EQ(first->frame(), QRectF(0, 0, 301, 200));
    EXPECT_EQ(delegate.ordered.size(), 2u);
}

TEST_F(QZMultiSplitViewTest, PlaceholdersReportTheirAreaAndBackgroundsLieBehind)
{
    PlaceholderProxy proxy;
    auto* background = new View;
    // The placeholder reports its frames to the proxy instead of being shown.
    auto* placeholder = QZMultiSplitLayoutAreaPlaceholderView::placeholderViewWithProxy(&proxy);
    auto drawn = Area::areaWithName(QStringLiteral("drawn"), 1, 0, 0, 0, true, {}, {placeholder});
    // side stacks top and drawn vertically and has its own background view.
    auto side = Area::areaWithName(QStringLiteral("side"), 1, 0, 0, 0, true, {leaf("top", 1), drawn}, {}, false, background);
    split->addAreas({leaf("list", 1), side}, false);
    // The placeholder gets no clip view and is never added as a subview.
    EXPECT_EQ(drawn->clipView(), nullptr);
    EXPECT_EQ(placeholder->superview(), nullptr);
    ASSERT_FALSE(proxy.frames.empty());
    // Its rectangle, relative to the area with the background view.
    EXPECT_EQ(proxy.frames.back(), QRectF(0, 101, 150, 99));
    // The background view takes side's frame and is the split view's first subview, so it lies
    // behind the others.
    EXPECT_EQ(background->frame(), QRectF(151, 0, 150, 200));
    EXPECT_EQ(split->subviews().front(), background);

    // Resizing the split view reports again: 299 splits into 150 and 149, and the placeholder
    // starts at 151.
    split->setFrame(QRectF(0, 0, 301, 300));
    EXPECT_EQ(proxy.frames.back(), QRectF(0, 151, 150, 149));
}
