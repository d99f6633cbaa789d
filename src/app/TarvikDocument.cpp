/*
 * Implements the application document's life cycle: holding its data, reading it, building the
 * package tree for a save, following URL changes and keeping its window controllers. setTarvikData
 * is the one place data is attached or detached, wiring it to the document's undo manager, data
 * hold owner and weather lookup. Packages go through readFromFileWrapper and single archives
 * through readFromData; each marks a non-current type for upgrade with the version it starts from.
 * Window controllers are registered with a kind in m_frameKinds, from which their frame autosave
 * names are computed again whenever the URL changes.
 */
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentReadNotice.h"
#include "src/app/TarvikWindowController.h"

#include "framework/common/AppPreferences.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Date.h"
#include "platform/core/Exception.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include <QDir>
#include <QFileInfo>
#include <QWidget> // the save panel keeps its accessory view
#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "src/app/TarvikDocumentController.h"
#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/data/TarvikForecastWeatherLookup.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/TrackArchiveLimit.h"

#include <stdexcept>

namespace {

// Seconds since the platform's reference date, used only as a start mark for the timing log lines.
double secondsNow()
{
    return platform::Date::now().timeIntervalSinceReferenceDate();
}

// Elapsed time since start in milliseconds with three decimals; a start 0.0125 s ago gives
// "12.500".
QString milliseconds(double start)
{
    return QString::number((secondsNow() - start) * 1000.0, 'f', 3);
}

// The generic error for any file that could not be read, also used when a reader failed without
// setting an error of its own.
platform::Error unreadableDocumentError()
{
    return platform::Error(platform::OSStatusErrorDomain, platform::OSStatusUnimplementedError);
}

} // namespace

bool TarvikDocument::initWithType(const QString& type, platform::Error* error)
{
    // When the base initialisation fails, no data is made and the error stays as the base class
    // set it.
    if (!Document::initWithType(type, error))
        return false;
    setTarvikData(TarvikData::makeNew());
    return true;
}

void TarvikDocument::setTarvikData(const TarvikData::Ref& data)
{
    // Setting the same data again is a no-op, so its wiring is never torn down and redone.
    if (data == m_tarvikData)
        return;
    if (m_tarvikData) {
        m_tarvikData->stopRegularDateGroupsUpdates();
        // The undo manager and hold owner are detached only if they are still this document's, so
        // old data held elsewhere keeps links that belong to another owner.
        if (m_tarvikData->undoManager() == undoManager())
            m_tarvikData->setUndoManager(nullptr);
        if (m_tarvikData->dataHoldOwner() == dataHoldOwner())
            m_tarvikData->setDataHoldOwner(nullptr);
    }
    m_tarvikData = data;
    if (m_tarvikData) {
        m_tarvikData->setUndoManager(undoManager());
        // Background results and the date-groups refresh wait while a save reads the data.
        m_tarvikData->setDataHoldOwner(dataHoldOwner());
        m_tarvikData->setWeatherLookup(TarvikForecastWeatherLookup::shared());
    }
}

platform::Ref<TarvikDocumentPreferences> TarvikDocument::documentPreferences() const
{
    return m_tarvikData ? m_tarvikData->preferencesRef() : nullptr;
}

bool TarvikDocument::documentCanClose() const
{
    return !m_tarvikData || !m_tarvikData->backgroundProcessor().isBusy();
}

bool TarvikDocument::autosavesInPlace() const
{
    // Read at every call, so a changed preference reaches open documents at their next check.
    return AppPreferences::sharedPreferences().autosaveDocumentsAndDrafts();
}

// ---- reading ----

bool TarvikDocument::readFromURL(const QUrl& url, const QString& type, platform::Error* error)
{
    platform::logLine(QStringLiteral("Loading document..."));
    const double start = secondsNow();
    // Only wraps the base read with timing log lines; the result and the error are the base
    // class's.
    bool read = Document::readFromURL(url, type, error);
    platform::logLine(QStringLiteral("Done loading document in %1ms").arg(milliseconds(start)));
    return read;
}

