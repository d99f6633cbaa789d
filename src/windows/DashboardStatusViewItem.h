#pragma once

#include <QPointer>
#include <QString>
#include <memory>

class DashboardStatusInfoView;

// One tile of the status grid: its figure's key and its view, made on first request.
class DashboardStatusViewItem {
public:
    explicit DashboardStatusViewItem(const QString& key);
    static std::unique_ptr<DashboardStatusViewItem> viewItemWithKey(const QString& key);
    ~DashboardStatusViewItem();
    DashboardStatusViewItem(const DashboardStatusViewItem&) = delete;
    DashboardStatusViewItem& operator=(const DashboardStatusViewItem&) = delete;

    const QString& key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    // Owned by the grid once added to it; deleted with the item while it has no superview.
    DashboardStatusInfoView* view();
    bool hasView() const { return !m_view.isNull(); }
    // The grid position, set at every layout.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

private:
    QString m_key;
    QPointer<DashboardStatusInfoView> m_view;
    int m_index = 0;
};
