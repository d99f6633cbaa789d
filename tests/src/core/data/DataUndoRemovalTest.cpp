/*
 * Checks that undoing the deletion of an activity whose track was never loaded brings back its
 * zone counters and segment matches, and that redo removes them again. countsAndMatchesOf takes a
 * snapshot of what the zones distribution index and the segments hold for one activity id. The
 * defaulted equality and PrintTo let gtest compare two snapshots and print them when they differ.
 * The test saves the document, reopens it so the track stays unloaded, then removes the activity,
 * undoes and redoes inside undo groups.
 */
#include "PackageTestSupport.h"

#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/calc/TarvikSegments.h"

namespace tarvik::test {
namespace {

// What the document counts and matches for one activity.
struct CountsAndMatches {
    // Keyed by the index entry's key. It holds the counter's description rather than the counter
    // object, so snapshots taken from different document instances can be compared.
    QMap<QString, QString> zoneCounters;
    QStringList matches;

    // Both members are compared. An empty CountsAndMatches means the document holds nothing for
    // the id.
    bool operator==(const CountsAndMatches&) const = default;
};

// gtest finds this through argument-dependent lookup when an EXPECT_EQ fails. It prints only the
// number of counters, not their text.
void PrintTo(const CountsAndMatches& found, std::ostream* out)
{
    *out << found.zoneCounters.size() << " zone counters, matches: "
         << found.matches.join(QStringLiteral("; ")).toStdString();
}

CountsAndMatches countsAndMatchesOf(const TarvikData& document, const QString& id)
{
    CountsAndMatches found;
    // Every entry of the index is visited. Entries with no counter for the id are skipped, so an
    // unknown id yields an empty map.
    for (auto entry = document.zonesDistributionIndex()->index().cbegin();
         entry != document.zonesDistributionIndex()->index().cend(); ++entry)
        if (const auto counter = entry->value(id))
            found.zoneCounters.insert(entry.key(), counter->description());
    // Each match becomes "segmentId startIndex-endIndex distance", so a shifted index or a changed
    // distance makes the snapshots differ.
    for (const auto& match : document.segments()->matchInfosForActivityId(id))
        found.matches << QStringLiteral("%1 %2-%3 %4")
                             .arg(match->segmentId())
                             .arg(match->startIndex())
                             .arg(match->endIndex())
                             .arg(match->distance());
    return found;
}

class UndoRemovalTest : public PackageTest {
};

TEST_F(UndoRemovalTest, UndoingTheDeletionOfAnActivityNeverLoadedRestoresItsCountersAndMatches)
{
    const auto ride = Activity::activityWithTrack(numberedTrack(200, 700000000.0));
    ride->setActivityTypeId(QStringLiteral("Running"));
    ride->updateTrackFlags();
    ride->recalculateExtentsAndStartEndLocation();
    act([&] { data->addActivity(ride); });
    // The segment is built from points 20 to 150 of the ride's own track. The ride therefore has
    // at least one match to lose and get back.
    const auto segment = TarvikSegments::makeSegmentForActivity(*ride, 20, 150, false);
    ASSERT_TRUE(segment);
    data->segments()->addSegments({segment});
    // Matching is run explicitly, so `before` holds a match before the save.
    data->segments()->updateSegmentsForActivity(*ride, ride->track(), data->athlete());
    const CountsAndMatches before = countsAndMatchesOf(*data, ride->uniqueId());
    ASSERT_FALSE(before.zoneCounters.isEmpty());
    ASSERT_FALSE(before.matches.isEmpty());
    ASSERT_TRUE(save());

    data = open();
    ASSERT_TRUE(data);
    const auto stored = data->activities().first();
    // The reopened activity must not have its track loaded. This is the case the test is about.
    ASSERT_FALSE(stored->track());
    ASSERT_EQ(countsAndMatchesOf(*data, stored->uniqueId()), before);
    // act wraps the removal in one top-level undo group, so a single undo() reverses all of it.
    act([&] { data->removeActivities({stored}); });
    EXPECT_EQ(countsAndMatchesOf(*data, stored->uniqueId()), CountsAndMatches());
    undo.undo();
    EXPECT_EQ(countsAndMatchesOf(*data, stored->uniqueId()), before);
    undo.redo();
    EXPECT_EQ(countsAndMatchesOf(*data, stored->uniqueId()), CountsAndMatches());
}

} // namespace
} // namespace tarvik::test
