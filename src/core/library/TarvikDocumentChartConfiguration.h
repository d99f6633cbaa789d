#pragma once

#include "src/core/library/PlainKeyedDecoding.h"
#include "src/core/library/TarvikDocumentChartConfigurationItem.h"

class Activity;
class TarvikActivityTypes;

// The series of one chart in display order, and the saved layouts of the charts built
// from them, which the chart manager keeps under layout ids (opaque here). The items
// change only through the to-many key "items", so that observers see insertions and
// removals. Main thread only.
class TarvikDocumentChartConfiguration : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentChartConfiguration>;
    using ItemRef = TarvikDocumentChartConfigurationItem::Ref;
    using ItemList = QList<ItemRef>;

    explicit TarvikDocumentChartConfiguration(ItemList items = {}, CodedDictionary layoutIndex = {});
    static Ref configurationWithItems(ItemList items, CodedDictionary layoutIndex = {});

    // Speed, pace, elevation, heart rate (with zones), cadence, power, swim pace, SWOLF;
    // new items on every call.
    static ItemList defaultConfigurationItemsForActivities();
    static Ref initDefaultForActivities();
    // The default items without pace, or without speed when the activity's type shows pace.
    static Ref initForActivity(const Activity* activity, const TarvikActivityTypes* activityTypes);

    const ItemList& items() const { return m_items; }
    void insertObjectInItemsAtIndex(const ItemRef& item, qsizetype index);
    void removeObjectFromItemsAtIndex(qsizetype index);

    // Saved chart layouts by layout id, filled and read by the chart manager.
    const CodedDictionary& layoutIndex() const { return m_layoutIndex; }
    CodedDictionary& layoutIndex() { return m_layoutIndex; }

    // The first item of the chart type; null when there is none.
    ItemRef configurationItemOfType(int chartType) const;
    ItemRef chartConfigurationItemForType(int chartType) const { return configurationItemOfType(chartType); }
    // Appends a new item with the chart type's default value type and answers it.
    ItemRef addChartConfigurationItemForType(int chartType, int kind, int displayType);
    void removeChartConfigurationItem(const ItemRef& item);

    // Copies of the items in order; a new layout index holding the same layouts.
    Ref copy() const;

    // Archive class "TarvikDocumentChartConfiguration", plain keyed coding. Older archives
    // get their bar split indexes moved to today's split values when read.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentChartConfiguration"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    ItemList m_items;
    CodedDictionary m_layoutIndex;
};
