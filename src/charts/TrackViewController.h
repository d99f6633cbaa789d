#pragma once

#include "src/charts/TrackViewControllerDelegate.h"
#include "src/charts/TrackViewManagementController.h"

#include "framework/controls/QZViewController.h"
#include "framework/map/QZMapButtonDelegate.h"
#include "framework/map/QZMapInteractionDelegate.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>

class TarvikDocumentPreferences;

// The map panel of the main window: owns the map view and the track manager that puts the
// selected activities on it, answers the map's clicks, presses and buttons, and remembers the
// map's centre and zoom in the document preferences for the next opening.
class TrackViewController : public QZVisualEffectViewController,
                            public QZMapButtonDelegate,
                            public QZMapInteractionDelegate,
                            public TrackViewManagementControllerDelegate,
                            public QZMultiSplitLayoutAreaPlaceholderViewProxy {
    PLATFORM_ACTION_TABLE
public:
    using ActivityRef = TrackViewManagementController::ActivityRef;
    using ActivityList = TrackViewManagementController::ActivityList;

    // The coordinator may be null.
    TrackViewController(TarvikChartSelectionCoordinator* selectionCoordinator,
                        TarvikDocumentVariableConfiguration::Ref configuration, platform::Ref<TarvikAthlete> athlete,
                        platform::Ref<TarvikSegments> segments, platform::Ref<TarvikActivityTypes> activityTypes,
                        platform::Ref<TarvikDocumentPreferences> documentPreferences);
    ~TrackViewController() override;

    TrackViewManagementController& controller() const { return *m_controller; }
    // Null until the view is loaded.
    QZMapView* mapView() const { return m_mapView.data(); }
    const ActivityList& activities() const { return m_activities; }
    void setActivities(const ActivityList& activities) { m_activities = activities; }
    TrackViewControllerDelegate* filterDelegate() const { return m_filterDelegate; }
    void setFilterDelegate(TrackViewControllerDelegate* delegate) { m_filterDelegate = delegate; }
    const QVariantMap& contextInfo() const { return m_contextInfo; }
    void setContextInfo(const QVariantMap& info) { m_contextInfo = info; }
    double desiredMinimumWidth() const { return m_desiredMinimumWidth; }
    bool ignoresNextCoordinateClick() const { return m_ignoreNextCoordinateClick; }

    // Centres the map on the stored start-up location; from then on centre changes are stored.
    void setInitialLocation();

    void showActivities(const ActivityList& activities, const QList<platform::Ref<TarvikSegment>>& segments);
    void showPlacesForActivities(const ActivityList& activities, bool preventZoom);
    void showLap(const LapMetrics* lap, const ActivityRef& activity);

    bool isEditing() const;
    void setEditing(bool editing);
    void zoomIn(const platform::ActionArgument& sender = nullptr);
    void zoomOut(const platform::ActionArgument& sender = nullptr);
    void zoomExtents(const platform::ActionArgument& sender = nullptr);
    void clearMapProviderCache(const platform::ActionArgument& = nullptr) {}
    void setCenter(const platform::ActionArgument& = nullptr) {}
    void zoomToActivities(const ActivityList& activities);
    void zoomToActivity(const ActivityRef& activity);
    void setMapControlsHidden(bool hidden, bool animated);
    bool hasSelection() const;
    void removeAllSelections();
    bool validateMenuItem(const platform::MenuItem& item);

    // The manager's current selection when it lies in this activity: its track indexes and
    // the region of its end point (full name, and the city, else the division, else the name).
    bool currentSelectionInformationForActivity(const Activity& activity, qint64* startIndex, qint64* endIndex,
                                                QString* fullRegion, QString* regionCity);

    // Map button delegate: the configuration popover.
    std::unique_ptr<QZShapeWindowViewController> mapControllerNeedsAccessoryWindowViewController(
        QZMapController& controller) override;

    // Map interaction delegate.
    void mapControllerDidClickOnCoordinate(QZMapController& controller, const Ref<QZMapCoordinate>& coordinate,
                                           QPointF pointInView) override;
    void mapControllerDidClickOnPlacesRepresentingObjects(QZMapController& controller,
                                                          const std::vector<QZMapPlaceRepresentedObject>& objects) override;
    void mapControllerDidDoubleClickOnPlace(QZMapController& controller, QZMapPlace& place,
                                            const std::vector<QZMapPlaceRepresentedObject>& objects) override;
    void mapControllerDidClickOnNavigationButton(QZMapController& controller) override;
    void mapControllerDidLongPressOnCoordinate(QZMapController& controller, const Ref<QZMapCoordinate>& coordinate,
                                               QPointF pointInView) override;
    void mapControllerDidLongPressOnPlace(QZMapController&, QZMapPlace&,
                                          const std::vector<QZMapPlaceRepresentedObject>&) override
    {
    }

    // Track manager delegate.
    void trackViewManagementControllerDidUpdateCenter(TrackViewManagementController& controller,
                                                      const Ref<QZMapCoordinate>& center, double zoom) override;
    void trackViewManagementControllerWantsToEditSegmentEndingAtCoordinate(
        TrackViewManagementController& controller, const Ref<QZMapCoordinate>& coordinate,
        const platform::Ref<TarvikSegmentMatchInfo>& matchInfo) override;

    void multiSplitViewDidChangeFrameOfPlaceholder(QZMultiSplitView& view,
                                                   QZMultiSplitLayoutAreaPlaceholderView& placeholder,
                                                   const QRectF& frame) override;

    void showCurrentCoordinateInfoWithCoordinate(const Ref<QZMapCoordinate>& coordinate, QPointF point);
    void addLocationWithCoordinate(const Ref<QZMapCoordinate>& coordinate);
    void resetActivityPlaces();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    static ActivityList activitiesOfPlaceObjects(const std::vector<QZMapPlaceRepresentedObject>& objects);
    // The coordinate's point in the map view, kept inside the content layout rectangle.
    QPointF limitedDevicePointForCoordinate(const QZMapCoordinate& coordinate) const;

    QPointer<QZMapView> m_mapView;
    TarvikDocumentVariableConfiguration::Ref m_configuration;
    std::unique_ptr<TrackViewManagementController> m_controller;
    platform::Ref<TarvikDocumentPreferences> m_documentPreferences;
    ActivityList m_activities;
    double m_desiredMinimumWidth = 0.0;
    TrackViewControllerDelegate* m_filterDelegate = nullptr;
    QVariantMap m_contextInfo;
    bool m_ignoreNextCoordinateClick = false;
};
