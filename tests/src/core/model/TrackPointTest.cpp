/*
 * Checks the TrackPoint sample: its bit-packed flags and gear info, value thresholds, copying,
 * ordering, interpolation between two points and merging of another sample. It also covers the
 * locale-free hashable text and its fixed notation, track-flag detection and key-value access.
 * Channels remember whether they hold an integer or a double, and several tests check that this
 * survives each operation. fullPoint builds a sample with every channel present, which most tests
 * start from.
 */
#include "src/core/model/TrackPoint.h"

#include "platform/core/Exception.h"
#include "src/core/model/HashableText.h"

#include <QLocale>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include <gtest/gtest.h>

namespace {

using Channel = TrackPoint::Channel;

// A point with every channel present.
TrackPoint fullPoint(double seconds = 1000.0)
{
    TrackPoint point(platform::Date(seconds), 0.0, 47.3769, 8.5417, 408.25, 410.5, 1234.567, 3.456, 18.25, 150, 88,
                     245);
    point.setVerticalOscillation(85.5);
    point.setStanceTime(240.0);
    point.setLeftRightBalance(49.5);
    point.setGearInfoFrontNumber(2, 50, 7, 17);
    return point;
}

} // namespace

TEST(TrackPoint, FlagsAndGears)
{
    TrackPoint point;
    point.setIsForcedStop(true);
    point.setIsSplitPoint(true);
    // The forced-stop and split-point flags take the two lowest bits, giving 3. The value 12 sets
    // neither of them but does set the stop flag.
    EXPECT_EQ(point.pointFlags(), 3);
    point.setPointFlags(12);
    EXPECT_TRUE(point.isStop());
    EXPECT_FALSE(point.isForcedStop());
    EXPECT_FALSE(point.isSplitPoint());

    EXPECT_FALSE(point.isGearInfoValid());
    point.setGearInfoFrontNumber(2, 50, 7, 17);
    // Front number, front teeth, rear number and rear teeth fill bytes 0 to 3: 2 + 50·256 +
    // 7·65536 + 17·16777216 = 285684226.
    EXPECT_EQ(point.gearInfo(), 285684226);
    EXPECT_EQ(point.gearInfoFrontNumber(), 2);
    EXPECT_EQ(point.gearInfoFrontToothCount(), 50);
    EXPECT_EQ(point.gearInfoRearNumber(), 7);
    EXPECT_EQ(point.gearInfoRearToothCount(), 17);
    point.setGearInfoFrontNumber(0x102, 0, 0, 0);
    EXPECT_EQ(point.gearInfo(), 2); // each part masked to a byte
}

TEST(TrackPoint, ValidityThresholdsAndNumberKinds)
{
    TrackPoint point;
    point.setHeartrate(19);
    point.setCadence(-1);
    point.setPower(0);
    // Heart rate 19 and cadence -1 fall outside the valid ranges, while a power of 0 is valid.
    // Heart rate 20 is valid, as the track-flag test shows.
    EXPECT_FALSE(point.isHeartrateValid());
    EXPECT_FALSE(point.isCadenceValid());
    EXPECT_TRUE(point.isPowerValid());
    point.setHeartrate(152.7);
    EXPECT_TRUE(point.isHeartrateValid());
    EXPECT_FALSE(point.heartrate().isInteger());
    EXPECT_EQ(point.heartrate().integerValue(), 152);
    EXPECT_DOUBLE_EQ(point.heartrate().doubleValue(), 152.7);
    point.setHeartrate(std::nullopt);
    EXPECT_FALSE(point.heartrate().isPresent());
    EXPECT_FALSE(point.timeStamp().has_value());
}

TEST(TrackPoint, CopyLeavesBackupAndIgnoredFlagBehind)
{
    TrackPoint point = fullPoint();
    point.coordinate().setIsIgnored(true);
    point.setIsStop(true);
    point.setBackup(std::make_unique<TrackPoint>(point.makeBackup()));
    EXPECT_TRUE(point.backupAvailable());
    // A point that already holds a backup cannot make another one and throws.
    EXPECT_THROW(point.makeBackup(), platform::Exception);

    // Copy construction keeps everything, including the backup and the ignored flag. copy() drops
    // both of those but keeps the rest, so it still compares equal and has the same gear.
    const TrackPoint exact = point;
    EXPECT_TRUE(exact.backupAvailable());
    EXPECT_TRUE(exact.coordinate().isIgnored());

    const TrackPoint copy = point.copy();
    EXPECT_FALSE(copy.backupAvailable());
    EXPECT_FALSE(copy.coordinate().isIgnored());
    EXPECT_TRUE(copy.isStop());
    EXPECT_EQ(copy.compare(point), platform::OrderedSame);
    EXPECT_EQ(copy.gearInfo(), point.gearInfo());
}

