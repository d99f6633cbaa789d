/*
 * Creates new activities from existing ones and adds them to the data set: a copy of a point
 * range, a split in two, a duplicate at another date, a join in selection order, and a merge. Each
 * path reaches source tracks through ActivityTrackUse, built with canReloadTrackForActivity, and
 * holds a track only while that use lives. It then copies points with copyPointRange, builds an
 * Activity on the copied track and finishes it with internalSetupCopiedActivity.
 * internalAddClonedActivities counts equipment use, adds each activity and then updates the
 * activity groups once for the whole list.
 */
#include "src/core/data/ActivityTrackUse.h"
#include "src/core/data/TarvikData.h"

#include "src/core/calc/ActivityPropertyCalculation.h"
#include "src/core/calc/TarvikActivityMerger.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikEquipment.h"

#include "platform/core/Log.h"

using Data = TarvikData;

namespace {

// Undo action name given to a split, set before its two additions.
const QString kSplittingTrackActionName = QStringLiteral("UNDO:Splitting Track");

// The points of the loaded track, else those the activity says it stores.
qsizetype pointCountOfActivity(const Activity& activity)
{
    const TrackRef track = activity.track();
    // When no track is loaded, the stored count is used, so a caller gets a length without loading
    // points.
    return track ? qsizetype(track->size()) : qsizetype(activity.numberOfTrackPoints());
}

Track copyPointRange(Track::const_iterator begin, Track::const_iterator end, double offsetTimestampBy)
{
    Track copy;
    // Room for exactly end - begin points, so the copy never reallocates.
    copy.reserve(size_t(end - begin));
    for (auto point = begin; point != end; ++point) {
        // Each point is copied on its own. The shift call is skipped for a zero offset, so a plain
        // copy keeps the source's timestamps.
        copy.push_back(point->copy());
        if (offsetTimestampBy != 0.0)
            copy.back().offsetTimeStamp(offsetTimestampBy);
    }
    return copy;
}

} // namespace

// ---- copies of tracks and activities ----

Track Data::copyTrackFromTrack(const Track& points, double offsetTimestampBy)
{
    return copyPointRange(points.begin(), points.end(), offsetTimestampBy);
}

Data::ActivityRef Data::internalCreateActivityByUsingTrackFromActivity(Activity& source, qsizetype location,
                                                                       qsizetype length,
                                                                       std::optional<platform::Date> startDate,
                                                                       bool finalizeActivitySetup)
{
    // The use holds the source's track, loading it if allowed, until release or the end of scope.
    ActivityTrackUse use(source, [this](const Activity& each) { return canReloadTrackForActivity(each); });
    const TrackRef points = use.track();
    const qsizetype available = points ? qsizetype(points->size()) : 0;
    // A source with track data whose track cannot be loaded gives null. A source without track
    // data passes, with zero available points, so only location 0 and length 0 succeed and give an
    // empty track.
    if (source.hasTrackData() && !points) {
        platform::logLine(QStringLiteral("No copy of activity %1: its track could not be loaded").arg(source.uniqueId()));
        return nullptr;
    }
    // A range outside the points would read past the track.
    if (location < 0 || length < 0 || location > available || length > available - location)
        return nullptr;
    // The shift is the gap between the new start and the source's date, so every copied point
    // keeps its offset from the start; for example, a source dated 10:00 with startDate 12:00
    // moves each point two hours later.
    double shift = 0.0;
    if (startDate && source.date())
        shift = startDate->timeIntervalSinceDate(*source.date());
    Track stretch;
    if (points)
        stretch = copyPointRange(points->begin() + location, points->begin() + location + length, shift);
    // The source track is given up once the points are copied, before the new activity is built
    // and set up.
    use.release();
    auto made = std::make_shared<Activity>(std::make_shared<Track>(std::move(stretch)), source.timeZoneName());
    // The join passes false because it merges further points first and runs the setup itself
    // afterwards.
    if (finalizeActivitySetup)
        internalSetupCopiedActivity(*made, source, startDate, false);
    return made;
}

