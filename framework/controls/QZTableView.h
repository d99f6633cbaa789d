#pragma once

#include "framework/controls/QZColumnSetup.h"
#include "platform/ui/OutlineView.h"

class QZTableView;
class QZOutlineView;

// Optional delegate messages of the column-setup views: a delegate that also derives from
// these gets them.
class QZTableViewColumnDelegate {
public:
    virtual ~QZTableViewColumnDelegate() = default;
    // After a header-menu click showed or hid `column`.
    virtual void QZTableViewDidChangeColumnVisibity(QZTableView& table, platform::TableColumn* column) = 0;
    // After the reset item restored the columns as they were when the menu was built.
    virtual void QZTableViewDidRestoreColumns(QZTableView& table) = 0;
};

class QZOutlineViewColumnDelegate {
public:
    virtual ~QZOutlineViewColumnDelegate() = default;
    virtual void QZOutlineViewDidChangeColumnVisibity(QZOutlineView& outline, platform::TableColumn* column) = 0;
    virtual void QZOutlineViewDidRestoreColumns(QZOutlineView& outline) = 0;
};

// The column-setup state and operations both view classes share.
template <class Base>
class QZColumnSetupView : public Base {
public:
    explicit QZColumnSetupView(const QRectF& frame) : Base(frame), m_setup(*this) {}

    const QZMenuColumns& menuColumns() const { return m_setup.menuColumns(); }
    QVariantList columnSetup() const { return m_setup.columnSetup(); }
    void restoreSetup(const QVariantList& setup) { m_setup.restoreSetup(setup); }
    // The name the lists call.
    void restoreColumnSetup(const QVariantList& setup) { m_setup.restoreSetup(setup); }
    bool restoringSetup() const { return m_setup.restoringSetup(); }

protected:
    QZColumnSetupSupport m_setup;
};

// A table whose header menu shows and hides columns, and whose column setup is stored and
// restored. Give the header view the prepared menu; restoring before preparing does nothing.
class QZTableView : public QZColumnSetupView<platform::TableView> {
    PLATFORM_ACTION_TABLE
public:
    explicit QZTableView(const QRectF& frame = QRectF()) : QZColumnSetupView(frame) {}

    // `restoreItemTitle` null: no reset item; `visibleColumns` absent: every column shows.
    void prepareColumnsHeaderMenu(platform::Menu& menu, const QString& restoreItemTitle,
                                  const std::optional<QStringList>& visibleColumns,
                                  const platform::TableColumn* forbiddenColumn = nullptr);
    void columnsHeaderMenuItemClicked(const platform::ActionArgument& sender);
    void resetColumns(const platform::ActionArgument& sender);
};

// The same for outlines; the outline column can never be hidden from the menu.
class QZOutlineView : public QZColumnSetupView<platform::OutlineView> {
    PLATFORM_ACTION_TABLE
public:
    explicit QZOutlineView(const QRectF& frame = QRectF()) : QZColumnSetupView(frame) {}

    void prepareColumnsHeaderMenu(platform::Menu& menu, const QString& restoreItemTitle,
                                  const std::optional<QStringList>& visibleColumns);
    void columnsHeaderMenuItemClicked(const platform::ActionArgument& sender);
    void resetColumns(const platform::ActionArgument& sender);
};
