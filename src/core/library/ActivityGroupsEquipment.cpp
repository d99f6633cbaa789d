// The equipment window's tree: items filed by activity type, mileage band, rating, tags,
// brand, use and usage count, and refiled when one of those properties changes. Items
// only count: the distance and duration sums of the nodes are the activities'.
#include "src/core/library/ActivityGroups.h"

#include "src/core/library/Equipment.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Localization.h"

#include <QHash>

using Groups = ActivityGroups;
using platform::ComparisonPredicate;
using platform::CompoundPredicate;
using platform::PredicateOperatorType;

namespace {

// Kilometres per mile, passed where the metric call passes 1.0.
constexpr double kMileLength = 1.609344;
// Equipment mileage bands are twenty times the activities' distance bands.
constexpr double kMileageScale = 20.0;
// The mileage root sorts as the activities' distance root, right after "All".
constexpr int kMileageRootSortType = ActivityGroupTypeDistance;

// kind is the root that a change of the property refiles; mask is the visibility bit that root
// needs.
struct GroupedKey {
    ActivityGroupType kind;
    qint32 mask; // 0: always visible
};

// The properties updateEquipment refiles; any other key is ignored. usageCount and retired both
// map to the usage root, which holds the in-use nodes and the usage-count bands.
const QHash<QString, GroupedKey>& equipmentGroupedKeys()
{
    static const QHash<QString, GroupedKey> keys{
        {QStringLiteral("activityTypeId"), {ActivityGroupTypeAll, 0}},
        {QStringLiteral("distance"), {ActivityGroupTypeMileage, EquipmentGroupRootNodeMileage}},
        {QStringLiteral("rating"), {ActivityGroupTypeRating, EquipmentGroupRootNodeRating}},
        {QStringLiteral("tags"), {ActivityGroupTypeTag, EquipmentGroupRootNodeTag}},
        {QStringLiteral("brand"), {ActivityGroupTypeBrand, EquipmentGroupRootNodeBrand}},
        {QStringLiteral("usageCount"), {ActivityGroupTypeUsage, EquipmentGroupRootNodeUsage}},
        {QStringLiteral("retired"), {ActivityGroupTypeUsage, EquipmentGroupRootNodeUsage}},
    };
    return keys;
}

platform::PredicateRef comparing(const QString& keyPath, PredicateOperatorType type, const QVariant& value)
{
    return ComparisonPredicate::withKeyPath(keyPath, type, value);
}

std::optional<double> optionalNumber(const QVariant& value)
{
    return value.isValid() ? std::optional(value.toDouble()) : std::nullopt;
}

} // namespace

// ---- filing ----

void Groups::addEquipment(const Equipment* item)
{
    // m_filedEquipment maps an item's address to a weak reference; a live entry means the item is
    // already counted and a second add would count it twice, while an expired entry at a reused
    // address is replaced.
    if (item) {
        const auto filed = m_filedEquipment.constFind(item);
        if (filed != m_filedEquipment.constEnd() && !filed->expired())
            return;
        m_filedEquipment.insert(item, item->weak_from_this());
    }
    // A null item is not recorded but still reaches internalObserveEquipment, which then only
    // calls observeEquipment with it.
    m_observationMode = ObservationAdd;
    internalObserveEquipment(item);
}

void Groups::removeEquipment(const Equipment* item)
{
    // An item never filed is not unfiled; one whose entry has expired only loses the entry, since
    // there is no live item whose values could be read.
    if (item) {
        const auto filed = m_filedEquipment.constFind(item);
        if (filed == m_filedEquipment.constEnd())
            return;
        const bool alive = !filed->expired();
        m_filedEquipment.erase(filed);
        if (!alive)
            return;
    }
    // Unfiling runs in remove mode, the mode goes back to add for later calls, and nodes left
    // unused are pruned.
    m_observationMode = ObservationRemove;
    internalObserveEquipment(item);
    m_observationMode = ObservationAdd;
    m_groups->removeUnusedNodes();
}

