/*
 * Declares the application preferences object and the constants it works with: observation
 * contexts, unit option bits and sidebar root node bits. Every stored setting comes from X-macro
 * lists applied here to declare a getter, a setter and a field, so that one list entry yields all
 * three. Bit flags are packed into integer settings and read with all-bits tests. Settings with
 * their own rules, derived values such as unit names and choice lists, and helpers that edit
 * stored lists complete the interface. Setters go through setAndNotify, whose notification drives
 * the write-back into the user defaults.
 */
#pragma once

#include "framework/common/AppPreferencesKeys.h"
#include "platform/graphics/Color.h"
#include "platform/core/Object.h"

#include <QByteArray>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <atomic>

namespace platform {
class PeerID;
class UserDefaults;
}

class LocalizedNameMap;

// Observation contexts of the write-back.
inline const QString kAppPreferencesIntegerPropertyChangeContext = QStringLiteral("kAppPreferencesIntegerPropertyChangeContext");
inline const QString kAppPreferencesBoolPropertyChangeContext = QStringLiteral("kAppPreferencesBoolPropertyChangeContext");
inline const QString kAppPreferencesObjectPropertyChangeContext = QStringLiteral("kAppPreferencesObjectPropertyChangeContext");
inline const QString kAppPreferencesSetPropertyChangeContext = QStringLiteral("kAppPreferencesSetPropertyChangeContext");
inline const QString kAppPreferencesColorPropertyChangeContext = QStringLiteral("kAppPreferencesColorPropertyChangeContext");
inline const QString kAppPreferencesMCPeerIDPropertyChangeContext = QStringLiteral("kAppPreferencesMCPeerIDPropertyChangeContext");

// Unit option bits of `unitOptions`: a quantity is metric when all bits of its flag are set.
enum UnitOptionFlag : qint64 {
    // Each flag is one bit, and bit value 1 is unused.
    UnitOptionDistance = 2,
    UnitOptionSpeed = 4,
    UnitOptionElevation = 8,
    UnitOptionTemperature = 16,
    UnitOptionWeight = 32,
    UnitOptionTimeIntervalDays = 64,
    UnitOptionBodySize = 128,
    UnitOptionSwimDistance = 256,
    UnitOptionCholesterol = 512,
    UnitOptionBloodSugar = 1024,
};
// The sum of every flag except UnitOptionTimeIntervalDays: 2046 - 64 = 1982. With these options
// isIncludedUnitFlag(64) is false, because 1982 & 64 = 0.
inline constexpr qint64 kMetricUnitOptions = 1982;

// Hidden root nodes of the activity and equipment sidebar trees.
enum GroupRootNodeFlag : qint32 {
    // Each flag is one distinct bit, the highest 32768, so all of them fit in qint32 masks.
    ActivityGroupRootNodeRegion = 1,
    ActivityGroupRootNodeLocation = 2,
    ActivityGroupRootNodeDate = 4,
    ActivityGroupRootNodeDistance = 8,
    ActivityGroupRootNodeDuration = 16,
    ActivityGroupRootNodeRating = 32,
    ActivityGroupRootNodeTag = 64,
    ActivityGroupRootNodeEquipment = 128,
    EquipmentGroupRootNodeMileage = 256,
    EquipmentGroupRootNodeRating = 512,
    EquipmentGroupRootNodeTag = 1024,
    EquipmentGroupRootNodeBrand = 2048,
    EquipmentGroupRootNodeUsage = 4096,
    ActivityGroupRootNodeRegionLocation = 8192,
    ActivityGroupRootNodeRegionRoute = 16384,
    ActivityGroupRootNodeEquipmentShowRetired = 32768,
};

// The registered defaults: every key that has one (unitOptions by the locale's measurement system).
QVariantMap AppPreferencesDefaultValues();

// The application-wide settings. Each stored setting is a property whose name is its
// user-defaults key; changes are written back at once by observing itself.
class AppPreferences : public platform::Object, private platform::KeyValueObserver {
    PLATFORM_KEY_TABLE
public:
    // The one instance over the standard user defaults, created on first use.
    static AppPreferences& sharedPreferences();

    // An instance over the given defaults (tests); registers the defaults there first.
    explicit AppPreferences(platform::UserDefaults& defaults);
    ~AppPreferences() override;

