/*
 * Tests for GeoMapExtents, a latitude/longitude box given by south-west and north-east corners.
 * They cover parsing the box from text and growing it from coordinates or a range of track points.
 * They also check validity versus emptiness, area, overlap, intersection and the numeric codes
 * compare returns. The last test checks conversion to and from the map framework's coordinate and
 * extents types, which accepts only fully valid input.
 */
#include "src/core/model/GeoCoordinateMapConversion.h"
#include "src/core/model/GeoMapExtents.h"
#include "src/core/model/TrackPoint.h"

#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapExtents.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Builds a box from plain corners whose altitudes are all zero, so tests compare only latitude and
// longitude.
GeoMapExtents box(double south, double west, double north, double east)
{
    return GeoMapExtents(GeoCoordinate(south, west, 0, 0), GeoCoordinate(north, east, 0, 0));
}

} // namespace

TEST(GeoMapExtents, FromText)
{
    // The text is south, west, north, east. A field that does not parse as a number, such as "x",
    // becomes 0.
    const auto parsed = GeoMapExtents::geoMapExtentsWithText(QStringLiteral("47.1,8.2,47.5,x"));
    EXPECT_EQ(parsed, box(47.1, 8.2, 47.5, 0.0));
    // Fewer than four fields give an empty box.
    EXPECT_TRUE(GeoMapExtents::geoMapExtentsWithText(QStringLiteral("47.1,8.2,47.5")).isEmpty());
}

TEST(GeoMapExtents, GrowsFromTheFirstNotedCoordinate)
{
    GeoCoordinate ignored(47.0, 8.0, 500.0, 510.0);
    ignored.setIsIgnored(true);
    const GeoCoordinate coordinates[] = {ignored, GeoCoordinate(0, 9.0, 0, 0), GeoCoordinate(47.5, 8.5, 300, 320),
                                         GeoCoordinate(46.9, 8.2, 700, 690)};
    const auto extents = GeoMapExtents::geoMapExtentsWithCoordinates(coordinates);
    // The ignored first coordinate is adopted; the invalid one is skipped.
    EXPECT_EQ(extents.southWest(), GeoCoordinate(46.9, 8.0, 0, 320));
    EXPECT_EQ(extents.northEast(), GeoCoordinate(47.5, 8.5, 0, 690));
    EXPECT_TRUE(extents.isValid());

    std::vector<TrackPoint> track(3);
    track[1].coordinate() = GeoCoordinate(47.0, 8.0, 0, 0);
    track[2].coordinate() = GeoCoordinate(48.0, 9.0, 0, 0);
    // The index range is inclusive: points 1 and 2 both count, and the default point 0 is left
    // out.
    EXPECT_EQ(GeoMapExtents::geoMapExtentsWithTrack(track, 1, 2), box(47.0, 8.0, 48.0, 9.0));
    // A start index after the end index adds no point, so the box stays invalid.
    EXPECT_FALSE(GeoMapExtents::geoMapExtentsWithTrack(track, 2, 1).isValid());
}

TEST(GeoMapExtents, ValidityEmptinessAndMeasures)
{
    // One valid corner is enough to make the box valid, but it is still empty because it has no
    // extent.
    GeoMapExtents half(GeoCoordinate(47.0, 8.0, 0, 0), GeoCoordinate());
    EXPECT_TRUE(half.isValid());
    EXPECT_TRUE(half.isEmpty());

    GeoMapExtents square = box(47.0, 8.0, 47.01, 8.01);
    EXPECT_FALSE(square.isEmpty());
    // 0.01 degree of latitude is about 1112 m, and 0.01 degree of longitude at 47 degrees north is
    // about 760 m.
    EXPECT_NEAR(square.area(), 1112.0 * 760.3, 1000.0); // about 1.1 km by 0.76 km
    EXPECT_DOUBLE_EQ(square.overlappingAreaPercentWithExtents(square), 1.0);
    EXPECT_DOUBLE_EQ(square.center().latitude(), 47.005);
    // makeEmpty clears both corners, which leaves the box invalid as well as empty with zero area.
    square.makeEmpty();
    EXPECT_FALSE(square.isValid());
    EXPECT_EQ(square.area(), 0.0);
}

