/*
 * Runs the activity types sheet. An array controller bound to the types' items feeds the table,
 * sorted by category and then name, and filtered by the search text through the predicate
 * transformer. The table sends clicks, cell display, selection changes and image drops to this
 * controller. The controller edits the selected or clicked types directly, and the shared colour
 * panel and a pop-up menu reach it through the action table. The remove and default-image buttons
 * are re-enabled after every change to the selection or the content. When the sheet ends, the
 * editor delegate is notified.
 */
#include "src/views/ActivityTypesEditorWindowController.h"

#include "framework/controls/QZImageBadgeTextCell.h"
#include "platform/core/Localization.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Application.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"

#include <algorithm>

using namespace platform;

QVariant ActivityTypesEditorFilterPredicateValueTransformer::transformedValue(const QVariant& value) const
{
    // A null predicate becomes an invalid QVariant, so the binding sees no value rather than an
    // empty predicate.
    const PredicateRef predicate = predicateForValue(value);
    return predicate ? QVariant::fromValue(predicate) : QVariant();
}

PredicateRef ActivityTypesEditorFilterPredicateValueTransformer::predicateForValue(const QVariant& value)
{
    // Anything other than a string, and the empty string, yields no predicate, which leaves the
    // list unfiltered.
    if (value.typeId() != QMetaType::QString)
        return nullptr;
    const QString text = value.toString();
    if (text.isEmpty())
        return nullptr;
    const auto contains = [&](const char* key) {
        return ComparisonPredicate::withKeyPath(QString::fromLatin1(key), PredicateOperatorType::Contains, text,
                                                CaseInsensitivePredicateOption);
    };
    // A type matches when either its localized name or its localized category contains the text,
    // ignoring case. For example, "run" matches a type named "Trail Running" whatever its category
    // is.
    return CompoundPredicate::orPredicate({contains("localizedName"), contains("localizedCategory")});
}

const ActionTable& ActivityTypesEditorWindowController::staticActionTable()
{
    using Self = ActivityTypesEditorWindowController;
    // The table is built once, on the first call, and chains to the sheet base's table, so
    // selectors missing here fall back to the base. The selector strings must match those used by
    // menu items, the colour panel and the table.
    static const ActionTable table =
        ActionTableBuilder<Self>(&BaseSheetController::staticActionTable())
            .action(QStringLiteral("addActivityType:"), &Self::addActivityType)
            .action(QStringLiteral("removeActivityType:"), &Self::removeActivityType)
            .action(QStringLiteral("useDefaultActivityImageForSelection:"), &Self::useDefaultActivityImageForSelection)
            .action(QStringLiteral("cancel:"), &Self::cancel)
            .action(QStringLiteral("done:"), &Self::done)
            .action(QStringLiteral("changeColor:"), &Self::changeColor)
            .action(QStringLiteral("tableClicked:"), &Self::tableClicked)
            .action(QStringLiteral("chooseIntensityAssignment:"), &Self::chooseIntensityAssignment)
            .build();
    return table;
}

ActivityTypesEditorWindowController::ActivityTypesEditorWindowController(Ref<TarvikActivityTypes> types,
                                                                         UndoManager* undoManager, Document* document)
    : BaseSheetController(QStringLiteral("ActivityTypesEditor"), document),
      m_activityTypes(std::move(types)),
      m_undoManager(undoManager),
      m_arrayController(std::make_shared<ArrayController>())
{
    // An empty selection is allowed, so the remove and default-image buttons can become disabled.
    m_arrayController->setAvoidsEmptySelection(false);
    // The category is the primary sort key and the name breaks ties, both compared as localized
    // strings.
    m_arrayController->setSortDescriptors(
        {std::make_shared<SortDescriptor>(QStringLiteral("localizedCategory"), true, SortDescriptor::Comparison::LocalizedCompare),
         std::make_shared<SortDescriptor>(QStringLiteral("localizedName"), true, SortDescriptor::Comparison::LocalizedCompare)});
    // With no types object, the content is never bound and the table stays empty.
    if (m_activityTypes)
        m_arrayController->bind(BindingName::ContentArray, m_activityTypes, QStringLiteral("items"));
}

