/*
 * StoredNetworkSettings holds the values, and TestNetworkSettings reads and writes them through a
 * shared pointer. Several settings objects, or one built again for a later launch, therefore see
 * the same peer ID, certificate and secret store. Every accessor reads or writes a stored field,
 * except computerName, which is fixed.
 */
#pragma once

// What an engine of a test keeps between launches, in a folder of its own, and the settings
// that hand it to the engine with the sync choices a test sets.

#include "platform/secrets/SecretStore.h"
#include "src/network/TarvikNetworkSettings.h"

#include <QTemporaryDir>

namespace tarvik::test {

struct StoredNetworkSettings {
    QTemporaryDir secrets;
    std::shared_ptr<platform::PeerID> peerID;
    QByteArray certificate;
    // Built from secrets.path(). This works because secrets is declared, and so constructed,
    // before store.
    platform::SecretStore store{platform::makeFileSecretBackend(secrets.path())};
    platform::NearbyServiceBackend backend = platform::NearbyServiceBackend::LoopbackDirectory;
    qint64 maximumPacketLength = platform::kDefaultMaximumPeerFrameLength;
    bool wiFiSyncAutomatic = true;
    bool wiFiSyncSyncDeletions = false;
    qint64 daysToShare = 0;
};

class TestNetworkSettings : public TarvikNetworkSettings {
public:
    explicit TestNetworkSettings(std::shared_ptr<StoredNetworkSettings> stored) : m_stored(std::move(stored)) {}
    std::shared_ptr<platform::PeerID> peerID() const override { return m_stored->peerID; }
    void setPeerID(std::shared_ptr<platform::PeerID> peerID) override { m_stored->peerID = std::move(peerID); }
    QByteArray certificate() const override { return m_stored->certificate; }
    void setCertificate(const QByteArray& pem) override { m_stored->certificate = pem; }
    platform::SecretStore& secretStore() override { return m_stored->store; }
    platform::NearbyServiceBackend discoveryBackend() const override { return m_stored->backend; }
    qint64 maximumPacketLength() const override { return m_stored->maximumPacketLength; }
    QString computerName() const override { return QStringLiteral("test-desk"); }
    bool wiFiSyncAutomatic() const override { return m_stored->wiFiSyncAutomatic; }
    bool wiFiSyncSyncDeletions() const override { return m_stored->wiFiSyncSyncDeletions; }
    qint64 numberOfDaysToShareWithIPhoneSync() const override { return m_stored->daysToShare; }

private:
    std::shared_ptr<StoredNetworkSettings> m_stored;
};

} // namespace tarvik::test
