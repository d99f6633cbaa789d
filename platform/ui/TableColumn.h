#pragma once

#include "platform/core/SortDescriptor.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Cell.h"

namespace platform {

class TableView;

// One column of a table or outline: identifier, header, width limits, the data cell every
// row's value is drawn with, and the sort descriptor a header click sorts by. Its value
// binding ties it to "arrangedObjects.<key>" of an array or tree controller.
class TableColumn : public Bindable {
public:
    enum ResizingMask : unsigned { NoResizing = 0, AutoresizingMask = 1, UserResizingMask = 2 };

    explicit TableColumn(QString identifier);
    ~TableColumn() override;

    const QString& identifier() const { return m_identifier; }
    QString title() const { return m_headerCell.title(); }
    void setTitle(const QString& title);
    Cell& headerCell() { return m_headerCell; }
    QString headerToolTip() const { return m_headerToolTip; }
    void setHeaderToolTip(const QString& toolTip) { m_headerToolTip = toolTip; }

    double width() const { return m_width; }
    // Kept within the minimum and maximum.
    void setWidth(double width);
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double width);
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width);
    unsigned resizingMask() const { return m_resizingMask; }
    void setResizingMask(unsigned mask);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    Cell& dataCell() { return *m_dataCell; }
    void setDataCell(std::unique_ptr<Cell> cell);
    const SortDescriptorRef& sortDescriptorPrototype() const { return m_sortPrototype; }
    void setSortDescriptorPrototype(SortDescriptorRef prototype) { m_sortPrototype = std::move(prototype); }

    TableView* tableView() const { return m_tableView; }

    QStringList exposedBindings() const override { return {BindingName::Value}; }
    // The key below "arrangedObjects." of the value binding; empty when not bound that way.
    QString boundRowKeyPath() const;

protected:
    void boundValueChanged(const QString& binding) override;

private:
    friend class TableView;
    QString m_identifier;
    Cell m_headerCell;
    QString m_headerToolTip;
    double m_width = 100;
    double m_minWidth = 10;
    double m_maxWidth = 100000;
    unsigned m_resizingMask = AutoresizingMask | UserResizingMask;
    bool m_hidden = false;
    bool m_editable = true;
    std::unique_ptr<Cell> m_dataCell;
    SortDescriptorRef m_sortPrototype;
    TableView* m_tableView = nullptr;
};

} // namespace platform
