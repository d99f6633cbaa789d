// Zone decoration of map tracks: colours from the primary zone set, strengths from the
// secondary one.

#include "fixtures/SyntheticTrack.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapView.h"
#include "src/charts/TrackViewManagementController.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include <gtest/gtest.h>

namespace {

using namespace tarvik::test;

// Zone n has the upper bound (n + 1) × 10, so ten zones end at 10, 20, … 100, each in a darker or
// lighter grey.
TarvikDocumentZones::Ref zonesOfType(int type, qint64 count)
{
    auto zones = std::make_shared<TarvikDocumentZones>(type);
    TarvikDocumentZones::ZoneList items;
    for (qint64 n = 0; n < count; ++n)
        items.append(TarvikDocumentZone::zoneWithName(QString::number(n), double(n + 1) * 10.0,
                                                      platform::Color::calibratedWhite(0.1 * double(n)), zones.get()));
    zones->setItems(items);
    return zones;
}

TEST(TrackManagerDecorationStrengthTest, StrengthsFromTheSecondaryZone)
{
    struct Row {
        int type;
        qint64 zoneIndex;
        double value;
        double strength;
    };
    // The heart-rate and pace rows fit (index + 1) / 10 (5/10 = 0.5, 10/10 = 1.0) and its mirror 1
    // − 3/10; the gradient rows fit 0.5 ± (index + 1) / 20, such as 0.5 + 0.15 = 0.65.
    const Row rows[] = {
        {PVChartTypeHeartRate, 4, 150.0, 0.5},
        {PVChartTypeHeartRate, 9, 200.0, 1.0},
        {PVChartTypePace, 2, 300.0, 0.7},       // pace runs the other way: 1 − 3/10
        {PVChartTypeGradient, 2, -3.0, 0.35},   // mirrored, negative: below one half
        {PVChartTypeGradient, 2, 3.0, 0.65},
        {PVChartTypeGradient, 0, 0.0, 0.55},
    };
    for (const Row& row : rows) {
        const auto zones = zonesOfType(row.type, 10);
        ASSERT_EQ(zones->numberOfZones(), 10);
        EXPECT_NEAR(TrackViewManagementController::decorationStrengthForZoneIndex(*zones, row.zoneIndex, row.value),
                    row.strength, 1e-12)
            << "type " << row.type << " zone " << row.zoneIndex << " value " << row.value;
    }
    // Gradient zones mirror negative values by default, which is what gives the gradient rows
    // their halves.
    EXPECT_TRUE(zonesOfType(PVChartTypeGradient, 10)->mirrorNegativeValues());
}

class TrackManagerDecorationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes, coding and calculations are registered before TarvikData::makeNew creates
        // the document.
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        AppPreferences& app = AppPreferences::sharedPreferences();
        // The unit options are saved so that TearDown puts them back.
        m_savedUnits = app.unitOptions();
        app.setUnitOptions(1982);
        data = TarvikData::makeNew();
        variableConfiguration = std::make_shared<TarvikDocumentVariableConfiguration>();
        view = std::make_unique<QZMapView>(QRectF(0, 0, 900, 600));
        // Tile loading is turned off, so the view fetches nothing while tracks are laid out.
        view->preferences()->setTileLoadingDisabled(true);
    }
    void TearDown() override
    {
        // The manager is released before the view, because it was handed the view's raw pointer.
        manager.reset();
        view.reset();
        AppPreferences::sharedPreferences().setUnitOptions(m_savedUnits);
        // Calculations are uninstalled so that later tests start without them.
        ActivityServices::installCalculations(nullptr);
    }

    TarvikDocumentVariableConfigurationItem& configuration() const { return *variableConfiguration->defaultConfiguration(); }

    // The heart-rate set in beats per minute: up to 130, up to 150, above.
    qint64 useHeartRateZones() const
    {
        const auto& sets = configuration().zonesConfiguration()->zones();
        const auto heartRate = configuration().zonesConfiguration()->zonesForChartType(PVChartTypeHeartRate);
        heartRate->setZonesOptions(TarvikZonesOptionAbsolute);
        heartRate->setItems({TarvikDocumentZone::zoneWithName(QStringLiteral("1"), 130.0, platform::Color::calibratedRGB(1, 0, 0), heartRate.get()),
                             TarvikDocumentZone::zoneWithName(QStringLiteral("2"), 150.0, platform::Color::calibratedRGB(0, 1, 0), heartRate.get()),
                             TarvikDocumentZone::zoneWithName(QStringLiteral("3"), 250.0, platform::Color::calibratedRGB(0, 0, 1), heartRate.get())});
        // The returned index is the one the track settings use to pick the primary zone set.
        return sets.indexOf(heartRate);
    }

    TarvikData::Ref data;
    TarvikDocumentVariableConfiguration::Ref variableConfiguration;
    std::unique_ptr<QZMapView> view;
    std::unique_ptr<TrackViewManagementController> manager;

