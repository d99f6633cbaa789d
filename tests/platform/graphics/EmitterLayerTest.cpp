/*
 * Tests EmitterLayer particles: same-seed frames match, counts follow the birth rate, lifetime and
 * speed, particles move by their velocity and acceleration, sub-cells are emitted three levels
 * deep, key paths reach cells by name, and additive rendering works. The fixture holds a manual
 * clock at Date(1000.0) and a 200 × 200 root layer. makeEmitter adds a seeded emitter at (100,
 * 10); run advances the clock in 0.1 steps; render draws the root over black. Emitters added in
 * one test all stay in the root, so tests hide or remove the others before rendering.
 */
#include "platform/core/Clock.h"
#include "platform/graphics/EmitterLayer.h"
#include "platform/graphics/LayerRenderer.h"

#include "DrawingTestSupport.h"

#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>
#include <numbers>

using namespace platform;

namespace {

constexpr double kPi = std::numbers::pi;

// A white filled disc whose diameter equals the image's side.
Image dot(double side)
{
    return Image::drawn(QSizeF(side, side), 1.0, [side](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(0, 0, side, side));
    });
}

// An emitter at the bottom middle of a 200 × 200 root layer on a manual clock.
class EmitterLayerTest : public ::testing::Test {
protected:
    // Each call adds one more emitter to the same root; earlier emitters stay there.
    std::shared_ptr<EmitterLayer> makeEmitter(unsigned seed)
    {
        auto emitter = EmitterLayer::make();
        emitter->setSeed(seed);
        emitter->setEmitterPosition(QPointF(100, 10));
        root->addSublayer(emitter);
        return emitter;
    }
    // A cell that fires particles upwards in a cone, with sparks that burst from them.
    static EmitterCellRef fountain()
    {
        auto cell = EmitterCell::make();
        cell->name = QStringLiteral("jet");
        cell->birthRate = 10.0f;
        cell->lifetime = 2.0f;
        cell->velocity = 120.0;
        cell->velocityRange = 30.0;
        // Longitude π/2 points along +y, which is up in this y-up space; yAcceleration −40 later
        // pulls the jets back down.
        cell->emissionLongitude = kPi / 2.0;
        cell->emissionRange = kPi / 6.0;
        cell->yAcceleration = -40.0;
        cell->contents = dot(8);
        cell->color = Color::calibratedRGB(1.0, 0.5, 0.2);
        cell->redRange = 0.2f;
        auto spark = EmitterCell::make();
        spark->name = QStringLiteral("spark");
        spark->birthRate = 50.0f;
        // beginTime 1.0 holds back spark emission until a jet particle is one second old, as the
        // sub-cell test checks.
        spark->beginTime = 1.0;
        spark->duration = 0.2;
        spark->lifetime = 1.0f;
        spark->velocity = 40.0;
        spark->emissionRange = kPi;
        spark->contents = dot(4);
        auto glint = EmitterCell::make();
        glint->name = QStringLiteral("glint");
        glint->birthRate = 5.0f;
        glint->lifetime = 0.3f;
        glint->contents = dot(2);
        spark->emitterCells = {glint};
        cell->emitterCells = {spark};
        return cell;
    }
    QImage render() { return LayerRenderer::renderToImage(*root, QSizeF(200, 200), 1.0, Qt::black); }
    void run(double seconds)
    {
        // The 1e-9 margin stops rounding from adding a step: for run(1.5), t reaches about
        // 1.4999999999999998 after 15 steps, and without the margin that would still pass and give
        // a 16th advance.
        for (double t = 0; t < seconds - 1e-9; t += 0.1)
            clock.advance(0.1);
    }

    ScopedManualClock clock{Date(1000.0)};
    // Initialised by an immediately called lambda, so the bounds are set before any test body
    // runs.
    LayerRef root = [] {
        auto layer = Layer::make();
        layer->setBounds(QRectF(0, 0, 200, 200));
        return layer;
    }();
};

