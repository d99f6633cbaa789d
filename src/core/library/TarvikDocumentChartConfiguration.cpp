/*
 * Holds a chart window's curve items and its saved layout index, and builds the default item sets
 * for activities. Edits made here go through insertObjectInItemsAtIndex and
 * removeObjectFromItemsAtIndex, which wrap each change in will/did notifications on the "items"
 * key. Encoding writes the items, the layout index and two version flags. Decoding reads them back
 * and renumbers each item's bar split index when a flag is missing. registerCoding also registers
 * the item class, which decode needs to read the items array.
 */
#include "src/core/library/TarvikDocumentChartConfiguration.h"

#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"

#include "framework/common/ChartTypes.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

using platform::CodedValue;
using Configuration = TarvikDocumentChartConfiguration;
using Item = TarvikDocumentChartConfigurationItem;

namespace {

const QString kItemsKey = QStringLiteral("items");
const QString kChartLayoutIndexKey = QStringLiteral("layoutIndex");
// Written YES on every save; an archive without one has the split indexes of before.
const QString kBarSplitIndex400Flag = QStringLiteral("updated_400_barSplitIndex");
const QString kBarSplitIndex440Flag = QStringLiteral("updated_440_barSplitIndex");

// Version 4.0 added a split value after the first; 4.4 two lap splits before whole laps.
qint64 barSplitIndexBefore400(qint64 index)
{
    return index == 1 ? 2 : index > 1 ? index + 2 : index;
}

// Only 13 moves, to 15; every other index is kept.
qint64 barSplitIndexBefore440(qint64 index)
{
    return index == 13 ? 15 : index;
}

} // namespace

// Only items is published, and read-only; the layout index has no key.
const platform::KeyTable& Configuration::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Configuration>(&Object::staticKeyTable())
            .readOnly(QStringLiteral("items"), &Configuration::items)
            .build();
    return table;
}

Configuration::TarvikDocumentChartConfiguration(ItemList items, CodedDictionary layoutIndex)
    : m_items(std::move(items)), m_layoutIndex(std::move(layoutIndex))
{
}

Configuration::Ref Configuration::configurationWithItems(ItemList items, CodedDictionary layoutIndex)
{
    return std::make_shared<Configuration>(std::move(items), std::move(layoutIndex));
}

// Order matters: initForActivity removes entry 0 (speed) or entry 1 (pace) by position. The first
// three items pass 0.25 and heart rate passes true as a fifth argument; the others omit it.
Configuration::ItemList Configuration::defaultConfigurationItemsForActivities()
{
    const int average = PVChartValueTypeAverage;
    const int line = PVChartDisplayTypeLine;
    const int bar = PVChartDisplayTypeBar;
    return {
        Item::itemWithChartType(PVChartTypeSpeed, TarvikChartItemKindDefault, average, line, 0.25),
        Item::itemWithChartType(PVChartTypePace, TarvikChartItemKindDefault, average, line, 0.25),
        Item::itemWithChartType(PVChartTypeElevation, TarvikChartItemKindDefault, average, line, 0.25),
        Item::itemWithChartType(PVChartTypeHeartRate, TarvikChartItemKindDefault, average, line, true),
        Item::itemWithChartType(PVChartTypeCadence, TarvikChartItemKindDefault, average, line),
        Item::itemWithChartType(PVChartTypePower, TarvikChartItemKindDefault, average, line),
        Item::itemWithChartType(PVChartTypeSwimPace, TarvikChartItemKindSwim, average, bar),
        Item::itemWithChartType(PVChartTypeSWOLF, TarvikChartItemKindSwim, average, bar),
    };
}

Configuration::Ref Configuration::initDefaultForActivities()
{
    return configurationWithItems(defaultConfigurationItemsForActivities());
}

Configuration::Ref Configuration::initForActivity(const Activity* activity, const TarvikActivityTypes* activityTypes)
{
    ItemList items = defaultConfigurationItemsForActivities();
    // A null activity gives an empty type id, and a null activityTypes counts as not using pace.
    // In either case pace (index 1) is removed and speed is kept.
    const QString typeId = activity ? activity->activityTypeId().value_or(QString()) : QString();
    const bool usesPace = activityTypes && activityTypes->usesPaceForActivityType(typeId);
    // Speed comes first, pace second.
    items.removeAt(usesPace ? 0 : 1);
    return configurationWithItems(std::move(items));
}

