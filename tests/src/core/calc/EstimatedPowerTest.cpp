/*
 * Tests power estimation: the powerWithSpeed model, the chartPointWithTrackIndex search, and
 * calculatePower and resetPower applied to a ride under an undo manager. The fixture attaches an
 * athlete profile and a 10 kg piece of equipment to a document. rideAt makes a flat ride at
 * constant speed that carries that equipment and registers its edits with the fixture's undo
 * manager. The tests read each point's power as an integer, or as a text that also shows any
 * backup of the imported value, and compare those snapshots across undo and redo.
 */
#include "CalcTestSupport.h"
#include "fixtures/CalculationDocument.h"

#include "src/core/calc/EstimatedPower.h"

#include "platform/core/UndoManager.h"

using namespace tarvik::test;

TEST(EstimatedPowerTest, PowerModel)
{
    // At 10 m/s on the flat with 80 kg: 0.185·10³ = 185 W of air drag plus 9.81·80·10·0.0053 ≈
    // 41.6 W of rolling resistance, about 226.6 W, which rounds to the 227 W the ride tests
    // expect.
    EXPECT_NEAR(powerWithSpeed(10.0, 0.0, 80.0), 0.185 * 1000.0 + 9.81 * 80.0 * 10.0 * 0.0053, 1e-9);
    // A steep enough descent would give negative power, which the model returns as 0 instead, and
    // a speed that is NaN also gives 0.
    EXPECT_EQ(powerWithSpeed(10.0, -0.2, 80.0), 0.0);
    EXPECT_EQ(powerWithSpeed(std::nan(""), 0.0, 80.0), 0.0);
}

TEST(EstimatedPowerTest, PositionSearchGivesUpPastTheIndex)
{
    const CrunchedValues points{{1.0, 1.0, 0, 1}, {2.0, 1.0, 2, 3}, {3.0, 1.0, 5, 6}};
    // The expectations match the track index against each point's third field, searching from the
    // given start: 3 has no match and the search stops once 5 passes it, and 0 lies before the
    // point at which the search starts.
    EXPECT_EQ(chartPointWithTrackIndex(2, 0, points), 1);
    EXPECT_EQ(chartPointWithTrackIndex(3, 1, points), -1);
    EXPECT_EQ(chartPointWithTrackIndex(5, 1, points), 2);
    EXPECT_EQ(chartPointWithTrackIndex(0, 1, points), -1);
}

class EstimatedPowerTrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document.athleteRef = athleteOn(SyntheticTrack::startDate(), AthleteProfile{0, 30.0, 70.0});
        document.store.weights.insert(QStringLiteral("bike"), 10.0);
    }
    std::shared_ptr<Activity> rideAt(double speed)
    {
        auto activity = document.adopt(
            activityWithTrack(SyntheticTrack().straight(300, speed).altitude(constant(300.0)).build()));
        activity->setEquipmentIds({QStringLiteral("bike")});
        // Without an undo manager the estimation would register nothing, and the undo assertions
        // would have nothing to check.
        activity->setUndoManager(&undo);
        return activity;
    }
    static std::vector<qint64> powersOf(const Activity& activity)
    {
        std::vector<qint64> powers;
        for (const TrackPoint& point : *activity.track())
            powers.push_back(point.power().isPresent() ? point.power().integerValue() : -1);
        return powers;
    }

    ScopedUnitOptions units{kMetricUnits};
    CalculationDocument document;
    platform::UndoManager undo;
};

TEST_F(EstimatedPowerTrackTest, FlatRideIsEstimatedAsOneUndoableEdit)
{
    auto activity = rideAt(10.0);
    const std::vector<qint64> before = powersOf(*activity);
    // Wrapping the estimation in one group is what makes it a single undo step with the expected
    // action name.
    undo.beginUndoGrouping();
    calculatePower(*activity);
    undo.endUndoGrouping();
    const std::vector<qint64> estimated = powersOf(*activity);
    EXPECT_EQ(estimated[150], 227);
    EXPECT_NEAR(activity->averagePower().value_or(0.0), 227.0, 1.0);
    EXPECT_EQ(undo.undoActionName(), kPowerCalculationUndoActionName);

    undo.undo();
    EXPECT_EQ(powersOf(*activity), before);
    undo.redo();
    EXPECT_EQ(powersOf(*activity), estimated);
}

