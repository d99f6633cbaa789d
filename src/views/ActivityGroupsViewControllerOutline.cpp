// The sidebar's table: the outline bound to the tree controller, its cells, images and the
// cover shown while a track is edited.
#include "src/views/ActivityGroupsViewController.h"

#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/drawing/TarvikResources.h"
#include "platform/core/KeyValueCoding.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TableColumn.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikActivityTypes.h"

#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

using namespace platform;

namespace {

// A node row, or with a heading title the heading look.
class SidebarCell : public QZImageBadgeTextCell {
public:
    // A copy is built from the whole cell, so it keeps the heading too.
    std::unique_ptr<Cell> copy() const override { return std::make_unique<SidebarCell>(*this); }
    // Set for group roots and reset for every other row in willDisplayCellForItem; the cell is set
    // up again before each row is drawn, so a heading left from an earlier row never shows on a
    // node row.
    std::optional<AttributedString> heading;

    // Without a heading the normal image, badge and text drawing runs; with one, only the heading
    // text is drawn, centred vertically in the frame.
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, View* view) override
    {
        if (!heading) {
            QZImageBadgeTextCell::drawInteriorWithFrame(painter, frame, view);
            return;
        }
        constexpr double kHeadIndent = 20.0 - 16.0; // the indent counts from the outline's own inset
        const QSizeF size = platform::textSize(*heading);
        // Example: a frame from x 0, width 200, centre y 10 and a heading 14 high give a rect at x
        // 4, y 3, width 196, height 14.
        const QRectF rect(frame.left() + kHeadIndent, frame.center().y() - size.height() / 2, frame.width() - kHeadIndent,
                          size.height());
        platform::drawText(painter, *heading, rect);
    }
};

// Looks of the heading rows: upper case, bold small system font, dark grey with a white
// shadow one point below, spaced letters.
AttributedString headingText(const QString& title)
{
    TextAttributes attributes;
    attributes.font = Font::boldSystemFont(11.0);
    attributes.foregroundColor = Color::calibratedWhite(0.3, 1.0);
    TextShadow shadow;
    shadow.color = Color::calibratedWhite(1.0, 1.0);
    shadow.offset = QPointF(0.0, -1.0);
    shadow.blurRadius = 1.0;
    attributes.shadow = shadow;
    ParagraphStyle paragraph;
    // Long headings are cut at the end so they stay on one line.
    paragraph.lineBreakMode = LineBreakMode::TruncateTail;
    attributes.paragraphStyle = paragraph;
    attributes.kern = 1.5;
    return AttributedString(title.toUpper(), attributes);
}

// Drawn over the sidebar while it is disabled: a light veil.
class CoverView : public View {
public:
    using View::View;
    void drawRect(QPainter& painter, const QRectF&) override
    {
        // Fills the whole bounds, whatever dirty rect is passed, with white at 20 percent opacity.
        painter.fillRect(bounds(), Color::calibratedWhite(1.0, 0.2).toQColor());
    }
};

// Image resource names with the group types that use them; several types can share one image, as
// distance and mileage do, and a type not listed gets no default image.
const std::pair<const char*, QList<ActivityGroupType>> kDefaultImages[] = {
    {"ag_activity", {ActivityGroupTypeAll}},
    {"ag_date", {ActivityGroupTypeDate}},
    {"ag_distance", {ActivityGroupTypeDistance, ActivityGroupTypeMileage}},
    {"ag_duration", {ActivityGroupTypeDuration}},
    {"ag_regioncountry", {ActivityGroupTypeRegionCountry}},
    {"ag_regiondivision", {ActivityGroupTypeRegionDivision}},
    {"ag_regioncity", {ActivityGroupTypeRegionCity}},
    {"ag_location", {ActivityGroupTypeRegionLocation, ActivityGroupTypeLocation}},
    {"ag_route", {ActivityGroupTypeRegionRoute, ActivityGroupTypeRoute}},
    {"ag_tag", {ActivityGroupTypeTag}},
    {"ag_custom", {ActivityGroupTypeCustom}},
    {"ag_equipment", {ActivityGroupTypeEquipment}},
    {"ag_brand", {ActivityGroupTypeBrand}},
    {"ag_usage", {ActivityGroupTypeUsage}},
};

} // namespace

