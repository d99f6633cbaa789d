/*
 * Tests the heart-rate variability figure and the RR-interval packing helpers. rrData packs
 * millisecond intervals with appendRRValue, and the tests gzip them. variabilityOf stores the
 * result on a fresh Activity, runs calculateHeartrateVariability and reads the figure back.
 */
#include "CalcTestSupport.h"

#include "src/core/calc/HeartrateVariability.h"

#include "framework/common/DataCompression.h"

using namespace tarvik::test;

namespace {

QByteArray rrData(std::initializer_list<qint64> values)
{
    QByteArray data;
    for (qint64 value : values)
        appendRRValue(value, data);
    return data;
}

std::optional<double> variabilityOf(const std::optional<QByteArray>& compressed)
{
    Activity activity;
    activity.setCompressedRRData(compressed);
    calculateHeartrateVariability(activity);
    return activity.heartrateVariability();
}

} // namespace

TEST(HeartrateVariabilityTest, SpreadOfTheCountedBeats)
{
    // The expected figures are population standard deviations of the rates: 1000, 800 and 600 ms
    // are 60, 75 and 100 bpm, giving 16.50. For 500, 1000 and 1500 ms only 120 and 60 bpm give 30,
    // so the 1500 ms beat is not counted.
    EXPECT_NEAR(variabilityOf(gzipDeflate(rrData({1000, 800, 600}))).value_or(0.0), 16.50, 0.005);
    EXPECT_NEAR(variabilityOf(gzipDeflate(rrData({500, 1000, 1500}))).value_or(0.0), 30.0, 1e-9);
    // Two identical counted beats have no spread; the long one is not counted at all.
    EXPECT_FALSE(variabilityOf(gzipDeflate(rrData({500, 500, 2000}))));
    // A beat of 0 ms has no rate.
    EXPECT_NEAR(variabilityOf(gzipDeflate(rrData({0, 500, 1000, 1500}))).value_or(0.0), 30.0, 1e-9);
    // A trailing odd byte is ignored.
    QByteArray odd = rrData({500, 1000, 1500});
    odd.append('\x07');
    EXPECT_NEAR(variabilityOf(gzipDeflate(odd)).value_or(0.0), 30.0, 1e-9);
    EXPECT_FALSE(variabilityOf(std::nullopt));
    // Bytes that are not gzip data give no figure, the same as no data.
    EXPECT_FALSE(variabilityOf(QByteArray("not compressed at all")));
}

TEST(HeartrateVariabilityTest, PackingAndSeries)
{
    // Each value takes two bytes, low byte first, so 0x12345 keeps only 0x2345.
    EXPECT_EQ(rrData({0x12345}), QByteArray("\x45\x23", 2));
    EXPECT_TRUE(rrDataFromNumbersInSource(QStringLiteral("812")).isEmpty());
    EXPECT_EQ(rrDataFromNumbersInSource(QStringLiteral("812 790")), rrData({812, 790}));

    // 60000 ms per minute over 1000 ms gives 60 bpm for each beat.
    EXPECT_EQ(heartRateTrackWithRRData(rrData({1000, 1000, 1000})), (QList<qint64>{60, 60, 60}));
    EXPECT_EQ(heartRateTrackWithRRData(rrData({250, 1000})), (QList<qint64>{-1}));
    EXPECT_EQ(heartRateTrackWithRRData(rrData({0, 1000})), (QList<qint64>{-1}));
    EXPECT_FALSE(heartRateTrackWithRRData(QByteArray()));
}
