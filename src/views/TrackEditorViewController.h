/*
 * Declares the controller that shows one activity's track points as editable rows and acts as
 * delegate for the rows, the map's coordinate editing source, the outline view and its columns.
 * TrackEditorInterface, a friend, builds the view in loadView and fills the view and point fixer
 * fields directly. The proxy controller owns the rows, while the raw pointer list mirrors them in
 * track order for index based access. Four flags mark phases in which row changes must not be
 * written back to the points.
 */
#pragma once

#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/views/TrackPointProxy.h"
#include "src/views/TrackViewManagementControllerEditorDelegate.h"

#include "framework/controls/QZTableView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Object.h"
#include "platform/ui/OutlineView.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class Activity;
class TarvikDocumentPreferences;

namespace platform {
class ArrayController;
class Button;
class ImageView;
class Menu;
class PopUpButton;
class TableColumn;
class TextField;
class TreeController;
class UndoManager;
class View;
} // namespace platform

class TrackEditorActivityColorBackgroundView;

// The table of the selected activity's track points: one row per point, edited in place
// and written back to the point with undo; trims, splits and restores the track at the
// selected rows and keeps its selection in step with the map.
class TrackEditorViewController : public ActivityCollectionBaseViewController,
                                  public TrackPointProxyDelegate,
                                  public TrackViewManagementControllerEditorDelegate,
                                  public platform::OutlineViewDelegate,
                                  public QZOutlineViewColumnDelegate {
    PLATFORM_ACTION_TABLE
public:
    // The undo manager may be null; writesEditsBack then skips its undo and redo checks.
    TrackEditorViewController(std::shared_ptr<TarvikData> data, TarvikDocumentPreferences* preferences,
                              platform::UndoManager* undoManager);
    ~TrackEditorViewController() override;

    // Column identifiers shown when no stored column setup applies.
    static QStringList defaultVisibleColumns();

    const platform::Ref<Activity>& activity() const { return m_activity; }
    void setActivity(const platform::Ref<Activity>& activity);
    // The rows in track order; the proxy controller's content owns them.
    const std::vector<TrackPointProxy*>& trackPointProxies() const { return m_trackPointProxies; }
    // Its arrangedObjects key is what every column binds through.
    platform::TreeController& proxyController() const { return *m_proxyController; }

    // While on, edits made by rows are not written back to the points.
    bool externalUpdateOfValuesInProgress() const { return m_externalUpdateOfValuesInProgress; }
    void setExternalUpdateOfValuesInProgress(bool on) { m_externalUpdateOfValuesInProgress = on; }
    // Null by default. While it applies coordinate changes, row edits are not written back.
    TrackViewCoordinateEditingSource* trackViewManagementController() const { return m_trackViewManagementController; }
    void setTrackViewManagementController(TrackViewCoordinateEditingSource* controller)
    {
        m_trackViewManagementController = controller;
    }

    // The track indexes of the selected rows in selection order; empty without a selection.
    QList<qint64> selectedTrackPointIndexes() const;
    std::optional<qint64> firstSelectedTrackPointIndex() const;

    // ---- the view ----
    QZOutlineView* outlineView() const { return m_outlineView; }
    const std::shared_ptr<platform::Menu>& headerMenu() const { return m_headerMenu; }
    TrackEditorActivityColorBackgroundView* colorBackgroundView() const { return m_colorBackgroundView; }
    platform::TextField* dateField() const { return m_dateField; }
    platform::TextField* noDataLabel() const { return m_noDataLabel; }
    // Called by loadView only after the view tree is built in code.
    void awakeFromNib() override;
    platform::View* collectionContainerView() const override;

    // ---- point fixer ----
    // The editable columns, sorted by their header menu titles.
    const QList<platform::TableColumn*>& pointFixerColumns() const { return m_pointFixerColumns; }
    platform::TableColumn* selectedPointFixerColumn() const { return m_selectedPointFixerColumn; }
    void setSelectedPointFixerColumn(platform::TableColumn* column);
    platform::TableColumn* defaultPointFixerColumn() const { return m_defaultPointFixerColumn; }
    bool isPointFixerVisible() const { return m_pointFixerVisible; }
    void showPointFixer(bool show, bool animated);
    void togglePointFixer(const platform::ActionArgument& sender);
    void pointFixerColumnChosen(const platform::ActionArgument& sender);
    platform::PopUpButton* pointFixerColumnButton() const { return m_pointFixerColumn; }
    platform::TextField* pointFixerValueField() const { return m_pointFixerValue; }
    platform::Button* pointFixerCheckbox() const { return m_pointFixerCheckbox; }
    platform::View* pointFixerContainer() const { return m_pointFixerContainer; }

    // ---- base overrides ----
    platform::ArrayController* contentObjectsController() const override { return m_activitiesController.get(); }
    platform::ObjectRef currentObject() const override;
    QList<platform::ObjectRef> currentObjectCollection() const override;
    // The selection is always the one-activity collection, or empty with no activity.
    QList<platform::ObjectRef> currentSelection() const override { return currentObjectCollection(); }
    void setCurrentSelection(const QList<platform::ObjectRef>& objects) override;
    void activateView(bool activate, const platform::PredicateRef& predicate,
                      const std::optional<QList<platform::ObjectRef>>& selection) override;
    bool validateMenuItem(platform::MenuItem& item) override;

    // ---- commands ----
    void trimBefore(const platform::ActionArgument& sender);
    void trimAfter(const platform::ActionArgument& sender);
    // Asks first; the confirmation splits at the first selected row.
    void splitAt(const platform::ActionArgument& sender);
    // Does nothing when no row is selected or no data is available.
    void splitAtFirstSelectedIndex();
    void restoreFromBackup(const platform::ActionArgument& sender);

    // ---- delegates ----
    void trackPointProxyDidChangeValueForPath(TrackPointProxy& proxy, const QString& key) override;
    void trackViewManagementControllerDidChangeCoordinateSelection(TrackViewCoordinateEditingSource& controller,
                                                                   const platform::IndexSet& trackIndexes) override;

    // ---- columns and row looks ----
    void QZOutlineViewDidChangeColumnVisibity(QZOutlineView&, platform::TableColumn*) override { storeColumnSetup(); }
    void QZOutlineViewDidRestoreColumns(QZOutlineView&) override { storeColumnSetup(); }
    void sortDescriptorsDidChange(platform::TableView&, const QList<platform::SortDescriptorRef>&) override {}
    void willDisplayCellForItem(platform::OutlineView&, platform::Cell& cell, platform::TableColumn* column,
                                const QVariant& item) override;
    bool shouldEditTableColumn(platform::TableView&, platform::TableColumn* column, int row) override;
    void trackTableClicked(const platform::ActionArgument& sender);

protected:
    void loadView() override;

private:
    // Lets the interface builder assign the private view fields.
    friend struct TrackEditorInterface;
    void storeColumnSetup();
    void restoreColumnSetup();
    void updateHeader();
    void updateNoDataLabel();
    void updateActivityType();
    void setupPointFixerColumnSelector();
    void bindPointFixerValue(platform::TableColumn* column);
    void enablePointFixerControls();
    void layOutPointFixerHost();

    void makeTrackDataProxies();
    void trackDidChange(const platform::Notification& notification);
    void proxySelectionDidChange();
    bool writesEditsBack() const;

    TarvikDocumentPreferences* m_preferences;
    platform::UndoManager* m_undoManager;
    // Shared because each column binding receives it as an ObjectRef.
    std::shared_ptr<platform::TreeController> m_proxyController;
    std::unique_ptr<platform::ArrayController> m_activitiesController;
    platform::Ref<Activity> m_activity;
    // Non-owning; rebuilt together with the controller's content and read by index in
    // trackDidChange.
    std::vector<TrackPointProxy*> m_trackPointProxies;
    platform::KeyValueObservation m_trackObservation;
    platform::NotificationObservation m_trackChangeObservation;
    // Cached when the rows are built and reused for every later row refresh.
    TrackPointProxy::ValueKinds m_valueKinds;
    platform::KeyValueObservation m_selectionObservation;
    TrackViewCoordinateEditingSource* m_trackViewManagementController = nullptr;
    // Set around restores, so that restored values are not written back as edits.
    bool m_restoringOriginal = false;
    // Set while rows copy point values, so nothing is sent back to the points.
    bool m_followingPoints = false;
    bool m_externalUpdateOfValuesInProgress = false;
    // Set while the map's selection is applied, so the table does not post it back.
    bool m_settingSelectionIndexPaths = false;

    // Becomes null if the outline view is destroyed, which the destructor checks.
    QPointer<QZOutlineView> m_outlineView;
    std::shared_ptr<platform::Menu> m_headerMenu;
    TrackEditorActivityColorBackgroundView* m_colorBackgroundView = nullptr;
    platform::ImageView* m_activityImageView = nullptr;
    platform::TextField* m_dateField = nullptr;
    platform::Button* m_closeButton = nullptr;
    platform::PopUpButton* m_toolsButton = nullptr;
    platform::Button* m_pointFixerButton = nullptr;
    platform::TextField* m_noDataLabel = nullptr;
    platform::View* m_pointFixerContainer = nullptr;
    platform::View* m_pointFixerHost = nullptr;
    platform::PopUpButton* m_pointFixerColumn = nullptr;
    platform::TextField* m_pointFixerValueLabel = nullptr;
    platform::TextField* m_pointFixerValue = nullptr;
    platform::Button* m_pointFixerCheckbox = nullptr;
    QList<platform::TableColumn*> m_pointFixerColumns;
    platform::TableColumn* m_selectedPointFixerColumn = nullptr;
    platform::TableColumn* m_defaultPointFixerColumn = nullptr;
    std::vector<platform::NotificationObservation> m_viewObservations;
    platform::KeyValueObservation m_unitObservation;
    bool m_pointFixerVisible = false;
    bool m_pointFixerAnimationRunning = false;
};
