/*
 * Declares the column catalogue entry, the two key-value observing contexts and the outline
 * controller class. The class combines the activity collection base with the outline's data
 * source, delegate and column-delegate roles, and keeps key-value observation private. The
 * selection helpers, data source methods and column callbacks declared here share the outline
 * pointer, the content controller and the single sort descriptor.
 */
#pragma once

#include "src/views/ActivityCollectionBaseViewController.h"

#include "framework/controls/QZTableView.h"
#include "platform/core/KeyValueCoding.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SortDescriptor.h"
#include "platform/core/ValueTransformer.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/QZArrayController.h"

#include <QHash>
#include <QPointer>

class Activity;
class ActivityListMainWindow;
class LapMetrics;
class TarvikDocumentPreferences;

// Observers are told apart by the addresses of these arrays; being inline variables, each has one
// address across the program, and their text is not read.
inline const char kActivityOutlineViewControllerActivitiesChangeContext[] = "kActivityOutlineViewControllerActivitiesChangeContext";
inline const char kActivityOutlineViewControllerUnitOptionsChangeContext[] = "kActivityOutlineViewControllerUnitOptionsChangeContext";

// One column of the catalogue: the row object's key path, the transformer of present values
// and what a nil value shows (nothing when absent).
struct ActivityOutlineColumnInfo {
    // An empty key path, as in the default entry for an unknown identifier, leaves the column
    // blank and unsortable.
    QString keyPath;
    std::shared_ptr<platform::ValueTransformer> valueTransformer;
    std::optional<QString> nilPlaceholder;
};

