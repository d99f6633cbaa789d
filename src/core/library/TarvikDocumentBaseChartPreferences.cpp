/*
 * Implements the base chart preferences. It gives read-only key-table access to the lists, falls
 * back from the distribution list to the primary list, and checks display types. It also registers
 * the class for coding and provides helpers that turn (constant, text key) pairs into localised
 * list entries for subclasses.
 */
#include "src/core/library/TarvikDocumentBaseChartPreferences.h"

#include "platform/core/Localization.h"

#include <algorithm>
#include <mutex>

using Base = TarvikDocumentBaseChartPreferences;

namespace {

// Keys are Latin-1 literals, and the localised text becomes the entry's visible name.
QString text(const char* key)
{
    return platform::localized(QString::fromLatin1(key));
}

} // namespace

// Read-only: key-value access can read each list by name, but only subclasses can set one, through
// the protected fields.
const platform::KeyTable& Base::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Base>(&Object::staticKeyTable())
            .readOnly(QStringLiteral("primaryChartTypes"), &Base::primaryChartTypes)
            .readOnly(QStringLiteral("distributionChartTypes"), &Base::distributionChartTypes)
            .readOnly(QStringLiteral("bestsChartTypes"), &Base::bestsChartTypes)
            .readOnly(QStringLiteral("additionalPrimaryChartTypes"), &Base::additionalPrimaryChartTypes)
            .readOnly(QStringLiteral("swimChartTypes"), &Base::swimChartTypes)
            .readOnly(QStringLiteral("athleteChartTypes"), &Base::athleteChartTypes)
            .readOnly(QStringLiteral("chartValueTypesForBars"), &Base::chartValueTypesForBars)
            .readOnly(QStringLiteral("chartValueTypesForLines"), &Base::chartValueTypesForLines)
            .readOnly(QStringLiteral("chartDisplayTypes"), &Base::chartDisplayTypes)
            .build();
    return table;
}

std::optional<Base::ChartTypeList> Base::distributionChartTypes() const
{
    // The optional is tested for presence, not emptiness, so a present but empty distribution list
    // is returned as is and not replaced by the primary list.
    return m_distributionChartTypes ? m_distributionChartTypes : m_primaryChartTypes;
}

QList<int> Base::distributionChartTypesConstants() const
{
    QList<int> constants;
    // With neither list set, the result is empty.
    for (const auto& entry : distributionChartTypes().value_or(ChartTypeList()))
        constants.append(entry->type());
    return constants;
}

std::optional<QSet<int>> Base::allowedValueTypesForChartType(int) const
{
    // The base never restricts any chart type; subclasses override per chart type.
    return std::nullopt;
}

bool Base::supportsDisplayType(int displayType) const
{
    // Without a display-type list, no type is supported.
    if (!m_chartDisplayTypes)
        return false;
    // Entry values are stored unsigned (see displayTypes) and are compared after conversion to
    // int.
    return std::any_of(m_chartDisplayTypes->begin(), m_chartDisplayTypes->end(),
                       [displayType](const auto& entry) { return int(entry->value()) == displayType; });
}

void Base::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // decodeAs<Base> makes a Base whose decodeKeys reads nothing, so a decoded base set has
        // every list unset.
        platform::registerCodingClass<Base>(QStringLiteral("TarvikDocumentBaseChartPreferences"),
                                            platform::ArchiveClass::Object, &Base::decodeAs<Base>);
    });
}

Base::ChartTypeList Base::chartTypes(std::initializer_list<std::pair<int, const char*>> entries)
{
    ChartTypeList list;
    // Entries keep the order they are given in.
    for (const auto& [type, key] : entries)
        list.append(TarvikPrefsPrimaryChartType::tarvikPrefsPrimaryChartTypeWithType(type, text(key)));
    return list;
}

Base::ValueTypeList Base::valueTypes(std::initializer_list<std::pair<int, const char*>> entries)
{
    ValueTypeList list;
    for (const auto& [type, key] : entries)
        list.append(TarvikPrefsChartValueType::tarvikPrefsChartValueTypeWithType(type, text(key)));
    return list;
}

Base::DisplayTypeList Base::displayTypes(std::initializer_list<std::pair<int, const char*>> entries)
{
    DisplayTypeList list;
    for (const auto& [type, key] : entries)
        list.append(TarvikEnumDescriptionMapping::mappingWithValue(unsigned(type), text(key)));
    return list;
}
