#include "CalcTestSupport.h"

#include "src/core/calc/ActivityPeaks.h"

using namespace tarvik::test;

namespace {

// A straight track whose corrected altitudes are given per point.
std::shared_ptr<Activity> profileActivity(const std::vector<double>& altitudes)
{
    Track track = SyntheticTrack().straight(double(altitudes.size() - 1), 5.0).build();
    for (size_t i = 0; i < track.size(); ++i)
        track[i].coordinate().setAltitude(altitudes[i]);
    return activityWithTrack(std::move(track));
}

// Rising to the summits (index, height) from a base of 100 m and falling after each.
std::vector<double> summits(size_t count, const std::vector<std::pair<size_t, double>>& tops)
{
    std::vector<double> altitudes(count, 100.0);
    for (size_t i = 0; i < count; ++i)
        for (const auto& [top, height] : tops) {
            const double distance = double(i > top ? i - top : top - i);
            altitudes[i] = std::max(altitudes[i], height - 2.0 * distance);
        }
    return altitudes;
}

std::optional<QList<qint64>> peaksOf(const std::vector<double>& altitudes,
                                     const std::vector<size_t>& pausing = {})
{
    auto activity = profileActivity(altitudes);
    for (size_t index : pausing)
        (*activity->track())[index].setIsStop(true);
    calculatePeaks(*activity);
    return activity->trackPeakIndexes();
}

} // namespace

TEST(PeaksTest, SummitsByShapeThinningAndHeight)
{
    EXPECT_FALSE(peaksOf(std::vector<double>(80, 0.0)));
    EXPECT_EQ(peaksOf(summits(80, {{40, 150.0}})), (QList<qint64>{40}));
    // The highest point near the start is put in front of the tall peak.
    EXPECT_EQ(peaksOf(summits(100, {{3, 200.0}, {70, 150.0}})), (QList<qint64>{3, 70}));
    // More than 10 tall peaks: the 10 highest.
    std::vector<std::pair<size_t, double>> many;
    for (size_t k = 0; k < 12; ++k)
        many.push_back({20 + k * 40, 200.0 + double(k)});
    const auto kept = peaksOf(summits(520, many));
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 10);
    EXPECT_EQ(kept->first(), 20 + 11 * 40);
    EXPECT_EQ(kept->last(), 20 + 2 * 40);
}

TEST(PeaksTest, NearbySummitsKeepTheLater)
{
    // Summits at 25 and 30 with a point without position between them, and a higher one at 100.
    std::vector<double> altitudes(140);
    for (size_t i = 0; i < altitudes.size(); ++i) {
        const double x = double(i);
        altitudes[i] = i <= 25 ? 100.0 + 4.0 * x : i <= 27 ? 200.0 - 10.0 * (x - 25.0)
                     : i <= 30 ? 200.0 - 10.0 * (30.0 - x) : i <= 60 ? 200.0 - 4.0 * (x - 30.0)
                     : i <= 100 ? 80.0 + 5.0 * (x - 60.0) : 280.0 - 5.0 * (x - 100.0);
    }
    auto activity = profileActivity(altitudes);
    (*activity->track())[28].coordinate() = GeoCoordinate(0.0, 0.0, 0.0, 0.0);
    calculatePeaks(*activity);
    EXPECT_EQ(activity->trackPeakIndexes(), (QList<qint64>{100, 30}));

    // Every point positioned, the climb to the later summit in a pause.
    EXPECT_EQ(peaksOf(altitudes, {28, 29}), (QList<qint64>{100, 30}));
    // Without the higher summit the earlier one, the first highest point, goes in front.
    std::vector<double> twoSummits(altitudes.begin(), altitudes.begin() + 60);
    EXPECT_EQ(peaksOf(twoSummits, {28, 29}), (QList<qint64>{25, 30}));
}

TEST(PeaksTest, PausesAroundASummitDoNotUseTheBudget)
{
    // A higher point 20 entries after the summit: within the budget once the 10 pausing
    // entries after the summit are passed over.
    std::vector<double> altitudes = summits(100, {{40, 200.0}});
    altitudes[60] = 250.0;
    EXPECT_FALSE(peaksOf(altitudes, {42, 43, 44, 45, 46, 47, 48, 49, 50, 51}).value_or(QList<qint64>{}).contains(40));
    EXPECT_TRUE(peaksOf(altitudes).value_or(QList<qint64>{}).contains(40));
}
