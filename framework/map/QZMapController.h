#pragma once

#include "framework/map/QZMapButtonDelegate.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapExtents.h"
#include "framework/map/QZMapInteractionDelegate.h"
#include "framework/map/QZMapObject.h"
#include "framework/map/QZMapPlace.h"
#include "framework/map/QZMapTrack.h"
#include "framework/map/QZMapTrackControllerDelegates.h"
#include "framework/map/QZMapUpdateDelegate.h"
#include "framework/map/QZMapZoomControl.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Layer.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QZMap;
class QZMapButton;
class QZMapCurrentLocationBeacon;
class QZMapInfoOverlay;
class QZMapPlacesController;
class QZMapRulerOverlay;
class QZMapTextOverlay;
class QZMapTileLayerController;
class QZMapTrackController;
class QZMapZoomControl;
namespace platform {
class Event;
class View;
} // namespace platform

// One interactive map drawn into a layer tree: owns the map state, the base and overlay tile
// layers, one track controller per shown track, the places, the overlays and buttons on the map
// and the current-location beacon. It hears every change of the map (and passes it on to the
// application's update delegate), keeps a reduced level of detail while the map moves (the
// performance mode of the preferences: 0 normal, 1 panning, 2 zooming), and turns the view's
// mouse, wheel, pinch and key events into pans, zooms and the clicks it reports.
//
// Event points are the owner view's points, which are the root layer's. Delayed work (status
// time-outs, the delayed place click) is cancelled when the controller goes away. Main thread only.
class QZMapController : public QZMapObject,
                       public QZMapUpdateDelegate,
                       public platform::LayerDelegate,
                       public QZMapTrackControllerOwner,
                       public QZMapZoomCommands {
public:
    static constexpr double kConfigurationButtonSide = 26.0;
    static constexpr double kNavigationButtonSide = 22.0;
    static constexpr double kTrackZoomDuration = 2.0;
    static constexpr double kHighlightFitDuration = 1.0;
    static constexpr double kDelayedPlaceClickInterval = 0.25;
    static constexpr double kControlsSlideDuration = 0.4;
    // A press released nearer than this to where it went down is a click.
    static constexpr double kClickDistance = 2.0;
    // The zoom a first current location is shown at.
    static constexpr double kCurrentLocationZoom = 14.0;
    static constexpr double kSetLocationPlaceLength = 5000.0;
    // Trackpad scrolling pans once per this many events, by the summed deltas.
    static constexpr int kScrollEventsPerPan = 5;
    static constexpr double kEdgeScrollLimit = 10.0;
    static constexpr double kPinchThreshold = 0.5;

    // Zoom-all options: bit 1 animates as the preferences say, bit 2 always, bit 4 never.
    enum ZoomAllOption : int {
        ZoomAllAnimatedAsPreferred = 1,
        ZoomAllAnimated = 2,
        ZoomAllNotAnimated = 4,
    };

    // A null container layer: the controller makes its own root layer.
    QZMapController(std::shared_ptr<QZMapPreferences> preferences, platform::View* ownerView,
                    platform::Layer* containerLayer);
    ~QZMapController() override;
    QZMapController(const QZMapController&) = delete;
    QZMapController& operator=(const QZMapController&) = delete;

    // The view whose bounds the map fills; null when the view goes away.
    void setOwnerView(platform::View* view) { m_containerView = view; }
    platform::View* mapBoundsView() const { return m_containerView; }

    platform::Layer* rootLayer() const { return m_rootLayer.get(); }
    const platform::LayerRef& rootLayerRef() const { return m_rootLayer; }
    QZMap& map() { return *m_map; }
    const QZMap& map() const { return *m_map; }
    const std::shared_ptr<QZMap>& sharedMap() const { return m_map; }

    // The first request of tiles; stopping ends every map animation at once.
    void startup();
    void shutdown();
    // The map's pixel size follows the frame's size.
    void setFrame(const QRectF& frame);

    // Delegates, not owned.
    QZMapUpdateDelegate* mapUpdateDelegate() const { return m_mapUpdateDelegate; }
    void setMapUpdateDelegate(QZMapUpdateDelegate* delegate) { m_mapUpdateDelegate = delegate; }
    QZMapInteractionDelegate* interactionDelegate() const { return m_interactionDelegate; }
    void setInteractionDelegate(QZMapInteractionDelegate* delegate) { m_interactionDelegate = delegate; }
    QZMapButtonDelegate* buttonDelegate() const { return m_buttonDelegate; }
    void setButtonDelegate(QZMapButtonDelegate* delegate) { m_buttonDelegate = delegate; }

    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    bool isFirstResponder() const { return m_isFirstResponder; }
    void setIsFirstResponder(bool isFirstResponder);

    // Zooming. Requests while the map has no size are ignored.
    bool canZoom() const;
    void zoomIn() override;
    void zoomOut() override;
    void zoomToExtents(const QZMapExtents& extents, bool animated, double duration);
    // Fits the given extents, else every track and place; true when it zoomed.
    bool zoomAllWithOption(int option, const Ref<QZMapExtents>& extents) override;

    // Tracks, in the order added. The returned controller belongs to this one.
    QZMapTrackController* addTrack(QZMapTrackRef coordinates, bool zoomToTrack,
                                   QZMapTrackControllerSelectionDelegate* selectionDelegate,
                                   QZMapTrackControllerMarkerDelegate* markerDelegate,
                                   QZMapTrackControllerEditorDelegate* editorDelegate, bool willUpdateLater);
    void removeTrackController(QZMapTrackController* trackController);
    void removeAllTracks();
    const std::vector<std::unique_ptr<QZMapTrackController>>& trackControllers() const { return m_trackControllers; }
    void updateTrackOfController(QZMapTrackController& trackController);
    void zoomToTrackOfController(QZMapTrackController& trackController);
    void scrollToTrackOfController(QZMapTrackController& trackController);
    bool hasAnyTrackSelection() const;
    bool removeAllTrackControllerSelections();
    bool removeAllTrackControllerCoordinateSelections();
    // The first track controller with a last selection, and that selection's coordinates in
    // track order; false, with both left alone, when there is none.
    bool currentSelectionController(QZMapTrackController** controller,
                                    std::vector<Ref<QZMapCoordinate>>* coordinates) const;
    qint64 visibleTrackpoints() const;
    qint64 totalTrackpoints() const;
    QZMapTrackController* clickedTrackController() const { return m_clickedTrackController; }

    // Places. While the map moves, new places wait until it stops (the later list replacing
    // the earlier).
    void setPlaces(const std::vector<QZMapPlaceRef>& places, bool animated);
    const std::vector<QZMapPlaceRef>& pendingPlaces() const { return m_pendingPlaces; }
    void removeAllPlaces(bool animated);
    void removeAllPlaces(bool animated, std::function<void()> completionHandler);
    void updatePlaces(bool recluster);
    QZMapPlaceRef makePlaceAtCoordinate(const QZMapCoordinate& coordinate, Ref<QZMapExtents> extents,
                                        const QString& label, const platform::Color& color,
                                        QZMapPlaceRepresentedObject representedObject, bool updateIfExisting);
    Ref<QZMapExtents> fullExtentsForPlaces() const;
    bool containsOnlyPlacesRepresentingCoordinates() const;
    void showSetLocationPlacemarkerAtCoordinate(const QZMapCoordinate& coordinate, const platform::Color& color);
    QZMapPlacesController& placesController() const { return *m_placesController; }

    // Status text and buttons.
    void showStatusMessage(const QString& text, double timeout);
    void hideStatusMessage();
    void showNavigationButtonWithText(const QString& text);
    void hideNavigationButton();
    void setControlsHidden(bool hidden, bool animated);
    void removeControls();
    void removeConfigurationButton();
    void pulseLocationBeaconWithColor(const platform::Color& color);
    // The coordinate overlay is the application's to make; null: none.
    void setCoordinateOverlay(std::shared_ptr<QZMapTextOverlay> overlay) { m_coordinateOverlay = std::move(overlay); }

    // The overlays, null where there is none (recorder mode, never shown, removed).
    QZMapButton* configurationButton() const { return m_configurationButton.get(); }
    QZMapButton* navigationButton() const { return m_navigationButton.get(); }
    QZMapZoomControl* zoomControl() const { return m_zoomControl.get(); }
    QZMapRulerOverlay* copyrightOverlay() const { return m_copyrightOverlay.get(); }
    QZMapTextOverlay* statusMessageOverlay() const { return m_statusMessageOverlay.get(); }
    QZMapCurrentLocationBeacon* currentLocationBeacon() const { return m_currentLocationBeacon.get(); }
    QZMapTileLayerController& tileLayerController() const { return *m_tileLayerController; }
    QZMapTileLayerController& overlayLayerController() const { return *m_overlayLayerController; }

    // An image of the map: the background colour, the tiles, then tracks, markers and overlays.
    platform::Image imageRepresentation(double scale = 1.0);

    // Events, from the map view; points are taken from the events' window locations.
    void mouseDown(const platform::Event& event);
    void mouseUp(const platform::Event& event);
    void mouseMoved(const platform::Event& event);
    void mouseEntered(const platform::Event& event);
    // Null from the long press.
    void mouseExited(const platform::Event* event);
    void mouseDragged(const platform::Event& event);
    void scrollWheel(const platform::Event& event);
    // False when the map did not handle the key.
    bool keyDown(const platform::Event& event);
    bool flagsChanged(const platform::Event& event);
    void beginGestureWithEvent(const platform::Event& event);
    void magnifyWithEvent(const platform::Event& event);
    void endGestureWithEvent(const platform::Event& event);
    void respondToLongPressAtPoint(QPointF viewPoint);

    // Event helpers, also for the track controllers and other views.
    QPointF pointOfEventLocation(const platform::Event& event) const;
    QPointF convertPointToOverlay(QPointF point, const QZMapInfoOverlay& overlay) const;
    void animatedZoomWithDirection(int direction, const platform::Event& event);
    void instantlyZoomToLevel(double zoom, const platform::Event& event);
    void scrollDraggedPoint(QPointF point, const QRectF& rect);
    void centerToCoordinate(const QZMapCoordinate&) {}

    // Performance mode.
    void prepareForPerformanceMode(int mode);
    void returnToNormalPerformanceModeAndUpdatePlaces(bool updatePlaces);
    bool inPerformanceMode() const;

    // Track controllers set the cursor through here.
    void trackControllerSetCursor(const platform::Cursor& cursor) override;

    // Map messages.
    void mapWillUpdateBounds(QZMap& map) override;
    void mapDidUpdateBounds(QZMap& map) override;
    void mapDidChangePixelBounds(QZMap& map, bool originChanged, bool sizeChanged) override;
    void mapDidChangeContentLayoutRect(QZMap& map) override;
    void mapDidChangeZoom(QZMap& map) override;
    void mapAnimationWillStart(QZMap& map, int performanceMode) override;
    void mapAnimationDidEnd(QZMap& map) override;

    // Layer delegate of the root layer.
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    bool shouldInheritContentsScale(platform::Layer& layer, double scale) override;

private:
    // Construction.
    void makeRootLayer(platform::Layer* containerLayer);
    void makeControls();
    void observePreferences();
    // Track layout.
    void setFramesForTrackController(QZMapTrackController& trackController, const QRectF& mapBounds,
                                     bool updateVisibleCoordinatesOnly, bool zoomChanged);
    void setFramesForTrackController(QZMapTrackController& trackController);
    void setFramesForAllTrackControllers();
    void updateTrackBounds();
    QRectF containerBounds() const;
    // Places, overlays, beacon.
    void revealOrUpdatePlaces();
    void updateCopyrightOverlay();
    void updateCopyrightOverlayText();
    void updateOverlays(bool sizeChanged);
    void statusMessageTimeoutExpired();
    void updateCursorOverlayCoordinate(const Ref<QZMapCoordinate>& coordinate);
    void updateCurrentLocationBeacon();
    void updateBeacons();
    void displayAccessoryWindowWithAnchor(const QRectF& anchor);
    // Events.
    void setCursorForEventAtLocation(const platform::Cursor& cursor, QPointF point);
    void cleanupTrackingStatus();
    bool handleMouseUpOnPlaceAtPoint(QPointF point, const platform::Event& event);
    void delayedHandlePlaceClick();
    void processMagnificationEvent(const platform::Event& event);
    void highlightOnly(QZMapInfoOverlay* overlay);
    void switchTrackPointDensityToPerformanceMode(int mode);
    void notifyTrackControllersOfPerformanceModeSwitchTo(int mode);
    bool interactionAllowed() const;

    platform::View* m_containerView = nullptr;
    platform::LayerRef m_rootLayer;
    bool m_ownsRootLayer = false;
    std::shared_ptr<QZMap> m_map;
    std::unique_ptr<QZMapTileLayerController> m_tileLayerController;
    std::unique_ptr<QZMapTileLayerController> m_overlayLayerController;
    std::vector<std::unique_ptr<QZMapTrackController>> m_trackControllers;
    std::unique_ptr<QZMapPlacesController> m_placesController;
    std::shared_ptr<QZMapButton> m_configurationButton;
    std::shared_ptr<QZMapZoomControl> m_zoomControl;
    std::shared_ptr<QZMapRulerOverlay> m_copyrightOverlay;
    std::shared_ptr<QZMapTextOverlay> m_statusMessageOverlay;
    std::shared_ptr<QZMapButton> m_navigationButton;
    std::shared_ptr<QZMapTextOverlay> m_coordinateOverlay;
    std::shared_ptr<QZMapCurrentLocationBeacon> m_currentLocationBeacon;
    std::vector<QZMapPlaceRef> m_pendingPlaces;
    std::vector<QZMapPlaceRepresentedObject> m_representedObjectsForClickedPlaces;
    QZMapTrackController* m_clickedTrackController = nullptr;
    QPointF m_clickPoint;
    Ref<QZMapExtents> m_clickExtents;
    bool m_didDragMap = false;
    bool m_zoomControlPressed = false;
    double m_magnification = 0.0;
    double m_magnificationBaseZoom = 0.0;
    double m_magnificationTimestamp = 0.0;
    // Trackpad scroll deltas summed until the next pan; this map's own.
    int m_scrollStepCounter = 0;
    qint64 m_scrollAccumulatedX = 0;
    qint64 m_scrollAccumulatedY = 0;
    bool m_needsUpdate = false;
    bool m_zoomChanged = false;
    bool m_isFirstResponder = false;
    bool m_editing = false;
    // Open between will-update and did-update of the map's bounds.
    int m_openBoundsTransactions = 0;
    QZMapUpdateDelegate* m_mapUpdateDelegate = nullptr;
    QZMapInteractionDelegate* m_interactionDelegate = nullptr;
    QZMapButtonDelegate* m_buttonDelegate = nullptr;
    platform::DelayedCall m_statusMessageTimeout;
    platform::DelayedCall m_delayedPlaceClick;
    std::vector<platform::KeyValueObservation> m_observations;
};
