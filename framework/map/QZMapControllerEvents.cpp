/*
 * Turns mouse events into map actions. A press is offered first to the configuration and
 * navigation buttons, then to the zoom control, then to the track controllers; only if none of
 * them takes it does it start a map drag or a double-click zoom. mouseDown records the click
 * point, the extents, the clicked track controller and the drag flag; mouseDragged and mouseUp
 * read this state, and mouseUp clears part of it through cleanupTrackingStatus. A single click on
 * an active place is reported after a delay, and a second release cancels that report so it can be
 * sent as a double click instead. Hover, exit and long press go through the places controller and
 * the interaction delegate.
 */
#include "framework/map/QZMapController.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapButton.h"
#include "framework/map/QZMapPlacesController.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackController.h"
#include "platform/core/Geometry.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"

#include <QLineF>
#include <algorithm>

// Points.

QPointF QZMapController::pointOfEventLocation(const platform::Event& event) const
{
    // Without a container view the window location is returned unchanged; otherwise it is
    // converted into the container view's coordinates.
    if (!m_containerView)
        return event.locationInWindow();
    return m_containerView->convertPointFromView(event.locationInWindow(), nullptr);
}

QPointF QZMapController::convertPointToOverlay(QPointF point, const QZMapInfoOverlay& overlay) const
{
    // An overlay that has no layer gets the root-layer point back as it is.
    if (!overlay.layer())
        return point;
    return m_rootLayer->convertPointTo(point, overlay.layer().get());
}

void QZMapController::setCursorForEventAtLocation(const platform::Cursor& cursor, QPointF point)
{
    // The cursor changes only inside the map's content layout rect, so points outside it keep the
    // current cursor.
    if (platform::rectContainsPoint(m_map->contentLayoutRect(), point))
        cursor.set();
}

bool QZMapController::interactionAllowed() const
{
    // Every delegate report in these handlers is gated here, so it needs both a delegate and the
    // preference not disabling interaction.
    return m_interactionDelegate && !preferences()->mapInteractionDisabled();
}

void QZMapController::cleanupTrackingStatus()
{
    // Runs at the end of every mouseUp, so the next press starts with no clicked track and no
    // saved extents; m_clickPoint is kept.
    m_clickedTrackController = nullptr;
    m_clickExtents.reset();
}

// Zooming by event.

void QZMapController::animatedZoomWithDirection(int direction, const platform::Event& event)
{
    if (canZoom())
        m_map->zoomWithDirection(direction, pointOfEventLocation(event), true);
}

void QZMapController::instantlyZoomToLevel(double zoom, const platform::Event& event)
{
    // Skips work when the level is unchanged, for example a pinch change of 0 at zoom 12 asks for
    // 12 again.
    if (canZoom() && zoom != m_map->zoom())
        m_map->zoomTo(zoom, pointOfEventLocation(event), false);
}

// Presses.

void QZMapController::mouseDown(const platform::Event& event)
{
    // Reset before any early return, so a press taken by a button or track cannot leave a drag
    // flag from an earlier gesture that would make mouseUp skip place and coordinate clicks.
    m_didDragMap = false;
    const QPointF point = pointOfEventLocation(event);
    // Buttons are tested before the zoom control and the tracks, so they win where frames overlap;
    // a hit returns without recording a click point.
    for (QZMapButton* button : {m_configurationButton.get(), m_navigationButton.get()}) {
        if (button && button->isPointInVisibleFrame(point)) {
            button->setPressed(true);
            return;
        }
    }
    // The zoom control takes the press only when the point is inside its frame and its own handler
    // accepts the point in overlay coordinates.
    if (m_zoomControl && m_zoomControl->isPointInVisibleFrame(point)
        && m_zoomControl->mouseDownAtPoint(convertPointToOverlay(point, *m_zoomControl)))
        return;
    // In recorder mode tracks never take presses, so the press falls through to map dragging.
    if (!preferences()->recorderMode()) {
        bool taken = false;
        // Every track controller is asked, not only the first; if several accept, the last one
        // becomes m_clickedTrackController and alone receives the drags and the release.
        for (const auto& trackController : m_trackControllers) {
            const QPointF local = trackController->convertPointToLocalFromMap(point);
            if (trackController->respondToClickOrTapAtPoint(local, event)) {
                m_clickedTrackController = trackController.get();
                taken = true;
            }
        }
        if (taken)
            return;
    }
    // A double click away from an active place zooms in around the pointer, or out with Shift; on
    // a place the double click is left to handleMouseUpOnPlaceAtPoint.
    if (event.clickCount() == 2 && !m_placesController->isActivePlaceAtPoint(point, nullptr))
        animatedZoomWithDirection((event.modifierFlags() & platform::ShiftKeyMask) ? -1 : 1, event);
    // Later clicks of a multi-click do not reset the drag origin, so m_clickPoint keeps its
    // earlier value.
    if (event.clickCount() > 1)
        return;
    m_clickPoint = point;
    m_clickExtents = m_map->extents();
    setCursorForEventAtLocation(platform::Cursor::closedHand(), point);
}

