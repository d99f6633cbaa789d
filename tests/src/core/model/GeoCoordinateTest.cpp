/*
 * Tests for GeoCoordinate. A zero latitude or longitude means there is no position, and the
 * ignored flag makes a coordinate invalid without clearing its numbers. Distances are geodesic on
 * the ellipsoid, with a fixed sentinel returned when the iteration fails to converge. The tests
 * also pin down comparison order, the hashable text format and key-value coding of nil values.
 */
#include "src/core/model/GeoCoordinate.h"

#include "platform/core/Exception.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

TEST(GeoCoordinate, ZeroLatitudeOrLongitudeMeansNoPosition)
{
    const GeoCoordinate onEquator(0.0, 8.5, 400.0, 400.0);
    const GeoCoordinate zurich(47.37, 8.54, 408.0, 410.0);
    EXPECT_FALSE(onEquator.isValid());
    EXPECT_EQ(onEquator.distanceTo(zurich), 0.0);
    EXPECT_EQ(zurich.distanceTo(onEquator), 0.0);
    // NaN is not zero, so isCoordinateValid accepts it even though it is no usable position.
    EXPECT_TRUE(GeoCoordinate(std::nan(""), 8.0, 0, 0).isCoordinateValid());

    GeoCoordinate ignored = zurich;
    ignored.setIsIgnored(true);
    EXPECT_TRUE(ignored.isCoordinateValid());
    EXPECT_FALSE(ignored.isValid());
    EXPECT_TRUE(ignored.copy().isValid()); // a copy is never ignored
    EXPECT_FALSE(ignored.isEqualToCoordinate(zurich));
    EXPECT_TRUE(GeoCoordinate(47.37, 8.54, 1.0, 2.0).isEqualToCoordinate(zurich)); // altitudes do not count
}

TEST(GeoCoordinate, GeodesicDistanceOnTheEllipsoid)
{
    // Flinders Peak to Buninyong, the classic check of Vincenty's formula.
    const auto flinders = GeoCoordinate::geoCoordinateWithLatitude(-37.95103341666667, 144.42486788888888, 0);
    const auto buninyong = GeoCoordinate::geoCoordinateWithLatitude(-37.65282113888889, 143.92649552777777, 0);
    // The expected value is the published geodesic length for this pair of survey points, so the
    // ellipsoid formula must match to double precision.
    EXPECT_DOUBLE_EQ(flinders.distanceTo(buninyong), 54972.271);
    EXPECT_EQ(flinders.distanceTo(flinders), 0.0);

    // Nearly antipodal points where the iteration does not settle.
    const auto a = GeoCoordinate::geoCoordinateWithLatitude(0.5, 1.0, 0);
    const auto b = GeoCoordinate::geoCoordinateWithLatitude(-0.5, -179.5, 0);
    // When the iteration fails, distanceTo returns the largest float widened to double, as a
    // sentinel instead of a real length.
    EXPECT_EQ(a.distanceTo(b), double(std::numeric_limits<float>::max()));

    // This measures plain degrees with Pythagoras: differences of 3 and 4 give 5.
    EXPECT_DOUBLE_EQ(GeoCoordinate(1, 1, 0, 0).distanceDegreesTo(GeoCoordinate(4, 5, 0, 0)), 5.0);
}

TEST(GeoCoordinate, ComparesByLatitudeLongitudeAndRawAltitude)
{
    const GeoCoordinate base(47.0, 8.0, 400.0, 0.0);
    // Only the fourth constructor argument differs here, and it is left out of the comparison.
    EXPECT_EQ(base.compare(GeoCoordinate(47.0, 8.0, 400.0, 999.0)), platform::OrderedSame);
    // Latitude is compared first: 47.1 ranks above 47.0 whatever the longitude is.
    EXPECT_EQ(base.compare(GeoCoordinate(47.1, 7.0, 0.0, 0.0)), platform::OrderedAscending);
    EXPECT_EQ(base.compare(GeoCoordinate(47.0, 7.0, 900.0, 0.0)), platform::OrderedDescending);
    // With latitude and longitude equal, the third argument breaks the tie, so 400 ranks below
    // 401.
    EXPECT_EQ(base.compare(GeoCoordinate(47.0, 8.0, 401.0, 0.0)), platform::OrderedAscending);
    // Every ordered test against NaN is false, so a NaN latitude compares as the same as 1.0.
    EXPECT_EQ(GeoCoordinate(std::nan(""), 8.0, 0, 0).compare(GeoCoordinate(1.0, 8.0, 0, 0)), platform::OrderedSame);
}

TEST(GeoCoordinate, HashableTextAndDescription)
{
    // Latitude and longitude are rounded to 7 decimals behind a "c" prefix, and the altitude to 2
    // decimals behind "A".
    EXPECT_EQ(GeoCoordinate(47.123456789, -8.5, 408.456, 0).newHashableString(), "c47.1234568/-8.5000000A408.46");
    // Zero latitude and longitude drop the "c" part, leaving only the altitude.
    EXPECT_EQ(GeoCoordinate(0, 0, 12.5, 0).newHashableString(), "A12.50");
    // A coordinate whose only non-zero value is the fourth argument yields a null string, not an
    // empty one.
    EXPECT_TRUE(GeoCoordinate(0, 0, 0, 99).newHashableString().isNull());
    EXPECT_EQ(GeoCoordinate(47.5, 8.25, 0, 0).description(), "((lat: 47.500000; lon: 8.250000))");
}

TEST(GeoCoordinate, KeyValueCodingStoresZeroForNil)
{
    GeoCoordinate coordinate(47.0, 8.0, 400.0, 410.0);
    // Setting nil on a numeric key stores 0. altitudeRaw keeps its 400, which shows the two keys
    // are stored separately.
    coordinate.setValueForKey(QVariant(), QStringLiteral("altitude"));
    coordinate.setValueForKey(true, QStringLiteral("isIgnored"));
    EXPECT_EQ(coordinate.altitude(), 0.0);
    EXPECT_TRUE(coordinate.isIgnored());
    EXPECT_EQ(coordinate.valueForKey(QStringLiteral("altitudeRaw")).toDouble(), 400.0);
    EXPECT_THROW(coordinate.setValueForKey(QVariant(), QStringLiteral("speed")), platform::Exception);
    EXPECT_THROW(coordinate.setValueForKey(QVariant(), QStringLiteral("isIgnored")), platform::Exception);
}
