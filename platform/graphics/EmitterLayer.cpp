/*
 * Simulates a particle emitter and paints its particles. Time is stepped in fixed increments of
 * kStep, driven by a repeating timer and by each draw, with the real time elapsed scaled and
 * capped. Each top-level cell has a Source that accumulates fractional births. Living particles
 * move under their velocity and acceleration and can spawn particles of their own sub-cells.
 * Particles born during a step wait in m_born and join afterwards, and the bounds of the live
 * particles become the extent used for the drawing rect. Drawing takes a pixel-level fast path
 * when no rotation is visible, and otherwise paints each sprite through QPainter. Cell properties
 * are reachable by key path.
 */
#include "platform/graphics/EmitterLayer.h"

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace platform {

namespace {

// Seconds of pending simulation kept at most.
constexpr double kMostSimulatedAtOnce = 5.0; // after a stall the display jumps instead of catching up
// The extent tracks particle centres only; this margin leaves room for sprites around them.
constexpr float kExtentPadding = 64.0f;

// A key name paired with a member pointer, so setting and reading share one table.
template <class T>
struct EmitterProperty {
    const char* name;
    T EmitterCell::*field;
};

const EmitterProperty<float> kFloatProperties[] = {
    {"birthRate", &EmitterCell::birthRate},   {"lifetime", &EmitterCell::lifetime},
    {"lifetimeRange", &EmitterCell::lifetimeRange}, {"redRange", &EmitterCell::redRange},
    {"greenRange", &EmitterCell::greenRange}, {"blueRange", &EmitterCell::blueRange},
    {"alphaRange", &EmitterCell::alphaRange}, {"alphaSpeed", &EmitterCell::alphaSpeed},
};
const EmitterProperty<double> kDoubleProperties[] = {
    {"emissionLatitude", &EmitterCell::emissionLatitude},
    {"emissionLongitude", &EmitterCell::emissionLongitude},
    {"emissionRange", &EmitterCell::emissionRange},
    {"velocity", &EmitterCell::velocity},
    {"velocityRange", &EmitterCell::velocityRange},
    {"xAcceleration", &EmitterCell::xAcceleration},
    {"yAcceleration", &EmitterCell::yAcceleration},
    {"scale", &EmitterCell::scale},
    {"scaleRange", &EmitterCell::scaleRange},
    {"scaleSpeed", &EmitterCell::scaleSpeed},
    {"spin", &EmitterCell::spin},
    {"spinRange", &EmitterCell::spinRange},
    {"beginTime", &EmitterCell::beginTime},
    {"duration", &EmitterCell::duration},
};

const QString kCellsPrefix = QStringLiteral("emitterCells.");

// "emitterCells.<name>.<rest>": the named cell among `cells` and the rest of the path.
EmitterCell* cellForPath(const std::vector<EmitterCellRef>& cells, const QString& keyPath, QString* rest)
{
    if (!keyPath.startsWith(kCellsPrefix))
        return nullptr;
    const qsizetype dot = keyPath.indexOf(QLatin1Char('.'), kCellsPrefix.size());
    if (dot < 0)
        return nullptr;
    const QString name = keyPath.mid(kCellsPrefix.size(), dot - kCellsPrefix.size());
    *rest = keyPath.mid(dot + 1);
    for (const EmitterCellRef& cell : cells)
        if (cell && cell->name == name)
            return cell.get();
    return nullptr;
}

float emitterClamp01(double value)
{
    return float(std::clamp(value, 0.0, 1.0));
}

} // namespace

// Cells ----------------------------------------------------------------------------------------

EmitterCell* EmitterCell::subCellNamed(const QString& cellName) const
{
    // The first enabled-or-not cell with the name wins; duplicates after it are unreachable.
    for (const EmitterCellRef& cell : emitterCells)
        if (cell && cell->name == cellName)
            return cell.get();
    return nullptr;
}

bool EmitterCell::setValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    QString rest;
    // Nested paths recurse, so "emitterCells.a.emitterCells.b.velocity" reaches sub-cell b of a.
    if (EmitterCell* cell = cellForPath(emitterCells, keyPath, &rest))
        return cell->setValueForKeyPath(value, rest);
    bool ok = false;
    // A value that does not convert to a number leaves a numeric property unchanged and returns
    // false.
    const double number = value.toDouble(&ok);
    for (const auto& property : kFloatProperties)
        if (keyPath == QLatin1String(property.name)) {
            if (ok)
                this->*property.field = float(number);
            return ok;
        }
    for (const auto& property : kDoubleProperties)
        if (keyPath == QLatin1String(property.name)) {
            if (ok)
                this->*property.field = number;
            return ok;
        }
    // "enabled" and "name" accept any value through QVariant's conversions.
    if (keyPath == QLatin1String("enabled")) {
        enabled = value.toBool();
        return true;
    }
    if (keyPath == QLatin1String("name")) {
        name = value.toString();
        return true;
    }
    // Unknown keys change nothing.
    return false;
}

