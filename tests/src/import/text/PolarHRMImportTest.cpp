/*
 * Checks the Polar HRM reader: the date and start-time parser, the SMode flag decoder, and whole
 * imports of fixtures and inline texts. The imports cover row timing, distances, laps, notes, R-R
 * rows in imperial units, a refused interval and CRLF line ends. Expected times come from hrmUTC,
 * so they are in the same seconds since the reference date that textTime returns.
 */
#include "framework/common/DateParsing.h"
#include "src/import/text/TextImport.h"
#include "tests/src/import/text/TextTestSupport.h"

using namespace tarvik::test;
using namespace TextImport;

namespace {

class PolarHRMImportTest : public TextImportTest {};

// Turns a GPS time stamp text into seconds since the reference date, the unit textTime gives, so
// expected times can be written as readable UTC stamps.
double hrmUTC(const char* text)
{
    return dateWithGPSTimeStamp(QString::fromLatin1(text))->timeIntervalSinceReferenceDate();
}

} // namespace

TEST_F(PolarHRMImportTest, StartAndModeFlags)
{
    // An hour without a leading zero and the trailing ".0 Uhr" are both accepted; the date needs
    // all eight digits, since the seven-digit "2009531" below gives nothing.
    EXPECT_EQ(makeTimestampFromPolarDate(u"20090531", u"9:05:10.0 Uhr")->timeIntervalSinceReferenceDate(),
              hrmUTC("2009-05-31T09:05:10Z"));
    EXPECT_EQ(makeTimestampFromPolarDate(u"20090531", u"19:05:10")->timeIntervalSinceReferenceDate(),
              hrmUTC("2009-05-31T19:05:10Z"));
    EXPECT_FALSE(makeTimestampFromPolarDate(u"2009531", u"19:05:10"));
    PolarSMode mode;
    // The same mode object is reused. The three-digit string leaves haveSpeed false, and the
    // eight-digit one is then expected to set speed, altitude and power while leaving cadence and
    // metric units off.
    decodePolarSMode(u"101", mode);
    EXPECT_FALSE(mode.haveSpeed);
    decodePolarSMode(u"10110001", mode);
    EXPECT_TRUE(mode.haveSpeed && !mode.haveCadence && mode.haveAltitude && mode.havePower && !mode.metricUnits);
}

TEST_F(PolarHRMImportTest, RowsWithSpeedLapsAndNotes)
{
    auto data = textImport();
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("polar.hrm"))));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    const Activity& activity = *data->data().activities().at(0);
    EXPECT_EQ(activity.notes(), QStringLiteral("First line\nSecond line"));
    // The second [Params] is ignored: 5 s rows.
    ASSERT_EQ(textPointCount(*data), 150u);
    const double start = hrmUTC("2009-05-31T09:05:10Z");
    EXPECT_EQ(textTime(*data, 0), start);
    EXPECT_EQ(textTime(*data, 1), start + 5);
    // Distance accumulates from the first row: 10 km/h is 10/3.6 ≈ 2.7778 m/s, and 5 s of it gives
    // 13.8889 m at point 0; ten rows give 138.889 m at point 9.
    EXPECT_NEAR(textPoint(*data, 0).distance().doubleValue(), 13.8889, 1e-4);
    EXPECT_NEAR(textPoint(*data, 9).distance().doubleValue(), 138.889, 1e-3);
    EXPECT_NEAR(textPoint(*data, 9).speed().doubleValue(), 10 / 3.6, 1e-9);
    EXPECT_EQ(textPoint(*data, 3).heartrate().integerValue(), 123);
    EXPECT_EQ(textPoint(*data, 3).cadence().integerValue(), 83);
    QList<size_t> splits;
    for (size_t index = 0; index < textPointCount(*data); ++index)
        if (textPoint(*data, index).isSplitPoint())
            splits.append(index);
    // The file's laps become split points on the rows at indices 61 and 121.
    EXPECT_EQ(splits, (QList<size_t>{61, 121}));
}

TEST_F(PolarHRMImportTest, OneSecondRowsGivePointsTwoSecondsApart)
{
    auto data = textImport();
    ASSERT_TRUE(data->importFromData(
        "[Params]\nSMode=100000000\nDate=20090531\nStartTime=10:00:00\nInterval=1\n[HRData]\n100\t100\n101\t100\n102\t100\n103\t100\n"));
    ASSERT_EQ(textPointCount(*data), 2u);
    EXPECT_EQ(textTime(*data, 1) - textTime(*data, 0), 2);
    // The row at 1 s gave no point but its distance counts.
    EXPECT_NEAR(textPoint(*data, 1).distance().doubleValue(), 3 * 10 / 3.6, 1e-9);
}

TEST_F(PolarHRMImportTest, RRRowsInImperialUnits)
{
    auto data = textImport();
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("polar-rr.hrm"))));
    ASSERT_EQ(textPointCount(*data), 2u);
    EXPECT_EQ(textPoint(*data, 0).heartrate().integerValue(), 75);
    // 4.4704 m/s is 10 mph, so the speed was read in imperial units even though the fixture forces
    // metric unit options.
    EXPECT_NEAR(textPoint(*data, 0).speed().doubleValue(), 4.4704, 1e-9);
    // 0.8 s, nothing for the row of 0, 1 s, 0.75 s: the fifth row starts at 2.55 s.
    EXPECT_EQ(textTime(*data, 1) - textTime(*data, 0), 2);
    EXPECT_EQ(textPoint(*data, 1).heartrate().integerValue(), 40);
    // Speed times each row's duration up to and including point 1's row: 4.4704 × 4.05 s ≈ 18.105
    // m.
    EXPECT_NEAR(textPoint(*data, 1).distance().doubleValue(), 4.4704 * (0.8 + 1 + 0.75 + 1.5), 1e-9);
}

TEST_F(PolarHRMImportTest, Interval204IsNotReadAndLineEndsDoNotMatter)
{
    auto skipped = textImport();
    // A file with Interval 204 is refused and reported as data in an unknown format.
    EXPECT_FALSE(skipped->importFromData(textFixture(QStringLiteral("polar-204.hrm"))));
    EXPECT_TRUE(skipped->importResult().dataInUnknownFormat);

    // Every LF becomes CRLF; the two imports must then agree on point count, notes, and every
    // point's time and distance.
    QByteArray crlf = textFixture(QStringLiteral("polar.hrm"));
    crlf.replace("\n", "\r\n");
    auto lf = textImport();
    auto dos = textImport();
    ASSERT_TRUE(lf->importFromData(textFixture(QStringLiteral("polar.hrm"))));
    ASSERT_TRUE(dos->importFromData(crlf));
    ASSERT_EQ(textPointCount(*dos), textPointCount(*lf));
    EXPECT_EQ(dos->data().activities().at(0)->notes(), lf->data().activities().at(0)->notes());
    for (size_t index = 0; index < textPointCount(*lf); ++index) {
        EXPECT_EQ(textTime(*dos, index), textTime(*lf, index));
        EXPECT_EQ(textPoint(*dos, index).distance().doubleValue(), textPoint(*lf, index).distance().doubleValue());
    }
}
