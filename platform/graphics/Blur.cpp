#include "platform/graphics/Blur.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {
namespace {

using Radii = std::array<int, 3>;

// Radii of three box filters whose succession approximates a Gaussian of `sigma`: widths
// of two neighbouring odd sizes, mixed so that the variances add up to sigma².
Radii boxRadii(double sigma)
{
    Radii radii{0, 0, 0};
    if (!(sigma > 0.0) || !std::isfinite(sigma))
        return radii;
    constexpr int passes = 3;
    const double variance = 12.0 * sigma * sigma;
    int lower = static_cast<int>(std::floor(std::sqrt(variance / passes + 1.0)));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double ideal = (variance - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4.0);
    const int smaller = static_cast<int>(std::lround(ideal));
    for (int i = 0; i < passes; ++i)
        radii[static_cast<size_t>(i)] = ((i < smaller ? lower : upper) - 1) / 2;
    return radii;
}

// Buffers kept for the next blur: growing them touches fresh pages, reusing them does not.
struct Scratch {
    std::vector<uint8_t> first, second;
    std::vector<uint32_t> sums;
    template <typename T>
    static T* sized(std::vector<T>& buffer, size_t size)
    {
        if (buffer.size() < size)
            buffer.resize(size);
        return buffer.data();
    }
};
Scratch& scratch()
{
    static Scratch instance;
    return instance;
}

// One box pass along a run of `count` samples of C channels, `step` bytes apart, from
// `in` to `out` (which must differ). Sums are scaled by 2^16 / width to avoid a division.
template <int C>
void boxRun(const uint8_t* in, uint8_t* out, int count, ptrdiff_t step, int radius)
{
    const uint32_t scale = static_cast<uint32_t>((65536 + radius) / (2 * radius + 1));
    const int last = count - 1;
    uint32_t sum[C];
    for (int c = 0; c < C; ++c) {
        sum[c] = static_cast<uint32_t>(radius + 1) * in[c];
        for (int i = 1; i <= radius; ++i)
            sum[c] += in[std::min(i, last) * step + c];
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* add = in + std::min(i + radius + 1, last) * step;
        const uint8_t* remove = in + std::max(i - radius, 0) * step;
        uint8_t* target = out + i * step;
        for (int c = 0; c < C; ++c) {
            target[c] = static_cast<uint8_t>((sum[c] * scale + 32768) >> 16);
            sum[c] += add[c];
            sum[c] -= remove[c];
        }
    }
}

// Three horizontal passes per row while the row is in cache.
template <int C>
void blurRows(uint8_t* origin, int width, int height, ptrdiff_t stride, const Radii& radii)
{
    const size_t rowBytes = static_cast<size_t>(width) * C;
    uint8_t* a = Scratch::sized(scratch().first, rowBytes);
    uint8_t* b = Scratch::sized(scratch().second, rowBytes);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = origin + y * stride;
        std::memcpy(a, row, rowBytes);
        boxRun<C>(a, b, width, C, radii[0]);
        boxRun<C>(b, a, width, C, radii[1]);
        boxRun<C>(a, row, width, C, radii[2]);
    }
}

// One vertical box pass over all columns at once: each output row is the running column
// sums, so memory is read row by row.
template <int C>
void boxColumns(const uint8_t* in, ptrdiff_t inStride, uint8_t* out, ptrdiff_t outStride, int width, int height, int radius)
{
    const int samples = width * C;
    const uint32_t scale = static_cast<uint32_t>((65536 + radius) / (2 * radius + 1));
    const int last = height - 1;
    uint32_t* sum = Scratch::sized(scratch().sums, static_cast<size_t>(samples));
    for (int s = 0; s < samples; ++s)
        sum[s] = static_cast<uint32_t>(radius + 1) * in[s];
    for (int i = 1; i <= radius; ++i) {
        const uint8_t* row = in + std::min(i, last) * inStride;
        for (int s = 0; s < samples; ++s)
            sum[s] += row[s];
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* add = in + std::min(y + radius + 1, last) * inStride;
        const uint8_t* remove = in + std::max(y - radius, 0) * inStride;
        uint8_t* target = out + y * outStride;
        for (int s = 0; s < samples; ++s) {
            target[s] = static_cast<uint8_t>((sum[s] * scale + 32768) >> 16);
            sum[s] += add[s];
            sum[s] -= remove[s];
        }
    }
}

template <int C>
void blurColumns(uint8_t* origin, int width, int height, ptrdiff_t stride, const Radii& radii)
{
    const ptrdiff_t packed = static_cast<ptrdiff_t>(width) * C;
    const size_t bytes = static_cast<size_t>(packed) * static_cast<size_t>(height);
    uint8_t* a = Scratch::sized(scratch().first, bytes);
    uint8_t* b = Scratch::sized(scratch().second, bytes);
    boxColumns<C>(origin, stride, a, packed, width, height, radii[0]);
    boxColumns<C>(a, packed, b, packed, width, height, radii[1]);
    boxColumns<C>(b, packed, origin, stride, width, height, radii[2]);
}

template <int C>
void blur(uint8_t* origin, int width, int height, ptrdiff_t stride, double sigma)
{
    if (width <= 0 || height <= 0)
        return;
    const Radii radii = boxRadii(sigma);
    if (radii[0] == 0 && radii[2] == 0)
        return;
    blurRows<C>(origin, width, height, stride, radii);
    blurColumns<C>(origin, width, height, stride, radii);
}

} // namespace

int blurReach(double sigma)
{
    const Radii radii = boxRadii(sigma);
    return radii[0] + radii[1] + radii[2];
}

void gaussianBlur(QImage& image, const QRect& area, double sigma)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QRect clipped = area.intersected(image.rect());
    if (clipped.isEmpty())
        return;
    uint8_t* origin = image.bits() + clipped.y() * image.bytesPerLine() + clipped.x() * 4;
    blur<4>(origin, clipped.width(), clipped.height(), image.bytesPerLine(), sigma);
}

void gaussianBlur(QImage& image, double sigma)
{
    gaussianBlur(image, image.rect(), sigma);
}

void gaussianBlurChannel(unsigned char* samples, int width, int height, int stride, double sigma)
{
    blur<1>(samples, width, height, stride, sigma);
}

} // namespace platform
