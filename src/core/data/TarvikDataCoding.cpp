/*
 * Writes a TarvikData object into its core keyed archive and reads it back from either a package
 * archive or a legacy single archive, applying load-time upgrades. decode picks the branch from
 * the packageDocument flag. The package branch reads only the activity types, the string sets, the
 * custom groups and the auxiliary properties, while setPackageParts takes in the activities,
 * athlete and other stores kept elsewhere. The legacy branch rebuilds every store from the archive
 * and ends with finalizeDecodingSetupConnectionsAndStartObservingData. That call fills missing
 * stores, prunes the deleted-id sets, wires equipment and groups and then starts observing.
 * registerArchiveClasses runs before every archive read or write, so each class is known to the
 * coder.
 */
#include "src/core/data/TarvikData.h"
#include "src/core/data/TarvikDataTrackCoordinator.h"

#include "src/core/calc/QuickStatistics.h"
#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/PlainKeyedDecoding.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/library/TarvikEvents.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/ModelRegistration.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

#include <QRegularExpression>
#include <algorithm>
#include <mutex>

using Data = TarvikData;
using platform::CodedValue;

namespace {

// Archive keys shared by the writer and the readers; a change here makes older archives read as
// empty at that key.
const QString kActivityTypesKey = QStringLiteral("activityTypes");
const QString kAuxiliaryPropertiesKey = QStringLiteral("auxiliaryProperties");
const QString kPackageDocumentKey = QStringLiteral("packageDocument");
// A damaged count must not make the reader walk for ever.
constexpr qint64 kMaximumLegacyActivities = qint64(1) << 20;

// In a fixed order, so that writing the same sets gives the same bytes.
CodedValue sortedStringSet(const std::optional<QSet<QString>>& strings)
{
    // An absent set stays absent rather than becoming an empty set.
    if (!strings)
        return {};
    // Sorted so that the same set gives the same bytes whatever its hash order.
    QStringList sorted(strings->begin(), strings->end());
    std::sort(sorted.begin(), sorted.end());
    QList<CodedValue> members;
    for (const QString& text : sorted)
        members.append(CodedValue(text));
    return CodedValue::set(std::move(members));
}

std::optional<QSet<QString>> decodedStringSet(platform::KeyedUnarchiver& coder, const QString& key)
{
    // Absent or unreadable sets come back as nullopt.
    return plaincoding::stringSetOf(decodeSetOfStringsForKey(coder, key));
}

// The legacy equipment text split at "," or ";", whichever gives more parts (ties: ",").
QStringList legacyEquipmentNames(const QString& text)
{
    // For example, "a, b; c" gives two parts either way, so the tie goes to ",", which yields "a"
    // and "b; c". Parts that are empty after trimming are dropped.
    const QStringList byComma = text.split(QLatin1Char(','));
    const QStringList bySemicolon = text.split(QLatin1Char(';'));
    const QStringList& parts = bySemicolon.size() > byComma.size() ? bySemicolon : byComma;
    QStringList names;
    for (const QString& part : parts)
        if (const QString name = part.trimmed(); !name.isEmpty())
            names.append(name);
    return names;
}

void registerArchiveClasses()
{
    // Model and library classes are registered before TarvikData, whose decode reads them.
    registerModelClasses();
    registerLibraryClasses();
    Data::registerCoding();
}

} // namespace

void Data::registerCoding()
{
    static std::once_flag once;
    // The once flag keeps registration to a single run across threads and repeated archive calls.
    std::call_once(once, [] {
        TarvikDataAuxiliaryProperties::registerCoding();
        // The package parts "segments" and "zdindex".
        TarvikSegments::registerCoding();
        TarvikDataZonesDistributionIndex::registerCoding();
        platform::registerCodingClass<Data>(QStringLiteral("TarvikData"), platform::ArchiveClass::Object, &Data::decode);
    });
}

// ---- writing ----

