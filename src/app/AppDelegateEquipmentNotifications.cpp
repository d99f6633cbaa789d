/*
 * Opens the document's equipment item when a reminder is clicked, and keeps the request for later
 * when that document is not open. observeEquipmentNotifications, called at the end of launching,
 * makes this delegate the user notification center's delegate and subscribes to document window
 * setup. A click that fails stores one equipment id per document id; each later setup notice for
 * that document retries and drops the entry once it succeeds.
 */
#include "src/app/AppDelegate.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentController.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikDocumentPreferences.h"

// Reminders name their document by its id: the click finds the open document with that id, or
// keeps the request until that document's main window reports that it is ready.

void AppDelegate::observeEquipmentNotifications()
{
    // Starting over drops requests kept from an earlier call.
    m_pendingEquipmentNotifications.clear();
    m_windowSetupObservation = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDocumentWindowContollerDidFinishSetupNotificationName, nullptr,
        [this](const platform::Notification& notification) { documentWindowControllerDidFinishSetup(notification); });
    // The destructor clears this again only while the center still points here.
    platform::UserNotificationCenter::defaultUserNotificationCenter().setDelegate(this);
}

void AppDelegate::didActivateNotification(platform::UserNotificationCenter& center,
                                          const platform::UserNotification& notification)
{
    // The delivered reminder is removed even when its ids turn out to be missing.
    center.removeDeliveredNotification(notification.identifier);
    const QString documentId = notification.userInfo.value(kTarvikEquipmentUserNotificationDocumentIdKey).toString();
    const QString equipmentId = notification.userInfo.value(kTarvikEquipmentUserNotificationEquipmentIdKey).toString();
    if (documentId.isEmpty() || equipmentId.isEmpty())
        return;
    // The key is the document id, so a second unshown click for the same document replaces the
    // first one's equipment id.
    if (!attemptToShowEquipmentWithId(equipmentId, documentId))
        m_pendingEquipmentNotifications.insert(documentId, equipmentId);
}

bool AppDelegate::attemptToShowEquipmentWithId(const QString& equipmentId, const QString& documentId)
{
    if (!m_documentController)
        return false;
    // Documents that are not TarvikDocuments, or that have no preferences, are skipped; the first
    // one whose id matches is used.
    for (const auto& candidate : m_documentController->documents()) {
        auto* document = dynamic_cast<TarvikDocument*>(candidate.get());
        const auto preferences = document ? document->documentPreferences() : nullptr;
        if (!preferences || preferences->documentID() != documentId)
            continue;
        // A set presenter replaces the document's own display, but the match still counts as
        // shown.
        if (m_presentEquipment)
            m_presentEquipment(*document, equipmentId);
        else
            document->displayEquipmentWithId(equipmentId);
        return true;
    }
    return false;
}

void AppDelegate::documentWindowControllerDidFinishSetup(const platform::Notification& notification)
{
    const QString documentId =
        notification.userInfo.value(kTarvikDocumentWindowContollerDidFinishSetupNotificationDocumentIdKey).toString();
    const auto pending = m_pendingEquipmentNotifications.constFind(documentId);
    // Setups of documents without a kept request are ignored.
    if (documentId.isEmpty() || pending == m_pendingEquipmentNotifications.constEnd())
        return;
    // The request is dropped only on success; otherwise it waits for that document's next setup
    // notice.
    if (attemptToShowEquipmentWithId(*pending, documentId))
        m_pendingEquipmentNotifications.remove(documentId);
}
