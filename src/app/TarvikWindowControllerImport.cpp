// The main window's ways of bringing activities into its document: device sync, sync of all
// items, the sync manager, demo activities, dropped files, the import sheet and integration.
// Each ends in the document's sync manager; while it imports, while a service login holds it or
// while the track editor is open they refuse with a beep.
#include "src/app/TarvikWindowController.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikSyncManager.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/import/TarvikDemoFileCreator.h"
#include "src/import/TarvikImportController.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Beep.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

namespace {

// Suffixes that mark a dropped file as a document to open, not as data to import. They are
// compared against the lowercased suffix, so "Ride.TARVIK5" counts as a document. The set is a
// function-local static, built once on the first call.
const QSet<QString>& documentExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("tarvik5"), QStringLiteral("tarvik4"),
                                          QStringLiteral("tarvik3"), QStringLiteral("tarvik")};
    return extensions;
}

// Forwards the key with an empty QString as the fallback, so the result for an unknown key is
// whatever platform::localizedString gives for that fallback.
QString localizedOrEmpty(const QString& key)
{
    return platform::localizedString(key, QString());
}

} // namespace

// Binds each menu selector string to its handler. A selector that menus send must match one of
// these strings exactly, or that action will not reach this controller.
void TarvikWindowController::addSyncManagerActions(platform::ActionTableBuilder<TarvikWindowController>& builder)
{
    builder.action(QStringLiteral("syncWithDevice:"), &TarvikWindowController::syncWithDevice)
        .action(QStringLiteral("syncAll:"), &TarvikWindowController::syncAll)
        .action(QStringLiteral("syncUsingManager:"), &TarvikWindowController::syncUsingManager)
        .action(QStringLiteral("makeAndImportDemoActivities:"), &TarvikWindowController::makeAndImportDemoActivities)
        .action(QStringLiteral("importDataFromFile:"), &TarvikWindowController::importDataFromFile)
        .action(QStringLiteral("integrateDataFromDocument:"), &TarvikWindowController::integrateDataFromDocument);
}

// The import sheet uses this set twice: as the panel's allowed file types and as the format list
// in its message.
QSet<QString> TarvikWindowController::importableFileExtensions()
{
    return TarvikImportController::defaultFileExtensions();
}

// A missing sync manager also counts as refused. So every caller that gets false may dereference
// m_syncManager without a further null check.
bool TarvikWindowController::importIsRefused() const
{
    const bool importing = m_syncManager && m_syncManager->isCurrentlyImporting();
    // A service login holds the manager's one service controller until it ends.
    const bool authorizing = m_syncManager && m_syncManager->isAuthorizingService();
    const bool editingTrack = m_documentPreferences && m_documentPreferences->editingTrackData();
    return importing || authorizing || editingTrack || !m_syncManager;
}

// Closes the dashboard first, then syncs only the local device item type.
void TarvikWindowController::syncWithDevice()
{
    if (importIsRefused())
        return platform::beep();
    ensureDashboardClosed();
    m_syncManager->syncUsingItemType(TarvikSyncItemTypeLocalDevice);
}

void TarvikWindowController::syncAll()
{
    if (importIsRefused())
        return platform::beep();
    ensureDashboardClosed();
    m_syncManager->syncAll();
}

void TarvikWindowController::syncUsingManager()
{
    if (importIsRefused())
        return platform::beep();
    ensureDashboardClosed();
    // Clears suppress-UI so the manager's own sheet shows. setupSyncManager may have turned it on
    // for an empty document.
    m_syncManager->setSuppressUI(false);
    m_syncManager->syncUsingManager();
}

// Unlike the other sync actions, a refusal here is silent, with no beep. The dashboard is also
// left as it is, and an empty demo list does nothing.
void TarvikWindowController::makeAndImportDemoActivities()
{
    if (importIsRefused())
        return;
    const QList<QUrl> urls = TarvikDemoFileCreator::demoFileURLs();
    if (urls.isEmpty())
        return;
    m_syncManager->importFromURLs(urls, std::nullopt);
}

