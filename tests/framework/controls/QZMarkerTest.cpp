/*
 * Exercises the QZMarker base through ProbeMarker, which has a fixed size, counts its draws and
 * gives every transform a distinct value so the presentation transform shows which step of a
 * sequence is on screen. Time moves only when a test advances the manual clock, which starts at 0.
 * Animation frames run only when `frame()` ticks them, and queued completions run only when
 * `drainUntil` drains the main queue. The tests therefore check each step at chosen moments: layer
 * setup, placement, activation and deactivation, companions, reveal and conceal, and wobbles.
 * Every marker is built on the fixture's 400 × 300 parent layer.
 */
#include "framework/controls/QZMarker.h"

#include "MarkerTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/graphics/Transaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace platform;
using tarvik::test::MarkerTestPreferences;
using tarvik::test::transformsNear;

namespace {

// A marker with a size and transforms of its own that counts its draws.
class ProbeMarker : public QZMarker {
public:
    using QZMarker::QZMarker;
    // Returned by sizeOfContent; a row of EdgeCases sets it to zero to get a marker that is never
    // framed.
    QSizeF size{40, 30};
    // Raised by each drawInRect, so a test can count how many redraws a sequence of updates and
    // placements caused.
    int draws = 0;
    // Returned by supportsActivation; one test turns it off for the second of two markers wobbled
    // together.
    bool activates = true;

    QSizeF sizeOfContent() override { return size; }
    // The frame's origin is the anchor and its size is the content size, so with the layer's
    // anchor point at (0, 0) the layer position equals anchorOrigin, e.g. (10, 20) with bounds 40
    // × 30.
    void positionLayerFrameWithContentSize(QSizeF contentSize) override
    {
        setLayerFrame(QRectF(anchorOrigin(), contentSize));
    }
    void drawInRect(QPainter&, const QRectF&) override { ++draws; }
    bool supportsActivation() const override { return activates; }
    // Each transform differs from the others, so `transformsNear` against one of them identifies
    // the step the sequence has reached.
    QTransform overdriveTransform() const override { return QTransform::fromScale(1.3, 1.3); }
    QTransform activeTransform() const override { return QTransform::fromScale(1.2, 1.2); }
    QTransform underdriveTransform() const override { return QTransform::fromScale(0.9, 0.9); }
    QTransform inactiveTransform() const override { return QTransform::fromTranslate(1, 0); }
    QTransform revealStartTransform() const override { return QTransform::fromScale(0.1, 0.1); }
    QTransform revealOverdriveTransform() const override { return QTransform::fromScale(1.4, 1.4); }
};

// Has no layer at all.
class LayerlessMarker : public QZMarker {
public:
    // Built with null pointers and zero z, so the geometry queries and animation calls are
    // exercised with no layer at all.
    LayerlessMarker() : QZMarker(nullptr, nullptr, 0.0, nullptr) {}
};

// Runs what the main queue holds until `done` or a bound of turns.
void drainUntil(const std::function<bool()>& done)
{
    // The 30-turn bound ends the loop even for a predicate that never holds, which is how the
    // tests flush every pending queued step.
    for (int turn = 0; turn < 30 && !done(); ++turn)
        MainQueue::drain();
}

class QZMarkerTest : public ::testing::Test {
protected:
    // The default z of 5.0 is the inactive z that the activation tests expect to see again after
    // deactivation.
    std::shared_ptr<ProbeMarker> makeMarker(double z = 5.0)
    {
        return std::make_shared<ProbeMarker>(MarkerTestPreferences::make(), parent.get(), z);
    }
    // Runs the animation frames up to now, so a step that ends now hands over to the next.
    static void frame() { AnimationFrames::shared().tick(); }

    // A manual clock fixed at time 0; animations progress only through `clock.advance`.
    ScopedManualClock clock{Date(0.0)};
    // Every marker's layer is added to this parent, so destroying a marker can be checked by
    // looking at its sublayers.
    LayerRef parent = tarvik::test::parentLayerOfSize(400, 300);
};

} // namespace

