/*
 * Finds the division and nearest city that hold a coordinate, using an in-memory index of bounding
 * boxes per country, division and ring. rebuildPrefilter flattens m_index into m_prefilter, sorted
 * by code, which point queries walk box by box. A country's border file is loaded only when one of
 * its ring boxes holds the point. Loaded files are cached in m_loadedCountries under m_cacheMutex
 * and again per thread, and a generation number tells thread caches when to drop. addTimezoneName
 * builds the table that cities refer to by position.
 */
#include "framework/map/QZMapCountryIndex.h"

#include "framework/map/QZMapCity.h"

#include "platform/core/Bundle.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace {

// The system's zone list leaves out backward-compatible names ("Asia/Calcutta") that it
// still loads, so a name it does not list is asked for once and the answer kept.
bool isKnownTimezoneName(const QString& name)
{
    // Built once on first use; static initialisation makes this thread-safe.
    static const QSet<QString> listed = [] {
        QSet<QString> result;
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
            result.insert(QString::fromUtf8(id));
        return result;
    }();
    if (listed.contains(name))
        return true;
    // Each unlisted name is checked once and either answer is kept, under a lock because any
    // thread may ask.
    static std::mutex mutex;
    static QHash<QString, bool> loadable;
    std::lock_guard lock(mutex);
    auto found = loadable.constFind(name);
    if (found != loadable.constEnd())
        return found.value();
    const bool valid = QTimeZone(name.toUtf8()).isValid();
    loadable.insert(name, valid);
    return valid;
}

} // namespace

QZMapCountryIndex* QZMapCountryIndex::sharedIndex()
{
    // Built on the first call and kept for the program's life. It is null when no resource path is
    // found, and otherwise whatever indexWithContentsOfURL returns.
    static const std::unique_ptr<QZMapCountryIndex> shared = [] {
        const QString path = platform::Bundle::pathForResource(QStringLiteral("world"), QStringLiteral("index"),
                                                               QStringLiteral("places"));
        return path.isEmpty() ? nullptr : indexWithContentsOfURL(path);
    }();
    return shared.get();
}

quint64 QZMapCountryIndex::nextCacheGeneration()
{
    static std::atomic<quint64> generations{0};
    // A single counter for the whole process returns 1, 2, 3 and so on, so each purge or insertion
    // stores a value not stored before.
    return generations.fetch_add(1, std::memory_order_relaxed) + 1;
}

Ref<QZMapCountry> QZMapCountryIndex::countryWithCode(const QString& code)
{
    if (code.isEmpty())
        return nullptr;
    struct ThreadCountries {
        quint64 generation = 0;
        QHash<QString, Ref<QZMapCountry>> countries;
    };
    // One cache per thread, read without a lock.
    thread_local ThreadCountries local;
    const quint64 generation = m_cacheGeneration.load(std::memory_order_acquire);
    // A new generation means the shared cache was purged or changed since this thread filled its
    // map. For example, after a purge stores 5, a thread still at 4 empties its map and loads
    // again.
    if (local.generation != generation) {
        local.countries.clear();
        local.generation = generation;
    } else if (auto cached = local.countries.constFind(code); cached != local.countries.constEnd()) {
        return cached.value();
    }
    // Failed loads are not cached, so a missing country is looked for again on the next call.
    Ref<QZMapCountry> country = loadCountryWithCode(code);
    // A generation changed meanwhile may have dropped this country: the next call asks again.
    if (country)
        local.countries.insert(code, country);
    return country;
}

