#include "framework/map/QZMapCountryIndex.h"

#include <gtest/gtest.h>

// The place index that ships in resources/places.
TEST(ShippedPlaceIndex, WellKnownPlaces)
{
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    ASSERT_TRUE(index) << "resources/places/world.index is missing";
    EXPECT_EQ(index, QZMapCountryIndex::sharedIndex());

    struct Case { const char* label; double latitude, longitude; const char *country, *division, *city, *zone; };
    const Case cases[] = {
        {"Munich", 48.1372, 11.5756, "DEU", "Bayern", "München", "Europe/Berlin"},
        {"central Paris", 48.8566, 2.3522, "FRA", "Paris", "Paris", "Europe/Paris"},
        {"Honolulu", 21.3069, -157.8583, "USA", "Hawaii", "Honolulu", "Pacific/Honolulu"},
    };
    for (const auto& c : cases) {
        const auto region = index->regionForCoordinate(QZMapCoordinate(c.latitude, c.longitude));
        ASSERT_TRUE(region) << c.label;
        EXPECT_EQ(region->countryCode, c.country) << c.label;
        EXPECT_EQ(region->divisionName, QString::fromUtf8(c.division)) << c.label;
        EXPECT_EQ(region->cityName, QString::fromUtf8(c.city)) << c.label;
        EXPECT_EQ(region->timezoneName, c.zone) << c.label;
        EXPECT_LT(region->cityDistance, 20000) << c.label;
    }
    EXPECT_FALSE(index->regionForCoordinate(QZMapCoordinate(-20, -140))); // the open Pacific

    const auto bavaria = index->divisionInCountryWithCode("DEU", "Bayern");
    ASSERT_TRUE(bavaria);
    EXPECT_TRUE(bavaria->localizedCityNames()->contains(QString::fromUtf8("München")));
    const auto position = index->coordinateForCountryCode("USA", "Hawaii", "honolulu");
    ASSERT_TRUE(position);
    EXPECT_NEAR(position->latitude(), 21.3, 0.1);
    EXPECT_EQ(index->countryWithCode("DEU")->localizedDivisionNames().size(), 16);
}
