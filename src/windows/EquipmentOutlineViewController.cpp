/*
 * Lists equipment items in an outline. A content ArrayController holds the filtered items, and a
 * TreeController bound to its arranged objects sorts them into one flat level that the outline's
 * columns are bound to. Observers of the tree's selection and of the preferences' unit options are
 * registered once in awakeFromNib, flagged by m_observing, and removed in the destructor. Sort
 * order and column setup are written to the document preferences and restored from them.
 * Double-clicks send an edit action chosen by modifier keys, and the name cell gets the activity
 * icon and a selection-order badge.
 */
#include "src/windows/EquipmentOutlineViewController.h"
#include "platform/archive/CodedValueVariant.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/drawing/ChartColors.h"
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/QZColors.h"

#include "platform/archive/CodedValue.h"
#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Event.h"

using namespace platform;

namespace {

const QString kNameColumn = QStringLiteral("name");
const QString kSelectedObjects = QStringLiteral("selectedObjects");
const QString kUnitOptions = QStringLiteral("unitOptions");

// The model object of an outline row: the outline shows the tree controller's nodes.
ObjectRef representedObjectOfItem(const QVariant& item)
{
    const ObjectRef object = kvc::toObject(item);
    if (auto node = std::dynamic_pointer_cast<TreeNode>(object))
        return node->representedObject();
    return object;
}

} // namespace

const ActionTable& EquipmentOutlineViewController::staticActionTable()
{
    using Self = EquipmentOutlineViewController;
    // Chained to the base table, so inherited actions still resolve.
    static const ActionTable table = ActionTableBuilder<Self>(&ActivityCollectionBaseViewController::staticActionTable())
                                         .action(QStringLiteral("outlineViewDoubleClick:"), &Self::outlineViewDoubleClick)
                                         .build();
    return table;
}

EquipmentOutlineViewController::EquipmentOutlineViewController(std::shared_ptr<TarvikData> data,
                                                               TarvikDocumentPreferences* preferences)
    : ActivityCollectionBaseViewController(std::move(data)), m_preferences(preferences)
{
    // Without preferences, or without a stored key, the list sorts by name; missing preferences
    // also mean ascending.
    const std::optional<QString> key = m_preferences ? m_preferences->equipmentOutlineSortDescriptorKey() : std::nullopt;
    const bool ascending = !m_preferences || m_preferences->equipmentOutlineSortDescriptorAscending();
    m_sortDescriptors = {initialSortDescriptor(key, ascending)};
    // The content holds the filtered items; the tree presents them sorted as one flat level.
    m_contentController = std::make_shared<QZArrayController>();
    m_treeController = std::make_shared<TreeController>();
    // An empty selection is allowed, so clearing the selection does not pick a row.
    m_treeController->setAvoidsEmptySelection(false);
    m_treeController->setSortDescriptors(m_sortDescriptors);
    m_treeController->bind(BindingName::ContentArray, m_contentController, QStringLiteral("arrangedObjects"));
}

EquipmentOutlineViewController::~EquipmentOutlineViewController()
{
    // The notification lambdas capture this, so they are dropped before anything else is torn
    // down.
    m_columnObservations.clear();
    // Removed only if awakeFromNib registered them, with the same keys and contexts.
    if (m_observing) {
        m_treeController->removeObserver(this, kSelectedObjects, kEquipmentOutlineViewControllerSelectionChangeContext);
        AppPreferences::sharedPreferences().removeObserver(this, kUnitOptions, kEquipmentOutlineViewControllerUnitOptionsChangeContext);
    }
    if (m_treeController)
        m_treeController->unbind(BindingName::ContentArray);
    if (m_contentController)
        m_contentController->unbind(BindingName::ContentArray);
    if (m_outlineView) {
        m_outlineView->setDataSource(nullptr);
        m_outlineView->setDelegate(nullptr);
    }
}

QStringList EquipmentOutlineViewController::defaultVisibleColumns()
{
    // The columns shown at first and restored by the header menu's Reset.
    return {"name", "brand", "duration", "distance", "usageCount", "date", "retired", "rating", "tagList"};
}

SortDescriptorRef EquipmentOutlineViewController::initialSortDescriptor(const std::optional<QString>& storedKey,
                                                                        bool storedAscending)
{
    // The notes hold rich text, which sorts nothing useful.
    if (!storedKey || storedKey->isEmpty() || *storedKey == QStringLiteral("notes"))
        return std::make_shared<SortDescriptor>(kNameColumn, true);
    return std::make_shared<SortDescriptor>(*storedKey, storedAscending);
}

// ---- lifecycle -------------------------------------------------------------------------

