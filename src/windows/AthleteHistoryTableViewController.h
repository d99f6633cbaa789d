/*
 * Declares a table controller for athlete log entries and the delegate interface it reports
 * selections and edit requests to. The controller keeps the entries, its own sort descriptors, an
 * array controller as the table's content source, the table (held weakly) and a header menu. It
 * receives key-value changes through a private observer base; the three context strings below are
 * the identities it can pass for those registrations. Column visibility changes and column
 * restores both end in storeColumnSetup, and restoreStoredColumnSetup is the reverse path.
 */
#pragma once

#include "framework/controls/QZTableView.h"
#include "framework/controls/QZViewController.h"
#include "platform/core/Object.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SortDescriptor.h"
#include "platform/ui/TableView.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"

#include <QPointer>
#include <memory>
#include <vector>

class AthleteHistoryTableViewController;
class TarvikAthlete;
class TarvikData;
class TarvikDocumentAthletePreferences;
class TarvikDocumentPreferences;

namespace platform {
class ArrayController;
class Menu;
} // namespace platform

// Each array is inline, so it has a single address in every translation unit that includes this
// header. Its address, not its text, can serve as the const void* context given to
// observeValueForKeyPath.
inline const char kAthleteHistoryTableViewControllerPreferencesUnitOptionsChangeContext[] =
    "kAthleteHistoryTableViewControllerPreferencesUnitOptionsChangeContext";
inline const char kAthleteHistoryTableViewControllerArrangedObjectsChangeContext[] =
    "kAthleteHistoryTableViewControllerArrangedObjectsChangeContext";
inline const char kAthleteHistoryTableViewControllerSelectionIndexChangeContext[] =
    "kAthleteHistoryTableViewControllerSelectionIndexChangeContext";

// Told of selections and edit requests, with the rectangle (window coordinates) an entry
// popover points at.
class AthleteHistoryTableViewControllerDelegate {
public:
    virtual ~AthleteHistoryTableViewControllerDelegate() = default;
    virtual void athleteHistoryTableViewControllerDidSelectItems(AthleteHistoryTableViewController& controller,
                                                                 const TarvikAthleteWeightHistoryItem::List& items,
                                                                 const QRectF& anchorFrame) = 0;
    virtual void athleteHistoryTableViewControllerWantsEditItems(AthleteHistoryTableViewController& controller,
                                                                 const TarvikAthleteWeightHistoryItem::List& items,
                                                                 const QRectF& anchorFrame) = 0;
};

