// The sync manager's authorisation of online services: the start from the sync sheet, the
// login sheet of the services that take a name, and the controllers' callbacks. Every
// authorisation is stored through the document's sync preferences, which keep it in the
// secret store; nothing of it is logged.
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikSyncItemServiceConfiguration.h"
#include "src/app/TarvikSyncManager.h"

#include "framework/services/QZFitbitAccessController.h"
#include "framework/services/QZGarminConnectAccessController.h"
#include "framework/services/QZMapMyFitnessAccessController.h"
#include "framework/services/QZPolarAccessController.h"
#include "framework/services/QZRunKeeperAccessController.h"
#include "framework/services/QZServiceConfiguration.h"
#include "framework/services/QZStravaAccessController.h"
#include "framework/services/QZSuuntoAppAccessController.h"
#include "framework/services/QZSuuntoMovescountAccessController.h"
#include "framework/services/QZWithingsAccessController.h"

#include "platform/archive/CodedValueVariant.h"
#include "platform/core/Beep.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace {

// The stored form of a controller's authorisation; none for anything but a dictionary.
std::optional<CodedDictionary> storedInfoOfAuthorization(const QVariant& authorization)
{
    if (authorization.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = authorization.toMap();
    CodedDictionary info;
    // Each value is converted on its own with platform::codedValueFromVariant and the keys are
    // kept unchanged, so a map of two entries gives a dictionary of two entries.
    for (auto it = map.begin(); it != map.end(); ++it)
        info.insert(it.key(), platform::codedValueFromVariant(it.value()));
    return info;
}

// The kind whose authorisation a finished login stores, by the controller's class.
int finishedAuthorizationType(QZAuthorizationAccessController& controller)
{
    // The controller's dynamic class decides the kind, and any other class gives -1, which the
    // caller treats as nothing to store. Garmin Connect has no entry here because its info is
    // stored when its login sheet ends.
    if (dynamic_cast<QZRunKeeperAccessController*>(&controller))
        return TarvikSyncItemTypeRunKeeper;
    if (dynamic_cast<QZMapMyFitnessAccessController*>(&controller))
        return TarvikSyncItemTypeMapMyFitness;
    if (dynamic_cast<QZSuuntoMovescountAccessController*>(&controller))
        return TarvikSyncItemTypeSuuntoMovescount;
    if (dynamic_cast<QZStravaAccessController*>(&controller))
        return TarvikSyncItemTypeStrava;
    if (dynamic_cast<QZWithingsAccessController*>(&controller))
        return TarvikSyncItemTypeWithings;
    if (dynamic_cast<QZFitbitAccessController*>(&controller))
        return TarvikSyncItemTypeFitbit;
    if (dynamic_cast<QZSuuntoAppAccessController*>(&controller))
        return TarvikSyncItemTypeSuuntoApp;
    if (dynamic_cast<QZPolarAccessController*>(&controller))
        return TarvikSyncItemTypePolar;
    return -1;
}

// The services whose tokens are refreshed and must be kept as they change.
int refreshedAuthorizationType(QZAuthorizationAccessController& controller)
{
    // Only these four kinds keep refreshed tokens; a refresh reported by any other controller maps
    // to -1 and is ignored by the caller.
    if (dynamic_cast<QZWithingsAccessController*>(&controller))
        return TarvikSyncItemTypeWithings;
    if (dynamic_cast<QZStravaAccessController*>(&controller))
        return TarvikSyncItemTypeStrava;
    if (dynamic_cast<QZSuuntoAppAccessController*>(&controller))
        return TarvikSyncItemTypeSuuntoApp;
    if (dynamic_cast<QZPolarAccessController*>(&controller))
        return TarvikSyncItemTypePolar;
    return -1;
}

// The service's display name, used only in the log lines below.
QString controllerClassName(QZAuthorizationAccessController& controller)
{
    return controller.serviceDisplayName();
}

bool isServiceType(int type)
{
    // Counts every kind from Garmin Connect to Polar as a service, except the user folder.
    return type >= TarvikSyncItemTypeGarminConnect && type <= TarvikSyncItemTypePolar
           && type != TarvikSyncItemTypeUserFolder;
}

} // namespace

