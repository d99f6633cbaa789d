// The dashboard's periods, type selection and status figures.

#include "AthleteTestSupport.h"

#include "src/windows/DashboardDataController.h"

#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"

#include "framework/common/DateAdditions.h"
#include "platform/core/Clock.h"
#include "platform/core/IndexSet.h"
#include "platform/ui/ArrayController.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::AthleteTestData;

namespace {

// A manual clock set one day after the athlete log's last entry, a document made in memory, and a
// data controller reading it. The clock is declared first, so it is in place before the document
// and controller are built.
class DashboardDataControllerTest : public ::testing::Test {
protected:
    static constexpr double kHour = 3600.0;

    // `day` is the start, in the controller's calendar, of the day holding the last log entry;
    // every date below is measured from it.
    DashboardDataControllerTest() { day = startOfDay(Date(AthleteTestData::kLastEntry), calendar()); }

    const Calendar& calendar() const { return controller.calendar(); }
    // A moment `hours` after the start of the day `days` after the fixture's day (whole days in the
    // user's calendar, so that a change to summer time does not shift them).
    Date at(int days, double hours) const
    {
        // Days are added in the calendar and hours after that, so at(-1, 23.9) is 23:54 on the day
        // before, whatever the length of the days between.
        return calendar().dateByAddingUnit(CalendarUnitDay, days, day).addingTimeInterval(hours * kHour);
    }
    Ref<Activity> addActivity(Date date, const QString& type)
    {
        auto activity = std::make_shared<Activity>();
        activity->setDate(date);
        activity->setActivityTypeId(type);
        doc.data->addActivity(activity);
        return activity;
    }
    // Selects the named types in an array controller of every type used here.
    void selectTypes(const QStringList& ids)
    {
        // The content is always Running, Biking, Swimming in that order. Each index is taken
        // before its type is appended, so it equals that type's position; ids outside the three
        // are ignored, and an empty list selects none.
        auto types = std::make_shared<ArrayController>();
        QList<ObjectRef> all;
        IndexSet selected;
        for (const QString& id : {QStringLiteral("Running"), QStringLiteral("Biking"), QStringLiteral("Swimming")}) {
            if (ids.contains(id))
                selected.addIndex(all.size());
            all << doc.data->activityTypeStore()->activityTypeForId(id);
        }
        types->setContent(all);
        types->setSelectionIndexes(selected);
        controller.setActivityTypesArrayController(types);
    }
    using Activities = DashboardDataController::Activities;

    // One day after the last log entry, as the support data's own comment says of the test clock.
    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay)};
    AthleteTestData doc;
    DashboardDataController controller{doc.data};
    Date day;
};

} // namespace

TEST_F(DashboardDataControllerTest, APeriodHoldsItsFirstAndLastDayWhole)
{
    const auto before = addActivity(at(-1, 23.9), QStringLiteral("Running"));
    const auto early = addActivity(at(0, 0.0), QStringLiteral("Running"));
    const auto late = addActivity(at(0, 23.9), QStringLiteral("Running"));
    const auto after = addActivity(at(1, 0.0), QStringLiteral("Running"));
    const auto weekLater = addActivity(at(7, 12.0), QStringLiteral("Running"));

    // A one-day period whose end names the morning of that day still holds its evening.
    controller.prepareFilteredData(at(0, 0.0), at(0, 8.0), at(7, 0.0), at(7, 0.0));
    // The end date at 08:00 still takes in the whole of its day, so `late` at 23:54 is in;
    // `before` and `after`, one side each of midnight, are out.
    EXPECT_EQ(controller.filteredActivities(), (Activities{early, late}));
    // A comparison period of one moment likewise covers its whole day, catching the activity at
    // noon on day 7.
    EXPECT_EQ(controller.comparisonActivities(), (Activities{weekLater}));
    EXPECT_EQ(controller.fromDate(), std::optional(at(0, 0.0)));
    EXPECT_EQ(controller.compareToDate(), std::optional(at(7, 0.0)));

    // Without an end the period runs on to the newest activity.
    controller.prepareFilteredData(at(1, 0.0), std::nullopt, at(-1, 0.0), at(-1, 0.0));
    // With no end, the period starts on day 1 and takes every later activity, here `after` and
    // `weekLater`.
    EXPECT_EQ(controller.filteredActivities(), (Activities{after, weekLater}));
    EXPECT_EQ(controller.comparisonActivities(), (Activities{before}));
}

TEST_F(DashboardDataControllerTest, AnUnselectedTypeCountsNowhere)
{
    const auto run = addActivity(at(0, 8.0), QStringLiteral("Running"));
    const auto ride = addActivity(at(0, 9.0), QStringLiteral("Biking"));
    const auto swim = addActivity(at(0, 10.0), QStringLiteral("Swimming"));
    const auto oldRide = addActivity(at(-30, 9.0), QStringLiteral("Biking"));
    const auto oldSwim = addActivity(at(-30, 10.0), QStringLiteral("Swimming"));

    // No types controller yet: no type filter at all.
    controller.prepareFilteredData(at(0, 0.0), at(0, 0.0), at(-30, 0.0), at(-30, 0.0));
    // With no types controller, three activities fall on day 0 and all five count as unfiltered.
    EXPECT_EQ(controller.filteredActivities().size(), 3);
    EXPECT_EQ(controller.unfilteredActivities().size(), 5);
    EXPECT_FALSE(controller.selectedActivityTypesPredicate());

    selectTypes({QStringLiteral("Running"), QStringLiteral("Biking")});
    controller.prepareFilteredData(at(0, 0.0), at(0, 0.0), at(-30, 0.0), at(-30, 0.0));
    EXPECT_EQ(controller.filteredActivities(), (Activities{run, ride}));
    EXPECT_EQ(controller.comparisonActivities(), (Activities{oldRide}));
    // The unfiltered list applies the type selection alone and no dates, so the old ride is in it
    // while both swims are not.
    EXPECT_EQ(controller.unfilteredActivities(), (Activities{run, ride, oldRide}));
    // The status count follows the filtered list: two selected activities on day 0.
    EXPECT_EQ(controller.statusProperties().value(kTarvikDataStatusNumberOfActivitiesKey).toMap().value(kTarvikDataStatusValueKey).toInt(),
              2);

    selectTypes({QStringLiteral("Swimming")});
    controller.prepareFilteredData(at(0, 0.0), at(0, 0.0), at(-30, 0.0), at(-30, 0.0));
    EXPECT_EQ(controller.unfilteredActivities(), (Activities{swim, oldSwim}));
}

