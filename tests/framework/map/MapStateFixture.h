#pragma once

#include "framework/map/QZMap.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTileCache.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvik::test {

// Notes every message a map sends, in order.
class MapUpdateRecorder : public QZMapUpdateDelegate {
public:
    void mapWillUpdateBounds(QZMap&) override { messages << QStringLiteral("willUpdate"); }
    void mapDidUpdateBounds(QZMap&) override { messages << QStringLiteral("didUpdate"); }
    void mapDidChangePixelBounds(QZMap&, bool originChanged, bool sizeChanged) override
    {
        messages << QStringLiteral("changed %1 %2").arg(int(originChanged)).arg(int(sizeChanged));
    }
    void mapDidChangeContentLayoutRect(QZMap&) override { messages << QStringLiteral("contentRect"); }
    void mapDidChangeZoom(QZMap&) override { messages << QStringLiteral("zoom"); }
    void mapAnimationWillStart(QZMap&, int performanceMode) override
    {
        messages << QStringLiteral("willStart %1").arg(performanceMode);
    }
    void mapAnimationDidEnd(QZMap&) override { messages << QStringLiteral("didEnd"); }

    qsizetype count(const QString& message) const { return messages.count(message); }

    QStringList messages;
};

// A map over preferences that never fetch a tile (requests still reach the tile caches' indexes).
class MapStateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        preferences = std::make_shared<QZMapPreferences>();
        preferences->setTileLoadingDisabled(true);
    }
    // A running animation holds its map: none may reach the recorder after the test.
    void TearDown() override
    {
        for (const auto& map : maps) {
            map->stopAllAnimationsImmediately();
            map->setDelegate(nullptr);
        }
    }
    std::shared_ptr<QZMap> makeMap(const QRectF& bounds = QRectF(0, 0, 800, 600))
    {
        auto map = std::make_shared<QZMap>(preferences, bounds);
        map->setDelegate(&recorder);
        maps.push_back(map);
        return map;
    }
    // The map at a zoom with the coordinate in the middle, messages cleared.
    std::shared_ptr<QZMap> makeMapAt(double zoom, double latitude, double longitude,
                                     const QRectF& bounds = QRectF(0, 0, 800, 600))
    {
        auto map = makeMap(bounds);
        map->setZoom(zoom);
        map->centerTo(QZMapCoordinate(latitude, longitude));
        recorder.messages.clear();
        return map;
    }

    std::shared_ptr<QZMapPreferences> preferences;
    MapUpdateRecorder recorder;
    std::vector<std::shared_ptr<QZMap>> maps;
};

} // namespace tarvik::test
