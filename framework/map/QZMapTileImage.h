#pragma once

#include "platform/graphics/Image.h"

#include <QByteArray>

// Tile bytes as servers and the disk cache give them: only a PNG or JPEG of at most
// 1024 × 1024 pixels is decoded, the header checked first. Decoding happens off the main thread.
namespace QZMapTileImage {

inline constexpr qsizetype kMaximumTileBytes = 1024 * 1024;
inline constexpr int kMaximumTileSide = 1024;

// Null for anything else (an HTML page, a huge or broken image).
platform::Image decode(const QByteArray& bytes);

// For tests: decodes made on the main thread since the start.
int mainThreadDecodeCount();

} // namespace QZMapTileImage
