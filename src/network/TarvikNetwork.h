#pragma once

#include "platform/core/MainQueue.h"
#include "platform/ui/NearbyService.h"
#include "platform/ui/PeerCredentials.h"
#include "platform/ui/PeerSession.h"
#include "src/network/TarvikNetworkEngine.h"
#include "src/network/TarvikNetworkMessage.h"
#include "src/network/TarvikNetworkPeer.h"
#include "src/network/TarvikNetworkSettings.h"

#include <optional>

class Activity;

// The phone-sync engine: announces this computer under the service type, keeps a session
// with each phone app it finds (only the side whose display name sorts first invites),
// keeps idle sessions alive with pings and hands every received message to one handler.
// Every phone sync is started by the phone. Main thread; every delay runs on the Clock.
class TarvikNetwork : public TarvikNetworkEngine {
public:
    static inline const QString ServiceType = QStringLiteral("qz-pvsync-501");

    explicit TarvikNetwork(std::unique_ptr<TarvikNetworkSettings> settings);
    ~TarvikNetwork() override;
    TarvikNetwork(const TarvikNetwork&) = delete;
    TarvikNetwork& operator=(const TarvikNetwork&) = delete;

    // The application's engine, made on first use over the application's settings.
    static TarvikNetwork& sharedNetwork();

    bool isStarted() const override { return m_serviceBrowser != nullptr; }
    void startup() override;
    void shutdown() override;
    bool isConnected() const override;
    void closeConnection() override;
    void closeConnectionWithoutGoodBye();
    TarvikData::Ref data() const override { return m_data; }
    void setData(const TarvikData::Ref& data) override;
    TarvikNetworkDelegate* delegate() const override { return m_delegate; }
    void setDelegate(TarvikNetworkDelegate* delegate) override { m_delegate = delegate; }

    // The peers whose sessions are connected.
    const QList<TarvikNetworkPeer::Ref>& availablePeers() const { return m_availablePeers; }
    const platform::CodedValue& currentPeerInfo() const { return m_currentPeerInfo; }
    void setCurrentPeerInfo(platform::CodedValue info) { m_currentPeerInfo = std::move(info); }
    qint32 networkMode() const { return m_networkMode; }
    void setNetworkMode(qint32 mode) { m_networkMode = mode; }
    const QList<std::shared_ptr<Activity>>& preselectedActivities() const { return m_preselectedActivities; }
    void setPreselectedActivities(QList<std::shared_ptr<Activity>> activities) { m_preselectedActivities = std::move(activities); }
    qint64 numberOfActivitiesAdded() const { return m_numberOfActivitiesAdded; }
    // Nothing when any reply is accepted.
    const std::optional<QList<qint32>>& expectedResponses() const { return m_expectedResponses; }
    bool canStartConnection() const { return !m_syncingPeer && !m_syncingPeerPending; }
    // This side's stripped name in the running sync, nothing without one.
    std::optional<QString> networkHostName() const;

    const std::shared_ptr<platform::PeerID>& myPeerId() const { return m_myPeerId; }
    // The display name this computer is announced under when it has no stored identity.
    QString makeMyPeerName() const;
    const TarvikNetworkSettings& settings() const { return *m_settings; }

    // The sync in progress (set by the protocol handler).
    const TarvikNetworkPeer::Ref& syncingPeer() const { return m_syncingPeer; }
    void setSyncingPeer(TarvikNetworkPeer::Ref peer) { m_syncingPeer = std::move(peer); }
    const TarvikNetworkPeer::Ref& syncingPeerPending() const { return m_syncingPeerPending; }
    void setSyncingPeerPending(TarvikNetworkPeer::Ref peer) { m_syncingPeerPending = std::move(peer); }
    double responseTimeout() const { return m_responseTimeout; }
    void setResponseTimeout(double seconds) { m_responseTimeout = seconds; }

