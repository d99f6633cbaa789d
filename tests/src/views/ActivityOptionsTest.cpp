/*
 * Tests ActivityOptionsViewController and its popover: when the estimated-power option is enabled,
 * how its check boxes edit every listed activity, how a long title widens the view, and that
 * recalculation reaches the activities but leaves the athlete's maximum heart rate alone. The
 * fixture makes cycling count by power and running not. givePower sets each activity's power flags
 * before each case so that earlier cases leave nothing behind.
 */
#include "ViewsTestDocument.h"

#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/TrackPoint.h"
#include "src/views/ActivityOptionsWindowController.h"

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// SetUp runs the UiTest setup first, then fixes the intensity assignment of two activity types so
// the cases do not depend on the document's defaults.
class ActivityOptionsTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Cycling counts by power here; running does not.
        doc.data->activityTypeStore()->activityTypeForId(QStringLiteral("Biking"))->setIntensityAssignment(TarvikIntensityAssignmentPower);
        // Zero clears every assignment flag, so a run never makes the option available.
        doc.data->activityTypeStore()->activityTypeForId(QStringLiteral("Running"))->setIntensityAssignment(0);
    }
    static void givePower(Activity& activity, bool measured, bool estimated)
    {
        // The flags are replaced, not or-ed: the computed flags are always set, and the power flag
        // only when measured is true.
        activity.setTrackFlags(Activity::kTrackFlagsComputed | (measured ? TrackFlagPower : 0));
        activity.setPowerInformationIsEstimated(estimated);
    }
    ViewsTestDocument doc;
};

} // namespace

TEST_F(ActivityOptionsTest, EstimatedPowerIsOfferedForPowerBasedActivitiesOfWhichOneLacksMeasuredPower)
{
    Activity& ride = *doc.activities[1];
    Activity& otherRide = *doc.activities[4];
    Activity& run = *doc.activities[0];
    struct Case {
        const char* label;
        QList<int> indexes;
        bool rideMeasured, rideEstimated, otherMeasured;
        bool expected;
    };
    // Enabled only when the activities are power-based and at least one lacks measured power or
    // has estimated power. For example, in the third case the ride is measured and the other ride
    // is not, so the result is true. Mixing in a run gives false even though the ride lacks power.
    const Case cases[] = {
        {"a type that is not power-based", {1, 0}, false, false, false, false},
        {"all measured power", {1, 4}, true, false, true, false},
        {"one without power data", {1, 4}, true, false, false, true},
        {"one with estimated power", {1, 4}, true, true, true, true},
        {"no activities", {}, false, false, false, false},
    };
    for (const Case& c : cases) {
        givePower(ride, c.rideMeasured, c.rideEstimated);
        givePower(otherRide, c.otherMeasured, false);
        // The run is reset on each pass, so a previous case's flags cannot leak into the next one.
        givePower(run, false, false);
        TarvikData::ActivityList list;
        for (int index : c.indexes)
            list << doc.activities[index];
        ActivityOptionsViewController options(list, doc.data);
        EXPECT_EQ(options.estimatedPowerEnabled(), c.expected) << c.label;
        // Loading the view makes the check buttons exist; the last option is the estimated-power
        // box, and its enabled state must agree with estimatedPowerEnabled.
        options.view();
        EXPECT_EQ(options.checkButton(ActivityOptionsViewController::kNumberOfOptions - 1)->isEnabled(), c.expected) << c.label;
    }
    // An activity without a type says no.
    doc.activities[1]->setActivityTypeId(std::nullopt);
    // The other ride lacks power, so only the missing type on the first activity can make the
    // answer false.
    givePower(otherRide, false, false);
    EXPECT_FALSE(ActivityOptionsViewController({doc.activities[1], doc.activities[4]}, doc.data).estimatedPowerEnabled());
}

TEST_F(ActivityOptionsTest, TheCheckBoxesEditEveryActivityAndALongTitleWidensThePopoverWithEqualMargins)
{
    ActivityOptionsWindowController popover({doc.activities[0], doc.activities[1]}, doc.data);
    ActivityOptionsViewController& options = *popover.optionsController();
    View* view = options.view();
    const double width = view->frame().width();
    // The left margin is taken from the first check box; the Done button must sit the same
    // distance from the right edge.
    const double margin = options.checkButton(0)->frame().x();
    EXPECT_DOUBLE_EQ(options.doneButton()->frame().right(), width - margin);

    Button& stops = *options.checkButton(0);
    // Changing one activity makes the two disagree, so the box shows mixed; the click must then
    // give both the same value.
    doc.activities[1]->setUsesStopDetection(false);
    EXPECT_EQ(stops.state(), ControlStateValueMixed);
    stops.performClick();
    EXPECT_EQ(doc.activities[0]->usesStopDetection(), doc.activities[1]->usesStopDetection());

    options.checkButton(2)->setTitle(QStringLiteral("Use the laps exactly as the device recorded them, however many"));
    // After the retitling, the view must grow so the longest title keeps the left margin on its
    // right, and the Done button moves with the new edge.
    options.fitWidthToTitles();
    const QRectF longest = options.checkButton(2)->frame();
    EXPECT_GT(view->frame().width(), width);
    EXPECT_DOUBLE_EQ(view->frame().width() - longest.right(), margin);
    EXPECT_DOUBLE_EQ(options.doneButton()->frame().right(), view->frame().width() - margin);
}

TEST_F(ActivityOptionsTest, RecalculationReachesTheActivitiesAndLeavesTheThresholdsAlone)
{
    Activity& run = *doc.activities[0];
    // Cleared track flags and an implausible 231 maximum heart rate: recalculation must set the
    // computed flags again without pushing that peak into the athlete's current maximum.
    run.setTrackFlags(0);
    run.setMaxHeartrate(231.0);
    const auto maximum = doc.data->athleteRef()->currentMaximumHeartrate();
    ActivityOptionsViewController options({doc.activities[0]}, doc.data);
    options.recalculateProperties();
    EXPECT_NE(run.trackFlags() & Activity::kTrackFlagsComputed, 0u);
    EXPECT_TRUE(doc.data->athleteRef()->currentMaximumHeartrate() == maximum);
}
