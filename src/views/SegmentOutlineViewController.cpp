/*
 * Keeps a tree of segments and their matches in an outline, and translates between the outline's
 * rows and the activity selection used by the base collection controller. After loadView has built
 * the view and controllers, awakeFromNib starts the key-value and notification observations and
 * applies the stored sort and column setup. From then on, a change to the arranged activities or
 * to the document's segments runs rebuildTree: rebuildSegmentTree refreshes the root node, and the
 * root's children become the tree controller's content. Selection changes go out as the distinct
 * activities of the selected nodes, while setCurrentSelection goes the other way and selects the
 * match rows of the given activities. Column moves, resizes, visibility changes and sorting are
 * written back to the document preferences.
 */
#include "src/views/SegmentOutlineViewController.h"
#include "platform/archive/CodedValueVariant.h"

#include "src/core/calc/TarvikSegments.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/drawing/QZColors.h"

#include "platform/archive/CodedValue.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"

#include <QSet>

using namespace platform;

namespace {

// The name column's identifier. It is also the default sort key, and the column assumed when a
// cell is drawn without one.
const QString kSegmentOutlineNameOrDate = QStringLiteral("nameOrDate");

// Walks depth first, taking a node's own activity before its descendants'. seen compares object
// addresses, so an activity reached through several nodes is listed once, at its first place.
void collectNodeActivities(const SegmentTreeNode& node, bool recursive, QList<ObjectRef>& activities,
                           QSet<const Object*>& seen)
{
    if (const auto& activity = node.activity(); activity && !seen.contains(activity.get())) {
        seen.insert(activity.get());
        activities << activity;
    }
    if (recursive)
        for (const SegmentTreeNode::Ref& child : node.items())
            collectNodeActivities(*child, true, activities, seen);
}

} // namespace

const ActionTable& SegmentOutlineViewController::staticActionTable()
{
    // The table chains to the base table, so actions not listed here are looked up in
    // ActivityCollectionBaseViewController. The selector string must equal the double action set
    // on the outline in awakeFromNib.
    static const ActionTable table =
        ActionTableBuilder<SegmentOutlineViewController>(&ActivityCollectionBaseViewController::staticActionTable())
            .action(QStringLiteral("outlineViewDoubleClick:"), &SegmentOutlineViewController::outlineViewDoubleClick)
            .build();
    return table;
}

SegmentOutlineViewController::SegmentOutlineViewController(std::shared_ptr<TarvikData> data,
                                                           TarvikDocumentPreferences* preferences)
    : ActivityCollectionBaseViewController(std::move(data)), m_preferences(preferences),
      m_rootNode(SegmentTreeNode::segmentTreeRootNode())
{
    // Without data, m_segments stays null; rebuildTree then does nothing, and no segment
    // notifications are observed.
    if (tarvikData())
        m_segments = tarvikData()->segments();
    // The stored key is used only when it is present and non-empty; otherwise the sort is by
    // nameOrDate, ascending. The descriptors reach the tree controller only in awakeFromNib,
    // because the controller doesn't exist yet.
    const std::optional<QString> key = m_preferences ? m_preferences->segmentOutlineSortDescriptorKey() : std::nullopt;
    if (key && !key->isEmpty())
        m_sortDescriptors = {std::make_shared<SortDescriptor>(*key, m_preferences->segmentOutlineSortDescriptorAscending())};
    else
        m_sortDescriptors = {std::make_shared<SortDescriptor>(kSegmentOutlineNameOrDate, true)};
}

SegmentOutlineViewController::~SegmentOutlineViewController()
{
    m_observations.clear();
    // The three key-value observations are removed only when awakeFromNib added them, using the
    // same key paths and contexts it used.
    if (m_observing) {
        m_activitiesController->removeObserver(this, QStringLiteral("arrangedObjects"),
                                               kSegmentOutlineViewActivitiesChangeContext);
        m_treeController->removeObserver(this, QStringLiteral("selectionIndexPaths"),
                                         kSegmentOutlineViewControllerSelectedObjectsChangeContext);
        AppPreferences::sharedPreferences().removeObserver(this, QStringLiteral("unitOptions"),
                                                           kSegmentOutlineViewControllerUnitOptionsChangeContext);
    }
    if (m_activitiesController)
        m_activitiesController->unbind(BindingName::ContentArray);
    // m_outlineView is a QPointer, so this is skipped when the outline is already gone; otherwise
    // the outline no longer holds this controller as its delegate.
    if (m_outlineView)
        m_outlineView->setDelegate(nullptr);
}