    // Sends to the peer, or to the syncing peer without one; with a response time-out in
    // force, the kind's replies are expected next.
    void sendNetworkMessage(const TarvikNetworkMessage::Ref& message, const TarvikNetworkPeer::Ref& peer = nullptr);
    void cancelResponseTimeout();

    // The one entry point of received messages: ping and pong are answered here, any other
    // kind goes to the protocol handler.
    void handleNetworkMessage(const TarvikNetworkMessage::Ref& message, const TarvikNetworkPeer::Ref& peer);
    using MessageHandler = std::function<void(TarvikNetwork&, const TarvikNetworkMessage::Ref&, const TarvikNetworkPeer::Ref&)>;
    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }

    // An event line for the delegate (level 0, or 10 for errors).
    void logNetworkEvent(const QString& message, int level = 0);
    // Debug lines (discovery, invitations, pings and pongs) go nowhere unless a sink is set.
    void setDebugMessageSink(std::function<void(const QString&)> sink) { m_debugSink = std::move(sink); }
    void sendNetworkDelegateDebugMessage(const QString& message) const;

    // The nearby peer of an identity, or null.
    TarvikNetworkPeer::Ref nearbyPeer(const platform::PeerID& peer) const;

private:
    bool prepareCredentials();
    void startDiscovery();
    void foundPeer(const platform::NearbyServiceRecord& record);
    void lostPeer(const platform::PeerID& peer);
    TarvikNetworkPeer::Ref addNearbyPeer(const std::shared_ptr<platform::PeerID>& peer);
    bool openSessionConditionally(const TarvikNetworkPeer::Ref& peer);
    bool openSession(const TarvikNetworkPeer::Ref& peer, bool invite);
    void attachSession(const TarvikNetworkPeer::Ref& peer, const platform::PeerSession::Ref& session, bool owner);
    void invitationReceived(const platform::PeerSession::Ref& session);
    void sessionChangedState(const platform::PeerSession::Ref& session, platform::PeerSession::State state);
    void sessionConnected(const platform::PeerSession::Ref& session);
    void sessionDisconnected(const platform::PeerSession::Ref& session);
    void receivedData(const QByteArray& data, const platform::PeerSession::Ref& session);
    void sendHeartbeat(qint32 type, const TarvikNetworkPeer::Ref& peer);
    void scheduleHeartbeat(qint32 type, const TarvikNetworkPeer::Ref& peer);
    void addAvailablePeer(const TarvikNetworkPeer::Ref& peer);
    void removeAvailablePeer(const TarvikNetworkPeer::Ref& peer);
    platform::PeerSessionOptions sessionOptions() const;

    std::unique_ptr<TarvikNetworkSettings> m_settings;
    TarvikData::Ref m_data;
    TarvikNetworkDelegate* m_delegate = nullptr;
    QList<TarvikNetworkPeer::Ref> m_availablePeers;
    platform::CodedValue m_currentPeerInfo;
    qint32 m_networkMode = 0;
    QList<std::shared_ptr<Activity>> m_preselectedActivities;
    std::shared_ptr<platform::PeerID> m_myPeerId;
    platform::PeerCredentials m_credentials;
    std::unique_ptr<platform::PeerSessionListener> m_listener;
    std::unique_ptr<platform::NearbyServiceAdvertiser> m_serviceAdvertiser;
    std::unique_ptr<platform::NearbyServiceBrowser> m_serviceBrowser;
    QList<TarvikNetworkPeer::Ref> m_nearbyPeers;
    TarvikNetworkPeer::Ref m_syncingPeerPending;
    TarvikNetworkPeer::Ref m_syncingPeer;
    double m_responseTimeout = 0.0;
    std::optional<QList<qint32>> m_expectedResponses;
    platform::DelayedCall m_responseTimer;
    bool m_didInitiateConnection = false;
    bool m_didHandoverControlToPeer = false;
    qint64 m_numberOfActivitiesAdded = 0;
    MessageHandler m_messageHandler;
    std::function<void(const QString&)> m_debugSink;
    // Delayed calls check it: the engine may be gone when they run.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
