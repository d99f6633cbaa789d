/*
 * Drives the activity groups sidebar. A tree controller holds the group headings of the document's
 * activity or equipment groups, and this controller keeps the outline's selection, expansion,
 * badges and drag and drop in step with it. Data changes arrive as notifications and observations
 * and end in reloadGroups. Selection changes end in validateSelectionAndSendChangeMessage, which
 * reports only a changed selection and restores one when it becomes empty. Deferred blocks on the
 * main queue check a shared alive flag that the destructor clears. Drags carry custom group values
 * tagged with a process and document identity.
 */
#include "src/views/ActivityGroupsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/DisplayValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuItem.h"
#include "src/views/ActivityGroupsMainWindow.h"
#include "platform/core/SortDescriptor.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/ActivityGroupsGroupedKeys.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/views/ActivityGroupsCompoundPredicate.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

using namespace platform;

namespace {

// Suffixes that locate the "all" node and the new-import node among the nodes of type All.
const QString kAllValueSuffix = QStringLiteral("all");
const QString kNewImportValueSuffix = QStringLiteral("isNewImport");

bool isRegionType(ActivityGroupType type)
{
    // These three kinds are the ones currentActivityGroups can leave out.
    return type == ActivityGroupTypeRegionCountry || type == ActivityGroupTypeRegionDivision ||
           type == ActivityGroupTypeRegionCity;
}

// One token per running process, so that drag data of another process never resolves here.
const QString& processToken()
{
    static const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return token;
}

// Each document gets a random identity on first ask; data addresses are only map keys here.
QHash<const TarvikData*, QString>& documentIdentities()
{
    // Keyed by the data's address; an identity stays the same for as long as its entry exists.
    static QHash<const TarvikData*, QString> identities;
    return identities;
}

} // namespace

ActivityGroupsViewController::ActivityGroupsViewController(TarvikData* data, QStringList* collapsedStateStore,
                                                           bool shouldManageGroupsOptions, bool listenToEditingTrackData)
    : m_data(data),
      m_collapsedStateStore(collapsedStateStore),
      m_treeController(std::make_shared<TreeController>()),
      m_managesGroupsOptions(shouldManageGroupsOptions),
      m_listeningToEditingTrackData(listenToEditingTrackData)
{
    // The tree reads children from each node's "nodes" property and leaf state from "isLeaf", and
    // sorts by group type and then by sort key.
    m_treeController->setChildrenKeyPath(QStringLiteral("nodes"));
    m_treeController->setLeafKeyPath(QStringLiteral("isLeaf"));
    m_treeController->setSortDescriptors({std::make_shared<SortDescriptor>(QStringLiteral("sortGroupType")),
                                          std::make_shared<SortDescriptor>(QStringLiteral("sortKey"))});
    // An empty selection is allowed, so that the validation path can notice it and restore a row
    // itself.
    m_treeController->setAvoidsEmptySelection(false);
    m_observations.push_back(m_treeController->observe(QStringLiteral("selectionIndexPaths"), 0, [this](const KeyValueChange&) {
        // While groups are being updated, selection changes are ignored. When updating ends, the
        // currentlyUpdatingGroups handler selects the first leaf instead.
        if (!AppPreferences::sharedPreferences().currentlyUpdatingGroups())
            validateSelectionAndSendChangeMessage();
    }));
    m_observations.push_back(m_treeController->observe(QStringLiteral("arrangedObjects"), 0,
                                                       [this](const KeyValueChange&) { expandRootNodes(); }));
    observePreferences();
    // Only this sidebar's data: another document's update must not touch this tree.
    m_finishedUpdatingObservation = NotificationCenter::defaultCenter().addObserver(
        this, kTarvikDataDidFinishUpdatingActivityGroupsNotificationName, m_data, [this](const Notification&) { reloadGroups(); });
    // The observers are registered first. Then the content is loaded, and the first leaf is
    // selected last, which goes through the selection observer above.
    followActivityChanges();
    reloadGroups();
    selectFirstLeafNode();
}

