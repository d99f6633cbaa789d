#include "src/core/data/ActivityTrackUse.h"
#include "src/core/data/TarvikData.h"

#include "src/core/calc/ActivityEffort.h"
#include "src/core/calc/ActivityPropertyCalculation.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "platform/core/ConcurrentPerform.h"

#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

using Data = TarvikData;

// ---- region information ----

std::optional<Data::RegionInfoIndex> Data::regionActivityTypeIndex() const
{
    ActivityList newestFirst = m_activities;
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [](const ActivityRef& a, const ActivityRef& b) {
        return a->dateCompareReverse(*b) == platform::OrderedAscending;
    });
    RegionInfoIndex index;
    for (const ActivityRef& activity : std::as_const(newestFirst)) {
        const std::optional<QString> typeId = activity->activityTypeId();
        if (!typeId || index.contains(*typeId) || !activity->hasRegionInformation())
            continue;
        if (std::optional<QVariantMap> info = activity->regionInfoDictionary())
            index.insert(*typeId, std::move(*info));
    }
    if (index.isEmpty())
        return std::nullopt;
    return index;
}

void Data::updateRegionInformationForActivity(Activity& activity, const Track* track, bool overwrite,
                                              const std::optional<RegionInfoIndex>& regionInfoIndex,
                                              bool updateTimezone, const TarvikActivityTypes* activityTypes,
                                              const QString& systemZone)
{
    const std::optional<QString> typeId = activity.activityTypeId();
    const auto type = activityTypes && typeId ? activityTypes->activityTypeForId(*typeId) : nullptr;
    const bool zoneFromRegion = updateTimezone && !(type && type->alwaysUsesLocalTimezone());
    activity.updateRegionInformation(overwrite, track, zoneFromRegion);
    // Also when the region gave none: an activity without a zone shows wrong times of day.
    if (activity.timeZoneName().isEmpty())
        activity.setTimeZoneName(systemZone);
    if (regionInfoIndex && typeId && !activity.hasRegionInformation() && !activity.startLocation()) {
        const auto info = regionInfoIndex->constFind(*typeId);
        if (info != regionInfoIndex->constEnd())
            activity.copyRegionInformationFromInfoDictionary(*info);
    }
}

void Data::updateRegionInformation(bool overwrite, const std::optional<RegionInfoIndex>& regionInfoIndex,
                                   bool updateTimezone, const TarvikActivityTypes* activityTypes)
{
    const QString systemZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    // The country index answers on several threads at once; each activity is looked up on its own.
    platform::concurrentPerform(m_activities.size(), m_concurrentCalculationWidth, [&]() -> platform::ConcurrentBody {
        return [&](qsizetype index) {
            Activity& activity = *m_activities.at(index);
            const TrackRef track = activity.track();
            updateRegionInformationForActivity(activity, track.get(), overwrite, regionInfoIndex, updateTimezone,
                                               activityTypes, systemZone);
        };
    });
}

void Data::updateAllTrackFlags()
{
    platform::concurrentPerform(m_activities.size(), m_concurrentCalculationWidth, [this]() -> platform::ConcurrentBody {
        return [this](qsizetype index) { m_activities.at(index)->updateTrackFlags(); };
    });
}

// ---- thresholds, effort and recalculation ----

void Data::updateAthleteThresholdsForActivity(const Activity& activity)
{
    if (const int assignment = intensityAssignmentForActivity(activity))
        updateThresholdMeasuresForAthlete(activity, m_athlete.get(), assignment);
}

void Data::updateEffortForActivity(Activity& activity)
{
    const TrackRef track = activity.track();
    calculateEffortWithAthlete(activity, m_athlete.get(), intensityAssignmentForActivity(activity),
                               track ? currentRunSharedStepDistances(*track) : nullptr);
}