// Splits by suffix of the URL path: a known document suffix goes to documentURLs, and anything
// else goes to fileURLs, including a name with no suffix. An output is assigned only when its half
// is non-empty, so callers test for presence, not emptiness. Example: [a.fit, b.tarvik5] gives
// fileURLs [a.fit] and documentURLs [b.tarvik5].
void TarvikWindowController::splitFileURLs(const QList<QUrl>& urls, std::optional<QList<QUrl>>& fileURLs,
                                           std::optional<QList<QUrl>>& documentURLs)
{
    QList<QUrl> files;
    QList<QUrl> documents;
    for (const QUrl& url : urls) {
        if (documentExtensions().contains(QFileInfo(url.path()).suffix().toLower()))
            documents.append(url);
        else
            files.append(url);
    }
    if (!files.isEmpty())
        fileURLs = files;
    if (!documents.isEmpty())
        documentURLs = documents;
}

void TarvikWindowController::fileURLsDropped(const QList<QUrl>& urls)
{
    doImportFromDroppedURLs(urls);
}

// Accepts either a QVariantList whose every item is a QUrl, or anything convertible to
// QList<QUrl>. A single non-URL item in a list beeps and imports nothing, even if the other items
// are URLs.
void TarvikWindowController::fileURLsDroppedObject(const QVariant& object)
{
    if (object.typeId() != QMetaType::QVariantList && !object.canConvert<QList<QUrl>>())
        return platform::beep();
    QList<QUrl> urls;
    if (object.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : object.toList()) {
            if (item.typeId() != QMetaType::QUrl)
                return platform::beep();
            urls.append(item.toUrl());
        }
    } else {
        urls = object.value<QList<QUrl>>();
    }
    doImportFromDroppedURLs(urls);
}

// Files and documents are handled independently. A refused import only beeps for the files, while
// dropped documents are still opened one by one.
void TarvikWindowController::doImportFromDroppedURLs(const QList<QUrl>& urls)
{
    std::optional<QList<QUrl>> fileURLs;
    std::optional<QList<QUrl>> documentURLs;
    splitFileURLs(urls, fileURLs, documentURLs);
    if (fileURLs) {
        if (importIsRefused()) {
            platform::beep();
        } else {
            ensureDashboardClosed();
            m_syncManager->importFromURLs(*fileURLs, std::nullopt);
        }
    }
    if (documentURLs) {
        // Each document is opened on its own; the completion only logs the URL and ignores the
        // result.
        for (const QUrl& url : *documentURLs)
            platform::DocumentController::shared().openDocumentWithContentsOfURL(
                url, true, [url](platform::Document*, bool, const platform::DocumentResult&) {
                    platform::logLine(QStringLiteral("Document %1 opened").arg(url.toString()));
                });
    }
}

// Returns false when any URL is the window's own document file. Both sides go through cleanPath,
// so "/a/b/../b/x.tarvik5" matches "/a/b/x.tarvik5". An unsaved document has an empty file URL and
// accepts every URL.
bool TarvikWindowController::checkImportURLs(const QList<QUrl>& urls) const
{
    platform::Document* own = tarvikDocument();
    if (!own || own->fileURL().isEmpty())
        return true;
    const QString ownPath = QDir::cleanPath(own->fileURL().toLocalFile());
    for (const QUrl& url : urls)
        if (QDir::cleanPath(url.toLocalFile()) == ownPath)
            return false;
    return true;
}

// The order matters: a self-import beeps first, then an empty list or a missing manager returns
// silently. The folder of the first URL is stored as the last import directory for the next sheet.
// The extension set is passed only when overrideImportExtensions is true; otherwise the manager
// gets no override.
void TarvikWindowController::doImportFileURLs(const QList<QUrl>& urls, const QSet<QString>& fileExtensions,
                                              bool overrideImportExtensions)
{
    if (!checkImportURLs(urls))
        return platform::beep();
    if (urls.isEmpty() || !m_syncManager)
        return;
    m_appPreferences->setLastImportDirectory(QFileInfo(urls.front().toLocalFile()).absolutePath());
    m_syncManager->importFromURLs(urls, overrideImportExtensions ? std::optional(fileExtensions) : std::nullopt);
}