QStringList SegmentOutlineViewController::defaultVisibleColumns()
{
    // These columns are passed to the header menu along with its Reset item.
    return {"nameOrDate",       "rank",           "duration",     "distance",      "averageSpeed",
            "averageHeartrate", "averageCadence", "averagePower", "effectivePower"};
}

void SegmentOutlineViewController::awakeFromNib()
{
    // Loading the view runs this; a second run would observe twice.
    if (m_observing || !m_activitiesController || !m_treeController)
        return;
    auto& center = NotificationCenter::defaultCenter();
    // Segment notifications are observed only from this document's segments object, so segment
    // changes in other objects don't rebuild this tree.
    if (m_segments) {
        m_observations.push_back(center.observe(kTarvikSegmentAddedNotificationName, m_segments.get(),
                                                [this](const Notification& n) { segmentAddedNotification(n); }));
        m_observations.push_back(center.observe(kTarvikSegmentRemovedNotificationName, m_segments.get(),
                                                [this](const Notification& n) { segmentRemovedNotification(n); }));
    }
    m_activitiesController->addObserver(this, QStringLiteral("arrangedObjects"), ObservingOptionNew,
                                        kSegmentOutlineViewActivitiesChangeContext);
    m_treeController->addObserver(this, QStringLiteral("selectionIndexPaths"), ObservingOptionNew,
                                  kSegmentOutlineViewControllerSelectedObjectsChangeContext);
    AppPreferences::sharedPreferences().addObserver(this, QStringLiteral("unitOptions"), ObservingOptionNew,
                                                    kSegmentOutlineViewControllerUnitOptionsChangeContext);
    // Set before the outline checks below, so the destructor removes the observers even when there
    // is no outline.
    m_observing = true;
    m_treeController->setSortDescriptors(m_sortDescriptors);
    // Used in willDisplayCellForItem: bold 10 pt for match rows, 11 pt for activity and segment
    // rows.
    m_segmentFont = Font::systemFont(11);
    m_activityFont = Font::systemFont(11);
    m_matchInfoFont = Font::boldSystemFont(10);
    QZOutlineView* outline = m_outlineView;
    if (!outline)
        return;
    outline->setTarget(this);
    outline->setDoubleAction(QStringLiteral("outlineViewDoubleClick:"));
    outline->setMenu(contextMenu());
    outline->setDelegate(this);
    m_headerMenu = Menu::make();
    outline->prepareColumnsHeaderMenu(*m_headerMenu, localized(QStringLiteral("Reset")), defaultVisibleColumns());
    outline->setHeaderMenu(m_headerMenu);
    // The stored setup is restored only when it decodes to a list; any other stored value is
    // ignored, and the columns keep their defaults.
    if (m_preferences && !m_preferences->segmentOutlineColumnSetup().isNil()) {
        const QVariant stored = m_preferences->segmentOutlineColumnSetup().toVariant();
        if (stored.typeId() == QMetaType::QVariantList)
            outline->restoreColumnSetup(stored.toList());
    }
    // Removes the horizontal gap between cells and keeps the vertical one.
    outline->setIntercellSpacing(QSizeF(0, outline->intercellSpacing().height()));
    const void* table = static_cast<const View*>(outline);
    // Both notifications are matched by sender pointer, so the outline is passed as its View
    // pointer.
    m_observations.push_back(center.observe(TableViewColumnDidMoveNotification, table,
                                            [this](const Notification&) { outlineViewColumnDidMove(); }));
    m_observations.push_back(center.observe(TableViewColumnDidResizeNotification, table,
                                            [this](const Notification&) { outlineViewColumnDidResize(); }));
}

void SegmentOutlineViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&,
                                                          const void* context)
{
    // Contexts are compared by address: the inline char arrays from the header, not their text.
    if (context == kSegmentOutlineViewActivitiesChangeContext) {
        rebuildTree();
    } else if (context == kSegmentOutlineViewControllerSelectedObjectsChangeContext) {
        // Nothing is sent while willResetSelection is true, so the in-between selection of a reset
        // isn't reported.
        if (!willResetSelection())
            sendSelectionChangedMessage();
    } else if (context == kSegmentOutlineViewControllerUnitOptionsChangeContext) {
        // Redraws every visible cell using the current unit options.
        if (m_outlineView)
            m_outlineView->reloadData();
    }
}

void SegmentOutlineViewController::segmentAddedNotification(const Notification&)
{
    // Segment changes rebuild the tree only while objectControllerConnected is true; otherwise the
    // tree is left as it was.
    if (objectControllerConnected())
        rebuildTree();
}

