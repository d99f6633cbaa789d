#pragma once

// A map without its controller, for tests and pictures: the map state in a view that hosts a root
// layer holding the base and overlay tile layer controllers. Each bounds change updates the tile
// layers as the map controller does: inside one layer transaction without animations.

#include "framework/map/QZMap.h"
#include "framework/map/QZMapTileLayerController.h"
#include "platform/graphics/LayerHostWidget.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/View.h"

#include <QImage>
#include <memory>

namespace tarvik::test {

class MapHost : public QZMapUpdateDelegate {
public:
    MapHost(const std::shared_ptr<QZMapPreferences>& preferences, QSizeF size)
        : view(std::make_unique<platform::View>(QRectF(QPointF(), size))), root(platform::Layer::make()),
          map(std::make_shared<QZMap>(preferences, QRectF(QPointF(), size)))
    {
        {
            platform::ScopedTransaction noAnimation(true);
            root->setBounds(QRectF(QPointF(), size));
        }
        view->setLayer(root);
        view->setWantsLayer(true);
        map->setDelegate(this);
        QZMap* state = map.get();
        baseTiles = std::make_unique<QZMapTileLayerController>(
            preferences, map, [state] { return state->cache(); }, root, false);
        overlayTiles = std::make_unique<QZMapTileLayerController>(
            preferences, map, [state] { return state->overlayCache(); }, root, true);
    }
    ~MapHost() override
    {
        map->stopAllAnimationsImmediately();
        map->setDelegate(nullptr);
    }
    MapHost(const MapHost&) = delete;
    MapHost& operator=(const MapHost&) = delete;

    // The first request of the tiles, as the controller's start-up sends it.
    void start()
    {
        map->start();
        updateTileLayers();
    }
    void updateTileLayers()
    {
        platform::ScopedTransaction noAnimation(true);
        baseTiles->updateTiles();
        overlayTiles->updateTiles();
    }
    QSizeF size() const { return root->bounds().size(); }
    // The hosted layer tree as the view shows it now, on a screen of `scale` pixels per point.
    QImage render(double scale = 1.0) const
    {
        platform::inheritContentsScale(*root, scale);
        return platform::LayerRenderer::renderToImage(*root, size(), scale, Qt::white);
    }

    void mapWillUpdateBounds(QZMap&) override
    {
        platform::Transaction::begin();
        platform::Transaction::setDisableActions(true);
    }
    void mapDidChangePixelBounds(QZMap&, bool, bool) override
    {
        baseTiles->updateTiles();
        overlayTiles->updateTiles();
    }
    void mapDidUpdateBounds(QZMap&) override { platform::Transaction::commit(); }
    void mapDidChangeContentLayoutRect(QZMap&) override {}
    void mapDidChangeZoom(QZMap&) override {}
    void mapAnimationWillStart(QZMap&, int) override {}
    void mapAnimationDidEnd(QZMap&) override { ++animationsEnded; }

    std::unique_ptr<platform::View> view;
    platform::LayerRef root;
    std::shared_ptr<QZMap> map;
    std::unique_ptr<QZMapTileLayerController> baseTiles;
    std::unique_ptr<QZMapTileLayerController> overlayTiles;
    int animationsEnded = 0;
};

} // namespace tarvik::test
