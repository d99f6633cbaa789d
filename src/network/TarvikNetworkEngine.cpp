/*
 * Holds the process's engine as a bare pointer: setting it takes no ownership, and null means
 * there is no engine.
 */
#include "src/network/TarvikNetworkEngine.h"

namespace {
TarvikNetworkEngine* g_sharedNetwork = nullptr;
}

TarvikNetworkEngine* TarvikNetworkEngine::sharedNetwork()
{
    return g_sharedNetwork;
}

void TarvikNetworkEngine::setSharedNetwork(TarvikNetworkEngine* engine)
{
    g_sharedNetwork = engine;
}