TEST(TrackPoint, ComparesTimeThenCoordinateThenChannels)
{
    const TrackPoint base = fullPoint();
    TrackPoint later = fullPoint(2000.0);
    EXPECT_EQ(base.compare(later), platform::OrderedAscending);
    // Passing false as the second argument leaves the timestamps out, so points 1000 s apart
    // compare the same.
    EXPECT_EQ(base.compare(later, false), platform::OrderedSame);

    TrackPoint lowerHeartrate = fullPoint();
    lowerHeartrate.setHeartrate(150.9); // same integer value
    // Heart rates compare by their integer value: 150.9 equals 150, and 149 makes the base the
    // larger point.
    EXPECT_EQ(base.compare(lowerHeartrate), platform::OrderedSame);
    lowerHeartrate.setHeartrate(149);
    EXPECT_EQ(base.compare(lowerHeartrate), platform::OrderedDescending);

    TrackPoint noTime = fullPoint();
    noTime.setTimeStamp(std::nullopt);
    // A missing timestamp skips the time comparison. A gear of 0, below the base's gear, makes the
    // base compare descending.
    EXPECT_EQ(noTime.compare(later), platform::OrderedSame);
    TrackPoint otherGear = fullPoint();
    otherGear.setGearInfo(0);
    EXPECT_EQ(base.compare(otherGear), platform::OrderedDescending);
}

TEST(TrackPoint, Interpolation)
{
    TrackPoint first(platform::Date(100.0), 0.0, 47.0, 8.0, 400.0, 100.0, std::nullopt, 3.0, 111, 40, 100);
    TrackPoint second(platform::Date(110.0), 0.0, 0.0, 0.0, 500.0, 200.0, 5.0, std::nullopt, 100, 80, 200);
    second.setGearInfo(5);
    // Halfway between the points, times 100 and 110 give 105 and cadences 40 and 80 give 60. The
    // gear is the second point's 5, and no point flags are carried over.
    TrackPoint middle = first.approximateTrackPointTo(second, 0.5);
    // Only the first coordinate is valid: it is taken whole; the time is still interpolated.
    EXPECT_EQ(middle.coordinate(), GeoCoordinate(47.0, 8.0, 400.0, 400.0));
    EXPECT_EQ(middle.timeStamp(), platform::Date(105.0));
    EXPECT_EQ(middle.distance().doubleValue(), 150.0);
    EXPECT_FALSE(middle.distance().isInteger());
    EXPECT_EQ(middle.speed().doubleValue(), 5.0);
    EXPECT_EQ(middle.heartrate().integerValue(), 106); // 111 - 5.5 truncates to 111 - 5
    EXPECT_TRUE(middle.heartrate().isInteger());
    EXPECT_EQ(middle.cadence().integerValue(), 60);
    EXPECT_EQ(middle.gearInfo(), 5);
    EXPECT_EQ(middle.pointFlags(), 0);

    const TrackPoint rising = TrackPoint::approximationBetween(second, first, 0.5);
    EXPECT_EQ(rising.heartrate().integerValue(), 105); // 100 + 5.5 truncates to 105

    // Small and falling differences go through values scaled by 1000.
    TrackPoint a;
    a.setSpeed(2.0);
    TrackPoint b;
    b.setSpeed(1.0);
    // Speed 2.0 towards 1.0 at a quarter gives 2.0 - 0.25 × 1.0 = 1.75. With no timestamp on
    // either point, the result has none.
    EXPECT_DOUBLE_EQ(a.approximateTrackPointTo(b, 0.25).speed().doubleValue(), 1.75);
    EXPECT_FALSE(a.approximateTrackPointTo(b, 0.25).timeStamp().has_value());
    // Neither coordinate valid: only the raw altitude moves.
    a.coordinate().setAltitudeRaw(100.0);
    b.coordinate().setAltitudeRaw(200.0);
    EXPECT_EQ(a.approximateTrackPointTo(b, 0.5).coordinate(), GeoCoordinate(0, 0, 150.0, 0));
}