bool TarvikDocument::readFromFileWrapper(const platform::FileWrapperRef& wrapper, const QString& type,
                                         platform::Error* error)
{
    // A directory is read as a package unless its type is the legacy one, which fails with the
    // generic error; a plain file of any type goes to the base reader.
    if (!wrapper->isDirectory() || type == kTarvikLegacyDocumentType) {
        if (wrapper->isDirectory()) { // a folder is no legacy file
            if (error)
                *error = unreadableDocumentError();
            return false;
        }
        return Document::readFromFileWrapper(wrapper, type, error);
    }
    platform::logLine(QStringLiteral("Loading document package..."));
    const double start = secondsNow();
    platform::Error failure;
    // An untitled document passes no URL at all rather than an empty one.
    const std::optional<QUrl> url = fileURL().isEmpty() ? std::optional<QUrl>() : std::optional<QUrl>(fileURL());
    // Every layout is decoded with checked classes, older ones included.
    setTarvikData(TarvikData::tarvikDataWithFileWrapper(wrapper, url, true, true, &failure));
    platform::logLine(QStringLiteral("Done loading package in %1ms.").arg(milliseconds(start)));
    // A package of an older type reads fine but is marked for upgrade: the version-4 type records
    // 4, any other non-current type records 3.
    if (m_tarvikData) {
        if (type != kTarvikCurrentDocumentType) {
            m_documentNeedsUpgrade = true;
            m_currentDocumentDataVersion = type == kTarvik4DocumentType ? 4 : 3;
        }
        return true;
    }
    // When the reader failed without filling the error, the generic unreadable error is used, so
    // the caller always receives an error with a domain.
    if (failure.domain().isEmpty())
        failure = unreadableDocumentError();
    platform::logLine(QStringLiteral("Error opening file \"%1\":\n%2").arg(wrapper->filename(), failure.localizedDescription()));
    if (error)
        *error = failure;
    return false;
}

QByteArray TarvikDocument::diskStampOfURL(const QUrl& url) const
{
    const QByteArray stamp = Document::diskStampOfURL(url);
    // An empty base stamp and a stamp of a plain file are returned unchanged.
    if (stamp.isEmpty() || !QFileInfo(url.toLocalFile()).isDir())
        return stamp;
    // For a package, the stamp of its "core" entry is appended, so a save that rewrites only core
    // still changes the combined stamp.
    return stamp + Document::diskStampOfURL(QUrl::fromLocalFile(QDir(url.toLocalFile()).filePath(QStringLiteral("core"))));
}

bool TarvikDocument::readFromData(const QByteArray& data, const QString& /*type*/, platform::Error* error)
{
    platform::logLine(QStringLiteral("Loading document..."));
    const double start = secondsNow();
    TarvikData::Ref read;
    platform::Error failure;
    // The first root key present decides: a damaged root or a class the model does not read
    // fails the whole file rather than falling back to another key.
    const std::unique_ptr<platform::KeyedUnarchiver> keys = platform::KeyedUnarchiver::create(data, &failure);
    // An archive that cannot be opened leaves read null, and the file fails with the generic error
    // below.
    if (keys) {
        // Tried in this order and only the first present key is read: an archive holding both
        // "data" and "tarvikData" is read from "data" alone.
        for (const QString& key : {QStringLiteral("data20"), QStringLiteral("data"), QStringLiteral("tarvikData")}) {
            if (keys->containsValueForKey(key)) {
                read = TarvikData::dataFromLegacyArchive(data, key, &failure);
                break;
            }
        }
    }
    platform::Ref<TarvikDocumentPreferences> preferences;
    // As the package reader reads them: the class is checked, and the preferences read each
    // of their keys with its own class check.
    if (read)
        preferences = platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikDocumentPreferences")}, data,
                                                                          QStringLiteral("documentPreferences"), &failure, false)
                          .objectAs<TarvikDocumentPreferences>();
    platform::logLine(QStringLiteral("Done loading in %1ms.").arg(milliseconds(start)));
    // Both the data and its preferences must be read; the specific failure is dropped and only the
    // generic error is reported.
    if (!read || !preferences) {
        // A partly read file leaves nothing behind.
        setTarvikData(nullptr);
        if (error)
            *error = unreadableDocumentError();
        return false;
    }
    // The separately read preferences are attached to the data before it becomes the document's.
    read->usePreferences(preferences);
    setTarvikData(read);
    // A single archive is always marked for upgrade from version 2.
    m_documentNeedsUpgrade = true;
    m_currentDocumentDataVersion = 2;
    return true;
}

// ---- writing ----