void EquipmentOutlineViewController::awakeFromNib()
{
    // Loading the view runs this; a second run would observe twice.
    if (m_observing || !m_outlineView)
        return;
    m_treeController->addObserver(this, kSelectedObjects, ObservingOptionNew, kEquipmentOutlineViewControllerSelectionChangeContext);
    AppPreferences::sharedPreferences().addObserver(this, kUnitOptions, ObservingOptionNew,
                                                    kEquipmentOutlineViewControllerUnitOptionsChangeContext);
    m_observing = true;
    QZOutlineView* outline = m_outlineView;
    outline->setTarget(this);
    outline->setDoubleAction(QStringLiteral("outlineViewDoubleClick:"));
    outline->setMenu(contextMenu());
    outline->setDelegate(this);
    m_headerMenu = Menu::make();
    outline->prepareColumnsHeaderMenu(*m_headerMenu, localized(QStringLiteral("Reset")), defaultVisibleColumns());
    outline->setHeaderMenu(m_headerMenu);
    restoreStoredColumnSetup();
    auto& center = NotificationCenter::defaultCenter();
    // The outline is passed as the sender filter, so only its own column moves and resizes are
    // handled.
    const void* table = static_cast<const View*>(outline);
    m_columnObservations.push_back(center.observe(TableViewColumnDidMoveNotification, table,
                                                  [this](const Notification&) { outlineViewColumnDidMove(); }));
    m_columnObservations.push_back(center.observe(TableViewColumnDidResizeNotification, table,
                                                  [this](const Notification&) { outlineViewColumnDidResize(); }));
}

void EquipmentOutlineViewController::restoreStoredColumnSetup()
{
    if (!m_preferences || m_preferences->equipmentOutlineColumnSetup().isNil())
        return;
    // A setup that is no list of columns is damaged: the default columns stay.
    const QVariant stored = m_preferences->equipmentOutlineColumnSetup().toVariant();
    // Only a stored list is applied; any other stored value leaves the columns as built.
    if (stored.typeId() == QMetaType::QVariantList)
        m_outlineView->restoreColumnSetup(stored.toList());
}

void EquipmentOutlineViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&, const void* context)
{
    if (context == kEquipmentOutlineViewControllerSelectionChangeContext) {
        // Selection changes that arrive while the selection is being reset are not passed on.
        if (!willResetSelection())
            sendSelectionChangedMessage();
    } else if (context == kEquipmentOutlineViewControllerUnitOptionsChangeContext) {
        if (m_outlineView)
            m_outlineView->reloadData();
    }
}

// ---- selection ---------------------------------------------------------------------------

Equipment* EquipmentOutlineViewController::equipmentFromRepresentedObject(const ObjectRef& object)
{
    // Null for any object that is not Equipment, including null.
    return dynamic_cast<Equipment*>(object.get());
}

ObjectRef EquipmentOutlineViewController::currentObject() const
{
    const QList<ObjectRef> selected = currentSelection();
    return selected.isEmpty() ? nullptr : selected.first();
}

QList<ObjectRef> EquipmentOutlineViewController::currentActivityCollection() const
{
    // The filtered model items, not the tree's nodes.
    return m_contentController ? m_contentController->arrangedObjects() : QList<ObjectRef>();
}

QList<ObjectRef> EquipmentOutlineViewController::currentSelection() const
{
    return m_treeController ? m_treeController->selectedObjects() : QList<ObjectRef>();
}

void EquipmentOutlineViewController::setCurrentSelection(const QList<ObjectRef>& objects)
{
    if (m_treeController && m_outlineView)
        ActivityCollectionBaseViewController::setCurrentSelection(objects, *m_treeController, *m_outlineView);
}

View* EquipmentOutlineViewController::collectionContainerView() const
{
    return m_outlineView;
}

ObjectRef EquipmentOutlineViewController::clickedContextObject() const
{
    // The right-clicked or double-clicked row wins; with no clicked row, or no object in it, the
    // current equipment is used.
    if (m_outlineView && m_outlineView->clickedRow() >= 0)
        if (ObjectRef clicked = representedObjectOfItem(m_outlineView->itemAtRow(m_outlineView->clickedRow())))
            return clicked;
    return currentEquipment();
}

ObjectRef EquipmentOutlineViewController::contextEquipment() const
{
    ObjectRef object = clickedContextObject();
    return equipmentFromRepresentedObject(object) ? object : nullptr;
}

void EquipmentOutlineViewController::sendSelectionChangedMessage()
{
    selectionChanged(QVariant::fromValue(currentSelection()));
}

// ---- menus, clicks and anchors -----------------------------------------------------------

bool EquipmentOutlineViewController::validateMenuItem(MenuItem& item)
{
    static const QStringList needingEquipment = {QStringLiteral("editCurrentEquipment:"), QStringLiteral("editCurrentActivityType:"),
                                                 QStringLiteral("editEquipmentChecks:"), QStringLiteral("delete:")};
    // Editing and deleting are enabled only when the click or the selection gives an Equipment.
    if (needingEquipment.contains(item.action()))
        return contextEquipment() != nullptr;
    return true;
}

