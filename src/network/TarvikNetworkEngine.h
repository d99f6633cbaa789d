#pragma once

#include "platform/archive/CodedValue.h"
#include "src/core/data/TarvikData.h"

#include <functional>

// What the document side needs of the phone-sync engine: its life, its connection, the data
// it serves, the document it reports to and that document's answer to a pairing request.
// Until one is set the application runs without phone sync.

class TarvikNetworkEngine;
class TarvikNetworkPeer;

// The document the engine reports to. Every operation does nothing unless overridden.
class TarvikNetworkDelegate {
public:
    virtual ~TarvikNetworkDelegate() = default;

    // Every event line; level 0, or 10 for errors.
    virtual void networkDidProcessEvent(TarvikNetworkEngine&, const QString& /*message*/, int /*level*/) {}
    // Declared for the delegate's sake; the engine does not send them.
    virtual void networkDidStart(TarvikNetworkEngine&) {}
    virtual void networkDidShutdown(TarvikNetworkEngine&) {}
    virtual void networkDidOpenConnection(TarvikNetworkEngine&, TarvikNetworkPeer*) {}
    // A sync ended; the peer is null when there was none.
    virtual void networkDidCloseConnection(TarvikNetworkEngine&, TarvikNetworkPeer*) {}
    virtual void networkPeerDeclinedSync(TarvikNetworkEngine&, TarvikNetworkPeer*) {}
    // The decision is answered later with exactly one of the engine's pairing answers.
    virtual void networkPerformPairing(TarvikNetworkEngine&, const platform::CodedValue& /*peerInfo*/, const QString& /*host*/) {}
    virtual void networkAcceptedPairingRequest(TarvikNetworkEngine&, const platform::CodedValue& /*peerInfo*/,
                                               const QString& /*host*/) {}
    virtual bool networkShouldUseAutomaticPairing(TarvikNetworkEngine&, const QString& /*documentId*/, bool /*passcodeAvailable*/)
    {
        return false;
    }
    virtual void networkWillDownloadNextItem(TarvikNetworkEngine&, const QString& /*description*/, qint64 /*index*/,
                                             qint64 /*total*/) {}
    virtual void networkDidDownloadItem(TarvikNetworkEngine&, qint64 /*index*/, qint64 /*total*/) {}
    virtual void networkPeerRequestedItem(TarvikNetworkEngine&, const QString& /*description*/, qint64 /*index*/,
                                          qint64 /*total*/) {}
    // `done` is called once, true when the data were saved.
    virtual void networkSaveData(TarvikNetworkEngine&, std::function<void(bool)> done) { done(false); }
};

class TarvikNetworkEngine {
public:
    virtual ~TarvikNetworkEngine() = default;

    // True while the engine advertises and browses.
    virtual bool isStarted() const = 0;
    // Does nothing when started.
    virtual void startup() = 0;
    virtual void shutdown() = 0;
    // True while a phone is connected.
    virtual bool isConnected() const = 0;
    // Says good-bye to the phone and tells the delegate that the connection closed.
    virtual void closeConnection() = 0;
    // The data served to phones; a new value is ignored while connected.
    virtual TarvikData::Ref data() const = 0;
    virtual void setData(const TarvikData::Ref& data) = 0;
    // Not owned.
    virtual TarvikNetworkDelegate* delegate() const = 0;
    virtual void setDelegate(TarvikNetworkDelegate* delegate) = 0;

    // The delegate's answers to networkPerformPairing; ignored once that sync has ended.
    virtual void acceptPairingRequestAndGeneratePasscode(bool generatePasscode) = 0;
    virtual void denyPairingRequest() = 0;
    // The pairing information of the connected phone (its host name among it).
    virtual const platform::CodedValue& currentPeerInfo() const = 0;
    // Activities the running or the last sync added to the data.
    virtual qint64 numberOfActivitiesAdded() const = 0;

    // The process's engine, or null while there is none.
    static TarvikNetworkEngine* sharedNetwork();
    // Not owned; null removes it.
    static void setSharedNetwork(TarvikNetworkEngine* engine);
};