platform::FileWrapperRef TarvikDocument::fileWrapperOfType(const QString& /*type*/, platform::Error* error)
{
    // A long save lets the user interact again before the tree is built; a short save unblocks
    // only after building it, below.
    if (m_longSaveOperationInProgress)
        unblockUserInteraction();
    // A package another program has taken parts from is not written over as if it were whole.
    if (const std::optional<platform::Error> missing = missingPackageParts()) {
        // This early exit ends the save, so a long save's progress is closed here too.
        if (m_longSaveOperationInProgress)
            hideDocumentSaveProgress();
        if (error)
            *error = *missing;
        return nullptr;
    }
    platform::logLine(QStringLiteral("Saving package wrappers..."));
    const double start = secondsNow();
    QString refusal;
    platform::FileWrapperRef root;
    // Only the too-large-track exception is handled: its reason is logged and kept as the error
    // text with root left null; any other exception propagates to the caller.
    try {
        root = m_tarvikData ? m_tarvikData->documentFileWrapper(false, m_longSaveOperationInProgress) : nullptr;
    } catch (const platform::Exception& exception) {
        // A track too large to be read back: nothing was written.
        if (exception.name() != kTrackTooLargeToStoreException)
            throw;
        platform::logLine(exception.reason());
        refusal = exception.reason();
    }
    platform::logLine(QStringLiteral("Done saving package wrappers in %1ms.").arg(milliseconds(start)));
    if (m_longSaveOperationInProgress)
        hideDocumentSaveProgress();
    else
        unblockUserInteraction();
    // A save with nothing to write fails instead of reporting success.
    if (!root && error)
        *error = platform::documentError(platform::FileWriteUnknownError, fileURL(),
                                         refusal);
    return root;
}

std::optional<QByteArray> TarvikDocument::dataOfType(const QString& /*type*/, platform::Error* /*error*/)
{
    // Throws on every call, so any path still asking for the single-file form stops here.
    throw std::logic_error("dataOfType should no longer be used");
}

void TarvikDocument::setFileURL(const QUrl& url)
{
    // The base URL is set first, so the frame names and the tree update below use the new URL.
    Document::setFileURL(url);
    updateWindowControllerFrameNames();
    platform::logLine(QStringLiteral("New Document URL: %1").arg(url.toString()));
    if (m_tarvikData) {
        // Becoming untitled drops the cached package tree; a new URL rebases an existing tree on
        // the file there, and a failure is only logged while the URL change stands.
        if (url.isEmpty()) {
            m_tarvikData->invalidateFileWrappers();
        } else if (m_tarvikData->hasFileWrapper()) {
            const double start = secondsNow();
            platform::Error failure;
            if (m_tarvikData->updateRootFileWrapperFromURL(url, &failure))
                platform::logLine(QStringLiteral("Filewrapper update took %1ms").arg(milliseconds(start)));
            else
                platform::logLine(QStringLiteral("Filewrapper update failed with error %1").arg(failure.localizedDescription()));
        }
    }
    // Cleared on first use, so only the first URL change after a Save As reports a move, and only
    // when the URL really differs.
    if (!m_preSaveAsURL.isEmpty()) {
        const QUrl previous = m_preSaveAsURL;
        m_preSaveAsURL = QUrl();
        if (previous != fileURL())
            if (auto* controller = dynamic_cast<TarvikDocumentController*>(&platform::DocumentController::shared()))
                controller->changedURLFrom(previous, this);
    }
}

// ---- window controllers ----

platform::WindowController* TarvikDocument::controller() const
{
    return windowControllers().empty() ? nullptr : windowControllers().front().get();
}

TarvikWindowController* TarvikDocument::mainWindowController() const
{
    return dynamic_cast<TarvikWindowController*>(controller());
}

TarvikSyncManager* TarvikDocument::syncManager() const
{
    // Returns the sync manager of the first TarvikWindowController in the list, even when that
    // manager is null; later controllers are not tried.
    for (const auto& controller : windowControllers())
        if (const auto* window = dynamic_cast<const TarvikWindowController*>(controller.get()))
            return window->syncManager();
    return nullptr;
}

namespace {

TarvikDocument::MainWindowControllerFactory& mainWindowControllerFactory()
{
    // One factory per process, shared by all documents; while it is empty,
    // makeTarvikWindowController uses TarvikWindowController::makeForDocument.
    static TarvikDocument::MainWindowControllerFactory factory;
    return factory;
}

} // namespace

void TarvikDocument::setMainWindowControllerFactory(MainWindowControllerFactory factory)
{
    mainWindowControllerFactory() = std::move(factory);
}

TarvikDocument::~TarvikDocument()
{
    // Both delayed calls are cancelled so neither fires for a document that is gone; the
    // date-groups refresh stops with it.
    m_setupNotificationCall.cancel();
    m_upgradeTasksCall.cancel();
    if (m_tarvikData)
        m_tarvikData->stopRegularDateGroupsUpdates();
}

