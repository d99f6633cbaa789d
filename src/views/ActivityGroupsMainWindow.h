#pragma once

#include <QString>

// What the sidebar asks of the windows that hold it: the change actions they receive the
// selected group nodes with (a list of nodes, after the selection delay), and the action
// the main window opens the custom group editor with (sent up the responder chain with
// the sidebar as sender; the sidebar's first selected custom group is the one to edit).
namespace ActivityGroupsMainWindow {
inline const QString kActivityGroupSelectionChanged = QStringLiteral("activityGroupSelectionChanged:");
inline const QString kEquipmentGroupSelectionChanged = QStringLiteral("equipmentGroupSelectionChanged:");
inline const QString kEditCustomActivityGroup = QStringLiteral("editCustomActivityGroup:");
} // namespace ActivityGroupsMainWindow
