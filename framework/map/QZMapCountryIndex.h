#pragma once

#include "framework/map/QZMapCountry.h"
#include "framework/map/QZMapCountryCode.h"

#include <QHash>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>

// One division of the world index: its name, the box of all its rings and each ring's box.
struct QZMapCountryIndexDivisionEntry {
    QString name;
    Ref<QZMapExtents> extents;
    std::vector<Ref<QZMapExtents>> polygonExtents;
};

// One country of the world index, its divisions smallest first.
struct QZMapCountryIndexCountryInfo {
    QString countryCode;
    Ref<QZMapExtents> extents;
    std::vector<QZMapCountryIndexDivisionEntry> divisionEntries;
};

// A candidate ring: its box holds the coordinate, the ring itself may not.
struct QZMapPolygonInfo {
    QString countryCode;
    QString divisionName;
    qint64 polygonIndex = 0;
};
using QZMapPolygonInfos = std::vector<QZMapPolygonInfo>;

// The region of a coordinate as activities store it.
struct QZMapRegion {
    QString countryCode;
    QString divisionName;
    QString cityName; // empty when the division has no cities
    std::optional<QString> timezoneName;
    double cityDistance = 0.0;
};

// Which country, division and city a coordinate lies in. The world index holds only boxes
// and the time-zone list; a country's border file is read on first need and cached.
// Lookups may run on several threads at once; the building operations may not.
class QZMapCountryIndex {
public:
    static constexpr qint64 kNoInfoIndex = std::numeric_limits<qint64>::max();

    QZMapCountryIndex() = default;

    // The application's index from the bundle resource "world.index"; null when missing.
    static QZMapCountryIndex* sharedIndex();
    static std::unique_ptr<QZMapCountryIndex> indexWithContentsOfURL(const QString& path);

    // Country table.
    static QZMapCountryCodes makeCountryCodes();
    static const QZMapCountryCodes& countryCodes();
    static QZMapCountryCodes countryCodesSortedByLocalizedName();
    static const QZMapCountryISOIndex& countryISOIndex();
    // True for three upper-case letters that are a three-letter code of the table: the
    // only codes from documents, peers or imports that may name a border file.
    static bool isKnownCountryCode(const QString& code);

    Ref<QZMapCountry> countryWithCode(const QString& code);
    QString countryFileURLWithCode(const QString& code) const;
    const QZMapCountryIndexCountryInfo* countryIndexEntryForCode(const QString& code) const;
    Ref<QZMapCountryDivision> divisionInCountryWithCode(const QString& code, const QString& divisionName);

    std::optional<QZMapPolygonInfos> polygonInfoForCountryDivisionPolygonsContainingCoordinate(
        const QZMapCoordinate& coordinate) const;
    std::optional<QZMapPolygonInfos> polygonInfoForCountryDivisionPolygonsContainingCoordinate(
        const QZMapCoordinate& coordinate, const QString& countryCode) const;
    void addPolygonInfoToArray(QZMapPolygonInfos& infos, const QZMapCoordinate& coordinate,
                               const QString& countryCode) const;
    static void addPolygonInfoToArray(QZMapPolygonInfos& infos, const QString& countryCode,
                                      const QString& divisionName, qint64 polygonIndex);

    // Divisions whose candidate ring holds the coordinate, in candidate order; `infoIndex`
    // receives the position of the last matching candidate.
    std::optional<std::vector<Ref<QZMapCountryDivision>>> divisionsContainingCoordinate(
        const QZMapCoordinate& coordinate, const QZMapPolygonInfos& candidates, qint64* infoIndex,
        bool breakAfterFirst);
    Ref<QZMapCountryDivision> divisionContainingCoordinate(const QZMapCoordinate& coordinate,
                                                           const QZMapPolygonInfos& candidates, qint64* infoIndex);
    Ref<QZMapCoordinate> coordinateForCountryCode(const QString& code, const QString& divisionName,
                                                  const QString& city);
    std::optional<QString> timezoneNameWithIndex(qint64 index) const;
    // Candidates, containing division, nearest city and its zone: what an activity stores.
    std::optional<QZMapRegion> regionForCoordinate(const QZMapCoordinate& coordinate);

    void purgeCountryCache();
    QString countryFilesURL() const;
    void setCountryFilesURL(const QString& folder);

    const QHash<QString, QZMapCountryIndexCountryInfo>& index() const { return m_index; }
    const QStringList& timezones() const { return m_timezones; }
    // Bytes held by the boxes and the loaded border files (an estimate for diagnostics).
    std::size_t memoryFootprint() const;

    // Building.
    void addCountry(QZMapCountry& country);
    std::vector<Ref<QZMapExtents>> extentsForPolygonsInDivision(const QZMapCountryDivision& division,
                                                                QZMapExtents& divisionExtents,
                                                                QZMapExtents& countryExtents) const;
    qint64 addTimezoneName(const QString& name);
    static QString normalizeGeoTimezoneName(const QString& name);
    // Puts a country into the cache as if read from its file.
    void insertLoadedCountry(Ref<QZMapCountry> country);
    bool saveCountryWithCode(const QString& code);
    bool writeToURL(const QString& path) const;
    void setIndexEntries(std::vector<QZMapCountryIndexCountryInfo> entries, QStringList timezones);

private:
    // The boxes of `m_index` as plain numbers, so the prefilter reads no shared objects.
    struct FlatBox {
        double south = 0, west = 0, north = 0, east = 0;
        bool contains(double latitude, double longitude) const
        {
            return south <= latitude && latitude <= north && west <= longitude && longitude <= east;
        }
    };
    struct FlatDivision {
        FlatBox box;
        QString name;
        std::vector<FlatBox> rings;
    };
    struct FlatCountry {
        FlatBox box;
        QString code;
        std::vector<FlatDivision> divisions;
    };
    static FlatBox flatBox(const Ref<QZMapExtents>& extents);
    void rebuildPrefilter();
    QZMapRegion regionInDivision(const QString& countryCode, const QZMapCountryDivision& division,
                                 const QZMapCoordinate& coordinate) const;
    void addCandidates(QZMapPolygonInfos& infos, const FlatCountry& country, double latitude, double longitude) const;

    QHash<QString, QZMapCountryIndexCountryInfo> m_index;
    std::vector<FlatCountry> m_prefilter;
    QStringList m_timezones;
    QHash<QString, qint64> m_timezonePositions;

    // The loaded countries as read on the loading path; each thread also keeps the countries it
    // asked for, valid while the index's cache generation stays the one it took them under
    // (generations are unique across indexes), so that lookups on many threads share no lock.
    static quint64 nextCacheGeneration();
    Ref<QZMapCountry> loadCountryWithCode(const QString& code);
    mutable std::mutex m_cacheMutex;
    QHash<QString, Ref<QZMapCountry>> m_loadedCountries;
    std::atomic<quint64> m_cacheGeneration{nextCacheGeneration()};
    QString m_countryFilesURL;
};
