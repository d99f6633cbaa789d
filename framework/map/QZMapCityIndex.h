#pragma once

#include "framework/map/QZMapCountryCode.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QZMapCity;
class QZMapCountryIndex;

// Cities imported from GeoNames place tables, grouped by three-letter country code.
// Used only while the place resources are built.
class QZMapCityIndex {
public:
    using Corrections = QHash<QString, QString>;

    const QHash<QString, std::vector<std::shared_ptr<QZMapCity>>>& countryIndex() const { return m_countryIndex; }
    const QHash<std::int64_t, std::shared_ptr<QZMapCity>>& geoIDIndex() const { return m_geoIDIndex; }

    // Imports the rows of a tab-separated GeoNames place table; returns the cities added.
    // `corrections` maps a GeoNames id (decimal text) to the name to use instead;
    // `correctionsUsed` records "<id> / <name as read>" → corrected name.
    int loadGeonamesTable(const QString& path, const Corrections* corrections, Corrections* correctionsUsed,
                          QZMapCountryIndex& mapCountryIndex);
    bool addCityWithGeonameTableRecord(const QString& record, const QZMapCountryISOIndex& isoIndex,
                                       const Corrections* corrections, Corrections* correctionsUsed,
                                       QZMapCountryIndex& mapCountryIndex);
    // Seats of divisions (PPLA, PPLA2, …) and administrative areas (ADM1…ADM9, ADMD).
    static bool importGeonamePlaceWithCode(const QString& featureClass, const QString& featureCode);

    void addCityToIndex(std::shared_ptr<QZMapCity> city);
    void addCity(std::shared_ptr<QZMapCity> city) { addCityToIndex(std::move(city)); }
    void setCityCountryCodes();

    static std::unique_ptr<QZMapCityIndex> indexWithContentsOfURL(const QString& path);
    bool writeToURL(const QString& path) const;
    void setCountryIndex(QHash<QString, std::vector<std::shared_ptr<QZMapCity>>> index)
    {
        m_countryIndex = std::move(index);
    }

private:
    QHash<QString, std::vector<std::shared_ptr<QZMapCity>>> m_countryIndex;
    QHash<std::int64_t, std::shared_ptr<QZMapCity>> m_geoIDIndex;
};