ActivityTypesEditorWindowController::~ActivityTypesEditorWindowController()
{
    // The table is held through a QPointer and may outlive the controller, so its data source and
    // delegate are cleared to stop it calling back into a destroyed object.
    if (TableView* table = m_tableView.data()) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    m_arrayController->unbind(BindingName::ContentArray);
    // The existence check comes first, so that merely checking the panel's target never creates
    // the shared panel. The target is cleared only when it still points at this controller.
    if (ColorPanel::sharedColorPanelExists() && ColorPanel::shared().target() == this)
        ColorPanel::shared().setTarget(nullptr);
}

void ActivityTypesEditorWindowController::setSearchFilter(const QString& text)
{
    m_searchFilter = text;
    // An empty text gives a null predicate, which removes the filter.
    m_arrayController->setFilterPredicate(ActivityTypesEditorFilterPredicateValueTransformer::predicateForValue(text));
    // The filter changes which rows are arranged, so the button states are recomputed.
    updateButtons();
}

TarvikActivityTypes::TypeList ActivityTypesEditorWindowController::selectedTypes() const
{
    TarvikActivityTypes::TypeList types;
    // Selected objects that are not activity types are skipped.
    for (const ObjectRef& object : m_arrayController->selectedObjects())
        if (auto type = std::dynamic_pointer_cast<TarvikActivityType>(object))
            types << type;
    return types;
}

TarvikActivityTypes::TypeRef ActivityTypesEditorWindowController::typeAtRow(int row) const
{
    const QList<ObjectRef>& arranged = m_arrayController->arrangedObjects();
    // Rows outside the arranged range, including -1 for "no row", give null.
    return row >= 0 && row < arranged.size() ? std::dynamic_pointer_cast<TarvikActivityType>(arranged.at(row)) : nullptr;
}

bool ActivityTypesEditorWindowController::canRemoveSelectedTypes() const
{
    const TarvikActivityTypes::TypeList types = selectedTypes();
    // An empty selection cannot be removed. A type with a missing usage total counts as unused,
    // and a single type with a positive total blocks the whole removal.
    return !types.isEmpty() &&
           std::none_of(types.begin(), types.end(), [](const auto& type) { return type->usageCounterTotal().value_or(0) > 0; });
}

bool ActivityTypesEditorWindowController::validateMenuItem(MenuItem& item)
{
    if (item.action() == QStringLiteral("removeActivityType:"))
        return canRemoveSelectedTypes();
    if (item.action() == QStringLiteral("useDefaultActivityImageForSelection:"))
        return !selectedTypes().isEmpty();
    // Every other menu item stays enabled.
    return true;
}

void ActivityTypesEditorWindowController::updateButtons()
{
    // Either button may not be loaded yet, in which case it is skipped.
    if (Button* remove = m_removeButton.data())
        remove->setEnabled(canRemoveSelectedTypes());
    if (Button* image = m_defaultImageButton.data())
        image->setEnabled(!selectedTypes().isEmpty());
}

void ActivityTypesEditorWindowController::addActivityType(const ActionArgument&)
{
    if (!m_activityTypes)
        return;
    const TarvikActivityTypes::TypeRef type = m_activityTypes->addNewType();
    // The binding has already placed the new type among the arranged objects, so its row can be
    // looked up directly.
    const qsizetype row = m_arrayController->arrangedObjects().indexOf(ObjectRef(type));
    // A search text may hide the new type: then the selection stays as it is.
    if (row < 0)
        return;
    // Scrolling happens first, so the newly selected row is already visible.
    if (TableView* table = m_tableView.data())
        table->scrollRowToVisible(int(row));
    m_arrayController->setSelectedObjects({type});
    updateButtons();
}

void ActivityTypesEditorWindowController::removeActivityType(const ActionArgument&)
{
    // Types in use keep the activities and items that name them meaningful.
    if (!m_activityTypes || !canRemoveSelectedTypes())
        return;
    // The check is repeated here because the action can arrive without menu or button validation.
    m_activityTypes->removeTypes(selectedTypes());
    // Removing types shrinks the selection, so the buttons are updated again.
    updateButtons();
}

