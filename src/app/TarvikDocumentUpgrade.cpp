// A document of an older type: only the upgrade window until the user starts the conversion,
// which runs as one operation on the shared queue; then the main window, and no file, so the
// first save writes a new package of the current type.

#include "src/app/TarvikDocument.h"

#include "src/app/TarvikDocumentController.h"
#include "src/app/TarvikDocumentUpgradeWindowController.h"
#include "src/core/data/TarvikData.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/UndoManager.h"

#include <exception>

namespace {

bool upgradePreference(const char* key)
{
    return AppPreferences::sharedPreferences().valueForKey(QString::fromLatin1(key)).toBool();
}

} // namespace

void TarvikDocument::makeWindowControllers()
{
    if (!m_documentNeedsUpgrade) {
        makeTarvikWindowController();
        return;
    }
    auto controller = std::make_shared<TarvikDocumentUpgradeWindowController>(m_tarvikData, fileType());
    controller->setShouldCloseDocument(true);
    controller->setShouldCascadeWindows(false);
    m_upgradeWindowController = controller;
    addWindowController(controller);
}

unsigned TarvikDocument::upgradeOptionsFromPreferences()
{
    unsigned options = 0;
    if (upgradePreference("recalculateActivitiesDuringUpgrade"))
        options |= 1;
    if (upgradePreference("updateTrainingThresholds"))
        options |= 2;
    if (upgradePreference("recalculateRegionDuringUpgrade"))
        options |= 4;
    return options;
}

void TarvikDocument::startUpgrade()
{
    if (!m_upgradeWindowController || m_upgradeRunning)
        return;
    m_upgradeRunning = true;
    if (platform::UndoManager* undo = undoManager())
        undo->disableUndoRegistration();
    QVariantMap info;
    info.insert(kTarvikDocumentUpgradeInfoFromVersionKey, m_currentDocumentDataVersion);
    info.insert(kTarvikDocumentUpgradeInfoOptionsKey, upgradeOptionsFromPreferences());
    // The document stays alive until its upgrade is complete.
    std::shared_ptr<platform::Document> keep = shared_from_this();
    platform::sharedOperationQueue().addOperationWithBlock([keep, info] {
        auto* document = static_cast<TarvikDocument*>(keep.get());
        document->upgradeInBackgroundWithInfo(info);
        platform::MainQueue::async([keep] { static_cast<TarvikDocument*>(keep.get())->upgradeComplete(); });
    });
}

void TarvikDocument::upgradeInBackgroundWithInfo(const QVariantMap& info)
{
    const int version = info.value(kTarvikDocumentUpgradeInfoFromVersionKey).toInt();
    const auto options = static_cast<quint32>(info.value(kTarvikDocumentUpgradeInfoOptionsKey).toLongLong());
    // The upgrade has no failure path of its own: whatever the conversion does, it completes.
    try {
        if (m_tarvikData)
            m_tarvikData->upgradeDataFromPreviousVersion(version, int(options));
    } catch (const std::exception& failure) {
        platform::logLine(QStringLiteral("Document upgrade from version %1 failed: %2").arg(version).arg(QString::fromUtf8(failure.what())));
    } catch (...) {
        platform::logLine(QStringLiteral("Document upgrade from version %1 failed").arg(version));
    }
}

void TarvikDocument::upgradeComplete()
{
    std::shared_ptr<TarvikDocumentUpgradeWindowController> upgrade = std::move(m_upgradeWindowController);
    if (upgrade)
        upgrade->setShouldCloseDocument(false);
    makeTarvikWindowController();
    if (upgrade) {
        removeWindowController(upgrade.get());
        // Released once the current event is done: it may be the sender of what runs now.
        platform::MainQueue::async([upgrade] {});
    }
    setFileURL(QUrl());
    showWindows();
    if (platform::UndoManager* undo = undoManager())
        undo->enableUndoRegistration();
    m_upgradeRunning = false;
    m_upgradeDone = true;
    // Without a file the platform does not note it; the phone-sync engine may take it now.
    if (auto* controller = dynamic_cast<TarvikDocumentController*>(&platform::DocumentController::shared()))
        controller->noteNewRecentDocument(this);
}

void TarvikDocument::cancelUpgrade()
{
    if (m_upgradeRunning)
        return;
    m_upgradeWindowController.reset();
    close();
}

bool TarvikDocument::upgradePendingOrRunning() const
{
    return m_documentNeedsUpgrade && !m_upgradeDone;
}
