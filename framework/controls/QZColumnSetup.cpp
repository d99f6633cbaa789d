/*
 * Builds a table's column-header menu, toggles columns from that menu, and saves and restores
 * column layouts as lists of identifier/width/hidden maps. The prepare step returns the menu list,
 * with one entry per column in the table's order at that moment. The click handler and the restore
 * both rely on that list: an item's tag is its index in it, and a restore walks no further than it
 * reaches. QZColumnSetupSupport keeps the list for one table and resets columns by restoring the
 * values recorded when the menu was built. It raises a flag while a restore runs.
 */
#include "framework/controls/QZColumnSetup.h"

#include "framework/controls/QZOutlineViewColumn.h"
#include "platform/core/Log.h"
#include "platform/core/VariantNumbers.h"

#include <cmath>

using platform::Menu;
using platform::MenuItem;
using platform::TableColumn;
using platform::TableView;

namespace {

// Checked means shown, so the item of a hidden column is turned off; a null item is ignored.
void setItemState(MenuItem* item, bool hidden)
{
    if (item)
        item->setState(hidden ? platform::ControlStateValueOff : platform::ControlStateValueOn);
}

// Prefers the item a QZOutlineViewColumn carries itself, then falls back to the first list entry
// with the same identifier; gives null when neither exists.
MenuItem* menuItemOf(TableColumn* column, const QZMenuColumns& menuColumns)
{
    if (auto* own = dynamic_cast<QZOutlineViewColumn*>(column); own && own->menuItem())
        return own->menuItem();
    for (const QZMenuColumn& entry : menuColumns)
        if (entry.identifier == column->identifier())
            return entry.menuItem.get();
    return nullptr;
}

// A bool or any number counts, with nonzero meaning true, so 0.5 reads as hidden; any other type
// gives no value, which the restore treats as shown.
std::optional<bool> flagValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool || platform::isNumberVariant(value))
        return value.toDouble() != 0.0;
    return std::nullopt;
}

} // namespace

// Walks the table's present column order, so a user's reordering is recorded; the width is stored
// as a float to match the saved form.
QVariantList menuHeaderExtensionsColumnSetup(const TableView& table)
{
    QVariantList setup;
    for (TableColumn* column : table.tableColumns())
        setup.append(QVariantMap{{QZColumnSetupIdentifierKey, column->identifier()},
                                 {QZColumnSetupWidthKey, static_cast<float>(column->width())},
                                 {QZColumnSetupHiddenKey, column->isHidden()}});
    return setup;
}

// Turns the values recorded when the menu was built into setup form; resetColumns restores this as
// the defaults.
QVariantList QZColumnSetupOfMenuColumns(const QZMenuColumns& menuColumns)
{
    QVariantList setup;
    for (const QZMenuColumn& entry : menuColumns)
        setup.append(QVariantMap{{QZColumnSetupIdentifierKey, entry.identifier},
                                 {QZColumnSetupWidthKey, entry.width},
                                 {QZColumnSetupHiddenKey, entry.hidden}});
    return setup;
}

