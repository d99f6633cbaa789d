// The popover content "EquipmentMaintenanceChecks", laid out in code: the checks table with
// its columns above a bar with the add/remove control, Reset and Done.

#include "src/windows/EquipmentMaintenanceChecksViewController.h"

#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/SegmentedControl.h"

using namespace platform;

namespace {

// Height of the whole content. The bar takes the bottom 40 points and the table takes the rest
// less a 10-point margin.
constexpr double kChecksEditorWidth = 640.0;
constexpr double kChecksEditorHeight = 200.0;
constexpr double kChecksEditorMargin = 10.0;
constexpr double kChecksEditorBarHeight = 40.0;

// Picks the cell used to show a column.
enum class ChecksEditorCell { Text, PopUp, CheckBox };

// The title key is localized for the header. The key path is read from each arranged check, and
// only editable columns accept typing.
struct ChecksEditorColumn {
    const char* identifier;
    const char* titleKey;
    const char* keyPath;
    double width;
    ChecksEditorCell cell;
    bool editable;
};

// The widths add up to 604 of the table's 620 points.
const ChecksEditorColumn kChecksEditorColumns[] = {
    {"type", "UI-EQ-CK:Column:Type", "type", 100, ChecksEditorCell::PopUp, false},
    {"value", "UI-EQ-CK:Column:Value", "valueStr", 90, ChecksEditorCell::Text, true},
    {"unit", "UI-EQ-CK:Column:Unit", "valueUnit", 60, ChecksEditorCell::Text, false},
    {"message", "UI-EQ-CK:Column:Message", "message", 190, ChecksEditorCell::Text, true},
    {"sound", "UI-EQ-CK:Column:Sound", "sound", 120, ChecksEditorCell::PopUp, false},
    {"fired", "UI-EQ-CK:Column:Fired", "fired", 44, ChecksEditorCell::CheckBox, false},
};

// Pop-up columns get a pop-up button cell and check-box columns a button cell. Text columns use a
// default cell.
std::unique_ptr<Cell> makeChecksEditorCell(ChecksEditorCell kind)
{
    switch (kind) {
    case ChecksEditorCell::PopUp: return std::make_unique<Cell>(Cell::Kind::PopUpButton);
    case ChecksEditorCell::CheckBox: return std::make_unique<Cell>(Cell::Kind::Button);
    case ChecksEditorCell::Text: break;
    }
    return std::make_unique<Cell>();
}

} // namespace

void EquipmentMaintenanceChecksViewController::loadView()
{
    auto* root = new View(QRectF(0, 0, kChecksEditorWidth, kChecksEditorHeight));
    // At y = 40, just above the bar: 620 points wide and 200 − 40 − 10 = 150 points tall.
    auto* table = new TableView(QRectF(kChecksEditorMargin, kChecksEditorBarHeight, kChecksEditorWidth - 2 * kChecksEditorMargin,
                                       kChecksEditorHeight - kChecksEditorBarHeight - kChecksEditorMargin));
    table->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    table->setRowSizeStyle(TableView::RowSizeStyle::Small);
    table->setUsesAlternatingRowBackgroundColors(true);
    table->setAllowsMultipleSelection(false);
    // Each column is bound to "arrangedObjects." plus its key path. For example, the value column
    // shows each check's valueStr.
    for (const ChecksEditorColumn& layout : kChecksEditorColumns) {
        auto column = std::make_unique<TableColumn>(QString::fromLatin1(layout.identifier));
        column->setTitle(localized(QString::fromLatin1(layout.titleKey)));
        column->setWidth(layout.width);
        column->setEditable(layout.editable);
        auto cell = makeChecksEditorCell(layout.cell);
        if (QString::fromLatin1(layout.identifier) == QStringLiteral("type")) {
            QStringList titles;
            // A type without a localized name gets an empty title, so each title keeps its place
            // in this order.
            for (const qint32 type : {MaintenanceCheckTypeDistance, MaintenanceCheckTypeDuration, MaintenanceCheckTypeUsages,
                                      MaintenanceCheckTypeExpiration})
                titles << TarvikLocalizedMaintenanceCheckTypeName(type).value_or(QString());
            cell->setItemTitles(titles);
        }
        column->setDataCell(std::move(cell));
        column->bind(BindingName::Value, m_checksController,
                     QStringLiteral("arrangedObjects.") + QString::fromLatin1(layout.keyPath));
        table->addTableColumn(std::move(column));
    }
    table->setTarget(this);
    // Clicks in the table go to tableClicked:.
    table->setAction(QStringLiteral("tableClicked:"));
    root->addSubview(table);
    m_tableView = table;

    // Sits at the left of the bar. It is 64 points wide, holding two 30-point segments.
    auto* addRemove = new SegmentedControl(QRectF(kChecksEditorMargin, 8, 64, 24));
    addRemove->setSegmentCount(2);
    // Momentary tracking means a segment does not stay selected after a click.
    addRemove->setTrackingMode(SegmentedControl::TrackingMode::Momentary);
    addRemove->setLabel(QStringLiteral("+"), kAddCheckSegment);
    addRemove->setLabel(QStringLiteral("\u2212"), kRemoveCheckSegment);
    addRemove->setWidth(30, kAddCheckSegment);
    addRemove->setWidth(30, kRemoveCheckSegment);
    addRemove->setTarget(this);
    addRemove->setAction(QStringLiteral("addRemoveCheck:"));
    addRemove->setAutoresizingMask(ViewMaxXMargin | ViewMaxYMargin);
    root->addSubview(addRemove);
    m_addRemoveControl = addRemove;

    // "right" is the distance from the left edge of the button to the right edge of the view. Done
    // is at 640 − 100 = 540, ending at 630, and Reset is at 640 − 196 = 444, ending at 534, with 6
    // points between them.
    const auto makeButton = [&](double right, const QString& action) {
        auto* button = new Button(Button::Type::Push, QRectF(kChecksEditorWidth - right, 6, 90, 28));
        button->setTarget(this);
        button->setAction(action);
        button->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
        root->addSubview(button);
        return button;
    };
    m_resetButton = makeButton(kChecksEditorMargin + 186, QStringLiteral("resetChecks:"));
    m_doneButton = makeButton(kChecksEditorMargin + 90, QStringLiteral("doneEdit:"));
    // Return presses Done.
    m_doneButton->setKeyEquivalent(QStringLiteral("\r"));
    setView(root);
}
