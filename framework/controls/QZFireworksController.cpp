/*
 * Runs a particle fireworks display on a root layer. One emitter layer is fed from a queue of
 * rocket cells, each a colored rocket with trail, burst and glitter sub-cells. The constructor
 * builds the queue and attaches the emitter. startRockets schedules a repeating timer that moves
 * one rocket per tick into the emitter and sizes it to the root's bounds, and the timer stops once
 * the queue is empty. stop ends the timer and empties the emitter, and all random values come from
 * one process-wide generator.
 */
#include "framework/controls/QZFireworksController.h"

#include "framework/drawing/LayerAdditions.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/Timer.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>
#include <random>

using namespace platform;

namespace {

constexpr double kPi = std::numbers::pi;

// A function-local static shared by every controller and by randomFraction, created on first use.
std::mt19937& generator()
{
    static std::mt19937 random(1u); // like rand(): the same sequence until seeded
    return random;
}

// A soft white glow, bright in the middle: the emitter tints it per particle.
Image glowImage(double side, double core)
{
    // Drawn at scale 2: full white alpha at the center, alpha 170 at the core fraction of the
    // radius, transparent at the edge.
    return Image::drawn(QSizeF(side, side), 2.0, [side, core](QPainter& painter) {
        QRadialGradient gradient(QPointF(side / 2.0, side / 2.0), side / 2.0);
        gradient.setColorAt(0.0, QColor(255, 255, 255, 255));
        gradient.setColorAt(core, QColor(255, 255, 255, 170));
        gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(0, 0, side, side));
    });
}

double randomFraction()
{
    // Divides a 31-bit value by 2^31 − 1, so the result lies in [0, 1] with both ends included.
    return double(QZFireworksController::random()) / 2147483647.0;
}

} // namespace

void QZFireworksController::seedRandom(unsigned seed)
{
    generator().seed(seed);
}

int QZFireworksController::random()
{
    // Masking to the low 31 bits of the 32-bit output keeps the result non-negative.
    return int(generator()() & 0x7fffffffu);
}

Image QZFireworksController::particleImageNamed(const QString& name)
{
    // A cached image wins; the built-in glows are drawn once on first call and serve only the two
    // known names, and any other name gives a null image.
    const Image stored = QZImageCache::imageNamed(name);
    if (!stored.isNull())
        return stored;
    static const Image spark = glowImage(12.0, 0.25);
    static const Image flare = glowImage(24.0, 0.12);
    if (name == QStringLiteral("QZFireworksSpark"))
        return spark;
    if (name == QStringLiteral("QZFireworksFlare"))
        return flare;
    return {};
}

QZFireworksController::QZFireworksController(Layer* rootLayer, double scale, long long numberOfLaunchers,
                                             long long numberOfColors, long long zPosition)
    : m_rootLayer(rootLayer)
{
    // The emitter is always built but is attached only when a root layer is given.
    setupMortor(scale, numberOfLaunchers, numberOfColors, zPosition);
    if (m_rootLayer)
        addSublayerAndUpdateContentsScale(*m_rootLayer, m_mortor);
}

QZFireworksController::~QZFireworksController()
{
    // The timer's callback captures this, so it is invalidated before the layer is removed.
    invalidateRocketTimer();
    if (m_mortor)
        m_mortor->removeFromSuperlayer();
}

void QZFireworksController::setupMortor(double scale, long long numberOfLaunchers, long long numberOfColors,
                                        long long zPosition)
{
    const Image spark = particleImageNamed(QStringLiteral("QZFireworksSpark"));
    const Image flare = particleImageNamed(QStringLiteral("QZFireworksFlare"));
    // Both images are required; a missing one raises an assertion before any layer is made.
    if (spark.isNull() || flare.isNull())
        raiseAssertion(QStringLiteral("QZFireworks required resources are missing"));
    m_mortor = EmitterLayer::make();
    m_mortor->setEmitterShape(EmitterLayer::Shape::Rectangle);
    m_mortor->setRenderMode(EmitterLayer::RenderMode::Additive);
    m_mortor->setBirthRate(1.0f);
    m_mortor->setSpeed(1.0f);
    // The emitter's seed comes from the shared generator, so calling seedRandom before
    // construction makes it repeatable.
    m_mortor->setSeed(unsigned(random()));
    m_mortor->setZPosition(double(zPosition));
    m_mortor->setScale(float(scale));
    m_mortor->setAnchorPoint(QPointF(0, 0));
    m_mortor->setActions({{QStringLiteral("position"), ActionRef()}, {QStringLiteral("bounds"), ActionRef()}});
    // At least one launcher; the rocket count is the smaller of launchers and palette slots, so 20
    // launchers with 12 slots give 12 rockets.
    const long long launchers = std::max<long long>(1, numberOfLaunchers);
    const std::vector<Color> colors = availablFireworkColorsWithNumberOfColors(numberOfColors);
    for (const Color& color : colors) {
        if ((long long)m_availableRockets.size() >= launchers)
            break;
        m_availableRockets.push_back(makeRocketWithColor(color, (long long)m_availableRockets.size(), spark, flare));
    }
}

