/*
 * Keeps the document's segment list, an id-to-segment index and a per-activity index of match
 * infos in step. Every change to the list passes through the will/did change calls on "items", so
 * observers see each insertion, removal or replacement at its index. Adding or removing a segment
 * registers undo, starts or stops observing it, updates the activity index from the segment's
 * matches and posts a notification naming the affected activities.
 */
#include "src/core/calc/TarvikSegments.h"

#include "src/core/model/Activity.h"

#include "platform/core/IndexSet.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

#include <algorithm>

using Segments = TarvikSegments;

namespace {

const QString kItemsKey = QStringLiteral("items");

// Unnamed segments are shown as "(null)" in log lines.
QString displayName(const TarvikSegment& segment)
{
    return segment.name().value_or(QStringLiteral("(null)"));
}

} // namespace

// Chains to Object's table and exposes "items" read-only through items(), so changes go only
// through the indexed accessors below.
const platform::KeyTable& Segments::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Segments>(&Object::staticKeyTable()).readOnly(kItemsKey, &Segments::items).build();
    return table;
}

Segments::~TarvikSegments()
{
    // Stops observing before the store goes, so no observed object calls back into a destroyed
    // store.
    stopObservingData();
}

void Segments::insertObjectInItemsAtIndex(const TarvikSegment::Ref& segment, qsizetype index)
{
    // A null segment is ignored with no change notification. A repeated uniqueId overwrites the id
    // index entry, so segmentById returns the newest.
    if (!segment)
        return;
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Insertion, at, kItemsKey);
    m_items.insert(index, segment);
    m_segmentIndex.insert(segment->uniqueId(), segment);
    didChange(platform::ChangeKind::Insertion, at, kItemsKey);
}

void Segments::removeObjectFromItemsAtIndex(qsizetype index)
{
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Removal, at, kItemsKey);
    const TarvikSegment::Ref segment = m_items.takeAt(index);
    // The id entry is removed only if it still points to this very segment, so another segment
    // that took over the same id stays findable.
    if (m_segmentIndex.value(segment->uniqueId()) == segment)
        m_segmentIndex.remove(segment->uniqueId());
    didChange(platform::ChangeKind::Removal, at, kItemsKey);
}

void Segments::replaceObjectInItemsAtIndex(qsizetype index, const TarvikSegment::Ref& segment)
{
    if (!segment)
        return;
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Replacement, at, kItemsKey);
    // The slot is swapped in place, so observers see one replacement rather than a removal and an
    // insertion.
    const TarvikSegment::Ref previous = std::exchange(m_items[index], segment);
    if (m_segmentIndex.value(previous->uniqueId()) == previous)
        m_segmentIndex.remove(previous->uniqueId());
    m_segmentIndex.insert(segment->uniqueId(), segment);
    didChange(platform::ChangeKind::Replacement, at, kItemsKey);
}

QString Segments::segmentNameForId(const QString& segmentId) const
{
    const TarvikSegment::Ref segment = segmentById(segmentId);
    return segment ? segment->name().value_or(QString()) : QString();
}

std::optional<QSet<qint64>> Segments::allStravaIds() const
{
    // Duplicate Strava ids collapse into one entry; a store with segments but no Strava ids gives
    // none, not an empty set.
    QSet<qint64> ids;
    for (const TarvikSegment::Ref& segment : m_items)
        if (segment->stravaId())
            ids.insert(*segment->stravaId());
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}

TarvikSegmentMatchList Segments::matchInfosForActivity(const Activity& activity) const
{
    return m_activityMatchIndex.value(activity.uniqueId());
}

Segments::ItemList Segments::segmentsForActivity(const Activity& activity) const
{
    // Segments come in the order their first match appears in the activity's index entry; ids with
    // no stored segment are skipped.
    ItemList segments;
    QSet<QString> seen;
    for (const TarvikSegmentMatchInfo::Ref& info : m_activityMatchIndex.value(activity.uniqueId())) {
        if (seen.contains(info->segmentId()))
            continue;
        seen.insert(info->segmentId());
        if (TarvikSegment::Ref segment = segmentById(info->segmentId()))
            segments.append(std::move(segment));
    }
    return segments;
}

QList<TarvikSegmentMatchInfoCollection>
Segments::segmentSortedMatchInfoCollectionsForActivity(const Activity& activity) const
{
    return segmentSortedMatchInfoCollectionsForMatchInfos(matchInfosForActivity(activity));
}