    // Both are idempotent; the constructor starts observing and the destructor stops it.
    void startObserving();
    void stopObserving();

// Each declare macro gives a getter named after the key and a setter named set plus the Setter
// argument, and every setter goes through setAndNotify with the key as its name.
#define TARVIK_DECLARE_BOOL(key, Setter, ...)                                               \
    bool key() const { return m_##key; }                                                  \
    void set##Setter(bool value) { setAndNotify(m_##key, value, QStringLiteral(#key)); }
#define TARVIK_DECLARE_INTEGER(key, Setter, ...)                                            \
    qint64 key() const { return m_##key; }                                                \
    void set##Setter(qint64 value) { setAndNotify(m_##key, value, QStringLiteral(#key)); }
#define TARVIK_DECLARE_UNSIGNED(key, Setter, ...)                                           \
    quint64 key() const { return m_##key; }                                               \
    void set##Setter(quint64 value) { setAndNotify(m_##key, value, QStringLiteral(#key)); }
#define TARVIK_DECLARE_INT32(key, Setter, ...)                                              \
    qint32 key() const { return m_##key; }                                                \
    void set##Setter(qint32 value) { setAndNotify(m_##key, value, QStringLiteral(#key)); }
#define TARVIK_DECLARE_STRING(key, Setter, ...)                                             \
    QString key() const { return m_##key; }                                               \
    void set##Setter(const QString& value) { setAndNotify(m_##key, value, QStringLiteral(#key)); }
#define TARVIK_DECLARE_STRING_ARRAY(key, Setter, ...)                                       \
    QStringList key() const { return m_##key; }                                           \
    void set##Setter(const QStringList& value) { setAndNotify(m_##key, value, QStringLiteral(#key)); }
#define TARVIK_DECLARE_ARRAY(key, Setter, ...)                                              \
    QVariantList key() const { return m_##key; }                                          \
    void set##Setter(const QVariantList& value) { setAndNotify(m_##key, value, QStringLiteral(#key)); }
#define TARVIK_DECLARE_DICTIONARY(key, Setter, ...)                                         \
    QVariantMap key() const { return m_##key; }                                           \
    void set##Setter(const QVariantMap& value) { setAndNotify(m_##key, value, QStringLiteral(#key)); }
#define TARVIK_DECLARE_DATA(key, Setter, ...)                                               \
    QByteArray key() const { return m_##key; }                                            \
    void set##Setter(const QByteArray& value) { setAndNotify(m_##key, value, QStringLiteral(#key)); }

    // The runtime lists get accessors and fields like the others but are neither loaded nor
    // observed.
    TARVIK_BOOL_PREFERENCES(TARVIK_DECLARE_BOOL)
    TARVIK_BOOL_PREFERENCES_WITHOUT_DEFAULT(TARVIK_DECLARE_BOOL)
    TARVIK_INTEGER_PREFERENCES(TARVIK_DECLARE_INTEGER)
    TARVIK_INTEGER_PREFERENCES_WITHOUT_DEFAULT(TARVIK_DECLARE_INTEGER)
    TARVIK_UNSIGNED_PREFERENCES(TARVIK_DECLARE_UNSIGNED)
    TARVIK_INT32_PREFERENCES(TARVIK_DECLARE_INT32)
    TARVIK_STRING_PREFERENCES(TARVIK_DECLARE_STRING)
    TARVIK_STRING_PREFERENCES_WITHOUT_DEFAULT(TARVIK_DECLARE_STRING)
    TARVIK_STRING_ARRAY_PREFERENCES(TARVIK_DECLARE_STRING_ARRAY)
    TARVIK_ARRAY_PREFERENCES(TARVIK_DECLARE_ARRAY)
    TARVIK_DICTIONARY_PREFERENCES(TARVIK_DECLARE_DICTIONARY)
    TARVIK_DATA_PREFERENCES(TARVIK_DECLARE_DATA)
    TARVIK_RUNTIME_BOOL_PREFERENCES(TARVIK_DECLARE_BOOL)
    TARVIK_RUNTIME_INTEGER_PREFERENCES(TARVIK_DECLARE_INTEGER)

    // Settings with their own rules.
    bool preferGarminFITDataDuringSync() const { return true; }
    qint64 maximumNumberOfActivitiesInChartAndTrack() const { return m_maximumNumberOfActivitiesInChartAndTrack; }
    // Values below 1 are ignored.
    void setMaximumNumberOfActivitiesInChartAndTrack(qint64 value);
    // Read at creation; changes are never stored.
    double bikeWheelDiameter() const { return m_bikeWheelDiameter; }
    void setBikeWheelDiameter(double value) { setAndNotify(m_bikeWheelDiameter, value, QStringLiteral("bikeWheelDiameter")); }
    // load does not read it and it is not observed, so it starts at 0 and changes are not stored.
    qint32 mapTrackHighlightFocusMode() const { return m_mapTrackHighlightFocusMode; }
    void setMapTrackHighlightFocusMode(qint32 value) { setAndNotify(m_mapTrackHighlightFocusMode, value, QStringLiteral("mapTrackHighlightFocusMode")); }
    // Stored by the phone-sync service operations below, not by observation.
    QStringList knownIPhoneSyncServices() const { return m_knownIPhoneSyncServices; }
    QStringList disallowedIPhoneSyncServices() const { return m_disallowedIPhoneSyncServices; }
    // Background of the visual-effect views; stored as an archived colour, and stored data that
    // does not decode reads as no colour.
    platform::Color effectViewBackgroundColor() const { return m_effectViewBackgroundColor; }
    void setEffectViewBackgroundColor(const platform::Color& color);
    // This computer's phone-sync identity; stored archived, and damaged data reads as none.
    std::shared_ptr<platform::PeerID> multipeerConnectionPeerID() const { return m_multipeerConnectionPeerID; }
    void setMultipeerConnectionPeerID(std::shared_ptr<platform::PeerID> peerID);

    // Unit options; these getters (and the unit names) may be called from any thread,
    // as background work makes default settings in the user's units.
    qint64 unitOptions() const { return m_unitOptions; }
    void setUnitOptions(qint64 value) { setAndNotify(m_unitOptions, value, QStringLiteral("unitOptions")); }
    // Every bit of flag must be set: with options 6, flag 2 gives true and flag 8 gives false.
    bool isIncludedUnitFlag(qint64 flag) const { return (m_unitOptions & flag) == flag; }
    // Changes unitOptions only when the result differs.
    void setUnitOptionFlag(qint64 flag, bool value);
    bool metricUnitsForDistance() const { return isIncludedUnitFlag(UnitOptionDistance); }
    bool metricUnitsForSpeed() const { return isIncludedUnitFlag(UnitOptionSpeed); }
    bool metricUnitsForElevation() const { return isIncludedUnitFlag(UnitOptionElevation); }
    bool metricUnitsForTemperature() const { return isIncludedUnitFlag(UnitOptionTemperature); }
    bool metricUnitsForWeight() const { return isIncludedUnitFlag(UnitOptionWeight); }
    bool dhmsUnitsForTimeIntervals() const { return isIncludedUnitFlag(UnitOptionTimeIntervalDays); }
    bool metricUnitsForBodySize() const { return isIncludedUnitFlag(UnitOptionBodySize); }
    bool metricUnitsForSwimDistance() const { return isIncludedUnitFlag(UnitOptionSwimDistance); }
    bool metricUnitsForCholesterol() const { return isIncludedUnitFlag(UnitOptionCholesterol); }
    bool metricUnitsForBloodSugar() const { return isIncludedUnitFlag(UnitOptionBloodSugar); }
    void setMetricUnitsForDistance(bool value);
    void setMetricUnitsForSpeed(bool value);
    void setMetricUnitsForElevation(bool value);
    void setMetricUnitsForTemperature(bool value);
    void setMetricUnitsForWeight(bool value);
    void setDhmsUnitsForTimeIntervals(bool value);
    void setMetricUnitsForBodySize(bool value);
    void setMetricUnitsForSwimDistance(bool value);
    void setMetricUnitsForCholesterol(bool value);
    void setMetricUnitsForBloodSugar(bool value);

    QString distanceUnitName() const;
    QString smallDistanceUnitName() const;
    QString swimDistanceUnitName() const;
    QString nauticalDistanceUnitName() const;
    QString speedUnitName() const;
    QString nauticalSpeedUnitName() const;
    QString paceUnitName() const;
    QString swimPaceUnitName() const;
    QString shortPaceUnitName() const;
    QString temperatureUnitName() const;
    QString weightUnitName() const;
    QString timeIntervalUnitName() const;
    QString bodySizeUnitName() const;
    QString cholesterolUnitName() const;
    QString bloodSugarUnitName() const;

    // Choice lists, built once at creation.
    const QList<platform::Ref<LocalizedNameMap>>& weatherDescriptions() const { return m_weatherDescriptions; }
    const QList<QList<platform::Ref<LocalizedNameMap>>>& weatherCarouselData() const { return m_weatherCarouselData; }
    const QList<platform::Ref<LocalizedNameMap>>& windDirections() const { return m_windDirections; }
    const QStringList& moodDescriptions() const { return m_moodDescriptions; }
    const QStringList& constitutionDescriptions() const { return m_constitutionDescriptions; }
    const QStringList& intensityDescriptions() const { return m_intensityDescriptions; }
    const QStringList& equipmentDescriptions() const { return m_equipmentDescriptions; }
    const QStringList& maintenanceCheckTypeNames() const { return m_maintenanceCheckTypeNames; }
    const QList<qint64>& activityJoinThresholds() const { return m_activityJoinThresholds; }
    const QList<platform::Ref<LocalizedNameMap>>& IPhoneSyncLimits() const { return m_iPhoneSyncLimits; }
    const QList<platform::Ref<LocalizedNameMap>>& cloudSyncLimits() const { return m_cloudSyncLimits; }
    const QList<platform::Ref<LocalizedNameMap>>& metabolismCalculationMethods() const { return m_metabolismCalculationMethods; }
    const QList<platform::Ref<LocalizedNameMap>>& metabolismActivityLevels() const { return m_metabolismActivityLevels; }
    const QList<platform::Ref<LocalizedNameMap>>& socialPostingImageSizeDescriptions() const { return m_socialPostingImageSizeDescriptions; }
    // Names of the sound files in the desktop's sound folders, built on first request.
    const QStringList& systemSoundNames() const;

    // Valid indices run from 0 to maxActivityJoinThresholdIndex; an empty list makes the maximum
    // -1.
    static qint64 minActivityJoinThresholdIndex() { return 0; }
    qint64 maxActivityJoinThresholdIndex() const { return m_activityJoinThresholds.size() - 1; }
    qint64 activityJoinThresholdSeconds() const;
    qint64 numberOfDaysToShareWithIPhoneSync() const;
    qint64 numberOfDaysToDownloadFromCloudSync() const;
    // The three tests split metabolismCalculationIndex into 0, 1 and 2; any other value makes all
    // three false.
    bool metabolicCalculationUseCunningham() const { return m_metabolismCalculationIndex == 0; }
    bool metabolicCalculationUseMifflinStJeor() const { return m_metabolismCalculationIndex == 1; }
    bool metabolicCalculationUseHarrisBenedict() const { return m_metabolismCalculationIndex == 2; }
    double metabolismActivityLevelFactor() const;
    QSizeF socialPostingImageSizeWithIndex(qint64 index) const;
    // Both sizes go through socialPostingImageSizeWithIndex with their own stored index.
    QSizeF socialPostingChartImageSize() const { return socialPostingImageSizeWithIndex(m_socialPostingChartImageSizeIndex); }
    QSizeF socialPostingMapImageSize() const { return socialPostingImageSizeWithIndex(m_socialPostingMapImageSizeIndex); }
    static QString normalizedDescriptionOf(const QString& text, const QList<platform::Ref<LocalizedNameMap>>& list);
    QString normalizedWeatherConditionFor(const QString& text) const { return normalizedDescriptionOf(text, m_weatherDescriptions); }
    QString normalizedWeatherWindDirectionFor(const QString& text) const { return normalizedDescriptionOf(text, m_windDirections); }

    static QList<platform::Ref<LocalizedNameMap>> prefixableWeatherDescriptionsWithPrefix(const QString& prefix, qint64 tag);
    static QList<platform::Ref<LocalizedNameMap>> prefixableWeatherDescriptionsWithName(const QString& name);
    static QList<QList<platform::Ref<LocalizedNameMap>>> prefixableWeatherDescriptionsPresorted();

    // Hidden root nodes of the sidebar trees.
    bool isHiddenActivityGroupRootNode(qint32 flag) const { return (m_activityGroupsHiddenRootNodes & flag) == flag; }
    bool isHiddenEquipmentGroupRootNode(qint32 flag) const { return (m_equipmentGroupsHiddenRootNodes & flag) == flag; }
    void setActivityGroupRootNode(qint32 flag, bool hidden);
    void setEquipmentGroupRootNode(qint32 flag, bool hidden);
// Each entry ties a key to one flag of one tree, so it reads and writes a single bit of that
// tree's mask.
#define TARVIK_DECLARE_HIDDEN_ROOT_NODE(key, Setter, Tree, flag)                  \
    bool key() const { return isHidden##Tree##GroupRootNode(flag); }            \
    void set##Setter(bool hidden) { set##Tree##GroupRootNode(flag, hidden); }
    TARVIK_HIDDEN_ROOT_NODE_PREFERENCES(TARVIK_DECLARE_HIDDEN_ROOT_NODE)
#undef TARVIK_DECLARE_HIDDEN_ROOT_NODE
    bool equipmentGroupsHiddenRootNodesEquipmentUsage() const { return equipmentGroupsHiddenRootNodesUsage(); }

    // Athlete log panes.
    bool isCollapsedAthleteLogPane(const QString& title) const { return m_collapsedAthleteLogPanes.contains(title); }
    void setAthleteLogPaneWithTitle(const QString& title, bool collapsed);

    // Last selected activity per document.
    void setLastSelectedActivityId(const QString& activityId, const QString& documentId);
    QString LastSelectedActivityIdForDocumentId(const QString& documentId) const;

    // Sync folders chosen by the user, remembered by their location.
    void addSecurityScopedSyncItemURL(const QUrl& url);
    QUrl securityScopedSyncItemURLForURL(const QUrl& url) const;
    QList<QUrl> securityScopedSyncItemURLsForURLs(const QList<QUrl>& urls) const;

    // Phone-sync services met before or refused.
    void addKnownIPhoneSyncService(const QString& name);
    void removeKnownIPhoneSyncService(const QString& name);
    void addDisallowedIPhoneSyncService(const QString& name);
    void forgetSyncPreferences();

    // Panes and new-user form of the phone app.
    static QVariantList addToIOSVisibleViewPane(const QVariant& pane, const QVariantList& panes);
    static QVariantList removeFromIOSVisibleViewPane(const QVariant& pane, const QVariantList& panes);
    void addIOSVisibleActivityViewPane(const QVariant& pane);
    void removeIOSVisibleActivityViewPane(const QVariant& pane);
    void addIOSVisibleAthleteViewPane(const QVariant& pane);
    void removeIOSVisibleAthleteViewPane(const QVariant& pane);
    // m_iOSNewUserFormSkipped counts skips: 0 shows the form without a warning, 1 shows it with
    // the skip warning, and 2 or more hides it.
    bool shouldDisplayNewUserForm() const { return m_iOSNewUserFormSkipped < 2; }
    bool shouldDisplayNewUserSkipWarning() const { return m_iOSNewUserFormSkipped > 0; }
    // Goes through its setter, so observers are notified of the new count.
    void didSkipIOSNewUserForm() { setIOSNewUserFormSkipped(m_iOSNewUserFormSkipped + 1); }

    // Suunto Moveslink settings file.
    static QString suuntoMovesCountSettingsPath();
    // Available exactly when a non-empty settings path is found.
    static bool suuntoMovesCountAvailable() { return !suuntoMovesCountSettingsPath().isEmpty(); }
    // True when the settings file asks the Moveslink software to remove its temporary files;
    // with `apply` the request is switched off. A failed write gives false.
    static bool checkOrSetupSuuntoMovesCountApp(bool apply);
    static bool checkOrSetupSuuntoMovesCountApp(bool apply, const QString& settingsPath);

private:
    static void addUnitKeys(platform::KeyTableBuilder<AppPreferences>& builder);
    static void addChoiceListKeys(platform::KeyTableBuilder<AppPreferences>& builder);
    static void addHiddenRootNodeKeys(platform::KeyTableBuilder<AppPreferences>& builder);
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void load();
    void buildChoiceLists();
    void setHiddenRootNode(qint32& field, const QString& key, qint32 flag, bool hidden);
    void storeServiceList(const QStringList& list, const QString& key);
    QList<std::pair<QString, const QString*>> observedKeys() const;

    // Referenced, not owned: the UserDefaults passed in must outlive this object.
    platform::UserDefaults& m_defaults;
    // Guards startObserving and stopObserving against double calls.
    bool m_observing = false;

// Fields start at false, 0 or empty; load overwrites those of the loaded lists, while the runtime
// ones keep these values until they are set.
#define TARVIK_FIELD_BOOL(key, ...) bool m_##key = false;
#define TARVIK_FIELD_INTEGER(key, ...) qint64 m_##key = 0;
#define TARVIK_FIELD_UNSIGNED(key, ...) quint64 m_##key = 0;
#define TARVIK_FIELD_INT32(key, ...) qint32 m_##key = 0;
#define TARVIK_FIELD_STRING(key, ...) QString m_##key;
#define TARVIK_FIELD_STRING_ARRAY(key, ...) QStringList m_##key;
#define TARVIK_FIELD_ARRAY(key, ...) QVariantList m_##key;
#define TARVIK_FIELD_DICTIONARY(key, ...) QVariantMap m_##key;
#define TARVIK_FIELD_DATA(key, ...) QByteArray m_##key;
    TARVIK_BOOL_PREFERENCES(TARVIK_FIELD_BOOL)
    TARVIK_BOOL_PREFERENCES_WITHOUT_DEFAULT(TARVIK_FIELD_BOOL)
    TARVIK_INTEGER_PREFERENCES(TARVIK_FIELD_INTEGER)
    TARVIK_INTEGER_PREFERENCES_WITHOUT_DEFAULT(TARVIK_FIELD_INTEGER)
    TARVIK_UNSIGNED_PREFERENCES(TARVIK_FIELD_UNSIGNED)
    TARVIK_INT32_PREFERENCES(TARVIK_FIELD_INT32)
    TARVIK_STRING_PREFERENCES(TARVIK_FIELD_STRING)
    TARVIK_STRING_PREFERENCES_WITHOUT_DEFAULT(TARVIK_FIELD_STRING)
    TARVIK_STRING_ARRAY_PREFERENCES(TARVIK_FIELD_STRING_ARRAY)
    TARVIK_ARRAY_PREFERENCES(TARVIK_FIELD_ARRAY)
    TARVIK_DICTIONARY_PREFERENCES(TARVIK_FIELD_DICTIONARY)
    TARVIK_DATA_PREFERENCES(TARVIK_FIELD_DATA)
    TARVIK_RUNTIME_BOOL_PREFERENCES(TARVIK_FIELD_BOOL)
    TARVIK_RUNTIME_INTEGER_PREFERENCES(TARVIK_FIELD_INTEGER)

    std::atomic<qint64> m_unitOptions = 0;
    // Overwritten by load; 4 matches the registered default.
    qint64 m_maximumNumberOfActivitiesInChartAndTrack = 4;
    // 0.0 only until load reads the stored or default diameter.
    double m_bikeWheelDiameter = 0.0;
    qint32 m_mapTrackHighlightFocusMode = 0;
    QStringList m_knownIPhoneSyncServices;
    QStringList m_disallowedIPhoneSyncServices;
    platform::Color m_effectViewBackgroundColor;
    std::shared_ptr<platform::PeerID> m_multipeerConnectionPeerID;

    // Choice lists are filled once by buildChoiceLists in the constructor, after load.
    QList<platform::Ref<LocalizedNameMap>> m_weatherDescriptions;
    QList<QList<platform::Ref<LocalizedNameMap>>> m_weatherCarouselData;
    QList<platform::Ref<LocalizedNameMap>> m_windDirections;
    QStringList m_moodDescriptions;
    QStringList m_constitutionDescriptions;
    QStringList m_intensityDescriptions;
    QStringList m_equipmentDescriptions;
    QStringList m_maintenanceCheckTypeNames;
    // Its size sets maxActivityJoinThresholdIndex.
    QList<qint64> m_activityJoinThresholds;
    QList<platform::Ref<LocalizedNameMap>> m_iPhoneSyncLimits;
    QList<platform::Ref<LocalizedNameMap>> m_cloudSyncLimits;
    QList<platform::Ref<LocalizedNameMap>> m_metabolismCalculationMethods;
    QList<platform::Ref<LocalizedNameMap>> m_metabolismActivityLevels;
    QList<QSizeF> m_socialPostingImageSizes;
    QList<platform::Ref<LocalizedNameMap>> m_socialPostingImageSizeDescriptions;
    // Empty until the first systemSoundNames call fills it; mutable so that the const getter can
    // cache the list.
    mutable std::optional<QStringList> m_systemSoundNames;
};
