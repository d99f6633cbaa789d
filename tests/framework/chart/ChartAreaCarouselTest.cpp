/*
 * Tests the chart main area: the carousel's rubber band, rotation and bounce, full view, dragging
 * feedback and the accessory popovers opened from scope-bar buttons. ChartAreaCarouselTest uses a
 * ChartAreaHost whose clock moves only through step(), which advances time, ticks the shared
 * animation frames and drains the main queue, so every animation runs at known times.
 * ChartAreaPopoverTest builds a real window holding a main area with one series in one leaf, and
 * routes accessory requests to a PanelSource that records each request and returns SeriesPanel
 * controllers. A panel stores the area it may ask for its alternate form in the source's target,
 * which lets tests see whether that link was handed over.
 */
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/ui/Event.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "tests/framework/chart/ChartAreaTestSupport.h"

#include <gtest/gtest.h>

using tarvik::test::ChartAreaHost;

namespace {

class ChartAreaCarouselTest : public ::testing::Test {
protected:
    ChartAreaHost host;
    // Bound to the host's main area; it is declared after host, so host is already built when this
    // reference is set.
    QZChartMainArea& main = *host.mainArea;

    // The clock advances first so the frame tick samples animations at the new time, and the drain
    // then runs completions those animations posted; step(0.0) ticks and drains without time
    // passing.
    void step(double seconds)
    {
        host.clock.advance(seconds);
        platform::AnimationFrames::shared().tick();
        platform::MainQueue::drain();
    }
    // A detached area, not yet in main's tree, showing one series from the host; rotation tests
    // install it themselves.
    std::shared_ptr<QZChartArea> leafShowing(const QString& identifier)
    {
        auto leaf = std::make_shared<QZChartArea>(host.preferences, &main, nullptr);
        leaf->addControllerForSeries(host.series(identifier));
        return leaf;
    }
};

// A series panel that records the area it may ask for its alternate form.
class SeriesPanel : public QZShapeWindowViewController, public QZChartAreaAlternateRequesting {
public:
    explicit SeriesPanel(QZChartArea** target) : m_target(target) {}
    // Writes through to the PanelSource's target, so the test sees which area the panel was told
    // to ask.
    void setRequestAlternateViewControllerTarget(QZChartArea* area) override { *m_target = area; }

protected:
    // Gives each panel a 200 by 120 view to show.
    void loadView() override { setView(new platform::View(QRectF(0, 0, 200, 120))); }

private:
    QZChartArea** m_target;
};

class PanelSource : public QZChartAreaButtonDelegate {
public:
    std::unique_ptr<QZShapeWindowViewController> chartViewMainAreaNeedsAccessoryWindowViewControllerForSeries(
        QZChartMainArea&, const std::shared_ptr<QZChartSeries>& series, bool alternate) override
    {
        // Each series request is logged with its alternate flag, and every panel shares the same
        // target slot.
        requests.push_back({series.get(), alternate});
        return std::make_unique<SeriesPanel>(&target);
    }
    std::unique_ptr<QZShapeWindowViewController> chartViewMainAreaNeedsAccessoryWindowViewControllerForToolButton(
        QZChartMainArea&, QZChartArea& area) override
    {
        toolAreas.push_back(&area);
        return std::make_unique<SeriesPanel>(&target);
    }
    std::vector<std::pair<const QZChartSeries*, bool>> requests;
    std::vector<QZChartArea*> toolAreas;
    QZChartArea* target = nullptr;
};

class ChartAreaPopoverTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A single 1440 by 900 screen at scale 1 gives popover placement a fixed screen.
        platform::Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 1.0}});
        owner->setLayer(platform::Layer::make());
        owner->setWantsLayer(true);
        window.setContentView(owner);
        window.makeKeyAndOrderFront();
        // The main area draws into the owner view's layer, which must exist before the area is
        // made.
        mainArea = QZChartMainArea::make(preferences, owner, owner->layer());
        mainArea->setFrame(QRectF(0, 0, 800, 500));
        mainArea->setSeriesButtonDelegate(&panels);
        mainArea->setWantsToolButton(true);
        series->setIdentifier(QStringLiteral("hr"));
        series->setTitle(QStringLiteral("Heart rate"));
        series->setDisplaysAccessoryButton(true);
        mainArea->addSeries(series);
        // A flat arrangement of the one series yields one leaf, taken as the first area's first
        // subarea.
        mainArea->arrangeSeriesInFlatArea({series}, true);
        leaf = mainArea->areas()[0]->areas()[0].get();
        mainArea->layout(true);
    }
    void TearDown() override
    {
        // The main area is released first, then settle lets deferred work finish before the screen
        // list is cleared.
        mainArea.reset();
        settle();
        platform::Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
    void settle()
    {
        // The second drain runs work posted while the first one ran.
        clock.advance(1.0);
        platform::MainQueue::drain();
        platform::MainQueue::drain();
    }
    // The button is found by series identity in the leaf's scope bar.
    QZScopeBarButton& seriesButton() { return *leaf->scopeBar()->buttonRepresentingObject(series.get()); }

    platform::ScopedManualClock clock{platform::Date(100.0)};
    platform::Window window{QRectF(0, 0, 800, 500)};
    platform::View* owner = new platform::View(QRectF(0, 0, 800, 500));
    std::shared_ptr<QZChartPreferences> preferences = std::make_shared<QZChartPreferences>();
    std::shared_ptr<QZChartSeries> series = tarvik::test::seriesOfValues({{120}, {130}, {125}}, 1);
    std::shared_ptr<QZChartMainArea> mainArea;
    QZChartArea* leaf = nullptr;
    PanelSource panels;
};

} // namespace