QList<TarvikSegmentMatchInfoCollection>
Segments::segmentSortedMatchInfoCollectionsForMatchInfos(const TarvikSegmentMatchList& matchInfos)
{
    // Null entries are dropped first. Matches are then sorted by segment id and, within one
    // segment, by start index, so equal ids sit next to each other.
    TarvikSegmentMatchList sorted = matchInfos;
    sorted.removeAll(nullptr);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& first, const auto& second) {
        const int order = first->segmentId().compare(second->segmentId());
        if (order != 0)
            return order < 0;
        return first->startIndex() < second->startIndex();
    });
    // Each run of equal ids becomes one collection. With A@50, B@10 and A@5 the runs are [A@5,
    // A@50] and [B@10]. The collections are then ordered by their own startIndex, and the stable
    // sort keeps id order for ties.
    QList<TarvikSegmentMatchInfoCollection> collections;
    for (qsizetype index = 0; index < sorted.size(); ++index) {
        if (index == 0 || sorted[index]->segmentId() != sorted[index - 1]->segmentId())
            collections.append(TarvikSegmentMatchInfoCollection());
        collections.last().addMatchInfo(sorted[index]);
    }
    std::stable_sort(collections.begin(), collections.end(), [](const auto& first, const auto& second) {
        return first.startIndex() < second.startIndex();
    });
    return collections;
}

void Segments::addSegments(const ItemList& segments)
{
    for (const TarvikSegment::Ref& segment : segments)
        undoableAddSegment(segment);
}

void Segments::undoableAddSegment(const TarvikSegment::Ref& segment)
{
    // Null segments, empty ids and ids already in the store are skipped, so adding the same list
    // twice is harmless.
    if (!segment || segment->uniqueId().isEmpty() || m_segmentIndex.contains(segment->uniqueId()))
        return;
    // Undo and observation come before the insertion, and the matches are indexed after it; the
    // notification lists each activity once, in first-met order.
    registerUndoForSegment(segment, kTarvikDataChangeSegmentAdded);
    startObservingSegment(*segment);
    insertObjectInItemsAtIndex(segment, m_items.size());
    QStringList activityIds;
    for (const TarvikSegmentMatchInfo::Ref& info : segment->matches()) {
        addMatchInfoToActivityMatchIndex(info);
        if (info->activityId() && !activityIds.contains(*info->activityId()))
            activityIds.append(*info->activityId());
    }
    postNotification(kTarvikSegmentAddedNotificationName, segment->uniqueId(), activityIds);
}

void Segments::undoableRemoveSegment(const TarvikSegment::Ref& segment)
{
    if (!segment)
        return;
    // A segment not in the list is ignored; it is looked up by identity, not by id.
    const qsizetype index = m_items.indexOf(segment);
    if (index < 0)
        return;
    // Each activity's index entry loses this segment's matches once. The notification goes out
    // while the segment is still in the list, and the list removal comes last.
    QStringList activityIds;
    for (const TarvikSegmentMatchInfo::Ref& info : segment->matches()) {
        if (!info->activityId() || activityIds.contains(*info->activityId()))
            continue;
        activityIds.append(*info->activityId());
        removeSegmentWithId(segment->uniqueId(), *info->activityId());
    }
    postNotification(kTarvikSegmentRemovedNotificationName, segment->uniqueId(), activityIds);
    stopObservingSegment(*segment);
    registerUndoForSegment(segment, kTarvikDataChangeSegmentRemoved);
    removeObjectFromItemsAtIndex(index);
}

void Segments::removeSegmentWithId(const QString& segmentId)
{
    if (const TarvikSegment::Ref segment = segmentById(segmentId))
        undoableRemoveSegment(segment);
}

void Segments::addMatchInfo(const TarvikSegmentMatchInfo::Ref& matchInfo, const Activity& activity)
{
    addMatchInfo(matchInfo, activity.uniqueId());
}

void Segments::addMatchInfo(const TarvikSegmentMatchInfo::Ref& matchInfo, const QString& activityId)
{
    if (matchInfo)
        addMatchInfos({matchInfo}, activityId);
}

