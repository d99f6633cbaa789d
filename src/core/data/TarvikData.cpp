/*
 * Builds, wires and tears down the document's data object, which owns its activities and the
 * stores around them: athlete, equipment, activity types, groups, events, segments, zone index and
 * preferences. The factories choose how much is set up: a full document with observation, an
 * import state with groups, or a reading state without them, and the last two can share one
 * activity-type store. The undo manager and the dirty flag are pushed down into the parts that
 * exist. Background work reaches the stores through a small adapter made on first use and
 * destroyed before them.
 */
#include "src/core/data/TarvikData.h"
#include "src/core/data/TarvikDataTrackCoordinator.h"

#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/library/TarvikEvents.h"

#include "framework/common/AppPreferences.h"

using Data = TarvikData;

const platform::KeyTable& Data::staticKeyTable()
{
    // Built once on first call by a function-local static, extending Object's table so inherited
    // keys stay visible.
    static const platform::KeyTable table = [] {
        platform::KeyTableBuilder<Data> builder(&Object::staticKeyTable());
        builder.readOnly(QStringLiteral("activities"), &Data::activities)
            .readOnly(QStringLiteral("preferences"), &Data::preferencesRef)
            .readOnly(QStringLiteral("equipment"), &Data::equipmentStore);
// Each use registers a read-write property with its getter and set-prefixed setter; for example
// (deletedActivityIdsLocal, DeletedActivityIdsLocal) binds the key "deletedActivityIdsLocal" to
// Data::deletedActivityIdsLocal and Data::setDeletedActivityIdsLocal.
#define TARVIK_DATA_ID_SET_KEY(key, Key) builder.property(QStringLiteral(#key), &Data::key, &Data::set##Key);
        TARVIK_DATA_ID_SET_KEY(deletedActivityImportHashes, DeletedActivityImportHashes)
        TARVIK_DATA_ID_SET_KEY(deletedActivityIdsGlobal, DeletedActivityIdsGlobal)
        TARVIK_DATA_ID_SET_KEY(deletedActivityIdsLocal, DeletedActivityIdsLocal)
        TARVIK_DATA_ID_SET_KEY(latestImportActivityIds, LatestImportActivityIds)
        TARVIK_DATA_ID_SET_KEY(latestImportActivityTypeIds, LatestImportActivityTypeIds)
#undef TARVIK_DATA_ID_SET_KEY
        return builder.build();
    }();
    return table;
}

// The Private tag lets make_shared reach the constructor while keeping creation to code that can
// name the tag, so instances made by the factories here are always owned by a shared pointer.
Data::TarvikData(Private) {}

Data::Ref Data::selfRef() const
{
    // shared_from_this needs the shared ownership the factories give; the const_cast lets a const
    // method hand out a non-const reference to the same object.
    return std::static_pointer_cast<Data>(const_cast<Data*>(this)->shared_from_this());
}

// ---- creation ----

Data::Ref Data::makeNew()
{
    auto data = std::make_shared<Data>(Private{});
    // The full set-up runs only once the object is owned by its shared pointer.
    data->init();
    return data;
}

Data::Ref Data::makeForImport(platform::Ref<TarvikActivityTypes> activityTypes)
{
    auto data = std::make_shared<Data>(Private{});
    data->initForImport(std::move(activityTypes));
    return data;
}

Data::Ref Data::makeForReading(platform::Ref<TarvikActivityTypes> activityTypes)
{
    auto data = std::make_shared<Data>(Private{});
    // The same import set-up, minus activity groups.
    data->initForImport(std::move(activityTypes), false);
    return data;
}

void Data::createActivityGroups()
{
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    // Units and hidden root nodes come from the app-wide preferences at the moment of creation,
    // not from the document.
    m_activityGroups = std::make_shared<ActivityGroups>(preferences.metricUnitsForDistance(),
                                                        qint32(preferences.activityGroupsHiddenRootNodes()));
}

void Data::connectGroups()
{
    // Expects the equipment and activity-type stores to exist already: the groups take the
    // equipment lookup and the type store before grouping the current activities.
    m_activityGroups->setTarvikData(this);
    m_activityGroups->setTarvikEquipment(m_equipment->itemLookup());
    m_activityGroups->setActivityTypes(m_activityTypes);
    m_activityGroups->makeGroupsForActivities(m_activities, true);
}

