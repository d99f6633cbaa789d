#pragma once

#include "platform/archive/PeerID.h"
#include "platform/ui/NearbyService.h"
#include "platform/ui/PeerFrame.h"

#include <QByteArray>
#include <memory>

namespace platform {
class SecretStore;
}

// What the phone-sync engine keeps and reads between launches: this computer's identity,
// its certificate (public) and the private key (in the secret store only), and how it finds
// devices. The application's engine keeps them in the user defaults; tests bring their own.
class TarvikNetworkSettings {
public:
    virtual ~TarvikNetworkSettings() = default;

    virtual std::shared_ptr<platform::PeerID> peerID() const = 0;
    virtual void setPeerID(std::shared_ptr<platform::PeerID> peerID) = 0;
    virtual QByteArray certificate() const = 0;
    virtual void setCertificate(const QByteArray& certificatePem) = 0;
    virtual platform::SecretStore& secretStore() = 0;

    virtual platform::NearbyServiceBackend discoveryBackend() const { return platform::NearbyServiceBackend::DnsServiceDiscovery; }
    // The longest packet a session accepts.
    virtual qint64 maximumPacketLength() const { return platform::kDefaultMaximumPeerFrameLength; }
    virtual QString computerName() const;

    // Whether automatic pairing requests are answered.
    virtual bool wiFiSyncAutomatic() const { return true; }
    // Whether deletions received from a peer are applied.
    virtual bool wiFiSyncSyncDeletions() const { return false; }
    // The days of activities exchanged; 0 means all.
    virtual qint64 numberOfDaysToShareWithIPhoneSync() const { return 0; }
};

// The application's: the identity and the sync choices of AppPreferences, the certificate and the two transport
// settings in the standard user defaults, the shared secret store.
class TarvikNetworkAppSettings : public TarvikNetworkSettings {
public:
    std::shared_ptr<platform::PeerID> peerID() const override;
    void setPeerID(std::shared_ptr<platform::PeerID> peerID) override;
    QByteArray certificate() const override;
    void setCertificate(const QByteArray& certificatePem) override;
    platform::SecretStore& secretStore() override;
    platform::NearbyServiceBackend discoveryBackend() const override;
    qint64 maximumPacketLength() const override;
    bool wiFiSyncAutomatic() const override;
    bool wiFiSyncSyncDeletions() const override;
    qint64 numberOfDaysToShareWithIPhoneSync() const override;
};

// User-defaults keys of the transport: "loopback" selects the in-process directory.
inline const QString kTarvikNetworkCertificateKey = QStringLiteral("multipeerConnectionCertificate");
inline const QString kTarvikNetworkDiscoveryKey = QStringLiteral("multipeerConnectionDiscovery");
inline const QString kTarvikNetworkMaximumPacketLengthKey = QStringLiteral("multipeerConnectionMaximumPacketLength");