std::vector<Color> QZFireworksController::availablFireworkColorsWithNumberOfColors(long long numberOfColors)
{
    const long long n = std::max<long long>(1, numberOfColors);
    std::vector<Color> colors;
    // Gives one entry per palette slot but cycles through the first n colors only: with n = 3 the
    // slots read 0, 1, 2, 0, 1, 2…; alpha is forced to 1.
    for (int i = 0; i < QZColors::numberOfFireworkRocketColors(); ++i) {
        const Color c = QZColors::fireworkRocketColorWithIndex(int(i % n));
        colors.push_back(Color::calibratedRGB(c.redComponent(), c.greenComponent(), c.blueComponent(), 1.0));
    }
    return colors;
}

EmitterCellRef QZFireworksController::makeRocketWithColor(const Color& color, long long index, const Image& spark,
                                                          const Image& flare)
{
    auto rocket = EmitterCell::make();
    // N is the rocket's queue position; rockets are appended in queue order, so N matches the
    // index updateEmitter later passes for it.
    rocket->name = QStringLiteral("rocket%1").arg(index);
    rocket->emissionLongitude = kPi / 2.0;
    rocket->emissionLatitude = 0.0;
    rocket->emissionRange = kPi / 4.0;
    rocket->lifetime = 1.6f;
    // The birth rate varies per rocket between 0.1 and 0.6, so rockets do not fire in step.
    rocket->birthRate = float(0.1 + 0.5 * randomFraction());
    rocket->velocity = 400.0;
    rocket->velocityRange = 100.0;
    rocket->yAcceleration = -250.0;
    rocket->color = color;

    auto trail = EmitterCell::make();
    trail->contents = flare;
    trail->emissionLongitude = 2.0 * kPi;
    trail->emissionRange = kPi / 10.0;
    trail->scale = 0.4;
    trail->scaleRange = 0.1;
    trail->scaleSpeed = -0.1;
    trail->velocity = 100.0;
    trail->birthRate = 45.0f;
    trail->lifetime = 1.5f;
    trail->yAcceleration = -350.0;
    trail->alphaSpeed = -1.2f;
    trail->beginTime = 0.0;
    trail->duration = 1.8;
    trail->spin = 4.0 * kPi;
    trail->spinRange = 2.0 * kPi;

    auto firework = EmitterCell::make();
    firework->name = QStringLiteral("firework");
    firework->contents = spark;
    firework->birthRate = 3000.0f;
    firework->scale = 1.3;
    firework->scaleRange = 0.4;
    firework->scaleSpeed = -0.6;
    firework->velocity = 100.0;
    firework->lifetime = 3.0f;
    firework->lifetimeRange = 1.0f;
    firework->alphaSpeed = -0.5f;
    firework->yAcceleration = -80.0;
    // Within the rocket's 1.6 lifetime the trail starts at 0 and the burst at 1.4.
    firework->beginTime = 1.4;
    firework->duration = 2.1;
    firework->emissionRange = kPi;
    firework->spin = 6.0 * kPi;
    firework->spinRange = 2.0 * kPi;
    firework->color = color;
    firework->redRange = firework->greenRange = firework->blueRange = 0.2f;

    auto preSpark = EmitterCell::make();
    preSpark->name = QStringLiteral("preSpark");
    preSpark->birthRate = 10.0f;
    // The pre-spark and its glitter copy 70% of the burst's speed and 85% of its gravity here
    // once, so later key-path changes to the burst velocity do not reach them.
    preSpark->velocity = firework->velocity * 0.7;
    preSpark->lifetime = 1.0f;
    preSpark->yAcceleration = firework->yAcceleration * 0.85;
    preSpark->emissionRange = firework->emissionRange;

    auto glitter = EmitterCell::make();
    glitter->contents = spark;
    glitter->lifetime = 0.5f;
    glitter->velocity = firework->velocity * 0.7;
    glitter->yAcceleration = preSpark->yAcceleration;
    glitter->beginTime = 0.8;
    glitter->scale = 0.4;
    glitter->birthRate = 10.0f;
    glitter->alphaSpeed = -0.4f;
    glitter->emissionRange = kPi / 4.0;
    glitter->color = Color::white();
    preSpark->emitterCells = {glitter};

    rocket->emitterCells = {trail, firework, preSpark};
    return rocket;
}

