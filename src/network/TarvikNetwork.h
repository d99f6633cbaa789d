#pragma once

#include "platform/core/MainQueue.h"
#include "platform/ui/NearbyService.h"
#include "platform/ui/PeerCredentials.h"
#include "platform/ui/PeerSession.h"
#include "src/network/TarvikNetworkEngine.h"
#include "src/network/TarvikNetworkMessage.h"
#include "src/network/TarvikNetworkPeer.h"
#include "src/network/TarvikNetworkSettings.h"

#include <QHash>
#include <optional>

class Activity;
class Equipment;
namespace platform {
class DateFormatter;
}

// The phone-sync engine: announces this computer under the service type, keeps a session
// with each phone app it finds (only the side whose display name sorts first invites),
// keeps idle sessions alive with pings and hands every received message to one handler.
// Every phone sync is started by the phone. Main thread; every delay runs on the Clock.
// The protocol (TarvikNetworkProtocol.cpp) pairs two documents by their ids and passcodes;
// the exchange (TarvikNetworkExchange.cpp) then trades objects in both directions. Nothing
// is served to or taken from a device before its sync is paired.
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
    const platform::CodedValue& currentPeerInfo() const override { return m_currentPeerInfo; }
    void setCurrentPeerInfo(platform::CodedValue info) { m_currentPeerInfo = std::move(info); }
    qint32 networkMode() const { return m_networkMode; }
    void setNetworkMode(qint32 mode) { m_networkMode = mode; }
    const QList<std::shared_ptr<Activity>>& preselectedActivities() const { return m_preselectedActivities; }
    void setPreselectedActivities(QList<std::shared_ptr<Activity>> activities) { m_preselectedActivities = std::move(activities); }
    qint64 numberOfActivitiesAdded() const override { return m_numberOfActivitiesAdded; }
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
    // kind goes to the protocol handler (or to a handler set in its place).
    void handleNetworkMessage(const TarvikNetworkMessage::Ref& message, const TarvikNetworkPeer::Ref& peer);
    // In place of the protocol: the engine's transport alone, for tests of it.
    using MessageHandler = std::function<void(TarvikNetwork&, const TarvikNetworkMessage::Ref&, const TarvikNetworkPeer::Ref&)>;
    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }

    // An event line for the delegate (level 0, or 10 for errors).
    void logNetworkEvent(const QString& message, int level = 0);
    // Debug lines (discovery, invitations, pings and pongs) go nowhere unless a sink is set.
    void setDebugMessageSink(std::function<void(const QString&)> sink) { m_debugSink = std::move(sink); }
    void sendNetworkDelegateDebugMessage(const QString& message) const;

    // The nearby peer of an identity, or null.
    TarvikNetworkPeer::Ref nearbyPeer(const platform::PeerID& peer) const;

    // ---- protocol and pairing ----
    // Starts a sync with a device (the phone's part; the desktop never starts one). The
    // time-out stays in force for later syncs; 0 accepts any reply.
    void openConnectionTo(const TarvikNetworkPeer::Ref& peer, double responseTimeout = 0.0);
    // The delegate's answers to networkPerformPairing; ignored once that sync has ended.
    void acceptPairingRequestAndGeneratePasscode(bool generatePasscode) override;
    void denyPairingRequest() override;
    void stopPairingRequestWithNoPasscode();
    // True once the pairing of the running sync succeeded on either side.
    bool isPaired() const { return m_paired; }
    bool currentPeerInfoPasscodeIsValid() const;
    // Lower-case hexadecimal SHA-256 of a fresh UUID text.
    static QString generatePasscode();

    // ---- object exchange ----
    // This side's offer; rebuilds the tables of offered objects.
    QList<platform::CodedValue> assembleExchangeableObjectsInformation();
    // Whether a peer's object should not be downloaded: deleted here, dated at or before the
    // cut-off, or present here (by id, else by import hash) and not modified later there.
    static bool shouldIgnoreExchangableObject(const platform::CodedValue& info, const std::optional<QSet<QString>>& deletedIds,
                                              const QHash<QString, std::optional<platform::Date>>& modifiedById,
                                              const std::optional<platform::Date>& cutOffDate,
                                              const std::optional<QHash<QString, std::optional<platform::Date>>>& modifiedByImportHash);
    qint64 unsavedChanges() const { return m_unsavedChanges; }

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

    // Protocol (TarvikNetworkProtocol.cpp).
    void handleProtocolMessage(const TarvikNetworkMessage::Ref& message, const TarvikNetworkPeer::Ref& peer);
    bool admitsMessageFrom(const TarvikNetworkMessage& message, const TarvikNetworkPeer::Ref& peer);
    void handleSyncStartRequest(const TarvikNetworkPeer::Ref& peer);
    void handleSyncStartOK(const TarvikNetworkPeer::Ref& peer);
    void syncDeclinedByPeer(const TarvikNetworkPeer::Ref& peer);
    void sendDocumentIdForPairingResponse();
    void startPairingWithDocumentId(const QString& documentId);
    void handlePairingRequest(const TarvikNetworkMessage& message);
    platform::CodedValue assemblePeerInfoWithPasscode(const std::optional<QString>& passcode) const;
    void beginSync();
    void protocolError(const QString& line, bool goodBye = true);
    std::optional<QString> documentID() const;

    // Exchange (TarvikNetworkExchange.cpp).
    void sendObjectAndPeerInformationWithMessage(qint32 type, const std::optional<QString>& generatedPasscode = std::nullopt);
    void handleObjectAndPeerInformationChecked(const platform::CodedValue& payload, bool mayCarryPasscode);
    void filterExchangableObjects();
    void filterExchangableObjectsForNormalNetworkMode();
    void filterExchangableObjectsAndStartDownload();
    void setPeerDownloadInformationChecked(const platform::CodedValue& payload);
    void sendExchangeableObjectChecked(const platform::CodedValue& payload);
    void downloadNextObject();
    void downloadNextObjectOrFinalize();
    void handleControlHandover();
    void handleObjectDelivery(const platform::CodedValue& object);
    bool storeReceivedObjectChecked(const platform::CodedValue& object);
    void continueAfterStoring();
    void finalizeDownload();
    void applyPeerObjectStatusInformation();
    void requestSave(std::function<void()> saved);
    platform::CodedValue exchangableObjectStatusInformation() const;
    QString activityDescription(const Activity& activity);
    void prepareActivitiesAfter(const QString& uniqueId);
    void forgetPreparedActivities();
    void clearExchange();
    // Runs a change of the document data under its hold; received messages wait meanwhile.
    void performDataChange(std::function<void()> change);
    bool isCurrentSync(quint64 serial) const { return serial == m_syncSerial && m_syncingPeer; }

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

    // Pairing of the running sync.
    bool m_paired = false;
    bool m_sentPairingRequest = false;
    bool m_awaitingPairingDecision = false;
    // Bumped when a sync ends: answers that come later (pairing, saves) see it.
    quint64 m_syncSerial = 0;

    // The exchange.
    QList<platform::CodedValue> m_peerExchangableObjects;
    qint64 m_totalNumberOfPeerObjects = 0;
    qint64 m_currentPeerObjectIndex = 0;
    platform::CodedValue m_peerObjectStatusInformation;
    QHash<QString, std::shared_ptr<Activity>> m_exchangableActivities;
    QHash<QString, std::shared_ptr<Equipment>> m_exchangableEquipment;
    qint64 m_currentPeerDownloadIndex = 0;
    qint64 m_numberOfObjectsPeerWillDownload = 0;
    // The activities the peer will ask for, in its order; those before the index are prepared.
    QStringList m_activityIdsPeerWillDownload;
    qsizetype m_preparedActivitiesEnd = 0;
    qint64 m_unsavedChanges = 0;
    qint64 m_maximumUnsavedChanges = 1;
    // Set when the peer handed control to this side: this side's download is the second one.
    bool m_peerHandedOverControl = false;
    // The type of the object requested from the peer, while its delivery is awaited.
    std::optional<QString> m_requestedObjectType;
    std::unique_ptr<platform::DateFormatter> m_dateFormatter;
    // Messages that came while a change waited for the data hold, handled after it.
    bool m_waitingForDataHold = false;
    QList<std::pair<TarvikNetworkMessage::Ref, TarvikNetworkPeer::Ref>> m_deferredMessages;

    MessageHandler m_messageHandler;
    std::function<void(const QString&)> m_debugSink;
    // Delayed calls check it: the engine may be gone when they run.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