namespace {

// The data set as the activities of one calculation thread see it: all of it but the athlete,
// which is that thread's own copy, because the athlete's lookups fill caches as they answer.
class ThreadDocument final : public ActivityDocument {
public:
    ThreadDocument(Data& data, platform::Ref<TarvikAthlete> athlete) : m_data(data), m_athlete(std::move(athlete)) {}
    ActivityTrackLoader* trackCoordinator() override { return m_data.trackCoordinator(); }
    const ActivityEquipmentStore* equipment() const override { return m_data.equipment(); }
    TarvikAthlete* athlete() const override { return m_athlete.get(); }
    TarvikDocumentPreferences* preferences() const override { return m_data.preferences(); }
    bool isLatestImportActivityId(const QString& uniqueId) const override
    {
        return m_data.isLatestImportActivityId(uniqueId);
    }
    const ActivityTypeDirectory* activityTypes() const override { return m_data.activityTypes(); }
    std::optional<QString> activityTypeIdForIdOrName(const QString& idOrName) const override
    {
        return m_data.activityTypeIdForIdOrName(idOrName);
    }
    std::optional<QString> defaultActivityTypeId() const override { return m_data.defaultActivityTypeId(); }
    int intensityAssignmentForActivity(const Activity& activity) const override
    {
        return m_data.intensityAssignmentForActivity(activity);
    }
    std::shared_ptr<Activity> activityWithId(const QString& uniqueId) const override
    {
        return m_data.activityWithId(uniqueId);
    }

private:
    Data& m_data;
    platform::Ref<TarvikAthlete> m_athlete;
};

// Runs a step for each index in index order as the indexes are marked done (in any order, on
// any threads): the thread that completes the next one runs it and those ready after it, one
// thread at a time and outside the lock, so that no thread waits for its turn. Threads waiting
// for the last step wake together on a flag: woken through a condition variable, each would
// take the lock in turn, and on a virtual machine every such turn may cost a wake-up of tens of
// microseconds.
class StepsInOrder {
public:
    StepsInOrder(qsizetype count, std::function<void(qsizetype)> step)
        : m_done(size_t(count), false), m_step(std::move(step))
    {
    }

    void markDone(qsizetype index)
    {
        std::unique_lock lock(m_mutex);
        m_done[size_t(index)] = true;
        if (m_running)
            return;
        m_running = true;
        while (m_next < qsizetype(m_done.size()) && m_done[size_t(m_next)]) {
            lock.unlock();
            m_step(m_next);
            lock.lock();
            ++m_next;
        }
        m_running = false;
        if (m_next == qsizetype(m_done.size())) {
            m_finished.store(true, std::memory_order_release);
            m_finished.notify_all();
        }
    }

    void waitForAll()
    {
        while (!m_finished.load(std::memory_order_acquire))
            m_finished.wait(false, std::memory_order_acquire);
    }

private:
    std::mutex m_mutex;
    std::atomic<bool> m_finished = false;
    std::vector<bool> m_done;
    qsizetype m_next = 0;
    bool m_running = false;
    std::function<void(qsizetype)> m_step;
};

platform::Ref<TarvikAthlete> athleteCopy(const TarvikAthlete& athlete)
{
    auto copy = TarvikAthlete::initForImport();
    copy->copyDataForImportFrom(athlete);
    return copy;
}

} // namespace

