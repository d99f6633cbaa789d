/*
 * Tests the fireworks controller and its celebration overlay against a manual clock, so every
 * launch, fade and text step happens at a known time. The controller tests give
 * QZFireworksController a bare layer with launcher and colour counts, then step time with run().
 * They check the rocket list, emitter speeds that scale with layer height, the half-second launch
 * rhythm and that a fixed seed renders the same frame. The overlay tests put a QZFireworksView in
 * a window with a Closer delegate and feed it intro and achievement maps. They follow its timed
 * steps through texts, rocket start, looping, closing requests, resizing, removal and stopping.
 * Each fixture seeds the random source in SetUp so that timings and images repeat.
 */
#include "framework/controls/QZFireworksController.h"
#include "framework/controls/QZFireworksView.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::UiTest;

namespace {

// Size of the rocket palette; the first construction case expects 20 launchers to yield this many
// rockets, not 20.
const int kPalette = QZColors::numberOfFireworkRocketColors();

// Rebuilds a colour with alpha 1 from its RGB parts, so the check on the rocket colour below
// expects the palette colour made fully opaque.
Color opaqueColor(const Color& c)
{
    return Color::calibratedRGB(c.redComponent(), c.greenComponent(), c.blueComponent(), 1.0);
}

// Advances the clock in small steps, letting animations, completions and delayed steps run.
void run(ManualClock& clock, double seconds)
{
    // A hair past the end, so work due exactly then runs despite rounding.
    const double end = clock.now().timeIntervalSinceReferenceDate() + seconds + 1e-6;
    // Re-reads the clock on each pass, because the body advances it; a run of 0.12 s steps 0.05,
    // 0.05 and then about 0.020001.
    for (double now = clock.now().timeIntervalSinceReferenceDate(); now < end - 1e-9;
         now = clock.now().timeIntervalSinceReferenceDate()) {
        // Commits pending layer changes before queued work runs, so animations added by the
        // previous step are registered before the clock moves.
        Transaction::flush();
        MainQueue::drain();
        // Caps the step at 0.05 s and at the time left, so the loop never overshoots the end.
        clock.advance(std::min(0.05, end - now));
    }
    // One more flush and drain after the last advance, so completions and delayed steps due
    // exactly at the end take effect before the caller checks state.
    Transaction::flush();
    MainQueue::drain();
}

class FireworksControllerTest : public ::testing::Test {
protected:
    // A fixed seed makes the random birth rates and launch choices the same on every run of each
    // test.
    void SetUp() override { QZFireworksController::seedRandom(42); }
    LayerRef layerOfSize(double w, double h)
    {
        auto layer = Layer::make();
        layer->setBounds(QRectF(0, 0, w, h));
        return layer;
    }
    // The clock starts at a fixed date and moves only when run() advances it.
    ScopedManualClock clock{Date(2000.0)};
};

TEST_F(FireworksControllerTest, RocketsAreBuiltOnePerColourUpToTheLaunchers)
{
    auto layer = layerOfSize(400, 400);
    const struct {
        long long launchers, colours;
        std::size_t rockets;
    } cases[] = {{20, 3, std::size_t(kPalette)}, {0, 3, 1}, {-4, 3, 1}, {4, 10, 4}, {3, 0, 3}};
    for (const auto& c : cases) {
        QZFireworksController fireworks(layer.get(), 1.0, c.launchers, c.colours, 20);
        EXPECT_EQ(fireworks.availableRockets().size(), c.rockets) << c.launchers;
        // In every case the emitter is added as a sublayer of the layer passed in.
        EXPECT_EQ(fireworks.mortor()->superlayer(), layer.get());
    }
    // Two colours alternate the first two palette colours.
    QZFireworksController fireworks(layer.get(), 1.0, 6, 2, 20);
    const auto& rockets = fireworks.availableRockets();
    ASSERT_EQ(rockets.size(), 6u);
    for (std::size_t i = 0; i < rockets.size(); ++i) {
        EXPECT_EQ(rockets[i]->name, QStringLiteral("rocket%1").arg(i));
        // With two colours, rocket i takes palette colour i % 2: rocket0 red-index 0, rocket1
        // index 1, rocket2 index 0 again.
        EXPECT_EQ(rockets[i]->color, opaqueColor(QZColors::fireworkRocketColorWithIndex(int(i % 2))));
        // Birth rates are random but must stay within 0.1 to 0.6 per rocket.
        EXPECT_GE(rockets[i]->birthRate, 0.1f);
        EXPECT_LE(rockets[i]->birthRate, 0.6f);
        ASSERT_EQ(rockets[i]->emitterCells.size(), 3u);
        EXPECT_EQ(rockets[i]->emitterCells[1]->name, QStringLiteral("firework"));
        EXPECT_EQ(rockets[i]->emitterCells[2]->emitterCells.size(), 1u); // glitter
    }
    EXPECT_FALSE(QZFireworksController::particleImageNamed(QStringLiteral("QZFireworksSpark")).isNull());
    EXPECT_FALSE(QZFireworksController::particleImageNamed(QStringLiteral("QZFireworksFlare")).isNull());
}

TEST_F(FireworksControllerTest, SpeedsFollowTheHeightOfTheLayer)
{
    // Rocket speed grows with layer height: 400 at height 400 and 770 at 1200, and the resize test
    // below checks 585 at 800. All three fit 400 + (height − 400) / 800 × 370. The burst speed
    // follows too, from 120 to 172.8.
    for (const auto& [height, rocket, burst] : {std::tuple{400.0, 400.0, 120.0}, std::tuple{1200.0, 770.0, 172.8}}) {
        auto layer = layerOfSize(600, height);
        QZFireworksController fireworks(layer.get(), 1.0, 3, 3, 20);
        fireworks.startRockets();
        // The first launch comes 0.5 s after start and one follows every 0.5 s, so 1.6 s holds
        // launches at 0.5, 1.0 and 1.5.
        run(clock, 1.6); // three launches
        ASSERT_EQ(fireworks.mortor()->emitterCells().size(), 3u);
        for (const EmitterCellRef& cell : fireworks.mortor()->emitterCells()) {
            EXPECT_DOUBLE_EQ(cell->velocity, rocket);
            EXPECT_NEAR(cell->subCellNamed(QStringLiteral("firework"))->velocity, burst, 1e-9);
        }
        // The emitter sits at the bottom centre of the 600-wide layer (x 300) and spans half its
        // width, 10 points high.
        EXPECT_EQ(fireworks.mortor()->emitterPosition(), QPointF(300, 0));
        EXPECT_EQ(fireworks.mortor()->emitterSize(), QSizeF(300, 10));
    }
    // A layer without height changes nothing.
    auto flat = layerOfSize(600, 0);
    QZFireworksController fireworks(flat.get(), 1.0, 2, 2, 20);
    fireworks.startRockets();
    run(clock, 1.1);
    ASSERT_EQ(fireworks.mortor()->emitterCells().size(), 2u);
    // With zero height the speeds and position keep their defaults: velocity 400 and position (0,
    // 0).
    EXPECT_EQ(fireworks.mortor()->emitterCells()[0]->velocity, 400.0);
    EXPECT_EQ(fireworks.mortor()->emitterPosition(), QPointF(0, 0));
}

TEST_F(FireworksControllerTest, LaunchesEveryHalfSecondUntilStopped)
{
    auto layer = layerOfSize(800, 600);
    QZFireworksController fireworks(layer.get(), 1.0, 4, 10, 20);
    fireworks.startRockets();
    EXPECT_TRUE(fireworks.rocketLauncherActive());
    // Stopping straight after start cancels the pending launch, so after 3 s nothing has been
    // launched and all 4 rockets remain available.
    fireworks.stop();
    run(clock, 3.0);
    EXPECT_FALSE(fireworks.rocketLauncherActive());
    EXPECT_EQ(fireworks.availableRockets().size(), 4u);
    EXPECT_TRUE(fireworks.mortor()->emitterCells().empty());

    fireworks.startRockets();
    // Each half second adds the next rocket in order, rocket0 to rocket3, to the emitter and takes
    // it out of the available list.
    for (std::size_t n = 1; n <= 4; ++n) {
        run(clock, 0.5);
        ASSERT_EQ(fireworks.mortor()->emitterCells().size(), n);
        EXPECT_EQ(fireworks.mortor()->emitterCells().back()->name, QStringLiteral("rocket%1").arg(n - 1));
    }
    // Once the last available rocket is up, the launcher turns itself off.
    EXPECT_FALSE(fireworks.rocketLauncherActive());
    EXPECT_TRUE(fireworks.availableRockets().empty());
    run(clock, 3.0);
    // Particles are still alive 3 s later, and stop() clears them at once rather than letting them
    // fade.
    EXPECT_GT(fireworks.mortor()->particleCount(), 0u);
    fireworks.stop();
    EXPECT_EQ(fireworks.mortor()->particleCount(), 0u);
}

TEST_F(FireworksControllerTest, AFixedSeedRendersTheSameFrame)
{
    // The lambda reseeds with 7 before building a fresh layer and controller, so both calls go
    // through identical random draws.
    auto frame = [this] {
        QZFireworksController::seedRandom(7);
        auto layer = layerOfSize(400, 300);
        QZFireworksController fireworks(layer.get(), 1.0, 5, 5, 20);
        fireworks.updateEmitters();
        fireworks.startRockets();
        run(clock, 4.0);
        return LayerRenderer::renderToImage(*layer, QSizeF(400, 300), 1.0, Qt::black);
    };
    const QImage first = frame();
    const QImage second = frame();
    EXPECT_EQ(first, second);
    // Compares against an untouched layer of the same size, so an empty frame could not pass the
    // equality check above.
    EXPECT_NE(first, LayerRenderer::renderToImage(*layerOfSize(400, 300), QSizeF(400, 300), 1.0, Qt::black));
}

// The celebration overlay ------------------------------------------------------------------------

class Closer : public QZFireworksViewDelegate {
public:
    // Counts closing requests so that tests can check how many times Escape or the button asked
    // the delegate to close.
    void QZFireworksViewRequestsClosing(QZFireworksView&) override { ++requests; }
    int requests = 0;
};

QVariantMap intro(const QString& text)
{
    // An intro entry carries only the intro text; it shows in the text layer with an empty
    // heading.
    return {{kQZFireworksTextIntroKey, text}};
}

QVariantMap achievement(const QString& heading, const QString& subText)
{
    // An achievement entry shows its heading in the heading layer and its sub-text in the text
    // layer.
    return {{kQZFireworksTextHeadingKey, heading}, {kQZFireworksTextSubTextKey, subText}};
}

class FireworksViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A fixed seed per test, so rocket timing under the overlay repeats.
        QZFireworksController::seedRandom(3);
    }
    void TearDown() override
    {
        // Lets pending transactions and queued steps run before the base fixture tears down the
        // window.
        run(clock, 0.1);
        UiTest::TearDown();
    }
    QZFireworksView& make(QList<QVariantMap> info, long long launchers = 3, long long colours = 3)
    {
        // The overlay fills the 800 × 500 window; the launcher and colour counts go through the
        // clamping checked in the last tests.
        overlay = new QZFireworksView(QRectF(0, 0, 800, 500), std::move(info), QStringLiteral("Close"), launchers, colours);
        overlay->setDelegate(&closer);
        window.contentView()->addSubview(overlay);
        window.makeKeyAndOrderFront();
        // First responder so simulated key presses such as Escape reach the overlay.
        window.makeFirstResponder(overlay);
        return *overlay;
    }
    QString heading() const { return overlay->headingLayer().string(); }
    QString text() const { return overlay->textLayer().string(); }
    // False while the overlay has not yet created its fireworks controller.
    bool launching() const { return overlay->fireworks() && overlay->fireworks()->rocketLauncherActive(); }
    // Converts the button centre to window coordinates (nullptr target) because the event
    // simulator clicks in the window.
    QPointF inButton() const { return overlay->convertPointToView(overlay->buttonRect().center(), nullptr); }

    ScopedManualClock clock{Date(3000.0)};
    Window window{QRectF(100, 100, 800, 500)};
    EventSimulator input{window};
    QZFireworksView* overlay = nullptr;
    Closer closer;
};

