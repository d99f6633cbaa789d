#include "platform/graphics/LayerFilter.h"

#include <QImage>

namespace platform {
namespace {

// Luminance weights of Rec. 601 in 1/1024ths. Applied to premultiplied channels the
// result never exceeds alpha, so the pixel stays valid.
void toMonochrome(QImage& image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            const int grey = (qRed(pixel) * 306 + qGreen(pixel) * 601 + qBlue(pixel) * 117) >> 10;
            row[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
}

} // namespace

void applyLayerFilters(QImage& image, const std::vector<LayerFilter>& filters)
{
    for (const LayerFilter filter : filters) {
        switch (filter) {
        case LayerFilter::PhotoEffectMono:
            toMonochrome(image);
            break;
        }
    }
}

} // namespace platform