void Data::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // A true energyUpdatedV2 makes the legacy reader skip updateEnergy, and packageDocument
    // selects the package branch when reading.
    coder.encodeBool(true, QStringLiteral("activityTypesUpdatedV225"));
    coder.encodeBool(true, QStringLiteral("energyUpdatedV2"));
    coder.encodeBool(true, kPackageDocumentKey);
    coder.encodeObject(CodedValue(m_activityTypes), kActivityTypesKey);
    // Custom groups are written only when the groups return some for archiving.
    if (m_activityGroups)
        if (const ActivityGroupNode::Ref custom = m_activityGroups->customGroupsForArchiving())
            coder.encodeObject(CodedValue(custom), kCustomActivityGroupsKey);
// An absent set is left out, while a present one is written even when empty, so reading restores
// absent and empty alike.
#define TARVIK_DATA_ENCODE_SET(key, Key)                                                                      \
    if (m_##key)                                                                                               \
        coder.encodeObject(sortedStringSet(m_##key), QStringLiteral(#key));
    TARVIK_DATA_ENCODE_SET(deletedActivityImportHashes, DeletedActivityImportHashes)
    TARVIK_DATA_ENCODE_SET(deletedActivityIdsGlobal, DeletedActivityIdsGlobal)
    TARVIK_DATA_ENCODE_SET(deletedActivityIdsLocal, DeletedActivityIdsLocal)
    TARVIK_DATA_ENCODE_SET(latestImportActivityIds, LatestImportActivityIds)
    TARVIK_DATA_ENCODE_SET(latestImportActivityTypeIds, LatestImportActivityTypeIds)
#undef TARVIK_DATA_ENCODE_SET
    coder.encodeObject(CodedValue(m_auxiliaryProperties), kAuxiliaryPropertiesKey);
}

QByteArray Data::coreArchiveData() const
{
    registerArchiveClasses();
    // The object itself is the root, under the core archive key that dataFromCoreArchive reads.
    return platform::KeyedArchiver::archivedData(CodedValue(selfRef()), kTarvikDataCoreArchiveKey);
}

// ---- reading ----

namespace {

Data::Ref unarchivedData(const QByteArray& archive, const QString& key, platform::Error* error)
{
    registerArchiveClasses();
    try {
        // Only TarvikData is admitted at the root.
        return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikData")}, archive, key,
                                                                    error, true)
            .objectAs<Data>();
    } catch (const platform::Exception& exception) {
        // A coder exception becomes an error in the out-parameter, when one is given, and a null
        // result, so callers see a single failure path.
        if (error)
            *error = platform::Error(platform::CocoaErrorDomain, 4864, exception.reason());
        return nullptr;
    }
}

} // namespace

Data::Ref Data::dataFromCoreArchive(const QByteArray& archive, platform::Error* error)
{
    return unarchivedData(archive, kTarvikDataCoreArchiveKey, error);
}

Data::Ref Data::dataFromLegacyArchive(const QByteArray& archive, const QString& rootKey, platform::Error* error)
{
    // Legacy archives name their own root key, which the caller passes in.
    return unarchivedData(archive, rootKey, error);
}

// Outside files are always read with checked classes, whatever the caller asked for.
Data::Ref Data::decode(platform::KeyedUnarchiver& coder)
{
    coder.setRequiresSecureCoding(true);
    // A false flag takes the legacy branch.
    return coder.decodeBool(kPackageDocumentKey) ? decodePackageBranch(coder) : decodeLegacyBranch(coder);
}

void Data::decodeSetsAndAuxiliaryProperties(platform::KeyedUnarchiver& coder)
{
    // The custom groups are held here until finalize installs them into the activity groups.
    m_customActivityGroups =
        coder.decodeObjectOfClass(QStringLiteral("ActivityGroupNode"), kCustomActivityGroupsKey).objectAs<ActivityGroupNode>();
#define TARVIK_DATA_DECODE_SET(key, Key) m_##key = decodedStringSet(coder, QStringLiteral(#key));
    TARVIK_DATA_DECODE_SET(deletedActivityImportHashes, DeletedActivityImportHashes)
    TARVIK_DATA_DECODE_SET(deletedActivityIdsGlobal, DeletedActivityIdsGlobal)
    TARVIK_DATA_DECODE_SET(deletedActivityIdsLocal, DeletedActivityIdsLocal)
    TARVIK_DATA_DECODE_SET(latestImportActivityIds, LatestImportActivityIds)
    TARVIK_DATA_DECODE_SET(latestImportActivityTypeIds, LatestImportActivityTypeIds)
#undef TARVIK_DATA_DECODE_SET
    m_auxiliaryProperties = coder.decodeObjectOfClass(QStringLiteral("TarvikDataAuxiliaryProperties"),
                                                      kAuxiliaryPropertiesKey)
                                .objectAs<TarvikDataAuxiliaryProperties>();
    // A missing auxiliary object becomes an empty one, so later code can always reach the download
    // states.
    if (!m_auxiliaryProperties)
        m_auxiliaryProperties = std::make_shared<TarvikDataAuxiliaryProperties>();
}

Data::Ref Data::decodePackageBranch(platform::KeyedUnarchiver& coder)
{
    auto data = std::make_shared<Data>(Private{});
    // Missing activity types become an empty store, without the upgrade the legacy branch runs.
    data->m_activityTypes =
        coder.decodeObjectOfClass(QStringLiteral("TarvikActivityTypes"), kActivityTypesKey).objectAs<TarvikActivityTypes>();
    if (!data->m_activityTypes)
        data->m_activityTypes = std::make_shared<TarvikActivityTypes>();
    data->decodeSetsAndAuxiliaryProperties(coder);
    data->createActivityGroups();
    // The selection choices and track coordinator are built with this object, as in the legacy
    // branch.
    data->m_selectionChoices = std::make_unique<TarvikSelectionChoices>(data.get());
    data->m_removedActivityIds = IdSet();
    data->m_trackCoordinator = std::make_shared<TarvikDataTrackCoordinator>(data.get());
    return data;
}

Data::Ref Data::decodeLegacyBranch(platform::KeyedUnarchiver& coder)
{
    auto data = std::make_shared<Data>(Private{});
    // The separate-storage form is tried first; nullopt means the activities sit in one array
    // under "activities", whose non-Activity members are skipped.
    std::optional<ActivityList> activities = decodeActivitiesWithCoder(coder);
    if (!activities) {
        activities.emplace();
        const CodedValue stored = decodeMutableArrayOfObjectsOfClass(coder, QStringLiteral("Activity"),
                                                                     QStringLiteral("activities"));
        for (const CodedValue& member : stored.items())
            if (auto activity = member.objectAs<Activity>())
                activities->append(std::move(activity));
    }
    data->m_activities = *activities;
    // The groups are created only once the activities are in place.
    data->createActivityGroups();
    data->m_athlete = coder.decodeObjectOfClass(QStringLiteral("TarvikAthlete"), QStringLiteral("athlete"))
                          .objectAs<TarvikAthlete>();
    // Every later use expects an athlete; an archive without one gets a default athlete.
    if (!data->m_athlete)
        data->m_athlete = std::make_shared<TarvikAthlete>();
    data->m_activityTypes =
        coder.decodeObjectOfClass(QStringLiteral("TarvikActivityTypes"), kActivityTypesKey).objectAs<TarvikActivityTypes>();
    // Without stored types, fresh types are made and each activity's type id is mapped through
    // upgradeActivityTypes.
    if (!data->m_activityTypes) {
        data->m_activityTypes = std::make_shared<TarvikActivityTypes>();
        data->upgradeActivityTypes();
    }
    // The preferences are created before equipment, since new equipment takes them.
    data->m_preferences = std::make_shared<TarvikDocumentPreferences>();
    data->m_equipment = coder.decodeObjectOfClass(QStringLiteral("TarvikEquipment"), QStringLiteral("equipment"))
                            .objectAs<TarvikEquipment>();
    // Without stored equipment, the legacy per-activity equipment text is turned into equipment by
    // updateEquipment.
    if (!data->m_equipment) {
        data->m_equipment = std::make_shared<TarvikEquipment>();
        data->m_equipment->setPreferences(data->m_preferences);
        data->m_equipment->setActivityTypes(data->m_activityTypes);
        data->updateEquipment();
    }
    data->m_events = std::make_shared<TarvikEvents>();
    data->m_segments = std::make_shared<TarvikSegments>();
    data->m_zonesDistributionIndex = std::make_shared<TarvikDataZonesDistributionIndex>();
    data->m_selectionChoices = std::make_unique<TarvikSelectionChoices>(data.get());
    // Energy totals are computed only for archives not marked as updated.
    if (!coder.decodeBool(QStringLiteral("energyUpdatedV2")))
        data->updateEnergy();
    data->decodeSetsAndAuxiliaryProperties(coder);
    data->m_removedActivityIds = IdSet();
    data->m_trackCoordinator = std::make_shared<TarvikDataTrackCoordinator>(data.get());
    // The legacy branch finishes its own setup, since every store is now present.
    data->finalizeDecodingSetupConnectionsAndStartObservingData();
    return data;
}

std::optional<Data::ActivityList> Data::decodeActivitiesWithCoder(platform::KeyedUnarchiver& coder)
{
    // nullopt tells the caller to fall back on the single activities array.
    if (!coder.decodeBool(QStringLiteral("activitiesStoredSeparately")))
        return std::nullopt;
    // The count is capped at 2^20 activities; a negative count runs no iterations.
    const qint64 count = std::min(coder.decodeInteger(QStringLiteral("numberOfActivities")), kMaximumLegacyActivities);
    ActivityList activities;
    for (qint64 i = 0; i < count; ++i) {
        // Keys run act0 up to act(count-1); a missing entry is skipped.
        const CodedValue stored = decodeDataForKey(coder, QStringLiteral("act%1").arg(i));
        if (stored.isNil())
            continue;
        // Each activity is an archive of its own, read as strictly as the document.
        platform::Error error;
        const CodedValue activity = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
            {QStringLiteral("Activity")}, stored.toData(), QStringLiteral("activity"), &error, true);
        // An activity that fails to decode is left out rather than failing the whole load.
        if (auto decoded = activity.objectAs<Activity>())
            activities.append(std::move(decoded));
    }
    return activities;
}