void QZMapController::mouseDragged(const platform::Event& event)
{
    const QPointF point = pointOfEventLocation(event);
    // The coordinate readout follows the pointer during drags just as it does in mouseMoved.
    updateCursorOverlayCoordinate(m_map->coordinateAtPoint(point));
    if (m_clickedTrackController) {
        const QPointF local = m_clickedTrackController->convertPointToLocalFromMap(point);
        m_clickedTrackController->respondToDragToPoint(local, event);
        // The track may have gone away with the drag's report.
        if (m_clickedTrackController)
            scrollDraggedPoint(local, m_rootLayer->bounds());
        return;
    }
    // A press held on the zoom control turns drags into slider moves in overlay coordinates.
    if (m_zoomControl && m_zoomControl->pressed()) {
        m_zoomControl->mouseDraggedToPoint(convertPointToOverlay(point, *m_zoomControl));
        return;
    }
    // While either button is held, drags are swallowed so the map does not pan under it.
    if ((m_configurationButton && m_configurationButton->pressed())
        || (m_navigationButton && m_navigationButton->pressed()))
        return;
    // The x and y deltas have opposite senses: moving from (100, 200) to (110, 190) gives dx = 10
    // and dy = 10, so offsetByPixel(-10, -10).
    const double dx = point.x() - m_clickPoint.x();
    const double dy = m_clickPoint.y() - point.y();
    // The origin moves with each event, so every offset is the step since the last event rather
    // than a total from the press.
    m_clickPoint = point;
    // Drag mode 1 is entered on each event; prepareForPerformanceMode returns at once when already
    // in mode 1, and mouseUp restores mode 0.
    prepareForPerformanceMode(1);
    m_map->offsetByPixel(-dx, -dy);
    m_didDragMap = true;
}

void QZMapController::scrollDraggedPoint(QPointF point, const QRectF& rect)
{
    if (platform::rectContainsPoint(rect, point))
        return;
    // Scrolls the map by how far the point lies outside rect. Example: with rect x 0, width 400
    // and point x 430, dx = 30; with rect y 0 and point y -20, dy = 20. Note that y uses the
    // reverse sign of x. Both are then clamped to ±kEdgeScrollLimit.
    double dx = 0.0, dy = 0.0;
    if (point.x() < rect.x())
        dx = point.x() - rect.x();
    else if (point.x() > rect.x() + rect.width())
        dx = point.x() - (rect.x() + rect.width());
    if (point.y() < rect.y())
        dy = rect.y() - point.y();
    else if (point.y() > rect.y() + rect.height())
        dy = (rect.y() + rect.height()) - point.y();
    dx = std::clamp(dx, -kEdgeScrollLimit, kEdgeScrollLimit);
    dy = std::clamp(dy, -kEdgeScrollLimit, kEdgeScrollLimit);
    m_map->offsetByPixel(dx, dy);
}