void ActivityTypesEditorWindowController::useDefaultActivityImageForSelection(const ActionArgument&)
{
    for (const auto& type : selectedTypes())
        type->resetImage();
}

void ActivityTypesEditorWindowController::cancel(const ActionArgument&)
{
    // Code 0 means cancel and code 1 means done. Edits are already applied, so neither code undoes
    // anything here.
    endSheetWithReturnCode(0);
}

void ActivityTypesEditorWindowController::done(const ActionArgument&)
{
    // Ends a field edit in progress, which commits it.
    if (Window* sheet = windowIfLoaded())
        sheet->makeFirstResponder(sheet);
    endSheetWithReturnCode(1);
}

// While the flag is set, changeColor ignores actions, so loading the clicked colour into the panel
// does not recolour the selection. The target is set to null, which leaves the panel's action to
// travel through the responder chain.
void ActivityTypesEditorWindowController::colorClick(const Color& color)
{
    m_settingColorInPanel = true;
    ColorPanel& panel = ColorPanel::shared();
    panel.setTarget(nullptr);
    panel.setAction(QStringLiteral("changeColor:"));
    panel.setColor(color);
    panel.setShowsAlpha(true);
    panel.orderFront();
    m_settingColorInPanel = false;
}

void ActivityTypesEditorWindowController::changeColor(const ActionArgument&)
{
    if (m_settingColorInPanel)
        return;
    // The panel's current colour is applied to every selected type, not only to the type whose
    // swatch was clicked.
    const Color color = ColorPanel::shared().color();
    for (const auto& type : selectedTypes())
        type->setColor(color);
}

void ActivityTypesEditorWindowController::tableClicked(const ActionArgument&)
{
    TableView* table = m_tableView.data();
    // A click outside any column, where the column index is negative, is ignored. So is a click on
    // a row with no type.
    if (!table || table->clickedColumn() < 0)
        return;
    const TarvikActivityTypes::TypeRef type = typeAtRow(table->clickedRow());
    if (!type)
        return;
    // The column's identifier, not its position, decides what the click does. Clicks on other
    // columns do nothing here.
    const QString column = table->tableColumns().at(std::size_t(table->clickedColumn()))->identifier();
    if (column == QStringLiteral("color"))
        colorClick(type->color());
    else if (column == QStringLiteral("isDefault"))
        type->setIsDefault(!type->isDefault());
    else if (column == QStringLiteral("intensity"))
        popUpIntensityMenu(type);
}

void ActivityTypesEditorWindowController::popUpIntensityMenu(const TarvikActivityTypes::TypeRef& type)
{
    TableView* table = m_tableView.data();
    if (!m_activityTypes || !table)
        return;
    // Under the pointer that clicked the cell.
    const Event* click = Application::shared().currentEvent();
    // The event's window location is converted into table coordinates. When there is no current
    // event, the menu opens at the centre of the table.
    const QPointF location = click ? table->convertPointFromView(click->locationInWindow(), nullptr) : table->bounds().center();
    auto menu = Menu::make();
    MenuItem* current = nullptr;
    for (const auto& mapping : m_activityTypes->availableIntensityAssignments()) {
        MenuItem* item = menu->addItem(mapping->description(), QStringLiteral("chooseIntensityAssignment:"));
        item->setTarget(this);
        item->setTag(int(mapping->value()));
        // The tag carries the assignment value. The entry equal to the type's current value is
        // checked and becomes the item the menu is positioned on. If no entry matches, nothing is
        // checked and no item is passed.
        if (int(mapping->value()) == type->intensityAssignment()) {
            item->setState(ControlStateValueOn);
            current = item;
        }
    }
    // The type is remembered only for the length of the pop-up call, so chooseIntensityAssignment
    // acts only on a choice made while the menu is open.
    m_intensityMenuType = type;
    menu->popUpMenuPositioningItem(current, location, table);
    m_intensityMenuType = nullptr;
}

void ActivityTypesEditorWindowController::chooseIntensityAssignment(const ActionArgument& sender)
{
    const MenuItem* item = sender.senderAs<MenuItem>();
    if (item && m_intensityMenuType)
        m_intensityMenuType->setIntensityAssignment(item->tag());
}