TEST(TrackPoint, MergesASampleOfTheSameMoment)
{
    TrackPoint own;
    own.setTimeStamp(platform::Date(5.0));
    own.coordinate().setAltitude(100.0);
    own.setSpeed(7);
    TrackPoint other(platform::Date(9.0), 0.0, 47.0, 8.0, 420.0, 1.0, 2.0, 3.0, 14.5, 140, 90, 250);
    other.setIsStop(true);
    other.setGearInfo(9);
    // Merging fills only what the point lacks. Latitude, longitude, raw altitude 420, distance,
    // temperature, heart rate and gear come from the other sample. The point's own speed 7,
    // altitude 100 and timestamp 5 s stay, and the other's stop flag is not taken.
    own.updateWithDataFromPoint(other);
    EXPECT_EQ(own.coordinate(), GeoCoordinate(47.0, 8.0, 420.0, 100.0));
    EXPECT_EQ(own.speed().integerValue(), 7); // own value kept
    EXPECT_TRUE(own.speed().isInteger());
    EXPECT_EQ(own.distance().doubleValue(), 2.0);
    EXPECT_EQ(own.temperature().doubleValue(), 14.5);
    EXPECT_EQ(own.heartrate().integerValue(), 140);
    EXPECT_EQ(own.gearInfo(), 9);
    EXPECT_FALSE(own.isStop());
    EXPECT_EQ(own.timeStamp(), platform::Date(5.0));

    // A valid position without corrected altitude takes the other's raw altitude.
    TrackPoint located(std::nullopt, 0.0, 47.0, 8.0, 300.0, 0.0, {}, {}, {}, {}, {}, {});
    located.updateWithDataFromPoint(other);
    EXPECT_EQ(located.coordinate().altitudeRaw(), 420.0);
}

TEST(TrackPoint, HashableText)
{
    // Coordinates are written with seven decimals; altitude, distance and speed with two; heart
    // rate, cadence and power as integers; and temperature with one. So 18.25, an exact binary
    // tie, becomes 18.2, matching the to_chars digits that the fixed-notation test below holds
    // appendFixed to.
    EXPECT_EQ(fullPoint().newHashableString(), "c47.3769000/8.5417000A408.25;D1234.57;S3.46;H150;C88;P245;T18.2");
    TrackPoint located(std::nullopt, 0.0, 47.0, 8.0, 0.0, 0.0, {}, {}, {}, {}, {}, {});
    EXPECT_EQ(located.newHashableString(), "c47.0000000/8.0000000A0.00");
    TrackPoint heartOnly;
    heartOnly.setHeartrate(151.9);
    // A double heart rate is truncated to H151, and a point with no channel at all gives a null
    // string rather than an empty one.
    EXPECT_EQ(heartOnly.newHashableString(), "H151");
    EXPECT_TRUE(TrackPoint().newHashableString().isNull());
}

TEST(TrackPoint, HashableTextIgnoresTheLocale)
{
    const TrackPoint point = fullPoint();
    const QString english = point.newHashableString();
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    // The C locale changes only where de_DE.UTF-8 is installed. Both locales are restored before
    // the comparison, so a failing check cannot leave them set for later tests.
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // where installed
    const QString german = point.newHashableString();
    std::setlocale(LC_ALL, previousC.c_str());
    QLocale::setDefault(previous);
    EXPECT_EQ(german, english);
    // A German locale would write 1234,57, so the text must keep the dot.
    EXPECT_TRUE(german.contains(u"1234.57"));
}

TEST(TrackPoint, TrackFlagsNeedTwoQualifyingPoints)
{
    qint64 flags = 0;
    TrackFlagsContext context;
    const TrackPoint point = fullPoint();
    point.updateTrackFlags(flags, context);
    // The first qualifying point only arms the context, so no flag is set until a second point
    // arrives.
    EXPECT_EQ(flags, 0);
    point.updateTrackFlags(flags, context);
    const qint64 all = TrackFlagTiming | TrackFlagDataAndTiming | TrackFlagCoordinates | TrackFlagDistanceAndTiming
                       | TrackFlagSpeedAndTiming | TrackFlagSpeed | TrackFlagTemperature | TrackFlagDataAndElevation
                       | TrackFlagElevation | TrackFlagPowerAndTiming | TrackFlagHeartrate | TrackFlagCadence
                       | TrackFlagPower | TrackFlagVerticalOscillation | TrackFlagStanceTime
                       | TrackFlagLeftRightBalance | TrackFlagGear | TrackFlagDistance;
    EXPECT_EQ(flags, all);

    // A heart rate of exactly 20 is valid but does not make a heart-rate track.
    flags = 0;
    context = {};
    TrackPoint twenty;
    twenty.setHeartrate(20);
    twenty.setTemperature(-300.0);
    EXPECT_TRUE(twenty.isHeartrateValid());
    for (int i = 0; i < 3; ++i)
        twenty.updateTrackFlags(flags, context);
    // Three points with heart rate 20 and temperature -300 set neither the heart-rate nor the
    // temperature flag, nor any other flag.
    EXPECT_EQ(flags, 0);
}

