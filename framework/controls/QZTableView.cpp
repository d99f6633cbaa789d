/*
 * Holds the action handlers and header-menu setup for the table and outline column-setup views.
 * Each handler forwards to its QZColumnSetupSupport first. It then tells the delegate, but only if
 * that delegate also derives from the matching column delegate class.
 */
#include "framework/controls/QZTableView.h"

using platform::ActionArgument;

const platform::ActionTable& QZTableView::staticActionTable()
{
    // Adds the two handlers on top of TableView's table, so the base actions still resolve.
    static const platform::ActionTable table =
        platform::ActionTableBuilder<QZTableView>(&TableView::staticActionTable())
            .action(QStringLiteral("columnsHeaderMenuItemClicked:"), &QZTableView::columnsHeaderMenuItemClicked)
            .action(QStringLiteral("resetColumns:"), &QZTableView::resetColumns)
            .build();
    return table;
}

void QZTableView::prepareColumnsHeaderMenu(platform::Menu& menu, const QString& restoreItemTitle,
                                           const std::optional<QStringList>& visibleColumns,
                                           const platform::TableColumn* forbiddenColumn)
{
    m_setup.prepare(menu, restoreItemTitle, visibleColumns, forbiddenColumn);
}

void QZTableView::columnsHeaderMenuItemClicked(const ActionArgument& sender)
{
    // The delegate is told only when itemClicked returns a column; a null result tells nobody.
    if (platform::TableColumn* column = m_setup.itemClicked(sender))
        if (auto* delegate = dynamic_cast<QZTableViewColumnDelegate*>(this->delegate()))
            delegate->QZTableViewDidChangeColumnVisibity(*this, column);
}

void QZTableView::resetColumns(const ActionArgument&)
{
    // The delegate hears of every reset, after the setup has been restored.
    m_setup.resetColumns();
    if (auto* delegate = dynamic_cast<QZTableViewColumnDelegate*>(this->delegate()))
        delegate->QZTableViewDidRestoreColumns(*this);
}

const platform::ActionTable& QZOutlineView::staticActionTable()
{
    static const platform::ActionTable table =
        platform::ActionTableBuilder<QZOutlineView>(&OutlineView::staticActionTable())
            .action(QStringLiteral("columnsHeaderMenuItemClicked:"), &QZOutlineView::columnsHeaderMenuItemClicked)
            .action(QStringLiteral("resetColumns:"), &QZOutlineView::resetColumns)
            .build();
    return table;
}

void QZOutlineView::prepareColumnsHeaderMenu(platform::Menu& menu, const QString& restoreItemTitle,
                                             const std::optional<QStringList>& visibleColumns)
{
    // outlineTableColumn() takes the forbidden-column place, which the table version leaves to its
    // caller.
    m_setup.prepare(menu, restoreItemTitle, visibleColumns, outlineTableColumn());
}

void QZOutlineView::columnsHeaderMenuItemClicked(const ActionArgument& sender)
{
    if (platform::TableColumn* column = m_setup.itemClicked(sender))
        if (auto* delegate = dynamic_cast<QZOutlineViewColumnDelegate*>(outlineDelegate()))
            delegate->QZOutlineViewDidChangeColumnVisibity(*this, column);
}

void QZOutlineView::resetColumns(const ActionArgument&)
{
    m_setup.resetColumns();
    if (auto* delegate = dynamic_cast<QZOutlineViewColumnDelegate*>(outlineDelegate()))
        delegate->QZOutlineViewDidRestoreColumns(*this);
}