void menuHeaderExtensionsRestoreSetup(TableView& table, const QVariantList& setup, const QZMenuColumns& menuColumns)
{
    const int columnCount = table.numberOfColumns();
    // With 5 saved entries and a 3-entry menu list only the first 3 are applied, and an empty list
    // applies nothing.
    const qsizetype count = std::min<qsizetype>(setup.size(), static_cast<qsizetype>(menuColumns.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const QVariant& entryValue = setup.at(i);
        if (entryValue.typeId() != QMetaType::QVariantMap) {
            platform::logLine(QStringLiteral("Column setup: entry %1 is not a dictionary, skipped").arg(i));
            continue;
        }
        const QVariantMap entry = entryValue.toMap();
        const QVariant identifierValue = entry.value(QZColumnSetupIdentifierKey);
        if (identifierValue.typeId() != QMetaType::QString)
            continue;
        const QString identifier = identifierValue.toString();
        TableColumn* column = table.tableColumnWithIdentifier(identifier);
        if (!column)
            continue; // its position stays as it is
        // Setup position i is the column's target index, and moving only when i is below the
        // column count keeps moveColumn in range; because entries run in order, earlier positions
        // are settled before later columns are moved.
        const int index = table.columnWithIdentifier(identifier);
        if (i < columnCount && index != i)
            table.moveColumn(index, static_cast<int>(i));
        const QVariant widthValue = entry.value(QZColumnSetupWidthKey);
        // A present width that is not a number, or not finite, leaves the current width alone; the
        // float cast also turns doubles beyond float range into infinities, which are skipped too.
        if (!widthValue.isValid())
            column->setWidth(0); // a missing width reads as 0: the minimum
        else if (platform::isNumberVariant(widthValue) && std::isfinite(static_cast<float>(widthValue.toDouble())))
            column->setWidth(static_cast<float>(widthValue.toDouble()));
        const bool hidden = flagValue(entry.value(QZColumnSetupHiddenKey)).value_or(false);
        column->setHidden(hidden);
        // The item is found by column rather than by i, since moved or skipped entries make i
        // differ from the item's tag.
        setItemState(menuItemOf(column, menuColumns), hidden);
    }
}

QZMenuColumns menuHeaderExtensionsPrepareColumnsHeaderMenu(TableView& table, Menu& menu, const QString& restoreItemTitle,
                                                           const std::optional<QStringList>& visibleColumns,
                                                           const TableColumn* forbiddenColumn)
{
    // Both the menu and every item title use the menu font at the small control size.
    const platform::Font font = platform::Font::menuFont(platform::systemFontSizeForControlSize(platform::ControlSize::Small));
    menu.setFont(font.toQFont());
    platform::TextAttributes itemAttributes;
    itemAttributes.font = font;
    QZMenuColumns list;
    int tag = 0;
    for (TableColumn* column : table.tableColumns()) {
        // The tag is the column's current position, which is also its index in the returned list;
        // the click handler depends on that match.
        const int i = tag++;
        column->headerCell().setLineBreakMode(platform::LineBreakMode::TruncateTail);
        QString title = column->title();
        // Only the first slash splits, so "Size/File size" gives header "Size" and menu "File
        // size"; a second call sees the already shortened header and uses it for both.
        if (const qsizetype slash = title.indexOf(QLatin1Char('/')); slash >= 0) {
            column->setTitle(title.left(slash));
            title = title.mid(slash + 1);
        }
        auto item = MenuItem::make(title, QString(), QString());
        // Without a visible list every column is shown; with one, any column not named there is
        // hidden, the forbidden column included.
        const bool hidden = visibleColumns ? !visibleColumns->contains(column->identifier()) : false;
        if (column != forbiddenColumn) {
            item->setTag(i);
            item->setTarget(&table);
            item->setAction(QStringLiteral("columnsHeaderMenuItemClicked:"));
        }
        setItemState(item.get(), hidden);
        column->setHidden(hidden);
        item->setAttributedTitle(platform::AttributedString(title, itemAttributes));
        if (auto* own = dynamic_cast<QZOutlineViewColumn*>(column))
            own->setMenuItem(item.get());
        menu.addItem(item);
        // The entry records width and hidden state after this step, so it is what resetColumns
        // returns to.
        list.push_back({column->identifier(), static_cast<float>(column->width()), column->isHidden(), item});
    }
    // Only a null title leaves out the separator and the reset item; an empty but non-null title
    // still adds them.
    if (!restoreItemTitle.isNull()) {
        menu.addSeparator();
        auto reset = MenuItem::make(restoreItemTitle, QStringLiteral("resetColumns:"), QString());
        reset->setTarget(&table);
        reset->setAttributedTitle(platform::AttributedString(restoreItemTitle, itemAttributes));
        menu.addItem(reset);
    }
    return list;
}

TableColumn* menuHeaderExtensionsColumnsHeaderMenuItemClicked(TableView& table, const platform::ActionArgument& sender,
                                                             const QZMenuColumns& menuColumns)
{
    auto* item = sender.senderAs<MenuItem>();
    // Rejects senders that are not menu items and tags outside the list.
    if (!item || item->tag() < 0 || item->tag() >= static_cast<int>(menuColumns.size()))
        return nullptr;
    const QZMenuColumn& entry = menuColumns.at(static_cast<size_t>(item->tag()));
    // The tag alone is not trusted: the item must be the very one stored at that index, so an item
    // from an earlier prepare gives null.
    if (entry.menuItem.get() != item)
        return nullptr;
    TableColumn* column = table.tableColumnWithIdentifier(entry.identifier);
    if (!column)
        return nullptr;
    // Toggles the column itself, then sets the check mark from the column's new state.
    column->setHidden(!column->isHidden());
    setItemState(item, column->isHidden());
    return column;
}

void QZColumnSetupSupport::prepare(Menu& menu, const QString& restoreItemTitle, const std::optional<QStringList>& visibleColumns,
                                   const TableColumn* forbiddenColumn)
{
    m_menuColumns = menuHeaderExtensionsPrepareColumnsHeaderMenu(m_table, menu, restoreItemTitle, visibleColumns, forbiddenColumn);
}

void QZColumnSetupSupport::restoreSetup(const QVariantList& setup)
{
    // The flag stays set while the restore runs, and the destructor clears it on every exit, an
    // exception included.
    struct Flag {
        bool& on;
        ~Flag() { on = false; }
    } restoring{m_restoringSetup = true};
    menuHeaderExtensionsRestoreSetup(m_table, setup, m_menuColumns);
}

TableColumn* QZColumnSetupSupport::itemClicked(const platform::ActionArgument& sender)
{
    return menuHeaderExtensionsColumnsHeaderMenuItemClicked(m_table, sender, m_menuColumns);
}
