#pragma once

#include <QRectF>

class QPainter;

namespace platform {

class Image;
class Layer;

// Draws a layer's contents into `destination` (painter coordinates) with source-over, from what
// the layer keeps between frames where that gives the same pixels: contents of one opaque colour
// as a fill, and contents drawn scaled as a copy resampled once per device size and pixel phase,
// so a layer that moves by whole device pixels is copied rather than resampled (on devices of
// ratio 1, from the second frame at one geometry on). Nothing is kept for a bitmap before its
// second frame. False where neither applies (a bitmap's first frame, turned painters, a geometry
// that just changed): the caller draws as usual.
bool drawCachedContents(QPainter& painter, const Layer& layer, const Image& contents, const QRectF& destination);

} // namespace platform