TEST_F(FireworksViewTest, AnIntroThenOneAchievementStartsTheRocketsOnceItIsShown)
{
    // The intro counts as item 0, so firstItemIndex becomes 1, the index of the first achievement.
    make({intro(QStringLiteral("Well done")), achievement(QStringLiteral("10 runs"), QStringLiteral("in March"))});
    overlay->startFireworks();
    run(clock, 3.0); // the first step: 0.5 s wait, 1.5 s fade-out, then the texts
    EXPECT_EQ(heading(), QString());
    EXPECT_EQ(text(), QStringLiteral("Well done"));
    EXPECT_EQ(overlay->firstItemIndex(), 1);
    run(clock, 6.0); // 9 s: the achievement is fading in
    EXPECT_EQ(heading(), QStringLiteral("10 runs"));
    EXPECT_EQ(text(), QStringLiteral("in March"));
    // At 9 s the achievement is still fading in, and rockets wait for the fade-in to finish; by
    // 11.2 s they are launching.
    EXPECT_FALSE(launching());
    run(clock, 2.2); // 11.2 s: faded in
    EXPECT_TRUE(launching());
    run(clock, 20.0);
    EXPECT_EQ(heading(), QStringLiteral("10 runs"));
    EXPECT_EQ(overlay->headingLayer().opacity(), 1.0);
    // A single achievement stays on screen without looping, and only the three launchers' rockets
    // are ever launched.
    EXPECT_EQ(overlay->fireworks()->mortor()->emitterCells().size(), 3u);
}

