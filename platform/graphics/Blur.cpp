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

// Buffers kept for the next blur on the same thread: growing them touches fresh pages,
// reusing them does not.
struct Scratch {
    std::vector<uint8_t> first, second, shrunk;
    std::vector<uint32_t> sums, rowSums;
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
    thread_local Scratch instance;
    return instance;
}

// One box pass along a run of `count` samples of C channels, `step` bytes apart, from
// `in` to `out` (which must differ). Sums are scaled by 2^16 / width to avoid a division;
// the edges, where samples are clamped, are apart from the middle, where none are.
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
    auto emit = [&](int i, const uint8_t* add, const uint8_t* remove) {
        uint8_t* target = out + i * step;
        for (int c = 0; c < C; ++c) {
            target[c] = static_cast<uint8_t>((sum[c] * scale + 32768) >> 16);
            sum[c] += add[c];
            sum[c] -= remove[c];
        }
    };
    const int head = std::min(radius, count);          // the removed sample is clamped to the first
    const int tail = std::max(head, count - radius - 1); // from here the added one is clamped to the last
    int i = 0;
    for (; i < head; ++i)
        emit(i, in + std::min(i + radius + 1, last) * step, in);
    for (; i < tail; ++i)
        emit(i, in + (i + radius + 1) * step, in + (i - radius) * step);
    for (; i < count; ++i)
        emit(i, in + last * step, in + std::max(i - radius, 0) * step);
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

// Samples of one channel from `in` to `out` with rows and columns swapped.
void transpose(const uint8_t* in, ptrdiff_t inStride, uint8_t* out, ptrdiff_t outStride, int width, int height)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[x * outStride + y] = in[y * inStride + x];
}

template <int C>
void blurFullSize(uint8_t* origin, int width, int height, ptrdiff_t stride, double sigma)
{
    const Radii radii = boxRadii(sigma);
    if (radii[0] == 0 && radii[2] == 0)
        return;
    if constexpr (C == 1) {
        // A single channel along a row is one long chain of sums; down the columns every
        // column runs side by side. So both axes run as columns, the second on a transposed copy.
        blurColumns<1>(origin, width, height, stride, radii);
        uint8_t* turned = Scratch::sized(scratch().shrunk, static_cast<size_t>(width) * static_cast<size_t>(height));
        transpose(origin, stride, turned, height, width, height);
        blurColumns<1>(turned, height, width, height, radii);
        transpose(turned, height, origin, stride, height, width);
    } else {
        blurRows<C>(origin, width, height, stride, radii);
        blurColumns<C>(origin, width, height, stride, radii);
    }
}

