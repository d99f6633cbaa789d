#pragma once

#include "platform/core/SortDescriptor.h"
#include "platform/graphics/Color.h"
#include "src/views/ActivityCollectionBaseViewController.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

class Equipment;
class TarvikData;

// How the equipment tile grid groups and orders its tiles.
namespace EquipmentCollectionGrouping {
inline const QString kActivityTypeKey = QStringLiteral("localizedActivityType");
inline const QString kUsageCountKey = QStringLiteral("usageCountGroup");
inline const QString kBrandKey = QStringLiteral("brand");
inline const QString kKindKey = QStringLiteral("kind");
inline const QString kDurationKey = QStringLiteral("durationGroup");
inline const QString kMileageKey = QStringLiteral("distanceGroup");

QList<ActivityCollectionDescriptor> groupByDescriptorInfo();
QList<ActivityCollectionDescriptor> sortDescriptorInfo();
// The group key first (brand and kind with missing values last in either direction), then the
// sort key unless it is the group key.
QList<platform::SortDescriptorRef> buildSortDescriptors(const std::optional<QString>& groupByKey, bool groupAscending,
                                                        const QString& sortKey, bool sortAscending);
// Whether a change of the item's key path can move it into another section.
bool valueChangeRequiresFullUpdate(const std::optional<QString>& groupByKey, const QString& keyPath);
// The value an item is grouped by; the empty text for a missing value.
QVariant sectionKeyForEquipment(const QString& groupByKey, const Equipment& equipment);
// The header of the section that starts with the item; "Other Equipment" for a missing value.
QString sectionTitleForEquipment(const QString& groupByKey, const Equipment& equipment);
} // namespace EquipmentCollectionGrouping

// One section of grouped tiles: its items in arranged order, their status text and the
// number of items per activity-type colour for the header's pie.
class EquipmentCollectionSection {
public:
    const QList<platform::Ref<Equipment>>& equipmentItems() const { return m_equipmentItems; }
    void addEquipment(const platform::Ref<Equipment>& equipment);
    void collectMetricsWithData(const TarvikData& data);
    const QString& statusText() const { return m_statusText; }
    const QList<std::pair<platform::Color, double>>& colorInfo() const { return m_colorInfo; }
    qint64 colorInfoSum() const { return m_colorInfoSum; }

private:
    QList<platform::Ref<Equipment>> m_equipmentItems;
    QString m_statusText;
    QList<std::pair<platform::Color, double>> m_colorInfo;
    qint64 m_colorInfoSum = 0;
};

// The sections of one layout pass over the arranged items, in order of first appearance.
class EquipmentCollectionSectionIndex {
public:
    explicit EquipmentCollectionSectionIndex(std::optional<QString> groupByKey = std::nullopt);

    const std::optional<QString>& groupByKey() const { return m_groupByKey; }
    void reset();
    // The item's section index, or -1 without grouping.
    qsizetype makeSectionIndexEntryForEquipment(const platform::Ref<Equipment>& equipment);
    void collectSectionMetrics(const TarvikData& data);
    QString sectionTitleForSection(qsizetype index) const;
    const QList<EquipmentCollectionSection>& sections() const { return m_sections; }

private:
    std::optional<QString> m_groupByKey;
    QList<QVariant> m_keys;
    QList<EquipmentCollectionSection> m_sections;
};