private:
    qint64 m_savedUnits = 0;
};

TEST_F(TrackManagerDecorationTest, ColoursByThePrimaryZoneAndLeavesTheFirstCoordinateAsItWas)
{
    const qint64 heartRateIndex = useHeartRateZones();
    ASSERT_GE(heartRateIndex, 0);
    TarvikDocumentTrackPreferences& prefs = *configuration().trackConfiguration();
    prefs.setDecoration(1);
    prefs.setPrimaryZonesIndex(heartRateIndex);
    prefs.setSecondaryZonesIndex(-1); // outside the sets: no secondary zones
    // 140 bpm for the first 20 s, then 160 bpm.
    Track track = SyntheticTrack()
                      .straight(40.0, 3.0)
                      .heartrate([](double seconds) { return std::optional<double>(seconds <= 20.0 ? 140.0 : 160.0); })
                      .build();
    auto activity = activityWithTrack(track);
    data->addActivitiesNotUndoable({activity});
    // The manager is built on the fixture's variable configuration, so the track settings above
    // take effect.
    manager = std::make_unique<TrackViewManagementController>(nullptr, variableConfiguration, nullptr, data->segments(),
                                                              data->activityTypeStore());
    manager->setMapView(view.get());
    manager->showActivities({activity}, {});
    const auto info = manager->infoForActivity(activity.get());
    ASSERT_TRUE(info);
    const QZMapExtents::Track& coordinates = *info->track;
    ASSERT_GT(coordinates.size(), 30u);
    // The first coordinate keeps no decoration colour.
    EXPECT_FALSE(coordinates[0]->decorationColor());
    // 140 bpm lies above 130 and up to 150, so it is green; 160 bpm falls in the blue zone, and
    // without a secondary set the strength stays 0.
    EXPECT_EQ(coordinates[5]->decorationColor(), QColor::fromRgbF(0, 1, 0));
    EXPECT_EQ(coordinates[30]->decorationColor(), QColor::fromRgbF(0, 0, 1));
    EXPECT_EQ(coordinates[30]->decorationStrength(), 0.0);

    // A primary set whose chart type has no data leaves the track undecorated.
    prefs.setPrimaryZonesIndex(configuration().zonesConfiguration()->zones().indexOf(
        configuration().zonesConfiguration()->zonesForChartType(PVChartTypePower)));
    // Redecorating rewrites the same coordinate objects, so the reference taken above still sees
    // the change.
    manager->redecorateTracks();
    EXPECT_FALSE(coordinates[30]->decorationColor());
    EXPECT_EQ(coordinates[30]->decorationStrength(), 0.0);
}

TEST_F(TrackManagerDecorationTest, ALongTrackMeasuredInRunsSideBySideIsColouredStretchByStretch)
{
    TarvikDocumentTrackPreferences& prefs = *configuration().trackConfiguration();
    prefs.setDecoration(1);
    prefs.setPrimaryZonesIndex(useHeartRateZones());
    prefs.setSecondaryZonesIndex(-1);
    // 140 bpm up to 5000 s, then 160 bpm: the change lies inside a run, the runs' ends do not.
    Track track = SyntheticTrack()
                      .straight(9000.0, 3.0)
                      .heartrate([](double seconds) { return std::optional<double>(seconds <= 5000.0 ? 140.0 : 160.0); })
                      .build();
    auto activity = activityWithTrack(track);
    data->addActivitiesNotUndoable({activity});
    manager = std::make_unique<TrackViewManagementController>(nullptr, variableConfiguration, nullptr, data->segments(),
                                                              data->activityTypeStore());
    manager->setMapView(view.get());
    manager->showActivities({activity}, {});
    const auto info = manager->infoForActivity(activity.get());
    ASSERT_TRUE(info);
    const QZMapExtents::Track& coordinates = *info->track;
    ASSERT_GT(coordinates.size(), 8000u);
    int green = 0;
    int blue = 0;
    // The loop starts at position 1, because the first coordinate is never decorated.
    for (size_t position = 1; position < coordinates.size(); ++position) {
        // The track point index is read as seconds, which is how the heart-rate function above is
        // sampled.
        const double seconds = double(TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(
            *coordinates[position]));
        const std::optional<QColor> color = coordinates[position]->decorationColor();
        // Points from 4999 to 5002 s are left unchecked around the change from green to blue.
        if (seconds < 4999.0 || seconds > 5002.0) {
            ASSERT_EQ(color, seconds < 5000.0 ? QColor::fromRgbF(0, 1, 0) : QColor::fromRgbF(0, 0, 1)) << position;
            ++(seconds < 5000.0 ? green : blue);
        }
    }
    // Over 4,900 green and 3,900 blue points show that each stretch on both sides of the change is
    // coloured, not just the ends of runs.
    EXPECT_GT(green, 4900);
    EXPECT_GT(blue, 3900);
}

} // namespace