TEST(GeoMapExtents, OverlapIntersectionAndAreaRelation)
{
    const auto wide = box(47.4, 8.0, 47.6, 9.0);
    const auto tall = box(47.0, 8.4, 48.0, 8.6);
    // Crossing like a plus sign: no corner inside the other, yet an intersection.
    EXPECT_FALSE(wide.overlapsWith(tall));
    EXPECT_FALSE(tall.overlapsWith(wide));
    const auto cross = GeoMapExtents::geoMapExtentsByIntersectingExtents(wide, tall);
    ASSERT_TRUE(cross.has_value());
    EXPECT_EQ(*cross, box(47.4, 8.4, 47.6, 8.6));
    EXPECT_EQ(wide.compare(tall), 0); // each holds the other's centre

    const auto corner = box(47.5, 8.9, 47.7, 9.5);
    EXPECT_TRUE(wide.overlapsWith(corner) || corner.overlapsWith(wide));
    EXPECT_EQ(wide.compare(corner), 1);
    // These boxes only touch along latitude 47.6, and the intersection of shared edges alone gives
    // no box.
    EXPECT_FALSE(GeoMapExtents::geoMapExtentsByIntersectingExtents(wide, box(47.6, 8.0, 47.7, 9.0)));
    // Disjoint boxes that are close together give 2, while boxes a degree apart, or a box against
    // an empty one, give 3.
    EXPECT_EQ(box(47.0, 8.0, 47.001, 8.001).compare(box(47.002, 8.002, 47.003, 8.003)), 2);
    EXPECT_EQ(box(47.0, 8.0, 47.1, 8.1).compare(box(46.0, 7.0, 46.1, 7.1)), 3);
    EXPECT_EQ(box(47.0, 8.0, 47.1, 8.1).compare(GeoMapExtents()), 3);
    // A shared edge still counts as contained: the inner box ends exactly at the outer longitude
    // 9.0.
    EXPECT_TRUE(box(47.0, 8.0, 48.0, 9.0).containsExtents(box(47.0, 8.5, 47.5, 9.0)));
}

TEST(GeoMapConversion, OnlyValidCoordinatesAndBoxesReachTheMap)
{
    // A zero latitude is no position, so no map coordinate is made.
    EXPECT_EQ(mapCoordinate(GeoCoordinate(0.0, 8.0, 0, 0)), nullptr);
    const auto point = mapCoordinate(GeoCoordinate(47.5, 8.25, 400.0, 410.0));
    ASSERT_TRUE(point);
    EXPECT_EQ(point->altitude(), 410.0); // the corrected altitude
    // Converting back puts the map's single altitude into both altitude values.
    EXPECT_EQ(geoCoordinate(*point), GeoCoordinate(47.5, 8.25, 410.0, 410.0));

    // One valid corner makes a valid box, but not a map box.
    const GeoMapExtents half(GeoCoordinate(47.0, 8.0, 0, 0), GeoCoordinate());
    EXPECT_TRUE(half.isValid());
    EXPECT_EQ(mapExtents(half), nullptr);
    const auto box = mapExtents(GeoMapExtents(GeoCoordinate(47.0, 8.0, 0, 0), GeoCoordinate(48.0, 9.0, 0, 0)));
    ASSERT_TRUE(box);
    EXPECT_EQ(geoMapExtents(*box), GeoMapExtents(GeoCoordinate(47.0, 8.0, 0, 0), GeoCoordinate(48.0, 9.0, 0, 0)));
    // A default map extents converts to an invalid box, not a box at the origin.
    EXPECT_FALSE(geoMapExtents(QZMapExtents()).isValid());
}
