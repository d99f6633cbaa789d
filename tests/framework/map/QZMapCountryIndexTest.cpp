/*
 * Tests the country index, which turns a coordinate into a country, division, city and time zone,
 * using the small world that makeCountries builds. Lookups are tested in stages.
 * polygonInfoForCountryDivisionPolygonsContainingCoordinate narrows the search to divisions whose
 * boxes hold the point, divisionContainingCoordinate tests the actual rings, and
 * regionForCoordinate gives the full answer. Other tests cover name lookups, the shared time-zone
 * list, which codes may reach the file system, lookups from many threads and cache purges. The
 * last tests cover the division class's packed rings, merging and nearest-city search.
 */
#include "PlaceFixture.h"

#include "platform/core/Exception.h"
#include "platform/core/Log.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace placefixture;

namespace {

class PlaceIndex : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each fixture country is inserted as already loaded, so these tests need no border files.
        for (const auto& country : makeCountries(index))
            index.insertLoadedCountry(country);
    }
    QZMapCountryIndex index;
};

} // namespace

TEST_F(PlaceIndex, ResolvesCountryDivisionCityAndZone)
{
    struct Case { double latitude, longitude; const char *country, *division, *city, *zone; };
    // Each row gives a point and the expected country code, division, city and zone name; a null
    // zone means the region carries no time zone.
    const Case cases[] = {
        {41.2, 1.5, "DEU", "Outer", "Alpha", "Europe/Berlin"},
        {48, 8, "DEU", "Outer", "Beta", "Europe/Paris"},
        {45.1, 4.9, "DEU", "Inner", "Gamma", "Asia/Calcutta"}, // the smaller division wins
        {45.6, 5.6, "DEU", "Inner", "Nowhere", nullptr},      // a zone the system does not know
        {-18, -58, "FRA", "Tri", "Delta", nullptr},            // a city without zone
        {-37, -55, "FRA", "Empty", "", nullptr},               // a division without cities
    };
    for (const auto& c : cases) {
        // timezoneName holds a value only for a city whose zone the system knows. The Nowhere and
        // Delta rows show both ways to get none. A division without cities gives an empty city
        // name.
        const auto region = index.regionForCoordinate(QZMapCoordinate(c.latitude, c.longitude));
        ASSERT_TRUE(region) << c.latitude << "," << c.longitude;
        EXPECT_EQ(region->countryCode, c.country);
        EXPECT_EQ(region->divisionName, c.division);
        EXPECT_EQ(region->cityName, c.city);
        EXPECT_EQ(region->timezoneName, c.zone ? std::optional<QString>(c.zone) : std::nullopt);
    }
}

TEST_F(PlaceIndex, SeaAndBoxOnlyPointsGiveNothing)
{
    // A point at sea lies in no division box, so there are no candidates and no region.
    EXPECT_FALSE(index.polygonInfoForCountryDivisionPolygonsContainingCoordinate(QZMapCoordinate(-30, 20)));
    EXPECT_FALSE(index.regionForCoordinate(QZMapCoordinate(-30, 20)));

    // Inside the triangle's box, outside the triangle.
    const QZMapCoordinate corner(-11, -51);
    // The box test passes for this corner, so candidates exist. The ring test then finds none and
    // leaves the info index at kNoInfoIndex.
    const auto candidates = index.polygonInfoForCountryDivisionPolygonsContainingCoordinate(corner);
    ASSERT_TRUE(candidates);
    qint64 infoIndex = QZMapCountryIndex::kNoInfoIndex;
    EXPECT_FALSE(index.divisionContainingCoordinate(corner, *candidates, &infoIndex));
    EXPECT_EQ(infoIndex, QZMapCountryIndex::kNoInfoIndex);
}