void QZMapController::mouseUp(const platform::Event& event)
{
    // While the map animates, for example after a double-click zoom, performance mode and places
    // are left alone.
    if (!m_map->isAnimating()) {
        returnToNormalPerformanceModeAndUpdatePlaces(true);
        // The attribution is refreshed only when the press actually panned the map.
        if (m_didDragMap)
            updateCopyrightOverlay();
    }
    const QPointF point = pointOfEventLocation(event);
    bool handled = false;
    // The release goes to whichever item took the press, and the else-if chain lets only one of
    // them run.
    if (m_clickedTrackController) {
        const QPointF local = m_clickedTrackController->convertPointToLocalFromMap(point);
        handled = m_clickedTrackController->respondToClickOrTapEndAtPoint(local, event);
    } else if (m_configurationButton && m_configurationButton->pressed()) {
        // Releasing outside the button's frame cancels it: the button is unpressed but no window
        // opens.
        if (m_configurationButton->isPointInVisibleFrame(point)) {
            displayAccessoryWindowWithAnchor(m_configurationButton->visibleFrame());
            handled = true;
        }
        if (m_configurationButton)
            m_configurationButton->setPressed(false);
    } else if (m_navigationButton && m_navigationButton->pressed()) {
        if (m_navigationButton->isPointInVisibleFrame(point) && interactionAllowed()) {
            m_interactionDelegate->mapControllerDidClickOnNavigationButton(*this);
            handled = true;
        }
        if (m_navigationButton)
            m_navigationButton->setPressed(false);
    } else if (m_zoomControl && m_zoomControl->pressed()) {
        handled = m_zoomControl->mouseUpAtPoint(convertPointToOverlay(point, *m_zoomControl));
        if (m_zoomControl)
            m_zoomControl->setPressed(false);
    }
    // Tracking state is cleared before any early return, so every path below starts with no
    // clicked track.
    cleanupTrackingStatus();
    if (handled)
        return;
    setCursorForEventAtLocation(platform::Cursor::openHand(), point);
    // After a drag neither a place click nor a coordinate click is reported, and a release on an
    // active place ends here.
    if (m_didDragMap || handleMouseUpOnPlaceAtPoint(point, event))
        return;
    // A bare-map click is reported only when the release is within kClickDistance of the press;
    // for example a press at (100, 100) and a release at (102, 101) are about 2.24 apart.
    if (interactionAllowed() && QLineF(point, m_clickPoint).length() < kClickDistance)
        m_interactionDelegate->mapControllerDidClickOnCoordinate(*this, m_map->coordinateAtPoint(point), point);
}

// Places.

bool QZMapController::handleMouseUpOnPlaceAtPoint(QPointF point, const platform::Event& event)
{
    // Any pending single-click report and its objects are dropped first, so a second release
    // within kDelayedPlaceClickInterval replaces it. A true return means the release was used by a
    // place.
    m_representedObjectsForClickedPlaces.clear();
    m_delayedPlaceClick.cancel();
    std::vector<QZMapPlaceRepresentedObject> objects;
    if (!m_placesController->isActivePlaceAtPoint(point, &objects))
        return false;
    // A double click is reported at once and the place is deactivated before the delegate runs.
    if (event.clickCount() == 2) {
        QZMapPlace* place = m_placesController->activePlace();
        // The place stays alive through the report even when the delegate removes it.
        const QZMapPlaceRef held = place ? place->shared_from_this() : nullptr;
        m_placesController->deactivatePlace();
        if (held && m_interactionDelegate)
            m_interactionDelegate->mapControllerDidDoubleClickOnPlace(*this, *held, objects);
        return true;
    }
    // A single click stores its objects and reports them only when the timer fires uncancelled.
    m_representedObjectsForClickedPlaces = std::move(objects);
    m_delayedPlaceClick = platform::MainQueue::after(kDelayedPlaceClickInterval, [this] { delayedHandlePlaceClick(); },
                                                     this);
    return true;
}

