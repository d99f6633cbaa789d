#include "framework/map/QZMapTileLayer.h"

#include <cmath>

namespace {

const QString kImageOrData = QStringLiteral("imageOrData");
// Larger layers (a zoom far past the tile levels) keep the renderer's own scaling.
constexpr double kLargestScaledSide = 4096;
// Identifies this class's observation of its tile.
const char kTileImageChangeContext[] = "kQZMapLayerControllerTileImageChangeContext";

} // namespace

QZMapTileLayer::~QZMapTileLayer()
{
    setTile(nullptr);
}

void QZMapTileLayer::setTile(const QZMapTileRef& tile)
{
    if (tile == m_tile)
        return;
    if (m_tile) {
        m_tile->removeObserver(this, kImageOrData, kTileImageChangeContext);
        m_tile->setIsUsed(false);
        if (m_imageCache)
            m_imageCache->tileLeftView(*m_tile);
    }
    m_tile = tile;
    if (!m_tile)
        return;
    // A shown tile is one the view wants: the cache must not let it go while it is on screen.
    m_tile->setIsUsed(true);
    m_tile->addObserver(this, kImageOrData, 0, kTileImageChangeContext);
    setTileImage();
}

platform::Image QZMapTileLayer::theTileImage() const
{
    return m_tile ? m_tile->image() : platform::Image();
}

QSize QZMapTileLayer::shownPixelSize() const
{
    const QSizeF pixels = bounds().size() * contentsScale();
    if (!std::isfinite(pixels.width()) || !std::isfinite(pixels.height()) || pixels.width() > kLargestScaledSide
        || pixels.height() > kLargestScaledSide)
        return {};
    return QSize(int(std::lround(pixels.width())), int(std::lround(pixels.height())));
}

void QZMapTileLayer::setTileImage()
{
    const platform::Image image = theTileImage();
    const QSize pixels = shownPixelSize();
    // Without a size to scale to, the renderer scales the image itself.
    if (!m_tile || image.isNull() || pixels.isEmpty()) {
        setContents(image);
        return;
    }
    setContents(m_imageCache ? m_imageCache->imageForTile(m_tile, image, pixels, contentsScale())
                             : QZMapTileLayerImageCache::scaled(image, pixels, contentsScale()));
}

void QZMapTileLayer::setTileBounds(const QRectF& tileBounds)
{
    if (bounds() == tileBounds)
        return;
    const bool resized = bounds().size() != tileBounds.size();
    setBounds(tileBounds);
    if (resized && m_tile)
        setTileImage();
}

void QZMapTileLayer::setTileContentsScale(double scale)
{
    if (scale <= 0.0 || scale == contentsScale())
        return;
    setContentsScale(scale);
    if (m_tile)
        setTileImage();
}

void QZMapTileLayer::observeValueForKeyPath(const QString&, platform::Object* object, const platform::KeyValueChange&,
                                            const void* context)
{
    if (context == kTileImageChangeContext && m_tile && object == m_tile.get())
        setTileImage();
}
