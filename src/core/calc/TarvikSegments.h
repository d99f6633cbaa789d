#pragma once

#include "src/core/calc/SegmentSectionSources.h"
#include "src/core/calc/TarvikSegment.h"

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"

#include "src/core/calc/ActivityEffort.h"
#include "src/core/calc/TarvikBackgroundTask.h"
#include "src/core/calc/TarvikBackgroundTaskTarget.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QVariantMap>
#include <optional>

class Activity;
class TarvikAthlete;
class TarvikBackgroundProcessor;

namespace platform {
class KeyedUnarchiver;
class UndoManager;
} // namespace platform

// Notifications (object: the store; user info: the two keys below).
inline const QString kTarvikSegmentAddedNotificationName = QStringLiteral("kTarvikSegmentAddedNotificationName");
inline const QString kTarvikSegmentRemovedNotificationName = QStringLiteral("kTarvikSegmentRemovedNotificationName");
inline const QString kTarvikSegmentNotificationSegmentIdKey = QStringLiteral("kTarvikSegmentNotificationSegmentIdKey");
// A QStringList of activity ids.
inline const QString kTarvikSegmentNotificationActivityIdsKey =
    QStringLiteral("kTarvikSegmentNotificationActivityIdsKey");
// Observation contexts (compared by address).
inline const QString kTarvikSegmentPropertyChangeContext = QStringLiteral("kTarvikSegmentPropertyChangeContext");
inline const QString kTarvikSegmentMatchesChangeContext = QStringLiteral("kTarvikSegmentMatchesChangeContext");
// Key paths of the structural undo records.
inline const QString kTarvikDataChangeSegmentAdded = QStringLiteral("kTarvikDataChangeSegmentAdded");
inline const QString kTarvikDataChangeSegmentRemoved = QStringLiteral("kTarvikDataChangeSegmentRemoved");
// Background tasks: the ids of the segments to look for (type 0), whether to narrow them by a
// first match test (type 0), and the entries of a type 2 result record.
inline const QString kTarvikSegmentsBackgroundTaskSegmentsKey =
    QStringLiteral("kTarvikSegmentsBackgroundTaskSegmentsKey");
inline const QString kTarvikSegmentsBackgroundTaskCheckExtentsKey =
    QStringLiteral("kTarvikSegmentsBackgroundTaskCheckExtentsKey");
inline const QString kTarvikSegmentMatchInfoUpdateMatchInfoKey =
    QStringLiteral("kTarvikSegmentMatchInfoUpdateMatchInfoKey");
inline const QString kTarvikSegmentMatchInfoUpdatePropertiesKey =
    QStringLiteral("kTarvikSegmentMatchInfoUpdatePropertiesKey");

