#pragma once

#include "platform/ui/Action.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TableView.h"

#include <QVariantList>
#include <optional>
#include <vector>

// The header menu and the stored column setup of tables and outlines. A column setup is a
// list of maps {"identifier", "width" (a float), "hidden"}, one per column in column order,
// kept in documents' preferences.

inline const QString QZColumnSetupIdentifierKey = QStringLiteral("identifier");
inline const QString QZColumnSetupWidthKey = QStringLiteral("width");
inline const QString QZColumnSetupHiddenKey = QStringLiteral("hidden");

// One column as the header menu was built for it; the list doubles as the default setup.
struct QZMenuColumn {
    QString identifier;
    float width = 0;
    bool hidden = false;
    std::shared_ptr<platform::MenuItem> menuItem;
};
using QZMenuColumns = std::vector<QZMenuColumn>;

QVariantList menuHeaderExtensionsColumnSetup(const platform::TableView& table);
QVariantList QZColumnSetupOfMenuColumns(const QZMenuColumns& menuColumns);
// Applies a setup entry by entry, as far as the menu list reaches (nothing without one).
// Entries that are not maps, identifiers that are not texts or name no column are skipped but
// use up their position; a width that is not a finite number is left as it is; widths are
// kept within the column's limits.
void menuHeaderExtensionsRestoreSetup(platform::TableView& table, const QVariantList& setup,
                                      const QZMenuColumns& menuColumns);
// Fills `menu` with one checkable item per column (header title before a "/", menu title
// after it) and, given a restore title, a separator and the reset item. Items target
// `table` with "columnsHeaderMenuItemClicked:" and "resetColumns:"; the forbidden column's
// item has no action, so it shows disabled.
QZMenuColumns menuHeaderExtensionsPrepareColumnsHeaderMenu(platform::TableView& table, platform::Menu& menu,
                                                           const QString& restoreItemTitle,
                                                           const std::optional<QStringList>& visibleColumns,
                                                           const platform::TableColumn* forbiddenColumn);
// Toggles the column of a clicked item; null when the sender is no item of the list.
platform::TableColumn* menuHeaderExtensionsColumnsHeaderMenuItemClicked(platform::TableView& table,
                                                                       const platform::ActionArgument& sender,
                                                                       const QZMenuColumns& menuColumns);

// What the column-setup views share: the menu list and the restore flag.
class QZColumnSetupSupport {
public:
    explicit QZColumnSetupSupport(platform::TableView& table) : m_table(table) {}

    const QZMenuColumns& menuColumns() const { return m_menuColumns; }
    bool restoringSetup() const { return m_restoringSetup; }
    void prepare(platform::Menu& menu, const QString& restoreItemTitle, const std::optional<QStringList>& visibleColumns,
                 const platform::TableColumn* forbiddenColumn);
    QVariantList columnSetup() const { return menuHeaderExtensionsColumnSetup(m_table); }
    void restoreSetup(const QVariantList& setup);
    platform::TableColumn* itemClicked(const platform::ActionArgument& sender);
    void resetColumns() { restoreSetup(QZColumnSetupOfMenuColumns(m_menuColumns)); }

private:
    platform::TableView& m_table;
    QZMenuColumns m_menuColumns;
    bool m_restoringSetup = false;
};