void Segments::addMatchInfos(const TarvikSegmentMatchList& matchInfos, const QString& activityId)
{
    // Per segment in the order first met, so that each match list changes once.
    QList<QString> order;
    // Groups the matches by segment id, so a segment met twice still gets a single addMatchInfos
    // call.
    QHash<QString, TarvikSegmentMatchList> bySegment;
    for (const TarvikSegmentMatchInfo::Ref& info : matchInfos) {
        if (!info)
            continue;
        auto found = bySegment.find(info->segmentId());
        if (found == bySegment.end()) {
            order.append(info->segmentId());
            found = bySegment.insert(info->segmentId(), {});
        }
        found->append(info);
    }
    for (const QString& segmentId : order) {
        const TarvikSegment::Ref segment = segmentById(segmentId);
        // Matches for segments that are not in the store are dropped without being stamped or
        // indexed.
        if (!segment)
            continue;
        const TarvikSegmentMatchList& infos = bySegment[segmentId];
        // Each match is stamped with the activity id before the segment takes it, because indexing
        // needs that id.
        for (const TarvikSegmentMatchInfo::Ref& info : infos)
            info->setActivityId(activityId);
        // The flag stays raised across the segment's change and the explicit indexing that
        // follows, and is cleared before the next segment.
        m_matchIndexUpdateDisabled = true;
        segment->addMatchInfos(infos);
        for (const TarvikSegmentMatchInfo::Ref& info : infos)
            addMatchInfoToActivityMatchIndex(info);
        m_matchIndexUpdateDisabled = false;
    }
}

void Segments::removeActivityWithId(const QString& activityId)
{
    // Each segment is asked only once to drop the activity's matches, even when it matched several
    // times; then the whole index entry goes.
    const TarvikSegmentMatchList matches = m_activityMatchIndex.value(activityId);
    QSet<QString> done;
    for (const TarvikSegmentMatchInfo::Ref& info : matches) {
        if (done.contains(info->segmentId()))
            continue;
        done.insert(info->segmentId());
        if (const TarvikSegment::Ref segment = segmentById(info->segmentId()))
            segment->removeMatchesForActivityId(activityId);
    }
    m_activityMatchIndex.remove(activityId);
}

void Segments::removeSegmentWithId(const QString& segmentId, const QString& activityId)
{
    const auto found = m_activityMatchIndex.find(activityId);
    if (found == m_activityMatchIndex.end())
        return;
    // When the entry is left empty it is erased, so contains() holds only for activities that
    // still have matches.
    found->removeIf([&segmentId](const TarvikSegmentMatchInfo::Ref& info) { return info->segmentId() == segmentId; });
    if (found->isEmpty())
        m_activityMatchIndex.erase(found);
}

void Segments::removeAllSegmentMatches()
{
    // Once every match is cleared, the pending recalculation flag is reset as well.
    m_requiresSegmentRecalculationV50 = false;
    m_activityMatchIndex.clear();
    for (const TarvikSegment::Ref& segment : std::as_const(m_items))
        segment->removeAllMatches();
}

void Segments::removeMatchlessSegments()
{
    // Walks backwards so that removing at index leaves the positions still to be visited
    // unchanged. No undo is registered for these removals.
    for (qsizetype index = m_items.size() - 1; index >= 0; --index) {
        const TarvikSegment::Ref segment = m_items[index];
        if (!segment->matches().isEmpty())
            continue;
        platform::logLine(QStringLiteral("Warning: Removing orphaned segment \"%1\"").arg(displayName(*segment)));
        stopObservingSegment(*segment);
        removeObjectFromItemsAtIndex(index);
    }
}

void Segments::addMatchInfoToActivityMatchIndex(const TarvikSegmentMatchInfo::Ref& matchInfo)
{
    // Matches with no activity id are not indexed.
    if (matchInfo && matchInfo->activityId())
        m_activityMatchIndex[*matchInfo->activityId()].append(matchInfo);
}

void Segments::removeMatchInfoFromActivityMatchIndex(const TarvikSegmentMatchInfo* matchInfo)
{
    if (!matchInfo->activityId())
        return;
    const auto found = m_activityMatchIndex.find(*matchInfo->activityId());
    if (found == m_activityMatchIndex.end())
        return;
    // Finds the entry by pointer identity and removes only its first occurrence; a match that is
    // not found leaves the entry unchanged.
    const qsizetype at =
        std::find_if(found->cbegin(), found->cend(), [matchInfo](const auto& info) { return info.get() == matchInfo; })
        - found->cbegin();
    if (at < found->size())
        found->removeAt(at);
    if (found->isEmpty())
        m_activityMatchIndex.erase(found);
}

void Segments::indexMatchesOfSegment(const TarvikSegment& segment)
{
    for (const TarvikSegmentMatchInfo::Ref& info : segment.matches())
        addMatchInfoToActivityMatchIndex(info);
}

void Segments::postNotification(const QString& name, const QString& segmentId, const QStringList& activityIds)
{
    // The user info carries the segment id and the list of activity ids under the two keys, with
    // the store as the sender.
    platform::NotificationCenter::defaultCenter().post(name, this,
                                                       {{kTarvikSegmentNotificationSegmentIdKey, segmentId},
                                                        {kTarvikSegmentNotificationActivityIdsKey, activityIds}});
}