void Groups::makeGroupsForEquipment(const QList<platform::Ref<Equipment>>& items)
{
    // With no items, a single null add still calls observeEquipment.
    if (items.isEmpty()) {
        addEquipment(nullptr);
        return;
    }
    for (const platform::Ref<Equipment>& item : items)
        addEquipment(item.get());
}

void Groups::resetGroupsWithEquipment(const QList<platform::Ref<Equipment>>& items)
{
    clear();
    makeGroupsForEquipment(items);
}

void Groups::internalObserveEquipment(const Equipment* item)
{
    // observeEquipment is called for every item; the other kinds are filed only when their root is
    // visible. Missing values become empty or zero, which the distance, brand and usage-count
    // observers skip.
    observeEquipment(item);
    if (!item)
        return;
    observeObjectActivityTypeId(item, item->activityTypeId().value_or(QString()), ActivityGroupTypeAll);
    if (isRootNodeVisible(EquipmentGroupRootNodeMileage))
        observeEquipmentDistance(*item, item->distance().value_or(0.0));
    if (isRootNodeVisible(EquipmentGroupRootNodeRating))
        observeObjectRating(item, item->rating());
    if (isRootNodeVisible(EquipmentGroupRootNodeTag))
        observeObjectTags(item, item->tags().value_or(QStringList()));
    if (isRootNodeVisible(EquipmentGroupRootNodeBrand))
        observeObjectBrand(item, item->brand().value_or(QString()));
    if (isRootNodeVisible(EquipmentGroupRootNodeUsage)) {
        observeEquipmentRetired(*item, item->isRetired());
        observeEquipmentUsageCount(*item, item->usageCount().value_or(0));
    }
}

Groups::NodeRef Groups::observeEquipment(const Equipment* item)
{
    return observeObject(item, ActivityGroupTypeAll, ActivityGroupTypeAll, QStringLiteral("all"),
                         platform::localized(QStringLiteral("GRP:All")));
}

void Groups::observeEquipmentDistance(const Equipment& item, double distance)
{
    // Also rejects NaN, since every comparison with NaN is false.
    if (!(distance > 0.0))
        return;
    // Both units pass kMileageScale, so bands are twenty times the activities' distance bands;
    // miles pass kMileLength as the unit length.
    if (m_metricUnitsForDistance)
        observeObjectDistance(&item, distance, ActivityGroupTypeMileage, kMileageRootSortType, 1.0, kMileageScale,
                              QStringLiteral("GRP:%ld - %ld km"), QStringLiteral("KM"));
    else
        observeObjectDistance(&item, distance, ActivityGroupTypeMileage, kMileageRootSortType, kMileLength,
                              kMileageScale, QStringLiteral("GRP:%ld - %ld mi."), QStringLiteral("MI"));
}

void Groups::observeObjectBrand(const platform::Object* object, const QString& brand)
{
    if (brand.isEmpty())
        return;
    // The brand is both the node's value and its title, with sort key 0; its predicate, brand
    // equal to that string, is set on the first add only.
    const NodeRef node = observeObjectForType(ActivityGroupTypeBrand, brand, brand, 0, object);
    if (node && m_observationMode == ObservationAdd && !node->predicate())
        node->setPredicate(comparing(QStringLiteral("brand"), PredicateOperatorType::EqualTo, brand));
}

void Groups::observeEquipmentRetired(const Equipment& item, bool retired)
{
    // In Use sorts at 0 and Not in Use at 1 under the usage root.
    const NodeRef node = observeObjectForType(
        ActivityGroupTypeUsage, retired ? QStringLiteral("notinuse") : QStringLiteral("inuse"),
        platform::localized(retired ? QStringLiteral("GRP:Not in Use") : QStringLiteral("GRP:In Use")),
        retired ? 1 : 0, &item);
    if (node && m_observationMode == ObservationAdd && !node->predicate())
        node->setPredicate(comparing(QStringLiteral("retired"),
                                     retired ? PredicateOperatorType::EqualTo : PredicateOperatorType::NotEqualTo,
                                     true));
}