void Data::internalSetupCopiedActivity(Activity& activity, const Activity& original,
                                       std::optional<platform::Date> startDate, bool clearUseOriginalDeviceDataFlag)
{
    // The calculations read the type's intensity assignment through the activity's data set.
    activity.setTarvikData(this);
    // With track data, the flags, derived figures, extents and date all come from the copied
    // points; without it, every property of the original is copied and the laps are prepared for
    // the athlete.
    if (activity.hasTrackData()) {
        activity.updateTrackFlags();
        activity.copyStaticPropertiesFrom(original);
        if (clearUseOriginalDeviceDataFlag)
            activity.setUsesOriginalLapData(false);
        calculatePropertiesForAthlete(activity, m_athlete.get(), m_preferences.get(), true);
        activity.recalculateExtentsAndStartEndLocation();
        if (const TrackPoint* first = activity.firstTrackPointWithValidTimestamp())
            activity.setDate(first->timeStamp());
    } else {
        // A new activity starts with empty extents; the copy keeps them so.
        activity.copyAllPropertiesFrom(original);
        activity.prepareLapsWithAthlete(m_athlete.get());
    }
    // An explicit start date overrides the date taken from the first timestamp or from the
    // original.
    if (startDate)
        activity.setDate(startDate);
    // The import hash is made last, after the date is settled.
    activity.makeImportHash();
}

// ---- adding clones ----

void Data::internalAddClonedActivities(const ActivityList& activities)
{
    for (const ActivityRef& activity : activities) {
        // Counted first: the store's undo record of the counters then comes back after the
        // addition's, which counts the activity out again through its equipment ids.
        if (m_equipment && !activity->equipmentIds().isEmpty())
            m_equipment->takeNoteOfActivity(*activity, activity->equipmentIds());
        internalAddActivity(activity);
    }
    // The groups are updated once, after every activity in the list has been added.
    if (m_activityGroups) {
        m_activityGroups->makeGroupsForActivities(activities);
        m_activityGroups->updateCustomGroupCountersForActivities(activities, ActivityGroupCountingAdd);
    }
}

void Data::internalAddClonedActivitiesNotUndoable(const ActivityList& activities)
{
    // Unlike the undoable path, the activities are added here before equipment use is counted.
    addActivitiesNotUndoable(activities);
    for (const ActivityRef& activity : activities)
        if (m_equipment && !activity->equipmentIds().isEmpty())
            m_equipment->takeNoteOfActivity(*activity, activity->equipmentIds());
    if (m_activityGroups) {
        m_activityGroups->makeGroupsForActivities(activities);
        m_activityGroups->updateCustomGroupCountersForActivities(activities, ActivityGroupCountingAdd);
    }
}

Data::ActivityRef Data::createActivityByUsingTrackFromActivity(Activity& source, qsizetype location, qsizetype length,
                                                               std::optional<platform::Date> startDate)
{
    // Null when the range is rejected or the track cannot be loaded; nothing is added in that
    // case.
    ActivityRef made = internalCreateActivityByUsingTrackFromActivity(source, location, length, startDate, true);
    if (made)
        internalAddClonedActivities({made});
    return made;
}

// ---- split and duplicate ----

Data::ActivityList Data::createActivitiesBySplittingActivity(Activity& activity, qsizetype index)
{
    // One load for both halves.
    ActivityTrackUse use(activity, [this](const Activity& each) { return canReloadTrackForActivity(each); });
    const qsizetype count = pointCountOfActivity(activity);
    // The index must name a point inside the track, and a track that cannot be loaded gives no
    // parts.
    if (index < 0 || index >= count || !use.track())
        return {};
    setActionName(kSplittingTrackActionName);
    ActivityList parts;
    // The split point belongs to both halves. For example, with 10 points and index 4, the first
    // part is points 0 to 4 (5 points) and the second is points 4 to 9 (6 points). A part that
    // fails is left out, so fewer than two parts can come back.
    for (const auto& [location, length] : {std::pair{qsizetype(0), index + 1}, std::pair{index, count - index}})
        if (ActivityRef part = createActivityByUsingTrackFromActivity(activity, location, length, std::nullopt))
            parts.append(part);
    return parts;
}

Data::ActivityRef Data::createActivityByDuplicatingActivity(Activity& activity, platform::Date date)
{
    const std::optional<QString> typeId = activity.activityTypeId();
    // The type is looked up only when the activity has a type id and the data set has types.
    const auto type = typeId && m_activityTypes ? m_activityTypes->activityTypeForId(*typeId) : nullptr;
    // The import counter is reset before the copy is added, and the copy is then noted as a new
    // import of that type, followed by a recount of that type's achievements.
    if (type)
        type->resetImportCounter();
    // The whole track is copied, dated at the given date.
    ActivityRef copy = createActivityByUsingTrackFromActivity(activity, 0, pointCountOfActivity(activity), date);
    if (!copy)
        return nullptr;
    // Weather is gathered only when the copy has a start location.
    if (copy->startLocation())
        gatherWeatherInformation(*copy);
    if (type) {
        type->takeNoteOfNewActivityImport(*copy);
        calculateAchievementsForActivityType(*type);
    }
    return copy;
}

