/*
 * Tests the value types for map positions and rectangular regions. For QZMapCoordinate it checks
 * normalisation, validity, distance, ordering, text output and projection. For QZMapExtents it
 * checks building from tracks, values and text, inclusive edge tests and the mapping between
 * coordinates and screen points. Each test builds fresh objects, so nothing passes between tests
 * except the process-wide numeric locale, which one test changes and then restores.
 */
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapExtents.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

// Latitude is clamped to ±90, and NaN goes to 90. Longitude outside ±180 is shifted by whole
// turns, e.g. 190 − 360 = −170 and −181 + 360 = 179. Exactly ±180 is kept as given, while 540 ends
// at −180 and −540 at 180, so each case pins the sign of the wrapped result.
TEST(QZMapCoordinate, ClampsLatitudeAndWrapsLongitude)
{
    struct Case { double latitude, longitude, expectedLatitude, expectedLongitude; };
    const Case cases[] = {
        {95, 0, 90, 0},      {-100, 0, -90, 0},   {std::nan(""), 0, 90, 0},
        {0, 180, 0, 180},    {0, -180, 0, -180},  {0, 190, 0, -170},
        {0, 540, 0, -180},   {0, -190, 0, 170},   {0, -540, 0, 180},
        {0, -181, 0, 179},   {10, 20, 10, 20},
    };
    for (const auto& c : cases) {
        // Both settings of the last constructor flag must give the same results for every listed
        // case.
        for (bool noWrap : {false, true}) {
            const QZMapCoordinate coordinate(c.latitude, c.longitude, 0, noWrap);
            EXPECT_DOUBLE_EQ(coordinate.latitude(), c.expectedLatitude) << c.latitude;
            EXPECT_DOUBLE_EQ(coordinate.longitude(), c.expectedLongitude) << c.longitude;
        }
    }
}

TEST(QZMapCoordinate, ZeroZeroMarksAMissingPosition)
{
    // Only the exact (0, 0) position counts as missing, whatever its altitude; a millionth of a
    // degree away is valid.
    EXPECT_FALSE(QZMapCoordinate(0, 0, 100).isValid());
    EXPECT_TRUE(QZMapCoordinate(0, 0.000001).isValid());
}

TEST(QZMapCoordinate, VincentyDistances)
{
    const QZMapCoordinate origin(0, 0), frankfurt(50, 8), north(51, 8);
    // Because (0, 0) marks a missing position, its distance to a real place reads as 0, not the
    // true span.
    EXPECT_EQ(origin.distanceTo(frankfurt), 0.0);
    EXPECT_EQ(frankfurt.distanceTo(QZMapCoordinate(50, 8)), 0.0);
    const double degree = frankfurt.distanceTo(north);
    EXPECT_NEAR(degree, 111230, 100);
    // The distance is kept to three decimals, so it equals itself rounded to thousandths.
    EXPECT_DOUBLE_EQ(degree, std::round(degree * 1000) / 1000);

    const double equator = QZMapCoordinate(0, 10).distanceTo(QZMapCoordinate(0, 20));
    EXPECT_TRUE(std::isfinite(equator));
    EXPECT_NEAR(equator, 1113194.9, 1.0);
    // Nearly antipodal points do not converge and lose every nearest-of comparison.
    EXPECT_EQ(QZMapCoordinate(0.5, 0.1).distanceTo(QZMapCoordinate(-0.5, 179.7)), std::numeric_limits<double>::max());
}

TEST(QZMapCoordinate, CompareTestsLongitudeBeforeLesserLatitude)
{
    // Longitude is compared first: 10 > 0 gives 1 even though the left latitude is the smaller
    // one.
    EXPECT_EQ(QZMapCoordinate(0, 10).compare(QZMapCoordinate(1, 0)), 1);
    EXPECT_EQ(QZMapCoordinate(1, 0).compare(QZMapCoordinate(1, 1)), -1);
    EXPECT_EQ(QZMapCoordinate(1, 1).compare(QZMapCoordinate(1, 1)), 0);
}

TEST(QZMapCoordinate, DescriptionsAndCopies)
{
    EXPECT_EQ(QZMapCoordinate(1.5, 2.25).shortDescription(), "{ lat 1.500000, lng 2.250000 }");
    // Without an altitude argument the alt part is left out. Latitude and longitude print with six
    // decimals, altitude with one.
    EXPECT_EQ(QZMapCoordinate(1.5, 2.25, 3).shortDescription(), "{ lat 1.500000, lng 2.250000, alt 3.0 }");

    QZMapCoordinate decorated(1, 2, 3);
    decorated.setDecorationColor(QColor(Qt::red));
    decorated.setRepresentedObject(std::make_shared<int>(4));
    decorated.setVisible(false);
    // The copy keeps position and altitude but drops the decoration colour and the represented
    // object, and it comes back visible.
    const auto copy = decorated.copy();
    EXPECT_TRUE(copy->isEqualToCoordinate(decorated, false));
    EXPECT_FALSE(copy->decorationColor().has_value());
    EXPECT_EQ(copy->representedObject(), nullptr);
    EXPECT_TRUE(copy->visible());
}

