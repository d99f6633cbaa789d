#pragma once

#include "framework/controls/QZViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Object.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Validation.h"
#include "platform/ui/TreeController.h"
#include "src/core/library/ActivityGroupNode.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

class ActivityGroups;
class TarvikData;

// Pasteboard type of dragged custom groups: their values and the document they came from.
inline const QString kActivityGroupsDragDropPboardType = QStringLiteral("TarvikActivityGroupsDragDropPboardType");

// The source-list sidebar of the main, summary and equipment windows: shows a grouping tree
// through a tree controller, turns the selected nodes into the one compound filter of the
// window and reports selection changes to it (delayed), keeps collapsed headings in a store
// owned by the document preferences, and shows per-node badges. Main thread only.
class ActivityGroupsViewController : public QZVisualEffectViewController,
                                     public platform::OutlineViewDelegate,
                                     public platform::TableViewDataSource,
                                     public platform::MenuItemValidation {
public:
    using NodeList = ActivityGroupNode::NodeList;
    using NodeRef = ActivityGroupNode::Ref;

    // `collapsedStateStore` belongs to the document preferences and outlives the sidebar.
    ActivityGroupsViewController(TarvikData* data, QStringList* collapsedStateStore, bool shouldManageGroupsOptions,
                                 bool listenToEditingTrackData);
    ~ActivityGroupsViewController() override;

    TarvikData* tarvikData() const { return m_data; }
    QStringList* collapsedStateStore() const { return m_collapsedStateStore; }
    const std::shared_ptr<platform::TreeController>& treeController() const { return m_treeController; }

    bool equipmentMode() const { return m_equipmentMode; }
    void setEquipmentMode(bool on);
    bool showsBadges() const { return m_showsBadges; }
    void setShowsBadges(bool on) { m_showsBadges = on; }
    bool usesVisualEffectsBackground() const { return m_usesVisualEffectsBackground; }
    void setUsesVisualEffectsBackground(bool on) { m_usesVisualEffectsBackground = on; }
    bool wantsVisualEffectsBackground() const override { return m_usesVisualEffectsBackground; }

    // The shown tree: the document's activity groups, or its equipment groups.
    ActivityGroups* activityGroups() const;
    // Takes the headings of the shown tree again (after a rebuild); an empty selection is
    // restored on the next turn of the event loop.
    void reloadGroups();

    // ---- selection ----
    NodeList currentActivityGroups(bool includingRegionGroups, bool allGroup) const;
    NodeList currentActivityGroups() const { return currentActivityGroups(true, true); }
    NodeList currentActivityTypeGroups() const;
    platform::PredicateRef currentCompoundPredicate() const;
    platform::PredicateRef currentCompoundActivityTypePredicate() const;
    NodeRef currentFirstCustomActivityGroup() const;
    const QStringList& currentSelectedNodeValues() const { return m_currentSelectedNodeValues; }
    void setCurrentSelectedNodeValues(const QStringList& values) { m_currentSelectedNodeValues = values; }

    void selectFirstLeafNode();
    std::optional<platform::IndexPath> indexPathOfGroup(const ActivityGroupNode* node) const;
    QList<platform::IndexPath> indexPathsOfNodes(const NodeList& nodes) const;
    // Depth first over the shown tree, in order.
    QList<platform::IndexPath> indexPathsOfNodes(const QSet<const ActivityGroupNode*>& nodes) const;
    void selectGroup(const ActivityGroupNode* node);
    // The tree follows the groups' structure only when it reloads: a group just added is
    // shown first, then selected.
    void selectCustomGroupNode(const ActivityGroupNode* node)
    {
        reloadGroups();
        selectGroup(node);
    }
    void selectLastImported();
    QSet<QString> selectedNodesIds() const;
    void selectNodesWithIds(const QSet<QString>& values);
    void selectRegionGroups(const QSet<QString>& countryValues, const QSet<QString>& divisionValues,
                            const QSet<QString>& cityValues, bool keepOtherSelections);
    // Reports a changed selection (delayed) unless it equals the stored one; an empty
    // selection is restored on the next turn.
    void validateSelectionAndSendChangeMessage();
    void restoreSelection();

    // ---- headings ----
    bool isHeading(const ActivityGroupNode* node) const;
    bool shouldSelect(const ActivityGroupNode* node) const { return node && !isHeading(node); }
    bool shouldCollapse(const ActivityGroupNode* node) const;
    // Whether the row shows a disclosure triangle (not the activities or equipment heading
    // while it has nodes).
    bool shouldShowOutlineCell(const ActivityGroupNode* node) const;
    // Headings not in the store are expanded; `isExpanded`/`expand` act on the shown table.
    void expandRootNodes();
    bool isHeadingExpanded(const ActivityGroupNode* heading) const;
    void itemDidCollapse(const ActivityGroupNode* node);
    void itemDidExpand(const ActivityGroupNode* node);
    void collapseHeading(const ActivityGroupNode* heading);

    // ---- options and badges ----
    QStringList badgesForGroupNode(const ActivityGroupNode* node) const;
    // Copies the unit and hidden-heading options into the shown tree; rebuilds it when they changed.
    void updateActivityGroupsOptions();
    // Bumped whenever the badges need drawing again (unit or badge option changes).
    int badgeGeneration() const { return m_badgeGeneration; }

    // ---- sidebar size and context menu ----
    void setTableViewRowSizeStyle(platform::TableView::RowSizeStyle style);
    // Rows of the stored size: medium for a large sidebar, small otherwise.
    void updateSidebarSize();
    // Menu actions: store the size in the application preferences.
    void setUseSmallSidebarSize();
    void setUseLargeSidebarSize();
    // Ticks the item of the stored size; every item is enabled.
    bool validateMenuItem(platform::MenuItem& item) override;
    // The table's context menu, installed by makeEditable.
    const std::shared_ptr<platform::Menu>& outlineMenu() const { return m_outlineMenu; }

    // ---- track editing ----
    void setTreeViewDisabled(bool disabled);
    bool isTreeViewDisabled() const { return m_treeViewDisabled; }

    // ---- the shown table ----
    // The sidebar table (one column "ActivityGroups"); made with the view.
    platform::OutlineView* outline() const { return m_outline.data(); }
    // The group node a table item stands for.
    static NodeRef nodeOfItem(const QVariant& item);
    // The default image of a kind; null when its image is missing.
    platform::Image defaultImageForGroupType(ActivityGroupType type) const;
    platform::Image imageForActivityGroup(const ActivityGroupNode* node, const platform::Color& tint) const;
    platform::Image reliefImageForActivityGroup(const ActivityGroupNode* node) const;
    // The cover laid over the sidebar while a track is edited; null otherwise.
    platform::View* coverView() const { return m_coverView.data(); }

    void willDisplayCellForItem(platform::OutlineView&, platform::Cell& cell, platform::TableColumn*, const QVariant& item) override;
    bool isGroupItem(platform::OutlineView&, const QVariant& item) override;
    bool shouldShowOutlineCellForItem(platform::OutlineView&, const QVariant& item) override;
    bool shouldSelectItem(platform::OutlineView&, const QVariant& item) override;
    bool shouldCollapseItem(platform::OutlineView&, const QVariant& item) override;
    void itemDidExpand(platform::OutlineView&, const QVariant& item) override;
    void itemDidCollapse(platform::OutlineView&, const QVariant& item) override;

    // ---- drag and drop of custom groups ----
    // Allows dragging custom groups and double clicks that edit them.
    void makeEditable();
    // Sends the edit action up the responder chain when a custom group is selected.
    void outlineViewDoubleClicked();
    bool respondsToAction(const QString& action) const override;
    bool performAction(const QString& action, const platform::ActionArgument& argument) override;
    bool treeItemsAreValidForDragging(const NodeList& nodes) const;
    // The values of the dragged nodes and this document's identity; empty when refused.
    QByteArray draggedDataFromItems(const NodeList& nodes) const;
    // The custom groups of this document named by the data; nothing for data of another
    // document or process, unknown values or any other shape.
    NodeList nodesFromDragData(const QByteArray& data) const;
    bool validateDrop(const QByteArray& data, const ActivityGroupNode* target) const;
    bool acceptDrop(const QByteArray& data, const NodeRef& target, qsizetype childIndex);
    // Drops on the table: onto a row's group, or between rows after the group above.
    unsigned validateDrop(platform::TableView&, platform::DraggingInfo& info, int row, platform::TableViewDropOperation operation) override;
    bool acceptDrop(platform::TableView&, platform::DraggingInfo& info, int row, platform::TableViewDropOperation operation) override;
    // Rows dragged out of the table: only custom groups, written as draggedDataFromItems.
    bool writeRowsWithIndexes(platform::TableView&, const platform::IndexSet& rows, platform::Pasteboard& pasteboard) override;
    // This document's identity in drag data; unique per document and process.
    QString documentIdentity() const;

protected:
    void loadView() override;

private:
    NodeList headings() const;
    void loadImages();
    // Expands the shown headings that the store does not name.
    void expandOutlineHeadings();
    // The drop target of a table position: the group and the child index (-1: onto it).
    std::pair<NodeRef, qsizetype> dropTarget(int row, platform::TableViewDropOperation operation) const;
    NodeList selectedGroupNodes() const;
    void selectIndexPaths(const QList<platform::IndexPath>& paths);
    void observePreferences();
    // Rebuilds the shown tree after the document data refiled an activity: at once for an
    // edited value, on the next turn for activities added or removed.
    void followActivityChanges();
    void scheduleReloadGroups();
    void redrawBadges();
    void preferenceChanged(const QString& key);

    TarvikData* m_data;
    QStringList* m_collapsedStateStore;
    std::shared_ptr<platform::TreeController> m_treeController;
    QStringList m_currentSelectedNodeValues;
    QSet<QString> m_expandedHeadings; // values of headings shown expanded
    bool m_showsBadges = true;
    bool m_customNodeDraggingEnabled = false;
    bool m_equipmentMode = false;
    bool m_usesVisualEffectsBackground = true;
    bool m_managesGroupsOptions;
    bool m_listeningToEditingTrackData;
    bool m_treeViewDisabled = false;
    int m_badgeGeneration = 0;
    std::vector<platform::KeyValueObservation> m_observations;
    quint64 m_finishedUpdatingObservation = 0;
    platform::NotificationObservation m_activityPropertyObservation;
    bool m_reloadScheduled = false;
    QHash<int, platform::Image> m_images;
    // The view hierarchy owns them and may go first.
    QPointer<platform::OutlineView> m_outline;
    QPointer<platform::View> m_coverView;
    std::shared_ptr<platform::Menu> m_outlineMenu;
    bool m_syncingOutline = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
