#pragma once

#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTileCache.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserPlaces.h"

#include "MapTileServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace tarvik::test {

// Preferences wired to a loopback map server (service, count and usage routes), a fresh disk
// cache folder, and helpers that run the main queue while tiles load.
class MapTileCacheFixture : public ::testing::Test {
protected:
    static constexpr const char* kAppId = "tarvik-map-tests";
    static constexpr const char* kHash = "secret-hash-4711";

    void SetUp() override
    {
        QDir(cacheRoot()).removeRecursively();
        preferences = std::make_shared<QZMapPreferences>();
        connectToServer(*preferences, server.baseURL());
    }
    // Points the preferences at the loopback server's routes (a map view's own, too).
    static void connectToServer(QZMapPreferences& preferences, const QString& base)
    {
        preferences.setFixedAppBundleId(QString::fromLatin1(kAppId));
        preferences.setMapInfoRequestURIFormat(base + "/mapurl?name=%@&client=%@&state=%@&version=%@&hash=%@");
        preferences.setMapInfoRequestURIClient(QStringLiteral("linux"));
        preferences.setMapInfoRequestURIState(QStringLiteral("st%3Ate"));
        preferences.setMapInfoRequestURIVersion(QStringLiteral("7"));
        preferences.setMapInfoRequestURIHash(QString::fromLatin1(kHash));
        preferences.setMapInfoTileLogURIFormat(base + "/count?counter=%ld&client=%@&version=%@&hash=%@");
        preferences.setMapInfoTileCounterMaxUserDefault(QStringLiteral("mapTileCounter"));
        preferences.setMapInfoTileCounterMax(1000);
        preferences.setLogRequestURLFormat(base + "/usage?name=%@");
    }
    void TearDown() override
    {
        caches.clear();
        platform::MainQueue::drain();
    }

    static QString cacheRoot()
    {
        return QDir(platform::UserPlaces::cachesPath()).filePath(QString::fromLatin1(kAppId));
    }
    // The OpenStreetMap provider (not counted, 120 days) unless told otherwise.
    std::shared_ptr<QZMapTileCache> makeCache(QZMapProviderRef provider = nullptr)
    {
        if (!provider)
            provider = preferences->mapProviders().at(5);
        auto cache = std::make_shared<QZMapTileCache>(preferences, provider);
        caches.append(cache);
        return cache;
    }
    // Runs the main queue until the condition holds (false after the time limit).
    static bool runUntil(const std::function<bool()>& condition, int milliseconds = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > milliseconds)
                return false;
            platform::MainQueue::drain();
            QThread::msleep(2);
        }
        return true;
    }
    // Until nothing waits or runs.
    static bool runUntilIdle(const std::shared_ptr<QZMapTileCache>& cache)
    {
        return runUntil([&] {
            for (const QZMapTileRef& tile : cache->tileList())
                if (tile->loading())
                    return false;
            return true;
        });
    }

    MapTileServer server;
    std::shared_ptr<QZMapPreferences> preferences;
    QList<std::shared_ptr<QZMapTileCache>> caches;
};

} // namespace tarvik::test