TEST_F(ChartAreaCarouselTest, TheRubberBandFollowsTheDragAndStopsAtItsMaximum)
{
    main.setNumberOfSubareas(1);
    QZChartArea& row = *main.areas()[0];
    // Worked numbers with limits 20 and 80: no drag leaves x at 0, a 30-point drag moves only 14,
    // and −90 stops at −20.
    for (const auto& [delta, x] : std::vector<std::pair<double, double>>{{0, 0}, {30, 14}, {-90, -20}}) {
        main.prepareCarouselForArea(&row, delta, 20, 80);
        EXPECT_EQ(row.layer()->position().x(), x) << delta;
    }
}

TEST_F(ChartAreaCarouselTest, ARotationSlidesTheIncomingAreaInAndLeavesItInTheOutgoingOnesPlace)
{
    host.resize(QSizeF(400, 601));
    main.setSplitSubareasVertically(true);
    main.setNumberOfSubareas(2);
    main.areas()[0]->setSpace(1);
    main.areas()[1]->setSpace(1);
    const auto outgoing = main.areas()[1];
    outgoing->addControllerForSeries(host.series("out"));
    main.layout(true);
    // Two equal spaces in a 601-point height put the lower area at y 301 with height 300.
    ASSERT_EQ(outgoing->frame(), QRectF(0, 301, 400, 300));
    const auto incoming = leafShowing("in");
    main.setCarouselRotating(true);
    bool finished = false;
    main.rotateCarouselFromArea(outgoing, incoming, 1, [&](bool done) { finished = done; });

    // Two zero-time steps let the incoming area be installed in the outgoing one's frame before
    // any time passes.
    step(0.0);
    step(0.0);
    ASSERT_EQ(incoming->layer()->superlayer(), main.layer().get());
    EXPECT_EQ(incoming->frame(), outgoing->frame());
    EXPECT_EQ(incoming->seriesDisplayFrame().width(), 400); // fitted at its final size
    // After 0.125 s both areas are mid-slide, exactly 400 points apart.
    step(0.125);
    const double incomingX = incoming->layer()->presentation().position.x();
    const double outgoingX = outgoing->layer()->presentation().position.x();
    EXPECT_GT(incomingX, 0);
    EXPECT_LT(incomingX, 400);
    EXPECT_NEAR(outgoingX, incomingX - 400, 1e-6); // side by side
    EXPECT_FALSE(finished);
    // By 0.325 s the slide has ended; the extra tick delivers the completion with done true.
    step(0.2);
    step(0.0);
    EXPECT_TRUE(finished);
    ASSERT_EQ(main.areas().size(), 2u);
    // The incoming area takes the outgoing one's index, and the outgoing area is detached with its
    // display controller hidden.
    EXPECT_EQ(main.areas()[1], incoming);
    EXPECT_EQ(outgoing->superArea(), nullptr);
    EXPECT_EQ(outgoing->layer()->superlayer(), nullptr);
    EXPECT_FALSE(outgoing->displayControllers()[0]->isVisible());
    EXPECT_EQ(incoming->layer()->position(), QPointF(0, 301));
    EXPECT_FALSE(main.carouselRotating());
    // The rotation time is recorded on the test clock: at least 0.25 and no later than now.
    EXPECT_GE(main.lastCarouselRotationTimestamp(), 0.25);
    EXPECT_LE(main.lastCarouselRotationTimestamp(), host.clock.now().timeIntervalSinceReferenceDate());
}

