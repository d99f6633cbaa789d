/*
 * Decides when an activity type's totals cross an achievement milestone. During an import, each
 * new activity is added to the import counter. calculateAchievementsWithActivities then rebuilds
 * the totals from the document and compares totals minus import (before) with totals (after) for
 * count, distance and duration. The keys of any crossed milestones go into the pending set, which
 * consumePendingAchievements later clears while raising the achievement count.
 */
#include "src/core/library/TarvikActivityType.h"

#include "src/core/library/TarvikActivityTypes.h"

#include "framework/common/AppPreferences.h"

#include <cmath>

using Type = TarvikActivityType;
using Counter = TarvikActivityTypeAchievementCounter;

namespace {

constexpr double kBikingStepKilometres = 1500000.0;
constexpr double kBikingStepMiles = 1609344.0;
constexpr double kNauticalStep = 1852000.0;
constexpr double kOtherStepKilometres = 500000.0;
constexpr double kOtherStepMiles = 482803.2;

} // namespace

// Steps are in metres, the unit of the counter's distances. Biking is tested before nautical
// units, so a biking type that also uses nautical units still takes the biking step. When the type
// has an owner, the category is mapped back from the localized category.
double Type::distanceAchievementStep() const
{
    const bool kilometres = AppPreferences::sharedPreferences().metricUnitsForDistance();
    const QString category = m_owner ? m_owner->categoryForLocalizedCategory(localizedCategory()) : m_category;
    if (category == ActivityCategory::Biking)
        return kilometres ? kBikingStepKilometres : kBikingStepMiles;
    if (m_usesNauticalUnits)
        return kNauticalStep;
    return kilometres ? kOtherStepKilometres : kOtherStepMiles;
}

void Type::resetImportCounter()
{
    if (m_importCounter)
        setImportCounter(nullptr);
}

void Type::takeNoteOfNewActivityImport(const Activity& activity)
{
    // The first import of a run starts a counter from this one activity; later ones replace the
    // counter with a new one that also holds the activity.
    setImportCounter(m_importCounter ? m_importCounter->counterByAddingActivity(activity)
                                     : Counter::counterWithActivity(activity));
}

void Type::makeTotalsWithActivities(const QStringList& activityIds, const ActivityDocument& data)
{
    auto totals = std::make_shared<Counter>();
    totals->resetCounterWithActivities(activityIds, data);
    setTotalsCounter(totals);
}

void Type::calculateAchievementsWithActivities(const QStringList& activityIds, const ActivityDocument& data)
{
    makeTotalsWithActivities(activityIds, data);
    calculateAccomplishedAchievements();
}

bool Type::accomplishedAchievementWithKey(const QString& key, double before, double after) const
{
    double step = 0.0;
    if (key == kTarvikActivityTypeAchievementNumberOfActivitiesKey) {
        // The first milestones come before the regular step.
        if ((before < 5.0 && after >= 5.0) || (before < 25.0 && after >= 25.0))
            return true;
        step = double(numberOfActivitiesAchievementStep());
    } else if (key == kTarvikActivityTypeAchievementDistanceKey) {
        step = distanceAchievementStep();
    } else if (key == kTarvikActivityTypeAchievementDurationKey) {
        step = durationAchievementStep();
    }
    // An unknown key leaves the step at 0, and the negated test also turns down a NaN step, so
    // neither is divided by.
    if (!(step > 0.0))
        return false;
    // This compares whole steps before and after: with a 500000 step, before 480000 and after
    // 510000 give 0 and 1, so the milestone is reached. Crossing several steps at once still
    // reports once.
    return std::trunc(after / step) > std::trunc(before / step);
}

void Type::calculateAccomplishedAchievements()
{
    // Without both counters the before value cannot be derived, so nothing is tested.
    if (!m_importCounter || !m_totalsCounter)
        return;
    const Counter& import = *m_importCounter;
    const Counter& totals = *m_totalsCounter;
    const struct {
        const QString& key;
        double before;
        double after;
    } tests[] = {
        {kTarvikActivityTypeAchievementNumberOfActivitiesKey,
         double(totals.numberOfActivities() - import.numberOfActivities()), double(totals.numberOfActivities())},
        {kTarvikActivityTypeAchievementDistanceKey, totals.sumDistance() - import.sumDistance(), totals.sumDistance()},
        {kTarvikActivityTypeAchievementDurationKey, totals.sumDuration() - import.sumDuration(), totals.sumDuration()},
    };
    QSet<QString> reached;
    for (const auto& test : tests)
        if (accomplishedAchievementWithKey(test.key, test.before, test.after))
            reached.insert(test.key);
    if (!reached.isEmpty())
        setPendingAchievements(reached | m_pendingAchievements);
}

void Type::consumePendingAchievements()
{
    // Only the distance and duration keys raise the achievement count; the number-of-activities
    // key is cleared with the rest but not counted, so a pending set of all three keys adds 2.
    const qint64 shown = std::count_if(m_pendingAchievements.begin(), m_pendingAchievements.end(), [](const QString& key) {
        return key == kTarvikActivityTypeAchievementDistanceKey || key == kTarvikActivityTypeAchievementDurationKey;
    });
    setPendingAchievements({});
    if (shown > 0)
        setNumberOfAchievements(m_numberOfAchievements + shown);
}