QString EquipmentOutlineViewController::doubleClickActionForModifiers(unsigned modifierFlags)
{
    const bool option = modifierFlags & OptionKeyMask;
    const bool shift = modifierFlags & ShiftKeyMask;
    // Option with shift opens the checks and option alone opens the activity type. Anything else,
    // shift alone included, edits the item.
    if (option && shift)
        return QStringLiteral("editEquipmentChecks:");
    if (option)
        return QStringLiteral("editCurrentActivityType:");
    return QStringLiteral("editCurrentEquipment:");
}

void EquipmentOutlineViewController::outlineViewDoubleClick(const ActionArgument&)
{
    const Event* event = Application::shared().currentEvent();
    // Falls back to the modifier keys held now when there is no current event.
    const QString action = doubleClickActionForModifiers(event ? event->modifierFlags() : Event::currentModifierFlags());
    // No target: the first responder that answers it.
    Application::shared().sendAction(action, nullptr, ActionArgument(this));
}

ActivityCollectionBaseViewController::Anchor EquipmentOutlineViewController::anchorFrameForEquipment(const ObjectRef& equipment,
                                                                                                    const QString&) const
{
    Anchor anchor;
    if (!m_outlineView || !equipment)
        return anchor;
    // A linear search for the item's row; an item not shown gives an empty anchor.
    for (int row = 0; row < m_outlineView->numberOfRows(); ++row) {
        if (representedObjectOfItem(m_outlineView->itemAtRow(row)) != equipment)
            continue;
        // Only the visible part of the row counts, so a row scrolled out of view yields an empty
        // anchor.
        QRectF rect = m_outlineView->rectOfRow(row).intersected(m_outlineView->visibleRect());
        if (rect.isEmpty())
            return anchor;
        // Narrows the row to a square at its centre: an 800 by 20 row gets an inset of 390 on each
        // side and leaves a 20 by 20 square.
        const double inset = std::trunc((rect.width() - rect.height()) * 0.5);
        rect.adjust(inset, 0, -inset, 0);
        // Converted into window coordinates by passing a null view.
        anchor.frame = m_outlineView->convertRectToView(rect, nullptr);
        return anchor;
    }
    return anchor;
}

// ---- sorting and columns -----------------------------------------------------------------

void EquipmentOutlineViewController::sortDescriptorsDidChange(TableView& table, const QList<SortDescriptorRef>&)
{
    // The tree takes the full list of descriptors, but only the first one is stored.
    if (m_treeController)
        m_treeController->setSortDescriptors(table.sortDescriptors());
    if (table.sortDescriptors().isEmpty() || !m_preferences)
        return;
    const SortDescriptorRef descriptor = table.sortDescriptors().first();
    m_preferences->setEquipmentOutlineSortDescriptorKey(descriptor->key());
    m_preferences->setEquipmentOutlineSortDescriptorAscending(descriptor->ascending());
}

void EquipmentOutlineViewController::storeColumnSetup()
{
    // Saving is skipped while a setup is being restored, so the states in between do not overwrite
    // the stored setup.
    if (!m_outlineView || !m_preferences || m_outlineView->restoringSetup())
        return;
    m_preferences->setEquipmentOutlineColumnSetup(codedValueFromVariant(m_outlineView->columnSetup()));
}

// ---- decoration --------------------------------------------------------------------------

void EquipmentOutlineViewController::willDisplayCellForItem(OutlineView&, Cell& cell, TableColumn* column, const QVariant& item)
{
    const Color textColor = QZColors::labelColor();
    // The name cell is decorated when the column is the name column or is not given.
    if (!column || column->identifier() == kNameColumn) {
        if (auto* badgeCell = dynamic_cast<QZImageBadgeTextCell*>(&cell)) {
            auto* equipment = equipmentFromRepresentedObject(representedObjectOfItem(item));
            Image image;
            QVariantList badges, badgeColors;
            Color badgeTextColor;
            if (equipment) {
                if (const auto* types = tarvikData() ? tarvikData()->activityTypeStore().get() : nullptr)
                    image = types->imageForId(equipment->activityTypeId().value_or(QString()), textColor, QSizeF(16, 16));
                const qint64 order = equipment->selectionOrderIndex();
                // Only a real selection order gets a badge, shown one-based. Order 0 shows "1" in
                // chart series colour 0, with white text when that colour is darker than 0.5.
                if (order >= 0 && order != Equipment::NSNotFound) {
                    badges << localizedStringWithFormat(QStringLiteral("%ld"), order + 1);
                    const Color series = colorForMultiSeriesChartSeriesWithIndex(order);
                    badgeColors << QVariant::fromValue(series);
                    badgeTextColor = isDarkerThan(series, 0.5) ? Color::white() : textColor;
                }
            }
            // Set even when there is no item, so a reused cell drops the previous row's icon and
            // badges.
            badgeCell->setImage(image);
            badgeCell->setBadges(badges);
            badgeCell->setBadgeColors(badgeColors);
            badgeCell->setBadgeTextColor(badgeTextColor);
        }
    }
    if (cell.kind() == Cell::Kind::TextField)
        cell.setTextColor((cell.isHighlighted() ? Color::white() : textColor).toQColor());
}
