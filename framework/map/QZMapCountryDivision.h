#pragma once

#include "framework/map/QZMapExtents.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

class QZMapCity;

// An administrative division: the union of its border rings (each tested on its own),
// with its cities. Rings are kept packed; coordinate rings exist only while building.
class QZMapCountryDivision {
public:
    using Ring = QZMapExtents::Track;

    QZMapCountryDivision(QString name, std::vector<Ring> polygons);
    // As read from a border file: packed rings, no coordinate rings.
    QZMapCountryDivision(QString name, std::vector<QByteArray> polygonsData, std::vector<Ref<QZMapCity>> cities);
    static Ref<QZMapCountryDivision> divisionWithName(QString name, std::vector<Ring> polygons);

    const QString& name() const { return m_name; }
    // Absent until restored (or while building).
    const std::optional<std::vector<Ring>>& polygons() const { return m_polygons; }
    const std::vector<QByteArray>& polygonsData() const { return m_polygonsData; }
    const std::vector<Ref<QZMapCity>>& cities() const { return m_cities; }
    QZMapCountryDivision* containerDivision() const { return m_containerDivision; }
    void setContainerDivision(QZMapCountryDivision* division) { m_containerDivision = division; }

    bool containsCoordinate(const QZMapCoordinate& coordinate, qsizetype polygonIndex) const;
    static bool polygonsData(const QByteArray& ring, const QZMapCoordinate& coordinate);
    static bool polygon(const Ring& ring, const QZMapCoordinate& coordinate);

    Ref<QZMapExtents> extentsOfPolygonAtIndex(qsizetype index) const;
    Ref<QZMapExtents> firstPolygonExtents() const { return extentsOfPolygonAtIndex(0); }
    static Ref<QZMapExtents> extentsWithPolygonData(const QByteArray& ring);

    // Null when there are no cities; `distance` is then left alone.
    Ref<QZMapCity> nearestCity(const QZMapCoordinate& coordinate, double* distance) const;
    Ref<QZMapCity> cityNamed(const QString& name) const;
    QString localizedNameForCity(const QZMapCity& city) const;
    std::optional<QStringList> localizedCityNames() const;

    // Raises "Incorrect polygon data length" for a block that is not whole records.
    static std::optional<Ring> polygonFromData(const QByteArray& ring);
    static QByteArray dataFromPolygon(const Ring& ring);
    void restorePolygons();
    void purgePolygons();

    // Building.
    void addPolygons(const std::vector<Ring>& rings);
    void addCity(Ref<QZMapCity> city);
    void makePolygonsData();
    QZMapExtents fullExtents() const;
    bool containsDivision(QZMapCountryDivision& other) const;

    // Bytes held by the packed rings and cities (an estimate for diagnostics).
    std::size_t memoryFootprint() const;

private:
    QString m_name;
    std::optional<std::vector<Ring>> m_polygons;
    std::vector<QByteArray> m_polygonsData;
    std::vector<Ref<QZMapCity>> m_cities;
    QZMapCountryDivision* m_containerDivision = nullptr;
};