TEST_F(DashboardDataControllerTest, TheAthleteLogOfThePeriodIgnoresTheTypesAndRunsByDate)
{
    addActivity(at(0, 8.0), QStringLiteral("Running"));
    selectTypes({QStringLiteral("Swimming")});
    // Added out of order; one entry each side of the period.
    const auto evening = doc.addEntry(0, 71.0);
    evening->setDate(at(0, 20.0));
    const auto morning = doc.addEntry(0, 70.0);
    morning->setDate(at(-2, 7.0));
    // 23:00 three days back is before the period; 00:00 on day 1 is just after the end day.
    doc.addEntry(0, 72.0)->setDate(at(-3, 23.0));
    doc.addEntry(0, 73.0)->setDate(at(1, 0.0));

    controller.prepareFilteredData(at(-2, 0.0), at(0, 0.0), at(-10, 0.0), at(-10, 0.0));
    EXPECT_TRUE(controller.filteredActivities().isEmpty());
    // Only the two entries inside days -2 to 0 remain, in date order, although `evening` was added
    // first. The swimming-only selection, which empties the activities, does not touch the log.
    ASSERT_EQ(controller.filteredAthleteLog().size(), 2);
    EXPECT_EQ(controller.filteredAthleteLog().at(0), morning);
    EXPECT_EQ(controller.filteredAthleteLog().at(1), evening);
}

TEST_F(DashboardDataControllerTest, TheShownFiguresCarryTheirChangeAgainstTheComparison)
{
    addActivity(at(0, 8.0), QStringLiteral("Running"));
    addActivity(at(0, 9.0), QStringLiteral("Running"));
    addActivity(at(-7, 9.0), QStringLiteral("Running"));
    const auto change = [this] {
        return controller.statusProperties()
            .value(kTarvikDataStatusNumberOfActivitiesKey)
            .toMap()
            .value(kTarvikDataStatusRelativeChangeValueKey)
            .toDouble();
    };

    controller.prepareFilteredData(at(0, 0.0), at(0, 0.0), at(-7, 0.0), at(-7, 0.0));
    // Two activities against one in the comparison: (2 - 1) / 1 = 1.0.
    EXPECT_DOUBLE_EQ(change(), 1.0);
    // An empty comparison period: no change to speak of.
    controller.prepareFilteredData(at(0, 0.0), at(0, 0.0), at(-20, 0.0), at(-20, 0.0));
    // A comparison period with no activities gives NaN, not an infinite change.
    EXPECT_TRUE(std::isnan(change()));
}

// The activities of a period are those its content filter predicate keeps, whatever the types.
TEST_F(DashboardDataControllerTest, ThePeriodsKeepWhatTheirFilterPredicatesKeep)
{
    Activities all;
    const QStringList types{QStringLiteral("Running"), QStringLiteral("Biking"), QStringLiteral("Swimming")};
    for (int index = 0; index < 30; ++index)
        all << addActivity(at(index / 3 - 5, index % 3 * 11.5), types.at(index % 3));
    // An activity with an empty type id and one with no date are added as edge cases for the
    // predicates.
    all << addActivity(at(0, 1.0), QString()); // a type that is none
    auto undated = std::make_shared<Activity>();
    undated->setActivityTypeId(QStringLiteral("Running"));
    doc.data->addActivity(undated);
    const Activities activities = doc.data->activities();

    // No types selected, one type and all three, each with and without an end date.
    for (const QStringList& selected : {QStringList(), QStringList{QStringLiteral("Biking")}, types}) {
        SCOPED_TRACE(qPrintable(selected.join(u',')));
        selectTypes(selected);
        for (const std::optional<Date>& end : {std::optional<Date>(at(2, 3.0)), std::optional<Date>()}) {
            controller.prepareFilteredData(at(-2, 5.0), end, at(-5, 0.0), at(-3, 0.0));
            EXPECT_EQ(controller.filteredActivities(), controller.contentFilterPredicate(at(-2, 5.0), end, true)->filtered(activities));
            EXPECT_EQ(controller.comparisonActivities(),
                      controller.contentFilterPredicate(at(-5, 0.0), at(-3, 0.0), true)->filtered(activities));
            const PredicateRef typesOnly = controller.selectedActivityTypesPredicate();
            // With no types predicate, the unfiltered list is every activity of the document.
            EXPECT_EQ(controller.unfilteredActivities(), typesOnly ? typesOnly->filtered(activities) : activities);
        }
    }
}
