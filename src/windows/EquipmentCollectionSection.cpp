/*
 * Groups and orders the equipment tile grid. The descriptor tables supply localized titles and
 * keys for the grouping and sorting choices. buildSortDescriptors orders the items by the group
 * key first, so each section's items arrive together. EquipmentCollectionSectionIndex then makes
 * one pass over the arranged items: reset, one makeSectionIndexEntryForEquipment per item in
 * order, then collectSectionMetrics so each section computes its status text and colour counts.
 * Section titles come from each section's first item.
 */
#include "src/windows/EquipmentCollectionSection.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Localization.h"
#include "platform/core/TarvikCollectionSortDescriptor.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/model/ActivityGroupType.h"

#include <QDebug>
#include <QHash>

namespace EquipmentCollectionGrouping {

namespace {

// An absent key marks the "no grouping" choice.
ActivityCollectionDescriptor equipmentDescriptor(const char* title, std::optional<QString> key)
{
    return {platform::localized(QString::fromUtf8(title)), std::move(key)};
}

// The menus offer only the table's keys and loading replaces an unknown stored one, so any
// other key was set by code.
void reportInvalidGroupByKey(const QString& key)
{
    // Q_ASSERT_X stops only debug builds. A release build logs the message and goes on with the
    // caller's fallback.
    const QString message = QStringLiteral("Invalid equipmentCollectionGroupByKey: \"%1\"").arg(key);
    qCritical().noquote() << message;
    Q_ASSERT_X(false, "EquipmentCollectionGrouping", qPrintable(message));
}

// A missing value becomes the empty string, so an item without a brand shares a section with one
// whose brand is empty.
QVariant textKey(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

} // namespace

// The first entry has no key and stands for ungrouped tiles; the others use this namespace's
// group-key constants.
QList<ActivityCollectionDescriptor> groupByDescriptorInfo()
{
    return {equipmentDescriptor("UI:OSX:Activity:Menu:Context:Group:By:None", std::nullopt),
            equipmentDescriptor("EQ:METR:Activity Type", kActivityTypeKey),
            equipmentDescriptor("EQ:METR:Usage Count", kUsageCountKey),
            equipmentDescriptor("EQ:METR:Brand", kBrandKey),
            equipmentDescriptor("EQ:METR:Kind", kKindKey),
            equipmentDescriptor("EQ:METR:Duration", kDurationKey),
            equipmentDescriptor("EQ:METR:Mileage", kMileageKey)};
}

QList<ActivityCollectionDescriptor> sortDescriptorInfo()
{
    return {equipmentDescriptor("Date", QStringLiteral("date")),
            equipmentDescriptor("EQ:METR:Duration", QStringLiteral("duration")),
            equipmentDescriptor("EQ:METR:Mileage", QStringLiteral("distance")),
            equipmentDescriptor("EQ:METR:Name", QStringLiteral("name")),
            equipmentDescriptor("EQ:METR:Brand", QStringLiteral("brand")),
            equipmentDescriptor("EQ:METR:Usage Count", QStringLiteral("usageCount")),
            equipmentDescriptor("EQ:METR:Activity Type", QStringLiteral("localizedActivityType")),
            equipmentDescriptor("EQ:METR:In Use", QStringLiteral("retired"))};
}

// Example: group brand ascending with sort "date" descending gives [brand ascending, date
// descending]. Group keys such as "usageCountGroup" never equal the sort keys in
// sortDescriptorInfo, so both descriptors are added there. When the keys are equal, only the group
// descriptor is kept and its direction wins.
QList<platform::SortDescriptorRef> buildSortDescriptors(const std::optional<QString>& groupByKey, bool groupAscending,
                                                        const QString& sortKey, bool sortAscending)
{
    QList<platform::SortDescriptorRef> descriptors;
    if (groupByKey) {
        if (*groupByKey == kKindKey || *groupByKey == kBrandKey)
            descriptors << std::make_shared<platform::TarvikCollectionSortDescriptor>(*groupByKey, groupAscending);
        else
            descriptors << std::make_shared<platform::SortDescriptor>(*groupByKey, groupAscending);
    }
    if (!groupByKey || sortKey != *groupByKey)
        descriptors << std::make_shared<platform::SortDescriptor>(sortKey, sortAscending);
    return descriptors;
}

// Maps an item's changed property to the group key derived from it. For example, "distance" under
// group "distanceGroup" returns true, while "brand" under group "kind" returns false. A key path
// missing from the table yields an empty string, which matches none of the group constants.
bool valueChangeRequiresFullUpdate(const std::optional<QString>& groupByKey, const QString& keyPath)
{
    if (!groupByKey)
        return false;
    // Built once, on the first call; function-local static initialisation is thread-safe.
    static const QHash<QString, QString> moves{
        {QStringLiteral("activityTypeId"), kActivityTypeKey}, {QStringLiteral("usageCount"), kUsageCountKey},
        {QStringLiteral("brand"), kBrandKey},                 {QStringLiteral("kind"), kKindKey},
        {QStringLiteral("duration"), kDurationKey},           {QStringLiteral("distance"), kMileageKey}};
    return moves.value(keyPath) == *groupByKey;
}

// Text groups compare the localized text, and band groups compare the band value Equipment
// reports. An unknown key is reported and returns the empty string, so all items under that key
// fall into a single section.
QVariant sectionKeyForEquipment(const QString& groupByKey, const Equipment& equipment)
{
    if (groupByKey == kActivityTypeKey)
        return textKey(equipment.localizedActivityType());
    if (groupByKey == kBrandKey)
        return textKey(equipment.brand());
    if (groupByKey == kKindKey)
        return textKey(equipment.kind());
    if (groupByKey == kUsageCountKey)
        return equipment.usageCountGroup();
    if (groupByKey == kDurationKey)
        return equipment.durationGroup();
    if (groupByKey == kMileageKey)
        return equipment.distanceGroup();
    reportInvalidGroupByKey(groupByKey);
    return QString();
}

namespace {

QString bandTitleForEquipment(const QString& groupByKey, const Equipment& equipment)
{
    if (groupByKey == kUsageCountKey) {
        long lower = 0;
        long upper = 0;
        // A missing count is treated as 0. An upper bound below 1 marks the open-ended top band:
        // if it comes back with lower 50, the title reads "> 49 times".
        TarvikUsageCountGroupBand(long(equipment.usageCount().value_or(0)), &lower, &upper);
        if (upper < 1)
            return platform::localizedFormat(QStringLiteral("GRP:> %ld times"), lower - 1);
        return platform::localizedFormat(QStringLiteral("GRP:%ld - %ld times"), lower, upper);
    }
    double width = 0.0;
    long step = 0;
    if (groupByKey == kDurationKey) {
        QString format;
        const long band = TarvikDurationGroupBand(&width, &step, &format, equipment.duration().value_or(0.0), 10.0);
        // The band index times the step gives the bounds: band 2 with step 30 becomes "60 - 90" in
        // the format the band function returns.
        return platform::localizedStringWithFormat(format, band * step, (band + 1) * step);
    }
    const bool metric = AppPreferences::sharedPreferences().metricUnitsForDistance();
    const long band =
        TarvikDistanceGroupBand(&width, &step, equipment.distance().value_or(0.0), metric ? 1.0 : 1.609344, 20.0);
    return platform::localizedFormat(metric ? QStringLiteral("GRP:%ld - %ld km") : QStringLiteral("GRP:%ld - %ld mi."),
                                     band * step, (band + 1) * step);
}

} // namespace

// An unknown key leaves title unset, so it falls through to "Other Equipment", as do a missing or
// empty brand, kind or activity type.
QString sectionTitleForEquipment(const QString& groupByKey, const Equipment& equipment)
{
    std::optional<QString> title;
    if (groupByKey == kActivityTypeKey)
        title = equipment.localizedActivityType();
    else if (groupByKey == kBrandKey)
        title = equipment.brand();
    else if (groupByKey == kKindKey)
        title = equipment.kind();
    else if (groupByKey == kUsageCountKey || groupByKey == kDurationKey || groupByKey == kMileageKey)
        title = bandTitleForEquipment(groupByKey, equipment);
    else
        reportInvalidGroupByKey(groupByKey);
    if (!title || title->isEmpty())
        return platform::localized(QStringLiteral("Other Equipment"));
    return *title;
}

} // namespace EquipmentCollectionGrouping

void EquipmentCollectionSection::addEquipment(const platform::Ref<Equipment>& equipment)
{
    // Null refs and items already in the section are ignored, so re-adding an item during the same
    // pass has no effect.
    if (equipment && !m_equipmentItems.contains(equipment))
        m_equipmentItems << equipment;
}

// Recomputed from scratch on each call. Items whose type or colour is missing are counted as
// white. Colours keep their order of first appearance: items red, blue, red give [(red, 2), (blue,
// 1)] and a sum of 3, which always equals the item count.
void EquipmentCollectionSection::collectMetricsWithData(const TarvikData& data)
{
    m_statusText = TarvikDataStatus(data.athlete()).equipmentStatusMessageWithEquipment(m_equipmentItems, false, 2);
    m_colorInfo.clear();
    m_colorInfoSum = 0;
    for (const auto& equipment : std::as_const(m_equipmentItems)) {
        const auto type = equipment->activityType();
        platform::Color color = type ? type->color() : platform::Color();
        if (color.isNull())
            color = platform::Color::calibratedWhite(1.0, 1.0);
        auto found = std::find_if(m_colorInfo.begin(), m_colorInfo.end(),
                                  [&](const auto& entry) { return entry.first == color; });
        if (found == m_colorInfo.end())
            m_colorInfo.append({color, 1.0});
        else
            found->second += 1.0;
        ++m_colorInfoSum;
    }
}

// An empty key counts as no grouping, so every item then gets index −1.
EquipmentCollectionSectionIndex::EquipmentCollectionSectionIndex(std::optional<QString> groupByKey)
    : m_groupByKey(groupByKey && !groupByKey->isEmpty() ? std::move(groupByKey) : std::nullopt)
{
}

// Must run before each new pass; otherwise items are added to the previous pass's sections.
void EquipmentCollectionSectionIndex::reset()
{
    m_keys.clear();
    m_sections.clear();
}

qsizetype EquipmentCollectionSectionIndex::makeSectionIndexEntryForEquipment(const platform::Ref<Equipment>& equipment)
{
    if (!m_groupByKey || !equipment)
        return -1;
    const QVariant key = EquipmentCollectionGrouping::sectionKeyForEquipment(*m_groupByKey, *equipment);
    // Sorted items arrive section by section: the last key is the usual answer.
    qsizetype index = !m_keys.isEmpty() && m_keys.last() == key ? m_keys.size() - 1 : m_keys.indexOf(key);
    if (index < 0) {
        index = m_keys.size();
        m_keys << key;
    }
    // Keys and sections grow together, so this normally adds exactly one section for a new key.
    while (m_sections.size() <= index)
        m_sections.append(EquipmentCollectionSection());
    m_sections[index].addEquipment(equipment);
    return index;
}

// Call after every item has been entered, because each section's metrics cover only the items it
// holds at this point.
void EquipmentCollectionSectionIndex::collectSectionMetrics(const TarvikData& data)
{
    for (EquipmentCollectionSection& section : m_sections)
        section.collectMetricsWithData(data);
}

// No grouping, an index out of range or an empty section give an empty title.
QString EquipmentCollectionSectionIndex::sectionTitleForSection(qsizetype index) const
{
    if (!m_groupByKey || index < 0 || index >= m_sections.size() || m_sections[index].equipmentItems().isEmpty())
        return {};
    return EquipmentCollectionGrouping::sectionTitleForEquipment(*m_groupByKey, *m_sections[index].equipmentItems().first());
}
