/*
 * Draws drop shadows by collecting drawing offscreen. ShadowScope's constructor points a painter
 * at a zeroed ARGB image covering the device area to be drawn. Its destructor ends that painting,
 * blurs the image's alpha coverage, tints it with the shadow colour, and composites the shadow and
 * then the drawing onto the target. Pixel buffers come from a per-thread pool indexed by the
 * number of open scopes, so nested scopes use separate memory. Small shadows are kept in a
 * per-thread cache of 16 entries, keyed by coverage, size, blur and colour.
 */
#include "platform/graphics/Shadow.h"

#include "platform/graphics/Blur.h"

#include <QPaintDevice>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {
namespace {

// Pixel memory of the scopes open at one time on a thread, kept for the next shadow: a shadow
// per frame then allocates and touches no fresh pages.
struct Buffers {
    std::vector<uint32_t> content;
    std::vector<uint8_t> mask;
    std::vector<uint32_t> shadow;
};
std::vector<std::unique_ptr<Buffers>>& pool()
{
    // Each thread has its own pool. Entries are held by unique_ptr, so a Buffers keeps its address
    // when the vector grows.
    thread_local std::vector<std::unique_ptr<Buffers>> buffers;
    return buffers;
}
// This counts the nesting depth: the constructor takes pool()[openScopes] and then increments, and
// the destructor decrements before composite reads the same index.
thread_local size_t openScopes = 0;

template <typename T>
T* sized(std::vector<T>& buffer, size_t size)
{
    // Buffers only grow, so memory sized for the largest shadow so far stays for the later ones.
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer.data();
}

// Blurred shadows of the last shapes, keyed by their exact coverage: markers and buttons cast
// the same shape's shadow over and over, and the blur is the dearest step of a shadow.
constexpr size_t kCachedShadowPixels = 128 * 128;
constexpr size_t kCachedShadows = 16;
struct CachedShadow {
    QSize size;
    double sigma = 0.0;
    QRgb color = 0;
    size_t hash = 0;
    std::vector<uint8_t> coverage;
    std::vector<uint32_t> shadow;
};
struct ShadowCache {
    std::vector<CachedShadow> entries;
    size_t next = 0; // the entry replaced next, oldest first
};
ShadowCache& shadowCache()
{
    thread_local ShadowCache cache;
    return cache;
}

CachedShadow* findShadow(QSize size, double sigma, QRgb color, size_t hash, const uint8_t* coverage)
{
    // Hash and size are compared first, and memcmp over the stored coverage settles hash
    // collisions. Equal sizes mean both spans have one length.
    for (CachedShadow& entry : shadowCache().entries)
        if (entry.hash == hash && entry.size == size && entry.sigma == sigma && entry.color == color
            && std::memcmp(entry.coverage.data(), coverage, entry.coverage.size()) == 0)
            return &entry;
    return nullptr;
}

// An entry for a shape not seen lately (the oldest goes), its coverage copied; the caller
// fills in the shadow.
CachedShadow& newShadow(QSize size, double sigma, QRgb color, size_t hash, const uint8_t* coverage)
{
    ShadowCache& cache = shadowCache();
    CachedShadow* replaced;
    if (cache.entries.size() < kCachedShadows) {
        // Reserving the full capacity keeps entries from moving while the cache fills, so the
        // reference returned stays valid while the caller fills it in.
        cache.entries.reserve(kCachedShadows);
        replaced = &cache.entries.emplace_back();
    } else {
        // Once full, entries are replaced in turn: with 16 entries, the 17th new shape replaces
        // entry 0 and the 18th replaces entry 1.
        replaced = &cache.entries[cache.next];
        cache.next = (cache.next + 1) % kCachedShadows;
    }
    CachedShadow& entry = *replaced;
    entry.size = size;
    entry.sigma = sigma;
    entry.color = color;
    entry.hash = hash;
    const size_t count = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height());
    entry.coverage.assign(coverage, coverage + count);
    entry.shadow.clear();
    return entry;
}

