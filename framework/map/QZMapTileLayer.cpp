#include "framework/map/QZMapTileLayer.h"

namespace {

const QString kImageOrData = QStringLiteral("imageOrData");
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

void QZMapTileLayer::setTileImage()
{
    setContents(theTileImage());
}

void QZMapTileLayer::observeValueForKeyPath(const QString&, platform::Object* object, const platform::KeyValueChange&,
                                            const void* context)
{
    if (context == kTileImageChangeContext && m_tile && object == m_tile.get())
        setTileImage();
}
