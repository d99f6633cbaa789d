/*
 * Checks the altitude smoothing code on hand-built and random data. The distance-window Gaussian
 * smoother is compared with a literal point-by-point reference on random tracks with stops.
 * smoothenAltitudes is run on synthetic activities to cover filling zero raw altitudes, tracks too
 * short to smooth, the time budget that makes positioned points fall back to raw altitudes, and
 * sample-based smoothing of tracks without positions. A stepping clock installed for a scope makes
 * every clock reading look later, so the budget can be exceeded on demand, and LogCapture collects
 * the log lines this produces.
 */
#include "CalcTestSupport.h"

#include "support/LogCapture.h"

#include "src/core/calc/AltitudeProcessing.h"
#include "src/core/calc/TarvikElevationSmoother.h"

#include "platform/core/Clock.h"

#include <random>

using namespace tarvik::test;

namespace {

using SmootherPoints = std::vector<TarvikElevationSmoother::Point>;

// The window as the literal point-by-point walk: the reference for the run form.
std::vector<double> literalSmoothing(const SmootherPoints& points, double maxDistance)
{
    // Reference smoother, quadratic in the point count. For each point it walks outward on both
    // sides, summing step distances, and gives every neighbour reached the Gaussian factor of its
    // walked distance. The centre weighs 1, and the result is the weighted sum divided by 1 plus
    // the neighbour factors.
    std::vector<double> result(points.size());
    const qsizetype n = qsizetype(points.size());
    for (qsizetype i = 0; i < n; ++i) {
        std::vector<double> factors(points.size(), 0.0);
        double sum = 0.0;
        qsizetype edges[2] = {i, i};
        for (int side = 0; side < 2; ++side) {
            const int direction = side == 0 ? -1 : 1;
            qsizetype at = i;
            double walked = 0.0;
            // The check comes before the step, so the last neighbour taken may lie past
            // maxDistance: having walked 140 m, a 20 m step still takes the point at 160 m.
            // Zero-distance stop steps never raise walked, so a whole stop is always taken.
            while (walked < maxDistance) {
                const qsizetype next = at + direction;
                if (next < 0 || next >= n)
                    break;
                // A step's distance is stored on the later of its two points, so walking back to
                // next reads the value on next + 1, while walking forward reads the value on next.
                walked += direction < 0 ? points[size_t(next + 1)].distanceToLast : points[size_t(next)].distanceToLast;
                factors[size_t(next)] = TarvikElevationSmoother::gaussFactorForDistance(walked, maxDistance);
                sum += factors[size_t(next)];
                at = next;
            }
            // Outermost indexes reached; only points between them are summed, and every other
            // point keeps factor 0.
            edges[side] = at;
        }
        factors[size_t(i)] = 1.0;
        double value = 0.0;
        for (qsizetype j = edges[0]; j <= edges[1]; ++j)
            value += points[size_t(j)].alt * factors[size_t(j)] / (1.0 + sum);
        result[size_t(i)] = value;
    }
    return result;
}

SmootherPoints pointsWithSteps(const std::vector<double>& steps, const std::vector<double>& altitudes)
{
    SmootherPoints points;
    for (size_t i = 0; i < steps.size(); ++i)
        points.push_back({altitudes[i], i == 0 ? 0.0 : steps[i], 0.0, i});
    return points;
}

// Advances by the step at every reading.
class SteppingClock : public platform::Clock {
public:
    // Installs itself as the global clock while it lives and removes itself on destruction, so it
    // must be scoped around the code under test.
    explicit SteppingClock(double step) : m_step(step) { platform::Clock::install(this); }
    ~SteppingClock() override { platform::Clock::install(nullptr); }
    platform::Date now() const override
    {
        // Each reading moves time on by the step, which is why m_now is mutable in a const method;
        // with a step of 4 s, two consecutive readings are 4 s apart.
        m_now += m_step;
        return platform::Date(m_now);
    }

private:
    double m_step;
    mutable double m_now = 0.0;
};

std::vector<double> altitudesOf(const Activity& activity, bool raw)
{
    std::vector<double> altitudes;
    for (const TrackPoint& point : *activity.track())
        altitudes.push_back(point.coordinate().conditionalAltitude(raw));
    return altitudes;
}

// A track without positions whose raw altitudes are given (a barometric recording).
std::shared_ptr<Activity> barometricActivity(const std::vector<double>& raw)
{
    // Expected to give one point per raw value; each coordinate becomes GeoCoordinate(0, 0, raw,
    // raw + 1), which these tests treat as unpositioned with the given raw altitude.
    Track track = SyntheticTrack().straight(double(raw.size() - 1), 3.0).build();
    for (size_t i = 0; i < track.size(); ++i)
        track[i].coordinate() = GeoCoordinate(0.0, 0.0, raw[i], raw[i] + 1.0);
    return activityWithTrack(std::move(track));
}

} // namespace