TEST_F(PlaceIndex, SmallerDivisionsComeFirst)
{
    const QZMapCoordinate inner(45, 5.2);
    // Two DEU divisions hold this point. The candidates list the smaller one, Inner, first, and so
    // does the country index entry's division list.
    const auto candidates = index.polygonInfoForCountryDivisionPolygonsContainingCoordinate(inner, "DEU");
    ASSERT_TRUE(candidates);
    ASSERT_EQ(candidates->size(), 2u);
    EXPECT_EQ(candidates->at(0).divisionName, "Inner");
    qint64 infoIndex = 0;
    // With the last argument false, every containing division is returned, and the info index
    // out-value ends at 1.
    const auto all = index.divisionsContainingCoordinate(inner, *candidates, &infoIndex, false);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 2u);
    EXPECT_EQ(infoIndex, 1);
    EXPECT_EQ(index.countryIndexEntryForCode("DEU")->divisionEntries.front().name, "Inner");
}

TEST_F(PlaceIndex, NamesAndPositions)
{
    const auto germany = index.countryWithCode("DEU");
    ASSERT_TRUE(germany);
    EXPECT_EQ(germany->localizedDivisionNames(), (QStringList{"Inner", "Outer"}));
    // Division names match case-sensitively. cityNamed and coordinateForCountryCode match city
    // names without regard to case, as BETA and alpha show.
    EXPECT_FALSE(germany->divisionWithName("inner"));
    const auto outer = germany->divisionWithName("Outer");
    EXPECT_EQ(outer->cityNamed("BETA")->name(), "Beta");
    EXPECT_EQ(outer->localizedCityNames(), (QStringList{"Alpha", "Beta"}));
    // A division without cities gives no name list at all, not an empty one.
    EXPECT_FALSE(index.divisionInCountryWithCode("FRA", "Empty")->localizedCityNames());

    const auto position = index.coordinateForCountryCode("DEU", "Outer", "alpha");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->latitude(), 41);
    // The city must lie in the named division, and the country must be known: Gamma is in Inner,
    // and ITA has no entry here.
    EXPECT_FALSE(index.coordinateForCountryCode("DEU", "Outer", "Gamma"));
    EXPECT_FALSE(index.coordinateForCountryCode("ITA", "Outer", "Alpha"));
}

TEST_F(PlaceIndex, NearestCityOfTheMissingPositionIsTheFirst)
{
    double distance = -1;
    // Every distance from the missing (0, 0) position is 0, so the first city, Alpha, wins with
    // distance 0.
    const auto city = index.divisionInCountryWithCode("DEU", "Outer")->nearestCity(QZMapCoordinate(0, 0), &distance);
    EXPECT_EQ(city->name(), "Alpha");
    EXPECT_EQ(distance, 0);
    distance = -1;
    // With no cities there is no result, and the distance out-value is left untouched.
    EXPECT_FALSE(index.divisionInCountryWithCode("FRA", "Empty")->nearestCity(QZMapCoordinate(1, 1), &distance));
    EXPECT_EQ(distance, -1);
}

TEST_F(PlaceIndex, TimezoneList)
{
    // Berlin is at index 0. Asia/Kolkata and Asia/Calcutta share one index, and the list holds the
    // Calcutta spelling only once.
    EXPECT_EQ(index.addTimezoneName("Europe/Berlin"), 0);
    EXPECT_EQ(index.addTimezoneName("Asia/Kolkata"), index.addTimezoneName("Asia/Calcutta"));
    EXPECT_EQ(index.timezones().count("Asia/Calcutta"), 1);
    // Negative, one-past-the-end and kNoTimezone indices all give no name.
    EXPECT_FALSE(index.timezoneNameWithIndex(-1));
    EXPECT_FALSE(index.timezoneNameWithIndex(index.timezones().size()));
    EXPECT_FALSE(index.timezoneNameWithIndex(QZMapCity::kNoTimezone));
}

TEST_F(PlaceIndex, UnsafeCodesNeverReachTheFileSystem)
{
    index.setCountryFilesURL(QDir::tempPath());
    // Lowercase, path-like, unknown and empty codes are refused even with a real folder set, and
    // countryFileURLWithCode returns an empty string for them.
    for (const char* code : {"../DEU", "deu", "/etc/passwd", "XYZ", ""})
        EXPECT_FALSE(index.countryWithCode(code)) << code;
    EXPECT_TRUE(index.countryFileURLWithCode("../DEU").isEmpty());
    // Cached countries stay available.
    EXPECT_TRUE(index.countryWithCode("DEU"));
}

