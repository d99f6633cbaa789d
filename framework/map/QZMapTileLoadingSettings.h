#pragma once

#include <QString>

// What the tile cache's background threads read of the map preferences, taken as one copy
// under the preferences' lock so that a retrieval never sees half of a change.
struct QZMapTileLoadingSettings {
    bool tileLoadingDisabled = false;
    bool synchronousTileLoading = false;
    bool diskCacheDisabled = false;
    quint64 cachePolicy = 0;
    QString userAgent;
    QString fixedAppBundleId;
    QString logRequestURLFormat;
    QString mapInfoRequestURIFormat;
    QString mapInfoTileLogURIFormat;
    QString mapInfoRequestURIClient;
    QString mapInfoRequestURIState;
    QString mapInfoRequestURIVersion;
    QString mapInfoRequestURIHash;
    QString mapInfoTileCounterMaxUserDefault;
    qint64 mapInfoTileCounterMax = 0;
};