TEST_F(ChartAreaCarouselTest, TheBounceSwingsOutAndSettlesAfterOneAndAQuarterSeconds)
{
    host.resize(QSizeF(500, 300));
    main.setNumberOfSubareas(1);
    main.areas()[0]->setSpace(1);
    main.layout(true);
    QZChartArea& row = *main.areas()[0];
    row.visualizeCarouselWithDirection(1);
    // Direction 1 swings out 32 points at once; 0.36 s later the model offset is −22.4.
    EXPECT_DOUBLE_EQ(row.layer()->transform().dx(), 32);
    step(0.36);
    EXPECT_DOUBLE_EQ(row.layer()->transform().dx(), -22.4);
    step(0.8);
    // At 1.16 s the swing is still moving; after another 0.15 s and a final tick it is back at the
    // identity.
    EXPECT_FALSE(row.layer()->presentation().transform.isIdentity()); // the last step is still moving
    step(0.15);
    step(0.0);
    EXPECT_TRUE(row.layer()->transform().isIdentity());
    EXPECT_TRUE(row.layer()->presentation().transform.isIdentity());

    // A bounce whose area goes away stops quietly.
    main.areas()[0]->visualizeCarouselWithDirection(-1);
    // The test passes if stepping two seconds after the area is removed completes without failure.
    main.removeAreas();
    step(2.0);
}

TEST_F(ChartAreaPopoverTest, OptionOpensTheAlternatePanelAndThePanelCanAskToBeReopenedInIt)
{
    // With Option held, the popup asks for the alternate panel, and that panel is given no target.
    platform::Event::setCurrentModifierFlags(platform::OptionKeyMask);
    leaf->QZScopeBarDidSelectPopupForButton(*leaf->scopeBar(), seriesButton());
    ASSERT_EQ(panels.requests.size(), 1u);
    EXPECT_TRUE(panels.requests[0].second);
    EXPECT_EQ(panels.target, nullptr); // the alternate form is not asked to switch again
    auto* first = dynamic_cast<QZScopeBarAccessoryWindowController*>(leaf->currentAccessoryWindowController());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->button(), &seriesButton());
    // The popover is anchored to the series button with the class's anchor radius.
    EXPECT_EQ(first->roundAnchorRadius(), QZChartArea::kAccessoryAnchorRadius);
    first->closeWindowAndMakeParentKey(false);
    settle();
    EXPECT_EQ(leaf->currentAccessoryWindowController(), nullptr);

    platform::Event::setCurrentModifierFlags(0);
    // Without Option the normal panel is requested and given the leaf as its target; asking
    // through the leaf reopens the alternate form on the same button.
    leaf->QZScopeBarDidSelectPopupForButton(*leaf->scopeBar(), seriesButton());
    ASSERT_EQ(panels.requests.size(), 2u);
    EXPECT_FALSE(panels.requests[1].second);
    EXPECT_EQ(panels.target, leaf);
    leaf->requestAlternateViewControllerForSeries(series);
    settle();
    ASSERT_EQ(panels.requests.size(), 3u);
    EXPECT_TRUE(panels.requests[2].second);
    auto* reopened = dynamic_cast<QZScopeBarAccessoryWindowController*>(leaf->currentAccessoryWindowController());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->button(), &seriesButton());

    // The tool button requests a panel once, for the leaf it belongs to.
    leaf->QZScopeBarDidSelectButton(*leaf->scopeBar(), *leaf->toolButton());
    ASSERT_EQ(panels.toolAreas.size(), 1u);
    EXPECT_EQ(panels.toolAreas[0], leaf);
}