void QZMapController::delayedHandlePlaceClick()
{
    // The timer handle is cleared first so it no longer refers to a finished timer.
    m_delayedPlaceClick = {};
    // A click whose place yielded no represented objects is never reported.
    if (m_representedObjectsForClickedPlaces.empty())
        return;
    // The member is emptied before the delegate runs, so the same objects cannot be reported
    // twice.
    const std::vector<QZMapPlaceRepresentedObject> objects = std::move(m_representedObjectsForClickedPlaces);
    m_representedObjectsForClickedPlaces.clear();
    if (m_interactionDelegate)
        m_interactionDelegate->mapControllerDidClickOnPlacesRepresentingObjects(*this, objects);
}

// Hover.

void QZMapController::highlightOnly(QZMapInfoOverlay* overlay)
{
    // At most one of the three controls is highlighted; passing nullptr un-highlights all of them.
    for (QZMapInfoOverlay* control : {static_cast<QZMapInfoOverlay*>(m_configurationButton.get()),
                                      static_cast<QZMapInfoOverlay*>(m_navigationButton.get()),
                                      static_cast<QZMapInfoOverlay*>(m_zoomControl.get())})
        if (control)
            control->setHighlit(control == overlay);
}

void QZMapController::mouseMoved(const platform::Event& event)
{
    const QPointF point = pointOfEventLocation(event);
    QZMapInfoOverlay* over = nullptr;
    // Buttons are tested before the zoom control, and the zoom control counts as hovered only when
    // its mouseMoveAtPoint accepts the point.
    if (m_configurationButton && m_configurationButton->isPointInVisibleFrame(point))
        over = m_configurationButton.get();
    else if (m_navigationButton && m_navigationButton->isPointInVisibleFrame(point))
        over = m_navigationButton.get();
    else if (m_zoomControl && m_zoomControl->isPointInVisibleFrame(point)
             && m_zoomControl->mouseMoveAtPoint(convertPointToOverlay(point, *m_zoomControl)))
        over = m_zoomControl.get();

    if (over) {
        setCursorForEventAtLocation(platform::Cursor::arrow(), point);
        highlightOnly(over);
        m_placesController->deactivatePlace();
    } else {
        bool taken = false;
        // As in mouseDown, every track controller receives the move, and any one accepting it
        // counts.
        for (const auto& trackController : m_trackControllers)
            if (trackController->respondToMoveToPoint(trackController->convertPointToLocalFromMap(point), event))
                taken = true;
        highlightOnly(nullptr);
        // A place is activated under the pointer only when neither a control nor a track took the
        // move.
        if (taken) {
            m_placesController->deactivatePlace();
        } else {
            setCursorForEventAtLocation(platform::Cursor::openHand(), point);
            m_placesController->activatePlaceAtMapPoint(point);
        }
    }
    updateCursorOverlayCoordinate(m_map->coordinateAtPoint(point));
}

void QZMapController::mouseEntered(const platform::Event&) {}

void QZMapController::mouseExited(const platform::Event*)
{
    // A null coordinate empties the readout; highlights and the active place are cleared as well.
    updateCursorOverlayCoordinate(nullptr);
    highlightOnly(nullptr);
    m_placesController->deactivatePlace();
}

// Long press.

void QZMapController::respondToLongPressAtPoint(QPointF viewPoint)
{
    // A long press is ignored while a track holds the press; the delegate is called below without
    // a null check because interactionAllowed already required it.
    if (m_clickedTrackController || !interactionAllowed())
        return;
    std::vector<QZMapPlaceRepresentedObject> objects;
    if (m_placesController->isActivePlaceAtPoint(viewPoint, &objects)) {
        QZMapPlace* place = m_placesController->activePlace();
        // Holding the place keeps it alive across the report, as in the double-click case.
        const QZMapPlaceRef held = place ? place->shared_from_this() : nullptr;
        m_placesController->deactivatePlace();
        if (held)
            m_interactionDelegate->mapControllerDidLongPressOnPlace(*this, *held, objects);
        return;
    }
    m_interactionDelegate->mapControllerDidLongPressOnCoordinate(*this, m_map->coordinateAtPoint(viewPoint), viewPoint);
}