void QZFireworksController::startRockets()
{
    if (rocketLauncherActive())
        return;
    // Repeats every kLaunchInterval until the queue runs out.
    m_rocketTimer = Timer::scheduled(kLaunchInterval, true, [this](Timer&) { launchTimerFired(); });
}

void QZFireworksController::launchTimerFired()
{
    if (!m_availableRockets.empty()) {
        // Copies the cell list, appends the next rocket and sets the list back, then sizes only
        // the new cell by its index.
        std::vector<EmitterCellRef> cells = m_mortor->emitterCells();
        cells.push_back(m_availableRockets.front());
        m_availableRockets.erase(m_availableRockets.begin());
        m_mortor->setEmitterCells(cells);
        updateEmitter((long long)cells.size() - 1);
    }
    // Also runs when the queue started empty, so a start after every rocket has launched stops on
    // its first tick.
    if (m_availableRockets.empty())
        invalidateRocketTimer();
}

void QZFireworksController::updateEmitter(long long index)
{
    // Nothing is positioned without a root layer, or when the root has no area.
    if (!m_rootLayer)
        return;
    const QRectF bounds = m_rootLayer->bounds();
    const double w = bounds.width(), h = bounds.height();
    if (w <= 0.0 || h <= 0.0)
        return;
    // Centered horizontally at the bounds' y origin, half the width wide and 10 tall, with halves
    // truncated to whole units.
    m_mortor->setEmitterPosition(QPointF(bounds.x() + std::trunc(w / 2.0), bounds.y()));
    m_mortor->setEmitterSize(QSizeF(std::trunc(w / 2.0), 10.0));
    // Speeds grow with height: h = 400 gives rocket 400 and burst 120; h = 1200 gives rocket 770
    // and burst 100·1.2³ ≈ 172.8.
    const double rocketVelocity = 400.0 + (h - 400.0) / 800.0 * 370.0;
    const double fireworksVelocity = 100.0 * std::pow(1.2, h / 400.0);
    // kAllCells updates every cell now in the emitter, each addressed by its list index.
    if (index == kAllCells) {
        for (std::size_t i = 0; i < m_mortor->emitterCells().size(); ++i)
            setRocketVelocity(rocketVelocity, fireworksVelocity, (long long)i);
    } else {
        setRocketVelocity(rocketVelocity, fireworksVelocity, index);
    }
}

void QZFireworksController::setRocketVelocity(double rocketVelocity, double fireworksVelocity, long long index)
{
    // Cells are reached by name through key paths, which relies on each launched rocket's name
    // matching its index.
    m_mortor->setValueForKeyPath(rocketVelocity, QStringLiteral("emitterCells.rocket%1.velocity").arg(index));
    m_mortor->setValueForKeyPath(fireworksVelocity,
                                 QStringLiteral("emitterCells.rocket%1.emitterCells.firework.velocity").arg(index));
}

void QZFireworksController::stop()
{
    invalidateRocketTimer();
    // Rockets launched so far are not returned to the queue, so a later startRockets launches only
    // those never launched.
    m_mortor->setEmitterCells({});
}

void QZFireworksController::invalidateRocketTimer()
{
    if (m_rocketTimer)
        m_rocketTimer->invalidate(); // kept: this may run inside the timer's own callback
}

bool QZFireworksController::rocketLauncherActive() const
{
    // Active only while a timer exists and is still valid, so a timer that stopped itself allows a
    // new start.
    return m_rocketTimer && m_rocketTimer->isValid();
}

Color QZFireworksController::randomColor() const
{
    // Adds the emitter's seed to the current time in seconds and keeps whole seconds modulo 10, so
    // for a non-negative sum the index is 0–9 and changes each second.
    const double seconds = Clock::current().now().timeIntervalSinceReferenceDate() + double(m_mortor->seed());
    const Color c = QZColors::zoneColorWithIndex(int(std::trunc(std::fmod(seconds, 10.0))));
    return Color::calibratedRGB(c.redComponent(), c.greenComponent(), c.blueComponent(), 1.0);
}