// Outline items come either as tree nodes that wrap an ActivityGroupNode or as the node itself;
// anything else gives a null ref.
ActivityGroupsViewController::NodeRef ActivityGroupsViewController::nodeOfItem(const QVariant& item)
{
    const ObjectRef object = kvc::toObject(item);
    if (auto tree = std::dynamic_pointer_cast<TreeNode>(object))
        return std::dynamic_pointer_cast<ActivityGroupNode>(tree->representedObject());
    return std::dynamic_pointer_cast<ActivityGroupNode>(object);
}

// Each image is loaded at 16 by 16 with a clear tint and stored under every type of its entry; a
// name that fails to load is skipped, so its types fall back to the empty Image that value
// returns.
void ActivityGroupsViewController::loadImages()
{
    for (const auto& [name, types] : kDefaultImages) {
        const auto image = TarvikResources::sharedResources().tintedScaledImageNamed(QString::fromLatin1(name), Color::clear(),
                                                                                    QSizeF(16, 16));
        if (!image || image->isNull())
            continue;
        for (ActivityGroupType type : types)
            m_images.insert(type, *image);
    }
}

// The table is loaded on the first lookup; if no image loaded, the map stays empty and loading is
// tried again on the next call.
Image ActivityGroupsViewController::defaultImageForGroupType(ActivityGroupType type) const
{
    if (m_images.isEmpty())
        const_cast<ActivityGroupsViewController*>(this)->loadImages();
    return m_images.value(type);
}

// Order of choice: roots get nothing; a node with an activity type id uses that type's image in
// the given tint when it is not null; a node without an image name uses its group type's default;
// otherwise the named resource is loaded with the tint.
Image ActivityGroupsViewController::imageForActivityGroup(const ActivityGroupNode* node, const Color& tint) const
{
    if (!node || node->isGroupRoot())
        return {};
    ActivityGroups* groups = activityGroups();
    if (!node->activityTypeId().isEmpty() && groups && groups->activityTypes())
        if (auto type = groups->activityTypes()->activityTypeForId(node->activityTypeId())) {
            const Image image = type->imageWithColor(tint, QSizeF());
            if (!image.isNull())
                return image;
        }
    if (node->imageName().isEmpty())
        return defaultImageForGroupType(node->groupType());
    QString name = node->imageName();
    QSizeF size;
    if (node->groupType() == ActivityGroupTypeRegionCountry || node->groupType() == ActivityGroupTypeRegionDivision) {
        const bool medium = m_outline && m_outline->rowSizeStyle() == TableView::RowSizeStyle::Medium;
        // Country and division names hold a placeholder that becomes a size suffix, so a medium
        // outline gets the "med" artwork and any other row size the "sml" one.
        name.replace(QLatin1String("%@"), medium ? QLatin1String("med") : QLatin1String("sml"));
        if (node->groupType() == ActivityGroupTypeRegionDivision)
            size = medium ? QSizeF(14, 14) : QSizeF(10, 10);
    }
    const auto image = TarvikResources::sharedResources().tintedScaledImageNamed(name, tint, size);
    return image ? *image : Image();
}

// Only nodes tied to an activity type get a relief, which is that type's image tinted white; roots
// and other nodes get an empty Image.
Image ActivityGroupsViewController::reliefImageForActivityGroup(const ActivityGroupNode* node) const
{
    if (!node || node->isGroupRoot() || node->activityTypeId().isEmpty())
        return {};
    return imageForActivityGroup(node, Color::calibratedWhite(1.0, 1.0));
}

