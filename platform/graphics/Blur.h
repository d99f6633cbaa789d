#pragma once

#include <QRect>

class QImage;

namespace platform {

// Gaussian blurs for shadows and layer filters, approximated by three box passes per axis
// (visually indistinguishable, and the cost does not grow with the radius). Edges are
// clamped: samples outside the blurred area count as copies of the nearest edge sample.
// Scratch memory is kept between calls (per thread), so a blur per frame touches no fresh
// pages.

// Blurs the premultiplied ARGB32 pixels of `area` in place with standard deviation `sigma`
// in pixels; only pixels inside `area` are read or written.
void gaussianBlur(QImage& image, const QRect& area, double sigma);
void gaussianBlur(QImage& image, double sigma);

// Blurs one 8-bit channel of `width` × `height` samples, rows `stride` bytes apart, in place.
void gaussianBlurChannel(unsigned char* samples, int width, int height, int stride, double sigma);

// How far beyond its source a blur of `sigma` reaches, in whole pixels.
int blurReach(double sigma);

} // namespace platform
