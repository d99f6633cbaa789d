#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// Answers the URL information of a provider (by name) in place of the map-URL service, in the
// form of the service's parsed answer; no value when it has none.
using QZMapLocalURLAnswer = std::function<std::optional<QVariantMap>(const QString& providerName)>;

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
    // Used when set and no map-URL request format is: no request leaves the machine.
    QZMapLocalURLAnswer localURLAnswer;
};