TEST_F(PlaceIndex, ConcurrentLookupsAgree)
{
    std::vector<std::thread> threads;
    std::atomic<int> mismatches = 0;
    // Eight threads each run 2000 lookups on a grid in tenths of a degree, from 40.5 to 49.4
    // latitude and 0.5 to 9.4 longitude, all inside DEU. Thread t shifts the longitude step by t,
    // e.g. i = 0, t = 3 gives (40.5, 0.8). The test adds no locking around the shared index.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const double latitude = 40.5 + (i % 90) / 10.0, longitude = 0.5 + ((i + t) % 90) / 10.0;
                const auto region = index.regionForCoordinate(QZMapCoordinate(latitude, longitude));
                // A lookup that finds nothing, or finds another country, counts as a mismatch.
                if (!region || region->countryCode != "DEU")
                    ++mismatches;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

// Each thread keeps the countries it looked up: a purge or a replaced country must reach it,
// and another index on the same thread never answers with this one's countries.
TEST_F(PlaceIndex, LookupsFollowPurgesAndReplacements)
{
    // No border files: only the countries put in count.
    const QTemporaryDir noFiles;
    // An empty folder makes every country that is not already in memory unknown.
    index.setCountryFilesURL(noFiles.path());
    const auto first = index.countryWithCode("DEU");
    ASSERT_TRUE(first);
    // Repeated lookups return the same country object.
    EXPECT_EQ(index.countryWithCode("DEU"), first);

    QZMapCountryIndex other;
    other.setCountryFilesURL(noFiles.path());
    // A second index using the same folder does not see this index's countries, and its miss
    // leaves the first index's answer unchanged.
    EXPECT_FALSE(other.countryWithCode("DEU"));
    EXPECT_EQ(index.countryWithCode("DEU"), first);

    // After the purge the inserted countries are gone. With no files, DEU stays unknown until the
    // replacement is inserted, and a new thread sees the replacement too.
    index.purgeCountryCache();
    EXPECT_FALSE(index.countryWithCode("DEU"));
    auto replacement = QZMapCountry::countryWithCountryCode("DEU", {});
    index.insertLoadedCountry(replacement);
    EXPECT_EQ(index.countryWithCode("DEU"), replacement);
    std::thread([&] { EXPECT_EQ(index.countryWithCode("DEU"), replacement); }).join();
}

TEST(QZMapCountryDivision, PackedRings)
{
    const auto ring = box(0, 0, 2, 2);
    // Packing the fixture's box ring gives 80 bytes.
    const QByteArray packed = QZMapCountryDivision::dataFromPolygon(ring);
    ASSERT_EQ(packed.size(), 80);
    // Containment works both on the packed bytes and on the ring itself. Empty data and an empty
    // ring contain nothing.
    EXPECT_TRUE(QZMapCountryDivision::polygonsData(packed, QZMapCoordinate(1, 1)));
    EXPECT_TRUE(QZMapCountryDivision::polygon(ring, QZMapCoordinate(1, 1)));
    EXPECT_FALSE(QZMapCountryDivision::polygonsData(packed, QZMapCoordinate(3, 1)));
    EXPECT_FALSE(QZMapCountryDivision::polygonsData(QByteArray(), QZMapCoordinate(1, 1)));
    EXPECT_FALSE(QZMapCountryDivision::polygon({}, QZMapCoordinate(1, 1)));

    // 40 bytes: two vertices are tested, the partial third is ignored, and unpacking refuses.
    const QByteArray partial = packed.left(40);
    EXPECT_FALSE(QZMapCountryDivision::polygonsData(partial, QZMapCoordinate(1, 1)));
    // Unpacking data that stops partway through a vertex throws platform::Exception.
    EXPECT_THROW(QZMapCountryDivision::polygonFromData(partial), platform::Exception);

    const auto restored = QZMapCountryDivision::polygonFromData(packed);
    ASSERT_TRUE(restored);
    // Unpacking the full data gives back the same vertices, checked here on the third one.
    EXPECT_TRUE(restored->at(2)->isEqualToCoordinate(*ring[2], false));
    const auto extents = QZMapCountryDivision::extentsWithPolygonData(packed);
    EXPECT_EQ(extents->northEastLatitude(), 2);
    // Fifteen bytes are too few to give extents, so none are returned.
    EXPECT_FALSE(QZMapCountryDivision::extentsWithPolygonData(packed.left(15)));
}

TEST(QZMapCountryDivision, ContainmentAndMerging)
{
    QZMapCountry country("DEU", {});
    QStringList logged;
    // The sink collects log lines while divisions are added and is cleared afterwards, so later
    // code no longer writes into this local list.
    platform::setLogSink([&](const QString& line) { logged.append(line); });
    country.addDivision("Outer", {box(0, 0, 10, 10)});
    // A second division with the same name merges its rings into the first and logs one line,
    // leaving one division with two rings.
    country.addDivision("Outer", {box(20, 20, 21, 21)});
    platform::setLogSink({});
    EXPECT_EQ(logged, QStringList{"Adding new polygons to existing division: Outer"});
    ASSERT_EQ(country.divisions().size(), 1u);
    EXPECT_EQ(country.divisions().front()->polygons()->size(), 2u);
    country.addDivision("Inner", {box(2, 2, 3, 3)});
    // Each division packs its rings before Inner drops its own, so Inner can still be tested from
    // the packed data.
    for (const auto& division : country.divisions())
        division->makePolygonsData();
    auto outer = country.divisionWithName("Outer");
    auto inner = country.divisionWithName("Inner");
    inner->purgePolygons(); // as read from a border file
    EXPECT_TRUE(outer->containsDivision(*inner));
    EXPECT_FALSE(inner->polygons()); // restored for the test and dropped again
    // A division still being built keeps its rings: the world index needs them.
    EXPECT_FALSE(inner->containsDivision(*outer));
    ASSERT_TRUE(outer->polygons());
    EXPECT_EQ(outer->polygons()->size(), 2u);
    EXPECT_EQ(outer->extentsOfPolygonAtIndex(1)->southWestLatitude(), 20);
    // A ring index past the end gives no extents.
    EXPECT_FALSE(outer->extentsOfPolygonAtIndex(2));
    EXPECT_FALSE(outer->containsCoordinate(QZMapCoordinate(1, 1), 5));
}

TEST(QZMapCountryDivision, NearestCityIsTheFirstAtTheSmallestDistance)
{
    // Compared with the plain walk over every city, on random cities that include duplicates.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> latitude(-70, 70), longitude(-179, 179);
    std::vector<Ref<QZMapCity>> cities;
    for (int i = 0; i < 300; ++i) {
        auto position = QZMapCoordinate::mapCoordinateWithLatitude(latitude(random), longitude(random));
        cities.push_back(QZMapCity::cityWithName(QString::number(i), nullptr, position, 0, 0));
        if (i % 50 == 0)
            cities.push_back(QZMapCity::cityWithName(QString::number(i) + "b", nullptr, position, 0, 0));
    }
    const QZMapCountryDivision division("Many", {}, cities);
    for (int n = 0; n < 500; ++n) {
        // The last 200 queries sit exactly on the first 200 entries of the vector, giving distance
        // 0 and ties with the twins.
        const QZMapCoordinate point = n < 300 ? QZMapCoordinate(latitude(random), longitude(random))
                                              : *cities[size_t(n - 300)]->coordinate();
        Ref<QZMapCity> expected;
        double best = std::numeric_limits<double>::max();
        for (const auto& city : cities) {
            const double d = city->coordinate()->distanceTo(point);
            // The strict < keeps the first city at the smallest distance, so nearestCity must
            // break ties the same way.
            if (d < best) {
                best = d;
                expected = city;
            }
        }
        double distance = -1;
        EXPECT_EQ(division.nearestCity(point, &distance), expected) << n;
        // The reported distance must equal the brute-force minimum exactly.
        EXPECT_EQ(distance, best) << n;
    }
}