// ---- load-time upgrades ----

std::optional<Data::IdSet> Data::sanitizeDeletedActivityIds(const std::optional<IdSet>& ids) const
{
    // Ids of activities still present are removed. The input comes back unchanged when none
    // matched, and nullopt when nothing remains; for example, {a, b} with activity a present gives
    // {b}, and with both present gives nullopt.
    if (!ids)
        return std::nullopt;
    IdSet remaining = *ids;
    for (const ActivityRef& activity : m_activities)
        remaining.remove(activity->uniqueId());
    if (remaining.size() == ids->size())
        return ids;
    if (remaining.isEmpty())
        return std::nullopt;
    return remaining;
}

void Data::updateEquipment()
{
    // Each name parsed from an activity's old equipment text is assigned to that activity, and the
    // groups are rebuilt once afterwards.
    for (const ActivityRef& activity : std::as_const(m_activities)) {
        const QString text = activity->equipmentOld().value_or(QString()).trimmed();
        if (text.isEmpty())
            continue;
        for (const QString& name : legacyEquipmentNames(text))
            m_equipment->assignEquipmentNamed(name, *activity);
    }
    m_equipment->updateGroups();
}

void Data::updateEnergy()
{
    for (const ActivityRef& activity : std::as_const(m_activities)) {
        // Activities without power data, with an energy total already, or without points are
        // skipped.
        if (!activity->hasPowerInformation() || activity->totalEnergy() || activity->numberOfTrackPoints() <= 0)
            continue;
        // Read once for the figures and not kept: the legacy data stays the stored form.
        TrackRef track = activity->track();
        // The legacy compressed cache is the fallback when the track is not loaded or is empty.
        if (!track || track->empty())
            track = activity->hasLegacyCompressedTrackCache() ? activity->trackFromCompressedCache() : nullptr;
        if (!track || track->empty())
            continue;
        QuickStatistics whole;
        // The range is inclusive, from index 0 to size - 1, covering the whole track.
        quickStatsInTrack(*activity, track, 0, qint64(track->size()) - 1, false, whole, nullptr);
        activity->setTotalEnergy(whole.figures.totalEnergy);
        for (const auto& lap : activity->laps()) {
            // Only laps still lacking an energy total are filled in, from their own index range.
            if (lap->totalEnergy())
                continue;
            QuickStatistics range;
            quickStatsInTrack(*activity, track, lap->trackStartIndex(), lap->trackEndIndex(), false, range, nullptr);
            lap->setTotalEnergy(range.figures.totalEnergy);
        }
    }
}