TEST(TrackPoint, DistanceByCoordinatesOrByDistanceValues)
{
    TrackPoint far(std::nullopt, 0.0, 47.0, 8.0, 0, 0, 1200.0, {}, {}, {}, {}, {});
    TrackPoint near(std::nullopt, 0.0, 47.0, 8.001, 0, 0, 1000.0, {}, {}, {}, {}, {});
    // With false, the distance is the difference of the distance values, 1200 - 1000 = 200. With
    // true, it is 0.001° of longitude at 47° latitude, about 111 km × cos 47° / 1000 ≈ 76 m.
    EXPECT_EQ(far.distanceTo(near, false), 200.0);
    EXPECT_NEAR(far.distanceTo(near, true), 76.0, 0.5);
}

TEST(TrackPoint, KeyValueCodingOfOnePoint)
{
    TrackPoint point = fullPoint();
    point.setValueForKeyPath(true, QStringLiteral("coordinate.isIgnored"));
    point.setValueForKeyPath(QVariant(), QStringLiteral("heartrate"));
    // Setting by key path keeps the number kind. A null QVariant clears the heart rate, a qint64
    // stays an integer, power 245 reads back as LongLong, and speed reads back as Double.
    point.setValueForKeyPath(QVariant(qint64(90)), QStringLiteral("cadence"));
    point.setValueForKeyPath(3.5, QStringLiteral("speed"));
    EXPECT_TRUE(point.coordinate().isIgnored());
    EXPECT_FALSE(point.heartrate().isPresent());
    EXPECT_TRUE(point.cadence().isInteger());
    EXPECT_EQ(point.valueForKeyPath(QStringLiteral("speed")).typeId(), QMetaType::Double);
    EXPECT_EQ(point.valueForKeyPath(QStringLiteral("power")).typeId(), QMetaType::LongLong);
    EXPECT_FALSE(point.valueForKeyPath(QStringLiteral("backupAvailable")).toBool());
    point.setValueForKeyPath(QVariant::fromValue(point.makeBackup()), QStringLiteral("backup"));
    EXPECT_TRUE(point.valueForKeyPath(QStringLiteral("backupAvailable")).toBool());
    // A null value for isStop and the unknown key pace both throw platform::Exception.
    EXPECT_THROW(point.setValueForKeyPath(QVariant(), QStringLiteral("isStop")), platform::Exception);
    EXPECT_THROW(point.valueForKeyPath(QStringLiteral("pace")), platform::Exception);
}

TEST(TrackPoint, StaysCompact)
{
    // One sample of a long track: a few hundred thousand of these stay in memory.
    EXPECT_LE(sizeof(TrackPoint), 152u);
    std::cout << "sizeof(TrackPoint) = " << sizeof(TrackPoint) << " bytes\n";
}

// The hand-made fixed notation must give to_chars' digits for every value, ties included.
TEST(TrackPoint, HashableFixedNotationEqualsToChars)
{
    // std::to_chars in fixed notation is the reference. The 400-byte buffer fits 1e300 written out
    // with nine decimals.
    const auto general = [](double value, int precision) {
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
        return std::string(buffer, result.ptr);
    };
    const auto fixed = [](double value, int precision) {
        std::string text;
        HashableText::appendFixed(text, value, precision);
        return text;
    };
    // The fixed cases are signed zeros, exact ties such as 0.125 and 2.5, tiny and huge
    // magnitudes, 2^53 - 1 and 2^53, the smallest subnormal, infinity and NaN.
    std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.125, 1e-15, -1e-15, 5e-8, 1.5e-7,
                                  46.07954174093902111053466796875, 6.800000190734863, 0.005, 0.015, 0.025, 1e15,
                                  9007199254740991.0, 9007199254740992.0, 18446744073.709551615, 18446744073.709553, 1e300, -1e300, 4.9e-324,
                                  std::numeric_limits<double>::infinity(), std::nan("")};
    std::mt19937_64 random(7);
    for (int index = 0; index < 20000; ++index) {
        // Exact ties at every decimal place, geographic values, and raw bit patterns.
        values.push_back(double(random() % 2000001) / 16.0 - 62500.0);
        // Integers below 2^20 scaled down by up to 2^29 give exact binary fractions with ties at
        // deeper decimal places.
        values.push_back(std::ldexp(double(random() % (1 << 20)), -int(random() % 30)));
        values.push_back(std::uniform_real_distribution<double>(-180.0, 180.0)(random));
        // Any 64-bit pattern may come up, which reaches NaNs, infinities and subnormals.
        values.push_back(std::bit_cast<double>(random()));
    }
    // Every mismatch is counted, but only the first four are reported in full.
    int mismatches = 0;
    for (const double value : values)
        for (const int precision : {0, 1, 2, 7, 9})
            if (fixed(value, precision) != general(value, precision) && ++mismatches < 5)
                ADD_FAILURE() << std::bit_cast<quint64>(value) << " at " << precision << ": " << fixed(value, precision)
                              << " instead of " << general(value, precision);
    EXPECT_EQ(mismatches, 0);
}
