// The sync manager's service set-up: one access controller per online-service kind, made with
// this build's client credentials (never the document's, never logged), the download limits of
// the application preferences, the download state and the authorisation that the document keeps.
#include "src/app/TarvikSyncItemServiceConfiguration.h"
#include "src/app/TarvikSyncManager.h"

#include "framework/common/AppPreferences.h"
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
#include "src/core/data/TarvikDataAuxiliaryProperties.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

#include <algorithm>

using Credential = QZServiceCredential;

namespace {

QString credentialValue(Credential credential)
{
    // An empty value counts as a missing credential in syncItemServiceIsConfigured.
    return QZServiceConfiguration::credential(credential);
}

// What each service's controller cannot work without (its requiredCredentials).
QList<Credential> requiredCredentialsOfType(int type)
{
    // Garmin Connect and any unknown kind fall to the default case and need nothing. Fitbit needs
    // only its client ID here, though its controller is also given the secret.
    switch (type) {
    case TarvikSyncItemTypeSuuntoMovescount: return {Credential::MovescountAppKey};
    case TarvikSyncItemTypeStrava: return {Credential::StravaClientId, Credential::StravaClientSecret};
    case TarvikSyncItemTypeRunKeeper: return {Credential::RunKeeperClientId, Credential::RunKeeperClientSecret};
    case TarvikSyncItemTypeMapMyFitness: return {Credential::MapMyFitnessClientId, Credential::MapMyFitnessClientSecret};
    case TarvikSyncItemTypeWithings: return {Credential::WithingsClientId, Credential::WithingsClientSecret};
    case TarvikSyncItemTypeFitbit: return {Credential::FitbitClientId};
    case TarvikSyncItemTypeSuuntoApp:
        return {Credential::SuuntoAppClientId, Credential::SuuntoAppClientSecret, Credential::SuuntoSubscriptionKey};
    case TarvikSyncItemTypePolar: return {Credential::PolarClientId, Credential::PolarClientSecret};
    default: return {};
    }
}

} // namespace

