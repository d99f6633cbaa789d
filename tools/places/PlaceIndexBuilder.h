#pragma once

#include "framework/map/QZMapCityIndex.h"
#include "framework/map/QZMapCountryIndex.h"

#include <QTextStream>

// Assembles the place index from extracted division rings and GeoNames place rows:
// countries with divisions smallest first, cities filed into the division they lie in,
// the world index of boxes and the time-zone list.
class PlaceIndexBuilder {
public:
    explicit PlaceIndexBuilder(QTextStream& log) : m_log(log) {}

    // Lines of "ISO2 \t ADM0_A3 \t GU_A3 \t name \t lon lat lon lat …" (extract_divisions.py).
    bool readDivisions(const QString& path);
    // A GeoNames place table plus "id \t name" corrections (optional path).
    bool readPlaces(const QString& path, const QString& correctionsPath);
    // Files each city into its division; enters every country into the world index.
    void assemble();
    bool write(const QString& folder) const;

    QZMapCountryIndex& worldIndex() { return m_worldIndex; }
    const std::vector<Ref<QZMapCountry>>& countries() const { return m_countries; }

private:
    QString countryCodeFor(const QString& iso2, const QString& adm0, const QString& unit) const;
    // The division with the border nearest to the coordinate within the distance, among all
    // countries or only the given one.
    Ref<QZMapCountryDivision> divisionNear(const QZMapCoordinate& coordinate, double maximumKilometres,
                                           const QString& onlyCountryCode = {});
    int lendSeatsToEmptyDivisions();

    QTextStream& m_log;
    std::vector<Ref<QZMapCountry>> m_countries;
    QZMapCountryIndex m_worldIndex;
    QZMapCityIndex m_cityIndex;
};