TEST_F(QZMarkerTest, CreationSetsUpTheLayer)
{
    // The scale is set before the marker exists, so the 2.0 checked below shows the new layer
    // takes the parent's contents scale at creation.
    parent->setContentsScale(2.0);
    auto marker = makeMarker(7.0);
    const LayerRef& layer = marker->layer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->superlayer(), parent.get());
    EXPECT_EQ(layer->delegate(), marker.get());
    EXPECT_EQ(layer->zPosition(), 7.0);
    EXPECT_EQ(layer->contentsScale(), 2.0);
    EXPECT_TRUE(layer->masksToBounds());
    EXPECT_EQ(layer->anchorPoint(), QPointF(0, 0));
    // Contents is listed among the layer's actions but maps to no action.
    EXPECT_TRUE(layer->actions().contains("contents"));
    EXPECT_EQ(layer->actionForKey("contents"), nullptr);
    EXPECT_TRUE(marker->needsUpdate());
    EXPECT_EQ(marker->type(), QZMarkerTypeNormal);
    EXPECT_TRUE(marker->wantsPathStroked());
    // Dropping the only owner destroys the marker, and the parent must then have no sublayers
    // left.
    marker.reset();
    EXPECT_TRUE(parent->sublayers().empty()); // a marker takes its layer with it
}

TEST_F(QZMarkerTest, PlacementFramesTheLayerAndWritesOnlyWhatChanged)
{
    auto marker = makeMarker();
    marker->setAnchorOrigin(QPointF(10, 20));
    // Hidden before placement, so the check below shows that placing a marker also shows it.
    marker->setLayerHidden(true);
    int completions = 0;
    marker->moveIntoPlaceWithAnimation(false, [&] { ++completions; });
    EXPECT_EQ(marker->layer()->position(), QPointF(10, 20));
    EXPECT_EQ(marker->layer()->bounds(), QRectF(0, 0, 40, 30));
    EXPECT_FALSE(marker->isHidden());
    EXPECT_TRUE(marker->hasFrame());
    EXPECT_FALSE(marker->needsUpdate());
    // The count must be exactly one once the queue is drained: the completion runs once.
    drainUntil([&] { return completions > 0; });
    EXPECT_EQ(completions, 1);

    // An animated placement that changes nothing starts no animation.
    marker->moveIntoPlaceWithAnimation(true);
    EXPECT_FALSE(marker->layer()->hasAnimations());
    marker->setAnchorOrigin(QPointF(30, 20));
    marker->moveIntoPlaceWithAnimation(true);
    // Only the anchor moved, so position is the only animated key.
    EXPECT_EQ(marker->layer()->animationKeys(), QStringList{"position"});
    EXPECT_TRUE(marker->isPointInTransformedFrame(QPointF(30, 20)));
    // The frame runs from x = 30 to 70; the point at 70 lies on its maximum edge and is outside.
    EXPECT_FALSE(marker->isPointInTransformedFrame(QPointF(70, 20))); // maximum edge excluded
}

