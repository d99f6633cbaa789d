#pragma once

#include <QMetaType>
#include <QVariant>
#include <optional>

namespace platform {

// The values a controller's selection answers in place of a model value: the selected
// objects differ, nothing is selected, or the selected objects lack the key.
enum class SelectionMarkerKind { MultipleValues, NoSelection, NotApplicable };

struct SelectionMarker {
    SelectionMarkerKind kind;
    bool operator==(const SelectionMarker&) const = default;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::SelectionMarker)

namespace platform {

inline const QVariant MultipleValuesMarker = QVariant::fromValue(SelectionMarker{SelectionMarkerKind::MultipleValues});
inline const QVariant NoSelectionMarker = QVariant::fromValue(SelectionMarker{SelectionMarkerKind::NoSelection});
inline const QVariant NotApplicableMarker = QVariant::fromValue(SelectionMarker{SelectionMarkerKind::NotApplicable});

// The marker a value is, if it is one.
inline std::optional<SelectionMarkerKind> selectionMarkerKind(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<SelectionMarker>())
        return std::nullopt;
    return value.value<SelectionMarker>().kind;
}
inline bool isSelectionMarker(const QVariant& value) { return selectionMarkerKind(value).has_value(); }

} // namespace platform
