/*
 * Tests the CSV side of the text import: track tables in several layouts (own export, Daum
 * ergometer, Sigma ROX, MotoACTV), summary rows that become activities, athlete rows that become
 * weight history, and bad input. Each test builds a fresh import through textImport from the
 * fixture class, feeds it bytes or a file, and reads points back by index through textPoint and
 * textTime. withQuotedFields and exportedWithoutTimeStamps let one test compare quoted and
 * unquoted parsing through the text export. Times are compared as seconds since the reference
 * date.
 */
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/model/WeatherData.h"
#include "src/import/export/TarvikExport.h"
#include "src/import/text/TextImport.h"
#include "tests/src/import/text/TextTestSupport.h"

#include "platform/core/FileDates.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

using namespace tarvik::test;

namespace {

class CSVImportTest : public TextImportTest {};

// A wall-clock time of the computer's zone.
double localTime(int year, int month, int day, int hour)
{
    return platform::Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::systemTimeZone()))
        .timeIntervalSinceReferenceDate();
}

// Every field of the rows after the header wrapped in double quotes.
QByteArray withQuotedFields(const QByteArray& table, char separator)
{
    QList<QByteArray> lines = table.split('\n');
    for (qsizetype index = 1; index < lines.size(); ++index) {
        // A trailing CR is cut before splitting and put back afterwards, so the closing quote
        // comes before it: "a;b\r" becomes "\"a\";\"b\"\r".
        const bool crlf = lines[index].endsWith('\r');
        QList<QByteArray> fields = lines[index].chopped(crlf ? 1 : 0).split(separator);
        // Empty fields also get quotes, including the empty piece after a final newline, which
        // becomes a line holding just two quotes.
        for (QByteArray& field : fields)
            field = '"' + field + '"';
        lines[index] = fields.join(separator) + (crlf ? "\r" : "");
    }
    return lines.join('\n');
}

// The points as the text export writes them, without the absolute time stamp (a file that starts
// now differs there between two imports).
QString exportedWithoutTimeStamps(TarvikDataImport& data)
{
    // Copies the shared pointers into the list type the exporter takes.
    QList<std::shared_ptr<Activity>> activities;
    for (const auto& activity : data.data().activities())
        activities.append(activity);
    QStringList rows;
    for (const QByteArray& row : TarvikExport::exportedBytes(activities, TarvikExport::FormatText).split('\n'))
        rows.append(QString::fromUtf8(row.mid(row.indexOf(';') + 1)));
    return rows.join(QLatin1Char('\n'));
}

} // namespace

// Rows without quotes are read in one walk of the line; quoted rows are split first. Both must
// give the same points, odd fields included.
TEST_F(CSVImportTest, RowsReadWithAndWithoutQuotesGiveTheSamePoints)
{
    // The last case is a table of odd number forms: a trailing dot, an exponent, letters after
    // digits, leading zeros, explicit signs, a 16-digit value, quoted text, empty fields and a
    // leading blank.
    const struct {
        QByteArray table;
        char separator;
    } cases[] = {
        {textFixture(QStringLiteral("track-crlf.csv")), ';'},
        {textFixture(QStringLiteral("../../export/two-activities.txt")), ';'},
        {textFixture(QStringLiteral("daum.csv")), ';'},
        {textFixture(QStringLiteral("sigmarox.csv")), ','},
        {"timestamp;lat;lon;alt;heartrate;power;cadence;dist\n"
         "2020-05-01T04:26:40Z;-0.5;12.;1e3;7x;0012;-3;1234567890123456\n"
         "2020-05-01T04:26:41Z;'9';;  5;150;;+4;-0\n"
         "2020-05-01T04:26:42Z;46.5;14.25;300;;250;90;12345.6789012345\n",
         ';'},
    };
    // Each table is imported twice into separate imports, once as is and once with quoted fields,
    // and the two exports must match text for text.
    for (const auto& [table, separator] : cases) {
        SCOPED_TRACE(table.left(40).toStdString());
        auto plain = textImport();
        auto quoted = textImport();
        ASSERT_TRUE(plain->importFromData(table));
        ASSERT_TRUE(quoted->importFromData(withQuotedFields(table, separator)));
        // Requires more than one point, so two imports that both read nothing can't pass by
        // comparing empty exports.
        ASSERT_GT(textPointCount(*plain), 1u);
        EXPECT_EQ(exportedWithoutTimeStamps(*plain).toStdString(), exportedWithoutTimeStamps(*quoted).toStdString());
    }
}