void SegmentOutlineViewController::segmentRemovedNotification(const Notification&)
{
    if (objectControllerConnected())
        rebuildTree();
}

void SegmentOutlineViewController::rebuildTree()
{
    if (!m_segments || !m_treeController)
        return;
    QList<Ref<Activity>> activities;
    // Only Activity objects among the arranged objects feed the tree; any other object is skipped.
    for (const ObjectRef& object : currentObjectCollection())
        if (auto activity = std::dynamic_pointer_cast<Activity>(object))
            activities << activity;
    rebuildSegmentTree(*m_rootNode, activities, *m_segments);
    // The controller finds its selected nodes again among the kept ones.
    QList<ObjectRef> content;
    content.reserve(m_rootNode->countOfItems());
    // The tree controller's content is the root's top-level nodes, the segment rows. It finds
    // their matches itself through the "items" key path.
    for (const SegmentTreeNode::Ref& node : m_rootNode->items())
        content << node;
    m_treeController->setContent(content);
}

// ---- selection -------------------------------------------------------------------------

SegmentTreeNode::Ref SegmentOutlineViewController::nodeOfItem(const QVariant& item)
{
    // An item from the outline may be a TreeNode wrapper, whose represented object is the segment
    // node, or the node itself; anything else gives null.
    const ObjectRef object = kvc::toObject(item);
    if (auto tree = std::dynamic_pointer_cast<TreeNode>(object))
        return std::dynamic_pointer_cast<SegmentTreeNode>(tree->representedObject());
    return std::dynamic_pointer_cast<SegmentTreeNode>(object);
}

SegmentTreeNode::NodeList SegmentOutlineViewController::selectedNodes() const
{
    SegmentTreeNode::NodeList nodes;
    // Without a tree controller, the result is an empty list. Selected objects that aren't segment
    // nodes are dropped.
    if (m_treeController)
        for (const ObjectRef& object : m_treeController->selectedObjects())
            if (auto node = std::dynamic_pointer_cast<SegmentTreeNode>(object))
                nodes << node;
    return nodes;
}

SegmentTreeNode::Ref SegmentOutlineViewController::currentSegmentTreeNode() const
{
    const SegmentTreeNode::NodeList nodes = selectedNodes();
    // The first node in the tree controller's selectedObjects order, or null when nothing is
    // selected.
    return nodes.isEmpty() ? nullptr : nodes.first();
}

std::optional<QList<TarvikSegment::Ref>> SegmentOutlineViewController::currentSelectedSegments() const
{
    QList<TarvikSegment::Ref> segments;
    // A segment is listed once, even when several of its match rows are selected, in the order it
    // is first seen. Nodes without a segment add nothing.
    for (const SegmentTreeNode::Ref& node : selectedNodes())
        if (node->segment() && !segments.contains(node->segment()))
            segments << node->segment();
    if (segments.isEmpty())
        return std::nullopt;
    return segments;
}

std::optional<QList<ObjectRef>> SegmentOutlineViewController::activitiesFromTreeNodes(const SegmentTreeNode::NodeList& nodes,
                                                                                     bool recursive)
{
    QList<ObjectRef> activities;
    QSet<const Object*> seen;
    for (const SegmentTreeNode::Ref& node : nodes)
        if (node)
            collectNodeActivities(*node, recursive, activities, seen);
    // An empty result becomes nullopt, so callers can tell "none" by its absence.
    if (activities.isEmpty())
        return std::nullopt;
    return activities;
}

std::optional<QList<ObjectRef>> SegmentOutlineViewController::limitActivitiesToSelectedSegments(
    const QList<ObjectRef>& activities) const
{
    if (activities.isEmpty())
        return std::nullopt;
    // Recursive, so a selected segment row covers all its matches. The result keeps the input
    // order with duplicates removed. Example: input [A, B, C], with a selected segment row whose
    // matches are A and C, gives [A, C]. An empty input, no coverage or no overlap gives nullopt.
    const auto covered = activitiesFromTreeNodes(selectedNodes(), true);
    if (!covered)
        return std::nullopt;
    QSet<const Object*> coveredSet;
    for (const ObjectRef& activity : *covered)
        coveredSet.insert(activity.get());
    QList<ObjectRef> limited;
    for (const ObjectRef& activity : activities)
        if (activity && coveredSet.contains(activity.get()) && !limited.contains(activity))
            limited << activity;
    if (limited.isEmpty())
        return std::nullopt;
    return limited;
}

