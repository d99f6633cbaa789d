#pragma once

#include "src/core/data/PackageReadReport.h"
#include "src/core/data/TarvikDataAuxiliaryProperties.h"
#include "src/core/data/TarvikDataDateGroupsUpdateHelper.h"
#include "src/core/data/TarvikSelectionChoices.h"
#include "src/core/calc/TarvikBackgroundTaskTarget.h"
#include "src/core/library/ActivityGroupNode.h"
#include "src/core/model/Activity.h"

#include "platform/archive/Coding.h"
#include "platform/core/Error.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Object.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <optional>

class ActivityGroups;
class TarvikActivityTypes;
class TarvikAthlete;
class TarvikDocumentPreferences;
class TarvikEquipment;
class TarvikEvents;
class TarvikBackgroundProcessor;
class TarvikDataZonesDistributionIndex;
class TarvikSegments;
class Equipment;
class TarvikActivityType;
class TarvikWeatherLookup;
namespace platform { class Predicate; }

// Kinds of the undo records of additions and removals; their texts equal their names.
inline const QString kTarvikDataUndoActivityAddedContext = QStringLiteral("kTarvikDataUndoActivityAddedContext");
inline const QString kTarvikDataUndoActivityRemovedContext = QStringLiteral("kTarvikDataUndoActivityRemovedContext");
inline const QString kTarvikDataUndoActivityAddedNoStateChangeContext =
    QStringLiteral("kTarvikDataUndoActivityAddedNoStateChangeContext");
inline const QString kTarvikDataUndoActivityRemovedNoStateChangeContext =
    QStringLiteral("kTarvikDataUndoActivityRemovedNoStateChangeContext");

// Posted with the data as object after a user-visible change of an activity property.
inline const QString kTarvikDataDidChangeActivityPropertyNotificationName =
    QStringLiteral("kTarvikDataDidChangeActivityPropertyNotificationName");
inline const QString kTarvikDataDidChangeActivityPropertyNotificationActivityKey =
    QStringLiteral("kTarvikDataDidChangeActivityPropertyNotificationActivityKey");
inline const QString kTarvikDataDidChangeActivityPropertyNotificationKeyPathKey =
    QStringLiteral("kTarvikDataDidChangeActivityPropertyNotificationKeyPathKey");

// Posted with the data as object after an import's activities got their groups.
inline const QString kTarvikDataDidFinishUpdatingActivityGroupsNotificationName =
    QStringLiteral("kTarvikDataDidFinishUpdatingActivityGroupsNotificationName");

// Posted on the converting thread with the data as object before each activity of an upgrade.
inline const QString kTarvikDataUpgradeStepNotificationName = QStringLiteral("kTarvikDataUpgradeStepNotificationName");
inline const QString kTarvikDataUpgradeProgressStepKey = QStringLiteral("kTarvikDataUpgradeProgressStepKey");
inline const QString kTarvikDataUpgradeProgressTotalStepsKey = QStringLiteral("kTarvikDataUpgradeProgressTotalStepsKey");

// The option bits of an upgrade, from the application's preferences.
enum TarvikDataUpgradeOption : int {
    TarvikDataUpgradeRecalculateActivities = 1,
    TarvikDataUpgradeUpdateTrainingThresholds = 2,
    TarvikDataUpgradeRecalculateRegion = 4,
};

// The root key of the document data in the package's "core" archive.
inline const QString kTarvikDataCoreArchiveKey = QStringLiteral("core");

// Progress of reading a package (object none) and of building the tree to save (object the
// data), posted on the reading or saving thread.
inline const QString kTarvikDataActivityDocumentLoadingProgressNotificationName =
    QStringLiteral("kTarvikDataActivityDocumentLoadingProgressNotificationName");
inline const QString kTarvikDataActivityDocumentSavingProgressNotificationName =
    QStringLiteral("kTarvikDataActivityDocumentSavingProgressNotificationName");
inline const QString kTarvikDataActivityDocumentLoadingProgressURLKeyName =
    QStringLiteral("kTarvikDataActivityDocumentLoadingProgressURLKeyName");
inline const QString kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName =
    QStringLiteral("kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName");
inline const QString kTarvikDataActivityDocumentLoadingProgressCounterKeyName =
    QStringLiteral("kTarvikDataActivityDocumentLoadingProgressCounterKeyName");