TEST_F(EmitterLayerTest, TheSameSeedAndClockGiveTheSameFrame)
{
    auto first = makeEmitter(7);
    auto second = makeEmitter(7);
    // Both emitters run on the same clock with seed 7; hiding one at a time lets each be rendered
    // alone for comparison.
    second->setHidden(true);
    first->setEmitterCells({fountain()});
    second->setEmitterCells({fountain()});
    run(1.5);
    const QImage a = render();
    first->setHidden(true);
    second->setHidden(false);
    const QImage b = render();
    EXPECT_EQ(a, b);
    EXPECT_GT(first->particleCount(), 10u);
    EXPECT_EQ(first->particleCount(), second->particleCount());
    tarvik::test::saveRendered(a, QStringLiteral("emitter-fountain"));

    // The seed-8 emitter is rendered alone as c; the seed-7 emitter, rendered alone afterwards,
    // must give a different picture.
    auto other = makeEmitter(8);
    other->setEmitterCells({fountain()});
    second->setHidden(true);
    run(1.5);
    const QImage c = render();
    first->setHidden(false);
    other->setHidden(true);
    EXPECT_NE(render(), c);
}

TEST_F(EmitterLayerTest, BirthRateLifetimeAndSpeedScaleTheParticles)
{
    auto cell = EmitterCell::make();
    cell->name = QStringLiteral("p");
    cell->birthRate = 10.0f;
    cell->lifetime = 100.0f;
    const struct {
        float layerBirthRate, speed;
        double seconds;
        std::size_t expected;
    } cases[] = {{1, 1, 1.0, 11}, {2, 1, 1.0, 21}, {1, 0.5f, 1.0, 6}, {1, 1, 0.0, 0}};
    for (const auto& c : cases) {
        auto emitter = makeEmitter(1);
        emitter->setBirthRate(c.layerBirthRate);
        emitter->setSpeed(c.speed);
        emitter->setEmitterCells({cell});
        run(c.seconds);
        // Brings the particles up to the clock before they are counted.
        emitter->advanceToCurrentTime();
        EXPECT_NEAR(double(emitter->particleCount()), double(c.expected), 1.0) << c.layerBirthRate << " " << c.speed;
        // Takes the case's emitter out of the root, so later cases do not keep adding to a crowded
        // tree.
        emitter->removeFromSuperlayer();
    }
    // Particles end with their lifetime.
    cell->lifetime = 0.5f;
    // At 10 births per second, each living 0.5, about 5 particles are alive at any time once the
    // run is well past 0.5.
    auto emitter = makeEmitter(1);
    emitter->setEmitterCells({cell});
    run(3.0);
    emitter->advanceToCurrentTime();
    EXPECT_NEAR(double(emitter->particleCount()), 5.0, 1.0);
}

TEST_F(EmitterLayerTest, ParticlesMoveWithTheirVelocityAndAcceleration)
{
    auto cell = EmitterCell::make();
    cell->name = QStringLiteral("p");
    cell->birthRate = 0.5f; // one at the first step, the next after two seconds
    cell->lifetime = 10.0f;
    cell->velocity = 60.0;
    cell->emissionLongitude = kPi / 2.0;
    cell->xAcceleration = 20.0;
    auto emitter = makeEmitter(3);
    // A zero-size rectangle places every birth exactly at the emitter position, so the expected
    // position can be worked out.
    emitter->setEmitterShape(EmitterLayer::Shape::Rectangle);
    emitter->setEmitterSize(QSizeF(0, 0));
    emitter->setEmitterCells({cell});
    run(1.0);
    emitter->advanceToCurrentTime();
    const auto positions = emitter->particlePositionsOfCellNamed(QStringLiteral("p"));
    ASSERT_EQ(positions.size(), 1u);
    // Born at the first step, then moved for one second less one step.
    const double t = 1.0 - EmitterLayer::kStep;
    EXPECT_NEAR(positions[0].y(), 10 + 60 * t, 1.0);
    // x = 100 + ½ · 20 · t² = 100 + 10t², the distance covered from rest under xAcceleration 20.
    EXPECT_NEAR(positions[0].x(), 100 + 10 * t * t, 0.5);
}

TEST_F(EmitterLayerTest, SubCellsAreEmittedByTheirParticlesThreeLevelsDeep)
{
    auto emitter = makeEmitter(5);
    emitter->setEmitterCells({fountain()});
    run(0.9);
    emitter->advanceToCurrentTime();
    EXPECT_EQ(emitter->particleCountOfCellNamed(QStringLiteral("spark")), 0u); // begins 1 s into a jet's life
    // The clock is now 1.2 into the run, past the one-second age at which the first jets start
    // sparking.
    run(0.3);
    emitter->advanceToCurrentTime();
    EXPECT_GT(emitter->particleCountOfCellNamed(QStringLiteral("spark")), 0u);
    EXPECT_GT(emitter->particleCountOfCellNamed(QStringLiteral("glint")), 0u);
    // Sparks start where their jet is: above the emitter.
    for (QPointF p : emitter->particlePositionsOfCellNamed(QStringLiteral("spark")))
        EXPECT_GT(p.y(), 60);
    // Removing the cells ends the display at once.
    emitter->setEmitterCells({});
    EXPECT_EQ(emitter->particleCount(), 0u);
}