// The athlete log entries the training summary passes in, as a table whose columns the user
// arranges and sorts; mass columns are titled in the weight unit of the application. The
// arrangement and the sort live in the document's athlete preferences.
class AthleteHistoryTableViewController : public QZVisualEffectViewController,
                                          public platform::TableViewDelegate,
                                          public QZTableViewColumnDelegate,
                                          private platform::KeyValueObserver {
    // Declares the action table through which the copy: and double-click actions below can be
    // reached by name.
    PLATFORM_ACTION_TABLE
public:
    using Items = TarvikAthleteWeightHistoryItem::List;

    AthleteHistoryTableViewController(std::shared_ptr<TarvikData> data, TarvikDocumentPreferences* preferences);
    ~AthleteHistoryTableViewController() override;

    // Static, so it can be called without a controller.
    static QStringList defaultVisibleColumns();

    const std::shared_ptr<TarvikData>& tarvikData() const { return m_data; }
    TarvikAthlete* athlete() const;
    TarvikDocumentAthletePreferences* preferences() const { return m_preferences; }
    const Items& items() const { return m_items; }
    void setItems(const Items& items);
    const QList<platform::SortDescriptorRef>& sortDescriptors() const { return m_sortDescriptors; }
    // Returns the raw pointer; ownership stays with the shared pointer in m_contentController.
    platform::ArrayController* contentController() const { return m_contentController.get(); }
    // May return null, because m_table is a QPointer.
    QZTableView* tableView() const { return m_table; }
    const std::shared_ptr<platform::Menu>& headerMenu() const { return m_headerMenu; }
    AthleteHistoryTableViewControllerDelegate* historyDelegate() const { return m_delegate; }
    // The delegate is not owned, and nothing here clears it. The caller must reset it before the
    // delegate object is destroyed.
    void setHistoryDelegate(AthleteHistoryTableViewControllerDelegate* delegate) { m_delegate = delegate; }
    bool settingSelection() const { return m_settingSelection; }

    // The mass column titles in the current weight unit.
    QString weightColumnTitle() const;
    QString muscleMassColumnTitle() const;
    QString boneMassColumnTitle() const;
    QString visceralFatMassColumnTitle() const;
    QString bodyFatMassColumnTitle() const;

    // Null (an empty list) when nothing is selected.
    Items selectedHistoryItems() const;
    void editSelectedHistoryItems();
    // Takes the anchor rectangle from the given row rather than from the selection.
    void editSelectedHistoryItemsWithAnchorRow(int row);
    TarvikAthleteWeightHistoryItem::Ref itemAtRow(int row) const;
    // A square of the row's height in the middle of its visible part; empty when the row is
    // not in view.
    QRectF anchorFrameForRow(int row) const;
    void savePendingEdits();
    // Selects the row of items[endIndex] and scrolls to it; the start is not used.
    void selectHistoryAtStartIndex(qint64 startIndex, qint64 endIndex);

    void copy(const platform::ActionArgument& sender);
    void tableDoubleClicked(const platform::ActionArgument& sender);

    // ---- table ----
    void sortDescriptorsDidChange(platform::TableView& table, const QList<platform::SortDescriptorRef>& old) override;
    void willDisplayCell(platform::TableView& table, platform::Cell& cell, platform::TableColumn* column, int row) override;
    // Always returns false, so no cell in any column or row is edited in place. Changes go through
    // the edit methods and the delegate's edit callback instead.
    bool shouldEditTableColumn(platform::TableView&, platform::TableColumn*, int) override { return false; }
    // A column shown or hidden by the user is written back to the stored arrangement at once, so
    // the stored setup follows the table.
    void QZTableViewDidChangeColumnVisibity(QZTableView&, platform::TableColumn*) override { storeColumnSetup(); }
    void QZTableViewDidRestoreColumns(QZTableView&) override { storeColumnSetup(); }

protected:
    void loadView() override;

private:
    // Gives that struct access to every private member, including the setup and storage helpers
    // below.
    friend struct AthleteHistoryTableInterface;
    void awakeFromNib();
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void notifyDelegateOfSelectionChange();
    // Rewrites the mass column titles. It is needed whenever the weight unit changes, because the
    // titles carry the unit.
    void updateMassColumnTitles();
    void storeColumnSetup();
    void restoreStoredColumnSetup();
    // The mass titles share this helper, each passing its own format string.
    QString massTitle(const QString& format) const;

    std::shared_ptr<TarvikData> m_data;
    // A raw pointer with no ownership.
    TarvikDocumentAthletePreferences* m_preferences = nullptr;
    Items m_items;
    QList<platform::SortDescriptorRef> m_sortDescriptors;
    std::shared_ptr<platform::ArrayController> m_contentController;
    // A QPointer becomes null once the widget is destroyed. Code that reaches the table through it
    // must therefore check for null.
    QPointer<QZTableView> m_table;
    std::shared_ptr<platform::Menu> m_headerMenu;
    AthleteHistoryTableViewControllerDelegate* m_delegate = nullptr;
    std::vector<platform::NotificationObservation> m_columnObservations;
    platform::DelayedCall m_selectionReport;
    bool m_settingSelection = false;
    // Records whether key-value observers are registered, so that removal can be skipped when
    // nothing was added.
    bool m_observing = false;
};
