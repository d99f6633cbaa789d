/*
 * Turns tile bytes into an image after checking their length, their PNG or JPEG signature and the
 * pixel size in the header, and counts the decodes that run on the main thread.
 */
#include "framework/map/QZMapTileImage.h"

#include "platform/core/MainQueue.h"

#include <QBuffer>
#include <QImageReader>
#include <atomic>

namespace {

std::atomic<int> mainThreadDecodes{0};

} // namespace

namespace QZMapTileImage {

platform::Image decode(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaximumTileBytes)
        return {};
    // Counted before the signature and size checks, so rejected bytes decoded on the main thread
    // still count.
    if (platform::MainQueue::isMainThread())
        ++mainThreadDecodes;
    // The format from the bytes' own signature: no other decoder ever sees them.
    const char* format = bytes.startsWith("\x89PNG\r\n\x1a\n") ? "png"
                         : bytes.startsWith("\xff\xd8\xff")        ? "jpeg"
                                                                    : nullptr;
    if (!format)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The header alone gives the size, so an oversized image is refused before its pixels are
    // decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > kMaximumTileSide || size.height() > kMaximumTileSide)
        return {};
    QImage bitmap;
    if (!reader.read(&bitmap) || bitmap.isNull())
        return {};
    return platform::Image::fromBitmap(bitmap);
}

int mainThreadDecodeCount()
{
    return mainThreadDecodes.load();
}

} // namespace QZMapTileImage
