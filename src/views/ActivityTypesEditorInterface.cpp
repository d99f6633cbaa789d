// The window "ActivityTypesEditor", laid out in code: the search field, the table of types
// with its columns, and the add, remove, default-image, Cancel and Done buttons.

#include "src/views/ActivityTypesEditorWindowController.h"

#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/controls/QZSmallCells.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SearchField.h"

using namespace platform;

namespace {

// These constants set the sheet's initial size. The table and button frames below are computed
// from them, and autoresizing masks keep the layout when the sheet resizes.
constexpr double kTypesEditorWidth = 820.0;
constexpr double kTypesEditorHeight = 460.0;
constexpr double kTypesEditorMargin = 16.0;

// The cell kind picks both the data cell and whether the column is editable in place; Text uses
// the plain default cell.
enum class TypesEditorCell { Text, NameWithImage, Color, CheckBox, PopUp };

// One table column: its identifier, the localization key of its title, the key path bound under
// arrangedObjects, and its width.
struct TypesEditorColumn {
    const char* identifier;
    const char* titleKey;
    const char* keyPath;
    double width;
    TypesEditorCell cell;
};

// The order of this table is the column order. The widths add up to 190 + 120 + 46 + 52 + 92 + 5 ×
// 64 = 820, which is more than the 788-point table.
const TypesEditorColumn kTypesEditorColumns[] = {
    {"name", "UI:ActivityTypesEditor:Name", "localizedName", 190, TypesEditorCell::NameWithImage},
    {"category", "UI:ActivityTypesEditor:Category", "localizedCategory", 120, TypesEditorCell::Text},
    {"color", "UI:ActivityTypesEditor:Color", "color", 46, TypesEditorCell::Color},
    {"isDefault", "UI:ActivityTypesEditor:Default", "isDefault", 52, TypesEditorCell::CheckBox},
    {"intensity", "UI:ActivityTypesEditor:Intensity", "intensityAssignment", 92, TypesEditorCell::PopUp},
    {"activityPartName", "UI:ActivityTypesEditor:Part", "localizedActivityPartName", 64, TypesEditorCell::Text},
    {"exerciseName", "UI:ActivityTypesEditor:Exercise", "localizedExerciseName", 64, TypesEditorCell::Text},
    {"countedUnitsName", "UI:ActivityTypesEditor:Counted Units", "localizedExerciseCountedUnitsName", 64,
     TypesEditorCell::Text},
    {"groupName", "UI:ActivityTypesEditor:Group", "localizedExerciseGroupName", 64, TypesEditorCell::Text},
    {"isActiveName", "UI:ActivityTypesEditor:Active Flag", "localizedExerciseIsActiveName", 64, TypesEditorCell::Text},
};

// Every enumerator is handled inside the switch, so a new kind makes the compiler warn.
std::unique_ptr<Cell> makeTypesEditorCell(TypesEditorCell kind, const TarvikActivityTypes* types)
{
    switch (kind) {
    case TypesEditorCell::NameWithImage: {
        auto cell = std::make_unique<QZImageBadgeTextCell>();
        cell->setVerticalAlignment(1);
        return cell;
    }
    case TypesEditorCell::Color: return std::make_unique<QZColorCell>();
    case TypesEditorCell::CheckBox: return std::make_unique<Cell>(Cell::Kind::Button);
    case TypesEditorCell::PopUp: {
        auto cell = std::make_unique<Cell>(Cell::Kind::PopUpButton);
        QStringList titles;
        // Titles follow the order of availableIntensityAssignments, so a pop-up index matches an
        // index in that list. Without types, the pop-up has no items.
        if (types)
            for (const auto& mapping : types->availableIntensityAssignments())
                titles << mapping->description();
        cell->setItemTitles(titles);
        return cell;
    }
    case TypesEditorCell::Text: break;
    }
    return std::make_unique<Cell>();
}

// The parent view takes the button, and the returned pointer is not owning.
Button* makeTypesEditorButton(View& parent, const QRectF& frame, const QString& title, const QString& action,
                              ActionTarget* target, unsigned autoresizing)
{
    auto* button = new Button(Button::Type::Push, frame);
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(action);
    button->setAutoresizingMask(autoresizing);
    parent.addSubview(button);
    return button;
}

} // namespace

