#pragma once

#include <QString>
#include <cstdint>

// Kinds of the nodes of the activity and equipment grouping trees. A node's value
// is its kind's prefix followed by the value text; values are stored in sidebar
// selections, so prefixes never change.
enum ActivityGroupType : std::int32_t {
    ActivityGroupTypeSpecial = 0,
    ActivityGroupTypeAll = 1,           // all activities, latest import, activity types
    ActivityGroupTypeRegionCountry = 2,
    ActivityGroupTypeRegionDivision = 3,
    ActivityGroupTypeRegionCity = 4,
    ActivityGroupTypeRegionLocation = 5, // below a city; never a root
    ActivityGroupTypeRegionRoute = 6,    // below a location or city; never a root
    ActivityGroupTypeLocation = 7,
    ActivityGroupTypeRoute = 8,          // shares the location prefix
    ActivityGroupTypeDate = 9,
    ActivityGroupTypeDistance = 10,
    ActivityGroupTypeDuration = 11,
    ActivityGroupTypeRating = 12,
    ActivityGroupTypeTag = 13,
    ActivityGroupTypeEquipment = 14,
    ActivityGroupTypeMileage = 15,
    ActivityGroupTypeBrand = 16,
    ActivityGroupTypeUsage = 17,
    ActivityGroupTypeCustom = 18,
};

// The type's prefix followed by `suffix`; a null suffix gives the bare prefix (a root's
// value). Raises an assertion for a type without a prefix.
QString TarvikMakeValue(ActivityGroupType type, const QString& suffix = QString());

// The localised title of the type's root; empty for the special type. Raises an
// assertion for types that never form a root (5, 6) and unknown types.
QString TarvikMakeActivityGroupTypeTitle(ActivityGroupType type);

// Distance band: band width in metres and step in display units. `unitLength` is 1.0
// for kilometres and 1.609344 for miles; `scale` 1.0 for activities, 20.0 for equipment.
long TarvikDistanceGroupBand(double* width, long* step, double distance, double unitLength, double scale);

// Duration band: width in seconds, step in display units and the localised title
// format (two %ld). `scale` 1.0 selects the activity bands, any other the coarse ones.
long TarvikDurationGroupBand(double* width, long* step, QString* titleFormat, double duration, double scale);

// Usage-count bucket 0…9 with its inclusive bounds; the last bucket's upper bound is -1.
long TarvikUsageCountGroupBand(long count, long* lowerBound, long* upperBound);