void Data::init()
{
    // Preferences come before the equipment store that is handed them; connectGroups needs
    // equipment and types made first, and equipment updates its groups only after they are
    // connected. Observation starts last, once every store exists.
    m_preferences = std::make_shared<TarvikDocumentPreferences>();
    createActivityGroups();
    m_athlete = std::make_shared<TarvikAthlete>();
    m_equipment = std::make_shared<TarvikEquipment>();
    m_activityTypes = std::make_shared<TarvikActivityTypes>();
    m_events = std::make_shared<TarvikEvents>();
    m_segments = std::make_shared<TarvikSegments>();
    m_zonesDistributionIndex = std::make_shared<TarvikDataZonesDistributionIndex>();
    m_equipment->setPreferences(m_preferences);
    m_equipment->setActivityTypes(m_activityTypes);
    connectGroups();
    m_equipment->updateGroups();
    m_selectionChoices = std::make_unique<TarvikSelectionChoices>(this);
    m_removedActivityIds = IdSet();
    m_trackCoordinator = std::make_shared<TarvikDataTrackCoordinator>(this);
    m_auxiliaryProperties = std::make_shared<TarvikDataAuxiliaryProperties>();
    startObservingData();
}

void Data::initForImport(platform::Ref<TarvikActivityTypes> activityTypes, bool withActivityGroups)
{
    // With groups, they are built at once from whatever activities the object holds; the reading
    // state skips them.
    if (withActivityGroups) {
        createActivityGroups();
        m_activityGroups->makeGroupsForActivities(m_activities, true);
    }
    m_athlete = TarvikAthlete::initForImport();
    m_equipment = std::make_shared<TarvikEquipment>();
    m_events = std::make_shared<TarvikEvents>();
    // The import equipment store is set not to observe data.
    m_equipment->setObserveData(false);
    // A null store is replaced by an empty one, so m_activityTypes is never null after this.
    useActivityTypes(activityTypes ? std::move(activityTypes) : std::make_shared<TarvikActivityTypes>());
}

void Data::useActivityTypes(platform::Ref<TarvikActivityTypes> activityTypes)
{
    m_activityTypes = std::move(activityTypes);
    // Reading states made on several threads share one store: only the first one writes.
    if (m_activityTypes && m_activityTypes->observeData())
        m_activityTypes->setObserveData(false);
}

// In the Part's order: delayed work first, then observation, then the parts.
Data::~TarvikData()
{
    m_customGroupsUpdate.cancel();
    stopRegularDateGroupsUpdates();
    stopObservingData();
    // Its worker reads the stores below; it stops before they go.
    m_backgroundProcessor.reset();
    m_processorData.reset();
    m_rootFileWrapper.reset();
    m_activityTracksWrapper.reset();
    m_activitySummariesWrapper.reset();
    m_retiredTracksWrapper.reset();
    m_auxiliaryProperties.reset();
    m_trackCoordinator.reset();
    m_removedActivityIds.reset();
    m_restorableRemovedActivities.clear();
    m_preferences.reset();
    m_selectionChoices.reset();
    m_zonesDistributionIndex.reset();
    m_segments.reset();
    m_events.reset();
    m_activityTypes.reset();
    m_equipment.reset();
    m_athlete.reset();
    // The groups are cleaned up and cut off from this object before the reference here is dropped,
    // since a shared pointer may have other owners that keep them alive.
    if (m_activityGroups) {
        m_activityGroups->cleanup();
        m_activityGroups->setTarvikData(nullptr);
    }
    m_activityGroups.reset();
    m_activityByTypeIndex.clear();
    m_activityIndex.clear();
    // Only activities still pointing at this object are detached; one that has moved to another
    // data keeps its link.
    for (const ActivityRef& activity : std::as_const(m_activities))
        if (activity->tarvikData() == this)
            activity->setTarvikData(nullptr);
    m_activities.clear();
}

void Data::usePreferences(platform::Ref<TarvikDocumentPreferences> preferences)
{
    // The swap is wrapped in change notifications for the "preferences" key so observers see the
    // new store.
    willChangeValueForKey(QStringLiteral("preferences"));
    m_preferences = std::move(preferences);
    didChangeValueForKey(QStringLiteral("preferences"));
    // The equipment store reads the document id through them.
    if (m_equipment && m_preferences)
        m_equipment->setPreferences(m_preferences);
}

// ---- state ----

bool Data::isDirty() const
{
    // Dirty when this object, its activity types or its groups are; any one of the three is
    // enough.
    return m_isDirty || (m_activityTypes && m_activityTypes->isDirty()) ||
           (m_activityGroups && m_activityGroups->isDirty());
}

void Data::setIsDirty(bool dirty)
{
    // Setting the flag also sets it on types and groups, so clearing it resets all three sources
    // isDirty reads.
    m_isDirty = dirty;
    if (m_activityTypes)
        m_activityTypes->setIsDirty(dirty);
    if (m_activityGroups)
        m_activityGroups->setIsDirty(dirty);
}

void Data::setPackageWrappers(platform::FileWrapperRef root, platform::FileWrapperRef tracks,
                              platform::FileWrapperRef summaries)
{
    // Keeps the package root and its track and summary folders; the destructor drops them with the
    // other stores.
    m_rootFileWrapper = std::move(root);
    m_activityTracksWrapper = std::move(tracks);
    m_activitySummariesWrapper = std::move(summaries);
}