Ref<QZMapCountry> QZMapCountryIndex::loadCountryWithCode(const QString& code)
{
    {
        std::lock_guard lock(m_cacheMutex);
        if (auto cached = m_loadedCountries.value(code))
            return cached;
    }
    // The code may come from a document, a peer or an import: only table codes name files.
    if (!isKnownCountryCode(code))
        return nullptr;
    QString path;
    // A configured folder replaces the bundled resources: if the folder has no file for the code,
    // the result is null and the bundle is not tried.
    if (!countryFilesURL().isEmpty())
        path = countryFileURLWithCode(code);
    else
        path = platform::Bundle::pathForResource(code, QStringLiteral("border"), QStringLiteral("places"));
    if (path.isEmpty())
        return nullptr;
    // The file is read without the lock, so other threads keep using the cache meanwhile.
    auto country = QZMapCountry::countryWithContentsOfURL(path);
    if (!country)
        return nullptr;
    std::lock_guard lock(m_cacheMutex);
    // Another thread may have read the same file meanwhile; keep the first.
    auto cached = m_loadedCountries.constFind(code);
    if (cached != m_loadedCountries.constEnd())
        return cached.value();
    m_loadedCountries.insert(code, country);
    return country;
}

QString QZMapCountryIndex::countryFileURLWithCode(const QString& code) const
{
    const QString folder = countryFilesURL();
    if (folder.isEmpty() || !isKnownCountryCode(code))
        return {};
    // The file must exist as code plus ".border" inside the folder and must not be a directory.
    const QFileInfo file(QDir(folder).filePath(code + QStringLiteral(".border")));
    if (!file.exists() || file.isDir())
        return {};
    return file.filePath();
}

const QZMapCountryIndexCountryInfo* QZMapCountryIndex::countryIndexEntryForCode(const QString& code) const
{
    auto found = m_index.constFind(code);
    // The pointer points into m_index and is good only until the index next changes.
    return found == m_index.constEnd() ? nullptr : &found.value();
}

Ref<QZMapCountryDivision> QZMapCountryIndex::divisionInCountryWithCode(const QString& code,
                                                                      const QString& divisionName)
{
    auto country = countryWithCode(code);
    // Division names are matched exactly, including case.
    return country ? country->divisionWithName(divisionName) : nullptr;
}

std::optional<QZMapPolygonInfos> QZMapCountryIndex::polygonInfoForCountryDivisionPolygonsContainingCoordinate(
    const QZMapCoordinate& coordinate) const
{
    QZMapPolygonInfos infos;
    // Collects every ring whose box holds the point, across all countries in code order. These are
    // candidates only; divisionsContainingCoordinate makes the exact test. No candidates gives no
    // list rather than an empty one.
    for (const FlatCountry& country : m_prefilter)
        addCandidates(infos, country, coordinate.latitude(), coordinate.longitude());
    if (infos.empty())
        return std::nullopt;
    return infos;
}

std::optional<QZMapPolygonInfos> QZMapCountryIndex::polygonInfoForCountryDivisionPolygonsContainingCoordinate(
    const QZMapCoordinate& coordinate, const QString& countryCode) const
{
    QZMapPolygonInfos infos;
    addPolygonInfoToArray(infos, coordinate, countryCode);
    if (infos.empty())
        return std::nullopt;
    return infos;
}

void QZMapCountryIndex::addPolygonInfoToArray(QZMapPolygonInfos& infos, const QZMapCoordinate& coordinate,
                                              const QString& countryCode) const
{
    for (const FlatCountry& country : m_prefilter)
        if (country.code == countryCode)
            addCandidates(infos, country, coordinate.latitude(), coordinate.longitude());
}

void QZMapCountryIndex::addCandidates(QZMapPolygonInfos& infos, const FlatCountry& country, double latitude,
                                      double longitude) const
{
    // The country box is tested first, then each division box, then each ring box; a miss at any
    // level skips everything inside it.
    if (!country.box.contains(latitude, longitude))
        return;
    for (const FlatDivision& division : country.divisions) {
        if (!division.box.contains(latitude, longitude))
            continue;
        for (size_t i = 0; i < division.rings.size(); ++i)
            if (division.rings[i].contains(latitude, longitude))
                addPolygonInfoToArray(infos, country.code, division.name, qint64(i));
    }
}

