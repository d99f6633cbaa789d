// What the map's track manager follows (track settings, zone sets, shown activities, the map's
// own preferences, configuration switches) and how each change reaches the map.
#include "src/charts/TrackViewManagementController.h"

#include "framework/common/AppPreferences.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapView.h"
#include "src/charts/TrackViewManagementContexts.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/library/TarvikDocumentZone.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/model/Activity.h"

namespace {
// Each zone item is watched for these two keys, all under the one zone-item context.
constexpr const char* kTrackViewZoneItemKeys[] = {"maxValue", "color"};
// Pairs of key path and the context sent with its change. Adding and removing use the same pairs,
// so each removal matches its add.
constexpr const char* kTrackViewActivityKeys[][2] = {
    {"trackChangeCounter", kTrackViewControllerActivityTrackChangeCounterChangeContext},
    {"track", kTrackViewControllerActivityTrackChangeContext}};
// Map preference keys with their contexts, used alike by addObserversForMapPreferences and
// removeObserversFromMapPreferences.
constexpr const char* kTrackViewMapPreferenceKeys[][2] = {
    {"collapseSelectionMetricMarker", kTrackViewManagementControllerMapCollapseSelectionMetricMarkerChangeContext},
    {"mapProvider", kTrackViewManagementControllerMapProviderChangeContext},
    {"mapOverlayProvider", kTrackViewManagementControllerMapOverlayProviderChangeContext}};

} // namespace

// ---- the application, configuration switches and segments --------------------------------------

void TrackViewManagementController::startObserving()
{
    // The flag makes a second start do nothing, so neither preference observers nor notification
    // tokens are added twice.
    if (m_observingApplicationPreferences)
        return;
    m_observingApplicationPreferences = true;
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    preferences.addObserver(this, QStringLiteral("unitOptions"), platform::ObservingOptionNew,
                            kTrackViewControllerUnitOptionsChangeContext);
    // Each zoom option key gets its own observer, and all of them share one context.
    for (const char* key : kTrackViewControllerMapZoomOptionKeys)
        preferences.addObserver(this, QString::fromLatin1(key), platform::ObservingOptionNew,
                                kTrackViewControllerMapZoomOptionsChangeContext);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Notifications are followed only from this configuration and this segments object as sender.
    // When either is absent, its notifications are not followed. stopObserving drops these tokens
    // by clearing the list.
    if (m_variableConfiguration) {
        const void* sender = m_variableConfiguration.get();
        m_notificationTokens.push_back(
            center.observe(kTarvikDocumentVariableConfigurationWillSwitchConfigurationNotificationName, sender,
                           [this](const platform::Notification& note) { willSwitchConfiguration(note); }));
        m_notificationTokens.push_back(
            center.observe(kTarvikDocumentVariableConfigurationDidSwitchConfigurationNotificationName, sender,
                           [this](const platform::Notification& note) { didSwitchConfiguration(note); }));
    }
    if (m_segments) {
        const void* sender = m_segments.get();
        m_notificationTokens.push_back(center.observe(
            kTarvikSegmentAddedNotificationName, sender,
            [this](const platform::Notification& note) { segmentAddedNotification(note); }));
        m_notificationTokens.push_back(center.observe(
            kTarvikSegmentRemovedNotificationName, sender,
            [this](const platform::Notification& note) { segmentRemovedNotification(note); }));
    }
}

void TrackViewManagementController::stopObserving()
{
    // Tokens are cleared before the flag check, so they go even when preference observation was
    // never started.
    m_notificationTokens.clear();
    if (!m_observingApplicationPreferences)
        return;
    m_observingApplicationPreferences = false;
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    preferences.removeObserver(this, QStringLiteral("unitOptions"), kTrackViewControllerUnitOptionsChangeContext);
    for (const char* key : kTrackViewControllerMapZoomOptionKeys)
        preferences.removeObserver(this, QString::fromLatin1(key), kTrackViewControllerMapZoomOptionsChangeContext);
}

// ---- zones -------------------------------------------------------------------------------------

void TrackViewManagementController::addObserversForZone(TarvikDocumentZone& zone)
{
    // Adding and removing use the same keys and context, so they pair up.
    for (const char* key : kTrackViewZoneItemKeys)
        zone.addObserver(this, QString::fromLatin1(key), platform::ObservingOptionNew,
                         kTrackViewControllerZoneItemChangeContext);
}

void TrackViewManagementController::removeObserversForZone(TarvikDocumentZone& zone)
{
    for (const char* key : kTrackViewZoneItemKeys)
        zone.removeObserver(this, QString::fromLatin1(key), kTrackViewControllerZoneItemChangeContext);
}

