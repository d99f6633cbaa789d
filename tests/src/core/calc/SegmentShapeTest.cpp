// Segments as they arrive: encoded polylines, Strava segment objects and the climb category.

#include "src/core/calc/EncodedPolyline.h"
#include "src/core/calc/TarvikSegment.h"
#include "src/core/calc/TarvikSegments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The example of the published format.
const QString kThreePoints = QStringLiteral("_p~iF~ps|U_ulLnnqC_mqNvxq`@");

// Returns the top-level object of the JSON text; for malformed text or a non-object document
// QJsonDocument gives an empty object, so callers see missing fields rather than an error.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Compares both parts within 1e-9 degrees, far below the 1e-5 step of the expected values, so any
// slip in a decoded digit fails.
void expectCoordinate(const GeoCoordinate& coordinate, double latitude, double longitude)
{
    EXPECT_NEAR(coordinate.latitude(), latitude, 1e-9);
    EXPECT_NEAR(coordinate.longitude(), longitude, 1e-9);
}

} // namespace

// The three expected points are the decoded values this test requires; the decoder supplies no
// altitude, so the altitude reads 0.
TEST(EncodedPolyline, DecodesThePublishedExample)
{
    const auto coordinates = PVCoordinatesFromEncodedPolyline(kThreePoints);
    ASSERT_TRUE(coordinates);
    ASSERT_EQ(coordinates->size(), 3);
    expectCoordinate((*coordinates)[0], 38.5, -120.2);
    expectCoordinate((*coordinates)[1], 40.7, -120.95);
    expectCoordinate((*coordinates)[2], 43.252, -126.453);
    EXPECT_EQ((*coordinates)[2].altitude(), 0.0);
}

// A leading (0, 0) point is left out, so one point remains. A value cut short still yields a
// point. Text that decodes to the origin alone, or empty text, yields an empty optional rather
// than an empty list.
TEST(EncodedPolyline, DropsTheOriginAndKeepsACutOffLongitude)
{
    // "??" is (0, 0); then the first point of the example.
    const auto withOrigin = PVCoordinatesFromEncodedPolyline(QStringLiteral("??_p~iF~ps|U"));
    ASSERT_TRUE(withOrigin);
    ASSERT_EQ(withOrigin->size(), 1);
    expectCoordinate(withOrigin->first(), 38.5, -120.2);

    // The text ends inside the first longitude: the bits read so far make it.
    const auto cut = PVCoordinatesFromEncodedPolyline(QStringLiteral("_p~iF~ps"));
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->size(), 1);
    EXPECT_NEAR(cut->first().latitude(), 38.5, 1e-9);
    // Only a nonzero longitude is required, since its exact value depends on how many bits came
    // before the cut.
    EXPECT_NE(cut->first().longitude(), 0.0);
    EXPECT_GT(std::abs(cut->first().longitude()), 0.0);

    // With the origin dropped nothing is left, and an empty result is reported as no list at all.
    EXPECT_FALSE(PVCoordinatesFromEncodedPolyline(QStringLiteral("??")));
    EXPECT_FALSE(PVCoordinatesFromEncodedPolyline(QString()));
}

// An overlong value in front of a valid polyline makes the whole text fail, while seven groups
// still decode. The stray bytes then check that the low-level value decoder moves forward and
// stays in bounds on any input.
TEST(EncodedPolyline, RefusesOverlongValuesAndStaysInBoundsOnStrayText)
{
    // Eight continuation groups in one value: damaged, nothing decodes.
    EXPECT_FALSE(PVCoordinatesFromEncodedPolyline(QStringLiteral("~~~~~~~~?") + kThreePoints));
    // Seven groups are the most a value may have.
    EXPECT_TRUE(PVCoordinatesFromEncodedPolyline(QStringLiteral("~~~~~~?_p~iF")));

    // The length is given explicitly so every byte of the literal is kept, including those outside
    // the printable range.
    QByteArray stray("\x01\x7f\xff _p~iF~ps|U \t", 16);
    qsizetype position = 0;
    // Each call must advance the position by at least one and never past the size; otherwise this
    // loop would spin forever or read beyond the buffer.
    while (position < stray.size()) {
        const qsizetype before = position;
        PVDecodePolylineValue(stray.constData(), position, stray.size());
        ASSERT_GT(position, before);
        ASSERT_LE(position, stray.size());
    }
    // A call that starts at the end reads nothing: it returns 0.0 and leaves the position
    // unchanged.
    qsizetype end = stray.size();
    EXPECT_EQ(PVDecodePolylineValue(stray.constData(), end, stray.size()), 0.0);
    EXPECT_EQ(end, stray.size());
}