void ActivityGroupsViewController::loadView()
{
    // The content starts at 200 by 400 and resizes with its container; the outline and its single
    // column take the content's full bounds and width.
    auto* content = new View(QRectF(0, 0, 200, 400));
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    m_outline = new OutlineView(content->bounds());
    m_outline->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    auto column = std::make_unique<TableColumn>(QStringLiteral("ActivityGroups"));
    column->setWidth(content->bounds().width());
    column->setEditable(false);
    auto cell = std::make_unique<SidebarCell>();
    cell->setEditable(false);
    cell->setLineBreakMode(LineBreakMode::TruncateTail);
    column->setDataCell(std::move(cell));
    // The column's value is each arranged node's title from the tree controller, so the cell text
    // comes from the binding while images and badges come from willDisplayCellForItem.
    column->bind(BindingName::Value, m_treeController, QStringLiteral("arrangedObjects.title"));
    m_outline->addTableColumn(std::move(column));
    m_outline->setSelectionHighlightStyle(TableView::SelectionHighlightStyle::SourceList);
    // The names use the whole width, less the scroller only while it shows.
    m_outline->setColumnAutoresizingStyle(TableView::ColumnAutoresizingStyle::LastColumnOnly);
    m_outline->setAllowsMultipleSelection(true);
    // Multiple selection is allowed but an empty one is not, so at least one row stays selected.
    m_outline->setAllowsEmptySelection(false);
    updateSidebarSize();
    m_outline->qtView()->setHeaderHidden(true);
    m_outline->setDelegate(this);
    content->addSubview(m_outline);
    setView(content);
    // The base loadView runs after setView; the two calls after it apply state that may have been
    // stored before the outline existed, since both return early without it.
    QZVisualEffectViewController::loadView();
    expandOutlineHeadings();
    setTreeViewDisabled(m_treeViewDisabled);
}

// Brings each top-level row's expansion in line with m_expandedHeadings, which is keyed by the
// heading node's value.
void ActivityGroupsViewController::expandOutlineHeadings()
{
    if (!m_outline)
        return;
    // While this is set, itemDidExpand and itemDidCollapse ignore the outline's callbacks, so
    // these programmatic changes are not recorded back.
    m_syncingOutline = true;
    // Rows are walked from last to first: expanding or collapsing a row only adds or removes rows
    // below it, which have already been visited, so the indices still to come stay valid.
    for (int row = m_outline->numberOfRows() - 1; row >= 0; --row) {
        if (m_outline->levelForRow(row) != 0)
            continue;
        const QVariant item = m_outline->itemAtRow(row);
        const NodeRef node = nodeOfItem(item);
        if (!node)
            continue;
        const bool expanded = m_expandedHeadings.contains(node->value());
        if (expanded && !m_outline->isItemExpanded(item))
            m_outline->expandItem(item);
        else if (!expanded && m_outline->isItemExpanded(item))
            m_outline->collapseItem(item);
    }
    m_syncingOutline = false;
}

// Runs before each row is drawn and sets up the cell for that row; cells of another class and
// items without a node are left alone.
void ActivityGroupsViewController::willDisplayCellForItem(OutlineView&, Cell& cell, TableColumn*, const QVariant& item)
{
    auto* sidebarCell = dynamic_cast<SidebarCell*>(&cell);
    const NodeRef node = nodeOfItem(item);
    if (!sidebarCell || !node)
        return;
    if (node->isGroupRoot()) {
        sidebarCell->heading = headingText(node->title());
        sidebarCell->setImage({});
        sidebarCell->setBadges({});
        return;
    }
    // Node rows drop any heading left from a heading row before their image, relief, progress and
    // badges are set.
    sidebarCell->heading.reset();
    sidebarCell->setImage(imageForActivityGroup(node.get(), Color::clear()));
    sidebarCell->setReliefImage(reliefImageForActivityGroup(node.get()));
    sidebarCell->setShowProgress(node->showsProgress());
    // The badge strings are handed to the cell as variants.
    QVariantList badges;
    for (const QString& badge : badgesForGroupNode(node.get()))
        badges.append(badge);
    sidebarCell->setBadges(badges);
}

bool ActivityGroupsViewController::isGroupItem(OutlineView&, const QVariant& item)
{
    return isHeading(nodeOfItem(item).get());
}

bool ActivityGroupsViewController::shouldShowOutlineCellForItem(OutlineView&, const QVariant& item)
{
    return shouldShowOutlineCell(nodeOfItem(item).get());
}