void TrackViewManagementController::addObserversForZones(
    const platform::Ref<TarvikDocumentZonesPreferences>& zonesConfiguration)
{
    // Removing first means a repeated call, or a call with another configuration, replaces
    // observers instead of adding more. A null configuration leaves nothing observed.
    removeObserversFromZones(zonesConfiguration);
    if (!zonesConfiguration)
        return;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Null zone sets and null zone items are skipped. Each item is kept in m_observedZoneItems so
    // that removal can still reach it after the configuration changes.
    for (const auto& zones : zonesConfiguration->zones()) {
        if (!zones)
            continue;
        m_observedZones.append(zones);
        for (const auto& zone : zones->items()) {
            if (!zone)
                continue;
            m_observedZoneItems.append(zone);
            addObserversForZone(*zone);
        }
        // The will/did option-change notifications are followed per zone set, with that set as
        // sender.
        m_zonesNotificationTokens.push_back(
            center.observe(kTarvikDocumentZonesWillChangeZonesOptionsNotificationName, zones.get(),
                           [this](const platform::Notification& note) { zonesWillChangeZonesOptionNotification(note); }));
        m_zonesNotificationTokens.push_back(
            center.observe(kTarvikDocumentZonesDidChangeZonesOptionsNotificationName, zones.get(),
                           [this](const platform::Notification& note) { zonesDidChangeZonesOptionNotification(note); }));
    }
}

void TrackViewManagementController::removeObserversFromZones(const platform::Ref<TarvikDocumentZonesPreferences>&)
{
    // The argument is ignored; removal works from the lists filled by addObserversForZones.
    for (const auto& zone : m_observedZoneItems)
        removeObserversForZone(*zone);
    m_observedZoneItems.clear();
    m_observedZones.clear();
    m_zonesNotificationTokens.clear();
    // Clearing this ends any change in progress, since its did notification will no longer arrive.
    m_zonesOptionChangingInProgress = nullptr;
}

void TrackViewManagementController::zonesWillChangeZonesOptionNotification(const platform::Notification& notification)
{
    // The sender is held as the zone set in mid-change until the did notification clears it; only
    // one is held at a time.
    m_zonesOptionChangingInProgress = static_cast<const TarvikDocumentZones*>(notification.object);
}

void TrackViewManagementController::zonesDidChangeZonesOptionNotification(const platform::Notification&)
{
    m_zonesOptionChangingInProgress = nullptr;
}

// ---- track settings -------------------------------------------------------------------------------