ObjectRef SegmentOutlineViewController::currentObject() const
{
    const SegmentTreeNode::Ref node = currentSegmentTreeNode();
    // Null when the first selected node has no activity of its own.
    return node ? ObjectRef(node->activity()) : nullptr;
}

QList<ObjectRef> SegmentOutlineViewController::currentObjectCollection() const
{
    return m_activitiesController ? m_activitiesController->arrangedObjects() : QList<ObjectRef>();
}

QList<ObjectRef> SegmentOutlineViewController::currentSelection() const
{
    // Not recursive, so only the selected nodes' own activities count; nothing selected gives an
    // empty list.
    return activitiesFromTreeNodes(selectedNodes(), false).value_or(QList<ObjectRef>());
}

void SegmentOutlineViewController::setCurrentSelection(const QList<ObjectRef>& activities)
{
    if (!m_treeController)
        return;
    QSet<const Object*> wanted;
    for (const ObjectRef& activity : activities)
        wanted.insert(activity.get());
    QList<IndexPath> paths;
    // Walks exactly two levels: segment rows, then their match rows. Only match rows get selected,
    // so an activity with matches in several segments selects one row under each of them.
    if (const TreeNodeRef& root = m_treeController->arrangedObjects()) {
        for (const TreeNodeRef& segmentNode : root->childNodes())
            for (const TreeNodeRef& matchNode : segmentNode->childNodes()) {
                auto node = std::dynamic_pointer_cast<SegmentTreeNode>(matchNode->representedObject());
                if (node && node->activity() && wanted.contains(node->activity().get()))
                    paths << matchNode->indexPath();
            }
    }
    m_treeController->setSelectionIndexPaths(paths);
    if (!paths.isEmpty() && m_outlineView)
        m_outlineView->scrollRowToVisible(static_cast<int>(paths.first().first()));
}

ObjectRef SegmentOutlineViewController::clickedContextObject() const
{
    // A negative clicked row means no row was clicked, and then there is no context object; the
    // same holds for a row without an activity.
    if (!m_outlineView || m_outlineView->clickedRow() < 0)
        return nullptr;
    const SegmentTreeNode::Ref node = nodeOfItem(m_outlineView->itemAtRow(m_outlineView->clickedRow()));
    return node ? ObjectRef(node->activity()) : nullptr;
}

View* SegmentOutlineViewController::collectionContainerView() const
{
    return m_outlineView;
}

void SegmentOutlineViewController::sendSelectionChangedMessage()
{
    const auto activities = activitiesFromTreeNodes(selectedNodes(), false);
    // nullopt becomes an invalid QVariant, which reports "no selection" rather than an empty list.
    selectionChanged(activities ? QVariant::fromValue(*activities) : QVariant());
}

ActivityCollectionBaseViewController::Anchor SegmentOutlineViewController::anchorFrameForActivity(const ObjectRef& activity,
                                                                                                 const QString&) const
{
    Anchor anchor;
    if (!m_outlineView || !activity)
        return anchor;
    int row = -1;
    // Scans only the rows the outline currently has, so an activity that appears only inside
    // collapsed segments gives an empty anchor. The scan stops at the first match.
    for (int index = 0; index < m_outlineView->numberOfRows() && row < 0; ++index) {
        const SegmentTreeNode::Ref node = nodeOfItem(m_outlineView->itemAtRow(index));
        if (node && node->activity() == activity)
            row = index;
    }
    if (row < 0)
        return anchor;
    // Clipped to the visible part of the outline; a row scrolled out of view gives an empty
    // anchor.
    QRectF rect = m_outlineView->rectOfRow(row).intersected(m_outlineView->visibleRect());
    if (rect.isEmpty())
        return anchor;
    // Narrows the rect to its centre. Example: a 300 by 18 rect gives an inset of 141 on each
    // side, leaving a centred width of 18.
    const double inset = std::trunc((rect.width() - rect.height()) * 0.5);
    rect.adjust(inset, 0, -inset, 0);
    anchor.frame = m_outlineView->convertRectToView(rect, nullptr);
    return anchor;
}

// ---- clicks, columns and sorting -------------------------------------------------------

QString SegmentOutlineViewController::doubleClickActionForModifiers(unsigned modifierFlags)
{
    // Option with Shift shows the weather, Option alone edits the activity type, and anything else
    // edits the activity. Other modifier keys are ignored.
    const bool option = modifierFlags & OptionKeyMask;
    const bool shift = modifierFlags & ShiftKeyMask;
    if (option && shift)
        return QStringLiteral("showCurrentActivityWeather:");
    if (option)
        return QStringLiteral("editCurrentActivityType:");
    return QStringLiteral("editCurrentActivity:");
}