// ---- join and merge ----

// The new track grows while each source's track is loaded for its turn only, so a join of many
// long activities holds the new track and one source track at a time.
Data::ActivityRef Data::createActivityByJoiningActivities(const ActivityList& activities)
{
    // Fewer than two activities give null, since there is nothing to join.
    if (activities.size() < 2)
        return nullptr;
    ActivityList ordered = activities;
    // The stable sort keeps input order among activities with equal selection indices.
    std::stable_sort(ordered.begin(), ordered.end(), [](const ActivityRef& a, const ActivityRef& b) {
        return a->selectionOrderIndex() < b->selectionOrderIndex();
    });
    const ActivityRef& base = ordered.front();
    ActivityRef joined =
        internalCreateActivityByUsingTrackFromActivity(*base, 0, pointCountOfActivity(*base), base->date(), false);
    if (!joined)
        return nullptr;
    // The whole workout's calories: the base's count too.
    std::optional<double> calories = base->calories();
    const auto canReload = [this](const Activity& each) { return canReloadTrackForActivity(each); };
    for (qsizetype i = 1; i < ordered.size(); ++i) {
        const ActivityRef& further = ordered.at(i);
        ActivityTrackUse use(*further, canReload);
        // An activity whose track cannot be loaded is skipped entirely, and its calories are not
        // counted either.
        if (further->hasTrackData() && !use.track()) {
            platform::logLine(QStringLiteral("Activity %1 is left out of the join: its track could not be loaded")
                                  .arg(further->uniqueId()));
            continue;
        }
        joined->mergeTrackpointsFromActivity(*further, true);
        joined->mergeOriginalLapDataFromActivity(*further);
        // value_or(0) starts the sum from zero when the base has no count; for example, none, 200
        // and 300 give 500, and when no activity has a count the total stays empty.
        if (further->calories())
            calories = calories.value_or(0.0) + *further->calories();
    }
    joined->setCalories(calories);
    const QVariantList othersLapData = joined->originalLapData();
    // Setup uses the base as original, so the join takes the base's static properties.
    internalSetupCopiedActivity(*joined, *base, base->date(), true);
    // The setup copied the base's lap data over the merged ones: the others' follow the base's.
    if (!othersLapData.isEmpty())
        joined->setOriginalLapData(joined->originalLapData() + othersLapData);
    // The join is added in one undoable step, after its lap data are complete.
    internalAddClonedActivities({joined});
    return joined;
}

Data::ActivityRef Data::createActivityByMergingActivities(const ActivityList& activities)
{
    // The merger reads every track at once; those loaded for it leave memory again afterwards.
    std::vector<std::unique_ptr<ActivityTrackUse>> uses;
    // Every track is held at once because the merger reads them all together; null entries get no
    // track use.
    for (const ActivityRef& source : activities)
        if (source)
            uses.push_back(std::make_unique<ActivityTrackUse>(
                *source, [this](const Activity& each) { return canReloadTrackForActivity(each); }));
    TarvikActivityMerger merger(this);
    ActivityRef primary;
    Track track = merger.mergeActivityTracks(activities, &primary);
    // The source tracks are released before setup, so only the merged track stays in memory.
    uses.clear();
    // Null when the merger yields no points or names no primary activity.
    if (track.empty() || !primary)
        return nullptr;
    auto merged = std::make_shared<Activity>(std::make_shared<Track>(std::move(track)), primary->timeZoneName());
    // The primary activity supplies the time zone and the copied properties; the date comes from
    // the merged points.
    internalSetupCopiedActivity(*merged, *primary, std::nullopt, false);
    bool allLatest = true;
    // The import file hashes of every source are collected on the result. The result counts as a
    // latest import only when every source is one.
    for (const ActivityRef& source : activities) {
        if (const auto& hashes = source->importFileHashes())
            merged->addImportFileHashes(hashes->values());
        allLatest = allLatest && isLatestImportActivity(*source);
    }
    if (allLatest)
        addLatestImportActivity(*merged);
    internalAddClonedActivities({merged});
    return merged;
}