void TrackViewManagementController::addObserversForTrackPreferences(const TrackPreferencesRef& preferences)
{
    // Earlier preferences are unobserved first, so switching preferences never leaves two sets
    // observed; a null argument ends with none observed.
    removeObserversFromTrackPreferences(m_observedTrackPreferences);
    if (!preferences)
        return;
    m_observedTrackPreferences = preferences;
// Each list entry gives a key path and its context suffix. The first list asks for new values
// only, and the second list also asks for old values.
#define TRACK_VIEW_OBSERVE(name, Name)                                                                                 \
    preferences->addObserver(this, QStringLiteral(#name), platform::ObservingOptionNew,                               \
                             kTrackViewController##Name##ChangeContext);
    TRACK_VIEW_OBSERVED_PREFERENCES(TRACK_VIEW_OBSERVE)
#undef TRACK_VIEW_OBSERVE
#define TRACK_VIEW_OBSERVE_WITH_OLD(name, Name)                                                                        \
    preferences->addObserver(this, QStringLiteral(#name), platform::ObservingOptionNew | platform::ObservingOptionOld, \
                             kTrackViewController##Name##ChangeContext);
    TRACK_VIEW_OBSERVED_PREFERENCES_WITH_OLD(TRACK_VIEW_OBSERVE_WITH_OLD)
#undef TRACK_VIEW_OBSERVE_WITH_OLD
    // Observed exactly while a configuration is pushed to the map: its overlay goes with it.
    applyStoredOverlayProvider();
}

void TrackViewManagementController::applyStoredOverlayProvider()
{
    const TrackPreferencesRef prefs = effectiveTrackPreferences();
    // Nothing is applied without effective preferences or a map view.
    if (!prefs || !m_mapView)
        return;
    QZMapPreferences& mapPrefs = *m_mapView->preferences();
    const qint64 index = prefs->mapOverlayProviderIndex();
    // kNoOverlay clears the map's overlay by passing index -1.
    if (index == TarvikDocumentTrackPreferences::kNoOverlay) {
        mapPrefs.setCurrentMapOverlayProviderByIndex(-1);
        return;
    }
    // Any other out-of-range index, such as 5 when the map has 3 providers, leaves the map's
    // current overlay unchanged.
    if (index < 0 || index >= qint64(mapPrefs.mapOverlayProviders().size()))
        return;
    mapPrefs.setCurrentMapOverlayProviderByIndex(qsizetype(index));
}

void TrackViewManagementController::removeObserversFromTrackPreferences(const TrackPreferencesRef&)
{
    // The stored preferences are taken out and cleared before removal, so a later call finds none
    // and returns. The argument is ignored.
    const TrackPreferencesRef observed = std::move(m_observedTrackPreferences);
    m_observedTrackPreferences = nullptr;
    if (!observed)
        return;
#define TRACK_VIEW_STOP_OBSERVING(name, Name)                                                                          \
    observed->removeObserver(this, QStringLiteral(#name), kTrackViewController##Name##ChangeContext);
    // Both lists are removed with the same macro, since removal takes no options.
    TRACK_VIEW_OBSERVED_PREFERENCES(TRACK_VIEW_STOP_OBSERVING)
    TRACK_VIEW_OBSERVED_PREFERENCES_WITH_OLD(TRACK_VIEW_STOP_OBSERVING)
#undef TRACK_VIEW_STOP_OBSERVING
}

// ---- activities ---------------------------------------------------------------------------------

void TrackViewManagementController::addObserversForActivity(const ActivityRef& activity)
{
    // An activity already in the token map is not observed again, so its key-value observers are
    // never doubled.
    if (!activity || m_activityNotificationTokens.count(activity.get()))
        return;
    for (const auto& key : kTrackViewActivityKeys)
        activity->addObserver(this, QString::fromLatin1(key[0]), platform::ObservingOptionNew, key[1]);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Tokens are kept per activity pointer, so that removeObserversForActivity can drop just this
    // activity's notifications.
    auto& tokens = m_activityNotificationTokens[activity.get()];
    tokens.push_back(center.observe(kTarvikDataActivityTrackChangeNotificationName, activity.get(),
                                    [this](const platform::Notification& note) { activityTrackChangeNotification(note); }));
    tokens.push_back(center.observe(kTarvikDataActivityTrackPointSelectionNotificationName, activity.get(),
                                    [this](const platform::Notification& note) {
                                        activityTrackPointSelectionNotification(note);
                                    }));
}

void TrackViewManagementController::removeObserversForActivity(const ActivityRef& activity)
{
    if (!activity)
        return;
    const auto found = m_activityNotificationTokens.find(activity.get());
    // Activities that were never added are left alone, so no key-value observer is removed without
    // a matching add.
    if (found == m_activityNotificationTokens.end())
        return;
    // Erasing the entry drops its notification tokens before the key-value observers are removed.
    m_activityNotificationTokens.erase(found);
    for (const auto& key : kTrackViewActivityKeys)
        activity->removeObserver(this, QString::fromLatin1(key[0]), key[1]);
}

// ---- the map view's preferences ---------------------------------------------------------------------

void TrackViewManagementController::addObserversForMapPreferences()
{
    // Earlier map preferences are released first; with no map view or no preferences, nothing is
    // observed afterwards.
    removeObserversFromMapPreferences();
    if (!m_mapView || !m_mapView->preferences())
        return;
    // A newly attached map shows the configuration's overlay too.
    applyStoredOverlayProvider();
    // The preferences object is held so that removal works on this same object even if the map
    // view changes later.
    m_observedMapPreferences = m_mapView->preferences();
    for (const auto& key : kTrackViewMapPreferenceKeys)
        m_observedMapPreferences->addObserver(this, QString::fromLatin1(key[0]), platform::ObservingOptionNew, key[1]);
}

void TrackViewManagementController::removeObserversFromMapPreferences()
{
    // Taken out and cleared first, so a second call finds nothing and returns.
    const auto observed = std::move(m_observedMapPreferences);
    m_observedMapPreferences = nullptr;
    if (!observed)
        return;
    for (const auto& key : kTrackViewMapPreferenceKeys)
        observed->removeObserver(this, QString::fromLatin1(key[0]), key[1]);
}

// ---- configuration switches ------------------------------------------------------------------------

void TrackViewManagementController::willSwitchConfiguration(const platform::Notification&) {}

void TrackViewManagementController::didSwitchConfiguration(const platform::Notification&)
{
    // After a switch, the displayed activities take the new configuration, and then markers are
    // rebuilt from it.
    setCurrentConfigurationForActivities(allDisplayedActivities());
    resetTrackMarkers();
    const TrackPreferencesRef preferences = effectiveTrackPreferences();
    if (!preferences)
        return;
    // Tracks are redecorated only for a nonzero decoration, but the map's decoration style is set
    // either way, 0 included.
    if (preferences->decoration() != 0)
        redecorateTracks();
    if (m_mapView)
        m_mapView->preferences()->setTrackDecorationStyle(preferences->decoration());
}
