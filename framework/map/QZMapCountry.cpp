/*
 * Keeps one country's divisions twice: a vector in a chosen order and a hash from name to the same
 * shared division objects. addDivision keeps both in step while building. A country made by the
 * constructor has an empty hash, so name lookups find nothing until indexDivisionsByName runs.
 * sortDivisionsBySize reorders only the vector, which leaves the hash valid because it holds the
 * same objects.
 */
#include "framework/map/QZMapCountry.h"

#include "framework/common/NumberFunctions.h"

#include "platform/core/Log.h"

#include <algorithm>

QZMapCountry::QZMapCountry(QString countryCode, std::vector<Ref<QZMapCountryDivision>> divisions)
    : m_countryCode(std::move(countryCode))
    , m_divisions(std::move(divisions))
{
}

Ref<QZMapCountry> QZMapCountry::countryWithCountryCode(QString countryCode,
                                                       std::vector<Ref<QZMapCountryDivision>> divisions)
{
    return std::make_shared<QZMapCountry>(std::move(countryCode), std::move(divisions));
}

Ref<QZMapCountryDivision> QZMapCountry::divisionWithName(const QString& name) const
{
    // A missing name gives a null reference, the hash's default value.
    return m_divisionIndex.value(name);
}

const QZMapCountryDivision* QZMapCountry::divisionNamed(const QString& name) const
{
    auto found = m_divisionIndex.constFind(name);
    // The raw pointer stays usable only while this country still holds the division.
    return found == m_divisionIndex.constEnd() ? nullptr : found.value().get();
}

QStringList QZMapCountry::localizedDivisionNames() const
{
    QStringList names;
    for (const auto& division : m_divisions)
        names.append(division->name());
    // Names are sorted by the current locale's rules; duplicate names stay in the list.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return names;
}

void QZMapCountry::addDivision(const QString& name, const std::vector<QZMapCountryDivision::Ring>& polygons)
{
    // A repeated name adds its rings to the division already there instead of making a second one,
    // so the vector and the hash never disagree.
    if (auto existing = m_divisionIndex.value(name)) {
        platform::logLine(QStringLiteral("Adding new polygons to existing division: %1").arg(name));
        existing->addPolygons(polygons);
        return;
    }
    auto division = QZMapCountryDivision::divisionWithName(name, polygons);
    m_divisions.push_back(division);
    m_divisionIndex.insert(name, division);
}

void QZMapCountry::sortDivisionsBySize()
{
    std::vector<std::pair<double, Ref<QZMapCountryDivision>>> sized;
    for (const auto& division : m_divisions) {
        const QZMapExtents extents = division->fullExtents();
        const QZMapCoordinate origin(0.0, 0.0);
        // The size is the corner-to-corner distance of the division's extents. A division with no
        // coordinates measures from the origin to the origin, gets 0 and sorts first.
        const double size = (extents.southWest() ? *extents.southWest() : origin)
                                .distanceTo(extents.northEast() ? *extents.northEast() : origin);
        sized.emplace_back(size, division);
    }
    // Smallest first; the sort is stable, so divisions QZCompareDoubles finds equal keep their
    // previous order.
    std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) {
        return QZCompareDoubles(a.first, b.first) == platform::OrderedAscending;
    });
    m_divisions.clear();
    for (auto& [size, division] : sized)
        m_divisions.push_back(std::move(division));
}

void QZMapCountry::indexDivisionsByName()
{
    m_divisionIndex.clear();
    for (const auto& division : m_divisions)
        m_divisionIndex.insert(division->name(), division);
}

std::size_t QZMapCountry::memoryFootprint() const
{
    std::size_t bytes = sizeof(*this);
    for (const auto& division : m_divisions)
        bytes += division->memoryFootprint();
    return bytes;
}