void ActivityTypesEditorWindowController::didEndSheetWithReturnCode(long)
{
    // The delegate is told on both Cancel and Done, whatever the return code.
    if (m_editorDelegate)
        m_editorDelegate->activityTypesEditorWindowControllerDidClose(*this);
}

void ActivityTypesEditorWindowController::willDisplayCell(TableView& table, Cell& cell, TableColumn* column, int row)
{
    // Only text field cells are styled. Check boxes and other cells are left alone.
    if (!column || cell.kind() != Cell::Kind::TextField)
        return;
    const TarvikActivityTypes::TypeRef type = typeAtRow(row);
    const QString identifier = column->identifier();
    if (identifier == QStringLiteral("color")) {
        // Types that keep their category's colour show it too.
        if (type)
            cell.setObjectValue(type->color().toQColor());
        return;
    }
    // Selected rows use a bold font. The name and category columns use the regular control size,
    // and the other columns use the small size.
    const bool selected = table.selectedRowIndexes().containsIndex(row);
    const bool large = identifier == QStringLiteral("name") || identifier == QStringLiteral("category");
    const double size = systemFontSizeForControlSize(large ? ControlSize::Regular : ControlSize::Small);
    cell.setFont(selected ? Font::boldSystemFont(size) : Font::systemFont(size));
    auto* badged = dynamic_cast<QZImageBadgeTextCell*>(&cell);
    // The image and badges are set only for the name column, and only when the cell supports
    // badges and both a type and the types object are present.
    if (identifier != QStringLiteral("name") || !badged || !type || !m_activityTypes)
        return;
    // The image is tinted white on selected rows and with the text colour elsewhere.
    const Color tint = selected ? Color::white() : SystemColors::text();
    badged->setImage(m_activityTypes->imageForId(type->uniqueId(), tint, kTypeImageSize));
    QVariantList badges;
    // Each usage count above zero adds its own badge, activity count first. For example, 3
    // activities and 0 items give a single "3" badge. An unused type has its badges cleared.
    if (type->usageCounterTotal().value_or(0) >= 1) {
        for (const qint64 count : {type->activityUsageCounter(), type->equipmentUsageCounter()})
            if (count > 0)
                badges << localizedFormat(QStringLiteral("%ld"), count);
    }
    badged->setBadges(badges);
}

// ---- image drops ----

Image ActivityTypesEditorWindowController::draggedImageFromDraggingInfo(DraggingInfo& info)
{
    // File names take priority over TIFF data. Only the first file is read, and an empty file list
    // gives a null image.
    const Pasteboard& pasteboard = info.draggingPasteboard();
    if (pasteboard.types().contains(FilenamesPboardType)) {
        const QList<QUrl> files = pasteboard.readFileURLs();
        return files.isEmpty() ? Image() : Image::fromFile(files.first().toLocalFile());
    }
    if (pasteboard.types().contains(PasteboardTypeTIFF))
        return Image::fromData(pasteboard.dataForType(PasteboardTypeTIFF));
    return {};
}

unsigned ActivityTypesEditorWindowController::validateDrop(TableView&, DraggingInfo& info, int row,
                                                           TableViewDropOperation operation)
{
    // The drop is accepted only when it lands on an existing row, not between rows, and carries an
    // image that loads. A copy operation is then reported.
    if (operation != TableViewDropOperation::On || !typeAtRow(row) || draggedImageFromDraggingInfo(info).isNull())
        return DragOperationNone;
    return DragOperationCopy;
}

bool ActivityTypesEditorWindowController::acceptDrop(TableView&, DraggingInfo& info, int row,
                                                     TableViewDropOperation operation)
{
    // The validation checks are repeated and the image is read again from the pasteboard before it
    // is assigned.
    const TarvikActivityTypes::TypeRef type = typeAtRow(row);
    if (operation != TableViewDropOperation::On || !type)
        return false;
    const Image image = draggedImageFromDraggingInfo(info);
    if (image.isNull())
        return false;
    type->setImage(image);
    return true;
}