TEST_F(FireworksViewTest, AnIntroAloneLaunchesNothing)
{
    make({intro(QStringLiteral("Nothing new yet"))});
    overlay->startFireworks();
    // With only an intro, no step ever starts the rockets, even after 20 s.
    run(clock, 20.0);
    EXPECT_EQ(text(), QStringLiteral("Nothing new yet"));
    EXPECT_FALSE(launching());
    EXPECT_TRUE(overlay->fireworks()->mortor()->emitterCells().empty());
}

TEST_F(FireworksViewTest, ThreeAchievementsLoop)
{
    make({achievement(QStringLiteral("A"), QStringLiteral("a")), achievement(QStringLiteral("B"), QStringLiteral("b")),
          achievement(QStringLiteral("C"), QStringLiteral("c"))});
    overlay->startFireworks();
    QStringList shown;
    // Samples the heading every 0.5 s for 32 s and records each change. The empty heading comes
    // first, then A, B and C, and after C the list wraps back to A.
    for (int i = 0; i < 64; ++i) {
        run(clock, 0.5);
        if (shown.isEmpty() || shown.back() != heading())
            shown << heading();
        // i == 10 is 5.5 s, just after the first achievement has faded in.
        if (i == 10)
            EXPECT_TRUE(launching()); // from the first achievement on
    }
    EXPECT_EQ(shown, (QStringList{QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A"),
                                  QStringLiteral("B")}));
}