void Data::upgradeActivityTypes()
{
    for (const ActivityRef& activity : std::as_const(m_activities)) {
        // An activity whose id or name matches a type takes that type's unique id; unmatched
        // activities keep theirs.
        const auto type = m_activityTypes->activityTypeForIdOrName(activity->activityTypeId().value_or(QString()), true);
        if (type)
            activity->setActivityTypeId(type->uniqueId());
    }
}

void Data::setPackageParts(PackageParts parts)
{
    // Each store is moved in as given; empty ones are filled later by finalize.
    m_activities = std::move(parts.activities);
    m_athlete = std::move(parts.athlete);
    m_equipment = std::move(parts.equipment);
    m_events = std::move(parts.events);
    m_segments = std::move(parts.segments);
    m_zonesDistributionIndex = std::move(parts.zonesDistributionIndex);
    m_preferences = std::move(parts.preferences);
}

void Data::finalizeDecodingSetupConnectionsAndStartObservingData()
{
    // Parts a package lacked start empty, so that every later step has its store.
    if (!m_athlete)
        m_athlete = std::make_shared<TarvikAthlete>();
    if (!m_equipment)
        m_equipment = std::make_shared<TarvikEquipment>();
    if (!m_events)
        m_events = std::make_shared<TarvikEvents>();
    if (!m_segments)
        m_segments = std::make_shared<TarvikSegments>();
    if (!m_zonesDistributionIndex)
        m_zonesDistributionIndex = std::make_shared<TarvikDataZonesDistributionIndex>();
    if (!m_preferences)
        m_preferences = std::make_shared<TarvikDocumentPreferences>();

    // Indexes are rebuilt before each activity is pointed at this data set.
    rebuildIndexes();
    for (const ActivityRef& activity : std::as_const(m_activities))
        activity->setTarvikData(this);
    // Each deleted-id set is pruned against the activities now loaded, and assigned only when it
    // changed.
    if (auto sanitized = sanitizeDeletedActivityIds(m_deletedActivityIdsGlobal); sanitized != m_deletedActivityIdsGlobal)
        m_deletedActivityIdsGlobal = std::move(sanitized);
    if (auto sanitized = sanitizeDeletedActivityIds(m_deletedActivityIdsLocal); sanitized != m_deletedActivityIdsLocal)
        m_deletedActivityIdsLocal = std::move(sanitized);
    // Equipment gets its preferences and types before its type upgrade and group building.
    m_equipment->setPreferences(m_preferences);
    m_equipment->setActivityTypes(m_activityTypes);
    m_equipment->upgradeActivityTypesIfNecessary();
    m_equipment->makeGroups();
    connectGroups();
    // The custom groups held from decoding are installed once the groups are connected, then
    // dropped.
    if (m_customActivityGroups) {
        m_activityGroups->installStoredCustomGroups(m_customActivityGroups);
        m_customActivityGroups.reset();
    }
    // When the athlete's maxima changed on load, the athlete is marked dirty and effort is
    // recalculated, with the count of changed activities logged.
    if (m_athlete->maximumHeartratesUpdatedOnLoad()) {
        m_athlete->setIsDirty(true);
        const qsizetype count = updateEffortForActivitiesWithIntensityAssignment(4);
        if (count > 0)
            platform::logLine(
                QStringLiteral("Recalculated %1 activities' intensity due to changed heart rate maximum").arg(count));
    }
    // Observation starts only after every load-time change above has been made.
    startObservingData();
}