bool TarvikSyncManager::isAuthorizingService() const
{
    // A login sheet counts on its own. Without one, the flag must be set and a controller must be
    // current, so a controller that is current only for a download does not count.
    return m_cloudLoginSheetController || (m_authorizingService && m_currentCloudAccessController);
}

bool TarvikSyncManager::refuseWhileAuthorizing() const
{
    if (!isAuthorizingService())
        return false;
    // Logs and beeps here, so a caller only has to return when this answers true.
    platform::logLine(QStringLiteral("A service authorisation is under way; no sync is started"));
    platform::beep();
    return true;
}

void TarvikSyncManager::startAuthorizationForItem(const TarvikSyncItem::Ref& item)
{
    if (!item)
        return;
    const int type = item->type();
    // A user-folder item is set up by choosing a folder, not by any authorisation.
    if (type == TarvikSyncItemTypeUserFolder) {
        selectUserFolderForItem(item);
        return;
    }
    if (type == TarvikSyncItemTypeLocalDevice) {
        platform::logLine(QStringLiteral("This should never be called, there is no authorization/setup for local sync"));
        return;
    }
    // Beeps and does nothing when the kind has no service, when syncItemServiceIsConfigured
    // refuses it, while a run is open, or while another authorisation is running.
    if (!isServiceType(type) || !syncItemServiceIsConfigured(type) || m_runOpen || isAuthorizingService()) {
        platform::beep();
        return;
    }
    QZCloudAccessController* controller = makeCurrentCloudControllerForItem(item);
    // No controller was made for the item, so the sheet goes back to its table.
    if (!controller) {
        endServiceAuthorization();
        return;
    }
    // Set before starting because the start can end at once (the login sheet ends immediately
    // without a host window), and endServiceAuthorization then clears the flag; if it were set
    // afterwards, it would stay true.
    m_authorizingService = true;
    // Garmin Connect and Suunto Movescount collect a name in the login sheet; every other service
    // starts its own authorisation.
    if (type == TarvikSyncItemTypeGarminConnect || type == TarvikSyncItemTypeSuuntoMovescount)
        startAuthorizationUsingLoginSheetForController(m_currentCloudAccessController);
    else
        controller->startAuthorizationIfConfigured();
}

void TarvikSyncManager::startAuthorizationUsingLoginSheetForController(
    const std::shared_ptr<QZCloudAccessController>& controller)
{
    // Only one login sheet exists at a time, and a second request is ignored.
    if (m_cloudLoginSheetController || !controller)
        return;
    if (dynamic_cast<QZGarminConnectAccessController*>(controller.get())) {
        // Garmin Connect asks for a name and a password, while Suunto Movescount asks only for an
        // e-mail.
        m_cloudLoginSheetController = std::make_shared<CloudLoginSheetController>(
            m_document, controller, kQZGarminConnectAccessInfoNameKey, kQZGarminConnectAccessInfoPasswordKey,
            platform::localized(QStringLiteral("CLOUD:LABEL:GC:NAME")),
            platform::localized(QStringLiteral("CLOUD:LABEL:GC:PASSWORD")), false);
    } else if (dynamic_cast<QZSuuntoMovescountAccessController*>(controller.get())) {
        m_cloudLoginSheetController = std::make_shared<CloudLoginSheetController>(
            m_document, controller, kTarvikWindowControllerSuuntMovescountEmailKey, std::nullopt,
            platform::localized(QStringLiteral("CLOUD:LABEL:SM:EMAIL")), std::nullopt, false);
    } else {
        return;
    }
    m_cloudLoginSheetController->setDelegate(this);
    // Nowhere to show it: the login ends as cancelled rather than waiting for good.
    if (!m_hostWindow || m_suppressUI) {
        cloudLoginSheetControllerDidEndWithAuthorizationInfo(*m_cloudLoginSheetController, std::nullopt);
        return;
    }
    // The entered info or the cancel arrives in
    // cloudLoginSheetControllerDidEndWithAuthorizationInfo.
    m_cloudLoginSheetController->displaySheetForWindow(m_hostWindow);
}