TEST_F(FireworksViewTest, AnEqualSubTextStaysWhileTheHeadingFades)
{
    make({achievement(QStringLiteral("5 rides"), QStringLiteral("this week")),
          achievement(QStringLiteral("100 km"), QStringLiteral("this week"))});
    overlay->startFireworks();
    run(clock, 8.0); // the second step fades out from 7.5 s
    // When two steps share a sub-text, only the heading fades: at 8 s its presented opacity is
    // below 0.9 while the text stays fully opaque.
    EXPECT_LT(overlay->headingLayer().presentation().opacity, 0.9);
    EXPECT_EQ(overlay->textLayer().presentation().opacity, 1.0);
    EXPECT_EQ(text(), QStringLiteral("this week"));
    run(clock, 1.5);
    EXPECT_EQ(heading(), QStringLiteral("100 km"));
    EXPECT_EQ(overlay->textLayer().presentation().opacity, 1.0);
}

TEST_F(FireworksViewTest, EscapeOrAClickInTheButtonRequestsClosing)
{
    make({achievement(QStringLiteral("A"), QStringLiteral("a"))});
    // Escape and a click inside the button each make one request.
    input.key(Qt::Key_Escape);
    EXPECT_EQ(closer.requests, 1);
    input.click(inButton());
    EXPECT_EQ(closer.requests, 2);
    // A release inside the button after a press outside is no click.
    input.mouseDown(QPointF(400, 300));
    input.mouseUp(inButton());
    EXPECT_EQ(closer.requests, 2);
    // A press inside and a release outside makes no request either, nor does a second press
    // outside and release inside.
    input.mouseDown(inButton());
    input.mouseUp(QPointF(400, 300));
    input.mouseDown(QPointF(400, 300));
    input.mouseUp(inButton());
    EXPECT_EQ(closer.requests, 2);
    // The button sits 15 points in from the overlay's top-left corner.
    EXPECT_EQ(overlay->buttonRect().topLeft(), QPointF(15, 15));
}

