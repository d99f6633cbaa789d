#pragma once

#include "platform/archive/PeerID.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// One announced device: its identity, its certificate's fingerprint and where its sessions
// are accepted.
struct NearbyServiceRecord {
    std::shared_ptr<PeerID> peer;
    QByteArray fingerprint;
    QString host;
    quint16 port = 0;

    // Announcements come from the network: each value must be present and the name fit a
    // DNS label (63 bytes).
    bool isWellFormed() const;
};

// Where devices announce themselves: DNS-SD over mDNS (through the Avahi daemon), or a
// directory inside this process through which engines of one test hear each other.
enum class NearbyServiceBackend { DnsServiceDiscovery, LoopbackDirectory };

// What a backend does for one advertiser or browser. Found and lost events arrive on the
// main thread.
class NearbyServiceDirectory {
public:
    struct Listener {
        std::function<void(const NearbyServiceRecord&)> found;
        // The announced name (the display name) of the device that went away.
        std::function<void(const QString& name)> lost;
    };
    virtual ~NearbyServiceDirectory() = default;
    // Both false with a reason when the backend cannot start.
    virtual bool advertise(const NearbyServiceRecord& record, QString* error) = 0;
    virtual bool browse(Listener listener, QString* error) = 0;
};

std::unique_ptr<NearbyServiceDirectory> makeNearbyServiceDirectory(NearbyServiceBackend backend,
                                                                   const QString& serviceType);

// Announces this computer under the service type while started.
class NearbyServiceAdvertiser {
public:
    NearbyServiceAdvertiser(NearbyServiceBackend backend, QString serviceType, NearbyServiceRecord own);
    ~NearbyServiceAdvertiser();
    bool startAdvertising(QString* error);
    void stopAdvertising();
    const NearbyServiceRecord& record() const { return m_own; }

private:
    NearbyServiceBackend m_backend;
    QString m_serviceType;
    NearbyServiceRecord m_own;
    std::unique_ptr<NearbyServiceDirectory> m_directory;
};

// Finds the devices that announce the service type, one found and one lost event per
// identity; this computer's own identity and malformed records are left out.
class NearbyServiceBrowser {
public:
    NearbyServiceBrowser(NearbyServiceBackend backend, QString serviceType, PeerID own);
    ~NearbyServiceBrowser();

    std::function<void(const NearbyServiceRecord&)> foundPeer;
    std::function<void(const PeerID&)> lostPeer;

    bool startBrowsing(QString* error);
    void stopBrowsing();
    // What the device last announced, while it is found.
    std::optional<NearbyServiceRecord> recordForPeer(const PeerID& peer) const;

private:
    void found(const NearbyServiceRecord& record);
    void lost(const QString& name);

    NearbyServiceBackend m_backend;
    QString m_serviceType;
    PeerID m_own;
    std::unique_ptr<NearbyServiceDirectory> m_directory;
    std::vector<NearbyServiceRecord> m_records;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform
