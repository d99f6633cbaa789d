/*
 * Tests TarvikDeviceFolders against a fake file system inside a temporary folder. SetUp points
 * platform::UserPlaces' mounted volumes, application support and home paths into that folder, and
 * TearDown clears the overrides so later tests see the real places again. The helpers build paths,
 * folders and files there, and mount() creates volume folders and reports them as the mounted
 * volumes. The tests check which Garmin volume folders are found, the choice between mounted
 * devices and software folders, the order of software folders, per-folder filename rules and the
 * arguments built for the converter.
 */
#include "src/import/TarvikDeviceFolders.h"

#include "platform/core/UserPlaces.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DeviceFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty list, not nullopt, so no real mounted volume of the machine is seen.
        platform::UserPlaces::overrideMountedLocalVolumePaths(QStringList{});
        platform::UserPlaces::overrideApplicationSupportPath(path(QStringLiteral("support")));
        platform::UserPlaces::overrideHomePath(path(QStringLiteral("home")));
    }
    void TearDown() override
    {
        // nullopt drops each override, so later tests get the real places.
        platform::UserPlaces::overrideMountedLocalVolumePaths(std::nullopt);
        platform::UserPlaces::overrideApplicationSupportPath(std::nullopt);
        platform::UserPlaces::overrideHomePath(std::nullopt);
    }

    // Cleaned so expected paths compare as plain strings with the paths the class returns.
    QString path(const QString& relative) const { return QDir::cleanPath(dir.filePath(relative)); }
    QString folder(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // Creates the parent folders first; the default contents are one byte.
    QString file(const QString& relative, const QByteArray& contents = "x") const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile out(path(relative));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
        return path(relative);
    }
    // Each volume folder is created before the list replaces any earlier mounted set.
    void mount(const QStringList& volumes) const
    {
        QStringList paths;
        for (const QString& volume : volumes)
            paths.append(folder(volume));
        platform::UserPlaces::overrideMountedLocalVolumePaths(paths);
    }

    QTemporaryDir dir;
    // The tests below tie the second string to the TomTom "Watch" folder (an empty one gives no
    // TomTom paths) and the third to the device file name looked for in the dev folder.
    TarvikDeviceFolders folders{{true, QStringLiteral("Watch"), QStringLiteral("G-Rays")}};
};

} // namespace