void TarvikSyncManager::cloudLoginSheetControllerDidEndWithAuthorizationInfo(CloudLoginSheetController& sheet,
                                                                             const std::optional<QVariantMap>& info)
{
    // An end from a sheet that is not the current one, such as one that has already ended, is
    // ignored.
    if (&sheet != m_cloudLoginSheetController.get())
        return;
    // Released after the sheet's own call has returned.
    platform::MainQueue::async([released = std::move(m_cloudLoginSheetController)] {});
    QZCloudAccessController* controller = m_currentCloudAccessController.get();
    // No info means the login was cancelled, and it falls through to ending the authorisation.
    if (info && controller) {
        if (auto* movescount = dynamic_cast<QZSuuntoMovescountAccessController*>(controller)) {
            // The service's own login continues in the callbacks.
            movescount->setUserEmail(info->value(kTarvikWindowControllerSuuntMovescountEmailKey).toString());
            movescount->startAuthorizationIfConfigured();
            // Returns without ending the authorisation, so the flag stays set until the
            // controller's finish or cancel callback ends it.
            return;
        }
        if (dynamic_cast<QZGarminConnectAccessController*>(controller)) {
            // Checked at the next download only.
            controller->setAuthorizationInfo(*info);
            // Stored at once, so a wrong password appears only when a later download fails.
            if (m_syncPreferences)
                m_syncPreferences->setInfoForType(storedInfoOfAuthorization(*info), TarvikSyncItemTypeGarminConnect);
        }
    }
    endServiceAuthorization();
}

void TarvikSyncManager::authorizationAccessControllerDidFinishAuthorization(QZAuthorizationAccessController& controller)
{
    platform::logLine(QStringLiteral("Authorized %1").arg(controllerClassName(controller)));
    const int type = finishedAuthorizationType(controller);
    // The info is stored for any controller of a known kind, even one that is not current, but the
    // authorisation ends only for the current one.
    if (type >= 0 && m_syncPreferences)
        m_syncPreferences->setInfoForType(storedInfoOfAuthorization(controller.authorizationInfo()), type);
    if (isAuthorizationOfCurrentController(controller))
        endServiceAuthorization();
}

void TarvikSyncManager::authorizationAccessControllerDidUpdateAuthorization(QZAuthorizationAccessController& controller,
                                                                           bool success)
{
    // A failed refresh leaves the stored info unchanged.
    if (!success)
        return;
    const int type = refreshedAuthorizationType(controller);
    if (type < 0)
        return;
    const std::optional<CodedDictionary> info = storedInfoOfAuthorization(controller.authorizationInfo());
    // Info that is not a map is not stored.
    if (!info)
        return;
    // Read here, where the refresh happened; stored on the main thread, whatever runs meanwhile.
    platform::MainQueue::async([preferences = m_syncPreferences, info, type] {
        if (preferences)
            preferences->setInfoForType(info, type);
    });
}

void TarvikSyncManager::authorizationAccessControllerDidCancelAuthorization(QZAuthorizationAccessController& controller)
{
    // Logs with the service's display name only, never with its credentials.
    platform::logLine(QStringLiteral("Authorization canceled %1").arg(controllerClassName(controller)));
    // A refused download ends as a download does; only an authorisation returns to the table.
    if (isAuthorizationOfCurrentController(controller))
        endServiceAuthorization();
}

bool TarvikSyncManager::isAuthorizationOfCurrentController(const QZAuthorizationAccessController& controller) const
{
    // Matches by address, and only while the flag is set, so the callbacks of a controller that is
    // only downloading are never taken for an authorisation.
    return m_authorizingService && &controller == m_currentCloudAccessController.get();
}

void TarvikSyncManager::endServiceAuthorization()
{
    // The flag is cleared first, so isAuthorizingService already answers false while the
    // controller is let go and the table is shown.
    m_authorizingService = false;
    setCurrentCloudAccessController(nullptr);
    showSyncManagerTable();
}