void Groups::observeEquipmentUsageCount(const Equipment& item, qint64 usageCount)
{
    if (usageCount < 1)
        return;
    long lower = 0;
    long upper = 0;
    // TarvikUsageCountGroupBand fills the band around the count; an upper of -1 marks an open
    // band.
    TarvikUsageCountGroupBand(long(usageCount), &lower, &upper);
    const bool open = upper == -1;
    // An open band starting at L reads as more than L − 1 times, the same set as at least L.
    const QString title = open ? platform::localizedFormat(QStringLiteral("GRP:> %ld times"), lower - 1)
                               : platform::localizedFormat(QStringLiteral("GRP:%ld - %ld times"), lower, upper);
    const NodeRef node =
        observeObjectForType(ActivityGroupTypeUsage, platform::stringWithFormat(QStringLiteral("%ld-%ld"), lower, upper),
                             title, qint64(lower) + 10, &item);
    if (!node || m_observationMode != ObservationAdd || node->predicate())
        return;
    const QString keyPath = QStringLiteral("usageCount");
    // The predicate is usageCount ≥ lower, plus usageCount ≤ upper for a closed band.
    QList<platform::PredicateRef> bounds{comparing(keyPath, PredicateOperatorType::GreaterThanOrEqualTo, qint64(lower))};
    if (!open)
        bounds.append(comparing(keyPath, PredicateOperatorType::LessThanOrEqualTo, qint64(upper)));
    node->setPredicate(CompoundPredicate::andPredicate(bounds));
}

// ---- refiling ----

void Groups::updateEquipment(const Equipment& item, const QString& key, const QVariant& oldValue, const QVariant&)
{
    const auto grouped = equipmentGroupedKeys().constFind(key);
    // An item not filed yet is filed whole when the store makes its groups.
    if (grouped == equipmentGroupedKeys().constEnd() || !m_filedEquipment.contains(&item))
        return;
    // The root of the kind as it was: it is pruned after the move.
    const NodeRef root = m_groups->findNodeOfType(grouped->kind);
    // A hidden root is not refiled but is still pruned; otherwise the item is removed under the
    // old value in remove mode, then filed under its current values in add mode, which leaves the
    // mode at add.
    if (grouped->mask == 0 || isRootNodeVisible(grouped->mask)) {
        m_observationMode = ObservationRemove;
        refileEquipmentKind(item, key, oldValue);
        m_observationMode = ObservationAdd;
        refileEquipmentKind(item, key, QVariant());
    }
    // Pruning is limited to the root of the changed kind.
    if (root)
        root->removeUnusedNodes();
}

// Files the item for the kind of `key` in the current mode: with the old value while
// removing, with its current values while adding.
void Groups::refileEquipmentKind(const Equipment& item, const QString& key, const QVariant& oldValue)
{
    // While adding, oldValue is ignored and updateEquipment passes an empty one; an old value that
    // does not convert reads as 0 or empty, which the distance, usage-count and brand observers
    // skip.
    const bool removing = m_observationMode == ObservationRemove;
    if (key == QLatin1String("activityTypeId"))
        observeObjectActivityTypeId(&item, removing ? oldValue.toString() : item.activityTypeId().value_or(QString()),
                                    ActivityGroupTypeAll);
    else if (key == QLatin1String("distance"))
        observeEquipmentDistance(item, removing ? oldValue.toDouble() : item.distance().value_or(0.0));
    else if (key == QLatin1String("rating"))
        observeObjectRating(&item, removing ? optionalNumber(oldValue) : item.rating());
    else if (key == QLatin1String("tags"))
        observeObjectTags(&item, removing ? oldValue.toStringList() : item.tags().value_or(QStringList()));
    else if (key == QLatin1String("brand"))
        observeObjectBrand(&item, removing ? oldValue.toString() : item.brand().value_or(QString()));
    else if (key == QLatin1String("usageCount"))
        observeEquipmentUsageCount(item, removing ? oldValue.toLongLong() : item.usageCount().value_or(0));
    else if (key == QLatin1String("retired"))
        observeEquipmentRetired(item, removing ? oldValue.toBool() : item.isRetired());
}