void Data::setTrackCoordinator(std::shared_ptr<ActivityTrackLoader> coordinator)
{
    m_trackCoordinator = std::move(coordinator);
}

void Data::setUndoManager(platform::UndoManager* undoManager)
{
    // Each part is tested for null because import and reading states leave some of them unset;
    // activities get the manager one by one.
    m_undoManager = undoManager;
    if (m_activityGroups)
        m_activityGroups->setUndoManager(undoManager);
    if (m_athlete)
        m_athlete->setUndoManager(undoManager);
    if (m_equipment)
        m_equipment->setUndoManager(undoManager);
    for (const ActivityRef& activity : std::as_const(m_activities))
        activity->setUndoManager(undoManager);
    if (m_activityTypes)
        m_activityTypes->setUndoManager(undoManager);
    if (m_events)
        m_events->setUndoManager(undoManager);
    if (m_segments)
        m_segments->setUndoManager(undoManager);
}

// ---- the document as its activities and stores see it ----

const ActivityEquipmentStore* Data::equipment() const
{
    return m_equipment.get();
}

bool Data::isLatestImportActivityId(const QString& uniqueId) const
{
    // False while no latest-import set is held.
    return m_latestImportActivityIds && m_latestImportActivityIds->contains(uniqueId);
}

const ActivityTypeDirectory* Data::activityTypes() const
{
    return m_activityTypes ? m_activityTypes->activityTypeDirectory() : nullptr;
}

std::optional<QString> Data::activityTypeIdForIdOrName(const QString& idOrName) const
{
    const auto type = m_activityTypes ? m_activityTypes->activityTypeForIdOrName(idOrName, false) : nullptr;
    return type ? std::optional(type->uniqueId()) : std::nullopt;
}

std::optional<QString> Data::defaultActivityTypeId() const
{
    const auto type = m_activityTypes ? m_activityTypes->defaultActivityType() : nullptr;
    return type ? std::optional(type->uniqueId()) : std::nullopt;
}

int Data::intensityAssignmentForActivity(const Activity& activity) const
{
    // 0 is the answer when there is no type store, the activity has no type id, or the id names no
    // known type.
    if (!m_activityTypes || !activity.activityTypeId())
        return 0;
    const auto type = m_activityTypes->activityTypeForId(*activity.activityTypeId());
    return type ? type->intensityAssignment() : 0;
}

std::shared_ptr<Activity> Data::activityWithId(const QString& uniqueId) const
{
    // An unknown id gives a null pointer, QHash::value's default.
    return m_activityIndex.value(uniqueId);
}

// ---- background work ----

class Data::ProcessorData final : public TarvikBackgroundProcessorData {
public:
    // Holds the data by reference only, so it must not outlive it; the destructor resets it right
    // after the processor.
    explicit ProcessorData(Data& data) : m_data(data) {}
    QHash<QString, platform::Ref<Activity>> activityIndex() const override { return m_data.activityIndex(); }
    platform::Ref<Activity> activityWithId(const QString& uniqueId) const override
    {
        return m_data.activityWithId(uniqueId);
    }
    TarvikAthlete& athlete() const override { return *m_data.m_athlete; }
    TarvikBackgroundTaskTarget* backgroundTaskTarget(qint32 type) const override
    {
        // Segment finding and segment match updates go to the segment store, zone index updates to
        // the zone index; any other task type has no target and gets null.
        switch (type) {
        case TarvikBackgroundTaskTypeFindSegments:
        case TarvikBackgroundTaskTypeUpdateSegmentMatches:
            return m_data.m_segments.get();
        case TarvikBackgroundTaskTypeZonesIndexUpdate:
            return m_data.m_zonesDistributionIndex.get();
        default:
            return nullptr;
        }
    }

private:
    Data& m_data;
};

TarvikBackgroundProcessor& Data::backgroundProcessor()
{
    // Made on first request; the adapter is built first because the processor is constructed over
    // it, and the current data hold owner is passed on.
    if (!m_backgroundProcessor) {
        m_processorData = std::make_unique<ProcessorData>(*this);
        m_backgroundProcessor = std::make_unique<TarvikBackgroundProcessor>(*m_processorData);
        m_backgroundProcessor->setDataHoldOwner(m_dataHoldOwner);
    }
    return *m_backgroundProcessor;
}

void Data::setDataHoldOwner(const void* owner)
{
    m_dataHoldOwner = owner;
    // A processor already made gets the new owner now; one made later takes it in
    // backgroundProcessor.
    if (m_backgroundProcessor)
        m_backgroundProcessor->setDataHoldOwner(owner);
    // A running refresh timer keeps the owner it was started with: start it again.
    if (m_dateGroupsUpdateHelper) {
        stopRegularDateGroupsUpdates();
        startRegularDateGroupsUpdates();
    }
}
