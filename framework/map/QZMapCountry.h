#pragma once

#include "framework/map/QZMapCountryDivision.h"

#include <QHash>

// The content of one border file: a country's divisions.
class QZMapCountry {
public:
    QZMapCountry(QString countryCode, std::vector<Ref<QZMapCountryDivision>> divisions);
    static Ref<QZMapCountry> countryWithCountryCode(QString countryCode,
                                                    std::vector<Ref<QZMapCountryDivision>> divisions);

    // Reads a border file; null when it cannot be read or decoded.
    static Ref<QZMapCountry> countryWithContentsOfURL(const QString& path);
    bool writeToURL(const QString& path) const;

    const QString& countryCode() const { return m_countryCode; }
    const std::vector<Ref<QZMapCountryDivision>>& divisions() const { return m_divisions; }
    // Exact, case-sensitive name.
    Ref<QZMapCountryDivision> divisionWithName(const QString& name) const;
    // The same without sharing ownership, for hot lookups while the country is held.
    const QZMapCountryDivision* divisionNamed(const QString& name) const;
    QStringList localizedDivisionNames() const;

    // Building.
    void addDivision(const QString& name, const std::vector<QZMapCountryDivision::Ring>& polygons);
    void sortDivisionsBySize();
    // Builds the name index from the divisions (after reading); a later name wins.
    void indexDivisionsByName();

    std::size_t memoryFootprint() const;

private:
    QString m_countryCode;
    std::vector<Ref<QZMapCountryDivision>> m_divisions;
    QHash<QString, Ref<QZMapCountryDivision>> m_divisionIndex;
};
