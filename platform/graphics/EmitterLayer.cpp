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

constexpr double kMostSimulatedAtOnce = 5.0; // after a stall the display jumps instead of catching up
constexpr float kExtentPadding = 64.0f;

template <class T>
struct Property {
    const char* name;
    T EmitterCell::*field;
};

const Property<float> kFloatProperties[] = {
    {"birthRate", &EmitterCell::birthRate},   {"lifetime", &EmitterCell::lifetime},
    {"lifetimeRange", &EmitterCell::lifetimeRange}, {"redRange", &EmitterCell::redRange},
    {"greenRange", &EmitterCell::greenRange}, {"blueRange", &EmitterCell::blueRange},
    {"alphaRange", &EmitterCell::alphaRange}, {"alphaSpeed", &EmitterCell::alphaSpeed},
};
const Property<double> kDoubleProperties[] = {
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

float clamp01(double value)
{
    return float(std::clamp(value, 0.0, 1.0));
}

} // namespace

// Cells ----------------------------------------------------------------------------------------

EmitterCell* EmitterCell::subCellNamed(const QString& cellName) const
{
    for (const EmitterCellRef& cell : emitterCells)
        if (cell && cell->name == cellName)
            return cell.get();
    return nullptr;
}

bool EmitterCell::setValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    QString rest;
    if (EmitterCell* cell = cellForPath(emitterCells, keyPath, &rest))
        return cell->setValueForKeyPath(value, rest);
    bool ok = false;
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
    if (keyPath == QLatin1String("enabled")) {
        enabled = value.toBool();
        return true;
    }
    if (keyPath == QLatin1String("name")) {
        name = value.toString();
        return true;
    }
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
    return {};
}

// Layer ----------------------------------------------------------------------------------------

EmitterLayer::EmitterLayer() = default;

EmitterLayer::~EmitterLayer() = default;

void EmitterLayer::setSeed(unsigned seed)
{
    m_seed = seed;
    m_random.seed(seed);
}

float EmitterLayer::uniform()
{
    return float(m_random() >> 8) * (1.0f / 16777216.0f);
}

void EmitterLayer::setEmitterPosition(QPointF position)
{
    m_emitterPosition = position;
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
    advanceToCurrentTime();
    std::vector<Source> sources;
    for (const EmitterCellRef& cell : cells) {
        if (!cell)
            continue;
        auto kept = std::find_if(m_sources.begin(), m_sources.end(), [&](const Source& s) { return s.cell == cell; });
        sources.push_back(kept != m_sources.end() ? *kept : Source{cell, m_simulationTime, 1.0f});
    }
    m_sources = std::move(sources);
    m_emitterCells = cells;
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
    if (!m_clockStarted) {
        m_clockStarted = true;
        m_clockTime = now;
        return;
    }
    m_pendingTime = std::min(m_pendingTime + std::max(0.0, now - m_clockTime) * m_speed, kMostSimulatedAtOnce);
    m_clockTime = now;
    while (m_pendingTime >= kStep * 0.999) {
        step(float(kStep));
        m_pendingTime -= kStep;
    }
}

void EmitterLayer::emit(const EmitterCellRef& cell, const EmitterCell* root, float x, float y, float parentHeading)
{
    const float lifetime = cell->lifetime + spread(cell->lifetimeRange);
    if (!(lifetime > 0.0f))
        return;
    // The direction is drawn uniformly from a cone of half-angle `emissionRange` around the
    // emission direction in space, then seen from the front: a burst fills a disc.
    const double heading = parentHeading + cell->emissionLongitude, latitude = cell->emissionLatitude;
    const double range = std::clamp(cell->emissionRange, 0.0, std::numbers::pi);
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
    p.r = clamp01(c.redComponent() + spread(cell->redRange));
    p.g = clamp01(c.greenComponent() + spread(cell->greenRange));
    p.b = clamp01(c.blueComponent() + spread(cell->blueRange));
    p.a = clamp01(c.alphaComponent() + spread(cell->alphaRange));
    p.alphaSpeed = cell->alphaSpeed;
    if (!cell->emitterCells.empty())
        p.births.assign(cell->emitterCells.size(), 1.0f);
    m_born.push_back(std::move(p));
}

