#pragma once

#include "framework/map/QZMapTile.h"
#include "framework/map/QZMapTileLayerImageCache.h"
#include "platform/core/Object.h"
#include "platform/graphics/Layer.h"

// A layer that shows the content of one map tile and follows changes of that content; a spare
// layer of the pool shows none. The image is scaled to the bounds, so a high-resolution tile
// fills the same space as a standard one: ahead of time, at the layer's size and contents scale,
// so that drawing it is a plain copy.
class QZMapTileLayer : public platform::Layer, public platform::KeyValueObserver {
public:
    QZMapTileLayer() = default;
    ~QZMapTileLayer() override;

    static std::shared_ptr<QZMapTileLayer> make() { return std::make_shared<QZMapTileLayer>(); }

    const QZMapTileRef& tile() const { return m_tile; }
    // Lets the old tile go (no longer used by this view), takes the new one and shows its content.
    void setTile(const QZMapTileRef& tile);
    // The tile's decoded image or placeholder; null without content.
    platform::Image theTileImage() const;
    // Shows the tile's image scaled to the bounds at the contents scale.
    void setTileImage();
    // Bounds and contents scale that scale the image again when they change.
    void setTileBounds(const QRectF& bounds);
    void setTileContentsScale(double scale);
    // Where scaled images are kept (null: scaled anew each time); must outlive its use here.
    void setImageCache(QZMapTileLayerImageCache* cache) { m_imageCache = cache; }

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

private:
    QSize shownPixelSize() const;

    QZMapTileRef m_tile;
    QZMapTileLayerImageCache* m_imageCache = nullptr;
};

using QZMapTileLayerRef = std::shared_ptr<QZMapTileLayer>;
