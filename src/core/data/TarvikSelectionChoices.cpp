/*
 * Builds auto-completion lists from the attached data by reading one key on every activity or
 * equipment item. safeValue reads the key only when the object has it. addObjectValue keeps only
 * non-empty strings, or the non-empty string members of a list, and the set drops duplicates.
 * localeSorted turns that set into an ascending list by localized comparison. Nothing is stored
 * between calls, and without data, or without an equipment store, every list is empty.
 */
#include "src/core/data/TarvikSelectionChoices.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikEquipment.h"

#include "platform/core/SortDescriptor.h"

#include <algorithm>

namespace {

// A missing key yields an invalid QVariant, whose type is neither a string nor a list, so
// addObjectValue ignores it.
QVariant safeValue(const platform::Object& object, const QString& key)
{
    return object.hasKey(key) ? object.valueForKey(key) : QVariant();
}

QStringList localeSorted(const QSet<QString>& values)
{
    QStringList sorted(values.begin(), values.end());
    // std::sort needs a strict "less than", so only OrderedAscending counts as less; equal texts
    // cannot occur because the input is a set.
    const platform::SortDescriptor order(QString(), true, platform::SortDescriptor::Comparison::LocalizedCompare);
    std::sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
        return order.compareValues(a, b) == platform::OrderedAscending;
    });
    return sorted;
}

} // namespace

void TarvikSelectionChoices::addObjectValue(const QVariant& value, QSet<QString>& set)
{
    // The meta type must be exactly QString: numbers or byte arrays that could convert to text are
    // skipped, and so is an empty string.
    if (value.metaType() == QMetaType::fromType<QString>()) {
        if (const QString text = value.toString(); !text.isEmpty())
            set.insert(text);
        return;
    }
    // A QStringList and a QVariantList both go through toList; only non-empty QString members are
    // added, and nested lists or other types are ignored.
    if (value.metaType() == QMetaType::fromType<QStringList>() || value.metaType() == QMetaType::fromType<QVariantList>())
        for (const QVariant& member : value.toList())
            if (member.metaType() == QMetaType::fromType<QString>() && !member.toString().isEmpty())
                set.insert(member.toString());
}

QSet<QString> TarvikSelectionChoices::collectActivityValuesForKey(const QString& key) const
{
    QSet<QString> values;
    // A null data pointer gives an empty set rather than failing.
    if (m_data)
        for (const auto& activity : m_data->activities())
            addObjectValue(safeValue(*activity, key), values);
    return values;
}

QSet<QString> TarvikSelectionChoices::collectEquipmentValuesForKey(const QString& key) const
{
    QSet<QString> values;
    // Equipment needs both the data and its equipment store; if either is missing, the set is
    // empty.
    if (m_data && m_data->equipmentStore())
        for (const auto& item : m_data->equipmentStore()->items())
            addObjectValue(safeValue(*item, key), values);
    return values;
}

// Each call collects again from the current activities, so the list reflects edits made since the
// last call.
QStringList TarvikSelectionChoices::sortedSelectionChoicesForActivityKey(const QString& key) const
{
    return localeSorted(collectActivityValuesForKey(key));
}

QStringList TarvikSelectionChoices::sortedSelectionChoicesForEquipmentKey(const QString& key) const
{
    return localeSorted(collectEquipmentValuesForKey(key));
}