// Large blurs run on a copy shrunk by `factor` (block averages), blurred with what remains of
// sigma, and stretched back bilinearly: a wide Gaussian has no detail that the smaller copy
// loses, and the work falls with the square of the factor.
void blurShrunk(uint8_t* origin, int width, int height, ptrdiff_t stride, double sigma, int factor)
{
    constexpr int C = 4;
    const int smallWidth = (width + factor - 1) / factor, smallHeight = (height + factor - 1) / factor;
    const ptrdiff_t smallStride = static_cast<ptrdiff_t>(smallWidth) * C;
    std::vector<uint8_t>& smallBuffer = scratch().shrunk;
    uint8_t* small = Scratch::sized(smallBuffer, static_cast<size_t>(smallStride) * static_cast<size_t>(smallHeight));

    // Block averages; blocks at the far edges are partial. Rows are summed first (a plain
    // loop over the whole row), then the columns of each block.
    const size_t wide = static_cast<size_t>(width) * C;
    uint16_t* columnSums = reinterpret_cast<uint16_t*>(Scratch::sized(scratch().second, wide * sizeof(uint16_t)));
    for (int sy = 0; sy < smallHeight; ++sy) {
        const int y0 = sy * factor, y1 = std::min(y0 + factor, height);
        std::fill(columnSums, columnSums + wide, uint16_t{0});
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = origin + y * stride;
            for (size_t i = 0; i < wide; ++i)
                columnSums[i] = static_cast<uint16_t>(columnSums[i] + row[i]);
        }
        uint8_t* out = small + sy * smallStride;
        for (int sx = 0; sx < smallWidth; ++sx) {
            const int x0 = sx * factor, x1 = std::min(x0 + factor, width);
            const uint32_t count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < C; ++c) {
                uint32_t sum = 0;
                for (int x = x0; x < x1; ++x)
                    sum += columnSums[x * C + c];
                out[sx * C + c] = static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }

    // The shrinking and stretching blur by about factor / 2 themselves.
    const double remaining = std::sqrt(std::max(sigma * sigma - factor * factor / 4.0, 0.25)) / factor;
    blurFullSize<C>(small, smallWidth, smallHeight, smallStride, remaining);

    // Bilinear back to full size: each small row stretched once, rows mixed per output row.
    const auto sampleAt = [factor](int i, int limit, int& first, uint32_t& weight) {
        const double position = std::clamp((i + 0.5) / factor - 0.5, 0.0, static_cast<double>(limit - 1));
        first = std::min(static_cast<int>(position), limit - 1);
        weight = static_cast<uint32_t>(std::lround((position - first) * 16.0));
    };
    // Weights in sixteenths keep every step in 16 bits, which vectorises well.
    uint16_t* stretched = reinterpret_cast<uint16_t*>(Scratch::sized(scratch().first, wide * 2 * sizeof(uint16_t)));
    uint16_t* rows[2] = {stretched, stretched + wide};
    int cached[2] = {-1, -1};
    // Per output column: the small column to its left (× 256) and the right one's weight.
    uint32_t* columns = Scratch::sized(scratch().sums, static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        int sx;
        uint32_t w;
        sampleAt(x, smallWidth, sx, w);
        columns[x] = static_cast<uint32_t>(sx) << 5 | w;
    }
    const auto stretch = [&](int sy, uint16_t* out) {
        const uint8_t* in = small + sy * smallStride;
        const uint8_t* lastPixel = in + (smallWidth - 1) * C;
        for (int x = 0; x < width; ++x) {
            const uint32_t w = columns[x] & 31u;
            const uint8_t* left = in + (columns[x] >> 5) * C;
            const uint8_t* right = std::min(left + C, lastPixel);
            for (int c = 0; c < C; ++c)
                out[x * C + c] = static_cast<uint16_t>(left[c] * (16 - w) + right[c] * w);
        }
    };
    const auto rowFor = [&](int sy) -> const uint16_t* {
        for (int k = 0; k < 2; ++k)
            if (cached[k] == sy)
                return rows[k];
        const int slot = cached[0] == sy - 1 ? 1 : 0; // keep the row just above
        stretch(sy, rows[slot]);
        cached[slot] = sy;
        return rows[slot];
    };
    for (int y = 0; y < height; ++y) {
        int sy;
        uint32_t w;
        sampleAt(y, smallHeight, sy, w);
        const uint16_t* upper = rowFor(sy);
        const uint16_t* lower = rowFor(std::min(sy + 1, smallHeight - 1));
        const uint16_t keep = static_cast<uint16_t>(16 - w), take = static_cast<uint16_t>(w);
        uint8_t* out = origin + y * stride;
        for (size_t i = 0; i < wide; ++i)
            out[i] = static_cast<uint8_t>(static_cast<uint16_t>(upper[i] * keep + lower[i] * take + 128) >> 8);
    }
}

template <int C>
void blur(uint8_t* origin, int width, int height, ptrdiff_t stride, double sigma)
{
    if (width <= 0 || height <= 0 || !(sigma > 0.0) || !std::isfinite(sigma))
        return;
    const int factor = std::min(8, static_cast<int>(sigma / 3.0));
    if constexpr (C == 4) {
        if (factor >= 2 && width >= 2 * factor && height >= 2 * factor) {
            blurShrunk(origin, width, height, stride, sigma, factor);
            return;
        }
    }
    blurFullSize<C>(origin, width, height, stride, sigma);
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
