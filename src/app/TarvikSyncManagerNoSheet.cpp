// The sync manager without its sheet: every run behaves as with suppressUI. The sync sheet's
// own file replaces this one.
#include "src/app/TarvikSyncManager.h"

#include "platform/core/Log.h"

// With no sheet to build, this and the other sheet hooks below do nothing, so a run proceeds with
// no visible sheet, as with suppressUI.
void TarvikSyncManager::makeSyncManagerWithInitialPage(int) {}

void TarvikSyncManager::showSyncManagerWithPage(int, const std::optional<QString>&) {}

void TarvikSyncManager::showSyncManagerTable()
{
    // Forwards to showSyncManagerWithPage, which is empty here, so no table is shown.
    showSyncManagerWithPage(TarvikSyncManagerPageTable, std::nullopt);
}

void TarvikSyncManager::presentImportResults() {}

void TarvikSyncManager::syncManagerSheetDidClose(TarvikSyncManagerSheetController&)
{
    // The sheet controller is released before the notification is posted, so observers already see
    // no sheet.
    m_sheetController.reset();
    postNotificationWithUserInfoNamed(kTarvikSyncManagerSheetDidCloseNotificationName);
}

void TarvikSyncManager::didFinishPresentingSyncError()
{
    // Still ends the run after the error step, so a failed sync does not stay open without a
    // sheet.
    endSyncAfterError(true);
}

void TarvikSyncManager::sheetSyncStarted() {}

void TarvikSyncManager::sheetShowProgress(const std::optional<QString>&, const std::optional<QString>&, bool, double) {}

void TarvikSyncManager::sheetSyncStopping() {}

bool TarvikSyncManager::sheetPresentError(const platform::Error&)
{
    // Always false here, since no sheet exists that could present the error.
    return false;
}

void TarvikSyncManager::sheetShowTable() {}

void TarvikSyncManager::sheetDismiss() {}

void TarvikSyncManager::sheetShowResult() {}
