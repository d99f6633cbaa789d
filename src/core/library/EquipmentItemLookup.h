#pragma once

#include <QString>
#include <optional>

// What the activity grouping tree reads of an equipment item.
struct EquipmentItemSummary {
    QString name;
    bool retired = false;
};

// The equipment store as the activity grouping tree sees it (names and retired flags by id).
class EquipmentItemLookup {
public:
    virtual ~EquipmentItemLookup() = default;
    // Nothing for an id that the store does not know.
    virtual std::optional<EquipmentItemSummary> findEquipmentWithId(const QString& equipmentId) const = 0;
};
