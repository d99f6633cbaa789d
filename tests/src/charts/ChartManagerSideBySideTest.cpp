// A chart of several activities generates its curves side by side before it makes the series;
// each curve must come out as a chart of that activity and item alone makes it.
#include "ChartManagerTestSupport.h"

#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"

#include <cmath>
#include <map>

using namespace tarvik::test;

namespace {

// Fixture that adds a bar item maker, a log entry for heart-rate limits and a point-by-point
// snapshot of a series to the shared chart manager fixture.
class ChartManagerSideBySide : public ChartManagerTest {
protected:
    // Heart rate against the athlete's maximum, read from the log on the activity's day.
    void giveTheAthleteAMaximumHeartRate()
    {
        // The percentage-of-maximum heart rate item charted below needs the maximum of 190 and the
        // resting rate of 50 that this entry records.
        auto entry = std::make_shared<TarvikAthleteWeightHistoryItem>(platform::Date(690000000.0));
        entry->setMaximumHeartrate(qint64(190));
        entry->setRestingHeartrate(qint64(50));
        data->athlete()->appendToWeightHistory(entry);
    }

    // Same as lineItem except that the fourth argument is 0 instead of 1, which the test charts as
    // cadence bars.
    static ItemRef barItem(int chartType)
    {
        return TarvikDocumentChartConfigurationItem::itemWithChartType(chartType, TarvikChartItemKindDefault, 0, 0, false);
    }

    // A series reduced to comparable values: values, units and ends hold one entry per point in
    // order, and sections hold each section as "name/units". The defaulted == compares all four
    // vectors element by element.
    struct Figures {
        std::vector<double> values;
        std::vector<double> units;
        std::vector<qint64> ends;
        std::vector<QString> sections;
        bool operator==(const Figures&) const = default;
    };
    static Figures figuresOf(const QZChartSeries& series)
    {
        Figures figures;
        for (const auto& point : series.pointsData()) {
            const double value = point->valueAtIndex(0);
            // NaN never equals NaN, so two identical series with gaps would compare unequal;
            // -1e300 stands in for every gap.
            figures.values.push_back(std::isnan(value) ? -1e300 : value); // gaps compare equal
            figures.units.push_back(point->units());
            figures.ends.push_back(point->endIndex());
        }
        for (const auto& section : series.sections())
            figures.sections.push_back(section->name + QLatin1Char('/') + QString::number(section->units));
        return figures;
    }
};

// Charts five items over three activities at once, then each of the fifteen item and activity
// pairs alone, and compares every alone curve with its side-by-side sub-series.
TEST_F(ChartManagerSideBySide, EveryCurveIsTheOneItsActivityAndItemGiveAlone)
{
    giveTheAthleteAMaximumHeartRate();
    // Sections are switched on so that they take part in the comparison too.
    chartPreferences->setSubdivision(1); // lap sections
    auto smoothed = lineItem(PVChartTypeHeartRate);
    // Smoothing must act on each curve by itself, not across the activities drawn side by side.
    smoothed->setSmoothingLevel(2.0);
    const QList<ItemRef> items{lineItem(PVChartTypeSpeed), smoothed, lineItem(PVChartTypeHeartRatePercentHRmax),
                               barItem(PVChartTypeCadence), lineItem(PVChartTypeElevation)};
    useItems(items);
    // Tracks of 900, 700 and 500 seconds with two activity types make the curves differ in length
    // and in type.
    const QList<platform::Ref<Activity>> runs{addActivity(chartRunTrack(900), "Running", 0),
                                              addActivity(chartRunTrack(700), "Running", 1),
                                              addActivity(chartRunTrack(500), "Cycling", 2)};
    makeManager().setupChartForActivities(runs);
    const QStringList identifiers = area().allSeriesIdentifiers();
    // One series per item with distinct identifiers, so each identifier keys exactly one item in
    // the map below.
    ASSERT_EQ(identifiers.size(), items.size());
    ASSERT_EQ(QSet<QString>(identifiers.begin(), identifiers.end()).size(), items.size());

    std::map<QString, std::vector<Figures>> together;
    for (const QString& identifier : identifiers) {
        const auto parent = seriesWithId(identifier);
        // Sub-series are stored in the order of runs, so index run at the end picks the matching
        // activity's curve.
        ASSERT_EQ(parent->subSeries().size(), 3u);
        for (const auto& sub : parent->subSeries())
            together[identifier].push_back(figuresOf(*sub));
    }
    for (qsizetype item = 0; item < items.size(); ++item) {
        for (qsizetype run = 0; run < runs.size(); ++run) {
            SCOPED_TRACE(testing::Message() << "item " << item << ", activity " << run);
            // Replaces the chart items and builds a fresh manager, so nothing is left over from
            // the side-by-side chart.
            useItems({items[item]});
            makeManager().setupChartForActivities({runs[run]});
            // value(0) yields an empty identifier when nothing was charted, and the ASSERT below
            // then stops the case.
            const QString identifier = area().allSeriesIdentifiers().value(0);
            const auto alone = seriesWithId(identifier);
            ASSERT_TRUE(alone);
            ASSERT_FALSE(alone->hasSubSeries());
            const Figures figures = figuresOf(*alone);
            // An empty curve would match an empty sub-series and prove nothing.
            EXPECT_FALSE(figures.values.empty());
            EXPECT_TRUE(figures == together[identifier][size_t(run)]);
        }
    }
}

} // namespace
