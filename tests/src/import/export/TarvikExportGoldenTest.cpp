#include "src/import/TarvikDataImport.h"
#include "src/import/export/TarvikExport.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Two short activities that reach every line of the templates: laps on split points, a forced
// stop on the first point and one later, a point without heart rate, one at altitude exactly 0,
// one without position, speed, power, cadence and temperature, a location with a type, and notes
// and a location holding "&" and "<".
QList<std::shared_ptr<Activity>> goldenActivities(TarvikDataImport& data)
{
    const double start = 610000000; // 2020-05-01T04:26:40Z
    for (int activity = 0; activity < 2; ++activity) {
        data.setCurrentImportFileHash(QByteArray::number(activity));
        for (int index = 0; index < 5; ++index) {
            const bool positioned = !(activity == 1 && index == 3);
            data.importTrackPointWithTimestamp(
                platform::Date(start + activity * 3600 + index * 10), 0, positioned ? 46.0 + index * 0.0011 : 0,
                positioned ? 14.5 + activity * 0.01 : 0, index == 2 ? 0.0 : 300.25 + index,
                activity == 0 ? TrackPointNumber(index * 12.5) : TrackPointNumber(),
                index == 1 ? TrackPointNumber(3.25) : TrackPointNumber(), TrackPointNumber(18.5),
                index == 1 ? TrackPointNumber() : TrackPointNumber(qint64(130 + index)),
                TrackPointNumber(qint64(80 + index)), index == 4 ? TrackPointNumber(qint64(210)) : TrackPointNumber(),
                index % 2 == 0, (activity == 0 && index == 0) || index == 3);
        }
        data.addImportedActivityWithSplits({}, {}, {{QStringLiteral("notes"), QStringLiteral("Fish & chips <3")}});
    }
    QList<std::shared_ptr<Activity>> list;
    for (const auto& activity : data.data().activities())
        list.append(activity);
    if (list.size() == 2) {
        list.at(0)->setLocation(QStringLiteral("Lake & hills"));
        list.at(0)->setActivityTypeId(QStringLiteral("Running"));
        list.at(0)->setTarvikData(&data.data()); // where the type's name is found, as in a document
    }
    return list;
}

// The lines that differ, numbered, so a failure shows what changed.
std::string lineDiff(const QByteArray& expected, const QByteArray& actual)
{
    const QList<QByteArray> want = expected.split('\n');
    const QList<QByteArray> got = actual.split('\n');
    std::string report;
    int shown = 0;
    for (qsizetype line = 0; line < std::max(want.size(), got.size()) && shown < 12; ++line) {
        const QByteArray a = want.value(line, "<none>");
        const QByteArray b = got.value(line, "<none>");
        if (a == b)
            continue;
        report += "line " + std::to_string(line + 1) + "\n  expected: " + a.toStdString() + "\n  written:  " +
                  b.toStdString() + "\n";
        ++shown;
    }
    return report;
}

} // namespace

// The files under tests/data/export were checked line by line against the format templates;
// TARVIK_WRITE_GOLDEN=1 rewrites them after a deliberate change of the format.
TEST(TarvikExport, ExportsEqualTheGoldenFilesByteForByte)
{
    TarvikDataImport data;
    const auto activities = goldenActivities(data);
    ASSERT_EQ(activities.size(), 2);
    const QList<std::pair<int, QString>> formats = {{TarvikExport::FormatGPX, QStringLiteral("two-activities.gpx")},
                                                    {TarvikExport::FormatTCXActivities, QStringLiteral("two-activities.tcx")},
                                                    {TarvikExport::FormatTCXCourse, QStringLiteral("two-courses.tcx")},
                                                    {TarvikExport::FormatText, QStringLiteral("two-activities.txt")}};
    for (const auto& [format, name] : formats) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray written = TarvikExport::exportedBytes(activities, format);
        const QString path = tarvik::test::fixturePath(QStringLiteral("export/") + name);
        if (qEnvironmentVariableIsSet("TARVIK_WRITE_GOLDEN")) {
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(written);
            continue;
        }
        QFile golden(path);
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray expected = golden.readAll();
        EXPECT_TRUE(written == expected) << lineDiff(expected, written);
    }
}
