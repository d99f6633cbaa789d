#pragma once

#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/views/TrackPointProxy.h"
#include "src/views/TrackViewManagementControllerEditorDelegate.h"

#include "platform/core/Object.h"

#include <QList>
#include <memory>
#include <optional>
#include <vector>

class Activity;
class TarvikDocumentPreferences;

namespace platform {
class ArrayController;
class TreeController;
class UndoManager;
} // namespace platform

// The table of the selected activity's track points: one row per point, edited in place
// and written back to the point with undo; trims, splits and restores the track at the
// selected rows and keeps its selection in step with the map.
class TrackEditorViewController : public ActivityCollectionBaseViewController,
                                  public TrackPointProxyDelegate,
                                  public TrackViewManagementControllerEditorDelegate {
    PLATFORM_ACTION_TABLE
public:
    TrackEditorViewController(std::shared_ptr<TarvikData> data, TarvikDocumentPreferences* preferences,
                              platform::UndoManager* undoManager);
    ~TrackEditorViewController() override;

    static QStringList defaultVisibleColumns();

    const platform::Ref<Activity>& activity() const { return m_activity; }
    void setActivity(const platform::Ref<Activity>& activity);
    const std::vector<platform::Ref<TrackPointProxy>>& trackPointProxies() const { return m_trackPointProxies; }
    platform::TreeController& proxyController() const { return *m_proxyController; }

    bool externalUpdateOfValuesInProgress() const { return m_externalUpdateOfValuesInProgress; }
    void setExternalUpdateOfValuesInProgress(bool on) { m_externalUpdateOfValuesInProgress = on; }
    TrackViewCoordinateEditingSource* trackViewManagementController() const { return m_trackViewManagementController; }
    void setTrackViewManagementController(TrackViewCoordinateEditingSource* controller)
    {
        m_trackViewManagementController = controller;
    }

    // The track indexes of the selected rows in selection order; empty without a selection.
    QList<qint64> selectedTrackPointIndexes() const;
    std::optional<qint64> firstSelectedTrackPointIndex() const;

    // ---- base overrides ----
    platform::ArrayController* contentObjectsController() const override { return m_activitiesController.get(); }
    platform::ObjectRef currentObject() const override;
    QList<platform::ObjectRef> currentObjectCollection() const override;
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
    void splitAtFirstSelectedIndex();
    void restoreFromBackup(const platform::ActionArgument& sender);

    // ---- delegates ----
    void trackPointProxyDidChangeValueForPath(TrackPointProxy& proxy, const QString& key) override;
    void trackViewManagementControllerDidChangeCoordinateSelection(TrackViewCoordinateEditingSource& controller,
                                                                   const platform::IndexSet& trackIndexes) override;

private:
    void makeTrackDataProxies();
    void proxySelectionDidChange();
    bool writesEditsBack() const;

    TarvikDocumentPreferences* m_preferences;
    platform::UndoManager* m_undoManager;
    std::unique_ptr<platform::TreeController> m_proxyController;
    std::unique_ptr<platform::ArrayController> m_activitiesController;
    platform::Ref<Activity> m_activity;
    std::vector<platform::Ref<TrackPointProxy>> m_trackPointProxies;
    platform::KeyValueObservation m_trackObservation;
    platform::KeyValueObservation m_selectionObservation;
    TrackViewCoordinateEditingSource* m_trackViewManagementController = nullptr;
    bool m_restoringOriginal = false;
    bool m_externalUpdateOfValuesInProgress = false;
    bool m_settingSelectionIndexPaths = false;
};