QVariant EmitterCell::valueForKeyPath(const QString& keyPath) const
{
    QString rest;
    if (const EmitterCell* cell = cellForPath(emitterCells, keyPath, &rest))
        return cell->valueForKeyPath(rest);
    for (const auto& property : kFloatProperties)
        if (keyPath == QLatin1String(property.name))
            return double(this->*property.field);
    for (const auto& property : kDoubleProperties)
        if (keyPath == QLatin1String(property.name))
            return this->*property.field;
    if (keyPath == QLatin1String("name"))
        return name;
    if (keyPath == QLatin1String("enabled"))
        return enabled;
    // Unknown keys give an invalid QVariant.
    return {};
}

// Layer ----------------------------------------------------------------------------------------

EmitterLayer::EmitterLayer() = default;

EmitterLayer::~EmitterLayer() = default;

void EmitterLayer::setSeed(unsigned seed)
{
    m_seed = seed;
    // Reseeding restarts the random sequence, so equal seeds with equal timing reproduce the same
    // particles.
    m_random.seed(seed);
}

float EmitterLayer::uniform()
{
    // The shifted value is scaled by 2⁻²⁴; 24 bits is what a float mantissa holds exactly.
    return float(m_random() >> 8) * (1.0f / 16777216.0f);
}

void EmitterLayer::setEmitterPosition(QPointF position)
{
    m_emitterPosition = position;
    // Each setter signals a change so the layer is redrawn with the new geometry or mode.
    didChange();
}

void EmitterLayer::setEmitterSize(QSizeF size)
{
    m_emitterSize = size;
    didChange();
}

void EmitterLayer::setRenderMode(RenderMode mode)
{
    m_renderMode = mode;
    didChange();
}

void EmitterLayer::setEmitterCells(const std::vector<EmitterCellRef>& cells)
{
    // Time already elapsed is simulated with the old cells before the set changes.
    advanceToCurrentTime();
    std::vector<Source> sources;
    for (const EmitterCellRef& cell : cells) {
        if (!cell)
            continue;
        auto kept = std::find_if(m_sources.begin(), m_sources.end(), [&](const Source& s) { return s.cell == cell; });
        // A cell still present keeps its Source, with its birth time and pending births. A new
        // cell starts now with one birth pending, so it emits on its first active step.
        sources.push_back(kept != m_sources.end() ? *kept : Source{cell, m_simulationTime, 1.0f});
    }
    m_sources = std::move(sources);
    m_emitterCells = cells;
    // Particles whose root cell left the set are removed, including those spawned by its
    // sub-cells.
    std::erase_if(m_particles, [this](const Particle& p) {
        return std::none_of(m_sources.begin(), m_sources.end(), [&](const Source& s) { return s.cell.get() == p.root; });
    });
    if (!m_sources.empty() && !(m_frameTimer && m_frameTimer->isValid()))
        m_frameTimer = Timer::scheduled(kStep, true, [this](Timer& timer) {
            advanceToCurrentTime();
            didChange();
            if (m_sources.empty() && m_particles.empty())
                timer.invalidate();
        });
    didChange();
}

bool EmitterLayer::setValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    QString rest;
    // The layer answers only "emitterCells.<name>.…" paths; any other key returns false.
    EmitterCell* cell = cellForPath(m_emitterCells, keyPath, &rest);
    return cell && cell->setValueForKeyPath(value, rest);
}

QVariant EmitterLayer::valueForKeyPath(const QString& keyPath) const
{
    QString rest;
    const EmitterCell* cell = cellForPath(m_emitterCells, keyPath, &rest);
    return cell ? cell->valueForKeyPath(rest) : QVariant();
}