QVariantMap variantMapOfInfo(const CodedDictionary& info)
{
    // Each entry keeps its key, and its value goes through toVariant; an empty dictionary gives an
    // empty map.
    QVariantMap map;
    for (auto it = info.begin(); it != info.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return map;
}

bool syncItemServiceIsConfigured(int type)
{
    // True when every required credential is non-empty. An empty list is true, so Garmin Connect
    // and unknown kinds always count as configured. Strava with an ID but an empty secret gives
    // false.
    const QList<Credential> required = requiredCredentialsOfType(type);
    return std::none_of(required.begin(), required.end(),
                        [](Credential credential) { return credentialValue(credential).isEmpty(); });
}

// Runs after each controller is constructed and applies the steps that all service kinds share.
void TarvikSyncManager::configureServiceController(QZCloudAccessController& controller, int type,
                                                   bool withoutStoredAuthorization,
                                                   const std::optional<platform::CodedValue>& downloadState)
{
    // Garmin Connect signs in without a sheet of its own.
    if (type != TarvikSyncItemTypeGarminConnect)
        controller.setSheetHost(m_hostWindow);
    // With no download state given, the controller keeps whatever state it has.
    if (downloadState)
        controller.setDownloadState(*downloadState);
    // Stored authorization is skipped when the caller asks for that or there are no sync
    // preferences; infoForType may also return nothing.
    const TarvikDocumentSyncPreferences::Info info =
        withoutStoredAuthorization || !m_syncPreferences ? std::nullopt : m_syncPreferences->infoForType(type);
    // Without info, a null QVariant is set, so any earlier authorization on the controller is
    // cleared.
    controller.setAuthorizationInfo(info ? QVariant(variantMapOfInfo(*info)) : QVariant());
    // The resync flag is applied last, from the manager's current flags.
    setResyncEverythingCloudSyncFlag(controller);
}

namespace {

qint64 cloudDownloadLimitOf(AppPreferences* preferences)
{
    // Falls back to the shared application preferences when the manager holds none.
    return preferences ? preferences->cloudDownloadLimit() : AppPreferences::sharedPreferences().cloudDownloadLimit();
}

qint64 cloudSyncDaysOf(AppPreferences* preferences)
{
    return preferences ? preferences->numberOfDaysToDownloadFromCloudSync()
                       : AppPreferences::sharedPreferences().numberOfDaysToDownloadFromCloudSync();
}

} // namespace

// The services log in through the browser; their controllers listen for its return on a
// loopback address of their own, so no callback page is passed here.
std::unique_ptr<QZGarminConnectAccessController> TarvikSyncManager::setupGarminConnectController(bool withoutStoredAuthorization)
{
    // Garmin Connect takes only the limit and day count, with no client credentials.
    auto controller = std::make_unique<QZGarminConnectAccessController>(cloudDownloadLimitOf(m_appPreferences),
                                                                        cloudSyncDaysOf(m_appPreferences));
    configureServiceController(*controller, TarvikSyncItemTypeGarminConnect, withoutStoredAuthorization,
                               m_data ? std::optional(m_data->auxiliaryProperties()->garminConnectDownloadState()) : std::nullopt);
    return controller;
}

std::unique_ptr<QZSuuntoMovescountAccessController> TarvikSyncManager::setupSuuntoMovescountController(bool withoutStoredAuthorization)
{
    // Movescount needs only the app key.
    auto controller = std::make_unique<QZSuuntoMovescountAccessController>(
        credentialValue(Credential::MovescountAppKey), cloudDownloadLimitOf(m_appPreferences),
        cloudSyncDaysOf(m_appPreferences), this);
    configureServiceController(*controller, TarvikSyncItemTypeSuuntoMovescount, withoutStoredAuthorization,
                               m_data ? std::optional(m_data->auxiliaryProperties()->suuntoMovescountDownloadState()) : std::nullopt);
    return controller;
}

std::unique_ptr<QZStravaAccessController> TarvikSyncManager::setupStravaController(bool withoutStoredAuthorization)
{
    // The argument order differs between controllers: Strava takes ID, limit, days, then secret,
    // while MapMyFitness takes limit and days before ID and secret.
    auto controller = std::make_unique<QZStravaAccessController>(
        credentialValue(Credential::StravaClientId), cloudDownloadLimitOf(m_appPreferences), cloudSyncDaysOf(m_appPreferences),
        credentialValue(Credential::StravaClientSecret), this);
    configureServiceController(*controller, TarvikSyncItemTypeStrava, withoutStoredAuthorization,
                               m_data ? std::optional(m_data->auxiliaryProperties()->stravaDownloadState()) : std::nullopt);
    return controller;
}

std::unique_ptr<QZRunKeeperAccessController> TarvikSyncManager::setupRunKeeperController(bool withoutStoredAuthorization)
{
    auto controller = std::make_unique<QZRunKeeperAccessController>(
        credentialValue(Credential::RunKeeperClientId), cloudDownloadLimitOf(m_appPreferences),
        cloudSyncDaysOf(m_appPreferences), credentialValue(Credential::RunKeeperClientSecret), this);
    configureServiceController(*controller, TarvikSyncItemTypeRunKeeper, withoutStoredAuthorization,
                               m_data ? std::optional(m_data->auxiliaryProperties()->runKeeperDownloadState()) : std::nullopt);
    return controller;
}

std::unique_ptr<QZMapMyFitnessAccessController> TarvikSyncManager::setupMapMyFitnessController(bool withoutStoredAuthorization)
{
    auto controller = std::make_unique<QZMapMyFitnessAccessController>(
        cloudDownloadLimitOf(m_appPreferences), cloudSyncDaysOf(m_appPreferences),
        credentialValue(Credential::MapMyFitnessClientId), credentialValue(Credential::MapMyFitnessClientSecret), this);
    configureServiceController(*controller, TarvikSyncItemTypeMapMyFitness, withoutStoredAuthorization,
                               m_data ? std::optional(m_data->auxiliaryProperties()->mapMyFitnessDownloadState()) : std::nullopt);
    return controller;
}

std::unique_ptr<QZWithingsAccessController> TarvikSyncManager::setupWithingsController(bool withoutStoredAuthorization)
{
    auto controller = std::make_unique<QZWithingsAccessController>(
        credentialValue(Credential::WithingsClientId), cloudDownloadLimitOf(m_appPreferences),
        cloudSyncDaysOf(m_appPreferences), credentialValue(Credential::WithingsClientSecret), this);
    // Withings is given no saved download state, so it starts from its own.
    configureServiceController(*controller, TarvikSyncItemTypeWithings, withoutStoredAuthorization, std::nullopt);
    return controller;
}

std::unique_ptr<QZFitbitAccessController> TarvikSyncManager::setupFitbitController(bool withoutStoredAuthorization)
{
    auto controller = std::make_unique<QZFitbitAccessController>(
        credentialValue(Credential::FitbitClientId), cloudDownloadLimitOf(m_appPreferences), cloudSyncDaysOf(m_appPreferences),
        credentialValue(Credential::FitbitClientSecret), this);
    // Fitbit, like Withings, gets no saved download state.
    configureServiceController(*controller, TarvikSyncItemTypeFitbit, withoutStoredAuthorization, std::nullopt);
    return controller;
}

std::unique_ptr<QZSuuntoAppAccessController> TarvikSyncManager::setupSuuntoAppController(bool withoutStoredAuthorization)
{
    auto controller = std::make_unique<QZSuuntoAppAccessController>(
        credentialValue(Credential::SuuntoAppClientId), cloudDownloadLimitOf(m_appPreferences),
        cloudSyncDaysOf(m_appPreferences), credentialValue(Credential::SuuntoAppClientSecret), this);
    // Suunto's subscription key is checked in requiredCredentialsOfType but is not passed to this
    // controller.
    configureServiceController(*controller, TarvikSyncItemTypeSuuntoApp, withoutStoredAuthorization,
                               m_data ? std::optional(m_data->auxiliaryProperties()->suuntoAppDownloadState()) : std::nullopt);
    return controller;
}

std::unique_ptr<QZPolarAccessController> TarvikSyncManager::setupPolarController(bool withoutStoredAuthorization)
{
    // Polar also gets the document's ID; it is empty when there are no preferences or no ID.
    const QString documentId = m_preferences ? m_preferences->documentID().value_or(QString()) : QString();
    auto controller = std::make_unique<QZPolarAccessController>(
        credentialValue(Credential::PolarClientId), cloudDownloadLimitOf(m_appPreferences), cloudSyncDaysOf(m_appPreferences),
        credentialValue(Credential::PolarClientSecret), this, QString(), documentId);
    configureServiceController(*controller, TarvikSyncItemTypePolar, withoutStoredAuthorization,
                               m_data ? std::optional(m_data->auxiliaryProperties()->polarDownloadState()) : std::nullopt);
    return controller;
}

std::unique_ptr<QZCloudAccessController> TarvikSyncManager::setupServiceControllerForType(int type,
                                                                                          bool withoutStoredAuthorization)
{
    switch (type) {
    case TarvikSyncItemTypeGarminConnect: return setupGarminConnectController(withoutStoredAuthorization);
    case TarvikSyncItemTypeSuuntoMovescount: return setupSuuntoMovescountController(withoutStoredAuthorization);
    case TarvikSyncItemTypeStrava: return setupStravaController(withoutStoredAuthorization);
    case TarvikSyncItemTypeRunKeeper: return setupRunKeeperController(withoutStoredAuthorization);
    case TarvikSyncItemTypeMapMyFitness: return setupMapMyFitnessController(withoutStoredAuthorization);
    case TarvikSyncItemTypeWithings: return setupWithingsController(withoutStoredAuthorization);
    case TarvikSyncItemTypeFitbit: return setupFitbitController(withoutStoredAuthorization);
    case TarvikSyncItemTypeSuuntoApp: return setupSuuntoAppController(withoutStoredAuthorization);
    case TarvikSyncItemTypePolar: return setupPolarController(withoutStoredAuthorization);
    // An unknown kind gives nullptr, which makeCurrentCloudControllerForItem treats as failure.
    default: return nullptr;
    }
}

void TarvikSyncManager::setResyncEverythingCloudSyncFlag(QZCloudAccessController& controller)
{
    // A full resync is requested only when it was asked for and the run syncs a single item;
    // otherwise the flag is cleared.
    controller.setResyncEverything(m_resyncEverything && m_isSingleItemSync);
}

QZCloudAccessController* TarvikSyncManager::makeCurrentCloudControllerForItem(const TarvikSyncItem::Ref& item)
{
    // Refuses while a controller is still current; it logs and returns nullptr, leaving that
    // controller in place.
    if (m_currentCloudAccessController) {
        // A programming error: the callers refuse such a start before they get here.
        platform::logLine(QStringLiteral("currentCloudAccessController must be nil when calling %1")
                              .arg(QStringLiteral("makeCurrentCloudControllerForItem:")));
        return nullptr;
    }
    std::unique_ptr<QZCloudAccessController> made;
    // A null item gives no controller and ends in the failure path below.
    if (item) {
        // A set factory replaces the built-in setup, so its controller skips
        // configureServiceController, though the resync flag is still applied below.
        if (m_cloudControllerFactory)
            made = m_cloudControllerFactory(item);
        else
            made = setupServiceControllerForType(item->type(), false);
    }
    if (!made) {
        // On failure the current controller is cleared, which is already null here because of the
        // first check.
        setCurrentCloudAccessController(nullptr);
        return nullptr;
    }
    // The item is attached unless the factory already attached an object, so
    // syncItemOfCloudAccessController can find it.
    if (!made->representedObject())
        made->setRepresentedObject(item);
    setResyncEverythingCloudSyncFlag(*made);
    // The unique_ptr becomes the shared owner held in m_currentCloudAccessController.
    setCurrentCloudAccessController(std::move(made));
    return m_currentCloudAccessController.get();
}

void TarvikSyncManager::setCurrentCloudAccessController(std::shared_ptr<QZCloudAccessController> controller)
{
    // Setting the same controller again does nothing, so its delegate stays in place.
    if (controller == m_currentCloudAccessController)
        return;
    // A callback of the old controller may still be on the stack; nothing of it reaches the
    // manager any more.
    if (m_currentCloudAccessController) {
        m_currentCloudAccessController->setDelegate(nullptr);
        // The last reference moves into an empty main-queue task, so the old controller is
        // destroyed when that task runs, not inside the current call.
        platform::MainQueue::async([released = std::move(m_currentCloudAccessController)] {});
    }
    m_currentCloudAccessController = std::move(controller);
}
