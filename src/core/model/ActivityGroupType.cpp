/*
 * Maps each ActivityGroupType to its value prefix and root title key through a table indexed by
 * the enum's number, and computes the bands that distance, duration and usage-count groups fall
 * into. Every type lookup goes through infoOf, which raises an assertion for a number outside the
 * table, so the table's row order must match the enum values. The band functions choose a width
 * and step, report them through out-pointers that may each be null, and return the band index.
 * bandIndex and truncatedLong keep that index at 0 for non-positive or non-finite values and
 * saturate it for huge ones.
 */
#include "src/core/model/ActivityGroupType.h"

#include "platform/core/Exception.h"
#include "platform/core/Localization.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// One row of kGroupTypes; the row's position in the table is the enum value it serves.
struct GroupTypeInfo {
    const char* prefix;
    const char* titleKey; // null: the type never forms a root
};

// Rows 7 and 8 both carry "location:", so values of those two types cannot be told apart by prefix
// alone. The special row's title key is empty but not null, so it passes the root check in
// TarvikMakeActivityGroupTypeTitle.
constexpr std::array<GroupTypeInfo, 19> kGroupTypes{{
    {"special:", ""},
    {"all:", "GRP:ACTIVITIES"},
    {"region-country:", "GRP:PLACES"},
    {"region-division:", "GRP:PLACES"},
    {"region-city:", "GRP:PLACES"},
    {"region-location:", nullptr},
    {"region-route:", nullptr},
    {"location:", "GRP:LOCATION"},
    {"location:", "GRP:LOCATION"},
    {"date:", "GRP:DATE"},
    {"distance:", "GRP:DISTANCE"},
    {"duration:", "GRP:DURATION"},
    {"rating:", "GRP:RATING"},
    {"tags:", "GRP:TAG"},
    {"equipment:", "GRP:EQUIPMENT"},
    {"mileage:", "GRP:MILEAGE"},
    {"brand:", "GRP:BRAND"},
    {"usage:", "GRP:USAGE"},
    {"custom:", "GRP:MY GROUPS"},
}};

[[noreturn]] void raiseMissingMapping()
{
    platform::raiseAssertion(QStringLiteral("no activity group type mapping for this type"));
}

const GroupTypeInfo& infoOf(ActivityGroupType type)
{
    // The negative test is needed because the enum has a signed 32-bit base, so a number cast into
    // it can be below zero.
    if (type < 0 || std::size_t(type) >= kGroupTypes.size())
        raiseMissingMapping();
    return kGroupTypes[std::size_t(type)];
}

// Duration tables are ordered by descending `above`, and the first row whose threshold the
// duration exceeds wins; width is in seconds, step is in the unit of the row's title.
struct DurationBand {
    double above; // the band applies to durations strictly greater
    double width;
    long step;
    const char* titleKey;
};

// The last row's -INFINITY threshold catches every non-NaN duration. Example: 5000 s exceeds none
// of 86400, 43200, 10800 or 7200, so it lands in the 1800 s band with index trunc(5000 / 1800) =
// 2.
constexpr std::array<DurationBand, 5> kActivityDurationBands{{
    {86400, 86400, 1, "GRP:%ld - %ld days"},
    {43200, 21600, 6, "GRP:%ld - %ld hrs"},
    {10800, 10800, 3, "GRP:%ld - %ld hrs"},
    {7200, 3600, 1, "GRP:%ld - %ld hrs"},
    {-INFINITY, 1800, 30, "GRP:%ld - %ld min"},
}};

// Example: 200000 s exceeds 172800 but not 345600, giving width 86400 s, step 24 and index
// trunc(200000 / 86400) = 2.
constexpr std::array<DurationBand, 4> kEquipmentDurationBands{{
    {345600, 345600, 4, "GRP:%ld - %ld days"},
    {172800, 86400, 24, "GRP:%ld - %ld hrs"},
    {43200, 43200, 12, "GRP:%ld - %ld hrs"},
    {-INFINITY, 21600, 6, "GRP:%ld - %ld hrs"},
}};

// Inclusive bounds of one bucket; the buckets are contiguous and ascending.
struct UsageBucket {
    long lower;
    long upper; // -1: open
};

constexpr std::array<UsageBucket, 10> kUsageBuckets{{
    {1, 10}, {11, 25}, {26, 50}, {51, 75}, {76, 100}, {101, 150}, {151, 200}, {201, 300}, {301, 500}, {501, -1},
}};

// Truncates toward zero; absurdly large values saturate instead of overflowing.
long truncatedLong(double value)
{
    constexpr double kLimit = double(std::numeric_limits<long>::max());
    // NaN compares false with both limits, so it must be handled before them.
    if (std::isnan(value))
        return 0;
    if (value >= kLimit)
        return std::numeric_limits<long>::max();
    if (value <= -kLimit)
        return std::numeric_limits<long>::min();
    return long(std::trunc(value));
}