TEST_F(ChartAreaPopoverTest, AnAreaThatGoesAwayClosesItsPopover)
{
    leaf->QZScopeBarDidSelectPopupForButton(*leaf->scopeBar(), seriesButton());
    ASSERT_TRUE(leaf->currentAccessoryWindowController());
    tarvik::test::LogCapture log;
    // Removing the areas while a popover is open logs this line and clears it.
    mainArea->removeAreas();
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Accessory Window still active, clearing")));
    settle();
}

TEST_F(ChartAreaCarouselTest, FullViewSwapsTheButtonHidesTheOtherAreasAndInCarouselModeTheToolButton)
{
    host.preferences->setShowFullviewButton(true);
    host.preferences->setUsesCarouselMode(true);
    main.setWantsToolButton(true);
    main.setSplitSubareasVertically(true);
    main.setNumberOfSubareas(2);
    QZChartArea& first = *main.areas()[0];
    QZChartArea& second = *main.areas()[1];
    first.setSpace(1);
    second.setSpace(1);
    first.addControllerForSeries(host.series("a"));
    second.addControllerForSeries(host.series("b"));
    main.layout(true);

    // The full-view transition runs on the clock.
    const auto settle = [&] {
        for (int i = 0; i < 40 && main.animatingFullview(); ++i)
            step(0.05);
    };
    first.QZScopeBarDidSelectButton(*first.scopeBar(), *first.toggleFullviewButton());
    settle();
    EXPECT_EQ(main.fullviewArea(), &first);
    // In carousel mode full view hides the tool button; the chosen area takes the main frame and
    // the other fades to 0.
    EXPECT_TRUE(first.toolButton()->hidden());
    EXPECT_EQ(first.frame(), main.frame());
    EXPECT_EQ(first.layer()->opacity(), 1.0);
    EXPECT_EQ(second.layer()->opacity(), 0.0);

    // Toggling again leaves full view, shows the other area and restores the tool button.
    first.QZScopeBarDidSelectButton(*first.scopeBar(), *first.toggleFullviewButton());
    settle();
    EXPECT_EQ(main.fullviewArea(), nullptr);
    EXPECT_FALSE(first.toolButton()->hidden());
    EXPECT_EQ(second.layer()->opacity(), 1.0);
    EXPECT_EQ(first.frame().height(), 200);
}

TEST_F(ChartAreaCarouselTest, DraggingDimsTheAreasAndShowsThePlaceholder)
{
    const auto a = host.series("a"), b = host.series("b");
    main.arrangePointsEvenly({a, b}, true);
    main.layout(true);
    QZChartArea& first = *main.areas()[0];
    QZChartArea& second = *main.areas()[1];
    // The dragged area drops to 0.3, the others to 0.7 with their scope layers at 0.4; removal
    // restores 1.0.
    main.applyDraggingIndicator(&first);
    EXPECT_EQ(first.layer()->opacity(), 0.3);
    EXPECT_EQ(second.layer()->opacity(), 0.7);
    EXPECT_EQ(second.scopeLayer()->opacity(), 0.4);
    main.removeDraggingIndicator();
    EXPECT_EQ(first.layer()->opacity(), 1.0);
    EXPECT_EQ(second.scopeLayer()->opacity(), 1.0);

    // The placeholder button takes the series identifier as its title.
    second.showPlaceHolderButtonForSeries(a);
    ASSERT_TRUE(second.scopeBar()->placeHolder());
    EXPECT_EQ(second.scopeBar()->placeHolder()->title(), QStringLiteral("a"));
    // Hiding keeps the placeholder in the named area; nullptr removes it everywhere.
    main.hidePlaceHolderButtonExceptInArea(&second);
    EXPECT_TRUE(second.scopeBar()->placeHolder());
    main.hidePlaceHolderButtonExceptInArea(nullptr);
    EXPECT_FALSE(second.scopeBar()->placeHolder());
}
