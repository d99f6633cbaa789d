/*
 * Pixel filters for layers, applied in place to premultiplied ARGB32 images. applyLayerFilters
 * runs each filter in list order over the whole image. applyBackgroundFilters runs only the blurs,
 * and only within the given area. Radii are kept in points and multiplied by the caller's
 * pixels-per-point scale just before blurring.
 */
#include "platform/graphics/LayerFilter.h"

#include "platform/graphics/Blur.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace platform {

// Built by the factory with no name, so no key path can animate its radius.
const LayerFilter LayerFilter::PhotoEffectMono = LayerFilter::photoEffectMono();

namespace {

void ensurePremultiplied(QImage& image)
{
    // Both colour filters depend on premultiplied channels: their results are bounded by alpha,
    // and that keeps each pixel valid.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
}

// Luminance weights of Rec. 601 in 1/1024ths. Applied to premultiplied channels the
// result never exceeds alpha, so the pixel stays valid.
void toMonochrome(QImage& image)
{
    ensurePremultiplied(image);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            const int grey = (qRed(pixel) * 306 + qGreen(pixel) * 601 + qBlue(pixel) * 117) >> 10;
            row[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
}

// Moves each colour towards (saturation < 1) or away from its Rec. 709 luminance. The
// result is clamped to alpha, so premultiplied pixels stay valid.
void setSaturation(QImage& image, double saturation)
{
    if (saturation == 1.0)
        return;
    ensurePremultiplied(image);
    // Saturation is turned into 1/1024ths. For example, 0.5 gives s = 512: with a channel of 200
    // over a grey of 100, the result is 100 + ((100·512) >> 10) = 150. At 2.0 the result would be
    // 300, and it is clamped down to alpha (255 if the pixel is opaque).
    const int s = static_cast<int>(std::lround(saturation * 1024.0));
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            const int a = qAlpha(pixel), r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
            const int grey = (r * 218 + g * 732 + b * 74) >> 10;
            auto mix = [&](int c) { return std::clamp(grey + (((c - grey) * s) >> 10), 0, a); };
            row[x] = qRgba(mix(r), mix(g), mix(b), a);
        }
    }
}

// Only the blur uses `area` and `scale`; the colour filters always cover the whole image.
void apply(QImage& image, const QRect& area, const LayerFilter& filter, double scale)
{
    switch (filter.kind) {
    case LayerFilter::Kind::PhotoEffectMono: toMonochrome(image); break;
    case LayerFilter::Kind::ColorControls: setSaturation(image, filter.inputSaturation); break;
    case LayerFilter::Kind::GaussianBlur: gaussianBlur(image, area, filter.inputRadius * scale); break;
    case LayerFilter::Kind::MotionBlur:
    case LayerFilter::Kind::LineOverlay: break;
    }
}

} // namespace

double LayerFilter::reach() const
{
    // Only blurs reach past the drawing. The reach is taken from the radius in points, without any
    // scale.
    return kind == Kind::GaussianBlur ? blurReach(inputRadius) : 0.0;
}

void applyLayerFilters(QImage& image, const std::vector<LayerFilter>& filters, double scale)
{
    for (const LayerFilter& filter : filters)
        apply(image, image.rect(), filter, scale);
}

void applyBackgroundFilters(QImage& backdrop, const QRect& area, const std::vector<LayerFilter>& filters, double scale)
{
    for (const LayerFilter& filter : filters)
        if (filter.kind == LayerFilter::Kind::GaussianBlur)
            gaussianBlur(backdrop, area, filter.inputRadius * scale);
}

} // namespace platform
