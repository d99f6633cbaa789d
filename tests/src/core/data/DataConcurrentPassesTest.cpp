// The per-activity passes on several threads with ordered steps between them, as the import's
// threshold updates run between properties and effort.
#include "DataTestSupport.h"

#include "src/core/library/TarvikAthlete.h"

#include <atomic>
#include <mutex>

using namespace tarvik::test;

namespace {

class DataConcurrentPassesTest : public DataTest {};

TEST_F(DataConcurrentPassesTest, StepsBetweenFollowTheListAndSecondWorkSeesTheAthleteTheyLeft)
{
    // An import-style set with a calculation width of 8, so the passes can spread over several
    // threads.
    auto scratch = TarvikData::makeForImport(nullptr);
    scratch->setConcurrentCalculationWidth(8);
    constexpr int kCount = 300;
    TarvikData::ActivityList activities;
    QHash<const Activity*, int> positions;
    // Maps each activity to its list position, so the ordering checks and the per-activity work
    // sizes can be keyed on it.
    for (int index = 0; index < kCount; ++index) {
        activities.append(std::make_shared<Activity>());
        positions.insert(activities.last().get(), index);
    }
    std::mutex mutex;
    QList<int> betweenOrder;
    std::atomic<int> firstSawChanges = 0;
    std::atomic<int> secondSawMissing = 0;
    std::atomic<int> secondBeforeAllSteps = 0;
    std::atomic<int> sharedAthlete = 0;
    TarvikAthlete* const own = scratch->athleteRef().get();
    // Takes three callbacks: the first work per activity with an athlete, an ordered step per
    // activity, and a second work per activity.
    scratch->forEachActivityConcurrently(
        activities,
        [&](Activity& activity, TarvikAthlete* athlete) {
            // Later activities take longer, so that steps run while first work goes on.
            volatile double spin = 0;
            for (int i = 0; i < 200 * positions.value(&activity); ++i)
                spin = spin + i;
            // Counts calls that received the set's own athlete; the test expects none in either
            // pass.
            sharedAthlete += athlete == own;
            // Must stay 0: the first work never sees a weight entry added by a step.
            firstSawChanges += athlete->countOfWeightHistory() != 0;
        },
        [&](Activity& activity) {
            // Each step adds one dated weight entry to the set's own athlete and records the
            // position it ran at.
            own->addItemToHistoryForDate(platform::Date(86400.0 * positions.value(&activity)), 70, 50, 190, {}, false);
            std::lock_guard lock(mutex);
            betweenOrder.append(positions.value(&activity));
        },
        [&](Activity&, TarvikAthlete* athlete) {
            sharedAthlete += athlete == own;
            // The second work must see all 300 entries, and no step may still be outstanding when
            // it starts.
            secondSawMissing += athlete->countOfWeightHistory() != kCount;
            std::lock_guard lock(mutex);
            secondBeforeAllSteps += betweenOrder.size() != kCount;
        });
    QList<int> expected;
    for (int index = 0; index < kCount; ++index)
        expected.append(index);
    // The steps ran strictly in list order, even though the first work finished out of order.
    EXPECT_EQ(betweenOrder, expected);
    EXPECT_EQ(firstSawChanges, 0);
    EXPECT_EQ(secondSawMissing, 0);
    EXPECT_EQ(secondBeforeAllSteps, 0);
    EXPECT_EQ(sharedAthlete, 0);
    // Every step's entry reached the own athlete exactly once.
    EXPECT_EQ(own->countOfWeightHistory(), kCount);
}

} // namespace
