#pragma once

#include "MapHost.h"
#include "MapTileCacheFixture.h"

namespace tarvik::test {

// Screenshots over real-looking tiles: the loopback server's land and sea, from the provider
// that draws them, with no usage requests.
class MapScreenshotFixture : public MapTileCacheFixture {
protected:
    void SetUp() override
    {
        MapTileCacheFixture::SetUp();
        server.setLandAndSea(true);
        preferences->setLogRequestURLFormat(QString());
        preferences->setMapProvider(preferences->mapProviders().at(5));
    }
    static bool tilesArrived(const MapHost& host)
    {
        for (const QZMapTileLayerRef& layer : host.baseTiles->shownLayers())
            if (!layer->tile()->hasImageData())
                return false;
        return host.baseTiles->shownLayerCount() > 0;
    }
};

} // namespace tarvik::test