void Data::forEachActivityConcurrently(const ActivityList& activities, const ActivityWork& work,
                                       const std::function<void(Activity&)>& between, const ActivityWork& second)
{
    const qsizetype count = activities.size();
    const int width = count > 1 ? m_concurrentCalculationWidth : 1;
    if (width <= 1 || !m_athlete) {
        for (const ActivityRef& activity : activities)
            work(*activity, m_athlete.get());
        if (between)
            for (const ActivityRef& activity : activities)
                between(*activity);
        if (second)
            for (const ActivityRef& activity : activities)
                second(*activity, m_athlete.get());
        return;
    }
    // The first works see the athlete as it was before any step between, which changes it while
    // they still run. Threads copy the data set's own until the first step: that one waits for
    // copies under way and, unless every thread has its copy, keeps a snapshot for the threads
    // still to come. A long log takes a millisecond to copy; this way no copy holds up the start.
    const int threads = int(std::min<qsizetype>(width, count));
    std::shared_mutex firstCopyLock;
    platform::Ref<TarvikAthlete> snapshot;
    std::atomic<int> firstCopies = 0;
    bool snapshotTaken = false;
    const auto firstCopy = [&]() {
        std::shared_lock lock(firstCopyLock);
        platform::Ref<TarvikAthlete> copy = athleteCopy(snapshot ? *snapshot : *m_athlete);
        ++firstCopies;
        return copy;
    };
    std::optional<StepsInOrder> steps;
    if (between)
        steps.emplace(count, [&](qsizetype index) {
            // Steps run one at a time, so the flag needs no lock of its own.
            if (!snapshotTaken) {
                std::unique_lock lock(firstCopyLock);
                if (firstCopies < threads)
                    snapshot = athleteCopy(*m_athlete);
                snapshotTaken = true;
            }
            between(*activities.at(index));
        });
    // Each thread copies the athlete (its whole log) when it takes its first activity of a pass,
    // beside the others, so the copies are not made one after the other under the loop's lock.
    // The second pass takes the indexes after the first on the same threads, which go on
    // without a second start once the last step between is done.
    struct ThreadDocuments {
        std::unique_ptr<ThreadDocument> first;
        std::unique_ptr<ThreadDocument> second;
    };
    const auto workOn = [this](std::unique_ptr<ThreadDocument>& own, const auto& copyAthlete, Activity& activity,
                               const ActivityWork& each) {
        if (!own)
            own = std::make_unique<ThreadDocument>(*this, copyAthlete());
        // Only activities that see this data set see the copy, and only for their turn.
        ActivityDocument* seen = activity.tarvikData();
        if (seen == this)
            activity.setTarvikData(own.get());
        each(activity, own->athlete());
        activity.setTarvikData(seen);
    };
    platform::concurrentPerform(second ? 2 * count : count, width, [&]() -> platform::ConcurrentBody {
        auto documents = std::make_shared<ThreadDocuments>();
        return [&, documents](qsizetype index) {
            if (index < count) {
                workOn(documents->first, firstCopy, *activities.at(index), work);
                if (steps)
                    steps->markDone(index);
                return;
            }
            // Every first index is taken by a working thread before any second one: this ends.
            if (steps)
                steps->waitForAll();
            documents->first.reset();
            workOn(documents->second, [this] { return athleteCopy(*m_athlete); }, *activities.at(index - count),
                   second);
        };
    });
}

// Each pass loads a track for its turn only, so that thousands of activities never sit in
// memory together; effort still comes after every threshold update of the list, which follow
// the list's order as the properties they need become known. The other work treats each
// activity on its own and may run on several threads: without threshold updates it is all one
// pass, so that no thread waits at the end of one pass for the last activity of another.
void Data::calculatePropertiesForActivities(const ActivityList& activities, bool updatingTrainingThresholds)
{
    calculatePropertiesForActivities(activities, updatingTrainingThresholds, {});
}

void Data::calculatePropertiesForActivities(const ActivityList& activities, bool updatingTrainingThresholds,
                                            const ActivityPassSteps& steps)
{
    const auto canReload = [this](const Activity& activity) { return canReloadTrackForActivity(activity); };
    const ActivityList list = activities;
    const auto effort = [&](Activity& activity, TarvikAthlete* athlete, const Track* track) {
        calculateEffortWithAthlete(activity, athlete, intensityAssignmentForActivity(activity));
        if (steps.afterEffort)
            steps.afterEffort(activity, track);
    };
    const ActivityWork properties = [&](Activity& activity, TarvikAthlete* athlete) {
        ActivityTrackUse use(activity, canReload);
        if (steps.beforeProperties)
            steps.beforeProperties(activity);
        activity.updateTrackFlags();
        calculatePropertiesForAthlete(activity, athlete, m_preferences.get(), false);
        if (!updatingTrainingThresholds)
            effort(activity, athlete, use.track().get());
    };
    if (!updatingTrainingThresholds) {
        forEachActivityConcurrently(list, properties);
        return;
    }
    forEachActivityConcurrently(
        list, properties,
        [&](Activity& activity) {
            ActivityTrackUse use(activity, canReload);
            updateAthleteThresholdsForActivity(activity);
        },
        [&](Activity& activity, TarvikAthlete* athlete) {
            ActivityTrackUse use(activity, canReload);
            effort(activity, athlete, use.track().get());
        });
}

void Data::DEBUGCalculateSegmentsThresholdsAndEffortPropertiesForActivity(Activity& activity)
{
    ActivityTrackUse use(activity, [this](const Activity& each) { return canReloadTrackForActivity(each); });
    if (m_segments)
        m_segments->updateSegmentsForActivity(activity, use.track(), m_athlete.get());
    updateAthleteThresholdsForActivity(activity);
    updateEffortForActivity(activity);
}

void Data::DEBUGCalculateSegmentsThresholdsAndEffortPropertiesForAllActivities()
{
    for (const ActivityRef& activity : ActivityList(m_activities))
        DEBUGCalculateSegmentsThresholdsAndEffortPropertiesForActivity(*activity);
}