ActivityGroupsViewController::~ActivityGroupsViewController()
{
    *m_alive = false;
    m_observations.clear();
    NotificationCenter::defaultCenter().removeObserver(m_finishedUpdatingObservation);
    if (m_outline)
        m_outline->setDelegate(nullptr);
}

void ActivityGroupsViewController::observePreferences()
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    QStringList keys = {QStringLiteral("largeSidebar"), QStringLiteral("currentlyUpdatingGroups"), QStringLiteral("sidebarBadgeOption"),
                        QStringLiteral("metricUnitsForDistance"), QStringLiteral("dhmsUnitsForTimeIntervals")};
    // Only a managing instance follows these keys, because acting on them rewrites and resets the
    // shared groups.
    if (m_managesGroupsOptions)
        keys << QStringLiteral("unitOptions") << QStringLiteral("activityGroupsHiddenRootNodes")
             << QStringLiteral("equipmentGroupsHiddenRootNodes");
    for (const QString& key : keys)
        m_observations.push_back(preferences.observe(key, 0, [this, key](const KeyValueChange&) { preferenceChanged(key); }));
    if (m_listeningToEditingTrackData && m_data && m_data->preferences())
        m_observations.push_back(m_data->preferences()->observe(
            QStringLiteral("editingTrackData"), 0,
            [this](const KeyValueChange&) { setTreeViewDisabled(m_data->preferences()->editingTrackData()); }));
}

void ActivityGroupsViewController::followActivityChanges()
{
    if (!m_data)
        return;
    // Posted after the data refiled the activity, also for an undo or redo.
    m_activityPropertyObservation = NotificationCenter::defaultCenter().observe(
        kTarvikDataDidChangeActivityPropertyNotificationName, m_data, [this](const Notification& notice) {
            const QString key = notice.userInfo.value(kTarvikDataDidChangeActivityPropertyNotificationKeyPathKey).toString();
            // Only changes to grouped keys reload the tree; other property changes leave it alone.
            if (ActivityGroupsIsGroupedActivityKey(key))
                reloadGroups();
        });
    // An undone removal files the activity only after it is back in the list, so the tree is
    // read once the whole change is done.
    m_observations.push_back(m_data->observe(QStringLiteral("activities"), 0, [this](const KeyValueChange&) {
        scheduleReloadGroups();
    }));
}

void ActivityGroupsViewController::scheduleReloadGroups()
{
    // Requests that arrive before the queued block has run share a single reload.
    if (m_reloadScheduled)
        return;
    m_reloadScheduled = true;
    std::weak_ptr<bool> alive = m_alive;
    MainQueue::async([this, alive] {
        const std::shared_ptr<bool> living = alive.lock();
        // The block may run after the controller is destroyed; in that case the weak pointer fails
        // to lock or reads false, and nothing is touched.
        if (!living || !*living)
            return;
        // The flag is cleared before the reload, so a change made during the reload schedules a
        // fresh one.
        m_reloadScheduled = false;
        reloadGroups();
    });
}

void ActivityGroupsViewController::preferenceChanged(const QString& key)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    if (key == QLatin1String("largeSidebar")) {
        updateSidebarSize();
    } else if (key == QLatin1String("currentlyUpdatingGroups")) {
        if (!preferences.currentlyUpdatingGroups())
            selectFirstLeafNode();
    } else if (key == QLatin1String("unitOptions")) {
        updateActivityGroupsOptions();
    } else if (key == QLatin1String("activityGroupsHiddenRootNodes")) {
        // Each hidden-heading preference matters only in its own mode.
        if (!m_equipmentMode)
            updateActivityGroupsOptions();
    } else if (key == QLatin1String("equipmentGroupsHiddenRootNodes")) {
        if (m_equipmentMode)
            updateActivityGroupsOptions();
    } else if (key == QLatin1String("sidebarBadgeOption")) {
        redrawBadges();
    } else if (key == QLatin1String("metricUnitsForDistance")) {
        // Badge option 1 shows distances and option 2 shows durations, so a unit preference
        // redraws only when its own kind of badge is shown.
        if (preferences.sidebarBadgeOption() == 1)
            redrawBadges();
    } else if (key == QLatin1String("dhmsUnitsForTimeIntervals")) {
        if (preferences.sidebarBadgeOption() == 2)
            redrawBadges();
    }
}

