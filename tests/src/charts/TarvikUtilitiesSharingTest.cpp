// Sharing texts of an activity (short and verbose, with and without hash tag) and the debug dump
// that writes only into an existing debug folder.

#include "CalcTestSupport.h"
#include "FormattingTestSupport.h"

#include "platform/core/UserPlaces.h"
#include "src/charts/TarvikUtilities.h"
#include "src/core/model/WeatherData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tarvik::test;

namespace {

// The scoped members fix units, locale and time zone for the fixture's lifetime, so dates and
// figures format the same on any machine.
class SharingTextTest : public ::testing::Test {
protected:
    // 12 km in one hour at the lake on 12 March 2026, 06:00 in Berlin, partly cloudy at 18.3 °C.
    platform::Ref<Activity> lakeRun()
    {
        auto activity = document.activityOfType(QStringLiteral("Running"));
        // 05:00 UTC is 06:00 in Berlin, which is at UTC+1 on 12 March, and the texts show 6:00 AM.
        activity->setDate(utcDate(2026, 3, 12, 5, 0));
        activity->setLocation(QStringLiteral("Lake Loop"));
        activity->setDistance(12000.0);
        activity->setDuration(3600.0);
        // 12,000 m / 3,600 s is about 3.33 m/s, shown as 12.0 km/h and as a pace of 5:00 min/km.
        activity->setAverageSpeed(12000.0 / 3600.0);
        // 5 m/s is 18.0 km/h, and 1,000 / 5 = 200 s gives the maximum pace of 3:20 min/km.
        activity->setMaxSpeed(5.0);
        activity->setAscent(120.0);
        // Descent is stored negative and appears as -110 m in the verbose text.
        activity->setDescent(-110.0);
        // 142.7 appears as 142 bpm in every text, not rounded up to 143.
        activity->setAverageHeartrate(142.7);
        activity->setCalories(650.0);
        activity->weatherData()->setCondition(QStringLiteral("partly cloudy"));
        activity->weatherData()->setTemperature(18.3);
        return activity;
    }

    ScopedUnitOptions units{kMetricUnits};
    ScopedLocale locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    ScopedProcessTimeZone berlin{"Europe/Berlin"};
    TypesDocument document;
};

// The clock time's space before "AM" depends on the system's locale data.
QString sharedText(const Activity& activity, bool verbose, const std::optional<QString>& hashTag)
{
    // The narrow no-break space U+202F is turned into a plain space, so the expected strings hold
    // regardless of locale data.
    return TarvikUtilities::composeSharingMessageForActivity(activity, verbose, hashTag).replace(QChar(0x202F), u' ');
}

TEST_F(SharingTextTest, ShortTextIsOneSentenceAndVerbosePutsFiguresOnLinesAfterTheTag)
{
    const auto run = lakeRun();
    const QString sentence =
        hair("Running in Lake Loop on Mar 12, 2026 at 6:00 AM - Partly cloudy at 18.3_℃");
    // The short form appends distance, duration, heart rate and calories after a comma, and the
    // hash tag after one more space.
    EXPECT_EQ(sharedText(*run, false, std::nullopt), sentence + hair(", 12.00_km, 1:00:00_h, 142_bpm, 650_kcal"));
    EXPECT_EQ(sharedText(*run, false, QStringLiteral("#tarvik")),
              sentence + hair(", 12.00_km, 1:00:00_h, 142_bpm, 650_kcal #tarvik"));
    // In the verbose form the hash tag follows the calories line, with the remaining figures on
    // lines after it.
    EXPECT_EQ(sharedText(*run, true, QStringLiteral("#tarvik")),
              sentence + hair("\nActive Distance 12.00_km"
                              "\nActive Duration 1:00:00_h"
                              "\nAverage Heart Rate 142_bpm"
                              "\nCalories 650_kcal #tarvik"
                              "\nAscent 120_m"
                              "\nDescent -110_m"
                              "\nAverage Speed 12.0_km/h"
                              "\nMaximum Speed 18.0_km/h"
                              "\nAverage Pace 5:00_min/km"
                              "\nMaximum Pace 3:20_min/km"));
}

TEST_F(SharingTextTest, WithoutPlaceWeatherAndTemperatureTheTypeIsFollowedByTheDate)
{
    const auto run = lakeRun();
    // With place, weather, temperature and heart rate all cleared, both the weather clause and the
    // bpm figure drop out.
    run->setLocation(std::nullopt);
    run->weatherData()->setCondition(std::nullopt);
    run->weatherData()->setTemperature(std::nullopt);
    run->setAverageHeartrate(std::nullopt);
    EXPECT_EQ(sharedText(*run, false, std::nullopt),
              hair("Running on Mar 12, 2026 at 6:00 AM, 12.00_km, 1:00:00_h, 650_kcal"));
}

TEST_F(SharingTextTest, StatusTextTakesTheHashTagOnlyWhenGiven)
{
    // Without a hash tag the status comes back unchanged; with one, it follows after a single
    // space.
    EXPECT_EQ(TarvikUtilities::composeSharingMessageWithStatus(QStringLiteral("3 activities"), std::nullopt),
              "3 activities");
    EXPECT_EQ(TarvikUtilities::composeSharingMessageWithStatus(QStringLiteral("3 activities"), QStringLiteral("#run")),
              "3 activities #run");
}

class DebugDumpTest : public ::testing::Test {
protected:
    // The home path points at the temporary directory, so each dump lands in a fresh, empty home.
    void SetUp() override { platform::UserPlaces::overrideHomePath(home.path()); }
    // The override is removed so that later tests see the real home path.
    void TearDown() override { platform::UserPlaces::overrideHomePath(std::nullopt); }
    QString debugPath(const QString& relative) const { return home.filePath(QStringLiteral("Tarvik-Debug/") + relative); }

    QTemporaryDir home;
};

TEST_F(DebugDumpTest, WritesOnlyIntoAnExistingDebugFolderAndSubFolder)
{
    // Without a Tarvik-Debug folder nothing is written and the home stays empty.
    debugDumpToFilename("png", QStringLiteral("social_chart_rendering.png"));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Tarvik-Debug")));
    // A missing sub-folder is not created, and the file does not fall back to the debug folder
    // itself.
    debugDumpToFilename("in a missing sub-folder", QStringLiteral("dump.txt"), QStringLiteral("maps"));
    EXPECT_FALSE(QFile::exists(debugPath(QStringLiteral("maps"))));
    EXPECT_FALSE(QFile::exists(debugPath(QStringLiteral("dump.txt"))));

    // Once the debug folder exists, a dump without a sub-folder is written straight into it.
    debugDumpToFilename("png", QStringLiteral("social_chart_rendering.png"));
    QFile direct(debugPath(QStringLiteral("social_chart_rendering.png")));
    ASSERT_TRUE(direct.open(QIODevice::ReadOnly));
    EXPECT_EQ(direct.readAll(), "png");

    // Only after the sub-folder is created by hand does the nested dump appear.
    ASSERT_TRUE(QDir(debugPath(QString())).mkdir(QStringLiteral("maps")));
    debugDumpToFilename("in the sub-folder", QStringLiteral("dump.txt"), QStringLiteral("maps"));
    QFile nested(debugPath(QStringLiteral("maps/dump.txt")));
    ASSERT_TRUE(nested.open(QIODevice::ReadOnly));
    EXPECT_EQ(nested.readAll(), "in the sub-folder");
}

} // namespace