void SegmentOutlineViewController::outlineViewDoubleClick(const ActionArgument&)
{
    if (!m_outlineView || m_outlineView->clickedRow() < 0)
        return;
    const Event* event = Application::shared().currentEvent();
    // Without a current event, the live modifier flags are used instead.
    const QString action = doubleClickActionForModifiers(event ? event->modifierFlags() : Event::currentModifierFlags());
    // No target: the first responder above the outline that answers it.
    m_outlineView->tryToPerform(action, this);
}

void SegmentOutlineViewController::storeColumnSetup()
{
    // Nothing is written while the outline is restoring a setup, so the restore doesn't overwrite
    // the stored setup it is reading.
    if (!m_outlineView || !m_preferences || m_outlineView->restoringSetup())
        return;
    m_preferences->setSegmentOutlineColumnSetup(codedValueFromVariant(m_outlineView->columnSetup()));
}

void SegmentOutlineViewController::sortDescriptorsDidChange(TableView& table, const QList<SortDescriptorRef>&)
{
    // Only the table's first descriptor is kept, so the tree is sorted by a single key. It is also
    // saved to the preferences, for the constructor to use next time.
    const QList<SortDescriptorRef> descriptors = table.sortDescriptors().mid(0, 1);
    m_sortDescriptors = descriptors;
    if (m_treeController)
        m_treeController->setSortDescriptors(descriptors);
    if (!descriptors.isEmpty() && m_preferences) {
        m_preferences->setSegmentOutlineSortDescriptorKey(descriptors.first()->key());
        m_preferences->setSegmentOutlineSortDescriptorAscending(descriptors.first()->ascending());
    }
}

// ---- row looks ---------------------------------------------------------------------------

void SegmentOutlineViewController::willDisplayCellForItem(OutlineView&, Cell& cell, TableColumn* column,
                                                          const QVariant& item)
{
    // Items that aren't segment nodes are drawn unchanged.
    const SegmentTreeNode::Ref node = nodeOfItem(item);
    if (!node)
        return;
    // A match row has match info. An activity row has an activity but no match info. Any other
    // node is a segment row.
    const bool matchRow = node->matchInfo() != nullptr;
    const bool activityRow = !matchRow && node->activity() != nullptr;
    const QString identifier = column ? column->identifier() : kSegmentOutlineNameOrDate;

    if (identifier == kSegmentOutlineNameOrDate)
        if (auto* badgeCell = dynamic_cast<QZImageBadgeTextCell*>(&cell)) {
            QVariantList badges;
            // Nodes with an activity get one badge in the activity type's colour, or no badge when
            // the type has no colour. Nodes without one get their child count, so a segment with 3
            // matches shows "3".
            if (node->activity()) {
                const auto* types = tarvikData() ? tarvikData()->activityTypeStore().get() : nullptr;
                const Color typeColor =
                    types ? types->colorForId(node->activity()->activityTypeId().value_or(QString())) : Color();
                if (!typeColor.isNull())
                    badges << QVariant::fromValue(typeColor);
            } else {
                badges << stringWithFormat(localized(QStringLiteral("%ld")), static_cast<qint64>(node->countOfItems()));
            }
            badgeCell->setBadges(badges);
        }

    // Colour, font and background are set only on text cells.
    if (cell.kind() != Cell::Kind::TextField)
        return;
    // A highlighted cell keeps its selection colour. Otherwise match rows use the label colour's
    // highlight(0.4), activity rows highlight(0.2), and segment rows the plain label colour.
    if (!cell.isHighlighted()) {
        Color color = QZColors::labelColor();
        if (matchRow)
            color = color.highlight(0.4);
        else if (activityRow)
            color = color.highlight(0.2);
        cell.setTextColor(color.toQColor());
    }
    cell.setFont(matchRow ? m_matchInfoFont : (activityRow ? m_activityFont : m_segmentFont));
    // Only a rank-1 match is filled, in green at 0.3 alpha. Both the fill flag and the colour are
    // set on every call, so the green doesn't carry over to other rows drawn with the same cell.
    const bool fastest = matchRow && node->matchInfo()->rank() == 1;
    cell.setDrawsBackground(fastest);
    cell.setBackgroundColor(fastest ? QZColors::greenColor().withAlpha(0.3).toQColor() : QColor());
}
