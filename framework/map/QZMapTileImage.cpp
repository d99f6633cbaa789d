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
    if (platform::MainQueue::isMainThread())
        ++mainThreadDecodes;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        return {};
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
