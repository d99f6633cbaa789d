#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Layer.h"

#include <QHash>
#include <QPair>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace platform {

class EmitterCell;
class Timer;
using EmitterCellRef = std::shared_ptr<EmitterCell>;

// One kind of particle: how many are born per second, how long they live, how they start
// (speed and direction, colour, size, turn) and change (acceleration, fading, shrinking).
// A "range" is the most a particle's start value differs from the cell's, either way.
// Angles are radians; the emission longitude is measured from +x towards +y (y up), so π/2
// is straight up, and the latitude tilts it out of the layer. Directions are drawn from a
// cone of half-angle `emissionRange` around that direction in space and seen projected on
// the layer, so a range of π fills a disc, as a burst looks. Cells under a cell are emitted by each of its particles from the
// particle's place, their directions turned by the particle's heading; their begin time
// and duration count from the particle's birth. Main thread only.
class EmitterCell {
public:
    static EmitterCellRef make() { return std::make_shared<EmitterCell>(); }

    QString name;
    bool enabled = true;
    float birthRate = 0.0f;
    float lifetime = 0.0f;
    float lifetimeRange = 0.0f;
    double emissionLatitude = 0.0;
    double emissionLongitude = 0.0;
    double emissionRange = 0.0;
    double velocity = 0.0;
    double velocityRange = 0.0;
    double xAcceleration = 0.0;
    double yAcceleration = 0.0;
    double scale = 1.0;
    double scaleRange = 0.0;
    double scaleSpeed = 0.0;
    double spin = 0.0;
    double spinRange = 0.0;
    Color color = Color::white();
    float redRange = 0.0f, greenRange = 0.0f, blueRange = 0.0f, alphaRange = 0.0f;
    float alphaSpeed = 0.0f;
    double beginTime = 0.0;
    double duration = 0.0; // 0: for as long as the emitting particle lives
    Image contents;
    std::vector<EmitterCellRef> emitterCells;

    // The cell with this name among the sub-cells; null when none has it.
    EmitterCell* subCellNamed(const QString& cellName) const;
    // "velocity", "birthRate", … or "emitterCells.<name>.<key path>"; false for an unknown key.
    bool setValueForKeyPath(const QVariant& value, const QString& keyPath);
    QVariant valueForKeyPath(const QString& keyPath) const;
};

// A layer that emits, moves and draws particles of its cells. Particles are born in the
// emitter shape (a point, or a rectangle of emitterSize centred at emitterPosition), in the
// layer's own coordinates, and drawn after the layer's contents, additively when asked.
// Time comes from Clock::current() in fixed steps of 1/60 s, and every random choice from
// one generator seeded by `seed`: the same seed, cells and clock give the same frame.
class EmitterLayer : public Layer {
public:
    enum class Shape { Point, Rectangle };
    enum class RenderMode { Unordered, Additive };
    static constexpr double kStep = 1.0 / 60.0;

    EmitterLayer();
    ~EmitterLayer() override;
    static std::shared_ptr<EmitterLayer> make() { return std::make_shared<EmitterLayer>(); }

    const std::vector<EmitterCellRef>& emitterCells() const { return m_emitterCells; }
    // Particles of cells no longer listed disappear at once.
    void setEmitterCells(const std::vector<EmitterCellRef>& cells);
    QPointF emitterPosition() const { return m_emitterPosition; }
    void setEmitterPosition(QPointF position);
    QSizeF emitterSize() const { return m_emitterSize; }
    void setEmitterSize(QSizeF size);
    Shape emitterShape() const { return m_shape; }
    void setEmitterShape(Shape shape) { m_shape = shape; }
    RenderMode renderMode() const { return m_renderMode; }
    void setRenderMode(RenderMode mode);
    // Multiply every cell's birth rate, the passing of time, and the particles' size.
    float birthRate() const { return m_birthRate; }
    void setBirthRate(float rate) { m_birthRate = rate; }
    float speed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }
    float scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    unsigned seed() const { return m_seed; }
    void setSeed(unsigned seed);

    // "emitterCells.<name>.<key path>" reaches a cell by name at any depth; false when the
    // path names no cell or key.
    bool setValueForKeyPath(const QVariant& value, const QString& keyPath);
    QVariant valueForKeyPath(const QString& keyPath) const;

    // Brings the particles up to the clock's time (at most a few seconds are simulated).
    void advanceToCurrentTime();
    std::size_t particleCount() const { return m_particles.size(); }
    // Live particles of the cells with this name, and where they are.
    std::size_t particleCountOfCellNamed(const QString& name) const;
    std::vector<QPointF> particlePositionsOfCellNamed(const QString& name) const;

    void drawUncached(QPainter& context) override;
    QRectF drawingRect(const QRectF& bounds) const override;

private:
    struct Particle {
        std::shared_ptr<const EmitterCell> cell;
        const EmitterCell* root; // the emitter's cell this particle descends from
        float x, y, vx, vy, ax, ay;
        float age, lifetime;
        float scale, scaleSpeed, rotation, spin;
        float r, g, b, a, alphaSpeed;
        std::vector<float> births; // birth accumulators of the sub-cells; empty without any
    };
    struct Source {
        EmitterCellRef cell;
        double born = 0.0; // simulation time the cell was added
        float births = 1.0f; // a new cell emits at its first step
    };
    float uniform(); // [0, 1)
    float spread(double range) { return float(range) * (2.0f * uniform() - 1.0f); }
    void step(float dt);
    void emit(const EmitterCellRef& cell, const EmitterCell* root, float x, float y, float parentHeading);
    void updateFrames();
    const QImage& spriteFor(const Image& image, float r, float g, float b);
    // Draws every particle into one bitmap with plain pixel arithmetic and puts that on the
    // painter at once; false when the painter turns or shears (then QPainter draws each).
    bool drawRasterized(QPainter& context);
    const QImage& scaledSprite(const Image& image, int width, int height, bool flipped);
    bool looksTheSameTurned(const Image& image);

    std::vector<EmitterCellRef> m_emitterCells;
    std::vector<Source> m_sources;
    std::vector<Particle> m_particles;
    QPointF m_emitterPosition;
    QSizeF m_emitterSize;
    Shape m_shape = Shape::Point;
    RenderMode m_renderMode = RenderMode::Unordered;
    float m_birthRate = 1.0f;
    float m_speed = 1.0f;
    float m_scale = 1.0f;
    unsigned m_seed = 0;
    std::mt19937 m_random;
    double m_simulationTime = 0.0; // seconds of particle time simulated
    double m_clockTime = 0.0;      // the clock's time at the last advance
    bool m_clockStarted = false;
    double m_pendingTime = 0.0;
    QRectF m_extent;
    std::unique_ptr<Timer> m_frameTimer;
    // Tinted images by source image and colour quantised to 5 bits a component.
    QHash<QPair<qint64, int>, QImage> m_sprites;
    QHash<QPair<qint64, qint64>, QImage> m_scaledSprites;
    QHash<qint64, bool> m_roundImages;
    QImage m_canvas;
    // Where each drawn particle lands in the target's pixels, kept between frames.
    struct PlacedParticle {
        const Particle* particle;
        QImage sprite;
        QRect rect;
        float alpha;
    };
    std::vector<PlacedParticle> m_placed;
    std::vector<Particle> m_born; // particles born during a step, added after it
};

} // namespace platform