std::size_t EmitterLayer::particleCountOfCellNamed(const QString& name) const
{
    // Matches each particle's own cell, so particles of sub-cells count under the sub-cell's name.
    return std::size_t(std::count_if(m_particles.begin(), m_particles.end(),
                                     [&](const Particle& p) { return p.cell->name == name; }));
}

std::vector<QPointF> EmitterLayer::particlePositionsOfCellNamed(const QString& name) const
{
    std::vector<QPointF> positions;
    for (const Particle& p : m_particles)
        if (p.cell->name == name)
            positions.emplace_back(p.x, p.y);
    return positions;
}

// Simulation -----------------------------------------------------------------------------------

void EmitterLayer::advanceToCurrentTime()
{
    const double now = Clock::current().now().timeIntervalSinceReferenceDate();
    // The first call only records the clock, so no time has passed yet.
    if (!m_clockStarted) {
        m_clockStarted = true;
        m_clockTime = now;
        return;
    }
    // Elapsed time is scaled by m_speed and never negative, so a clock that moves back adds
    // nothing. Pending time is capped at kMostSimulatedAtOnce.
    m_pendingTime = std::min(m_pendingTime + std::max(0.0, now - m_clockTime) * m_speed, kMostSimulatedAtOnce);
    m_clockTime = now;
    // The 0.999 tolerance keeps rounding in the accumulated time from leaving an almost full step
    // waiting for the next tick. The remainder carries over.
    while (m_pendingTime >= kStep * 0.999) {
        step(float(kStep));
        m_pendingTime -= kStep;
    }
}

void EmitterLayer::emit(const EmitterCellRef& cell, const EmitterCell* root, float x, float y, float parentHeading)
{
    const float lifetime = cell->lifetime + spread(cell->lifetimeRange);
    // Written as !(> 0) so a NaN lifetime is rejected as well as zero or negative.
    if (!(lifetime > 0.0f))
        return;
    // The direction is drawn uniformly from a cone of half-angle `emissionRange` around the
    // emission direction in space, then seen from the front: a burst fills a disc.
    const double heading = parentHeading + cell->emissionLongitude, latitude = cell->emissionLatitude;
    const double range = std::clamp(cell->emissionRange, 0.0, std::numbers::pi);
    // cos θ drawn uniformly between cos(range) and 1 spreads directions evenly over the cap. Range
    // 0 always gives the axis itself, and range π gives the full sphere.
    const double cosTheta = 1.0 - double(uniform()) * (1.0 - std::cos(range));
    const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    const double phi = 2.0 * std::numbers::pi * double(uniform());
    const double a = std::cos(phi) * sinTheta, b = std::sin(phi) * sinTheta;
    // Axis d, and e1 (sideways in the plane) and e2 (out of it) across it; only x and y are seen.
    const double dx = std::cos(latitude) * std::cos(heading), dy = std::cos(latitude) * std::sin(heading);
    const double e1x = -std::sin(heading), e1y = std::cos(heading);
    const double e2x = -std::sin(latitude) * std::cos(heading), e2y = -std::sin(latitude) * std::sin(heading);
    const double directionX = cosTheta * dx + a * e1x + b * e2x, directionY = cosTheta * dy + a * e1y + b * e2y;
    const double speed = cell->velocity + spread(cell->velocityRange);
    Particle p{};
    p.cell = cell;
    p.root = root;
    p.x = x;
    p.y = y;
    p.vx = float(speed * directionX);
    p.vy = float(speed * directionY);
    p.ax = float(cell->xAcceleration);
    p.ay = float(cell->yAcceleration);
    p.lifetime = lifetime;
    p.scale = float(cell->scale) + spread(cell->scaleRange);
    p.scaleSpeed = float(cell->scaleSpeed);
    p.spin = float(cell->spin) + spread(cell->spinRange);
    const Color& c = cell->color;
    p.r = emitterClamp01(c.redComponent() + spread(cell->redRange));
    p.g = emitterClamp01(c.greenComponent() + spread(cell->greenRange));
    p.b = emitterClamp01(c.blueComponent() + spread(cell->blueRange));
    p.a = emitterClamp01(c.alphaComponent() + spread(cell->alphaRange));
    p.alphaSpeed = cell->alphaSpeed;
    // Each sub-cell starts with one birth pending, so it emits as soon as it becomes active on the
    // particle.
    if (!cell->emitterCells.empty())
        p.births.assign(cell->emitterCells.size(), 1.0f);
    // Newborns wait in m_born because step is iterating m_particles, and pushing into it there
    // would invalidate the loop.
    m_born.push_back(std::move(p));
}