void EmitterLayer::step(float dt)
{
    m_simulationTime += dt;
    for (Source& source : m_sources) {
        const EmitterCell& cell = *source.cell;
        const double age = m_simulationTime - source.born;
        if (!cell.enabled || age < cell.beginTime || (cell.duration > 0.0 && age > cell.beginTime + cell.duration))
            continue;
        source.births += cell.birthRate * m_birthRate * dt;
        for (; source.births >= 1.0f; source.births -= 1.0f) {
            float x = float(m_emitterPosition.x()), y = float(m_emitterPosition.y());
            if (m_shape == Shape::Rectangle) {
                x += float(m_emitterSize.width()) * (uniform() - 0.5f);
                y += float(m_emitterSize.height()) * (uniform() - 0.5f);
            }
            emit(source.cell, source.cell.get(), x, y, 0.0f);
        }
    }
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (Particle& p : m_particles) {
        p.age += dt;
        if (p.age >= p.lifetime)
            continue;
        p.vx += p.ax * dt;
        p.vy += p.ay * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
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
            const float heading = std::atan2(p.vy, p.vx);
            for (; p.births[i] >= 1.0f; p.births[i] -= 1.0f)
                emit(subCells[i], p.root, p.x, p.y, heading);
        }
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    for (Particle& p : m_born)
        m_particles.push_back(std::move(p));
    m_born.clear();
    m_extent = first ? QRectF() : QRectF(QPointF(minX, minY), QPointF(maxX, maxY))
                                      .adjusted(-kExtentPadding, -kExtentPadding, kExtentPadding, kExtentPadding);
}

// Drawing --------------------------------------------------------------------------------------

const QImage& EmitterLayer::spriteFor(const Image& image, float r, float g, float b)
{
    const int quantised = (int(r * 31.0f + 0.5f) << 10) | (int(g * 31.0f + 0.5f) << 5) | int(b * 31.0f + 0.5f);
    const QPair<qint64, int> key(image.bitmap().cacheKey(), quantised);
    auto found = m_sprites.constFind(key);
    if (found != m_sprites.constEnd())
        return *found;
    // The painter is y-up: the bitmap is stored upside down so it shows upright.
    QImage sprite = image.bitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied).mirrored(false, true);
    const int rq = int(r * 31.0f + 0.5f) * 255 / 31, gq = int(g * 31.0f + 0.5f) * 255 / 31,
              bq = int(b * 31.0f + 0.5f) * 255 / 31;
    for (int row = 0; row < sprite.height(); ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(sprite.scanLine(row));
        for (int column = 0; column < sprite.width(); ++column) {
            const QRgb pixel = pixels[column];
            pixels[column] = qRgba(qRed(pixel) * rq / 255, qGreen(pixel) * gq / 255, qBlue(pixel) * bq / 255,
                                   qAlpha(pixel));
        }
    }
    if (m_sprites.size() > 4096)
        m_sprites.clear();
    return *m_sprites.insert(key, sprite);
}

void EmitterLayer::drawUncached(QPainter& context)
{
    advanceToCurrentTime();
    if (m_particles.empty())
        return;
    context.save();
    if (m_renderMode == RenderMode::Additive)
        context.setCompositionMode(QPainter::CompositionMode_Plus);
    const double baseOpacity = context.opacity();
    for (const Particle& p : m_particles) {
        const Image& contents = p.cell->contents;
        if (contents.isNull())
            continue;
        const float alpha = std::clamp(p.a + p.alphaSpeed * p.age, 0.0f, 1.0f);
        const float scale = (p.scale + p.scaleSpeed * p.age) * m_scale;
        if (alpha <= 0.0f || scale <= 0.0f)
            continue;
        const QImage& sprite = spriteFor(contents, p.r, p.g, p.b);
        const double w = contents.size().width() * scale, h = contents.size().height() * scale;
        context.setOpacity(baseOpacity * alpha);
        if (p.rotation != 0.0f) {
            context.save();
            context.translate(p.x, p.y);
            context.rotate(double(p.rotation) * 180.0 / M_PI);
            context.drawImage(QRectF(-w / 2, -h / 2, w, h), sprite);
            context.restore();
        } else {
            context.drawImage(QRectF(p.x - w / 2, p.y - h / 2, w, h), sprite);
        }
    }
    context.restore();
}

QRectF EmitterLayer::drawingRect(const QRectF& bounds) const
{
    return m_extent.isNull() ? bounds : bounds.united(m_extent);
}

} // namespace platform