void ActivityGroupsViewController::redrawBadges()
{
    ++m_badgeGeneration;
    if (m_outline)
        m_outline->reloadData();
}

void ActivityGroupsViewController::setEquipmentMode(bool on)
{
    // Setting the same mode again does nothing; a real switch reloads the tree from the other
    // groups.
    if (m_equipmentMode == on)
        return;
    m_equipmentMode = on;
    reloadGroups();
}

ActivityGroups* ActivityGroupsViewController::activityGroups() const
{
    if (!m_data)
        return nullptr;
    if (m_equipmentMode) {
        // Equipment groups come only from a TarvikEquipment object; with any other equipment
        // object, the sidebar stays empty.
        const auto* equipment = dynamic_cast<const TarvikEquipment*>(m_data->equipment());
        return equipment ? equipment->activityGroups().get() : nullptr;
    }
    return m_data->activityGroups().get();
}

ActivityGroupsViewController::NodeList ActivityGroupsViewController::headings() const
{
    ActivityGroups* groups = activityGroups();
    // With no groups, the result is an empty list.
    if (!groups || !groups->groups())
        return {};
    return groups->groups()->nodes();
}

void ActivityGroupsViewController::reloadGroups()
{
    QList<ObjectRef> content;
    for (const NodeRef& heading : headings())
        content.append(heading);
    m_treeController->setContent(content);
    expandRootNodes();
    // Resetting the content can leave nothing selected; the validation path then restores a row
    // asynchronously.
    if (m_treeController->selectionIndexPaths().isEmpty())
        validateSelectionAndSendChangeMessage();
}

// ---- selection ----

ActivityGroupsViewController::NodeList ActivityGroupsViewController::selectedGroupNodes() const
{
    NodeList nodes;
    for (const ObjectRef& object : m_treeController->selectedObjects())
        if (auto node = std::dynamic_pointer_cast<ActivityGroupNode>(object))
            nodes.append(node);
    return nodes;
}

ActivityGroupsViewController::NodeList ActivityGroupsViewController::currentActivityGroups(bool includingRegionGroups,
                                                                                          bool allGroup) const
{
    const QString allValue = TarvikMakeValue(ActivityGroupTypeAll, kAllValueSuffix);
    NodeList result;
    for (const NodeRef& node : selectedGroupNodes()) {
        // Headings are always dropped. Region nodes are kept only on request, and the "all" node
        // only when allGroup is set.
        if (node->isGroupRoot())
            continue;
        if (!includingRegionGroups && isRegionType(node->groupType()))
            continue;
        if (!allGroup && node->groupType() == ActivityGroupTypeAll && node->value() == allValue)
            continue;
        result.append(node);
    }
    return result;
}

ActivityGroupsViewController::NodeList ActivityGroupsViewController::currentActivityTypeGroups() const
{
    NodeList result;
    for (const NodeRef& node : currentActivityGroups())
        if (node->isActivityTypePredicateNode())
            result.append(node);
    return result;
}

PredicateRef ActivityGroupsViewController::currentCompoundPredicate() const
{
    return ActivityGroupsCompoundPredicate(currentActivityGroups());
}

PredicateRef ActivityGroupsViewController::currentCompoundActivityTypePredicate() const
{
    return ActivityGroupsCompoundPredicate(currentActivityTypeGroups());
}

ActivityGroupsViewController::NodeRef ActivityGroupsViewController::currentFirstCustomActivityGroup() const
{
    // Returns the first custom group in selection order, or null when none is selected.
    for (const NodeRef& node : currentActivityGroups())
        if (node->groupType() == ActivityGroupTypeCustom)
            return node;
    return {};
}

void ActivityGroupsViewController::selectIndexPaths(const QList<IndexPath>& paths)
{
    m_treeController->setSelectionIndexPaths(paths);
}