void EmitterLayer::step(float dt)
{
    // Sources measure their age from the simulation time at which they were added.
    m_simulationTime += dt;
    for (Source& source : m_sources) {
        const EmitterCell& cell = *source.cell;
        const double age = m_simulationTime - source.born;
        // A duration of 0 means the cell emits without end after beginTime.
        if (!cell.enabled || age < cell.beginTime || (cell.duration > 0.0 && age > cell.beginTime + cell.duration))
            continue;
        // Fractional births accumulate: with a birthRate of 30 and a dt of 1/60, each step adds
        // 0.5, so one particle is born every second step.
        source.births += cell.birthRate * m_birthRate * dt;
        for (; source.births >= 1.0f; source.births -= 1.0f) {
            float x = float(m_emitterPosition.x()), y = float(m_emitterPosition.y());
            // The rectangle shape spreads births uniformly over the emitter size centred on the
            // position; other shapes emit at the position itself.
            if (m_shape == Shape::Rectangle) {
                x += float(m_emitterSize.width()) * (uniform() - 0.5f);
                y += float(m_emitterSize.height()) * (uniform() - 0.5f);
            }
            // A top-level particle is its own root, and its heading starts at 0.
            emit(source.cell, source.cell.get(), x, y, 0.0f);
        }
    }
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (Particle& p : m_particles) {
        p.age += dt;
        // Expired particles still age but are not moved, not counted in the extent and spawn
        // nothing; they are removed after the loop.
        if (p.age >= p.lifetime)
            continue;
        // Velocity is updated before position, so acceleration affects movement in the same step.
        p.vx += p.ax * dt;
        p.vy += p.ay * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        // Rotation comes from spin × age rather than being accumulated step by step.
        p.rotation = p.spin * p.age;
        if (first) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            first = false;
        } else {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        if (p.births.empty())
            continue;
        const auto& subCells = p.cell->emitterCells;
        for (std::size_t i = 0; i < subCells.size(); ++i) {
            const EmitterCell& sub = *subCells[i];
            if (!sub.enabled || p.age < sub.beginTime || (sub.duration > 0.0 && p.age > sub.beginTime + sub.duration))
                continue;
            p.births[i] += sub.birthRate * m_birthRate * dt;
            // Sub-cell emission longitude is relative to the parent's direction of motion; a
            // particle at rest has heading 0.
            const float heading = std::atan2(p.vy, p.vx);
            for (; p.births[i] >= 1.0f; p.births[i] -= 1.0f)
                emit(subCells[i], p.root, p.x, p.y, heading);
        }
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    for (Particle& p : m_born)
        m_particles.push_back(std::move(p));
    m_born.clear();
    // The extent covers particles that lived through this step, not those born in it. It is null
    // when none are alive.
    m_extent = first ? QRectF() : QRectF(QPointF(minX, minY), QPointF(maxX, maxY))
                                      .adjusted(-kExtentPadding, -kExtentPadding, kExtentPadding, kExtentPadding);
}

// Drawing --------------------------------------------------------------------------------------

const QImage& EmitterLayer::spriteFor(const Image& image, float r, float g, float b)
{
    // Each channel is quantised to 5 bits and packed into 15: r = 1, g = 0.5, b = 0 gives (31 <<
    // 10) | (16 << 5) | 0. Paired with the bitmap's cache key, each tint is built once.
    const int quantised = (int(r * 31.0f + 0.5f) << 10) | (int(g * 31.0f + 0.5f) << 5) | int(b * 31.0f + 0.5f);
    const QPair<qint64, int> key(image.bitmap().cacheKey(), quantised);
    auto found = m_sprites.constFind(key);
    if (found != m_sprites.constEnd())
        return *found;
    // The painter is y-up: the bitmap is stored upside down so it shows upright.
    QImage sprite = image.bitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied).mirrored(false, true);
    // Quantised levels back on a 0–255 scale: level 16 becomes 16 × 255 / 31 = 131.
    const int rq = int(r * 31.0f + 0.5f) * 255 / 31, gq = int(g * 31.0f + 0.5f) * 255 / 31,
              bq = int(b * 31.0f + 0.5f) * 255 / 31;
    for (int row = 0; row < sprite.height(); ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(sprite.scanLine(row));
        for (int column = 0; column < sprite.width(); ++column) {
            const QRgb pixel = pixels[column];
            // The tint multiplies the premultiplied channels and leaves alpha alone, so no channel
            // rises above alpha.
            pixels[column] = qRgba(qRed(pixel) * rq / 255, qGreen(pixel) * gq / 255, qBlue(pixel) * bq / 255,
                                   qAlpha(pixel));
        }
    }
    // Past 4096 entries the whole cache is dropped instead of evicting single entries.
    if (m_sprites.size() > 4096)
        m_sprites.clear();
    return *m_sprites.insert(key, sprite);
}