// The edge cases of the marker base, one scenario a row.
TEST_F(QZMarkerTest, EdgeCases)
{
    // Each row pairs a name for SCOPED_TRACE with a scenario, so a failure reports its row. All
    // rows share the fixture's clock and parent, so clock advances add up across rows.
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases{
        {"a zero-size marker is never framed and its completion never runs",
         [&] {
             auto marker = makeMarker();
             // With zero size neither the plain nor the animated placement frames the marker, and
             // neither completion runs even after a full drain.
             marker->size = QSizeF(0, 0);
             int completions = 0;
             marker->moveIntoPlaceWithAnimation(false, [&] { ++completions; });
             marker->moveIntoPlaceWithAnimation(true, [&] { ++completions; });
             // A predicate that never holds drains all 30 turns.
             drainUntil([] { return false; });
             EXPECT_FALSE(marker->hasFrame());
             EXPECT_EQ(marker->layer()->bounds(), QRectF());
             EXPECT_EQ(completions, 0);
             EXPECT_FALSE(marker->needsUpdate());
         }},
        {"two placements after one setNeedsUpdate redraw once",
         [&] {
             auto marker = makeMarker();
             marker->moveIntoPlaceWithAnimation(false);
             // First draw: a new marker needs an update. setNeedsUpdate then causes the second
             // draw at the next display; the later placement that only moves the anchor adds none,
             // giving 2.
             marker->layer()->displayIfNeeded();
             marker->setNeedsUpdate();
             marker->setAnchorOrigin(QPointF(50, 50));
             marker->moveIntoPlaceWithAnimation(true);
             marker->layer()->displayIfNeeded();
             marker->setAnchorOrigin(QPointF(60, 50));
             marker->moveIntoPlaceWithAnimation(false);
             marker->layer()->displayIfNeeded();
             EXPECT_EQ(marker->draws, 2);
         }},
        {"activate twice runs one sequence",
         [&] {
             auto marker = makeMarker();
             marker->moveIntoPlaceWithAnimation(false);
             marker->activate();
             clock.advance(0.05);
             // The second call comes 0.05 s in. After the next advance 0.16 s have passed, past
             // the 0.15 s that one sequence takes (0.11 to overdrive plus 0.04 to settle); a
             // sequence restarted at 0.05 would still run until 0.20.
             marker->activate(); // a second sequence would restart the clock of the first
             clock.advance(0.11);
             frame();
             EXPECT_TRUE(marker->isActive());
             EXPECT_FALSE(marker->activationAnimationIsRunning());
             EXPECT_TRUE(transformsNear(marker->layer()->presentation().transform, marker->activeTransform()));
         }},
        {"deactivate on an inactive marker does nothing",
         [&] {
             auto marker = makeMarker();
             marker->moveIntoPlaceWithAnimation(false);
             // The transform stays the identity rather than the inactive translation, so an
             // inactive marker is left untouched.
             marker->deactivate();
             EXPECT_FALSE(marker->isActive());
             EXPECT_FALSE(marker->layer()->hasAnimations());
             EXPECT_EQ(marker->layer()->transform(), QTransform());
         }},
        {"deactivate during activation ends inactive, at the inactive transform and z",
         [&] {
             auto marker = makeMarker(5.0);
             marker->moveIntoPlaceWithAnimation(false);
             marker->activate();
             clock.advance(0.05);
             // Deactivated 0.05 s into activation; a second later both the model and presentation
             // transforms sit at the inactive transform and z is back at 5.
             marker->deactivate();
             EXPECT_FALSE(marker->isActive());
             clock.advance(1.0);
             EXPECT_FALSE(marker->isActive());
             EXPECT_FALSE(marker->activationAnimationIsRunning());
             EXPECT_EQ(marker->layer()->transform(), marker->inactiveTransform());
             EXPECT_TRUE(transformsNear(marker->layer()->presentation().transform, marker->inactiveTransform()));
             EXPECT_EQ(marker->layerZPosition(), 5.0);
         }},
        {"z is one above the inactive z after activation; setLayerZPosition keeps the inactive z",
         [&] {
             auto marker = makeMarker(5.0);
             marker->moveIntoPlaceWithAnimation(false);
             marker->activate();
             clock.advance(1.0);
             // Active z is the inactive z plus one: 5 + 1 = 6.
             EXPECT_EQ(marker->layerZPosition(), 6.0);
             // An explicit layer z replaces the current one, while inactiveZPosition keeps the
             // value given at creation.
             marker->setLayerZPosition(20.0);
             EXPECT_EQ(marker->layerZPosition(), 20.0);
             EXPECT_EQ(marker->inactiveZPosition(), 5.0);
         }},
        {"resetGrouping marks a master with members for update, not an empty one",
         [&] {
             auto master = makeMarker();
             auto member = makeMarker();
             auto lonely = makeMarker();
             for (const auto& m : {master, member, lonely})
                 m->moveIntoPlaceWithAnimation(false);
             // Adding a member also sets the member's group master to this marker.
             master->addGroupMarker(member);
             EXPECT_EQ(member->groupMaster(), master);
             // Only a master that had members is marked for update; resetting the lonely marker
             // leaves its update flag unchanged.
             master->resetGrouping();
             lonely->resetGrouping();
             EXPECT_TRUE(master->needsUpdate());
             EXPECT_TRUE(master->group().empty());
             EXPECT_FALSE(lonely->needsUpdate());
         }},
        {"isPointInTransformedFrame is false for a marker never framed",
         [&] {
             auto marker = makeMarker();
             EXPECT_FALSE(marker->isPointInTransformedFrame(QPointF(0, 0)));
         }},
        {"no relief for type 3 and with explicit attributes",
         [&] {
             // The relief attributes come from shadow attributes. A normal marker has them; the
             // background type has none. Text attributes set explicitly also remove the relief,
             // and an unknown type yields no text attributes. The point sizes come from the test
             // preferences.
             auto marker = makeMarker();
             EXPECT_TRUE(marker->bubbleShadowAttr().has_value());
             marker->setType(QZMarkerTypeBackground);
             EXPECT_FALSE(marker->bubbleShadowAttr().has_value());
             EXPECT_EQ(marker->bubbleTextAttr()->font->pointSize(), 11.3);
             marker->setType(QZMarkerTypeNormal);
             marker->setTextAttributes(MarkerTestPreferences::attributes(20, Color::black()));
             EXPECT_FALSE(marker->bubbleShadowAttr().has_value());
             EXPECT_EQ(marker->bubbleTextAttr()->font->pointSize(), 20.0);
             marker->setTextAttributes(std::nullopt);
             marker->setType(7);
             EXPECT_FALSE(marker->bubbleTextAttr().has_value()); // unknown type
         }},
        {"a dark tint swaps text and relief and puts the relief above",
         [&] {
             // With a light tint the text uses 11.0 and the relief 11.4 with the relief offset −1.
             // A dark tint swaps the two sizes and flips the offset to +1.
             auto marker = makeMarker();
             EXPECT_EQ(marker->bubbleTextAttr()->font->pointSize(), 11.0);
             EXPECT_EQ(marker->bubbleReliefOffset(), -1.0);
             marker->setTintColor(Color::calibratedRGB(0.9, 0.9, 1.0));
             EXPECT_FALSE(marker->tintColorIsDark());
             EXPECT_EQ(marker->bubbleTextAttr()->font->pointSize(), 11.0);
             EXPECT_EQ(marker->bubbleShadowAttr()->font->pointSize(), 11.4);
             marker->setTintColor(Color::calibratedRGB(0.1, 0.2, 0.5));
             EXPECT_TRUE(marker->tintColorIsDark());
             EXPECT_EQ(marker->bubbleTextAttr()->font->pointSize(), 11.4);
             EXPECT_EQ(marker->bubbleShadowAttr()->font->pointSize(), 11.0);
             EXPECT_EQ(marker->bubbleReliefOffset(), 1.0);
         }},
        {"without preferences or a layer: no attributes, zero geometry",
         [&] {
             // Null preferences give no attributes. A layerless marker reports zero size, an empty
             // frame and a null position, and activation, animated placement, time passing and a
             // full drain must all complete on it.
             auto marker = std::make_shared<ProbeMarker>(nullptr, parent.get(), 0.0);
             EXPECT_FALSE(marker->bubbleTextAttr().has_value());
             EXPECT_FALSE(marker->bubbleShadowAttr().has_value());
             auto layerless = std::make_shared<LayerlessMarker>();
             EXPECT_EQ(layerless->layerSize(), QSizeF(0, 0));
             EXPECT_EQ(layerless->transformedLayerFrame(), QRectF());
             EXPECT_EQ(layerless->layerPosition(), QPointF());
             layerless->activate();
             layerless->moveIntoPlaceWithAnimation(true);
             clock.advance(1.0);
             drainUntil([] { return false; });
         }},
    };
    // Rows run in order on the same fixture, each under its own trace name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST_F(QZMarkerTest, ActivationOverdrivesThenSettles)
{
    auto marker = makeMarker(5.0);
    marker->moveIntoPlaceWithAnimation(false);
    marker->activate();
    // The extra 1e-6 puts the clock just past the end of each step, and `frame()` hands over to
    // the next step.
    clock.advance(0.11 + 1e-6);
    frame();
    EXPECT_TRUE(transformsNear(marker->layer()->presentation().transform, marker->overdriveTransform()));
    EXPECT_TRUE(marker->activationAnimationIsRunning());
    clock.advance(0.04 + 1e-6);
    // 0.11 s to overdrive plus 0.04 s to the active transform; z is already raised to 6.
    EXPECT_TRUE(transformsNear(marker->layer()->presentation().transform, marker->activeTransform()));
    EXPECT_EQ(marker->layerZPosition(), 6.0);
    // The frame after the last step ends the activation sequence.
    frame();
    EXPECT_FALSE(marker->activationAnimationIsRunning());

    // Back through the underdrive transform: 0.11 s there, then 0.04 s to rest.
    marker->deactivate();
    // Deactivation mirrors activation through the underdrive transform and ends at z 5.
    clock.advance(0.11 + 1e-6);
    frame();
    EXPECT_TRUE(transformsNear(marker->layer()->presentation().transform, marker->underdriveTransform()));
    clock.advance(0.04 + 1e-6);
    EXPECT_TRUE(transformsNear(marker->layer()->presentation().transform, marker->inactiveTransform()));
    EXPECT_EQ(marker->layerZPosition(), 5.0);
}

TEST_F(QZMarkerTest, ACompanionFollowsActivationAndPlacement)
{
    // Host exposes setCompanionMarker so the test can attach a companion.
    class Host : public ProbeMarker {
    public:
        using ProbeMarker::ProbeMarker;
        void attach(const QZMarkerRef& companion) { setCompanionMarker(companion); }
    };
    auto host = std::make_shared<Host>(MarkerTestPreferences::make(), parent.get(), 1.0);
    auto companion = makeMarker();
    host->attach(companion);
    // Placement, activation, opacity, hiding and removal of the host are each checked to reach the
    // companion, down to its parent layer becoming null.
    host->moveIntoPlaceWithAnimation(false);
    EXPECT_TRUE(companion->hasFrame());
    host->activate();
    EXPECT_TRUE(companion->isActive());
    host->setOpacity(0.5);
    EXPECT_EQ(companion->layer()->opacity(), 0.5);
    host->hide();
    EXPECT_TRUE(companion->isHidden());
    host->removeLayer();
    EXPECT_EQ(companion->parentLayer(), nullptr);
}

TEST_F(QZMarkerTest, RevealPopsInAndEndsAtTheRestingTransform)
{
    auto marker = makeMarker();
    marker->setLayerHidden(true);
    // Reveal places and shows the marker at once; its animation is added only when the queue is
    // drained, so the loop waits for it.
    marker->reveal();
    EXPECT_FALSE(marker->isHidden()); // placed and shown at once
    EXPECT_TRUE(marker->activationAnimationIsRunning());
    drainUntil([&] { return marker->layer()->hasAnimations(); });
    // The model transform already holds the reveal overdrive transform while the presentation runs
    // toward it.
    EXPECT_EQ(marker->layer()->transform(), marker->revealOverdriveTransform());
    // 0.15 s to the overdrive transform, then 0.1 s more to the inactive transform, after which
    // the next frame ends the sequence.
    clock.advance(0.15 + 1e-6);
    frame();
    EXPECT_TRUE(transformsNear(marker->layer()->presentation().transform, marker->revealOverdriveTransform()));
    clock.advance(0.1 + 1e-6);
    EXPECT_TRUE(transformsNear(marker->layer()->presentation().transform, marker->inactiveTransform()));
    frame();
    EXPECT_FALSE(marker->activationAnimationIsRunning());

    // Conceal leaves the layer in its parent, transparent and at the reveal start transform.
    marker->conceal();
    EXPECT_EQ(marker->layer()->opacity(), 0.0);
    EXPECT_EQ(marker->layer()->transform(), marker->revealStartTransform());
    EXPECT_EQ(marker->parentLayer(), parent.get());
}

TEST_F(QZMarkerTest, AWobbleOfTenStepsReturnsToItsEndTransform)
{
    auto marker = makeMarker();
    marker->moveIntoPlaceWithAnimation(false);
    int done = 0;
    // A 0.05 s wobble; 0.025 s in the presentation scale has grown past 1, and after 2 s the
    // completion has run once with both transforms at the wobble end transform.
    marker->wobbleWithDuration(0.05, nullptr, [&] { ++done; });
    clock.advance(0.025);
    EXPECT_GT(marker->layer()->presentation().transform.m11(), 1.0); // the first step grows
    clock.advance(2.0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(marker->layer()->transform(), marker->wobbleEndTransform());
    EXPECT_TRUE(transformsNear(marker->layer()->presentation().transform, marker->wobbleEndTransform()));
}

TEST_F(QZMarkerTest, MarkersWobbledTogetherEndAtTheFirstOnesEndTransform)
{
    auto first = makeMarker(), second = makeMarker();
    second->activates = false; // its own end transform would be the active one
    for (const auto& marker : {first, second})
        marker->moveIntoPlaceWithAnimation(false);
    // The markers are wobbled together as a set, with a duration of 0.05 s.
    QZMarker::wobbleAnimateMultipleMarkers({first, second}, 0.05);
    clock.advance(0.025);
    // 8 points at most: 40 × 30 grows by 8 / 40 at the first step's peak.
    EXPECT_GT(second->layer()->presentation().transform.m11(), 1.0);
    EXPECT_LE(second->layer()->transform().m11(), 1.0 + 8.0 / 40.0 + 1e-9);
    clock.advance(2.0);
    // The second marker ends at the first one's end transform, not at one of its own.
    EXPECT_EQ(second->layer()->transform(), first->wobbleEndTransform());
    EXPECT_EQ(first->layer()->transform(), first->wobbleEndTransform());
}

TEST_F(QZMarkerTest, AWobbleOfAZeroSizeLayerHasNoNaNAndStillEnds)
{
    // Never placed, so the layer has zero size; the wobble must still finish and leave every
    // transform entry finite.
    auto marker = makeMarker();
    int done = 0;
    marker->wobbleWithDuration(0.05, nullptr, [&] { ++done; });
    drainUntil([&] { return done > 0; });
    EXPECT_EQ(done, 1);
    const QTransform t = marker->layer()->transform();
    for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(QZMarkerTest, AnActivationDuringAWobblingDeactivationStopsTheWobble)
{
    class Wobbly : public ProbeMarker {
    public:
        using ProbeMarker::ProbeMarker;
        // A short deactivation wobble, so the activation 0.07 s after deactivating arrives while
        // it is under way.
        double wobbleDeactivationDuration() const override { return 0.05; }
    };
    auto marker = std::make_shared<Wobbly>(MarkerTestPreferences::make(), parent.get(), 5.0);
    marker->moveIntoPlaceWithAnimation(false);
    marker->activate();
    clock.advance(0.5);
    marker->deactivate();
    // z drops back to 5 as soon as deactivation starts.
    EXPECT_EQ(marker->layerZPosition(), 5.0);
    clock.advance(0.07);
    marker->activate();
    clock.advance(2.0);
    drainUntil([] { return false; }); // the wobble step that the activation replaced reports late
    clock.advance(2.0);
    // After the late report the marker is still active, with model and presentation at the active
    // transform.
    EXPECT_TRUE(marker->isActive());
    EXPECT_EQ(marker->layer()->transform(), marker->activeTransform());
    EXPECT_TRUE(transformsNear(marker->layer()->presentation().transform, marker->activeTransform()));
}