void ActivityGroupsViewController::selectFirstLeafNode()
{
    // The path [0, 0] is the first child of the first heading.
    selectIndexPaths({IndexPath{0, 0}});
}

std::optional<IndexPath> ActivityGroupsViewController::indexPathOfGroup(const ActivityGroupNode* node) const
{
    const QList<IndexPath> paths = indexPathsOfNodes(QSet<const ActivityGroupNode*>{node});
    // A null node gives no path, whatever the search returned.
    if (!node || paths.isEmpty())
        return std::nullopt;
    return paths.first();
}

QList<IndexPath> ActivityGroupsViewController::indexPathsOfNodes(const NodeList& nodes) const
{
    QSet<const ActivityGroupNode*> wanted;
    for (const NodeRef& node : nodes)
        wanted.insert(node.get());
    return indexPathsOfNodes(wanted);
}

QList<IndexPath> ActivityGroupsViewController::indexPathsOfNodes(const QSet<const ActivityGroupNode*>& wanted) const
{
    QList<IndexPath> paths;
    // The walk is depth-first, adding each matching child before its descendants, so the paths
    // come out in the tree's arranged order.
    std::function<void(const TreeNode&)> visit = [&](const TreeNode& tree) {
        for (const auto& child : tree.childNodes()) {
            if (wanted.contains(dynamic_cast<const ActivityGroupNode*>(child->representedObject().get())))
                paths.append(child->indexPath());
            visit(*child);
        }
    };
    if (const TreeNodeRef& root = m_treeController->arrangedObjects())
        visit(*root);
    return paths;
}

void ActivityGroupsViewController::selectGroup(const ActivityGroupNode* node)
{
    if (auto path = indexPathOfGroup(node))
        selectIndexPaths({*path});
}

void ActivityGroupsViewController::selectLastImported()
{
    ActivityGroups* groups = activityGroups();
    if (!groups || !groups->groups())
        return;
    // Selects the new-import node of type All when the groups have one.
    if (NodeRef node = groups->groups()->findNodeOfType(ActivityGroupTypeAll, kNewImportValueSuffix))
        selectGroup(node.get());
}

QSet<QString> ActivityGroupsViewController::selectedNodesIds() const
{
    QSet<QString> values;
    for (const NodeRef& node : selectedGroupNodes())
        values.insert(node->value());
    return values;
}

void ActivityGroupsViewController::selectNodesWithIds(const QSet<QString>& values)
{
    ActivityGroups* groups = activityGroups();
    if (!groups || !groups->groups())
        return;
    NodeList nodes;
    groups->groups()->allNodesWithValues(values, true, nodes);
    // If none of the values matches, the "all" node is selected instead, so a selection is still
    // made.
    if (nodes.isEmpty())
        if (NodeRef all = groups->groups()->findNodeOfType(ActivityGroupTypeAll, kAllValueSuffix))
            nodes.append(all);
    const QList<IndexPath> paths = indexPathsOfNodes(nodes);
    // When no node resolves to a path, the current selection is left unchanged.
    if (!paths.isEmpty())
        selectIndexPaths(paths);
}

void ActivityGroupsViewController::selectRegionGroups(const QSet<QString>& countryValues, const QSet<QString>& divisionValues,
                                                      const QSet<QString>& cityValues, bool keepOtherSelections)
{
    ActivityGroups* groups = activityGroups();
    if (!groups)
        return;
    // Keeping other selections keeps only the non-region, non-"all" groups, so earlier region
    // picks are replaced rather than added to.
    NodeList wanted = keepOtherSelections ? currentActivityGroups(false, false) : NodeList{};
    if (auto regions = groups->regionGroupNodesWithCountryCodeNodeValues(countryValues, divisionValues, cityValues))
        wanted.append(*regions);
    if (wanted.isEmpty())
        return;
    const QList<IndexPath> paths = indexPathsOfNodes(wanted);
    if (paths.isEmpty())
        return;
    // The outline keeps only shown rows selected: the groups above a division or city open first.
    const TreeNodeRef& root = m_treeController->arrangedObjects();
    for (const IndexPath& path : paths) {
        // Each proper prefix of the path is opened. For [2, 1, 3], the rows [2] and [2, 1] are
        // expanded, but not the node itself. Without an outline or a root, nothing is opened.
        for (qsizetype length = 1; m_outline && root && length < path.size(); ++length) {
            TreeNode* parent = root->descendantNodeAtIndexPath(path.first(length));
            const QVariant item = parent ? QVariant::fromValue(ObjectRef(parent->shared_from_this())) : QVariant();
            if (parent && !m_outline->isItemExpanded(item))
                m_outline->expandItem(item);
        }
    }
    selectIndexPaths(paths);
}