TEST(ElevationSmootherTest, NeighboursAtTheSmoothingDistanceWeighE3125)
{
    SmootherPoints points = pointsWithSteps({0.0, 150.0, 150.0}, {100.0, 200.0, 400.0});
    ASSERT_TRUE(TarvikElevationSmoother().smoothenedElevationPoints(points, 150.0));
    // A neighbour exactly at the smoothing distance weighs exp(-3.125) against the centre's 1; the
    // end point has only one neighbour, so its divisor is 1 + w.
    const double w = std::exp(-3.125);
    EXPECT_NEAR(points[1].smoothenedAlt, (200.0 + w * 100.0 + w * 400.0) / (1.0 + 2.0 * w), 1e-9);
    EXPECT_NEAR(points[0].smoothenedAlt, (100.0 + w * 200.0) / (1.0 + w), 1e-9);
}

TEST(ElevationSmootherTest, RunFormEqualsThePointByPointWindowAcrossStops)
{
    // Fixed seed, so the random track is the same on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> altitude(300.0, 900.0);
    std::uniform_real_distribution<double> step(5.0, 40.0);
    // Stops range from one zero-distance point up to 500, each inserted after point 6 and after
    // point 30.
    for (int stopLength : {1, 2, 17, 500}) {
        std::vector<double> steps;
        std::vector<double> altitudes;
        double walked = 0.0;
        for (int i = 0; i < 60; ++i) {
            // Stops in the middle and exactly at the window's edge (150 m after the start).
            const bool stopHere = i == 30 || i == 6;
            // Point 6's step brings the walked distance to exactly 150 m, so the stop after it
            // sits on the first point's window edge.
            const double next = i == 0 ? 0.0 : (i == 6 ? 150.0 - walked : step(random));
            walked += next;
            steps.push_back(next);
            altitudes.push_back(altitude(random));
            if (stopHere)
                for (int k = 0; k < stopLength; ++k) {
                    steps.push_back(0.0);
                    altitudes.push_back(altitude(random));
                }
        }
        SmootherPoints points = pointsWithSteps(steps, altitudes);
        ASSERT_TRUE(TarvikElevationSmoother().smoothenedElevationPoints(points, 150.0));
        const std::vector<double> expected = literalSmoothing(points, 150.0);
        for (size_t i = 0; i < points.size(); ++i)
            ASSERT_NEAR(points[i].smoothenedAlt, expected[i], 1e-9) << "stop " << stopLength << " point " << i;
    }
}