QZMapCountryIndex::FlatBox QZMapCountryIndex::flatBox(const Ref<QZMapExtents>& extents)
{
    if (!extents)
        return {1, 1, -1, -1}; // holds nothing
    return {extents->southWestLatitude(), extents->southWestLongitude(), extents->northEastLatitude(),
            extents->northEastLongitude()};
}

void QZMapCountryIndex::rebuildPrefilter()
{
    m_prefilter.clear();
    m_prefilter.reserve(size_t(m_index.size()));
    for (const auto& info : m_index) {
        FlatCountry country{flatBox(info.extents), info.countryCode, {}};
        for (const auto& entry : info.divisionEntries) {
            // Divisions keep the entry's order, which is smallest first when the country came
            // through addCountry.
            FlatDivision division{flatBox(entry.extents), entry.name, {}};
            for (const auto& ring : entry.polygonExtents)
                division.rings.push_back(flatBox(ring));
            country.divisions.push_back(std::move(division));
        }
        m_prefilter.push_back(std::move(country));
    }
    // A fixed country order, so a point in two countries' rings always gets the same answer.
    std::sort(m_prefilter.begin(), m_prefilter.end(),
              [](const FlatCountry& a, const FlatCountry& b) { return a.code < b.code; });
}

void QZMapCountryIndex::addPolygonInfoToArray(QZMapPolygonInfos& infos, const QString& countryCode,
                                              const QString& divisionName, qint64 polygonIndex)
{
    infos.push_back({countryCode, divisionName, polygonIndex});
}

std::optional<std::vector<Ref<QZMapCountryDivision>>> QZMapCountryIndex::divisionsContainingCoordinate(
    const QZMapCoordinate& coordinate, const QZMapPolygonInfos& candidates, qint64* infoIndex, bool breakAfterFirst)
{
    std::vector<Ref<QZMapCountryDivision>> divisions;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const QZMapPolygonInfo& candidate = candidates[i];
        auto division = divisionInCountryWithCode(candidate.countryCode, candidate.divisionName);
        // A candidate is dropped when its country cannot be loaded, lacks the named division, or
        // its packed ring does not really hold the point.
        if (!division || !division->containsCoordinate(coordinate, candidate.polygonIndex))
            continue;
        divisions.push_back(division);
        // infoIndex receives the position of the last accepted candidate, or the first when
        // breakAfterFirst is set. It is left alone when no candidate is accepted.
        if (infoIndex)
            *infoIndex = qint64(i);
        if (breakAfterFirst)
            break;
    }
    if (divisions.empty())
        return std::nullopt;
    return divisions;
}

Ref<QZMapCountryDivision> QZMapCountryIndex::divisionContainingCoordinate(const QZMapCoordinate& coordinate,
                                                                         const QZMapPolygonInfos& candidates,
                                                                         qint64* infoIndex)
{
    auto divisions = divisionsContainingCoordinate(coordinate, candidates, infoIndex, true);
    return divisions ? divisions->front() : nullptr;
}

Ref<QZMapCoordinate> QZMapCountryIndex::coordinateForCountryCode(const QString& code, const QString& divisionName,
                                                                 const QString& city)
{
    auto division = divisionInCountryWithCode(code, divisionName);
    // The city name is matched without regard to case, the division name exactly.
    auto found = division ? division->cityNamed(city) : nullptr;
    return found ? found->coordinate() : nullptr;
}

std::optional<QString> QZMapCountryIndex::timezoneNameWithIndex(qint64 index) const
{
    // Negative and past-the-end positions give no name.
    if (index < 0 || index >= m_timezones.size())
        return std::nullopt;
    const QString& name = m_timezones.at(index);
    // A stored name the system cannot load gives no name either.
    if (!isKnownTimezoneName(name))
        return std::nullopt;
    return name;
}