QImage wrap(uint32_t* pixels, QSize size)
{
    // The image wraps the memory without copying, at four bytes a pixel with no row padding. The
    // memory must outlive the image and not move while the image is used.
    return QImage(reinterpret_cast<uchar*>(pixels), size.width(), size.height(), size.width() * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

} // namespace

ShadowScope::ShadowScope(QPainter& target, const Shadow& shadow, const QRectF& area) : m_target(target), m_shadow(shadow)
{
    QPaintDevice* device = target.device();
    // Without a device or a visible colour, the scope stays inactive and painter() returns the
    // target itself.
    if (!device || !shadow.shadowColor() || shadow.shadowColor().alphaComponent() <= 0.0)
        return; // an invisible shadow: draw straight onto the target
    m_scale = device->devicePixelRatioF();
    const QRectF limit(0, 0, device->width(), device->height());
    // An empty area means the whole device. Otherwise the area is mapped to the device, clipped to
    // it and aligned outward to whole pixels.
    const QRectF wanted = area.isEmpty() ? limit : target.combinedTransform().mapRect(area);
    m_deviceArea = wanted.intersected(limit).toAlignedRect();
    if (m_deviceArea.isEmpty())
        return;
    // A deeper nesting level than ever before adds one Buffers; shallower levels keep theirs.
    if (pool().size() <= openScopes)
        pool().push_back(std::make_unique<Buffers>());
    Buffers& buffers = *pool()[openScopes];
    // The combined transform maps to device pixels, the device's pixel ratio included.
    const QSize pixels = m_deviceArea.size();
    const size_t count = static_cast<size_t>(pixels.width()) * static_cast<size_t>(pixels.height());
    uint32_t* memory = sized(buffers.content, count);
    // Zeroed so that everything outside the drawing has no coverage.
    std::memset(memory, 0, count * 4);
    m_content = wrap(memory, pixels);
    m_painter.emplace(&m_content);
    // The target's hints, font, pen and brush are copied so the drawing looks as it would directly
    // on the target.
    m_painter->setRenderHints(target.renderHints());
    m_painter->setFont(target.font());
    m_painter->setPen(target.pen());
    m_painter->setBrush(target.brush());
    // The extra translation moves the device area's corner to the image's origin.
    m_painter->setTransform(target.combinedTransform() * QTransform::fromTranslate(-m_deviceArea.x(), -m_deviceArea.y()));
    // Incremented after taking the buffers, so a scope opened inside this one takes the next
    // Buffers.
    ++openScopes;
    m_active = true;
}

ShadowScope::~ShadowScope()
{
    if (!m_active)
        return;
    // Ending the painter first finishes all drawing into m_content before its pixels are read.
    m_painter.reset();
    // Decrementing before composite makes pool()[openScopes] this scope's Buffers again.
    --openScopes;
    composite();
}

void ShadowScope::composite()
{
    Buffers& buffers = *pool()[openScopes];
    const int width = m_content.width(), height = m_content.height();
    // Sigma is half the blur radius, in pixels: a radius of 6 at scale 2 gives sigma 6. The margin
    // leaves room for the blur to spread past the shape.
    const double sigma = m_shadow.shadowBlurRadius() / 2.0 * m_scale;
    const int margin = blurReach(sigma);
    const int maskWidth = width + 2 * margin, maskHeight = height + 2 * margin;
    const size_t maskCount = static_cast<size_t>(maskWidth) * static_cast<size_t>(maskHeight);

    // The shape's coverage, with room for the blur to spread.
    uint8_t* mask = sized(buffers.mask, maskCount);
    std::memset(mask, 0, maskCount);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(m_content.constScanLine(y));
        uint8_t* out = mask + (y + margin) * maskWidth + margin;
        // In premultiplied ARGB the top byte is alpha, which is taken as the shape's coverage.
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<uint8_t>(row[x] >> 24);
    }

    const QColor color = m_shadow.shadowColor().toQColor();
    const QRgb rgba = color.rgba();
    const QSize maskSize(maskWidth, maskHeight);
    const uint32_t* shadow = nullptr;
    CachedShadow* cached = nullptr;
    // For example, a drawing of 40 by 20 pixels with margin 6 makes a 52 by 32 mask of 1664
    // pixels, well under the 128 by 128 limit, so it is looked up.
    if (maskCount <= kCachedShadowPixels) {
        const size_t hash = std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(mask), maskCount));
        cached = findShadow(maskSize, sigma, rgba, hash, mask);
        if (cached)
            shadow = cached->shadow.data();
        else
            cached = &newShadow(maskSize, sigma, rgba, hash, mask);
    }
    if (!shadow) {
        gaussianBlurChannel(mask, maskWidth, maskHeight, maskWidth, sigma);

        // Tinted with the shadow colour, premultiplied: one pixel per coverage value.
        const uint32_t alpha = static_cast<uint32_t>(color.alpha());
        const uint32_t red = static_cast<uint32_t>(color.red()), green = static_cast<uint32_t>(color.green()),
                       blue = static_cast<uint32_t>(color.blue());
        uint32_t tint[256];
        for (uint32_t coverage = 0; coverage < 256; ++coverage) {
            // Each coverage value maps to one premultiplied pixel, with rounding. For alpha 85 and
            // coverage 128, a = (128 × 85 + 127) / 255 = 43, and each colour channel is scaled by
            // a the same way.
            const uint32_t a = (coverage * alpha + 127) / 255;
            tint[coverage] = (a << 24) | (((red * a + 127) / 255) << 16) | (((green * a + 127) / 255) << 8) | ((blue * a + 127) / 255);
        }
        // A cacheable mask is tinted straight into its entry, so the next identical shape finds
        // it; any other mask uses the pool's buffer.
        uint32_t* tinted = cached ? sized(cached->shadow, maskCount) : sized(buffers.shadow, maskCount);
        for (size_t i = 0; i < maskCount; ++i)
            tinted[i] = tint[mask[i]];
        shadow = tinted;
    }
    QImage shadowImage = wrap(const_cast<uint32_t*>(shadow), maskSize);
    shadowImage.setDevicePixelRatio(m_scale);

    const QSizeF offset = m_shadow.shadowOffset();
    // The device-area corner divided by the scale gives its position once the transform is reset.
    const QPointF origin = QPointF(m_deviceArea.topLeft()) / m_scale;
    // The ratio is set only after painting has ended, so the pixel image is drawn at its logical
    // size.
    m_content.setDevicePixelRatio(m_scale);
    m_target.save();
    m_target.resetTransform();
    // The offset's y is negated because the device is y-down: an offset of (0, −2) moves the
    // shadow two points down. The margin is taken off so the padded shadow lines up with the
    // drawing.
    m_target.drawImage(origin + QPointF(offset.width(), -offset.height()) - QPointF(margin, margin) / m_scale, shadowImage);
    // The drawing is composited after its shadow, so it lies on top.
    m_target.drawImage(origin, m_content);
    m_target.restore();
}

} // namespace platform
