/*
 * Holds one column's header, width limits, data cell and sort prototype for its TableView. Each
 * setter that affects the header reports to the owning table through columnDidChange so the table
 * can push the change to its Qt header. The width limit setters reclamp the width through
 * setWidth, and a change to any binding is passed on to the table through columnBindingChanged.
 */
#include "platform/ui/TableColumn.h"

#include "platform/ui/TableView.h"

namespace platform {

namespace {
const QString ArrangedObjectsPrefix = QStringLiteral("arrangedObjects.");
}

// A column always starts with a text-field data cell, so dataCell() can dereference before any
// setDataCell.
TableColumn::TableColumn(QString identifier)
    : m_identifier(std::move(identifier)), m_dataCell(std::make_unique<Cell>(Cell::Kind::TextField))
{
}

TableColumn::~TableColumn() = default;

void TableColumn::setTitle(const QString& title)
{
    m_headerCell.setTitle(title);
    if (m_tableView)
        m_tableView->columnDidChange(*this);
}

void TableColumn::setWidth(double width)
{
    // The upper bound is raised to at least the minimum, so the clamp stays ordered when the
    // maximum is below it: min 50 and max 30 give width 50.
    m_width = std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth));
    if (m_tableView)
        m_tableView->columnDidChange(*this);
}

void TableColumn::setMinWidth(double width)
{
    // Negative limits become 0; setWidth then reclamps the current width and notifies the table.
    m_minWidth = std::max(0.0, width);
    setWidth(m_width);
}

void TableColumn::setMaxWidth(double width)
{
    m_maxWidth = std::max(0.0, width);
    setWidth(m_width);
}

void TableColumn::setResizingMask(unsigned mask)
{
    m_resizingMask = mask;
    if (m_tableView)
        m_tableView->columnDidChange(*this);
}

void TableColumn::setHidden(bool hidden)
{
    m_hidden = hidden;
    if (m_tableView)
        m_tableView->columnDidChange(*this);
}

void TableColumn::setDataCell(std::unique_ptr<Cell> cell)
{
    // A null cell is replaced by a new text-field cell, which keeps the data cell non-null.
    m_dataCell = cell ? std::move(cell) : std::make_unique<Cell>(Cell::Kind::TextField);
}

QString TableColumn::boundRowKeyPath() const
{
    const Binding* binding = bindingNamed(BindingName::Value);
    // Only a value binding under the controller's arranged objects counts: "arrangedObjects.name"
    // gives "name", and any other key path gives empty.
    if (!binding || !binding->keyPath().startsWith(ArrangedObjectsPrefix))
        return {};
    return binding->keyPath().mid(ArrangedObjectsPrefix.size());
}

void TableColumn::boundValueChanged(const QString&)
{
    // The table may adopt the column's controller and repaints.
    if (m_tableView)
        m_tableView->columnBindingChanged(*this);
}

} // namespace platform
