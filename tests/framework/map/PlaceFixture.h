/*
 * Builds a toy two-country world for place lookup tests and registers it in a QZMapCountryIndex.
 * Countries get divisions from coordinate rings. Cities are added to divisions by name, and each
 * named zone is added to the same index the countries later join. For each country, makeCountries
 * prepares every division's polygon data, passes the country to the index, and then purges the
 * polygons, so addCountry runs between those two steps.
 */
#pragma once

#include "framework/map/QZMapCity.h"
#include "framework/map/QZMapCountryIndex.h"

// A toy world: DEU has "Outer" (lat 40…50, lon 0…10) around the smaller "Inner"
// (44…46, 4…6); FRA has one triangle "Tri" whose box reaches past its ring, and "Empty",
// a division without cities.
namespace placefixture {

// Arguments run south, west, north, east, but each corner is built latitude first.
inline QZMapCountryDivision::Ring box(double south, double west, double north, double east)
{
    auto at = [](double latitude, double longitude) {
        return QZMapCoordinate::mapCoordinateWithLatitude(latitude, longitude);
    };
    // The ring is closed: it starts and ends on the south-west corner, giving five points. For
    // example, box(44, 4, 46, 6) gives (44,4), (44,6), (46,6), (46,4), (44,4).
    return {at(south, west), at(south, east), at(north, east), at(north, west), at(south, west)};
}

// A null zone gives kNoTimezone and leaves the index untouched. Otherwise the zone name is added
// to the index, and the value it returns becomes the city's zone.
inline Ref<QZMapCity> city(QZMapCountryIndex& index, const char* name, double latitude, double longitude,
                           const char* zone)
{
    return QZMapCity::cityWithName(name, nullptr, QZMapCoordinate::mapCoordinateWithLatitude(latitude, longitude), 0,
                                   zone ? index.addTimezoneName(zone) : QZMapCity::kNoTimezone);
}

inline std::vector<Ref<QZMapCountry>> makeCountries(QZMapCountryIndex& index)
{
    auto germany = QZMapCountry::countryWithCountryCode("DEU", {});
    germany->addDivision("Outer", {box(40, 0, 50, 10)});
    germany->addDivision("Inner", {box(44, 4, 46, 6)});
    germany->divisionWithName("Outer")->addCity(city(index, "Alpha", 41, 1, "Europe/Berlin"));
    germany->divisionWithName("Outer")->addCity(city(index, "Beta", 49, 9, "Europe/Paris"));
    // Gamma and Nowhere both lie inside Inner's box and also inside Outer's box, which encloses
    // it.
    germany->divisionWithName("Inner")->addCity(city(index, "Gamma", 45, 5, "Asia/Kolkata"));
    germany->divisionWithName("Inner")->addCity(city(index, "Nowhere", 45.5, 5.5, "Mars/Olympus"));

    auto france = QZMapCountry::countryWithCountryCode("FRA", {});
    auto at = [](double latitude, double longitude) {
        return QZMapCoordinate::mapCoordinateWithLatitude(latitude, longitude);
    };
    // Unlike box, this ring has three points and does not repeat its first point. Its hypotenuse
    // is the line latitude + longitude = -70, so Delta at (-19, -59), whose sum is -78, is inside
    // the ring. The box corner (-10, -50), whose sum is -60, lies outside it.
    france->addDivision("Tri", {{at(-20, -60), at(-20, -50), at(-10, -60)}});
    france->addDivision("Empty", {box(-40, -60, -35, -50)});
    france->divisionWithName("Tri")->addCity(city(index, "Delta", -19, -59, nullptr));

    // Polygon data exists only while addCountry runs. Afterwards the returned countries have had
    // their polygons purged.
    for (const auto& country : {germany, france}) {
        for (const auto& division : country->divisions())
            division->makePolygonsData();
        index.addCountry(*country);
        for (const auto& division : country->divisions())
            division->purgePolygons();
    }
    return {germany, france};
}

} // namespace placefixture