bool ActivityGroupsViewController::shouldSelectItem(OutlineView&, const QVariant& item)
{
    // While the tree is disabled no row can be selected, whatever the node allows.
    return !m_treeViewDisabled && shouldSelect(nodeOfItem(item).get());
}

bool ActivityGroupsViewController::shouldCollapseItem(OutlineView&, const QVariant& item)
{
    return shouldCollapse(nodeOfItem(item).get());
}

void ActivityGroupsViewController::itemDidExpand(OutlineView&, const QVariant& item)
{
    // Forwards to the node overload only for expansions made outside the heading sync.
    if (!m_syncingOutline)
        itemDidExpand(nodeOfItem(item).get());
}

void ActivityGroupsViewController::itemDidCollapse(OutlineView&, const QVariant& item)
{
    if (!m_syncingOutline)
        itemDidCollapse(nodeOfItem(item).get());
}

// The flag is stored even before the view loads; loadView applies it.
void ActivityGroupsViewController::setTreeViewDisabled(bool disabled)
{
    m_treeViewDisabled = disabled;
    if (!m_outline)
        return;
    View* content = view();
    if (disabled) {
        if (!m_coverView) {
            // The blur of the veil is left out: there is no background filter here.
            m_coverView = new CoverView(content->bounds());
            m_coverView->setAutoresizingMask(m_outline->autoresizingMask());
            m_coverView->setAlphaValue(0.0);
        }
        if (m_coverView->superview() != m_outline->superview())
            m_outline->superview()->addSubview(m_coverView);
    } else if (m_coverView) {
        m_coverView->removeFromSuperview();
        // Enabling removes the veil from its superview and deletes it.
        delete m_coverView.data();
    }
    m_outline->setEnabled(!disabled);
    // The scroller is disabled too, so the veiled list cannot be scrolled.
    m_outline->qtView()->verticalScrollBar()->setEnabled(!disabled);
}

// Maps the outline's drop row and operation to a target node and index: a drop on a row targets
// that row's node with index -1; a drop between rows targets the node above with index 0; a drop
// above the first row, or with no outline, gives no target. Example: a drop at row 3 between rows
// gives the node of row 2 and index 0.
std::pair<ActivityGroupsViewController::NodeRef, qsizetype>
ActivityGroupsViewController::dropTarget(int row, TableViewDropOperation operation) const
{
    if (!m_outline)
        return {};
    if (operation == TableViewDropOperation::On)
        return {nodeOfItem(m_outline->itemAtRow(row)), -1};
    if (row <= 0)
        return {};
    return {nodeOfItem(m_outline->itemAtRow(row - 1)), 0}; // after the group above
}

unsigned ActivityGroupsViewController::validateDrop(TableView&, DraggingInfo& info, int row, TableViewDropOperation operation)
{
    const auto [target, index] = dropTarget(row, operation);
    const QByteArray data = info.draggingPasteboard().dataForType(kActivityGroupsDragDropPboardType);
    // Offers only a move, and only when the node-level check passes for the pasteboard data of the
    // sidebar's drag type.
    return validateDrop(data, target.get()) ? DragOperationMove : DragOperationNone;
}

bool ActivityGroupsViewController::acceptDrop(TableView&, DraggingInfo& info, int row, TableViewDropOperation operation)
{
    const auto [target, index] = dropTarget(row, operation);
    return acceptDrop(info.draggingPasteboard().dataForType(kActivityGroupsDragDropPboardType), target, index);
}

// Fails without an outline or when the chosen rows give no data; otherwise the data is put on the
// pasteboard under the sidebar's drag type.
bool ActivityGroupsViewController::writeRowsWithIndexes(TableView&, const IndexSet& rows, Pasteboard& pasteboard)
{
    if (!m_outline)
        return false;
    NodeList nodes;
    for (qsizetype row : rows.indexes())
        nodes.append(nodeOfItem(m_outline->itemAtRow(int(row))));
    const QByteArray data = draggedDataFromItems(nodes);
    return !data.isEmpty() && pasteboard.setData(data, kActivityGroupsDragDropPboardType);
}