void EmitterLayer::drawUncached(QPainter& context)
{
    // The simulation is brought to the present before anything is drawn.
    advanceToCurrentTime();
    if (m_particles.empty() || drawRasterized(context))
        return;
    context.save();
    if (m_renderMode == RenderMode::Additive)
        context.setCompositionMode(QPainter::CompositionMode_Plus);
    const double baseOpacity = context.opacity();
    for (const Particle& p : m_particles) {
        const Image& contents = p.cell->contents;
        if (contents.isNull())
            continue;
        // Alpha changes linearly with age and is clamped; scale grows linearly and also takes the
        // layer's m_scale.
        const float alpha = std::clamp(p.a + p.alphaSpeed * p.age, 0.0f, 1.0f);
        const float scale = (p.scale + p.scaleSpeed * p.age) * m_scale;
        if (alpha <= 0.0f || scale <= 0.0f)
            continue;
        const QImage& sprite = spriteFor(contents, p.r, p.g, p.b);
        const double w = contents.size().width() * scale, h = contents.size().height() * scale;
        // Each particle's opacity is the context's original opacity times its alpha; the outer
        // restore puts the original back.
        context.setOpacity(baseOpacity * alpha);
        context.save();
        context.translate(p.x, p.y);
        // Rotation is stored in radians, and QPainter takes degrees.
        context.rotate(double(p.rotation) * 180.0 / std::numbers::pi);
        context.drawImage(QRectF(-w / 2, -h / 2, w, h), sprite);
        context.restore();
    }
    context.restore();
}

bool EmitterLayer::looksTheSameTurned(const Image& image)
{
    const qint64 key = image.bitmap().cacheKey();
    // Results are cached per bitmap key, so pixels are compared only once per image.
    if (auto found = m_roundImages.constFind(key); found != m_roundImages.constEnd())
        return *found;
    // Round glows look the same at any turn: mirrored both ways and transposed, they match.
    const QImage bitmap = image.bitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A non-square bitmap is treated as not round; the loops below stop at the first mismatch.
    bool round = bitmap.width() == bitmap.height();
    // This matrix swaps x and y, which transposes the bitmap.
    const QImage transposed = bitmap.transformed(QTransform(0, 1, 1, 0, 0, 0));
    for (const QImage& other : {bitmap.mirrored(true, false), bitmap.mirrored(false, true), transposed}) {
        for (int y = 0; round && y < bitmap.height(); ++y)
            for (int x = 0; round && x < bitmap.width(); ++x) {
                const QRgb a = bitmap.pixel(x, y), b = other.pixel(x, y);
                // A difference of up to 8 per channel still counts as a match.
                round = std::abs(qAlpha(a) - qAlpha(b)) <= 8 && std::abs(qRed(a) - qRed(b)) <= 8
                        && std::abs(qGreen(a) - qGreen(b)) <= 8 && std::abs(qBlue(a) - qBlue(b)) <= 8;
            }
    }
    m_roundImages.insert(key, round);
    return round;
}

const QImage& EmitterLayer::scaledSprite(const Image& image, int width, int height, bool flipped)
{
    // The width goes in the high 32 bits, the height shifted left by one, and the flip flag in bit
    // 0.
    const QPair<qint64, qint64> key(image.bitmap().cacheKey(), (qint64(width) << 32) | (qint64(height) << 1) | flipped);
    if (auto found = m_scaledSprites.constFind(key); found != m_scaledSprites.constEnd())
        return *found;
    QImage sprite = image.bitmap()
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (flipped)
        sprite = sprite.mirrored(false, true);
    // The same drop-all bound as the tint cache.
    if (m_scaledSprites.size() > 4096)
        m_scaledSprites.clear();
    return *m_scaledSprites.insert(key, sprite);
}

