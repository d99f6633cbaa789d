/*
 * Writes the fixture world to a temporary folder as one border file per country plus world.index.
 * It then reads the index back, so lookups must load border files from disk on demand. Other tests
 * cover missing or damaged files, saving a country back, decoding extents from a keyed archive and
 * the round trip of a city index file.
 */
#include "PlaceFixture.h"

#include "framework/map/GeoCoderAdditions.h"
#include "framework/map/QZMapCityIndex.h"

#include "platform/core/Exception.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace placefixture;

namespace {

// The toy world written as resource files: world.index and one border file per country.
class PlaceFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QZMapCountryIndex building;
        for (const auto& country : makeCountries(building))
            ASSERT_TRUE(country->writeToURL(folder.filePath(country->countryCode() + ".border")));
        ASSERT_TRUE(building.writeToURL(folder.filePath("world.index")));
        // The loaded index knows countries only through world.index and finds their border files
        // in the folder.
        index = QZMapCountryIndex::indexWithContentsOfURL(folder.filePath("world.index"));
        ASSERT_TRUE(index);
        index->setCountryFilesURL(folder.path());
    }
    QTemporaryDir folder;
    std::unique_ptr<QZMapCountryIndex> index;
};

} // namespace

TEST_F(PlaceFiles, LookupsReadBorderFilesOnDemand)
{
    // A lookup loads that country's border file. The time-zone list comes from world.index and
    // holds four names.
    const auto munichLike = index->regionForCoordinate(QZMapCoordinate(45.1, 4.9));
    ASSERT_TRUE(munichLike);
    EXPECT_EQ(munichLike->countryCode, "DEU");
    EXPECT_EQ(munichLike->divisionName, "Inner");
    EXPECT_EQ(munichLike->cityName, "Gamma");
    EXPECT_EQ(munichLike->timezoneName, "Asia/Calcutta");
    const auto triangle = index->regionForCoordinate(QZMapCoordinate(-18, -58));
    ASSERT_TRUE(triangle);
    EXPECT_EQ(triangle->cityName, "Delta");
    EXPECT_FALSE(triangle->timezoneName);
    EXPECT_FALSE(index->regionForCoordinate(QZMapCoordinate(-30, 20))); // at sea
    EXPECT_EQ(index->timezones().size(), 4);

    const auto division = index->divisionInCountryWithCode("DEU", "Outer");
    ASSERT_TRUE(division);
    // Divisions read from a file hold only packed rings, and their cities read back with geoname
    // id 0.
    EXPECT_FALSE(division->polygons()); // packed rings only
    EXPECT_EQ(division->cities().front()->geonameId(), 0);
}