void Configuration::insertObjectInItemsAtIndex(const ItemRef& item, qsizetype index)
{
    // QList::insert needs 0 ≤ index ≤ size. Observers are told before and after the list changes,
    // with the affected index.
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Insertion, at, kItemsKey);
    m_items.insert(index, item);
    didChange(platform::ChangeKind::Insertion, at, kItemsKey);
}

void Configuration::removeObjectFromItemsAtIndex(qsizetype index)
{
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Removal, at, kItemsKey);
    m_items.removeAt(index);
    didChange(platform::ChangeKind::Removal, at, kItemsKey);
}

// Linear scan that returns the first item of that chart type, or nullptr when none matches.
Configuration::ItemRef Configuration::configurationItemOfType(int chartType) const
{
    for (const ItemRef& item : m_items)
        if (item->chartType() == chartType)
            return item;
    return nullptr;
}

Configuration::ItemRef Configuration::addChartConfigurationItemForType(int chartType, int kind, int displayType)
{
    // The value type is the item class's default for the chart type. The item is appended through
    // insertObjectInItemsAtIndex so that the insertion is observed.
    ItemRef item = Item::itemWithChartType(chartType, kind, Item::defaultChartValueTypeForChartType(chartType),
                                           displayType);
    insertObjectInItemsAtIndex(item, m_items.size());
    return item;
}

void Configuration::removeChartConfigurationItem(const ItemRef& item)
{
    // Does nothing when the item is not in the list, and removes only the first equal entry.
    const qsizetype index = m_items.indexOf(item);
    if (index >= 0)
        removeObjectFromItemsAtIndex(index);
}

Configuration::Ref Configuration::copy() const
{
    ItemList items;
    items.reserve(m_items.size());
    // Each entry is replaced by item->copy() rather than shared with this configuration.
    for (const ItemRef& item : m_items)
        items.append(item->copy());
    return configurationWithItems(std::move(items), m_layoutIndex);
}

void Configuration::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The item class is registered first, inside the same once, so decode can resolve the
        // class of the items array.
        Item::registerCoding();
        platform::registerCodingClass<Configuration>(QStringLiteral("TarvikDocumentChartConfiguration"),
                                                     platform::ArchiveClass::Object, &Configuration::decode);
    });
}

void Configuration::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    QList<CodedValue> items;
    for (const ItemRef& item : m_items)
        items.append(CodedValue(item));
    coder.encodeObject(CodedValue::array(std::move(items), true), kItemsKey);
    coder.encodeObject(plaincoding::codedDictionary(m_layoutIndex), kChartLayoutIndexKey);
    // Both flags are always true, so reading a saved configuration back never renumbers indexes
    // that are already current.
    coder.encodeBool(true, kBarSplitIndex400Flag);
    coder.encodeBool(true, kBarSplitIndex440Flag);
}

Configuration::Ref Configuration::decode(platform::KeyedUnarchiver& coder)
{
    using namespace plaincoding;
    ItemList items = decodeArrayOf<Item>(coder, QStringLiteral("TarvikDocumentChartConfigurationItem"), kItemsKey)
                         .value_or(ItemList());
    CodedDictionary layoutIndex = decodeDictionary(coder, QString(), kChartLayoutIndexKey).value_or(CodedDictionary());
    // A flag not read as true marks the older numbering.
    const bool before400 = !decodeBool(coder, kBarSplitIndex400Flag);
    const bool before440 = !decodeBool(coder, kBarSplitIndex440Flag);
    // The 4.0 step runs before the 4.4 step, because the 4.4 step expects 4.0 numbering. From an
    // archive with neither flag, 11 becomes 13 and then 15, while 12 becomes 14 and stays there.
    for (const ItemRef& item : std::as_const(items)) {
        qint64 index = item->barSplitIndex();
        if (before400)
            index = barSplitIndexBefore400(index);
        if (before440)
            index = barSplitIndexBefore440(index);
        item->setBarSplitIndex(index);
    }
    return configurationWithItems(std::move(items), std::move(layoutIndex));
}
