#pragma once

#include "src/core/data/TarvikData.h"

// What the document side needs of the phone-sync engine: its life, its connection, the data
// it serves and the document it reports to. The engine itself comes later; until one is set
// the application runs without phone sync.

// The document the engine reports to (connection, pairing and sync callbacks come later).
class TarvikNetworkDelegate {
public:
    virtual ~TarvikNetworkDelegate() = default;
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