// Fed as bytes, the Daum fixture is expected to start within 2 s of the time taken just before the
// import, with its points 1 s apart. The scaled columns show as distances of 10 and 12500 and a
// speed of 10 at the first point.
TEST_F(CSVImportTest, DaumFileWithDecimalCommasStartsNowAndScalesItsColumns)
{
    auto data = textImport();
    const double before = platform::Date::now().timeIntervalSinceReferenceDate();
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("daum.csv"))));
    ASSERT_EQ(textPointCount(*data), 3u);
    EXPECT_NEAR(textTime(*data, 0), before, 2);
    EXPECT_EQ(textTime(*data, 2) - textTime(*data, 0), 2);
    EXPECT_DOUBLE_EQ(textPoint(*data, 1).distance().doubleValue(), 10);
    EXPECT_DOUBLE_EQ(textPoint(*data, 2).distance().doubleValue(), 12500);
    EXPECT_NEAR(textPoint(*data, 0).speed().doubleValue(), 10, 1e-9);
    EXPECT_EQ(textPoint(*data, 1).heartrate().integerValue(), 112);
    EXPECT_FALSE(textPoint(*data, 2).heartrate()); // 15 is no reading
    EXPECT_EQ(textPoint(*data, 2).power().integerValue(), 160);
    EXPECT_EQ(textPoint(*data, 2).cadence().integerValue(), 87);
    // The counter is expected at 3, one for each point.
    EXPECT_EQ(data->importCounter, 3);
}

TEST_F(CSVImportTest, OlderDaumAndSigmaRoxTimesAndCumulativeColumns)
{
    auto daum = textImport();
    ASSERT_TRUE(daum->importFromData(textFixture(QStringLiteral("daum2003.csv"))));
    ASSERT_EQ(textPointCount(*daum), 3u);
    // The older Daum points span 10 s, and its cumulative distance reaches 83 at the third point.
    EXPECT_EQ(textTime(*daum, 2) - textTime(*daum, 0), 10);
    EXPECT_DOUBLE_EQ(textPoint(*daum, 2).distance().doubleValue(), 83);

    auto sigma = textImport();
    ASSERT_TRUE(sigma->importFromData(textFixture(QStringLiteral("sigmarox.csv"))));
    ASSERT_EQ(textPointCount(*sigma), 3u);
    // Times are checked relative to one second before the first point, so the expected offsets 2
    // and 3 mean the fixture's rows are 1, 2 and 3 s in.
    const double start = textTime(*sigma, 0) - 1;
    EXPECT_EQ(textTime(*sigma, 1) - start, 2);
    EXPECT_EQ(textTime(*sigma, 2) - start, 3);
    EXPECT_DOUBLE_EQ(textPoint(*sigma, 1).distance().doubleValue(), 10);
    EXPECT_DOUBLE_EQ(textPoint(*sigma, 2).distance().doubleValue(), 16);
    EXPECT_DOUBLE_EQ(textPoint(*sigma, 2).coordinate().altitude(), 252);
    EXPECT_DOUBLE_EQ(textPoint(*sigma, 2).temperature().doubleValue(), 12);
}

// Three points are expected at 0, 1 and 3 s after Unix time 1600000000, with no point between 1
// and 3 s for the rows dropped as repeating a second or a place.
TEST_F(CSVImportTest, MotoACTVDropsRowsOfTheSameSecondOrPlace)
{
    auto data = textImport();
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("motoactv.csv"))));
    ASSERT_EQ(textPointCount(*data), 3u);
    const double start = platform::Date::fromUnixTime(1600000000).timeIntervalSinceReferenceDate();
    EXPECT_EQ(textTime(*data, 0), start);
    EXPECT_EQ(textTime(*data, 1), start + 1);
    EXPECT_EQ(textTime(*data, 2), start + 3);
    EXPECT_FALSE(textPoint(*data, 1).heartrate());
    EXPECT_EQ(textPoint(*data, 2).heartrate().integerValue(), 131);
    EXPECT_DOUBLE_EQ(textPoint(*data, 2).coordinate().latitude(), 46.0003);
    EXPECT_DOUBLE_EQ(textPoint(*data, 2).coordinate().altitude(), 303);
}