TEST(QZMapCoordinate, MercatorProjectionCentresTheWorld)
{
    QZMapCoordinate origin(0, 0);
    QPointF mapped;
    // In a 256-wide frame at scale 256, x and y grow with longitude and latitude. So (0, 0) lands
    // at the centre and (90, 180) at the far corner with a finite y. The projection also stores
    // its result as mapPoint.
    origin.fastSphericalMercatorProjectionWithScale(256, QRectF(0, 0, 256, 256), &mapped);
    EXPECT_DOUBLE_EQ(mapped.x(), 128);
    EXPECT_DOUBLE_EQ(mapped.y(), 128);
    EXPECT_EQ(origin.mapPoint(), mapped);
    QZMapCoordinate pole(90, 180);
    pole.fastSphericalMercatorProjectionWithScale(256, QRectF(0, 0, 256, 256), &mapped);
    EXPECT_NEAR(mapped.x(), 256, 1e-9);
    EXPECT_NEAR(mapped.y(), 256, 1e-6);
}

TEST(QZMapExtents, BoxesFromTracks)
{
    // The two points lie on either side of ±180, and the box spans the 358 degrees of longitude
    // between them, not the 2 across the line.
    const QZMapExtents::Track track = {QZMapCoordinate::mapCoordinateWithLatitude(10, 179),
                                       QZMapCoordinate::mapCoordinateWithLatitude(11, -179)};
    const auto box = QZMapExtents::mapExtentsWithTrack(track);
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->longitudeSpan(), 358);
    EXPECT_EQ(QZMapExtents::mapExtentsWithTrack({}), nullptr);
    // An empty track gives no box, and so does the call with the extra arguments 1 and 0.
    EXPECT_EQ(QZMapExtents::mapExtentsWithTrack(track, 1, 0), nullptr);
    // The builder owns its corners: the track's points are left as they were.
    EXPECT_DOUBLE_EQ(track[0]->latitude(), 10);
}

TEST(QZMapExtents, EdgesAreInclusive)
{
    const auto box = QZMapExtents::mapExtentsWithValues(0, 0, 10, 10);
    // Edges belong to the box, and two boxes that only share a corner count as intersecting.
    EXPECT_TRUE(box->containsCoordinate(QZMapCoordinate(10, 5)));
    EXPECT_FALSE(box->containsCoordinate(QZMapCoordinate(10.0001, 5)));
    EXPECT_TRUE(box->intersectsExtents(*QZMapExtents::mapExtentsWithValues(10, 10, 20, 20)));
    EXPECT_FALSE(box->intersectsExtents(*QZMapExtents::mapExtentsWithValues(10.5, 10, 20, 20)));
}

TEST(QZMapExtents, ParsesFourNumbers)
{
    // Fewer than four numbers give no box. A field that does not parse, such as x, reads as 0, and
    // spaces around fields are accepted.
    EXPECT_EQ(QZMapExtents::mapExtentsWithText("1,2,3"), nullptr);
    auto box = QZMapExtents::mapExtentsWithText("1,2,3,4");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->southWest()->shortDescription(), "{ lat 1.000000, lng 2.000000 }");
    EXPECT_EQ(box->northEast()->shortDescription(), "{ lat 3.000000, lng 4.000000 }");
    box = QZMapExtents::mapExtentsWithText("x, 2, 3,4");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->southWestLatitude(), 0);
    EXPECT_EQ(box->southWestLongitude(), 2);
}

TEST(QZMapExtents, ReadsOnlyPointDecimalsWhateverTheLocale)
{
    // The string returned by setlocale may be overwritten by the next call, so the previous locale
    // name is copied first.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Where this locale is missing, setlocale fails and the test still runs in the current locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // where installed
    const auto box = QZMapExtents::mapExtentsWithText(" 1.5,2.25,3.75e1,0x10");
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->southWestLatitude(), 1.5);
    EXPECT_EQ(box->southWestLongitude(), 2.25);
    // Exponents are read, so 3.75e1 gives 37.5.
    EXPECT_EQ(box->northEastLatitude(), 37.5);
    EXPECT_EQ(box->northEastLongitude(), 0); // a decimal prefix only, no hexadecimal
}

TEST(QZMapExtents, EmptyBoxGrowsAndReadsMissingCornersAsZero)
{
    // An empty box reports a zero span. The first added coordinate sets both corners and later
    // ones push them outward, giving south-west latitude −1 and north-east longitude 8 here.
    QZMapExtents box;
    EXPECT_EQ(box.latitudeSpan(), 0);
    box.expandByAddingCoordinate(QZMapCoordinate(5, 6));
    box.expandByAddingCoordinate(QZMapCoordinate(-1, 8));
    EXPECT_EQ(box.southWestLatitude(), -1);
    EXPECT_EQ(box.northEastLongitude(), 8);
    const auto copy = box.copy();
    // The copy holds its own corner objects with equal values.
    EXPECT_NE(copy->southWest(), box.southWest());
    EXPECT_TRUE(copy->southWest()->isEqualToCoordinate(*box.southWest(), false));
}

TEST(QZMapExtents, MappingRoundTrips)
{
    const auto box = QZMapExtents::mapExtentsWithValues(40, -10, 50, 10);
    const QRectF bounds(30, 40, 200, 100);
    const QZMapCoordinate point(43.25, 2.5);
    // Mapping a coordinate into the bounds and back restores it to within 1e-12.
    const auto back = box->mappingOfPoint(box->mappingOfCoordinate(point, bounds), bounds);
    EXPECT_NEAR(back->latitude(), 43.25, 1e-12);
    EXPECT_NEAR(back->longitude(), 2.5, 1e-12);
    const auto flat = QZMapExtents::mapExtentsWithValues(40, -10, 40, 10);
    // A box with zero latitude span maps any coordinate to the top-left corner of the bounds.
    EXPECT_EQ(flat->mappingOfCoordinate(point, bounds), bounds.topLeft());
}