// Grades arrive in percent and are kept as fractions (5.7 becomes 0.057, 14.2 becomes 0.142),
// star_count becomes the rating 12.0, and the absent descent stays empty. The map polyline gives a
// three-point track whose first and last points are the start and end. The extents reach the
// westmost longitude and the northmost latitude.
TEST(StravaSegment, TakesTheFieldsOfAStravaObject)
{
    const auto segment = TarvikSegment::segmentWithStravaJSON(json(R"({
        "id": 229781, "name": "Hawk Hill", "distance": 2684.82, "average_grade": 5.7, "maximum_grade": 14.2,
        "elevation_high": 245.3, "elevation_low": 92.4, "total_elevation_gain": 154.5, "star_count": 12,
        "map": {"polyline": "_p~iF~ps|U_ulLnnqC_mqNvxq`@"}})"));
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->stravaId(), 229781);
    EXPECT_EQ(segment->name(), QStringLiteral("Hawk Hill"));
    EXPECT_DOUBLE_EQ(*segment->distance(), 2684.82);
    EXPECT_DOUBLE_EQ(*segment->gradientAverage(), 0.057);
    EXPECT_DOUBLE_EQ(*segment->gradientMax(), 0.142);
    EXPECT_DOUBLE_EQ(*segment->elevationHighest(), 245.3);
    EXPECT_DOUBLE_EQ(*segment->elevationLowest(), 92.4);
    EXPECT_DOUBLE_EQ(*segment->ascent(), 154.5);
    EXPECT_DOUBLE_EQ(*segment->rating(), 12.0);
    EXPECT_FALSE(segment->descent());
    EXPECT_EQ(segment->track().size(), 3);
    expectCoordinate(segment->startLocation(), 38.5, -120.2);
    expectCoordinate(segment->endLocation(), 43.252, -126.453);
    EXPECT_NEAR(segment->extents().southWest().longitude(), -126.453, 1e-9);
    EXPECT_NEAR(segment->extents().northEast().latitude(), 43.252, 1e-9);
    // A segment fresh from JSON has no matches but already carries a generated unique id.
    EXPECT_TRUE(segment->matches().isEmpty());
    EXPECT_FALSE(segment->uniqueId().isEmpty());
}

