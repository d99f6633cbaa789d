/*
 * Tests TarvikExport against the program's own readers. GPX and TCX output is checked for
 * escaping, number formats, and lap and trackpoint counts, then read back with XMLImport. Text
 * rows are counted by their separators. A failed write must report an error and leave any old file
 * alone. The byte-level time stamp writer must match GPSTimeStamp. Most tests share twoActivities,
 * which feeds track points into TarvikDataImport.
 */
#include "src/import/TarvikDataImport.h"
#include "src/import/export/TarvikExport.h"
#include "src/import/xml/XMLImport.h"
#include "framework/common/QZXMLDocument.h"
#include "platform/core/Error.h"
#include "framework/common/DateParsing.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Two activities: laps, a forced stop on the first point, a point without heart rate and one at
// altitude exactly 0, notes holding "&" and "<".
QList<std::shared_ptr<Activity>> twoActivities(TarvikDataImport& data)
{
    // Both activities use the same start, the second one an hour later. Each activity's points are
    // fed after its own import hash is set, and addImportedActivityWithSplits closes the activity,
    // which yields the two activities the tests expect.
    const double start = 610000000;
    for (int activity = 0; activity < 2; ++activity) {
        data.setCurrentImportFileHash(QByteArray::number(activity));
        // Four points, 10 s apart: split points at indices 0 and 2, altitude 0 at index 2, no
        // heart rate at index 1, and a forced stop only on the very first point of the first
        // activity.
        for (int index = 0; index < 4; ++index)
            data.importTrackPointWithTimestamp(platform::Date(start + activity * 3600 + index * 10), 0,
                                               46.0 + index * 0.001, 14.5 + activity * 0.01, index == 2 ? 0.0 : 300.0 + index, {}, {},
                                               {}, index == 1 ? TrackPointNumber() : TrackPointNumber(qint64(130)),
                                               {}, {}, index % 2 == 0, activity == 0 && index == 0);
        data.addImportedActivityWithSplits({}, {}, {{QStringLiteral("notes"), QStringLiteral("Fish & chips <3")}});
    }
    QList<std::shared_ptr<Activity>> list;
    for (const auto& activity : data.data().activities())
        list.append(activity);
    return list;
}

} // namespace

TEST(TarvikExport, GPXEscapesTextsNumbersLapsAcrossActivitiesAndReadsBack)
{
    TarvikDataImport data;
    const auto activities = twoActivities(data);
    ASSERT_EQ(activities.size(), 2);
    const QString gpx = QString::fromUtf8(TarvikExport::exportedBytes(activities, TarvikExport::FormatGPX));
    EXPECT_TRUE(gpx.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<gpx xmlns=")));
    // The notes go into desc with & and < written as entities.
    EXPECT_TRUE(gpx.contains(QStringLiteral("        <desc>Fish &amp; chips &lt;3</desc>\n")));
    // Coordinates are written with eight decimals, elevation with one.
    EXPECT_TRUE(gpx.contains(QStringLiteral("            <trkpt lat=\"46.00000000\" lon=\"14.50000000\">\n"
                                            "                <ele>300.0</ele>\n")));
    EXPECT_TRUE(gpx.contains(QStringLiteral("<gpxdata:hr>0</gpxdata:hr>")));
    EXPECT_EQ(gpx.count(QStringLiteral("<ele>")), 6); // the two points at 0 have none
    // Two split points in each activity give four laps, and the lap index runs on across the
    // activities, so 3 appears and 4 does not.
    EXPECT_TRUE(gpx.contains(QStringLiteral("<index>3</index>")));
    EXPECT_FALSE(gpx.contains(QStringLiteral("<index>4</index>")));

    TarvikDataImport back;
    // Reading the GPX back gives both activities, all four points of the first one (including the
    // point at altitude 0), and the notes unescaped.
    ASSERT_TRUE(XMLImport::importXMLData(back, gpx.toUtf8()));
    ASSERT_EQ(back.data().countOfActivities(), 2);
    EXPECT_EQ(back.data().activities().first()->countOfTrack(), 4);
    EXPECT_EQ(back.data().activities().first()->notes(), QStringLiteral("Fish & chips <3"));
}

TEST(TarvikExport, TextRowsHaveEighteenFields)
{
    TarvikDataImport data;
    data.importTrackPointWithTimestamp(platform::Date(610000000), 0, 0, 0, 0, {}, {}, {}, {}, {}, {}, false, false);
    data.addImportedActivityWithSplits({}, {}, {});
    ASSERT_EQ(data.data().countOfActivities(), 1);
    const QStringList lines = QString::fromUtf8(TarvikExport::exportedBytes(
                                                    {data.data().activities().first()}, TarvikExport::FormatText))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One point yields two non-empty lines, and each must hold 17 semicolons, which makes 18
    // fields.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).count(QLatin1Char(';')), 17);
    EXPECT_EQ(lines.at(1).count(QLatin1Char(';')), 17);
}

TEST(TarvikExport, AFailedExportReportsAndLeavesTheOldFile)
{
    // The subfolder "no" does not exist in the temporary folder, so the write fails and no file
    // may appear there.
    QTemporaryDir missing;
    TarvikDataImport nowhere;
    // The message says what failed and the file system why.
    const std::optional<platform::Error> failure = TarvikExport::exportActivities(
        twoActivities(nowhere), missing.filePath(QStringLiteral("no/out.gpx")), TarvikExport::FormatGPX);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), TarvikExport::kExportWriteFailedCode);
    EXPECT_FALSE(failure->localizedDescription().isEmpty());
    EXPECT_FALSE(failure->localizedFailureReason().isEmpty());
    EXPECT_FALSE(QFile::exists(missing.filePath(QStringLiteral("no/out.gpx"))));
    // The rest relies on folder permissions, which do not bind root.
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop root";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.gpx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    // With the folder made read-only, the export must fail even though out.gpx itself keeps its
    // permissions, and the old contents must survive.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    TarvikDataImport data;
    EXPECT_TRUE(TarvikExport::exportActivities(twoActivities(data), path, TarvikExport::FormatGPX).has_value());
    // Write permission is given back so the last export can run and QTemporaryDir can remove the
    // folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));

    // In the same folder, now writable again, a text export succeeds and returns no error.
    EXPECT_EQ(TarvikExport::exportActivities(twoActivities(data), path, TarvikExport::FormatText), std::nullopt);
}