// The document's segments in the order added, found by id, with an index of all matches by
// activity kept in step with the segments' match lists. Adds and removes segments and records
// every observed change for undo while it has an undo manager; each record marks it dirty for
// the package writer. Lives in a std::shared_ptr (its undo records hold it). Main thread,
// except where a method says otherwise.
class TarvikSegments : public platform::Object,
                       public platform::Coding,
                       public SegmentNameLookup,
                       public TarvikBackgroundTaskTarget,
                       private platform::KeyValueObserver {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikSegments>;
    using ItemList = QList<TarvikSegment::Ref>;

    TarvikSegments() = default;
    ~TarvikSegments() override;

    // Changes made while one lives register no undo but still mark the store dirty, so that
    // they are saved: results of background matching, document upgrades.
    class ChangesWithoutUndo {
    public:
        explicit ChangesWithoutUndo(TarvikSegments& store) : m_store(store) { ++m_store.m_changesWithoutUndo; }
        ~ChangesWithoutUndo() { --m_store.m_changesWithoutUndo; }
        ChangesWithoutUndo(const ChangesWithoutUndo&) = delete;
        ChangesWithoutUndo& operator=(const ChangesWithoutUndo&) = delete;

    private:
        TarvikSegments& m_store;
    };

    // ---- items, the observable to-many property "items" ----
    const ItemList& items() const { return m_items; }
    qsizetype countOfItems() const { return m_items.size(); }
    TarvikSegment::Ref objectInItemsAtIndex(qsizetype index) const { return m_items.value(index); }
    void insertObjectInItemsAtIndex(const TarvikSegment::Ref& segment, qsizetype index);
    void removeObjectFromItemsAtIndex(qsizetype index);
    void replaceObjectInItemsAtIndex(qsizetype index, const TarvikSegment::Ref& segment);

    platform::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(platform::UndoManager* undoManager) { m_undoManager = undoManager; }
    bool isDirty() const { return m_isDirty; }
    void setIsDirty(bool dirty) { m_isDirty = dirty; }
    // The archive lacked "segments_v410": the averages of all stored matches are recomputed.
    bool requiresMatchInfoUpgrade() const { return m_requiresMatchInfoUpgrade; }
    // The archive lacked "segments_v504": all matches are recomputed.
    bool requiresSegmentRecalculationV50() const { return m_requiresSegmentRecalculationV50; }

    void startObservingData();
    void stopObservingData();
    void startObservingSegment(TarvikSegment& segment);
    void stopObservingSegment(TarvikSegment& segment);
    // The 14 plain properties observed for undo.
    static const QStringList& observedSegmentKeys();

    // ---- questions ----
    TarvikSegment::Ref segmentById(const QString& segmentId) const { return m_segmentIndex.value(segmentId); }
    QString segmentNameForId(const QString& segmentId) const override;
    // None when no segment has a Strava id.
    std::optional<QSet<qint64>> allStravaIds() const;
    // A copy of the activity's matches in the order recorded; empty when it has none.
    TarvikSegmentMatchList matchInfosForActivity(const Activity& activity) const;
    TarvikSegmentMatchList matchInfosForActivityId(const QString& activityId) const
    {
        return m_activityMatchIndex.value(activityId);
    }
    // The distinct segments of the activity's matches, in no particular order.
    ItemList segmentsForActivity(const Activity& activity) const;
    // The activity's matches grouped per segment, in the order the activity reaches the
    // segments; empty when it has none.
    QList<TarvikSegmentMatchInfoCollection> segmentSortedMatchInfoCollectionsForActivity(const Activity& activity) const;
    static QList<TarvikSegmentMatchInfoCollection>
    segmentSortedMatchInfoCollectionsForMatchInfos(const TarvikSegmentMatchList& matchInfos);

    // ---- changes ----
    void addSegments(const ItemList& segments);
    void undoableAddSegment(const TarvikSegment::Ref& segment);
    void undoableRemoveSegment(const TarvikSegment::Ref& segment);
    void removeSegmentWithId(const QString& segmentId);
    // Records one match of the activity; nothing when its segment is not in the store.
    void addMatchInfo(const TarvikSegmentMatchInfo::Ref& matchInfo, const QString& activityId);
    void addMatchInfo(const TarvikSegmentMatchInfo::Ref& matchInfo, const Activity& activity);
    // Records the activity's matches, each segment's in one change of its match list.
    void addMatchInfos(const TarvikSegmentMatchList& matchInfos, const QString& activityId);
    void removeActivityWithId(const QString& activityId);
    // Drops the segment's matches from the activity's index entry only.
    void removeSegmentWithId(const QString& segmentId, const QString& activityId);
    void removeAllSegmentMatches();
    void removeMatchlessSegments();

    // ---- matching (main thread unless said otherwise) ----
    // The segments whose boxes lie within the box grown by the matching margin.
    ItemList segmentsInsideExtents(const GeoMapExtents& extents) const;
    // Those of the activities that have matches, in order.
    template <class Activities>
    Activities activitiesHavingMatchInfosFromActivities(const Activities& activities) const
    {
        Activities having;
        for (const auto& activity : activities)
            if (activity && m_activityMatchIndex.contains(activity->uniqueId()))
                having.push_back(activity);
        return having;
    }
    // Those of the activities, but `exempt`, whose valid box grown by the margin holds the box
    // of at least one of the segments, in order.
    static QList<platform::Ref<Activity>> activitiesPossiblyContainingSegments(
        const ItemList& segments, const QList<platform::Ref<Activity>>& candidates, const Activity* exempt);
    // A new unnamed segment over the track range (inclusive), not added; in test mode none,
    // with `canMake` telling whether one could be made.
    static TarvikSegment::Ref makeSegmentForActivity(const Activity& activity, qint64 startIndex, qint64 endIndex,
                                                     bool testOnly, bool* canMake = nullptr);
    // The segments of the Strava objects that are dictionaries and describe one.
    static ItemList segmentsWithStravaJSONObjects(const QJsonArray& objects);

    // Any thread: the segment's matches in the track, with the activity's id and, with an
    // athlete, their averages.
    static TarvikSegmentMatchList segmentMatchInfosForActivity(const Activity& activity, const TrackRef& track,
                                                               const SegmentGeometry& segment,
                                                               const TarvikAthlete* athlete,
                                                               const SharedStepDistances& steps = {});
    // Any thread: the matches of those segments whose boxes lie within the activity's grown
    // box. One step-distance table serves them all.
    static TarvikSegmentMatchList matchInfosForSegmentsInActivity(const Activity& activity, const TrackRef& track,
                                                                  const QList<SegmentGeometry>& segments,
                                                                  const TarvikAthlete* athlete);
    // Any thread: of the segments whose boxes lie within the activity's grown box, those that
    // match in the track, in order.
    static QList<SegmentGeometry> filteredSegmentsCoveredByActivity(const Activity& activity, const TrackRef& track,
                                                                    const QList<SegmentGeometry>& segmentsToTest);
    // The matches of the stored segments (or of those given) that the activity covers.
    TarvikSegmentMatchList matchInfosForSegmentsCoveredByActivity(const Activity& activity, const TrackRef& track,
                                                                  const std::optional<ItemList>& segmentsToTest,
                                                                  const TarvikAthlete* athlete) const;
    // Matches an activity that the document adds and records its matches, undoable with the
    // addition. No notification.
    void updateSegmentsForActivity(const Activity& activity, const TrackRef& track, const TarvikAthlete* athlete);

    // ---- background tasks ----
    // The type 0 task over the activities that may hold the segments (all when none are given),
    // the priority activity first and without the box test. The info names the segments by id;
    // the worker reads copies of them taken when the task starts.
    TarvikBackgroundTask::Ref makeBackgroundTaskForActivities(const QList<platform::Ref<Activity>>& activities,
                                                              const std::optional<ItemList>& segments,
                                                              const platform::Ref<Activity>& priorityActivity,
                                                              bool checkExtents) const;
    TarvikBackgroundTask::Ref makeBackgroundTaskForActivities(const QList<platform::Ref<Activity>>& activities,
                                                              bool checkExtents) const
    {
        return makeBackgroundTaskForActivities(activities, std::nullopt, nullptr, checkExtents);
    }
    // The type 2 task over those of the activities that have matches.
    TarvikBackgroundTask::Ref
    makeBackgroundTaskForUpdatingMatchInfoPropertiesWithActivities(const QList<platform::Ref<Activity>>& activities) const;
    // Adds the segments (undoable) and queues the task that finds their matches.
    void addSegments(const ItemList& segments, const QList<platform::Ref<Activity>>& activities,
                     const platform::Ref<Activity>& priorityActivity, TarvikBackgroundProcessor& processor);

    std::shared_ptr<const TarvikBackgroundTaskContext> backgroundTaskContext(const TarvikBackgroundTask& task) override;
    std::any processBackgroundTaskWithActivity(const Activity& activity, const TrackRef& track, qint32 type,
                                               const QVariantMap& info, TarvikAthlete& athlete,
                                               const TarvikBackgroundTaskContext* context) override;
    // Records without undo but marks the store dirty; a match whose segment or activity went
    // meanwhile takes nothing.
    void applyBackgroundTaskResults(const std::any& results, Activity& activity, qint32 type,
                                    const QVariantMap& info) override;

    // ---- undo ----
    static QVariantMap makeUndoDictionaryForObject(const platform::ObjectRef& object, const QString& keyPath,
                                                   const QVariant& value);
    void registerUndoForSegment(const TarvikSegment::Ref& segment, const QString& change);
    // Replays a record of object, key path and old value; what it changes records the redo.
    void executeUndo(const QVariantMap& record);

    // Archive class "TarvikSegments", secure keyed coding.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikSegments"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    friend class ChangesWithoutUndo;

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                const platform::KeyValueChange& change, const void* context) override;
    void registerUndo(const platform::ObjectRef& object, const QString& keyPath, const QVariant& value);
    void updateActivityMatchIndexForSegment(const QList<TarvikSegmentMatchInfo*>& added,
                                            const QList<TarvikSegmentMatchInfo*>& removed);
    void addMatchInfoToActivityMatchIndex(const TarvikSegmentMatchInfo::Ref& matchInfo);
    void removeMatchInfoFromActivityMatchIndex(const TarvikSegmentMatchInfo* matchInfo);
    void indexMatchesOfSegment(const TarvikSegment& segment);
    void postNotification(const QString& name, const QString& segmentId, const QStringList& activityIds);
    void markDirtyWithoutUndo()
    {
        if (m_undoManager)
            m_isDirty = true;
    }

    ItemList m_items;
    QHash<QString, TarvikSegment::Ref> m_segmentIndex;
    QHash<QString, TarvikSegmentMatchList> m_activityMatchIndex;
    platform::UndoManager* m_undoManager = nullptr;
    bool m_isDirty = false;
    bool m_matchIndexUpdateDisabled = false;
    bool m_requiresMatchInfoUpgrade = false;
    bool m_requiresSegmentRecalculationV50 = false;
    int m_changesWithoutUndo = 0;
    QSet<const TarvikSegment*> m_observedSegments;
};
