/*
 * Implements the application's settings for the phone-sync engine by forwarding each getter and
 * setter to one of three stores: AppPreferences for the peer identity and the sync choices, the
 * standard user defaults for the certificate and the two transport settings, and the shared secret
 * store. No member holds state, so every call reads or writes its store directly. The two
 * transport getters fall back to the base class's defaults when nothing usable is stored.
 */
#include "src/network/TarvikNetworkSettings.h"

#include "framework/common/AppPreferences.h"
#include "platform/archive/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "platform/ui/ComputerName.h"

// Defined on the base class, so every subclass that does not override it reports the platform's
// name for this computer.
QString TarvikNetworkSettings::computerName() const
{
    return platform::computerName();
}

std::shared_ptr<platform::PeerID> TarvikNetworkAppSettings::peerID() const
{
    return AppPreferences::sharedPreferences().multipeerConnectionPeerID();
}

void TarvikNetworkAppSettings::setPeerID(std::shared_ptr<platform::PeerID> peerID)
{
    AppPreferences::sharedPreferences().setMultipeerConnectionPeerID(std::move(peerID));
}

QByteArray TarvikNetworkAppSettings::certificate() const
{
    return platform::UserDefaults::standard().dataForKey(kTarvikNetworkCertificateKey);
}

void TarvikNetworkAppSettings::setCertificate(const QByteArray& certificatePem)
{
    platform::UserDefaults::standard().setObject(certificatePem, kTarvikNetworkCertificateKey);
}

platform::SecretStore& TarvikNetworkAppSettings::secretStore()
{
    return platform::SecretStore::shared();
}

platform::NearbyServiceBackend TarvikNetworkAppSettings::discoveryBackend() const
{
    // Only the exact, case-sensitive string "loopback" selects the in-process directory; any other
    // string, including "Loopback", gives DNS service discovery, which is also the base default.
    return platform::UserDefaults::standard().stringForKey(kTarvikNetworkDiscoveryKey) == QLatin1String("loopback")
               ? platform::NearbyServiceBackend::LoopbackDirectory
               : platform::NearbyServiceBackend::DnsServiceDiscovery;
}

qint64 TarvikNetworkAppSettings::maximumPacketLength() const
{
    const qint64 stored = platform::UserDefaults::standard().integerForKey(kTarvikNetworkMaximumPacketLengthKey);
    // A stored value of 0 or below falls back to the base default, so writing 0 restores it. For
    // example, 65536 stored is returned as is, while -1 gives kDefaultMaximumPeerFrameLength.
    return stored > 0 ? stored : TarvikNetworkSettings::maximumPacketLength();
}

bool TarvikNetworkAppSettings::wiFiSyncAutomatic() const
{
    return AppPreferences::sharedPreferences().WiFiSyncAutomatic();
}

bool TarvikNetworkAppSettings::wiFiSyncSyncDeletions() const
{
    return AppPreferences::sharedPreferences().WiFiSyncSyncDeletions();
}

qint64 TarvikNetworkAppSettings::numberOfDaysToShareWithIPhoneSync() const
{
    return AppPreferences::sharedPreferences().numberOfDaysToShareWithIPhoneSync();
}