// The data of one open document: its activities with their indexes and undo, the athlete,
// equipment, activity types, events, groups and preferences, the per-service download state
// and the bookkeeping of deleted and latest-imported activities. Every change of an activity,
// its weather, the athlete and the id sets reaches it by observation and becomes an undo
// record and a dirty mark. Main thread only, except an import data set (makeForImport),
// which never observes and serves one import thread. Lives in a std::shared_ptr.
class TarvikData : public platform::Object,
                   public platform::Coding,
                   public ActivityDocument,
                   public platform::KeyValueObserver {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikData>;
    using ActivityRef = platform::Ref<Activity>;
    using ActivityList = QList<ActivityRef>;
    using IdSet = QSet<QString>;

    // ---- creation ----
    // A new, empty document, observing.
    static Ref makeNew();
    // The light data set of an import run: no preferences (usePreferences gives them),
    // segments, zones index, choices, removed ids, track loader or download state; not observing.
    // With a type store it uses that one and builds no store of built-in types.
    static Ref makeForImport(platform::Ref<TarvikActivityTypes> activityTypes = nullptr);
    // Lighter still, for the reading of one file of a run, whose activities move on to the run's
    // data set: no activity groups either.
    static Ref makeForReading(platform::Ref<TarvikActivityTypes> activityTypes);
    // The "core" archive of a package (activities and the other parts come from the package
    // reader, which then finalises), or a legacy single-file archive (finalised here). Always
    // read with checked classes; nil with `error` set when the archive is damaged or holds a
    // value of another class.
    static Ref dataFromCoreArchive(const QByteArray& archive, platform::Error* error = nullptr);
    static Ref dataFromLegacyArchive(const QByteArray& archive, const QString& rootKey,
                                     platform::Error* error = nullptr);
    ~TarvikData() override;

    void usePreferences(platform::Ref<TarvikDocumentPreferences> preferences);
    // An import data set's activity types (a copy of the document's, which its calculations
    // and type assignment read).
    void useActivityTypes(platform::Ref<TarvikActivityTypes> activityTypes);

    // ---- state ----
    bool isDirty() const;
    void setIsDirty(bool dirty);
    bool observingData() const { return m_observingData; }
    bool undoDisabled() const { return m_undoDisabled; }
    void setUndoDisabled(bool disabled) { m_undoDisabled = disabled; }
    bool automaticallySettingLocationsOrRoute() const { return m_automaticallySettingLocationsOrRoute; }
    bool postProgressNotifications() const { return m_postProgressNotifications; }
    void setPostProgressNotifications(bool post) { m_postProgressNotifications = post; }
    bool clearLatestImportActivityIdsWithFirstNewActivity() const
    {
        return m_clearLatestImportActivityIdsWithFirstNewActivity;
    }
    void setClearLatestImportActivityIdsWithFirstNewActivity(bool clear)
    {
        m_clearLatestImportActivityIdsWithFirstNewActivity = clear;
    }

    // ---- accessors ----
    const ActivityList& activities() const { return m_activities; }
    QHash<QString, ActivityRef> activityIndex() const { return m_activityIndex; }
    const QHash<QString, QStringList>& activityByTypeIndex() const { return m_activityByTypeIndex; }
    const platform::Ref<ActivityGroups>& activityGroups() const { return m_activityGroups; }
    const platform::Ref<TarvikAthlete>& athleteRef() const { return m_athlete; }
    const platform::Ref<TarvikEquipment>& equipmentStore() const { return m_equipment; }
    const platform::Ref<TarvikActivityTypes>& activityTypeStore() const { return m_activityTypes; }
    const platform::Ref<TarvikEvents>& events() const { return m_events; }
    const platform::Ref<TarvikSegments>& segments() const { return m_segments; }
    const std::shared_ptr<TarvikDataZonesDistributionIndex>& zonesDistributionIndex() const
    {
        return m_zonesDistributionIndex;
    }
    // The document's serial background work, made on first request.
    TarvikBackgroundProcessor& backgroundProcessor();
    const platform::Ref<TarvikDocumentPreferences>& preferencesRef() const { return m_preferences; }
    TarvikSelectionChoices* selectionChoices() const { return m_selectionChoices.get(); }
    const TarvikDataAuxiliaryProperties::Ref& auxiliaryProperties() const { return m_auxiliaryProperties; }
    const std::optional<IdSet>& removedActivityIds() const { return m_removedActivityIds; }
    void setRemovedActivityIds(std::optional<IdSet> ids) { m_removedActivityIds = std::move(ids); }
    const platform::FileWrapperRef& rootFileWrapper() const { return m_rootFileWrapper; }
    const platform::FileWrapperRef& activityTracksWrapper() const { return m_activityTracksWrapper; }
    const platform::FileWrapperRef& activitySummariesWrapper() const { return m_activitySummariesWrapper; }
    // The package tree last read or written (the package reader and writer set it).
    void setPackageWrappers(platform::FileWrapperRef root, platform::FileWrapperRef tracks,
                            platform::FileWrapperRef summaries);

#define TARVIK_DATA_ID_SET_ACCESSORS(key, Key)                                                                 \
    const std::optional<IdSet>& key() const { return m_##key; }                                                \
    void set##Key(std::optional<IdSet> ids) { setAndNotify(m_##key, std::move(ids), QStringLiteral(#key)); }
    TARVIK_DATA_ID_SET_ACCESSORS(deletedActivityImportHashes, DeletedActivityImportHashes)
    TARVIK_DATA_ID_SET_ACCESSORS(deletedActivityIdsGlobal, DeletedActivityIdsGlobal)
    TARVIK_DATA_ID_SET_ACCESSORS(deletedActivityIdsLocal, DeletedActivityIdsLocal)
    TARVIK_DATA_ID_SET_ACCESSORS(latestImportActivityIds, LatestImportActivityIds)
    TARVIK_DATA_ID_SET_ACCESSORS(latestImportActivityTypeIds, LatestImportActivityTypeIds)
#undef TARVIK_DATA_ID_SET_ACCESSORS

    // The lazy track loader its activities use. Until the document's own loader exists,
    // whoever builds the data hands one in.
    void setTrackCoordinator(std::shared_ptr<ActivityTrackLoader> coordinator);

    // ---- the document package ----
    // A finished data set read from a package tree; nil when "core" cannot be read (no error
    // set) or the package is incomplete (error 259).
    static Ref tarvikDataWithFileWrapper(const platform::FileWrapperRef& root, const std::optional<QUrl>& documentURL,
                                         bool postProgressNotifications, bool decodeSecurely,
                                         platform::Error* error = nullptr);
    // Reads every part but "core" into this data.
    bool decodeObjectsFromFileWrapper(const platform::FileWrapperRef& root, const std::optional<QUrl>& documentURL,
                                      bool decodeSecurely, platform::Error* error = nullptr);
    // The package tree to write: new and dirty files replaced, removed activities pruned.
    platform::FileWrapperRef documentFileWrapper(bool invalidateFirst, bool postProgressNotifications);
    bool nextSaveOperationWillBeSubstantial() const;
    qsizetype numberOfActivitiesWithChangedWrappers() const;
    void willBeginSaveOperation() {}
    void didCompleteSaveOperationSuccessfully(bool success);
    void invalidateFileWrappers();
    bool updateRootFileWrapperFromURL(const QUrl& url, platform::Error* error = nullptr);
    bool hasFileWrapper() const { return m_rootFileWrapper != nullptr; }
    platform::FileWrapperRef preferencesFileWrapper() const;
    platform::FileWrapperRef orderedActivityIdsFileWrapper() const;
    platform::FileWrapperRef trackWrapperForUniqueId(const QString& uniqueId) const;
    platform::FileWrapperRef summaryWrapperForUniqueId(const QString& uniqueId) const;
    ActivityRef decodeActivityFromFileWrappersForId(const QString& uniqueId, bool decodeSecurely) const;
    void postLoadingProgressNotificationWithURL(const std::optional<QUrl>& url, qint64 counter, qint64 total) const;
    void postSavingProgressNotificationWithCounter(qint64 counter, qint64 total) const;
    // [c0, c1, c2] or [c0, c1, c2, id]; an id of fewer than three characters is a programming error.
    static QStringList activityDetailWrapperPathForUniqueId(const QString& uniqueId, bool includingId);
    static platform::FileWrapperRef makeIndexDetailWrapperInRootWrapper(const platform::FileWrapperRef& folder,
                                                                        const QString& uniqueId);
    static std::optional<QList<platform::FileWrapperRef>> detailsWrappersWithRoot(const platform::FileWrapperRef& folder,
                                                                                 const QString& uniqueId);
    static platform::FileWrapperRef detailsWrapperWithRoot(const platform::FileWrapperRef& folder, const QString& uniqueId);
    bool makeActivityDetailWrappers();
    void removeActivityDetailWrappersForUniqueId(const QString& uniqueId, bool* removedTrack, bool* removedSummary);
    void loadTrackOfRestorableRemovedActivity(const QString& id);
    ActivityList decodeActivitiesFromFilewappersForIds(const QStringList& ids, qint64 numberOfAdditionalLoadingSteps,
                                                       qint64 numberOfCompletedLoadingSteps,
                                                       const std::optional<QUrl>& documentURL, bool decodeSecurely) const;
    static std::optional<QStringList> reconstructActivityIdsFromSummariesInWrapper(const platform::FileWrapperRef& folder);
    // The ids of the summary files filed where their id puts them ("c0/c1/c2/id") that are not in `listed`.
    static QStringList unlistedActivityIdsInSummaries(const platform::FileWrapperRef& folder, const QStringList& listed);
    // What the last package read did without or put right.
    const PackageReadReport& packageReadReport() const { return m_packageReadReport; }
    // Whether an id read from a package can name package files: three characters or more,
    // no "/" or NUL, not "." or "..".
    static bool isUsableActivityId(const QString& uniqueId);

    // ---- ActivityDocument ----
    ActivityTrackLoader* trackCoordinator() override { return m_trackCoordinator.get(); }
    const ActivityEquipmentStore* equipment() const override;
    TarvikAthlete* athlete() const override { return m_athlete.get(); }
    TarvikDocumentPreferences* preferences() const override { return m_preferences.get(); }
    bool isLatestImportActivityId(const QString& uniqueId) const override;
    const ActivityTypeDirectory* activityTypes() const override;
    std::optional<QString> activityTypeIdForIdOrName(const QString& idOrName) const override;
    std::optional<QString> defaultActivityTypeId() const override;
    // The intensity assignment of the activity's type; 0 when its id names no type.
    int intensityAssignmentForActivity(const Activity& activity) const override;
    std::shared_ptr<Activity> activityWithId(const QString& uniqueId) const override;

    // ---- collection: the observable to-many key "activities" ----
    qsizetype countOfActivities() const { return m_activities.size(); }
    ActivityRef objectInActivitiesAtIndex(qsizetype index) const { return m_activities.value(index); }
    void insertActivitiesAtIndexes(const ActivityList& activities, const platform::IndexSet& indexes);
    void removeActivitiesAtIndexes(const platform::IndexSet& indexes);
    void replaceObjectInActivitiesAtIndex(qsizetype index, const ActivityRef& activity);

    // ---- indexes ----
    void addActivityToActivityByTypeIndex(const Activity& activity, const std::optional<QString>& typeId);
    void addActivityToActivityByTypeIndex(const Activity& activity);
    void removeActivityFromActivityByTypeIndex(const Activity& activity, const std::optional<QString>& typeId);
    void removeActivityFromActivityByTypeIndex(const Activity& activity);
    void changeActivityTypeIdInIndexForActivity(const Activity& activity, const std::optional<QString>& fromId,
                                                const std::optional<QString>& toId);
    std::optional<QStringList> activitiesWithType(const QString& typeId) const;
    // Import hash → activity; none when no activity has a hash.
    std::optional<QHash<QString, ActivityRef>> activityImportHashIndex() const;

    // ---- undo ----
    platform::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(platform::UndoManager* undoManager);
    static QVariantMap makeUndoDictionaryForObject(const platform::ObjectRef& object, const QString& keyPath,
                                                   const QVariant& value);
    void registerUndoForKeyPath(const QString& keyPath, const platform::ObjectRef& object, const QVariant& oldValue);
    void registerUndoForActivity(const ActivityRef& activity, const QString& kind);
    void executeUndo(const QVariantMap& record);

    // ---- adding and removing ----
    void internalAddActivity(const ActivityRef& activity, const QString& kind, bool changeState, bool addToActivities);
    void internalAddActivity(const ActivityRef& activity)
    {
        internalAddActivity(activity, kTarvikDataUndoActivityAddedContext, true, true);
    }
    void addActivity(const ActivityRef& activity) { internalAddActivity(activity); }
    ActivityRef addNewActivity();
    void addActivitiesNotUndoable(const ActivityList& activities);
    void internalRemoveActivity(const ActivityRef& activity, const QString& kind, bool changeState);
    void internalRemoveActivity(const ActivityRef& activity)
    {
        internalRemoveActivity(activity, kTarvikDataUndoActivityRemovedContext, true);
    }
    void removeActivities(const ActivityList& activities, bool storeDeletedActivityIdAndImportHash);
    void removeActivities(const ActivityList& activities) { removeActivities(activities, true); }
    void removeAllActivities();
    void removeActivitiesWithIds(const QStringList& ids);
    void removeActivitiesWithIndexesNotUndoable(const platform::IndexSet& indexes);
    void undoActivityRemovalForActivity(const ActivityRef& activity);
    void undoActivityRemovalNoStateChangeForActivity(const ActivityRef& activity);
    void undoActivityAdditionForActivity(const ActivityRef& activity);
    void undoActivityAdditionNoStateChangeForActivity(const ActivityRef& activity);
    static IdSet importHashesForActivities(const ActivityList& activities);
    static IdSet uniqueIdsForActivities(const ActivityList& activities);
    void addActivitiesToDeletedActivityImportHashes(const ActivityList& activities);
    void clear();
    bool isLatestImportActivity(const Activity& activity) const { return isLatestImportActivityId(activity.uniqueId()); }
    void addLatestImportActivity(const Activity& activity);

    // ---- change observation ----
    void startObservingActivity(Activity& activity);
    // The data set's own record of an observed activity; false when it is observed already.
    bool enterObservedActivity(Activity& activity);
    void addActivityObservations(Activity& activity);
    void stopObservingActivity(Activity& activity);
    void startObservingAthlete();
    void stopObservingAthlete();
    void startObservingAdditionalData();
    void stopObservingAdditionalData();
    void startObservingData();
    void stopObservingData();
    // The change handler of every observed key.
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                const platform::KeyValueChange& change, const void* context) override;

    // ---- similar activities ----
    struct ProximityEntry {
        double proximity;
        ActivityRef activity;
    };
    // Largest proximity first; none when no activity is near.
    std::optional<QList<ProximityEntry>> activitiesInProximityOf(const Activity& activity, bool locationRequired,
                                                                 bool locationMustBeEmpty) const;
    void setLocationForActivitiesSimilarTo(const Activity& activity, const std::optional<QString>& previousLocation,
                                           const std::optional<QString>& newLocation);
    void setLocationForActivitiesSimilarTo_old(const Activity& activity, const std::optional<QString>& previousLocation,
                                               const std::optional<QString>& newLocation);
    void setRouteForActivitiesSimilarTo(const Activity& activity, const std::optional<QString>& previousRoute,
                                        const std::optional<QString>& newRoute);
    // The first activity in list order that is the same as `activity` (import hashes decide
    // when both have one); null when none is.
    ActivityRef existingActivityMatchingActivity(Activity& activity, bool compareTimestampsOnly) const;
    bool containsActivityMatchingActivity(Activity& activity, bool compareTimestampsOnly) const
    {
        return existingActivityMatchingActivity(activity, compareTimestampsOnly) != nullptr;
    }
    ActivityRef findActivityInSameArea(const Activity& activity) const;
    ActivityRef findActivityWithSameRoute(const Activity& activity, bool withRouteSet) const;
    // Fills location and route of an activity of another data set from this one.
    void findLocationAndRouteOfActivity(Activity& activity) const;
    void automaticallyFindLocationAndRoutesUsingTarvikData(const TarvikData& document);
    static bool isActivityJoinable(const Activity& first, const Activity& second, double threshold);
    void autoJoinActivities(double threshold);
    void autoMergeActivities();

    // ---- adding imports ----
    void addTarvikData(TarvikData& other, bool addEstimatedPower);
    void addActivitiesUndoable(const ActivityList& activities);
    void addActivitiesFromNetworkSync(const ActivityList& activities);
    void upgradeNetworkSyncActivity(Activity& activity);
    void addRecordedActivity(const ActivityRef& activity, bool addEstimatedPower);
    void addManualActivity(const ActivityRef& activity);
    void takeNoteOfLatestImportActivities(const ActivityList& activities, bool clearImport);
    void takeNoteOfLatestImportActivityTypes(const ActivityList& activities, bool clearImport);
    void takeNoteOfEquipmentWithIds(const IdSet& equipmentIds, const ActivityList& activities);
    void autoAssignEquipmentForActivities(const ActivityList& activities);
    void addEstimatedPowerForSuitableActivities(const ActivityList& activities);
    void calculateAchievementsForActivityType(TarvikActivityType& type);

    // ---- clone, split, duplicate, join and merge ----
    // Copies of the points (never shared with the source), each moved by `offsetTimestampBy`
    // seconds unless that is 0.
    static Track copyTrackFromTrack(const Track& points, double offsetTimestampBy);
    // A new activity (not yet added) of the points in [location, location + length) of the
    // source's track, moved to start at `startDate` when given; null when the range lies
    // outside the track or the track cannot be loaded.
    ActivityRef internalCreateActivityByUsingTrackFromActivity(Activity& source, qsizetype location, qsizetype length,
                                                               std::optional<platform::Date> startDate,
                                                               bool finalizeActivitySetup);
    void internalSetupCopiedActivity(Activity& activity, const Activity& original,
                                     std::optional<platform::Date> startDate, bool clearUseOriginalDeviceDataFlag);
    void internalAddClonedActivities(const ActivityList& activities);
    void internalAddClonedActivitiesNotUndoable(const ActivityList& activities);
    ActivityRef createActivityByUsingTrackFromActivity(Activity& source, qsizetype location, qsizetype length,
                                                       std::optional<platform::Date> startDate);
    // Adds the points 0…index and index…last as two activities; none for an index outside
    // the track. Answers what was added.
    ActivityList createActivitiesBySplittingActivity(Activity& activity, qsizetype index);
    ActivityRef createActivityByDuplicatingActivity(Activity& activity, platform::Date date);
    // The first selected is the base; null for fewer than two activities.
    ActivityRef createActivityByJoiningActivities(const ActivityList& activities);
    // Null, adding nothing, when the recordings give no merged track.
    ActivityRef createActivityByMergingActivities(const ActivityList& activities);
    // Web pages of activities come from the publishing sheets: this entry writes no file.
    void exportActivitiesToHTMLFile(const ActivityList&, const QString&) const {}

    // ---- upgrades of older documents and background tasks ----
    // Converts a document read from an older version (2 legacy file, 3 older package, 4 the
    // previous package type) with the option bits of TarvikDataUpgradeOption, on the calling
    // thread, while nothing else uses the data.
    void upgradeDataFromPreviousVersion(int version, int options);
    void startUpgradeTasksIfNecessary();
    void startSegmentsRecalculation();
    void startSegmentsUpdateSegmentsTaskWithActivities(const ActivityList& activities);
    void startSegmentsMatchInfoUpgradeTask();
    // Developer operations that thin out or multiply the activities, without undo.
    void debugRemoveActivitiesOlderThan(platform::Date date);
    void debugDoDuplicateAllActivities(int copies, bool skipRandomly, double keepPercentage);
    void debugDuplicateAllActivities() { debugDoDuplicateAllActivities(2, true, 0.8); }
    // Uniform numbers in [0, 1] for the random skipping; a seeded generator unless set.
    void setDebugRandomSource(std::function<double()> source) { m_debugRandomSource = std::move(source); }

    // ---- weather ----
    // Without a lookup the requests do nothing.
    void setWeatherLookup(std::shared_ptr<TarvikWeatherLookup> lookup) { m_weatherLookup = std::move(lookup); }
    const std::shared_ptr<TarvikWeatherLookup>& weatherLookup() const { return m_weatherLookup; }
    void gatherWeatherInformation(Activity& activity);
    void gatherWeatherInformation();

    // ---- queries ----
    IdSet allActivityIds() const;
    std::optional<IdSet> allDeletedActivityIds() const;
    std::optional<QSet<QByteArray>> allImportFileHashes() const;
    ActivityList dateSortedActivitiesFilteredBy(const platform::Predicate* predicate) const;
    ActivityList activitiesSortedByDate() const { return dateSortedActivitiesFilteredBy(nullptr); }
    std::optional<ActivityList> activitiesMatchingSelectionOption(int option, qint64 number) const;
    std::optional<ActivityList> activitiesUsingEquipment(const Equipment& item) const;
    // 0 none uses it, 1 all do, 2 some do.
    static int usageStateForEquipmentId(const QString& equipmentId, const ActivityList& activities);
    static void toggleEquipmentId(const QString& equipmentId, const ActivityList& activities);
    std::optional<ActivityList> allIOSDeviceRecordedActivities() const;
    void resetActivityGroups();
    void resetEquipmentGroups();

    // ---- regions, thresholds, recalculation ----
    using RegionInfoIndex = QHash<QString, QVariantMap>;
    std::optional<RegionInfoIndex> regionActivityTypeIndex() const;
    void updateRegionInformation(bool overwrite, const std::optional<RegionInfoIndex>& regionInfoIndex,
                                 bool updateTimezone, const TarvikActivityTypes* activityTypes);
    void updateRegionInformation(bool overwrite, const std::optional<RegionInfoIndex>& regionInfoIndex,
                                 bool updateTimezone)
    {
        updateRegionInformation(overwrite, regionInfoIndex, updateTimezone, nullptr);
    }
    void updateRegionInformation(bool overwrite, bool updateTimezone)
    {
        updateRegionInformation(overwrite, std::nullopt, updateTimezone, nullptr);
    }
    // One activity's part of the region update (what `updateRegionInformation` does for each).
    static void updateRegionInformationForActivity(Activity& activity, const Track* track, bool overwrite,
                                                   const std::optional<RegionInfoIndex>& regionInfoIndex,
                                                   bool updateTimezone, const TarvikActivityTypes* activityTypes,
                                                   const QString& systemZone);
    void updateAllTrackFlags();
    void updateAthleteThresholdsForActivity(const Activity& activity);
    void updateEffortForActivity(Activity& activity);
    void calculatePropertiesForActivities(const ActivityList& activities, bool updatingTrainingThresholds);
    // Work on each activity before its properties and after its effort, done in the same passes
    // over the activities as the calculation (on the thread that calculates it, with its track).
    struct ActivityPassSteps {
        std::function<void(Activity&)> beforeProperties;
        std::function<void(Activity&, const Track*)> afterEffort;
    };
    void calculatePropertiesForActivities(const ActivityList& activities, bool updatingTrainingThresholds,
                                          const ActivityPassSteps& steps);
    void calculatePropertiesForAllActivitiesUpdatingTrainingThresholds(bool updatingTrainingThresholds)
    {
        calculatePropertiesForActivities(m_activities, updatingTrainingThresholds);
    }
    void postProcessAndUpdateTrainingThresholds(bool updatingTrainingThresholds)
    {
        calculatePropertiesForAllActivitiesUpdatingTrainingThresholds(updatingTrainingThresholds);
    }
    // Threads that the per-activity passes of the recalculation and the region update may use
    // (the calling thread and helpers of the shared queue); 1, the default, keeps them on the
    // calling thread. The import's scratch data set widens it; the results stay the same.
    void setConcurrentCalculationWidth(int width) { m_concurrentCalculationWidth = std::max(width, 1); }
    int concurrentCalculationWidth() const { return m_concurrentCalculationWidth; }
    void DEBUGCalculateSegmentsThresholdsAndEffortPropertiesForActivity(Activity& activity);
    void DEBUGCalculateSegmentsThresholdsAndEffortPropertiesForAllActivities();

    // ---- timers and background work ----
    // The recount of every custom group over all activities; the change observation runs it
    // 3 s after the last change of a burst (scheduleCustomActivityGroupsUpdate).
    void updateCustomActivityGroupsAfterDelay();
    void scheduleCustomActivityGroupsUpdate();
    bool hasPendingCustomActivityGroupsUpdate() const { return m_customGroupsUpdate.isPending(); }
    void startRegularDateGroupsUpdates();
    void stopRegularDateGroupsUpdates();
    bool hasRegularDateGroupsUpdates() const { return m_dateGroupsUpdateHelper != nullptr; }
    // The owner (platform::DataHold) under which the background processor's results and the
    // date-groups refresh reach the data: set by the document, whose saves hold it.
    void setDataHoldOwner(const void* owner);
    const void* dataHoldOwner() const { return m_dataHoldOwner; }
    void dateGroupsUpdateTimerFired();

    // ---- effort and download state ----
    // Loads each track of an activity of that assignment for its turn only; answers the count.
    qsizetype updateEffortForActivitiesWithIntensityAssignment(int intensityAssignment);
    // Whether a track dropped from memory can be read again: from the package or the
    // activity's own compressed data.
    bool canReloadTrackForActivity(const Activity& activity) const;
    // The work for each activity, on up to the concurrent calculation width of threads, each
    // with its own copy of the athlete (the data set's own athlete when on one thread). Given
    // `between`, it runs for each activity in list order after its work, one at a time, and may
    // change the data set's athlete; every `second` work comes after the last of them and copies
    // the athlete they left.
    using ActivityWork = std::function<void(Activity&, TarvikAthlete*)>;
    void forEachActivityConcurrently(const ActivityList& activities, const ActivityWork& work,
                                     const std::function<void(Activity&)>& between = {},
                                     const ActivityWork& second = {});
    void updateHealthKitDownloadStateWithNewWorkoutIds(const QStringList& workoutIds,
                                                       const std::optional<QByteArray>& anchorData);
    void removeWorkoutIdFromHealthKitDownloadState(const QString& workoutId);
    void updateHealthKitDownloadStateWithLatestLogDate(std::optional<platform::Date> date);

    // ---- archive ----
    static void registerCoding();
    QString codingClassName() const override { return QStringLiteral("TarvikData"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // This data as the package's "core" archive.
    QByteArray coreArchiveData() const;
    static Ref decode(platform::KeyedUnarchiver& coder);
    // The archived activities of a legacy file that stored each one separately; none
    // when it did not.
    static std::optional<ActivityList> decodeActivitiesWithCoder(platform::KeyedUnarchiver& coder);
    // The set without ids of present activities: the same set when nothing went, none when empty.
    std::optional<IdSet> sanitizeDeletedActivityIds(const std::optional<IdSet>& ids) const;
    void updateEquipment();
    void updateEnergy();
    void upgradeActivityTypes();
    void finalizeDecodingSetupConnectionsAndStartObservingData();
    // The package reader hands over what the package holds besides "core".
    struct PackageParts {
        ActivityList activities;
        platform::Ref<TarvikAthlete> athlete;
        platform::Ref<TarvikEquipment> equipment;
        platform::Ref<TarvikEvents> events;
        platform::Ref<TarvikSegments> segments;
        std::shared_ptr<TarvikDataZonesDistributionIndex> zonesDistributionIndex;
        platform::Ref<TarvikDocumentPreferences> preferences;
    };
    void setPackageParts(PackageParts parts);

private:
    struct Private {};

public:
    explicit TarvikData(Private);

private:
    void init();
    void initForImport(platform::Ref<TarvikActivityTypes> activityTypes, bool withActivityGroups = true);
    void createActivityGroups();
    void connectGroups();
    static Ref decodePackageBranch(platform::KeyedUnarchiver& coder);
    static Ref decodeLegacyBranch(platform::KeyedUnarchiver& coder);
    void decodeSetsAndAuxiliaryProperties(platform::KeyedUnarchiver& coder);
    void rebuildIndexes();
    void appendActivities(const ActivityList& activities);
    void appendImportedActivities(const ActivityList& activities, bool clearImport);
    void adoptActivity(Activity& activity);
    void segmentsAndZonesAddActivity(const ActivityRef& activity);
    void segmentsAndZonesRemoveActivity(const Activity& activity);
    void setActionName(const QString& name);
    void handleActivityChange(Activity& activity, const QString& keyPath, const platform::KeyValueChange& change,
                              const void* context);
    void handleWeatherChange(platform::Object& weather, const QString& keyPath, const platform::KeyValueChange& change);
    void groupsUpdate(const Activity& activity, const QString& keyPath, const QVariant& oldValue,
                      const QVariant& newValue);
    void stressUpdate(Activity& activity);
    bool isUndoingOrRedoing() const;
    bool isUndoing() const;
    void postPropertyChange(Activity& activity, const QString& keyPath);
    Ref selfRef() const;

    bool m_observingData = false;
    bool m_undoDisabled = false;
    ActivityList m_activities;
    QHash<QString, ActivityRef> m_activityIndex;
    QHash<QString, QStringList> m_activityByTypeIndex;
    platform::Ref<ActivityGroups> m_activityGroups;
    platform::Ref<TarvikAthlete> m_athlete;
    platform::Ref<TarvikEquipment> m_equipment;
    platform::Ref<TarvikActivityTypes> m_activityTypes;
    platform::Ref<TarvikEvents> m_events;
    platform::Ref<TarvikSegments> m_segments;
    std::shared_ptr<TarvikDataZonesDistributionIndex> m_zonesDistributionIndex;
    // What the processor needs of the data; a part of this object with names of its own.
    class ProcessorData;
    std::unique_ptr<ProcessorData> m_processorData;
    std::unique_ptr<TarvikBackgroundProcessor> m_backgroundProcessor;
    bool m_automaticallySettingLocationsOrRoute = false;
    platform::UndoManager* m_undoManager = nullptr;
    std::unique_ptr<TarvikSelectionChoices> m_selectionChoices;
    std::optional<IdSet> m_deletedActivityImportHashes;
    std::optional<IdSet> m_deletedActivityIdsGlobal;
    std::optional<IdSet> m_deletedActivityIdsLocal;
    bool m_clearLatestImportActivityIdsWithFirstNewActivity = false;
    std::optional<IdSet> m_latestImportActivityIds;
    std::optional<IdSet> m_latestImportActivityTypeIds;
    platform::Ref<TarvikDocumentPreferences> m_preferences;
    ActivityGroupNode::Ref m_customActivityGroups;
    std::optional<IdSet> m_removedActivityIds;
    // Removed activities that an undo may bring back: a save loads their tracks before it drops
    // their files, so that nothing of them is lost when they come back.
    QHash<QString, std::weak_ptr<Activity>> m_restorableRemovedActivities;
    std::shared_ptr<ActivityTrackLoader> m_trackCoordinator;
    platform::FileWrapperRef m_rootFileWrapper;
    platform::FileWrapperRef m_activityTracksWrapper;
    platform::FileWrapperRef m_activitySummariesWrapper;
    // The tracks folder of a tree that was dropped: the files of tracks never loaded since
    // still come from there, so that the next whole save keeps them.
    platform::FileWrapperRef m_retiredTracksWrapper;
    PackageReadReport m_packageReadReport;
    TarvikDataAuxiliaryProperties::Ref m_auxiliaryProperties;
    std::unique_ptr<TarvikDataDateGroupsUpdateHelper> m_dateGroupsUpdateHelper;
    const void* m_dataHoldOwner = nullptr;
    bool m_isDirty = false;
    bool m_postProgressNotifications = false;
    platform::DelayedCall m_customGroupsUpdate;
    QSet<const Activity*> m_observedActivities;
    QHash<const Activity*, platform::Ref<TarvikWeatherData>> m_observedWeather;
    bool m_observingAthlete = false;
    bool m_observingAdditionalData = false;
    std::shared_ptr<TarvikWeatherLookup> m_weatherLookup;
    int m_concurrentCalculationWidth = 1;
    std::function<double()> m_debugRandomSource;
};
