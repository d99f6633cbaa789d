#pragma once

#include "framework/map/QZMapTile.h"
#include "platform/core/Object.h"
#include "platform/graphics/Layer.h"

// A layer that shows the content of one map tile and follows changes of that content; a spare
// layer of the pool shows none. The image is scaled to the bounds, so a high-resolution tile
// fills the same space as a standard one.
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
    void setTileImage();

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

private:
    QZMapTileRef m_tile;
};

using QZMapTileLayerRef = std::shared_ptr<QZMapTileLayer>;
