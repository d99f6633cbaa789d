/*
 * Keeps undo and the per-activity match index in step with changes to segments. The store observes
 * each segment's listed property keys and its matches key, at most once per segment. Every change
 * registers an undo record holding the old value, and a matches change also compares the old and
 * new lists by object identity to add and remove index entries. Records are dictionaries replayed
 * by executeUndo: a record on the store itself adds or removes a whole segment, and a record on a
 * segment writes the old value back to its key.
 */
#include "src/core/calc/TarvikSegments.h"

#include "src/core/library/UndoRecord.h"

#include "platform/core/UndoManager.h"

using Segments = TarvikSegments;

namespace {

const QString kUndoMatchesKey = QStringLiteral("matches");
constexpr platform::ObservingOptions kOldAndNew = platform::ObservingOptionOld | platform::ObservingOptionNew;

// The members of `list` that `other` lacks, by identity, in list order.
QList<TarvikSegmentMatchInfo*> missingFrom(const TarvikSegmentMatchList& list, const TarvikSegmentMatchList& other)
{
    // Compares by pointer, not by value: with list [a, b, c] and other [b] the result is [a, c],
    // even if an equal copy of a sits in other.
    QSet<const TarvikSegmentMatchInfo*> present;
    present.reserve(other.size());
    for (const TarvikSegmentMatchInfo::Ref& info : other)
        present.insert(info.get());
    QList<TarvikSegmentMatchInfo*> missing;
    for (const TarvikSegmentMatchInfo::Ref& info : list)
        if (!present.contains(info.get()))
            missing.append(info.get());
    return missing;
}

} // namespace

const QStringList& Segments::observedSegmentKeys()
{
    // Built once on first call and shared by start and stop, so observers are always removed under
    // the keys they were added with.
    static const QStringList keys{
        QStringLiteral("name"),          QStringLiteral("startLocation"),    QStringLiteral("endLocation"),
        QStringLiteral("extents"),       QStringLiteral("track"),            QStringLiteral("distance"),
        QStringLiteral("elevationLowest"), QStringLiteral("elevationHighest"), QStringLiteral("ascent"),
        QStringLiteral("descent"),       QStringLiteral("gradientAverage"),  QStringLiteral("gradientMax"),
        QStringLiteral("rating"),        QStringLiteral("stravaId")};
    return keys;
}

void Segments::startObservingData()
{
    for (const TarvikSegment::Ref& segment : std::as_const(m_items))
        startObservingSegment(*segment);
}

void Segments::stopObservingData()
{
    for (const TarvikSegment::Ref& segment : std::as_const(m_items))
        stopObservingSegment(*segment);
}

// Each segment is observed at most once, whichever way it joined.
void Segments::startObservingSegment(TarvikSegment& segment)
{
    // m_observedSegments guards against adding the same observers twice; stop removes only what
    // was added.
    if (m_observedSegments.contains(&segment))
        return;
    m_observedSegments.insert(&segment);
    for (const QString& key : observedSegmentKeys())
        segment.addObserver(this, key, kOldAndNew, &kTarvikSegmentPropertyChangeContext);
    segment.addObserver(this, kUndoMatchesKey, kOldAndNew, &kTarvikSegmentMatchesChangeContext);
}

void Segments::stopObservingSegment(TarvikSegment& segment)
{
    if (!m_observedSegments.remove(&segment))
        return;
    for (const QString& key : observedSegmentKeys())
        segment.removeObserver(this, key, &kTarvikSegmentPropertyChangeContext);
    segment.removeObserver(this, kUndoMatchesKey, &kTarvikSegmentMatchesChangeContext);
}

void Segments::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                      const platform::KeyValueChange& change, const void* context)
{
    if (!object)
        return;
    if (context == &kTarvikSegmentPropertyChangeContext) {
        // A property change only needs its old value recorded.
        registerUndo(object->shared_from_this(), keyPath, change.oldValue);
        return;
    }
    if (context != &kTarvikSegmentMatchesChangeContext)
        return;
    // Undo is recorded even while index updates are disabled.
    registerUndo(object->shared_from_this(), keyPath, change.oldValue);
    if (m_matchIndexUpdateDisabled)
        return;
    const TarvikSegmentMatchList oldMatches = segmentMatchListFromVariant(change.oldValue);
    const TarvikSegmentMatchList newMatches = segmentMatchListFromVariant(change.newValue);
    const QList<TarvikSegmentMatchInfo*> added = missingFrom(newMatches, oldMatches);
    const QList<TarvikSegmentMatchInfo*> removed = missingFrom(oldMatches, newMatches);
    // The index is touched only when the lists differ in membership, not merely in order.
    if (!added.isEmpty() || !removed.isEmpty())
        updateActivityMatchIndexForSegment(added, removed);
}

void Segments::updateActivityMatchIndexForSegment(const QList<TarvikSegmentMatchInfo*>& added,
                                                  const QList<TarvikSegmentMatchInfo*>& removed)
{
    for (TarvikSegmentMatchInfo* info : added)
        addMatchInfoToActivityMatchIndex(std::static_pointer_cast<TarvikSegmentMatchInfo>(info->shared_from_this()));
    for (const TarvikSegmentMatchInfo* info : removed)
        removeMatchInfoFromActivityMatchIndex(info);
}

QVariantMap Segments::makeUndoDictionaryForObject(const platform::ObjectRef& object, const QString& keyPath,
                                                  const QVariant& value)
{
    // The leading :: calls the free function of the same name, not this member.
    return ::makeUndoDictionaryForObject(object, keyPath, value);
}

void Segments::registerUndoForSegment(const TarvikSegment::Ref& segment, const QString& change)
{
    // The record's object is the store itself, its key path the kind of change and its value the
    // segment, which executeUndo uses to reverse it.
    registerUndo(shared_from_this(), change, platform::kvc::toVariant(segment));
}

void Segments::registerUndo(const platform::ObjectRef& object, const QString& keyPath, const QVariant& value)
{
    // Without an undo manager nothing is recorded and the store is not marked dirty either.
    if (!m_undoManager)
        return;
    // Dirty is set even when recording is suspended, so unrecorded changes are still saved.
    m_isDirty = true;
    if (m_changesWithoutUndo > 0)
        return;
    auto self = std::static_pointer_cast<Segments>(shared_from_this());
    // The closure holds a strong reference to the store, keeping it alive for as long as the undo
    // manager keeps the record.
    m_undoManager->registerUndo(this, [self, record = makeUndoDictionaryForObject(object, keyPath, value)] {
        self->executeUndo(record);
    });
}

void Segments::executeUndo(const QVariantMap& record)
{
    const platform::ObjectRef object = undoRecordObject(record);
    const QString keyPath = undoRecordKeyPath(record);
    const QVariant value = undoRecordValue(record);
    // A store record reverses the segment change: an added segment is removed and a removed one is
    // added back.
    if (object.get() == this) {
        const auto segment = platform::kvc::fromVariant<TarvikSegment::Ref>(value);
        if (!segment)
            return;
        if (keyPath == kTarvikDataChangeSegmentAdded)
            undoableRemoveSegment(segment);
        else if (keyPath == kTarvikDataChangeSegmentRemoved)
            undoableAddSegment(segment);
    } else if (const auto segment = std::dynamic_pointer_cast<TarvikSegment>(object)) {
        // Any other object must be a segment; the old value is written back under the recorded key
        // path.
        segment->setValueForKey(value, keyPath);
    }
}