std::optional<QZMapRegion> QZMapCountryIndex::regionForCoordinate(const QZMapCoordinate& coordinate)
{
    // The candidate walk of polygonInfoFor… and divisionContainingCoordinate in one pass, in the
    // same order, reading each country once instead of once per candidate ring.
    const double latitude = coordinate.latitude(), longitude = coordinate.longitude();
    for (const FlatCountry& flat : m_prefilter) {
        if (!flat.box.contains(latitude, longitude))
            continue;
        Ref<QZMapCountry> country;
        for (const FlatDivision& entry : flat.divisions) {
            if (!entry.box.contains(latitude, longitude))
                continue;
            for (size_t i = 0; i < entry.rings.size(); ++i) {
                if (!entry.rings[i].contains(latitude, longitude))
                    continue;
                // The country is read only when a ring box first holds the point, and only once
                // per country here. If the read fails, the rest of this division's rings are
                // skipped and the next division tries again.
                if (!country && !(country = countryWithCode(flat.code)))
                    break;
                const QZMapCountryDivision* division = country->divisionNamed(entry.name);
                // The first ring that really holds the point ends the search. Because divisions
                // are sorted smallest first, a small division lying inside a larger one of the
                // same country wins.
                if (division && division->containsCoordinate(coordinate, qint64(i)))
                    return regionInDivision(flat.code, *division, coordinate);
            }
        }
    }
    return std::nullopt;
}

QZMapRegion QZMapCountryIndex::regionInDivision(const QString& countryCode, const QZMapCountryDivision& division,
                                                const QZMapCoordinate& coordinate) const
{
    QZMapRegion region;
    region.countryCode = countryCode;
    region.divisionName = division.name();
    // With no cities, the city name, distance and timezone keep their defaults.
    if (auto city = division.nearestCity(coordinate, &region.cityDistance)) {
        region.cityName = city->name();
        region.timezoneName = timezoneNameWithIndex(city->timezoneIndex());
    }
    return region;
}

void QZMapCountryIndex::purgeCountryCache()
{
    std::lock_guard lock(m_cacheMutex);
    // Countries already handed out stay alive through their references. The new generation makes
    // each thread empty its own map on its next lookup.
    m_loadedCountries.clear();
    m_cacheGeneration.store(nextCacheGeneration(), std::memory_order_release);
}

QString QZMapCountryIndex::countryFilesURL() const
{
    // Read under the cache lock because loading reads the folder from any thread. Setting a folder
    // does not purge countries already cached.
    std::lock_guard lock(m_cacheMutex);
    return m_countryFilesURL;
}

void QZMapCountryIndex::setCountryFilesURL(const QString& folder)
{
    std::lock_guard lock(m_cacheMutex);
    m_countryFilesURL = folder;
}

std::size_t QZMapCountryIndex::memoryFootprint() const
{
    std::size_t bytes = sizeof(*this);
    // A fixed allowance per bounding box: the extents and its two corners. Each division counts
    // its own box and one box per ring.
    constexpr std::size_t boxBytes = sizeof(QZMapExtents) + 2 * (sizeof(QZMapCoordinate) + 32);
    for (const auto& country : m_index) {
        bytes += sizeof(country) + boxBytes;
        for (const auto& entry : country.divisionEntries)
            bytes += sizeof(entry) + boxBytes * (1 + entry.polygonExtents.size());
    }
    std::lock_guard lock(m_cacheMutex);
    for (const auto& country : m_loadedCountries)
        bytes += country->memoryFootprint();
    return bytes;
}