void TarvikDocument::makeTarvikWindowController()
{
    std::shared_ptr<platform::WindowController> controller;
    // Fallback chain: the factory if set, otherwise the regular main window controller; if either
    // yields null, a bare controller with a 960×600 window at (160, 120), so the document always
    // gets a window.
    if (mainWindowControllerFactory())
        controller = mainWindowControllerFactory()(*this);
    else
        controller = TarvikWindowController::makeForDocument(*this);
    if (!controller) {
        controller = std::make_shared<platform::WindowController>();
        controller->setWindow(std::make_unique<platform::Window>(QRectF(160, 120, 960, 600)));
    }
    // Closing this window closes the document.
    controller->setShouldCloseDocument(true);
    // Registered as kind "main", so its frame name is set before it joins the document.
    addWindowControllerOfKind(controller, QStringLiteral("main"));
    if (m_tarvikData)
        m_tarvikData->startRegularDateGroupsUpdates();
    // Weak: a document that goes first cancels both calls, and must not be kept alive by them.
    std::weak_ptr<platform::Document> weakSelf = weak_from_this();
    // Both calls fall due 1.0 s after this point and do nothing if the document has gone by then.
    m_setupNotificationCall = platform::MainQueue::after(1.0, [weakSelf] {
        if (auto self = std::static_pointer_cast<TarvikDocument>(weakSelf.lock()))
            self->postDocumentWindowControllerSetupNotification();
    });
    m_upgradeTasksCall = platform::MainQueue::after(1.0, [weakSelf] {
        if (auto self = std::static_pointer_cast<TarvikDocument>(weakSelf.lock()))
            self->startUpgradeTasksDelayed();
    });
    presentReadNotice();
}

void TarvikDocument::startUpgradeTasksDelayed()
{
    if (m_tarvikData)
        m_tarvikData->startUpgradeTasksIfNecessary();
}

void TarvikDocument::presentReadNotice()
{
    // Runs at most once per document and only once data exists; the flag is set before the notice
    // is looked up, so a document with nothing to report is never asked again.
    if (m_readNoticePresented || !m_tarvikData)
        return;
    m_readNoticePresented = true;
    const std::optional<platform::Error> notice = packageReadNotice(*m_tarvikData, displayName());
    if (!notice)
        return;
    // Once the window is on screen, as a sheet on it.
    std::weak_ptr<platform::Document> weakSelf = weak_from_this();
    // Presented on a later main-queue turn; a document closed meanwhile presents nothing.
    platform::MainQueue::async([weakSelf, notice] {
        if (auto self = weakSelf.lock())
            self->presentError(*notice);
    });
}

void TarvikDocument::postDocumentWindowControllerSetupNotification()
{
    QVariantMap info;
    // Without preferences or an id the notification is still posted, with empty user info.
    if (const auto preferences = documentPreferences())
        if (const std::optional<QString> id = preferences->documentID())
            info.insert(kTarvikDocumentWindowContollerDidFinishSetupNotificationDocumentIdKey, *id);
    platform::NotificationCenter::defaultCenter().post(kTarvikDocumentWindowContollerDidFinishSetupNotificationName,
                                                       this, info);
}

bool TarvikDocument::prepareSavePanel(platform::SavePanel& panel)
{
    panel.setExtensionHidden(false);
    return true;
}

QString TarvikDocument::frameAutosaveName(const QUrl& url, const QString& kind)
{
    // A URL ending in "Run.tarvik", with a query and a fragment, and the kind "main" gives
    // "…Run.tarvik/:main"; a URL already ending in '/' gets no second one.
    if (url.isEmpty())
        return {};
    QString base = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QLatin1Char(':') + kind;
}

void TarvikDocument::addWindowControllerOfKind(std::shared_ptr<platform::WindowController> controller,
                                               const QString& kind)
{
    // The kind is recorded before updateFrameName looks it up, and addWindowController runs last.
    m_frameKinds.insert(controller.get(), kind);
    updateFrameName(*controller);
    addWindowController(std::move(controller));
}

void TarvikDocument::removeWindowController(platform::WindowController* controller)
{
    // Entries are keyed by address, so this one is dropped before the controller leaves, and a
    // later controller at the same address does not inherit its kind.
    m_frameKinds.remove(controller);
    Document::removeWindowController(controller);
    // The date-groups refresh stops when the last window controller goes.
    if (windowControllers().empty() && m_tarvikData)
        m_tarvikData->stopRegularDateGroupsUpdates();
}

void TarvikDocument::updateWindowControllerFrameNames()
{
    for (const auto& controller : windowControllers())
        updateFrameName(*controller);
}

// Without a URL (or for a window of no kind) the window keeps what it has.
void TarvikDocument::updateFrameName(platform::WindowController& controller)
{
    const auto kind = m_frameKinds.constFind(&controller);
    if (kind == m_frameKinds.cend())
        return;
    const QString name = frameAutosaveName(fileURL(), *kind);
    // An empty name leaves the window's own name, and an equal one is not written again.
    if (!name.isEmpty() && controller.windowFrameAutosaveName() != name)
        controller.setWindowFrameAutosaveName(name);
}
