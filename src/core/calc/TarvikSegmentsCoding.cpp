/*
 * Archives the segment store as one array of segments plus two version flags, and rebuilds the
 * store and its indexes on decode. Encoding always writes both flags as true, so reading either as
 * false marks an archive that needs the match-info upgrade or the segment recalculation. Decode
 * reads the flags, then takes each segment in turn: it gives a fresh id to one whose id is already
 * taken, drops matches that have no activity, indexes the segment by id and its matches by
 * activity, and re-ranks it when a match is unranked. registerCoding registers TarvikSegment first
 * and runs only once per process.
 */
#include "src/core/calc/TarvikSegments.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Log.h"

#include <mutex>

using Segments = TarvikSegments;

namespace {

const QString kSegmentsCodingItemsKey = QStringLiteral("items");
// Written as true on every encode; decode treats a false reading as an older archive.
const QString kVersion410Key = QStringLiteral("segments_v410");
const QString kVersion504Key = QStringLiteral("segments_v504");

// A match without an activity id belongs to no activity and cannot be shown or removed.
bool dropMatchesWithoutActivity(TarvikSegment& segment)
{
    // Returns true only when at least one match was removed; comparing sizes works because `kept`
    // is a filtered subset of the same list.
    TarvikSegmentMatchList kept;
    for (const TarvikSegmentMatchInfo::Ref& info : segment.matches())
        if (info->activityId() && !info->activityId()->isEmpty())
            kept.append(info);
    if (kept.size() == segment.matches().size())
        return false;
    segment.setMatches(kept);
    return true;
}

bool hasUnrankedMatch(const TarvikSegment& segment)
{
    // A rank of 0 counts as not ranked yet.
    for (const TarvikSegmentMatchInfo::Ref& info : segment.matches())
        if (info->rank() == 0)
            return true;
    return false;
}

} // namespace

void Segments::registerCoding()
{
    static std::once_flag once;
    // TarvikSegment is registered before the store, whose decode needs to decode segments.
    std::call_once(once, [] {
        TarvikSegment::registerCoding();
        platform::registerCodingClass<Segments>(QStringLiteral("TarvikSegments"), platform::ArchiveClass::Object,
                                                &Segments::decode);
    });
}

void Segments::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    QList<platform::CodedValue> items;
    items.reserve(m_items.size());
    for (const TarvikSegment::Ref& segment : m_items)
        items.append(platform::CodedValue(segment));
    coder.encodeObject(platform::CodedValue::array(std::move(items), true), kSegmentsCodingItemsKey);
    coder.encodeBool(true, kVersion410Key);
    coder.encodeBool(true, kVersion504Key);
}

// Segments without matches are kept: the user's own segment whose only activity was deleted
// and Strava segments not yet matched would otherwise vanish at every opening.
Segments::Ref Segments::decode(platform::KeyedUnarchiver& coder)
{
    auto store = std::make_shared<Segments>();
    const platform::CodedValue items =
        decodeMutableArrayOfObjectsOfClass(coder, QStringLiteral("TarvikSegment"), kSegmentsCodingItemsKey);
    // Both flags are read before the items, so the upgrade requirements are known whatever the
    // items hold.
    store->m_requiresMatchInfoUpgrade = !coder.decodeBool(kVersion410Key);
    store->m_requiresSegmentRecalculationV50 = !coder.decodeBool(kVersion504Key);
    for (const platform::CodedValue& item : items.items()) {
        TarvikSegment::Ref segment = item.objectAs<TarvikSegment>();
        if (!segment)
            continue;
        // The same object listed twice is kept once; a different segment with a taken id is
        // renamed, so m_segmentIndex never holds two segments under one key.
        if (const TarvikSegment::Ref known = store->m_segmentIndex.value(segment->uniqueId())) {
            if (known == segment)
                continue;
            platform::logLine(QStringLiteral("Warning: Segment \"%1\" shares its id with another; it gets a new one")
                                  .arg(segment->name().value_or(QStringLiteral("(null)"))));
            segment->takeNewUniqueId();
        }
        // Written as `!(… > 0)` so that a NaN distance is also reported; the segment is kept
        // either way.
        if (!(segment->distance().value_or(0.0) > 0.0))
            platform::logLine(QStringLiteral("Warning: Segment \"%1\" has zero length!")
                                  .arg(segment->name().value_or(QStringLiteral("(null)"))));
        const bool dropped = dropMatchesWithoutActivity(*segment);
        store->m_items.append(segment);
        store->m_segmentIndex.insert(segment->uniqueId(), segment);
        store->indexMatchesOfSegment(*segment);
        // Ranks are recomputed only for a segment that lost no matches and has at least one match
        // of rank 0.
        if (!dropped && hasUnrankedMatch(*segment))
            segment->updateRanks();
    }
    return store;
}