TEST_F(CSVImportTest, OwnTrackTableWithCRLFLinesReadsEveryColumn)
{
    auto data = textImport();
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("track-crlf.csv"))));
    ASSERT_EQ(textPointCount(*data), 3u);
    const TrackPoint& first = textPoint(*data, 0);
    EXPECT_DOUBLE_EQ(first.coordinate().altitude(), 300.25); // "alt" wins over "alt_c"
    EXPECT_DOUBLE_EQ(first.value(TrackPoint::Channel::VerticalOscillation).doubleValue(), 0.085);
    EXPECT_DOUBLE_EQ(first.value(TrackPoint::Channel::StanceTime).doubleValue(), 0.25);
    EXPECT_EQ(first.value(TrackPoint::Channel::LeftRightBalance).integerValue(), 52);
    ASSERT_TRUE(first.isGearInfoValid());
    EXPECT_EQ(first.gearInfoFrontNumber(), 2);
    EXPECT_EQ(first.gearInfoFrontToothCount(), 50);
    EXPECT_EQ(first.gearInfoRearNumber(), 5);
    EXPECT_EQ(first.gearInfoRearToothCount(), 17);
    EXPECT_EQ(first.power().integerValue(), 200);
    const TrackPoint& second = textPoint(*data, 1);
    EXPECT_DOUBLE_EQ(second.coordinate().altitude(), 301);
    EXPECT_DOUBLE_EQ(second.distance().doubleValue(), 12); // no decimal comma outside the Daum files
    EXPECT_FALSE(second.isGearInfoValid());                 // three numbers are no gear
    EXPECT_TRUE(second.isForcedStop());
    EXPECT_EQ(textPoint(*data, 2).value(TrackPoint::Channel::LeftRightBalance).integerValue(), 47);
    // The three rows span 20 s.
    EXPECT_EQ(textTime(*data, 2) - textTime(*data, 0), 20);
}

TEST_F(CSVImportTest, SummaryRowsBecomeActivitiesWithConvertedUnits)
{
    auto data = textImport();
    // Set before importing, so each created activity is expected to carry this hash.
    data->setCurrentImportFileHash(QByteArray("digest"));
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("summary.csv"))));
    ASSERT_EQ(data->data().countOfActivities(), 2);
    const Activity& first = *data->data().activities().at(0);
    // Summary dates are wall-clock times of the computer's zone, hence localTime.
    EXPECT_EQ(first.date()->timeIntervalSinceReferenceDate(), localTime(2024, 2, 1, 10));
    EXPECT_EQ(first.activityTypeId(), QStringLiteral("Running"));
    // 3723 s is 1 h 2 min 3 s.
    EXPECT_EQ(first.duration(), 3723);
    EXPECT_DOUBLE_EQ(*first.distance(), 10500);
    EXPECT_NEAR(*first.averageSpeed(), 10, 1e-9);
    EXPECT_EQ(first.notes(), QStringLiteral("Easy, then hard"));
    EXPECT_EQ(first.regionInfoCountryCode(), QStringLiteral("DEU"));
    EXPECT_EQ(first.importEquipmentIds(), (QStringList{QStringLiteral("Shoe A"), QStringLiteral("Shoe B")}));
    EXPECT_EQ(first.weatherData()->temperature(), 20);
    EXPECT_EQ(first.importFileHashes(), QSet<QByteArray>{QByteArray("digest")});
    const Activity& second = *data->data().activities().at(1);
    // The second row leaves type and country empty rather than defaulting them.
    EXPECT_FALSE(second.activityTypeId());
    EXPECT_FALSE(second.regionInfoCountryCode());
    EXPECT_EQ(second.duration(), 1800);
}

TEST_F(CSVImportTest, SummaryUnitsFollowTheDisplayUnits)
{
    // The same summary rows under unit option 0. The expected values multiply distance and speed
    // by 1609.344 (speed also divided by 3600) and turn 20 into (20 - 32) / 1.8.
    AppPreferences::sharedPreferences().setUnitOptions(0);
    auto data = textImport();
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("summary.csv"))));
    const Activity& first = *data->data().activities().at(0);
    EXPECT_NEAR(*first.averageSpeed(), 36 * 1609.344 / 3600, 1e-9);
    EXPECT_NEAR(*first.distance(), 10.5 * 1609.344, 1e-6);
    EXPECT_NEAR(*first.weatherData()->temperature(), (20 - 32) / 1.8, 1e-9);
}