TEST(StravaSegment, RefusesMissingIdsAndShortShapesAndFallsBackToPoints)
{
    struct Case {
        const char* text;
        bool made;
    };
    const Case cases[] = {
        {R"({"id": "229781", "points": "_p~iF~ps|U_ulLnnqC_mqNvxq`@"})", false},
        {R"({"points": "_p~iF~ps|U_ulLnnqC_mqNvxq`@"})", false},
        {R"({"id": -4, "points": "_p~iF~ps|U_ulLnnqC_mqNvxq`@"})", false},
        {R"({"id": 12.5, "points": "_p~iF~ps|U_ulLnnqC_mqNvxq`@"})", false},
        {R"({"id": 7, "points": "_p~iF~ps|U_ulLnnqC"})", false},
        {R"({"id": 7, "map": {"polyline": "??"}, "points": "_p~iF~ps|U_ulLnnqC_mqNvxq`@"})", true},
        {R"({"id": 7, "map": {"polyline": 12}, "points": "_p~iF~ps|U_ulLnnqC_mqNvxq`@"})", true},
        {R"({"id": 7, "map": "_p~iF~ps|U_ulLnnqC_mqNvxq`@"})", false},
        {R"({"id": 7, "map": {"polyline": "~~~~~~~~?"}, "points": "~~~~~~~~?"})", false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(bool(TarvikSegment::segmentWithStravaJSON(json(test.text))), test.made) << test.text;

    // A field of another kind counts as missing.
    const auto segment = TarvikSegment::segmentWithStravaJSON(
        json(R"({"id": 7, "name": 3, "distance": "far", "points": "_p~iF~ps|U_ulLnnqC_mqNvxq`@"})"));
    // The segment is still made; the name given as a number and the distance given as a string are
    // both left empty.
    ASSERT_TRUE(segment);
    EXPECT_FALSE(segment->name());
    EXPECT_FALSE(segment->distance());

    // Objects are mixed with a bare string and an object whose id is a string; only the two valid
    // objects become segments, in input order.
    const QJsonArray list = QJsonDocument::fromJson(R"([
        {"id": 1, "points": "_p~iF~ps|U_ulLnnqC_mqNvxq`@"}, "text", {"id": "2"},
        {"id": 3, "points": "_p~iF~ps|U_ulLnnqC_mqNvxq`@"}])").array();
    const TarvikSegments::ItemList made = TarvikSegments::segmentsWithStravaJSONObjects(list);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->stravaId(), 1);
    EXPECT_EQ(made[1]->stravaId(), 3);
    // An array holding no objects gives an empty list, not a failure.
    EXPECT_TRUE(TarvikSegments::segmentsWithStravaJSONObjects(QJsonArray{1, 2}).isEmpty());
}

// 1000 m at 8% gives 5 while 1001 m gives 4, so that pair sits on a boundary of the score. At 10
// km, 2.9% gives 5, and a hair above 8% reaches 0. A missing distance or gradient, a negative
// distance and a NaN distance all give 5.
TEST(SegmentCategory, FollowsTheScoreOfLengthAndGradient)
{
    struct Case {
        std::optional<double> distance;
        std::optional<double> gradient;
        qint64 category;
    };
    const Case cases[] = {
        {1000.0, 0.08, 5},        {1001.0, 0.08, 4},   {10000.0, 0.029, 5}, {10000.0, 0.08000001, 0},
        {8001.0, 0.08, 1},        {4000.0, 0.08, 3},   {std::nullopt, 0.1, 5}, {1000.0, std::nullopt, 5},
        {-5000.0, 0.1, 5},        {std::nan(""), 0.1, 5},
    };
    for (const Case& test : cases) {
        // Only the distance and the average gradient are set, so they alone decide the category.
        const auto segment = std::make_shared<TarvikSegment>(std::nullopt, GeoCoordinate(), GeoCoordinate(),
                                                             GeoMapExtents(), QList<GeoCoordinate>());
        segment->setDistance(test.distance);
        segment->setGradientAverage(test.gradient);
        EXPECT_EQ(segment->category(), test.category)
            << test.distance.value_or(-1) << " m at " << test.gradient.value_or(-1);
    }
}

// The category is derived from distance and gradient, so an observer of "category" is told once
// per setter call, which gives two changes for two setters. 20 km at 5% is category 0, described
// as "HC". Dropping to 4 km gives "Category 3", and then 1% gives "No category".
TEST(SegmentCategory, DescribesItselfAndTellsObserversOfItsInputs)
{
    const auto segment = std::make_shared<TarvikSegment>(std::nullopt, GeoCoordinate(), GeoCoordinate(),
                                                         GeoMapExtents(), QList<GeoCoordinate>());
    int changes = 0;
    // The observation is held in a local for the whole test, and its callback only counts calls.
    const auto observation =
        segment->observe(QStringLiteral("category"), platform::ObservingOptionNew, [&](const auto&) { ++changes; });
    segment->setDistance(20000.0);
    segment->setGradientAverage(0.05);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(segment->category(), 0);
    EXPECT_EQ(segment->categoryDescription(), QStringLiteral("HC"));
    segment->setDistance(4000.0);
    EXPECT_EQ(segment->categoryDescription(), QStringLiteral("Category 3"));
    segment->setGradientAverage(0.01);
    EXPECT_EQ(segment->categoryDescription(), QStringLiteral("No category"));
}