// Each point's power with its kind, and whether it holds a backup of its imported values.
std::vector<QString> powerStates(const Activity& activity)
{
    std::vector<QString> states;
    for (const TrackPoint& point : *activity.track()) {
        const TrackPointNumber power = point.power();
        // Integer and real values are marked apart and printed with 17 significant digits, so undo
        // must restore both the kind and the exact value.
        QString state = !power ? QStringLiteral("-")
                               : QStringLiteral("%1%2").arg(power.isInteger() ? "i" : "r").arg(power.doubleValue(), 0, 'g', 17);
        if (point.backup())
            state += QStringLiteral(" backup ") + point.backup()->power().toVariant().toString();
        states.push_back(state);
    }
    return states;
}

TEST_F(EstimatedPowerTrackTest, UndoAndRedoRestoreEveryPointsPowerExactly)
{
    undo.setGroupsByEvent(false); // two edits, two undo steps
    auto activity = rideAt(10.0);
    // Imported values of every kind: integers, a real, none, and a point edited before.
    for (size_t i = 0; i < activity->track()->size(); i += 3)
        (*activity->track())[i].setPower(qint64(100 + i));
    (*activity->track())[7].setPower(212.5);
    activity->modifyTrackPoint(10, QStringLiteral("power"), 99);
    // Clearing the history leaves the estimation as the earliest undo step, so undoing twice
    // returns to the imported state.
    undo.removeAllActions();
    const std::vector<QString> before = powerStates(*activity);

    undo.beginUndoGrouping();
    calculatePower(*activity);
    undo.endUndoGrouping();
    const std::vector<QString> estimated = powerStates(*activity);
    EXPECT_EQ(estimated[7], "i227 backup 212.5");
    EXPECT_EQ(estimated[10], "i227 backup "); // its first backup, from before the edit to 99, stays
    undo.beginUndoGrouping();
    resetPower(*activity);
    undo.endUndoGrouping();
    // Resetting removes the estimate but keeps the backup of the imported value.
    EXPECT_EQ(powerStates(*activity)[7], "- backup 212.5");

    // The round is run twice, so that redo after undo must leave the track ready for a further
    // undo.
    for (int round = 0; round < 2; ++round) {
        undo.undo();
        EXPECT_EQ(powerStates(*activity), estimated);
        undo.undo();
        EXPECT_EQ(powerStates(*activity), before);
        undo.redo();
        EXPECT_EQ(powerStates(*activity), estimated);
        undo.redo();
        EXPECT_EQ(powerStates(*activity)[7], "- backup 212.5");
    }
}

TEST_F(EstimatedPowerTrackTest, SpeedsAbove75KmhCountAs75)
{
    auto fast = rideAt(30.0);
    calculatePower(*fast);
    // 30 m/s is 108 km/h, so the estimate uses 75 km/h, about 20.83 m/s.
    const double v = 75.0 / 3.6;
    EXPECT_EQ(powersOf(*fast)[150], std::llround(powerWithSpeed(v, 0.0, 80.0)));
}

TEST_F(EstimatedPowerTrackTest, ResetWithoutPowerRegistersNothing)
{
    auto activity = rideAt(10.0);
    activity->setTrainingStressLevel(12.0);
    // With no estimated power there is nothing to reset: no undo action is registered and the
    // training stress level stays as set.
    resetPower(*activity);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(activity->trainingStressLevel(), 12.0);

    calculatePower(*activity);
    resetPower(*activity);
    // After an estimate, resetting leaves every point without power, imported or not.
    for (qint64 power : powersOf(*activity))
        EXPECT_EQ(power, -1);
}