// athlete.csv gives one weight item and no activities. The weight 200 is multiplied by
// 0.4535923703803783, and the body fat mass is expected as 0.2 of that scaled weight.
TEST_F(CSVImportTest, AthleteRowsNeedADateAndAValue)
{
    auto data = textImport();
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("athlete.csv"))));
    EXPECT_EQ(data->data().countOfActivities(), 0);
    const TarvikAthlete* athlete = data->data().athlete();
    ASSERT_EQ(athlete->countOfWeightHistory(), 1);
    const auto item = athlete->objectInWeightHistoryAtIndex(0);
    EXPECT_EQ(item->date()->timeIntervalSinceReferenceDate(), localTime(2024, 1, 5, 7));
    EXPECT_DOUBLE_EQ(item->weight().toDouble(), 200 * 0.4535923703803783);
    EXPECT_EQ(item->restingHeartrate().toDouble(), 50);
    EXPECT_DOUBLE_EQ(item->bodyFatMass().toDouble(), 0.2 * 200 * 0.4535923703803783);

    auto onlyDate = textImport();
    // A row with a date and an empty weight gives no item, and the import as a whole reports
    // failure.
    EXPECT_FALSE(onlyDate->importFromData("date,weight\n2024-01-05 07:00:00,\n"));
    EXPECT_EQ(onlyDate->data().athlete()->countOfWeightHistory(), 0);
}

// Writes the Daum fixture to a temporary file and imports it by URL. Read from a file, its first
// point is expected at the file's creation date rather than at the moment of the import.
TEST_F(CSVImportTest, DaumFileFromDiskStartsAtItsCreationDate)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ride.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(textFixture(QStringLiteral("daum.csv")));
    file.close();
    const std::optional<platform::Date> created = platform::fileCreationDate(path);
    if (!created)
        GTEST_SKIP() << "the file system keeps no creation dates";
    // Read a while later, so that a start at the moment of the import would show.
    QThread::msleep(1500);
    auto data = textImport();
    ASSERT_TRUE(data->importFromURL(QUrl::fromLocalFile(path)));
    EXPECT_NEAR(textTime(*data, 0), created->timeIntervalSinceReferenceDate(), 0.01);
    // The start date helper gives that same creation date for the file's URL.
    EXPECT_EQ(TextImport::importActivityTrackStartDateFromFileURL(QUrl::fromLocalFile(path)), *created);
}

// Each case must end either taken or flagged as unknown format, never both or neither. Either way
// it leaves no open current activity.
TEST_F(CSVImportTest, BadTextNeverCrashesAndEndsAsUnknownFormat)
{
    // One field of a million digits.
    const QByteArray megabyteLine = "timestamp;lat;lon\n2020-05-01T04:26:40Z;46;" + QByteArray(1 << 20, '7') + "\n";
    QByteArray wide = "timestamp";
    // A header of 10000 repeated lat columns before one short row.
    for (int column = 0; column < 10000; ++column)
        wide += ";lat";
    wide += "\n2020-05-01T04:26:40Z;46;14\n";
    // The cases also cover bytes that are not valid UTF-8, a header with no rows, and text with no
    // separators.
    const QByteArray cases[] = {
        "timestamp;lat;lon\n2020-05-01T04:26:40Z;north;east\n", // numbers that are text read as 0: a point at 0,0
        megabyteLine,
        wide,
        "caf\xe9;\xff\xfe\n1;2\n",
        "timestamp;lat;lon\n",
        "hello\nworld\n",
    };
    for (const QByteArray& bytes : cases) {
        auto data = textImport();
        const bool taken = data->importFromData(bytes);
        // A true result must leave the flag false, and a false result must set it.
        EXPECT_NE(taken, data->importResult().dataInUnknownFormat);
        EXPECT_FALSE(data->currentImportActivity());
    }
    // The first case is taken, and its text numbers come out as latitude 0.
    auto text = textImport();
    ASSERT_TRUE(text->importFromData(cases[0]));
    EXPECT_EQ(textPoint(*text, 0).coordinate().latitude(), 0);
}