TEST_F(EmitterLayerTest, KeyPathsReachCellsByName)
{
    auto emitter = makeEmitter(1);
    auto jet = fountain();
    jet->name = QStringLiteral("rocket3");
    emitter->setEmitterCells({jet});
    // A path goes "emitterCells.<name>", repeated once per nesting level, and ends with a property
    // name.
    EXPECT_TRUE(emitter->setValueForKeyPath(450.0, QStringLiteral("emitterCells.rocket3.velocity")));
    EXPECT_TRUE(emitter->setValueForKeyPath(130.0, QStringLiteral("emitterCells.rocket3.emitterCells.spark.velocity")));
    EXPECT_TRUE(emitter->setValueForKeyPath(0.25, QStringLiteral("emitterCells.rocket3.emitterCells.spark.emitterCells.glint.alphaSpeed")));
    EXPECT_EQ(jet->velocity, 450.0);
    EXPECT_EQ(jet->emitterCells[0]->velocity, 130.0);
    EXPECT_EQ(jet->emitterCells[0]->emitterCells[0]->alphaSpeed, 0.25f);
    EXPECT_EQ(emitter->valueForKeyPath(QStringLiteral("emitterCells.rocket3.emitterCells.spark.velocity")).toDouble(), 130.0);
    // An unknown cell name, an unknown property, a string where a number is needed, and a path
    // without "emitterCells" all fail and leave velocity at 450.
    EXPECT_FALSE(emitter->setValueForKeyPath(1.0, QStringLiteral("emitterCells.rocket4.velocity")));
    EXPECT_FALSE(emitter->setValueForKeyPath(1.0, QStringLiteral("emitterCells.rocket3.wobble")));
    EXPECT_FALSE(emitter->setValueForKeyPath(QStringLiteral("fast"), QStringLiteral("emitterCells.rocket3.velocity")));
    EXPECT_FALSE(emitter->setValueForKeyPath(1.0, QStringLiteral("velocity")));
    EXPECT_EQ(jet->velocity, 450.0);
}

TEST_F(EmitterLayerTest, AdditiveRenderingAddsOverlappingParticles)
{
    auto cell = EmitterCell::make();
    // About six discs of 0.3 grey pile up at the centre after 0.1. Source-over keeps 0.3 · 255 ≈
    // 77, while additive sums them past 200.
    cell->birthRate = 60.0f;
    cell->lifetime = 10.0f;
    cell->contents = dot(20);
    cell->color = Color::calibratedRGB(0.3, 0.3, 0.3);
    auto emitter = makeEmitter(1);
    emitter->setEmitterPosition(QPointF(100, 100));
    emitter->setEmitterCells({cell});
    run(0.1);
    const int plain = tarvik::test::pixelYUp(render(), 100, 100).red();
    emitter->setRenderMode(EmitterLayer::RenderMode::Additive);
    const int added = tarvik::test::pixelYUp(render(), 100, 100).red();
    EXPECT_NEAR(plain, 77, 3);
    EXPECT_GT(added, 200);
    // Drawn onto a device that is not a plain bitmap, through a kept bitmap of its own: the same
    // light, also in a later frame whose particles cover other pixels than the first's.
    const auto viaPixmap = [&] {
        QPixmap pixmap(200, 200);
        pixmap.fill(Qt::black);
        QPainter painter(&pixmap);
        flipToYUp(painter, 200);
        LayerRenderer::render(painter, *root);
        painter.end();
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    for (int frame = 0; frame < 2; ++frame) {
        const QImage through = viaPixmap();
        const QImage direct = render();
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                differing += std::abs(qRed(through.pixel(x, y)) - qRed(direct.pixel(x, y))) > 2 ? 1 : 0;
        EXPECT_EQ(differing, 0) << "frame " << frame;
        emitter->setEmitterPosition(QPointF(60, 140));
        run(0.5);
    }
}

} // namespace
