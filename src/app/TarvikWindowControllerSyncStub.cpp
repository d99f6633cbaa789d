// Placeholders for the sync manager's part of the main window until it exists: no sync
// manager, no import entry points, and dropped files are refused with a beep.
#include "src/app/TarvikWindowController.h"

#include "platform/core/Beep.h"

void TarvikWindowController::setupSyncManager() {}

void TarvikWindowController::setupSyncManagerHostWindow() {}

void TarvikWindowController::teardownSyncManager() {}

void TarvikWindowController::setSyncManagerSuppressesUI(bool) {}

void TarvikWindowController::addSyncManagerActions(platform::ActionTableBuilder<TarvikWindowController>&) {}

void TarvikWindowController::fileURLsDropped(const QList<QUrl>&)
{
    platform::beep();
}