TEST_F(PlaceFiles, MissingOrDamagedBorderFilesMakeTheCountryUnknown)
{
    // Once its file is gone, FRA is unknown and its points give no region.
    ASSERT_TRUE(QFile::remove(folder.filePath("FRA.border")));
    EXPECT_FALSE(index->countryWithCode("FRA"));
    EXPECT_FALSE(index->regionForCoordinate(QZMapCoordinate(-18, -58)));
    QFile damaged(folder.filePath("FRA.border"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // A file with the right leading bytes but no valid content is rejected as well.
    damaged.write("bplist00 not really");
    damaged.close();
    EXPECT_FALSE(index->countryWithCode("FRA"));
    // indexWithContentsOfURL refuses damaged files, missing files and border files, and none of
    // this affects DEU.
    EXPECT_FALSE(QZMapCountryIndex::indexWithContentsOfURL(folder.filePath("FRA.border")));
    EXPECT_FALSE(QZMapCountryIndex::indexWithContentsOfURL(folder.filePath("none.index")));
    // A border file is not a world index.
    EXPECT_FALSE(QZMapCountryIndex::indexWithContentsOfURL(folder.filePath("DEU.border")));
    EXPECT_TRUE(index->countryWithCode("DEU"));
}

TEST_F(PlaceFiles, SavingWritesBackOnlyExistingFiles)
{
    ASSERT_TRUE(index->countryWithCode("DEU"));
    // Saving succeeds only for a country whose border file exists. ITA has none, and an index with
    // no folder set cannot save.
    EXPECT_TRUE(index->saveCountryWithCode("DEU"));
    EXPECT_FALSE(index->saveCountryWithCode("ITA"));
    QZMapCountryIndex unset;
    EXPECT_FALSE(unset.saveCountryWithCode("DEU"));
}

TEST(GeoCoderAdditions, ExtentsKeepCornersButNotAltitudes)
{
    // The geocoding classes are registered before anything is archived.
    registerGeoCodingClasses();
    auto box = QZMapExtents::mapExtentsWithSouthWest(QZMapCoordinate::mapCoordinateWithLatitude(1, 2, 300),
                                                     QZMapCoordinate::mapCoordinateWithLatitude(3, 4, 400));
    platform::KeyedArchiver archiver;
    archiver.encodeObject(box, "box");
    // The archive mixes one box, an array of boxes and a string, so each decoding path can be
    // tested.
    archiver.encodeObject(platform::CodedValue::array({box, box}), "boxes");
    archiver.encodeObject(QStringLiteral("text"), "text");
    archiver.finishEncoding();
    platform::KeyedUnarchiver coder(archiver.encodedData());
    // Corners come back with their latitudes and longitudes, but the altitudes 300 and 400 are
    // dropped.
    const auto back = decodeMapExtentsForKey(coder, "box");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->southWest()->shortDescription(), "{ lat 1.000000, lng 2.000000 }");
    EXPECT_EQ(back->northEast()->shortDescription(), "{ lat 3.000000, lng 4.000000 }");
    EXPECT_EQ(decodeArrayOfMapExtentsForKey(coder, "boxes").size(), 2u);
    // A missing key gives no box, and a key holding a string throws platform::Exception.
    EXPECT_FALSE(decodeMapExtentsForKey(coder, "none"));
    EXPECT_THROW(decodeMapExtentsForKey(coder, "text"), platform::Exception);
}

TEST(QZMapCityIndex, WrittenAndReadBack)
{
    QZMapCountryIndex world;
    QZMapCityIndex cities;
    const auto& iso = QZMapCountryIndex::countryISOIndex();
    for (const char* name : {"Eins", "Zwei"})
        cities.addCity(QZMapCity::cityWithName(name, iso.value("DE"), QZMapCoordinate::mapCoordinateWithLatitude(50, 8),
                                               7, world.addTimezoneName("Europe/Berlin")));
    cities.addCity(QZMapCity::cityWithName("Lyon", iso.value("FR"), QZMapCoordinate::mapCoordinateWithLatitude(45, 4),
                                           8, QZMapCity::kNoTimezone));
    QTemporaryDir folder;
    ASSERT_TRUE(cities.writeToURL(folder.filePath("cities.index")));
    const auto back = QZMapCityIndex::indexWithContentsOfURL(folder.filePath("cities.index"));
    ASSERT_TRUE(back);
    // After reading, the geoname-id index is empty, and cities are grouped by three-letter code in
    // the order they were added.
    EXPECT_TRUE(back->geoIDIndex().isEmpty());
    ASSERT_EQ(back->countryIndex().size(), 2);
    const auto& germany = back->countryIndex().value("DEU");
    ASSERT_EQ(germany.size(), 2u);
    EXPECT_EQ(germany[0]->name(), "Eins");
    EXPECT_EQ(germany[1]->name(), "Zwei");
    // The country code read back is the same table row as the DEU entry, and the geoname id reads
    // 0.
    EXPECT_EQ(germany[1]->countryCode(), iso.value("DEU"));
    EXPECT_EQ(germany[1]->geonameId(), 0);
    EXPECT_EQ(back->countryIndex().value("FRA")[0]->timezoneIndex(), QZMapCity::kNoTimezone);
}