void ActivityGroupsViewController::validateSelectionAndSendChangeMessage()
{
    const NodeList nodes = currentActivityGroups();
    if (nodes.isEmpty()) {
        std::weak_ptr<bool> alive = m_alive;
        MainQueue::async([this, alive] {
            // The restore runs only if the selection is still empty when the block runs, so a
            // selection made in the meantime wins.
            if (auto still = alive.lock(); still && *still && m_treeController->selectionIndexPaths().isEmpty())
                restoreSelection();
        });
        return;
    }
    QStringList values;
    for (const NodeRef& node : nodes)
        values.append(node->value());
    // The comparison ignores order, so [a, b] after [b, a] counts as unchanged and sends no
    // message.
    bool same = values.size() == m_currentSelectedNodeValues.size();
    for (const QString& value : values)
        same = same && m_currentSelectedNodeValues.contains(value);
    if (same)
        return;
    m_currentSelectedNodeValues = values;
    QVariantList reported;
    for (const NodeRef& node : nodes)
        reported.append(QVariant::fromValue(ObjectRef(node)));
    // The nodes are passed on wrapped in variants, in selection order.
    selectionChanged(reported);
}

void ActivityGroupsViewController::restoreSelection()
{
    // The first row is the fallback when nothing was remembered or the remembered value is not
    // found.
    IndexPath path{0, 0};
    const QString first = m_currentSelectedNodeValues.value(0);
    if (!first.isEmpty()) {
        // Searched in the shown order, so the path is the row's.
        const TreeNodeRef& root = m_treeController->arrangedObjects();
        bool found = false;
        // Only the headings' direct children are searched, so a remembered deeper node such as a
        // division falls back to [0, 0].
        for (const auto& heading : root ? root->childNodes() : QList<std::shared_ptr<TreeNode>>{}) {
            for (const auto& child : heading->childNodes()) {
                auto* node = dynamic_cast<const ActivityGroupNode*>(child->representedObject().get());
                if (node && node->value() == first) {
                    path = child->indexPath();
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    selectIndexPaths({path});
}

// ---- headings ----

bool ActivityGroupsViewController::isHeading(const ActivityGroupNode* node) const
{
    return node && node->isGroupRoot();
}

bool ActivityGroupsViewController::shouldCollapse(const ActivityGroupNode* node) const
{
    // Only the "all" heading is kept from collapsing; every other node may collapse.
    return !(node && node->isGroupRoot() && node->groupType() == ActivityGroupTypeAll);
}

bool ActivityGroupsViewController::shouldShowOutlineCell(const ActivityGroupNode* node) const
{
    if (!node)
        return true;
    const ActivityGroupType fixed = m_equipmentMode ? ActivityGroupTypeEquipment : ActivityGroupTypeAll;
    // The mode's fixed heading (All, or Equipment in equipment mode) gets no outline cell when it
    // has children.
    return !(node->groupType() == fixed && !node->isLeaf());
}

void ActivityGroupsViewController::expandRootNodes()
{
    const NodeList shown = headings();
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        const NodeRef& heading = *it;
        // Headings already known to be expanded, and leaves, are skipped.
        if (heading->isLeaf() || m_expandedHeadings.contains(heading->value()))
            continue;
        // A heading listed in the collapsed store stays closed, while a heading seen for the first
        // time opens.
        if (m_collapsedStateStore && m_collapsedStateStore->contains(heading->value()))
            continue;
        m_expandedHeadings.insert(heading->value());
    }
    expandOutlineHeadings();
}

bool ActivityGroupsViewController::isHeadingExpanded(const ActivityGroupNode* heading) const
{
    return heading && m_expandedHeadings.contains(heading->value());
}

void ActivityGroupsViewController::collapseHeading(const ActivityGroupNode* heading)
{
    // Nothing happens for a heading that must stay open or that is not currently expanded.
    if (!heading || !shouldCollapse(heading) || !m_expandedHeadings.remove(heading->value()))
        return;
    itemDidCollapse(heading);
    expandOutlineHeadings();
}

void ActivityGroupsViewController::itemDidCollapse(const ActivityGroupNode* node)
{
    if (!node || node->isLeaf() || !m_collapsedStateStore)
        return;
    m_expandedHeadings.remove(node->value());
    // The store keeps each value only once.
    if (!m_collapsedStateStore->contains(node->value()))
        m_collapsedStateStore->append(node->value());
}

void ActivityGroupsViewController::itemDidExpand(const ActivityGroupNode* node)
{
    if (!node || node->isLeaf())
        return;
    m_expandedHeadings.insert(node->value());
    if (m_collapsedStateStore)
        m_collapsedStateStore->removeAll(node->value());
}

// ---- options and badges ----

QStringList ActivityGroupsViewController::badgesForGroupNode(const ActivityGroupNode* node) const
{
    // There is no badge for headings or counts of zero or less, and none when badges are switched
    // off.
    if (!m_showsBadges || !node || node->isGroupRoot() || node->usageCounter() <= 0)
        return {};
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    switch (preferences.sidebarBadgeOption()) {
    case 0:
        // Option 0 shows the plain activity count, such as "12".
        return {QString::number(node->usageCounter())};
    case 1: {
        if (node->usageDistance() <= 0)
            return {};
        DistanceDisplayValueTransformer transformer;
        transformer.setIntegralOnly(true);
        // For an activity-type node under All, the type's own nautical setting picks the distance
        // units.
        if (node->groupType() == ActivityGroupTypeAll && !node->activityTypeId().isEmpty()) {
            ActivityGroups* groups = activityGroups();
            if (groups && groups->activityTypes())
                if (auto type = groups->activityTypes()->activityTypeForId(node->activityTypeId()))
                    transformer.setUsesNauticalUnits(type->usesNauticalUnits());
        }
        return {transformer.transformedValue(node->usageDistance()).toString()};
    }
    case 2: {
        if (node->usageDuration() <= 0)
            return {};
        TimeIntervalValueTransformer transformer;
        transformer.setLongFormat(true);
        transformer.setMajorUnitOnly(true);
        return {transformer.transformedValue(node->usageDuration()).toString()};
    }
    default:
        return {};
    }
}

void ActivityGroupsViewController::updateActivityGroupsOptions()
{
    ActivityGroups* groups = activityGroups();
    if (!groups || !m_data)
        return;
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    bool changed = false;
    // Each setting is written only when it differs, so the groups are reset and reloaded only
    // after a real change.
    if (groups->metricUnitsForDistance() != preferences.metricUnitsForDistance()) {
        groups->setMetricUnitsForDistance(preferences.metricUnitsForDistance());
        changed = true;
    }
    const qint32 hidden = m_equipmentMode ? preferences.equipmentGroupsHiddenRootNodes()
                                          : preferences.activityGroupsHiddenRootNodes();
    if (groups->hiddenRootNodes() != hidden) {
        groups->setHiddenRootNodes(hidden);
        changed = true;
    }
    if (!changed)
        return;
    if (m_equipmentMode)
        m_data->resetEquipmentGroups();
    else
        m_data->resetActivityGroups();
    reloadGroups();
}

// ---- editing ----

namespace {
const QString kDoubleClickAction = QStringLiteral("outlineViewDoubleClicked:");
const QString kSmallSidebarAction = QStringLiteral("setUseSmallSidebarSize:");
const QString kLargeSidebarAction = QStringLiteral("setUseLargeSidebarSize:");
} // namespace

void ActivityGroupsViewController::setTableViewRowSizeStyle(TableView::RowSizeStyle style)
{
    if (!m_outline || m_outline->rowSizeStyle() == style)
        return;
    m_outline->setRowSizeStyle(style);
    // The full reload makes the rows take the new size.
    m_outline->reloadData(); // region images come in a form per size
}

void ActivityGroupsViewController::updateSidebarSize()
{
    setTableViewRowSizeStyle(AppPreferences::sharedPreferences().largeSidebar() ? TableView::RowSizeStyle::Medium
                                                                                 : TableView::RowSizeStyle::Small);
}

void ActivityGroupsViewController::setUseSmallSidebarSize()
{
    AppPreferences::sharedPreferences().setLargeSidebar(false);
}

void ActivityGroupsViewController::setUseLargeSidebarSize()
{
    AppPreferences::sharedPreferences().setLargeSidebar(true);
}

bool ActivityGroupsViewController::validateMenuItem(MenuItem& item)
{
    const bool large = AppPreferences::sharedPreferences().largeSidebar();
    // The two size items act as a pair: exactly one of them is checked, according to the
    // preference. Every item is reported as enabled.
    if (item.action() == kSmallSidebarAction)
        item.setState(large ? ControlStateValueOff : ControlStateValueOn);
    else if (item.action() == kLargeSidebarAction)
        item.setState(large ? ControlStateValueOn : ControlStateValueOff);
    return true;
}

void ActivityGroupsViewController::makeEditable()
{
    m_customNodeDraggingEnabled = true;
    // view() is called for its side effect of loading the outline.
    view(); // the table exists from here on
    if (m_outline) {
        m_outline->setTarget(this);
        m_outline->setDoubleAction(kDoubleClickAction);
        // The menu is built once and reused by later calls.
        if (!m_outlineMenu) {
            m_outlineMenu = Menu::make();
            const std::pair<const char*, QString> items[] = {{"GRP:Menu:EditCustomGroup", kDoubleClickAction},
                                                             {nullptr, {}},
                                                             {"GRP:Menu:SmallSidebar", kSmallSidebarAction},
                                                             {"GRP:Menu:LargeSidebar", kLargeSidebarAction}};
            for (const auto& [key, action] : items) {
                // A null key marks a separator entry in the table above.
                if (!key) {
                    m_outlineMenu->addSeparator();
                    continue;
                }
                m_outlineMenu->addItem(localized(QString::fromLatin1(key)), action)->setTarget(this);
            }
        }
        m_outline->setMenu(m_outlineMenu);
        m_outline->registerForDraggedTypes({kActivityGroupsDragDropPboardType});
        // Drops within the application decide (the sidebar moves); nothing goes outside it.
        m_outline->setDraggingSourceOperationMask(DragOperationEvery, true);
        m_outline->setDraggingSourceOperationMask(DragOperationNone, false);
        m_outline->TableView::setDataSource(this); // drops only: the column is bound to the tree
    }
}

void ActivityGroupsViewController::outlineViewDoubleClicked()
{
    // The action is sent only when a custom group is selected, with this controller as sender so
    // the receiver can read the selection.
    if (currentFirstCustomActivityGroup())
        Application::shared().sendAction(ActivityGroupsMainWindow::kEditCustomActivityGroup, nullptr, this);
}

bool ActivityGroupsViewController::respondsToAction(const QString& action) const
{
    // These three actions are handled here; everything else is left to the base controller.
    return action == kDoubleClickAction || action == kSmallSidebarAction || action == kLargeSidebarAction
           || QZVisualEffectViewController::respondsToAction(action);
}

bool ActivityGroupsViewController::performAction(const QString& action, const ActionArgument& argument)
{
    if (action == kSmallSidebarAction)
        setUseSmallSidebarSize();
    else if (action == kLargeSidebarAction)
        setUseLargeSidebarSize();
    else if (action == kDoubleClickAction)
        outlineViewDoubleClicked();
    else
        return QZVisualEffectViewController::performAction(action, argument);
    return true;
}

// ---- drag and drop ----

QString ActivityGroupsViewController::documentIdentity() const
{
    // operator[] inserts an empty entry for a new document, which is then filled, giving an
    // identity of the form token/identity.
    QString& identity = documentIdentities()[m_data];
    if (identity.isEmpty())
        identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return processToken() + QLatin1Char('/') + identity;
}

bool ActivityGroupsViewController::treeItemsAreValidForDragging(const NodeList& nodes) const
{
    // An empty list never qualifies; every node must be a custom group that is not a heading.
    if (nodes.isEmpty())
        return false;
    for (const NodeRef& node : nodes)
        if (!node || node->groupType() != ActivityGroupTypeCustom || node->isGroupRoot())
            return false;
    return true;
}

QByteArray ActivityGroupsViewController::draggedDataFromItems(const NodeList& nodes) const
{
    // An empty array means nothing can be dragged.
    if (!m_customNodeDraggingEnabled || !treeItemsAreValidForDragging(nodes))
        return {};
    QJsonArray values;
    for (const NodeRef& node : nodes)
        values.append(node->value());
    QJsonObject root;
    root.insert(QStringLiteral("document"), documentIdentity());
    root.insert(QStringLiteral("values"), values);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

ActivityGroupsViewController::NodeList ActivityGroupsViewController::nodesFromDragData(const QByteArray& data) const
{
    // Drops always resolve against the activity groups, in either mode.
    ActivityGroups* groups = m_data ? m_data->activityGroups().get() : nullptr;
    if (!groups || !groups->groups())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return {};
    const QJsonObject root = document.object();
    // Data from another process or another document carries a different identity and is rejected.
    if (root.value(QStringLiteral("document")).toString() != documentIdentity())
        return {};
    const QJsonValue valuesValue = root.value(QStringLiteral("values"));
    if (!valuesValue.isArray() || valuesValue.toArray().isEmpty())
        return {};
    NodeRef customRoot = groups->groups()->findNodeOfType(ActivityGroupTypeCustom);
    if (!customRoot)
        return {};
    NodeList nodes;
    // The drop is all or nothing: a single non-string or unresolved value rejects the whole list.
    for (const QJsonValue& value : valuesValue.toArray()) {
        if (!value.isString())
            return {};
        NodeList found;
        customRoot->allNodesWithValues({value.toString()}, true, found);
        // Only the first match counts, and it must be a custom group that is not a heading.
        if (found.isEmpty() || found.first()->groupType() != ActivityGroupTypeCustom || found.first()->isGroupRoot())
            return {};
        nodes.append(found.first());
    }
    return nodes;
}

bool ActivityGroupsViewController::validateDrop(const QByteArray& data, const ActivityGroupNode* target) const
{
    if (!m_customNodeDraggingEnabled || !target || target->groupType() != ActivityGroupTypeCustom)
        return false;
    const NodeList nodes = nodesFromDragData(data);
    if (nodes.isEmpty())
        return false;
    for (const NodeRef& node : nodes)
        if (node.get() == target || node->isRootOfNode(target))
            return false;
    return true;
}

bool ActivityGroupsViewController::acceptDrop(const QByteArray& data, const NodeRef& target, qsizetype childIndex)
{
    if (!target || !validateDrop(data, target.get()))
        return false;
    ActivityGroups* groups = m_data->activityGroups().get();
    NodeRef parent = target;
    qsizetype index = 0;
    // On a group, the nodes go in at childIndex, with -1 (a drop on the item itself) meaning 0. On
    // a leaf with an index, they go into the leaf's parent just after it: a leaf at position 2
    // gives index 3. On a leaf with -1, they go into the leaf at 0.
    if (!target->isLeaf()) {
        index = childIndex < 0 ? 0 : childIndex;
    } else if (childIndex != -1) {
        parent = groups->groups()->findRootOfNode(target.get());
        if (!parent)
            return false;
        index = parent->nodes().indexOf(target) + 1;
    }
    // The drag data is decoded again here, because validateDrop does not keep the list it built.
    groups->moveNodes(nodesFromDragData(data), parent, index);
    reloadGroups();
    return true;
}