void QZMapCountryIndex::addCountry(QZMapCountry& country)
{
    // Sorting first puts each country's smallest divisions first in the index. It also reorders
    // the country's own division list.
    country.sortDivisionsBySize();
    QZMapExtents countryExtents;
    QZMapCountryIndexCountryInfo info;
    info.countryCode = country.countryCode();
    for (const auto& division : country.divisions()) {
        QZMapExtents divisionExtents;
        QZMapCountryIndexDivisionEntry entry;
        entry.name = division->name();
        // Each ring box widens both the division's extents and the country's extents.
        entry.polygonExtents = extentsForPolygonsInDivision(*division, divisionExtents, countryExtents);
        entry.extents = divisionExtents.copy();
        info.divisionEntries.push_back(std::move(entry));
    }
    info.extents = countryExtents.copy();
    // An entry with the same code is replaced, and the prefilter is rebuilt at once so lookups see
    // the change.
    m_index.insert(info.countryCode, std::move(info));
    rebuildPrefilter();
}

std::vector<Ref<QZMapExtents>> QZMapCountryIndex::extentsForPolygonsInDivision(
    const QZMapCountryDivision& division, QZMapExtents& divisionExtents, QZMapExtents& countryExtents) const
{
    std::vector<Ref<QZMapExtents>> boxes;
    // A division holding only packed rings has no coordinate rings here and yields no boxes.
    if (!division.polygons())
        return boxes;
    for (const auto& ring : *division.polygons()) {
        auto box = QZMapExtents::mapExtentsWithTrack(ring);
        // An empty ring keeps its place so ring positions match the border file.
        if (!box)
            box = std::make_shared<QZMapExtents>();
        else {
            divisionExtents.expandByAddingExtents(*box);
            countryExtents.expandByAddingExtents(*box);
        }
        boxes.push_back(box);
    }
    return boxes;
}

qint64 QZMapCountryIndex::addTimezoneName(const QString& name)
{
    // Names are normalized before storing, so "Asia/Kolkata" and "Asia/Calcutta" share one
    // position.
    const QString normalized = normalizeGeoTimezoneName(name);
    auto found = m_timezonePositions.constFind(normalized);
    if (found != m_timezonePositions.constEnd())
        return found.value();
    m_timezones.append(normalized);
    m_timezonePositions.insert(normalized, m_timezones.size() - 1);
    return m_timezones.size() - 1;
}

QString QZMapCountryIndex::normalizeGeoTimezoneName(const QString& name)
{
    // Only this one name is rewritten; every other name passes through unchanged.
    if (name == QLatin1String("Asia/Kolkata"))
        return QStringLiteral("Asia/Calcutta");
    return name;
}

void QZMapCountryIndex::insertLoadedCountry(Ref<QZMapCountry> country)
{
    std::lock_guard lock(m_cacheMutex);
    // Replaces any country cached under the same code. The new generation stops threads from
    // serving the replaced object from their own maps.
    m_loadedCountries.insert(country->countryCode(), std::move(country));
    m_cacheGeneration.store(nextCacheGeneration(), std::memory_order_release);
}

bool QZMapCountryIndex::saveCountryWithCode(const QString& code)
{
    Ref<QZMapCountry> country;
    {
        std::lock_guard lock(m_cacheMutex);
        // Only a country already in the shared cache can be saved.
        country = m_loadedCountries.value(code);
    }
    // Saving needs a configured folder that already has a file for the code, so this never creates
    // a new file.
    const QString path = countryFileURLWithCode(code);
    if (!country || path.isEmpty())
        return false;
    return country->writeToURL(path);
}

void QZMapCountryIndex::setIndexEntries(std::vector<QZMapCountryIndexCountryInfo> entries, QStringList timezones)
{
    m_index.clear();
    for (auto& entry : entries) {
        const QString code = entry.countryCode;
        // A later entry with the same code replaces an earlier one.
        m_index.insert(code, std::move(entry));
    }
    rebuildPrefilter();
    m_timezones.clear();
    m_timezonePositions.clear();
    // Names are stored as given, without normalization. A repeated name is appended again, and its
    // lookup position moves to the later copy.
    for (const QString& name : timezones) {
        m_timezonePositions.insert(name, m_timezones.size());
        m_timezones.append(name);
    }
}
