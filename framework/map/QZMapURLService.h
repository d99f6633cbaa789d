#pragma once

#include "framework/common/URLRequestCancellation.h"
#include "framework/map/QZMapProvider.h"
#include "framework/map/QZMapTileLoadingSettings.h"

#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QZMapPreferences;

// The tile URL templates of one tile cache, asked of the maker's map-URL service and kept for an
// hour, and the tile-count report. Refreshes of every cache of the process run one at a time (the
// request queue), and so do tile counts (the tile-log queue); both are entered synchronously from
// retrieval threads.
class QZMapURLService {
public:
    // Answers the URL information of a provider (its name) in place of the service, for
    // applications without a service host: the answer as the service's parsed body.
    // The preferences' own local answer is used when no request format is set.
    using LocalAnswer = QZMapLocalURLAnswer;

    QZMapURLService(std::shared_ptr<QZMapPreferences> preferences, QZMapProviderRef provider, double tileResolution);

    void setLocalAnswer(LocalAnswer answer);
    // Seconds of silence after which a request fails; 15 unless tests shorten it.
    void setRequestTimeout(double seconds) { m_requestTimeout = seconds; }
    double requestTimeout() const { return m_requestTimeout; }
    // Fired when the owning cache goes: every request of this service, running or to come, ends.
    const std::shared_ptr<URLRequestCancellation>& cancellation() const { return m_cancellation; }

    // Refreshes (when due) and answers the current information; empty when there is none.
    QVariantMap loadCurrentRequestURLInfo();
    QVariantMap currentRequestURLInfo() const;
    double currentRequestURLInfoTimestamp() const;
    // The tile's URL, empty when the provider does not use the service or no template is known.
    QString replaceTileVariablesInURLString(qint64 z, qint64 x, qint64 y);
    // Counts a server fetch of a counted provider and sends the report when due; false refuses
    // the fetch.
    bool logTileServerAccess();
    // The usage report with the provider's name; true when the server took it.
    bool sendUsageLogRequest();

private:
    void refresh();
    void setInfo(const QVariantMap& info, double timestamp, bool answeredLocally);
    bool infoAnsweredLocally() const;

    std::shared_ptr<QZMapPreferences> m_preferences;
    QZMapProviderRef m_provider;
    double m_tileResolution;
    double m_requestTimeout = 15.0;
    const std::shared_ptr<URLRequestCancellation> m_cancellation = std::make_shared<URLRequestCancellation>();
    LocalAnswer m_localAnswer;
    mutable std::mutex m_infoMutex;
    QVariantMap m_info;
    double m_infoTimestamp = 0.0;
    bool m_infoAnsweredLocally = false;
};