void ActivityTypesEditorWindowController::loadWindow()
{
    std::unique_ptr<Window> window = makeSheetWindow(QSizeF(kTypesEditorWidth, kTypesEditorHeight));
    auto* content = new View(QRectF(0, 0, kTypesEditorWidth, kTypesEditorHeight));
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);

    // The field sits in the top-right corner at x = 820 − 16 − 220 = 584 and y = 424. Flexible
    // left and bottom margins keep it there when the sheet grows.
    auto* search = new SearchField(QRectF(kTypesEditorWidth - kTypesEditorMargin - 220, kTypesEditorHeight - 36, 220, 24));
    search->setPlaceholderString(localized(QStringLiteral("UI:ActivityTypesEditor:Search")));
    search->setAutoresizingMask(ViewMinXMargin | ViewMinYMargin);
    // Every keystroke refilters the list. The search field is the connection's context, so the
    // connection ends with the field.
    QObject::connect(search->lineEditor(), &QLineEdit::textChanged, search,
                     [this](const QString& text) { setSearchFilter(text); });
    content->addSubview(search);
    m_searchField = search;

    // The table runs from 52 points above the bottom to 48 points below the top: 460 − 100 = 360
    // tall.
    auto* table = new TableView(QRectF(kTypesEditorMargin, 52, kTypesEditorWidth - 2 * kTypesEditorMargin,
                                       kTypesEditorHeight - 52 - 48));
    table->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    table->setRowHeight(36);
    table->setAllowsMultipleSelection(true);
    table->setUsesAlternatingRowBackgroundColors(true);
    for (const TypesEditorColumn& layout : kTypesEditorColumns) {
        auto column = std::make_unique<TableColumn>(QString::fromLatin1(layout.identifier));
        column->setTitle(localized(QString::fromLatin1(layout.titleKey)));
        column->setWidth(layout.width);
        // Only text is edited in place; the swatch, the check box and the pop-up act on a click.
        column->setEditable(layout.cell == TypesEditorCell::Text || layout.cell == TypesEditorCell::NameWithImage);
        column->setDataCell(makeTypesEditorCell(layout.cell, m_activityTypes.get()));
        QVariantMap options;
        // Only the color column gets binding options; the others bind with an empty map.
        if (layout.cell == TypesEditorCell::Color)
            options = {{BindingOption::ConditionallySetsEditable, true}, {BindingOption::RaisesForNotApplicableKeys, true}};
        // For example, the name column binds to "arrangedObjects.localizedName".
        column->bind(BindingName::Value, m_arrayController, QStringLiteral("arrangedObjects.") + QString::fromLatin1(layout.keyPath),
                     options);
        table->addTableColumn(std::move(column));
    }
    table->setTarget(this);
    table->setAction(QStringLiteral("tableClicked:"));
    content->addSubview(table);
    m_tableView = table;

    // In y-up coordinates, flexible right and top margins pin a button to the bottom-left, and
    // flexible left and top margins pin it to the bottom-right.
    const unsigned bottomLeft = ViewMaxXMargin | ViewMaxYMargin;
    const unsigned bottomRight = ViewMinXMargin | ViewMaxYMargin;
    makeTypesEditorButton(*content, QRectF(kTypesEditorMargin, 12, 32, 28), QStringLiteral("+"),
                          QStringLiteral("addActivityType:"), this, bottomLeft);
    // The buttons form a row from the left: + spans 16–48, − spans 52–84, and the default-image
    // button starts at 92.
    m_removeButton = makeTypesEditorButton(*content, QRectF(kTypesEditorMargin + 36, 12, 32, 28), QStringLiteral("\u2212"),
                                           QStringLiteral("removeActivityType:"), this, bottomLeft);
    m_defaultImageButton =
        makeTypesEditorButton(*content, QRectF(kTypesEditorMargin + 76, 12, 140, 28),
                              localized(QStringLiteral("UI:ActivityTypesEditor:Default Image")),
                              QStringLiteral("useDefaultActivityImageForSelection:"), this, bottomLeft);
    // Cancel spans 618–708 and Done spans 714–804, leaving 6 points between them.
    Button* cancelButton = makeTypesEditorButton(
        *content, QRectF(kTypesEditorWidth - kTypesEditorMargin - 186, 12, 90, 28),
        localized(QStringLiteral("UI:Button:Cancel")), QStringLiteral("cancel:"), this, bottomRight);
    // Escape triggers Cancel.
    cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    Button* doneButton = makeTypesEditorButton(*content, QRectF(kTypesEditorWidth - kTypesEditorMargin - 90, 12, 90, 28),
                                               localized(QStringLiteral("UI:Button:Done")), QStringLiteral("done:"),
                                               this, bottomRight);
    doneButton->setKeyEquivalent(QStringLiteral("\r"));
    window->setContentView(content);
    window->setDelegate(this);
    // The controller takes ownership of the window and its view tree.
    setWindow(std::move(window));
}

void ActivityTypesEditorWindowController::windowDidLoad()
{
    BaseSheetController::windowDidLoad();
    TableView& table = *m_tableView;
    table.setDelegate(this);
    table.setDataSource(this);
    // The table accepts dropped file names and TIFF images.
    table.registerForDraggedTypes({FilenamesPboardType, PasteboardTypeTIFF});
    // Rows go out to other applications in any way, never within this one.
    table.setDraggingSourceOperationMask(DragOperationEvery, false);
    table.setDraggingSourceOperationMask(DragOperationNone, true);
    // Buttons get their state once the table has its delegate and data source.
    updateButtons();
}