// Values that are not a positive finite number fall into band 0.
long bandIndex(double value, double width)
{
    // Written as !(value > 0.0) so NaN also gives band 0; both infinities give 0 rather than
    // saturating.
    if (!(value > 0.0) || !std::isfinite(value))
        return 0;
    return truncatedLong(value / width);
}

} // namespace

// infoOf raises for an unknown type before any string is built.
QString TarvikMakeValue(ActivityGroupType type, const QString& suffix)
{
    const QString prefix = QString::fromLatin1(infoOf(type).prefix);
    return suffix.isNull() ? prefix : prefix + suffix;
}

QString TarvikMakeActivityGroupTypeTitle(ActivityGroupType type)
{
    const GroupTypeInfo& info = infoOf(type);
    // Types 5 and 6 have no title key and raise here.
    if (!info.titleKey)
        raiseMissingMapping();
    // Tested after the null check, so the special type returns empty text without localising its
    // empty key.
    if (type == ActivityGroupTypeSpecial)
        return QStringLiteral("");
    return platform::localized(QString::fromLatin1(info.titleKey));
}

long TarvikDistanceGroupBand(double* width, long* step, double distance, double unitLength, double scale)
{
    // Bands are chosen on distance / scale, so equipment (scale 20) uses the activity thresholds
    // on a twentieth of the distance, and the result is scaled back up afterwards.
    double a = distance / scale;
    double decade = 1.0;
    if (a > 0.0 && std::isfinite(a)) {
        // The decade is chosen on kilometres whatever the display unit.
        const int exponent = int(std::trunc(std::log10(a / 1000.0)));
        // Below 100 km the exponent is at most 1, and under 1 km it is zero or negative; both
        // leave decade at 1.
        if (exponent >= 2) {
            decade = std::pow(10.0, exponent - 1);
            a /= decade;
        }
    }
    double bandWidth = 5000.0 * unitLength;
    long bandStep = 5;
    // Thresholds are 50 and 20 display units in metres. Continuing the example, 25000 ≥ 20000 with
    // unitLength 1.0, so width 10000 and step 10.
    if (a >= 50000.0 * unitLength) {
        bandWidth = 25000.0 * unitLength;
        bandStep = 25;
    } else if (a >= 20000.0 * unitLength) {
        bandWidth = 10000.0 * unitLength;
        bandStep = 10;
    }
    // Undoes the decade reduction: in the example the width becomes 100000 m and the step 100, and
    // bandIndex gives trunc(250000 / 100000) = 2.
    if (decade > 1.0) {
        bandWidth *= decade;
        bandStep = truncatedLong(double(bandStep) * decade);
    }
    bandWidth *= scale;
    bandStep = truncatedLong(double(bandStep) * scale);
    if (width)
        *width = bandWidth;
    if (step)
        *step = bandStep;
    // The index uses the original distance against the final width, so it matches the width handed
    // back through *width.
    return bandIndex(distance, bandWidth);
}

long TarvikDurationGroupBand(double* width, long* step, QString* titleFormat, double duration, double scale)
{
    const auto pick = [duration](const auto& bands) -> const DurationBand& {
        for (const DurationBand& band : bands) {
            if (duration > band.above)
                return band;
        }
        // Only NaN gets here, because -INFINITY catches everything else; it gets the last band
        // and, through bandIndex, index 0.
        return bands.back(); // NaN
    };
    // Exact comparison: 1.0 selects the activity bands, and any other value, including 20.0,
    // selects the equipment bands.
    const DurationBand& band = scale == 1.0 ? pick(kActivityDurationBands) : pick(kEquipmentDurationBands);
    if (width)
        *width = band.width;
    if (step)
        *step = band.step;
    if (titleFormat)
        *titleFormat = platform::localized(QString::fromLatin1(band.titleKey));
    return bandIndex(duration, band.width);
}

long TarvikUsageCountGroupBand(long count, long* lowerBound, long* upperBound)
{
    long index = 0;
    // Advances while the count exceeds the current upper bound, and the size limit stops it at the
    // last bucket. Example: 60 passes 10, 25 and 50 and stops at index 3 (51–75); 0 or negative
    // counts stay at 0, and anything above 500 ends at 9.
    while (index < long(kUsageBuckets.size()) - 1 && count > kUsageBuckets[std::size_t(index)].upper)
        ++index;
    if (lowerBound)
        *lowerBound = kUsageBuckets[std::size_t(index)].lower;
    if (upperBound)
        *upperBound = kUsageBuckets[std::size_t(index)].upper;
    return index;
}