TEST_F(FireworksViewTest, ResizingRecentresTheEmitterAndLaysOutAtOnce)
{
    make({achievement(QStringLiteral("A"), QStringLiteral("a"))});
    overlay->startFireworks();
    run(clock, 5.5); // rockets launch from 5.0 s
    ASSERT_FALSE(overlay->fireworks()->mortor()->emitterCells().empty());
    // Resizing to 1000 × 800 updates the layers at once. The emitter moves to the new centre (x
    // 500), and the rocket speed is recomputed as 400 + 400 / 800 × 370 = 585.
    overlay->setFrameSize(QSizeF(1000, 800));
    EXPECT_EQ(overlay->rootLayer()->bounds(), QRectF(0, 0, 1000, 800));
    EXPECT_EQ(overlay->fireworks()->mortor()->emitterPosition(), QPointF(500, 0));
    EXPECT_DOUBLE_EQ(overlay->fireworks()->mortor()->emitterCells()[0]->velocity, 400 + 400.0 / 800 * 370);
    // The heading is moved without animation; its position plus height lands 50 points short of
    // the new height 800.
    EXPECT_FALSE(overlay->headingLayer().hasAnimations());
    EXPECT_EQ(overlay->headingLayer().position().y() + overlay->headingLayer().bounds().height(), 800 - 50);
}

TEST_F(FireworksViewTest, TakenOutOfItsWindowItLaunchesNoMore)
{
    make({achievement(QStringLiteral("A"), QStringLiteral("a"))}, 4, 4);
    overlay->startFireworks();
    run(clock, 5.1); // the first rocket is up
    // Leaving the window turns the launcher off. After 3 more seconds only the one rocket launched
    // at 5 s is up, and 3 of the 4 remain available.
    overlay->removeFromSuperview();
    EXPECT_FALSE(launching());
    run(clock, 3.0);
    EXPECT_EQ(overlay->fireworks()->mortor()->emitterCells().size(), 1u);
    EXPECT_EQ(overlay->fireworks()->availableRockets().size(), 3u);
    // After removeFromSuperview the test deletes the overlay itself.
    delete overlay;
}

TEST_F(FireworksViewTest, CountsAreClampedAndAnEmptyListShowsNothing)
{
    // Launchers 0 are clamped to 1 and colours 99 to the palette size. An empty item list shows no
    // text and never launches, while Escape still requests closing.
    make({}, 0, 99);
    EXPECT_EQ(overlay->numberOfLaunchers(), 1);
    EXPECT_EQ(overlay->numberOfColors(), kPalette);
    overlay->startFireworks();
    run(clock, 15.0);
    EXPECT_EQ(heading(), QString());
    EXPECT_EQ(text(), QString());
    EXPECT_FALSE(launching());
    input.key(Qt::Key_Escape);
    EXPECT_EQ(closer.requests, 1);
}

TEST_F(FireworksViewTest, AnEntryWithoutTextsShowsNothingForItsStep)
{
    // The second entry has neither text key, so its step sets both the heading and the text to
    // empty strings.
    make({achievement(QStringLiteral("A"), QStringLiteral("a")), QVariantMap{{QStringLiteral("other"), 1}}});
    overlay->startFireworks();
    run(clock, 4.0);
    EXPECT_EQ(heading(), QStringLiteral("A"));
    run(clock, 6.0); // the second step set its texts at 9.0 s
    EXPECT_EQ(heading(), QString());
    EXPECT_EQ(text(), QString());
    // The pulse operation stays for callers: a named motion blur and its endless animation.
    QZFireworksView::setupFilter(overlay->headingLayer(), 0.0, 4.0, 1.5);
    ASSERT_EQ(overlay->headingLayer().filters().size(), 1u);
    EXPECT_EQ(overlay->headingLayer().filters()[0].name, QStringLiteral("blurFilter"));
    EXPECT_TRUE(overlay->headingLayer().animationForKey(QStringLiteral("pulseAnimation")));
}

TEST_F(FireworksViewTest, NoStepRunsOnceStopped)
{
    make({achievement(QStringLiteral("A"), QStringLiteral("a")), achievement(QStringLiteral("B"), QStringLiteral("b"))});
    overlay->startFireworks();
    run(clock, 1.0); // fading out before the first texts
    // Stopping during the first fade-out prevents any later step, so no text appears and no
    // rockets launch in the next 20 s.
    overlay->stopFireworks();
    run(clock, 20.0);
    EXPECT_EQ(heading(), QString());
    EXPECT_FALSE(launching());
    // The button can still be shown after stopping; its background reaches full opacity within 3.1
    // s.
    overlay->showButton();
    run(clock, 3.1);
    EXPECT_EQ(overlay->closeButtonBackgroundLayer().opacity(), 1.0);
}

} // namespace