TEST(ElevationSmootherTest, RawZerosAreFilledBeforeSmoothing)
{
    // Leading zeros take the first non-zero raw altitude, later ones the previous value.
    Track track = SyntheticTrack().straight(30, 3.0).build();
    for (size_t i = 0; i < track.size(); ++i)
        track[i].coordinate().setAltitudeRaw(i < 3 || i == 10 ? 0.0 : 500.0);
    auto activity = activityWithTrack(std::move(track));
    smoothenAltitudes(*activity);
    for (double value : altitudesOf(*activity, false))
        EXPECT_NEAR(value, 500.0, 1e-9);

    // Zeros at indexes 0, 1 and 4 of a track without positions also become 200.
    auto barometric = barometricActivity(std::vector<double>{0, 0, 200, 200, 0, 200, 200, 200, 200, 200, 200, 200});
    smoothenAltitudes(*barometric);
    for (double value : altitudesOf(*barometric, false))
        EXPECT_NEAR(value, 200.0, 1e-9);
}

TEST(ElevationSmootherTest, ShortTracksKeepTheirAltitudes)
{
    // Two positioned points: nothing to smooth; the unpositioned point was zeroed.
    Track track = SyntheticTrack().straight(2, 3.0).build();
    track[0].coordinate().setAltitude(11.0);
    track[1].coordinate().setAltitude(12.0);
    // An unpositioned coordinate; its altitude is expected to read 0 after smoothing, while the
    // two positioned points keep 11 and 12.
    track[2].coordinate() = GeoCoordinate(0.0, 0.0, 50.0, 13.0);
    auto activity = activityWithTrack(std::move(track));
    smoothenAltitudes(*activity);
    EXPECT_EQ(altitudesOf(*activity, false), (std::vector<double>{11.0, 12.0, 0.0}));

    // Eight barometric samples keep their raw altitudes rather than the 0 they were given.
    const std::vector<double> raw{100, 101, 103, 102, 104, 0, 106, 107};
    auto barometric = barometricActivity(raw);
    smoothenAltitudes(*barometric);
    // The expectation is the raw list unchanged, its 0 at index 5 included.
    EXPECT_EQ(altitudesOf(*barometric, false), raw);
}

TEST(ElevationSmootherTest, OverTheTimeBudgetEveryPositionedPointTakesItsRawAltitude)
{
    Track track = SyntheticTrack().straight(20, 3.0).altitude(linear(400.0, 1.0)).build();
    for (TrackPoint& point : track)
        point.coordinate().setAltitude(0.0);
    auto activity = activityWithTrack(std::move(track));
    LogCapture log;
    {
        SteppingClock clock(4.0);
        smoothenAltitudes(*activity);
    }
    EXPECT_EQ(altitudesOf(*activity, false), altitudesOf(*activity, true));
    // Exactly one line: the abort is logged once, not once per point.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("Elevation smoothing takes too long, aborting after ")));
}

TEST(ElevationSmootherTest, SampleSmoothingHasNoTimeBudget)
{
    // A barometric recording is smoothed over samples whatever the clock says.
    std::vector<double> raw(30, 100.0);
    // A single spike among equal samples; a 19-sample mean around it gives the value checked
    // below.
    raw[15] = 290.0;
    auto barometric = barometricActivity(raw);
    LogCapture log;
    {
        SteppingClock clock(4.0);
        smoothenAltitudes(*barometric);
    }
    // No log line: this path never aborts on the time budget.
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_NEAR(altitudesOf(*barometric, false)[15], 110.0, 1e-9); // (18 × 100 + 290) / 19
}

TEST(ElevationSmootherTest, SampleMeanPadsTheEnds)
{
    const QList<double> values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // A parameter of 10 gives 19 samples per mean, nine on each side of the centre, with the ends
    // padded by repeating the first or last value.
    const QList<double> smoothed = simpleSmoothenedCopyOfValues(values, 10);
    ASSERT_EQ(smoothed.size(), values.size());
    // Position 0: nine copies of 1, then 1 … 10.
    EXPECT_NEAR(smoothed[0], (9.0 + 55.0) / 19.0, 1e-12);
    // Position 11: 3 … 12, then nine copies of 12.
    EXPECT_NEAR(smoothed[11], (75.0 + 9.0 * 12.0) / 19.0, 1e-12);
}
