// The sync manager's side of its sheet: making, showing and releasing the sheet, the messages
// a run sends it, and the set-up of sync items that the sheet asks for.
#include "src/app/TarvikSyncManager.h"
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikSyncItemServiceConfiguration.h"
#include "src/app/TarvikSyncManagerSheetController.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Beep.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/DocumentType.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"

#include <QFileInfo>

using namespace platform;

namespace {

// Folders that the desktop shows as one document.
bool isFilePackage(const QFileInfo& info)
{
    // The declared document types are read once, on first use, and reused for every check.
    static const std::vector<DocumentType> types = declaredDocumentTypes();
    for (const DocumentType& type : types)
        if (type.isPackage && type.hasExtension(info.suffix()))
            return true;
    return false;
}

// Lets the open panel enable only the folders that panelShouldEnableURL accepts.
class UserFolderPanelDelegate : public OpenSavePanelDelegate {
public:
    bool shouldEnableURL(SavePanel&, const QUrl& url) override { return TarvikSyncManager::panelShouldEnableURL(url); }
};

} // namespace

void TarvikSyncManager::makeSyncManagerWithInitialPage(int page)
{
    // A no-op when UI is suppressed or a sheet already exists; the page is only applied when the
    // sheet's window first loads.
    if (m_suppressUI || m_sheetController)
        return;
    m_sheetController = std::make_shared<TarvikSyncManagerSheetController>(m_document, this);
    m_sheetController->setInitialPage(page);
}

void TarvikSyncManager::showSyncManagerWithPage(int page, const std::optional<QString>& initialTask)
{
    if (m_suppressUI)
        return;
    if (m_sheetController) {
        // A visible sheet only switches page; the initial page and task are not touched.
        if (const Window* sheet = m_sheetController->windowIfLoaded(); sheet && sheet->isVisible()) {
            m_sheetController->showPage(page);
            return;
        }
    }
    // A sheet with a loaded window but not visible was hidden for an authorisation, so its initial
    // page will not be applied again.
    const bool existed = m_sheetController && m_sheetController->windowIfLoaded();
    makeSyncManagerWithInitialPage(page);
    // makeSyncManagerWithInitialPage leaves a controller here because UI is not suppressed; the
    // initial task is used only on the window's first load.
    m_sheetController->setInitialTask(initialTask.value_or(QString()));
    m_sheetController->displaySheetForWindow(m_hostWindow);
    // Back after an authorisation: the page asked for, not the one it left with.
    if (existed)
        m_sheetController->showPage(page);
}

void TarvikSyncManager::showSyncManagerTable()
{
    showSyncManagerWithPage(TarvikSyncManagerPageTable, std::nullopt);
}

void TarvikSyncManager::presentImportResults()
{
    if (m_suppressUI)
        return;
    // A stopped run with nothing imported closes the sheet instead of showing an empty result.
    if (m_syncStopped && m_globalImportResult && m_globalImportResult->isEmpty()) {
        sheetDismiss();
        return;
    }
    sheetShowResult();
}

void TarvikSyncManager::syncManagerSheetDidClose(TarvikSyncManagerSheetController& sheet)
{
    // Hidden sheets and sheets other than the current one are ignored, so only the current sheet's
    // final close releases it.
    if (sheet.isHiding() || &sheet != m_sheetController.get())
        return;
    // Released after the sheet's own call has returned.
    MainQueue::async([released = std::move(m_sheetController)] {});
    postNotificationWithUserInfoNamed(kTarvikSyncManagerSheetDidCloseNotificationName);
}

void TarvikSyncManager::didFinishPresentingSyncError()
{
    // Runs only after the user has dismissed the sheet's error prompt.
    endSyncAfterError(true);
}

void TarvikSyncManager::sheetSyncStarted()
{
    if (m_sheetController) {
        // The indeterminate flag is set before the sheet switches to its Stop state.
        m_sheetController->setIndeterminate(true);
        m_sheetController->syncStarted();
    }
}

void TarvikSyncManager::sheetShowProgress(const std::optional<QString>& task, const std::optional<QString>& message,
                                          bool indeterminate, double progress)
{
    // Absent texts become null strings.
    if (m_sheetController)
        m_sheetController->showProgressWithTask(task.value_or(QString()), message.value_or(QString()), indeterminate,
                                                progress);
}