TEST(TarvikExport, TCXActivitiesAndCourseReadBack)
{
    TarvikDataImport data;
    const auto activities = twoActivities(data);
    ASSERT_EQ(activities.size(), 2);
    const QString tcx = QString::fromUtf8(TarvikExport::exportedBytes(activities, TarvikExport::FormatTCXActivities));
    EXPECT_TRUE(tcx.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n")));
    EXPECT_EQ(tcx.count(QStringLiteral("<Activity Sport=\"Other\">")), 2);
    // The forced stop on the very first point gets one time-only trackpoint, not two.
    EXPECT_EQ(tcx.count(QStringLiteral("<Trackpoint>")), 9);
    // Splits at indices 0 and 2 of each activity give four laps.
    EXPECT_EQ(tcx.count(QStringLiteral("<Lap StartTime=")), 4);

    TarvikDataImport back;
    ASSERT_TRUE(XMLImport::importXMLData(back, tcx.toUtf8()));
    ASSERT_EQ(back.data().countOfActivities(), 2);
    // The TCX read back keeps all four points, the split at index 2 and its altitude of exactly 0.
    const Activity& first = *back.data().activities().first();
    ASSERT_EQ(first.countOfTrack(), 4);
    EXPECT_TRUE(first.trackPointWithIndex(2)->isSplitPoint());
    EXPECT_DOUBLE_EQ(first.trackPointWithIndex(2)->coordinate().altitude(), 0);

    // The list holds shared pointers, so locations set now appear in the course export, where each
    // course Id is the escaped location.
    activities.at(0)->setLocation(QStringLiteral("Lake & hills"));
    activities.at(1)->setLocation(QStringLiteral("Second"));
    const QString course = QString::fromUtf8(TarvikExport::exportedBytes(activities, TarvikExport::FormatTCXCourse));
    EXPECT_TRUE(course.contains(QStringLiteral("          <Id>Lake &amp; hills</Id>\n")));
    EXPECT_EQ(course.count(QStringLiteral("<CourseFolder")), 1);
    EXPECT_EQ(course.count(QStringLiteral("<Course>")), 2);
    platform::Error error;
    QZXMLDocument parsed(course.toUtf8(), 0, &error);
    EXPECT_FALSE(parsed.rootElement().isNull());
}

TEST(TarvikExport, TimeStampsWrittenAsBytesEqualTheGPSTimeStamp)
{
    // Hand-picked values around zero, day ends, large magnitudes both ways and fractional seconds
    // are followed by 2000 values from seed 11 in [−3e10, 2.2e11), the same values on every run.
    std::vector<double> seconds = {0, -1, 86399, 86400, 951782400, 951868799, 4107542399, -62135596800,
                                   -30610224000, -30610224001, 253402300799, 253402300800, 1e13, -1e13, 610000000.75,
                                   -0.25};
    QRandomGenerator random(11);
    for (int round = 0; round < 2000; ++round)
        seconds.push_back(random.bounded(2.5e11) - 3.0e10);
    for (const double unix : seconds) {
        const platform::Date date = platform::Date::fromUnixTime(unix);
        QByteArray written;
        TarvikExport::appendGPSTimeStamp(written, date);
        // The byte writer must produce exactly the characters of GPSTimeStamp; a failure prints
        // the Unix time that caused it.
        EXPECT_EQ(QString::fromLatin1(written), GPSTimeStamp(date)) << unix;
    }
}