bool EmitterLayer::drawRasterized(QPainter& context)
{
    const QTransform world = context.worldTransform();
    // Returning false sends drawing to the per-particle path. That happens when the transform
    // rotates or shears, when there is no extent, or when a particle is turned and its image
    // changes under rotation, because this path places sprites unturned.
    if (world.m12() != 0.0 || world.m21() != 0.0 || !world.isAffine() || m_extent.isNull())
        return false;
    for (const Particle& p : m_particles)
        if (p.rotation != 0.0f && !p.cell->contents.isNull() && !looksTheSameTurned(p.cell->contents))
            return false;
    // The extent is mapped to device space and narrowed to the clip's bounds.
    QRectF area = world.mapRect(m_extent);
    if (context.hasClipping())
        area &= world.mapRect(context.clipBoundingRect());
    const double pixelRatio = context.device() ? context.device()->devicePixelRatioF() : 1.0;
    // Logical device coordinates are scaled by the pixel ratio into physical pixels.
    QRect pixels = QRectF(area.topLeft() * pixelRatio, area.size() * pixelRatio).toAlignedRect();
    const bool additive = m_renderMode == RenderMode::Additive;
    // Adding light is the same in any order: into a bitmap painted on plainly, the particles
    // go straight into its pixels, sparing a second bitmap and the copy.
    QImage* device = context.device() && context.device()->devType() == QInternal::Image
                         ? static_cast<QImage*>(context.device())
                         : nullptr;
    const bool direct = additive && device && device->format() == QImage::Format_ARGB32_Premultiplied
                        && (!context.hasClipping() || context.clipRegion().rectCount() <= 1);
    // Direct drawing is also confined to the image's own pixels.
    if (direct)
        pixels &= device->rect();
    // An empty area, or one wider or taller than 16384 pixels, is reported as handled, so nothing
    // falls back to per-particle drawing.
    if (pixels.isEmpty() || pixels.width() > 16384 || pixels.height() > 16384)
        return true; // nothing of it can be seen
    // The scale includes the pixel ratio; a negative sy means a flipped y axis and is met with a
    // flipped sprite.
    const double sx = world.m11() * pixelRatio, sy = world.m22() * pixelRatio;
    const float opacity = float(context.opacity());
    // Where each particle lands, in the target's pixels, and what all of them cover.
    m_placed.clear();
    QRect covered;
    for (const Particle& p : m_particles) {
        const Image& contents = p.cell->contents;
        if (contents.isNull())
            continue;
        // Context opacity is folded in here because the result is later drawn back at opacity 1.
        const float alpha = std::clamp(p.a + p.alphaSpeed * p.age, 0.0f, 1.0f) * opacity;
        const float scale = (p.scale + p.scaleSpeed * p.age) * m_scale;
        if (alpha <= 0.0f || scale <= 0.0f)
            continue;
        // A sprite is at least one pixel in each direction, however small its scale.
        const int width = std::max(1, int(std::lround(contents.size().width() * scale * std::abs(sx))));
        const int height = std::max(1, int(std::lround(contents.size().height() * scale * std::abs(sy))));
        const QPointF centre = world.map(QPointF(p.x, p.y)) * pixelRatio;
        // Rounded so the sprite's centre falls on the particle's mapped position.
        const QRect rect(int(std::lround(centre.x() - width / 2.0)), int(std::lround(centre.y() - height / 2.0)), width,
                         height);
        if (!rect.intersects(pixels))
            continue;
        // Pointers into m_particles stay valid because nothing is added or removed during this
        // pass.
        m_placed.push_back({&p, scaledSprite(contents, width, height, sy < 0), rect, alpha});
        covered |= rect;
    }
    // covered is the union of all placed sprites, clipped to the visible pixels.
    covered &= pixels;
    if (covered.isEmpty())
        return true;
    QRgb* bits = nullptr;
    int stride = 0;
    QPoint origin; // the pixel of the target's first one
    if (direct) {
        bits = reinterpret_cast<QRgb*>(const_cast<uchar*>(device->constBits())); // no detach: the painter's own pixels
        // Stride is counted in pixels, and origin stays (0, 0), so placements are already in the
        // image's pixels.
        stride = int(device->bytesPerLine() / 4);
    } else {
        // A kept bitmap that only grows, cleared and composited only where particles are: a
        // full-size one per emitter each frame cost more than the drawing.
        if (m_canvas.width() < covered.width() || m_canvas.height() < covered.height())
            m_canvas = QImage(std::max(m_canvas.width(), covered.width()), std::max(m_canvas.height(), covered.height()),
                              QImage::Format_ARGB32_Premultiplied);
        // Only the covered part is cleared, at the canvas's top-left corner.
        for (int row = 0; row < covered.height(); ++row)
            std::fill_n(reinterpret_cast<QRgb*>(m_canvas.scanLine(row)), covered.width(), QRgb(0));
        bits = reinterpret_cast<QRgb*>(m_canvas.bits());
        stride = int(m_canvas.bytesPerLine() / 4);
        // Shifting by covered's top-left maps that corner to canvas pixel (0, 0).
        origin = covered.topLeft();
    }
    const QRect limits = covered.translated(-origin); // where drawing may go, in the target's pixels
    for (const PlacedParticle& placed : m_placed) {
        const Particle& p = *placed.particle;
        const QImage& sprite = placed.sprite;
        const float alpha = placed.alpha;
        const int width = placed.rect.width(), height = placed.rect.height();
        const int left = placed.rect.left() - origin.x();
        const int top = placed.rect.top() - origin.y();
        // Fixed-point factors out of 256: r = 1 at alpha 0.5 gives 128, so a sprite channel of 255
        // becomes (255 × 128) >> 8 = 127.
        const int fr = int(p.r * alpha * 256.0f), fg = int(p.g * alpha * 256.0f), fb = int(p.b * alpha * 256.0f);
        const int fa = int(alpha * 256.0f);
        // The sprite's columns and rows are cut to the limits; the sprite has exactly the
        // rectangle's size.
        const int x0 = std::max(0, limits.left() - left), x1 = std::min(width, limits.right() + 1 - left);
        const int y0 = std::max(0, limits.top() - top), y1 = std::min(height, limits.bottom() + 1 - top);
        for (int y = y0; y < y1; ++y) {
            const auto* source = reinterpret_cast<const QRgb*>(sprite.constScanLine(y));
            QRgb* target = bits + std::ptrdiff_t(top + y) * stride + left;
            for (int x = x0; x < x1; ++x) {
                const QRgb s = source[x];
                const int sa = (qAlpha(s) * fa) >> 8;
                if (sa == 0)
                    continue;
                const int r = (qRed(s) * fr) >> 8, g = (qGreen(s) * fg) >> 8, b = (qBlue(s) * fb) >> 8;
                const QRgb d = target[x];
                if (additive) {
                    // The additive mode adds each channel with saturation at 255, alpha included.
                    target[x] = qRgba(std::min(255, qRed(d) + r), std::min(255, qGreen(d) + g),
                                      std::min(255, qBlue(d) + b), std::min(255, qAlpha(d) + sa));
                } else {
                    // Source-over on premultiplied values: the destination keeps (255 − sa)/255 of
                    // itself beneath the source.
                    const int keep = 255 - sa;
                    target[x] = qRgba(r + qRed(d) * keep / 255, g + qGreen(d) * keep / 255, b + qBlue(d) * keep / 255,
                                      sa + qAlpha(d) * keep / 255);
                }
            }
        }
    }
    // Direct drawing has already written into the target's pixels.
    if (direct)
        return true;
    context.save();
    // covered is in physical pixels; dividing by the pixel ratio gives logical coordinates, which
    // an identity world transform places as they are.
    context.setWorldTransform(QTransform());
    // Opacity was already applied per particle in the pixel loop.
    context.setOpacity(1.0);
    // Additive canvases are added onto the target; the others go on with source-over.
    context.setCompositionMode(additive ? QPainter::CompositionMode_Plus : QPainter::CompositionMode_SourceOver);
    context.drawImage(QRectF(covered.x() / pixelRatio, covered.y() / pixelRatio, covered.width() / pixelRatio,
                             covered.height() / pixelRatio),
                      m_canvas, QRectF(0, 0, covered.width(), covered.height()));
    context.restore();
    return true;
}

QRectF EmitterLayer::drawingRect(const QRectF& bounds) const
{
    // The particle extent, padded around the centres, enlarges the layer bounds; without live
    // particles the bounds are used as they are.
    return m_extent.isNull() ? bounds : bounds.united(m_extent);
}

} // namespace platform