void TarvikSyncManager::sheetSyncStopping()
{
    if (m_sheetController)
        m_sheetController->syncStopping();
}

bool TarvikSyncManager::sheetPresentError(const Error& error)
{
    // Returns false when nothing was presented, so the caller can report the error another way.
    if (m_suppressUI || !m_sheetController)
        return false;
    m_sheetController->showErrorAndReturn(error);
    return true;
}

void TarvikSyncManager::sheetShowTable()
{
    if (m_sheetController)
        m_sheetController->showTable();
}

void TarvikSyncManager::sheetDismiss()
{
    if (m_sheetController)
        m_sheetController->dismissSheet();
}

void TarvikSyncManager::sheetShowResult()
{
    // Needs both a sheet and a result; otherwise nothing is shown.
    if (m_sheetController && m_globalImportResult)
        m_sheetController->showResult(*m_globalImportResult);
}

// Set-up -----------------------------------------------------------------------------------------

void TarvikSyncManager::setupSyncItem(const TarvikSyncItem::Ref& item)
{
    if (!item)
        return;
    // Refused before the sheet goes: a service this build cannot reach, or a set-up while a
    // run or another authorisation holds the service controller.
    const bool configured = syncItemServiceIsConfigured(item->type());
    if (!configured)
        logLine(QStringLiteral("%1: not configured (this build has no credentials for the service)")
                    .arg(item->name().value_or(QString())));
    // Every refusal beeps and leaves the sheet as it was.
    if (!configured || m_runOpen || isAuthorizingService()) {
        beep();
        return;
    }
    if (m_sheetController) {
        // Browser authentication keeps the sheet and shows progress; any other kind hides it with
        // the hiding flag set, so its close does not release it.
        if (item->usesBrowserAuthentication())
            m_sheetController->showPage(TarvikSyncManagerPageProgress);
        else
            m_sheetController->hideSheet();
    }
    startAuthorizationForItem(item);
}

bool TarvikSyncManager::panelShouldEnableURL(const QUrl& url)
{
    // Only existing local folders that are not document packages are accepted.
    if (!url.isLocalFile())
        return false;
    const QFileInfo info(url.toLocalFile());
    return info.exists() && info.isDir() && !isFilePackage(info);
}

void TarvikSyncManager::selectUserFolderForItem(const TarvikSyncItem::Ref& item)
{
    // Only one panel at a time; without a host window, the table is shown instead.
    if (!item || m_userFolderPanel)
        return;
    if (!m_hostWindow) {
        showSyncManagerTable();
        return;
    }
    auto panel = std::make_shared<OpenPanel>();
    // The single delegate is static, so it outlives every panel that points at it.
    static UserFolderPanelDelegate delegate;
    panel->setAllowsMultipleSelection(false);
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setDelegate(&delegate);
    m_userFolderPanel = panel;
    const std::weak_ptr<OpenPanel> weakPanel = panel;
    panel->beginSheetModalForWindow(*m_hostWindow, [this, weakPanel, item](long response) {
        // Gone with its manager: nothing to do.
        const std::shared_ptr<OpenPanel> panel = weakPanel.lock();
        // A panel that is gone, or that is no longer the current one, is ignored.
        if (!panel || panel != m_userFolderPanel)
            return;
        if (Window* window = panel->window())
            window->orderOut();
        const QList<QUrl> urls = panel->URLs();
        // The folder may have gone while the panel was open: then nothing is stored.
        if (response == 1 && !urls.isEmpty() && panelShouldEnableURL(urls.front())) {
            const QUrl url = urls.front();
            // Replaces the item's info with a one-element URL list, and the preferences record the
            // URL for security-scoped access.
            item->setInfo(CodedDictionary{{kTarvikSyncItemURLsInfoKey, CodedValue::array({CodedValue(url)})}});
            (m_appPreferences ? *m_appPreferences : AppPreferences::sharedPreferences()).addSecurityScopedSyncItemURL(url);
        }
        // The queued block keeps the panel alive past this callback, while the member is cleared
        // so a new panel can open.
        MainQueue::async([panel] {});
        m_userFolderPanel.reset();
        showSyncManagerTable();
    });
}
