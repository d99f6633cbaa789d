#pragma once

#include "platform/archive/CodedValue.h"
#include "src/core/data/TarvikData.h"

#include <functional>

// What the document side needs of the phone-sync engine: its life, its connection, the data
// it serves and the document it reports to. The engine itself comes later; until one is set
// the application runs without phone sync.

class TarvikNetwork;
class TarvikNetworkPeer;

// The document the engine reports to. Every operation does nothing unless overridden.
class TarvikNetworkDelegate {
public:
    virtual ~TarvikNetworkDelegate() = default;

    // Every event line; level 0, or 10 for errors.
    virtual void networkDidProcessEvent(TarvikNetwork&, const QString& /*message*/, int /*level*/) {}
    // Declared for the delegate's sake; the engine does not send them.
    virtual void networkDidStart(TarvikNetwork&) {}
    virtual void networkDidShutdown(TarvikNetwork&) {}
    virtual void networkDidOpenConnection(TarvikNetwork&, TarvikNetworkPeer*) {}
    // A sync ended; the peer is null when there was none.
    virtual void networkDidCloseConnection(TarvikNetwork&, TarvikNetworkPeer*) {}
    virtual void networkPeerDeclinedSync(TarvikNetwork&, TarvikNetworkPeer*) {}
    // The decision is answered later with exactly one of the engine's pairing answers.
    virtual void networkPerformPairing(TarvikNetwork&, const platform::CodedValue& /*peerInfo*/, const QString& /*host*/) {}
    virtual void networkAcceptedPairingRequest(TarvikNetwork&, const platform::CodedValue& /*peerInfo*/,
                                               const QString& /*host*/) {}
    virtual bool networkShouldUseAutomaticPairing(TarvikNetwork&, const QString& /*documentId*/, bool /*passcodeAvailable*/)
    {
        return false;
    }
    virtual void networkWillDownloadNextItem(TarvikNetwork&, const QString& /*description*/, qint64 /*index*/,
                                             qint64 /*total*/) {}
    virtual void networkDidDownloadItem(TarvikNetwork&, qint64 /*index*/, qint64 /*total*/) {}
    virtual void networkPeerRequestedItem(TarvikNetwork&, const QString& /*description*/, qint64 /*index*/,
                                          qint64 /*total*/) {}
    // `done` is called once, true when the data were saved.
    virtual void networkSaveData(TarvikNetwork&, std::function<void(bool)> done) { done(false); }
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

    // The process's engine, or null while there is none.
    static TarvikNetworkEngine* sharedNetwork();
    // Not owned; null removes it.
    static void setSharedNetwork(TarvikNetworkEngine* engine);
};