// Tries the remembered import folder first, then the first Documents location. If neither exists,
// it returns an empty URL.
QUrl TarvikWindowController::importSheetStartFolder() const
{
    const QString last = m_appPreferences->lastImportDirectory();
    if (!last.isEmpty())
        return QUrl::fromLocalFile(last);
    const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        return QUrl::fromLocalFile(documents.front());
    return {};
}

// The panel is kept in m_importPanel while the sheet is open. If there is no window, the panel is
// stored but never shown. The completion holds only a weak pointer, because a strong one would
// form a cycle with the panel that owns the completion.
void TarvikWindowController::importFilesSheetWithTitle(const QString& title, const QString& message,
                                                       const QString& button, const QSet<QString>& fileExtensions,
                                                       bool allowsMultiSelect, bool overrideImportExtensions)
{
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setAllowsMultipleSelection(allowsMultiSelect);
    // An import of every known format also walks chosen folders; an integration takes documents.
    panel->setCanChooseDirectories(!overrideImportExtensions);
    panel->setTitle(title);
    panel->setPrompt(button);
    auto* label = new QLabel(message);
    label->setWordWrap(true);
    panel->setAccessoryView(label);
    panel->setDirectoryURL(importSheetStartFolder());
    // Sorted so the panel always gets the same order from the unordered set.
    QStringList types(fileExtensions.begin(), fileExtensions.end());
    types.sort();
    panel->setAllowedFileTypes(types);
    // Packages are chosen as one item.
    panel->setTreatsFilePackagesAsDirectories(false);
    m_importPanel = panel;
    platform::Window* host = window();
    if (!host)
        return;
    const std::weak_ptr<platform::OpenPanel> weakPanel = panel;
    panel->beginSheetModalForWindow(*host, [this, weakPanel, fileExtensions, overrideImportExtensions](long response) {
        const std::shared_ptr<platform::OpenPanel> ended = weakPanel.lock();
        if (!ended)
            return;
        const QList<QUrl> urls = ended->URLs();
        // The panel may not be destroyed inside its own completion.
        platform::MainQueue::async([keep = m_importPanel] {});
        // From here the only strong reference left is the copy queued above, which is released
        // after this completion returns.
        m_importPanel.reset();
        // Only response 1 leads to an import. Any other response just drops the panel.
        if (response == 1)
            doImportFileURLs(urls, fileExtensions, overrideImportExtensions);
    });
}

QString TarvikWindowController::importSheetFormatList()
{
    QStringList extensions(importableFileExtensions().begin(), importableFileExtensions().end());
    // A locale-aware sort followed by upper-casing: for example {"gpx", "fit"} becomes "FIT, GPX".
    QCollator collator;
    std::sort(extensions.begin(), extensions.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return extensions.join(QStringLiteral(", ")).toUpper();
}

// Multiple selection and folders are allowed, and no extension override is passed, so the manager
// keeps its own set. This sheet is not blocked by importIsRefused; the chosen URLs still pass
// checkImportURLs before import.
void TarvikWindowController::importDataFromFile()
{
    ensureDashboardClosed();
    importFilesSheetWithTitle(
        localizedOrEmpty(QStringLiteral("Import Activities")),
        platform::localizedStringWithFormat(localizedOrEmpty(QStringLiteral("UI:IMPORT:FILES:SHEET")),
                                            importSheetFormatList()),
        localizedOrEmpty(QStringLiteral("Import")), importableFileExtensions(), true, false);
}

// Takes a single .tarvik5 file and no folders. The override flag makes that one-suffix set reach
// the manager's import.
void TarvikWindowController::integrateDataFromDocument()
{
    ensureDashboardClosed();
    importFilesSheetWithTitle(
        localizedOrEmpty(QStringLiteral("UI-INTEGRATE-TITLE:Integrate")),
        localizedOrEmpty(QStringLiteral("UI-INTEGRATE-MESSAGE:Select a Tarvik file you would like to integrate.")),
        localizedOrEmpty(QStringLiteral("UI-INTEGRATE-BUTTON:Integrate")), {QStringLiteral("tarvik5")}, false, true);
}