TEST_F(DeviceFoldersTest, GarminVolumeRules)
{
    folder(QStringLiteral("v1/Garmin/Activities"));
    folder(QStringLiteral("v1/Garmin/History"));
    folder(QStringLiteral("v1/Garmin/GPX"));
    folder(QStringLiteral("v2/Garmin/GPX/Archive"));
    folder(QStringLiteral("v2/Garmin/GPX/Current"));
    folder(QStringLiteral("v3/Garmin/GPX"));
    folder(QStringLiteral("v4/Garmin/Activity"));
    folder(QStringLiteral("v4/Garmin/GPX/Current"));
    mount({QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3"), QStringLiteral("v4"), QStringLiteral("empty")});
    // Worked expectation per volume: v1 gives only Activities; v2 gives both GPX subfolders but
    // not GPX; v3 gives bare GPX; v4 gives Activity, GPX and GPX/Current; the empty volume gives
    // nothing.
    EXPECT_EQ(folders.garminVolumePaths(),
              (QStringList{path(QStringLiteral("v1/Garmin/Activities")), path(QStringLiteral("v2/Garmin/GPX/Archive")),
                           path(QStringLiteral("v2/Garmin/GPX/Current")), path(QStringLiteral("v3/Garmin/GPX")),
                           path(QStringLiteral("v4/Garmin/Activity")), path(QStringLiteral("v4/Garmin/GPX")),
                           path(QStringLiteral("v4/Garmin/GPX/Current"))}));
    // With false as the first value, v1 gives its History folder instead of Activities.
    const TarvikDeviceFolders history({false, QString(), QString()});
    EXPECT_EQ(history.garminVolumePathsAtPath(path(QStringLiteral("v1"))),
              QStringList{path(QStringLiteral("v1/Garmin/History"))});
    // A volume without a Garmin folder gives no optional at all, not an empty list.
    EXPECT_FALSE(folders.garminVolumePathsAtPath(path(QStringLiteral("empty"))));
}

TEST_F(DeviceFoldersTest, AMountedDeviceWinsOverSoftwareFolders)
{
    folder(QStringLiteral("support/Suunto/Moveslink2"));
    // Nothing is mounted yet, so the software folder is the only source.
    EXPECT_FALSE(folders.isVolumeMountedDevice());
    EXPECT_EQ(folders.historyFilePaths(true), QStringList{path(QStringLiteral("support/Suunto/Moveslink2"))});
    folder(QStringLiteral("GPS Tracker/gpsfiles"));
    folder(QStringLiteral("vol/Garmin/History"));
    mount({QStringLiteral("GPS Tracker"), QStringLiteral("vol")});
    // The Moveslink2 folder still exists but is absent from the list: only the mounted Garmin
    // History folder is expected.
    EXPECT_EQ(folders.historyFilePaths(false), QStringList{path(QStringLiteral("vol/Garmin/History"))});
    mount({QStringLiteral("GPS Tracker")});
    // Without the Garmin volume, the gpsfiles folder of the other device is the only source.
    EXPECT_EQ(folders.historyFilePaths(false), QStringList{path(QStringLiteral("GPS Tracker/gpsfiles"))});
}

TEST_F(DeviceFoldersTest, SoftwareFoldersInOrder)
{
    folder(QStringLiteral("support/Suunto/Moveslink"));
    folder(QStringLiteral("support/Garmin/Devices/123/Activities"));
    folder(QStringLiteral("support/Garmin/Devices/123/Monitoring"));
    folder(QStringLiteral("support/Garmin/GarminConnect/dev/Upload/FIT_TYPE_9"));
    folder(QStringLiteral("home/TomTom MySports/Watch/2020-01"));
    // Expected order: Suunto, then the Garmin device folders (Activities before Monitoring), the
    // GarminConnect upload folder, and the dated folder under TomTom's Watch.
    EXPECT_EQ(folders.historyFilePaths(true),
              (QStringList{path(QStringLiteral("support/Suunto/Moveslink")),
                           path(QStringLiteral("support/Garmin/Devices/123/Activities")),
                           path(QStringLiteral("support/Garmin/Devices/123/Monitoring")),
                           path(QStringLiteral("support/Garmin/GarminConnect/dev/Upload/FIT_TYPE_9")),
                           path(QStringLiteral("home/TomTom MySports/Watch/2020-01"))}));
    const TarvikDeviceFolders noTomTom({true, QString(), QString()});
    // An empty second value gives no optional, not an empty list.
    EXPECT_FALSE(noTomTom.tomTomPaths());
}

TEST_F(DeviceFoldersTest, FileTests)
{
    const QString gpx = folder(QStringLiteral("v/Garmin/GPX"));
    // Refused although it has a .GPX ending; the check does not need the file to exist.
    EXPECT_FALSE(TarvikDeviceFolders::isAllowedFilename(QStringLiteral("Garmin Waypoints.GPX"), gpx));
    EXPECT_TRUE(TarvikDeviceFolders::isAllowedFilename(QStringLiteral("track.gpx"), gpx));

    const QString moveslink2 = folder(QStringLiteral("support/Suunto/Moveslink2"));
    // In Moveslink2 only the .sml log passes; both settings XML names are refused.
    EXPECT_FALSE(TarvikDeviceFolders::isAllowedFilename(QStringLiteral("settings.xml"), moveslink2));
    EXPECT_FALSE(TarvikDeviceFolders::isAllowedFilename(QStringLiteral("firmware_device_settings_1.xml"), moveslink2));
    EXPECT_TRUE(TarvikDeviceFolders::isAllowedFilename(QStringLiteral("log-1.sml"), moveslink2));

    const QString moveslink = folder(QStringLiteral("support/Suunto/Moveslink"));
    // Moveslink XML files are judged by contents: Move must sit directly in Moves under
    // MovesCount.
    file(QStringLiteral("support/Suunto/Moveslink/good.xml"), "<MovesCount><Moves><Move/></Moves></MovesCount>");
    file(QStringLiteral("support/Suunto/Moveslink/empty.xml"), "<MovesCount><Moves/></MovesCount>");
    file(QStringLiteral("support/Suunto/Moveslink/deep.xml"), "<MovesCount><X><Moves><Move/></Moves></X></MovesCount>");
    EXPECT_TRUE(TarvikDeviceFolders::isAllowedFilename(QStringLiteral("good.xml"), moveslink));
    // A Moves element without a Move is refused, as is a Move nested one level deeper.
    EXPECT_FALSE(TarvikDeviceFolders::isAllowedFilename(QStringLiteral("empty.xml"), moveslink));
    EXPECT_FALSE(TarvikDeviceFolders::isAllowedFilename(QStringLiteral("deep.xml"), moveslink));
    // A file that does not exist is refused too.
    EXPECT_FALSE(TarvikDeviceFolders::isAllowedFilename(QStringLiteral("missing.xml"), moveslink));

    const QString tomTom = folder(QStringLiteral("home/TomTom Sports/Watch/2021"));
    // In a TomTom folder the .TTBIN file is refused and the .tcx file accepted.
    EXPECT_FALSE(TarvikDeviceFolders::isAllowedFilename(QStringLiteral("run.TTBIN"), tomTom));
    EXPECT_TRUE(TarvikDeviceFolders::isAllowedFilename(QStringLiteral("run.tcx"), tomTom));
}

TEST_F(DeviceFoldersTest, ConverterArgumentsAreOnlyBuilt)
{
    // Ten arguments, with no device folder needed.
    EXPECT_EQ(TarvikDeviceFolders::GPSBabelForGarminAccessCommandLineArguments().size(), 10);
    const QString dev = folder(QStringLiteral("dev"));
    // No matching device file in dev yet, so no arguments at all.
    EXPECT_FALSE(folders.GPSBabelForWinRaysCommandLineArguments(dev));
    file(QStringLiteral("dev/cu.G-Rays2-SPPslave-1"));
    const auto arguments = folders.GPSBabelForWinRaysCommandLineArguments(dev);
    ASSERT_TRUE(arguments);
    // The seventh argument (index 6) is the full path of the device file found.
    EXPECT_EQ(arguments->at(6), path(QStringLiteral("dev/cu.G-Rays2-SPPslave-1")));
}
