/*
 * Holds the parts of nearby discovery that do not depend on the backend: a factory picks the Avahi
 * or the in-process directory, the advertiser keeps a directory alive while announcing, and the
 * browser filters and deduplicates raw found and lost events into one event per identity. The
 * browser's m_records is the state both of its handlers share, keyed by display name because lost
 * events carry only the name. The listener lambdas reach the browser through m_alive, so they go
 * quiet once it is destroyed.
 */
#include "platform/ui/NearbyService.h"

#include "platform/core/Log.h"

namespace platform {

std::unique_ptr<NearbyServiceDirectory> makeLoopbackServiceDirectory(const QString& serviceType);
std::unique_ptr<NearbyServiceDirectory> makeAvahiServiceDirectory(const QString& serviceType);

namespace {
constexpr qsizetype kMaximumServiceNameBytes = 63;
constexpr qsizetype kFingerprintBytes = 32;
} // namespace

bool NearbyServiceRecord::isWellFormed() const
{
    return peer && !peer->displayName().isEmpty() && peer->displayName().toUtf8().size() <= kMaximumServiceNameBytes
           && !peer->identifier().isNull() && fingerprint.size() == kFingerprintBytes && !host.isEmpty() && port != 0;
}

std::unique_ptr<NearbyServiceDirectory> makeNearbyServiceDirectory(NearbyServiceBackend backend, const QString& serviceType)
{
    // Any value other than LoopbackDirectory selects Avahi.
    return backend == NearbyServiceBackend::LoopbackDirectory ? makeLoopbackServiceDirectory(serviceType)
                                                              : makeAvahiServiceDirectory(serviceType);
}

NearbyServiceAdvertiser::NearbyServiceAdvertiser(NearbyServiceBackend backend, QString serviceType, NearbyServiceRecord own)
    : m_backend(backend), m_serviceType(std::move(serviceType)), m_own(std::move(own))
{
}

NearbyServiceAdvertiser::~NearbyServiceAdvertiser() = default;

bool NearbyServiceAdvertiser::startAdvertising(QString* error)
{
    auto directory = makeNearbyServiceDirectory(m_backend, m_serviceType);
    // The directory is kept only when it started; a failure leaves any earlier directory in place,
    // while a success replaces and destroys it.
    if (!directory->advertise(m_own, error))
        return false;
    m_directory = std::move(directory);
    return true;
}

void NearbyServiceAdvertiser::stopAdvertising()
{
    // With both shown backends, destroying the directory withdraws the announcement.
    m_directory.reset();
}

NearbyServiceBrowser::NearbyServiceBrowser(NearbyServiceBackend backend, QString serviceType, PeerID own)
    : m_backend(backend), m_serviceType(std::move(serviceType)), m_own(std::move(own))
{
}

// Clearing the flag in the body makes listener callbacks that run from here on return without
// touching this browser.
NearbyServiceBrowser::~NearbyServiceBrowser()
{
    *m_alive = false;
}

bool NearbyServiceBrowser::startBrowsing(QString* error)
{
    auto directory = makeNearbyServiceDirectory(m_backend, m_serviceType);
    std::weak_ptr<bool> alive = m_alive;
    NearbyServiceDirectory::Listener listener{
        [this, alive](const NearbyServiceRecord& record) {
            if (auto a = alive.lock(); a && *a)
                found(record);
        },
        [this, alive](const QString& name) {
            if (auto a = alive.lock(); a && *a)
                lost(name);
        }};
    if (!directory->browse(std::move(listener), error))
        return false;
    m_directory = std::move(directory);
    return true;
}

void NearbyServiceBrowser::stopBrowsing()
{
    m_directory.reset();
    // Records are dropped silently: no lostPeer is sent for them.
    m_records.clear();
}

std::optional<NearbyServiceRecord> NearbyServiceBrowser::recordForPeer(const PeerID& peer) const
{
    for (const NearbyServiceRecord& record : m_records)
        if (*record.peer == peer)
            return record;
    return std::nullopt;
}

void NearbyServiceBrowser::found(const NearbyServiceRecord& record)
{
    // Malformed records are logged and never stored, so each record in m_records has a non-null
    // peer, which recordForPeer relies on when it dereferences it.
    if (!record.isWellFormed()) {
        logLine(QStringLiteral("Ignoring a malformed announcement of service %1").arg(m_serviceType));
        return;
    }
    if (*record.peer == m_own)
        return;
    // Records are matched by display name, the only thing a lost event carries, so m_records holds
    // at most one record per name.
    for (NearbyServiceRecord& known : m_records) {
        if (known.peer->displayName() != record.peer->displayName())
            continue;
        // The same device seen again (another address): no second event, unless it
        // now claims another identity.
        if (*known.peer == *record.peer) {
            known = record;
            return;
        }
        // Copied before the assignment replaces known.peer. For example, a record for name A with
        // identity X, then one for A with identity Y, yields lostPeer(X) followed by foundPeer
        // with the Y record.
        const PeerID gone = *known.peer;
        known = record;
        if (lostPeer)
            lostPeer(gone);
        if (foundPeer)
            foundPeer(record);
        return;
    }
    m_records.push_back(record);
    if (foundPeer)
        foundPeer(record);
}

void NearbyServiceBrowser::lost(const QString& name)
{
    // found keeps names unique, so at most one record matches; a name not held is ignored.
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (it->peer->displayName() != name)
            continue;
        const PeerID gone = *it->peer;
        m_records.erase(it);
        if (lostPeer)
            lostPeer(gone);
        return;
    }
}

} // namespace platform
