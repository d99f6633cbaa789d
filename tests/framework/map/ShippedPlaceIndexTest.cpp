/*
 * Checks the place index that loads from the shipped resources, reached through sharedIndex, which
 * must give the same pointer on every call. Each coordinate case goes through regionForCoordinate
 * and is compared field by field with the expected country code, division, city, zone and city
 * distance. The lookups by code and name (divisionInCountryWithCode, coordinateForCountryCode,
 * countryWithCode) are checked against the same data. The second test covers waterfronts, islands
 * and territories, towns near a border that must be listed under their own country, and points at
 * sea that must give no region.
 */
#include "framework/map/QZMapCountryIndex.h"

#include <gtest/gtest.h>

#include <algorithm>

// The place index that ships in resources/places.
TEST(ShippedPlaceIndex, WellKnownPlaces)
{
    // A null index means the resource could not be loaded, and ASSERT stops the test before any
    // dereference; the second call must give the same pointer, so the index is built once and
    // shared.
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    ASSERT_TRUE(index) << "resources/places/world.index is missing";
    EXPECT_EQ(index, QZMapCountryIndex::sharedIndex());

    // The strings are UTF-8 and are compared through QString::fromUtf8, because names such as
    // München are not ASCII.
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
        // cityDistance must stay below 20000, so the reported city is one near the point and not
        // just any city of the division.
        EXPECT_LT(region->cityDistance, 20000) << c.label;
    }
    // A point in the open ocean gives an empty result rather than the nearest country.
    EXPECT_FALSE(index->regionForCoordinate(QZMapCoordinate(-20, -140))); // the open Pacific

    const auto bavaria = index->divisionInCountryWithCode("DEU", "Bayern");
    ASSERT_TRUE(bavaria);
    EXPECT_TRUE(bavaria->localizedCityNames()->contains(QString::fromUtf8("München")));
    // The city is given in lower case, so this lookup must match "Honolulu" without regard to
    // case; the latitude may be off by up to 0.1 degrees.
    const auto position = index->coordinateForCountryCode("USA", "Hawaii", "honolulu");
    ASSERT_TRUE(position);
    EXPECT_NEAR(position->latitude(), 21.3, 0.1);
    // The index must list 16 divisions for "DEU".
    EXPECT_EQ(index->countryWithCode("DEU")->localizedDivisionNames().size(), 16);
}

// Where people train: waterfronts, small islands, territories and towns on a border. A null
// division or zone is not checked.
TEST(ShippedPlaceIndex, CoastsIslandsTerritoriesAndBorderTowns)
{
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    ASSERT_TRUE(index);

    struct Case { const char* label; double latitude, longitude; const char *country, *division, *zone; };
    const Case cases[] = {
        {"Ushuaia waterfront", -54.8019, -68.3030, "ARG", "Tierra del Fuego", "America/Argentina/Ushuaia"},
        {"Longyearbyen", 78.2232, 15.6267, "SJM", "Svalbard", "Arctic/Longyearbyen"},
        {"Manama", 26.2285, 50.5860, "BHR", nullptr, "Asia/Bahrain"},
        {"Fort-de-France harbour", 14.5990, -61.0740, "MTQ", "Martinique", "America/Martinique"},
        {"Mamoudzou", -12.7806, 45.2278, "MYT", "Mayotte", "Indian/Mayotte"},
        {"Flying Fish Cove", -10.4217, 105.6791, "CXR", nullptr, nullptr},
        {"Saint-Denis, Réunion", -20.8789, 55.4481, "REU", nullptr, "Indian/Reunion"},
        {"Monaco harbour", 43.7350, 7.4240, "MCO", nullptr, nullptr},
        {"1 km off the Copacabana beach", -22.9800, -43.1800, "BRA", "Rio de Janeiro", nullptr},
        // Kenora itself is no seat, so the zone is that of the nearest Ontario seat.
        {"2 km from Kenora", 49.7800, -94.4700, "CAN", "Ontario", nullptr},
    };
    // Every case must give a region and the right country; division and zone are compared only
    // where the case gives them.
    for (const auto& c : cases) {
        const auto region = index->regionForCoordinate(QZMapCoordinate(c.latitude, c.longitude));
        ASSERT_TRUE(region) << c.label;
        EXPECT_EQ(region->countryCode, c.country) << c.label;
        if (c.division)
            EXPECT_EQ(region->divisionName, QString::fromUtf8(c.division)) << c.label;
        if (c.zone)
            EXPECT_EQ(region->timezoneName, c.zone) << c.label;
    }
    // Towns on a border belong to their own country even where the coarse border puts them across it.
    struct Town { const char *country, *name; };
    // These towns are checked by name rather than by coordinate: at least one division of the
    // town's country must list it among its city names.
    for (const Town& town : {Town{"COL", "Leticia"}, Town{"KGZ", "Tokmok"}, Town{"THA", "Mae Sai"}}) {
        const auto country = index->countryWithCode(town.country);
        ASSERT_TRUE(country) << town.country;
        const bool listed = std::ranges::any_of(country->divisions(), [&](const auto& division) {
            return division->localizedCityNames()->contains(QString::fromUtf8(town.name));
        });
        EXPECT_TRUE(listed) << town.name;
    }
    // Farther out at sea than the widened coasts reach.
    EXPECT_FALSE(index->regionForCoordinate(QZMapCoordinate(43.10, 5.10))) << "20 km off Marseille";
    EXPECT_FALSE(index->regionForCoordinate(QZMapCoordinate(26.60, 50.90))) << "between Bahrain and Qatar";
}