// The table of activities of the collection area: one row per activity, expanding into its
// laps when it has two or more, with columns from a fixed catalogue that the user shows,
// hides, moves, resizes and sorts by; the arrangement and sort order live in the document
// preferences. A selection is activities or laps of one activity, never both.
class ActivityOutlineViewController : public ActivityCollectionBaseViewController,
                                      public platform::OutlineViewDataSource,
                                      public platform::OutlineViewDelegate,
                                      public QZOutlineViewColumnDelegate,
                                      private platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    // Preferences may be null, in which case nothing is read or saved; the main window is kept as
    // a weak pointer.
    ActivityOutlineViewController(std::shared_ptr<TarvikData> data, TarvikDocumentPreferences* preferences,
                                  ActivityListMainWindow* equipmentMenuDelegate);
    ~ActivityOutlineViewController() override;

    static QStringList defaultVisibleColumns();
    static const QHash<QString, ActivityOutlineColumnInfo>& tableColumnInfos();
    void prepareTableColumns();
    QVariant valueForTableColumn(platform::TableColumn* column, const platform::ObjectRef& object) const;

    TarvikDocumentPreferences* preferences() const { return m_preferences; }
    // Swapping the preferences later does not reapply the sort order or the column setup; only
    // later saves go to the new object.
    void setPreferences(TarvikDocumentPreferences* preferences) { m_preferences = preferences; }
    // Null until an outline is connected, and null again once that outline is destroyed.
    QZOutlineView* outlineView() const { return m_outlineView; }
    platform::TreeController* treeController() const { return m_treeController.get(); }
    platform::Menu* equipmentMenu() const { return m_equipmentMenu.get(); }
    const std::shared_ptr<platform::Menu>& headerMenu() const { return m_headerMenu; }
    const QList<platform::SortDescriptorRef>& sortDescriptors() const { return m_sortDescriptors; }

    void awakeFromNib() override;
    void activityPropertyChangeNotification(const platform::Notification& notification);

    // ---- base overrides ----
    platform::ArrayController* contentObjectsController() const override { return m_contentController.get(); }
    void setupArrayController(bool activate, const platform::PredicateRef& predicate,
                              const std::optional<QList<platform::ObjectRef>>& selection) override;
    platform::ObjectRef currentObject() const override;
    QList<platform::ObjectRef> currentObjectCollection() const override;
    QList<platform::ObjectRef> currentActivityCollection() const { return currentObjectCollection(); }
    QList<platform::ObjectRef> currentSelection() const override;
    void setCurrentSelection(const QList<platform::ObjectRef>& objects) override;
    using ActivityCollectionBaseViewController::setCurrentSelection;
    platform::ObjectRef contextObject() const override;
    platform::View* collectionContainerView() const override;
    void outlineViewDidResetSameSelectionIndexes(platform::OutlineView& outline, const platform::IndexSet& indexes) override;
    Anchor anchorFrameForActivity(const platform::ObjectRef& activity, const QString& action) const override;

    // ---- selection ----
    static Activity* activityFromObject(const platform::ObjectRef& object);
    QList<platform::ObjectRef> selectedActivitiesAndLaps() const;
    platform::ObjectRef currentActivityOrLap() const;
    platform::ObjectRef clickedContextObject() const;
    void currentActivitySelection(QList<platform::ObjectRef>* activities, QList<platform::ObjectRef>* laps) const;
    QList<platform::ObjectRef> currentSelectionActivities() const;
    void respondToOutlineViewSelectionChange();
    void sendSelectionChangedMessage();

    bool wantsSortOrderMenu() const override { return false; }
    bool wantsSortDescriptorMenu() const override { return false; }
    bool wantsActivityLapsMenuItem() const override { return false; }
    bool validateMenuItem(platform::MenuItem& item) override;

    void outlineViewDoubleClick(const platform::ActionArgument& sender);
    // The action a double click sends for these modifier keys.
    static QString doubleClickActionForModifiers(unsigned modifierFlags);

    // ---- column arrangement ----
    void outlineViewColumnDidMove();
    void outlineViewColumnDidResize();
    void QZOutlineViewDidChangeColumnVisibity(QZOutlineView& outline, platform::TableColumn* column) override;
    void QZOutlineViewDidRestoreColumns(QZOutlineView& outline) override;

    // ---- data source ----
    int numberOfChildrenOfItem(platform::OutlineView&, const QVariant& item) override;
    QVariant child(platform::OutlineView&, int index, const QVariant& item) override;
    bool isItemExpandable(platform::OutlineView&, const QVariant& item) override;
    QVariant objectValueForTableColumn(platform::OutlineView&, platform::TableColumn* column, const QVariant& item) override;
    void sortDescriptorsDidChange(platform::TableView& table, const QList<platform::SortDescriptorRef>& old) override;

    // ---- delegate ----
    void willDisplayCellForItem(platform::OutlineView&, platform::Cell& cell, platform::TableColumn* column,
                                const QVariant& item) override;
    // No cell is ever editable in place.
    bool shouldEditTableColumn(platform::TableView&, platform::TableColumn*, int) override { return false; }
    platform::IndexSet selectionIndexesForProposedSelection(platform::TableView& table, const platform::IndexSet& proposed) override;
    // Every selection change, like a reset of the same rows, runs through
    // respondToOutlineViewSelectionChange.
    void selectionDidChange(platform::TableView&) override { respondToOutlineViewSelectionChange(); }

protected:
    void loadView() override;

private:
    friend struct ActivityOutlineInterface;
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void storeColumnSetup();
    QList<platform::ObjectRef> objectsOfRows(const platform::IndexSet& rows) const;

    // A QPointer, which nulls itself when the outline goes away; every use checks it first.
    QPointer<QZOutlineView> m_outlineView;
    std::shared_ptr<platform::TreeController> m_treeController; // part of the interface; unused
    std::shared_ptr<platform::Menu> m_equipmentMenu;
    // Created in awakeFromNib and observed for arrangedObjects until destruction.
    std::shared_ptr<platform::QZArrayController> m_contentController;
    std::shared_ptr<platform::Menu> m_headerMenu;
    TarvikDocumentPreferences* m_preferences = nullptr;
    // Receives lap selections, and serves as the equipment menu's delegate; it may already be
    // gone.
    platform::WeakPtr<ActivityListMainWindow> m_equipmentMenuDelegate;
    // Holds one descriptor from construction on; sortDescriptorsDidChange replaces it and saves it
    // to the preferences.
    QList<platform::SortDescriptorRef> m_sortDescriptors;
    platform::NotificationObservation m_propertyObservation;
    // The outline's column move and resize observations from awakeFromNib, released first in the
    // destructor.
    std::vector<platform::NotificationObservation> m_columnObservations;
    // Set once observers are registered. It stops a second awakeFromNib and tells the destructor
    // there is something to remove.
    bool m_observing = false;
};
