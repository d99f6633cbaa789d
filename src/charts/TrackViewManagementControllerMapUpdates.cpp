// The map's own changes that the host hears of, and the panel rectangle the map lays out in.
#include "src/charts/TrackViewManagementController.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapView.h"

// Nothing happens before the bounds change; the host is told only once they have settled, in
// mapDidUpdateBounds.
void TrackViewManagementController::mapWillUpdateBounds(QZMap&) {}

void TrackViewManagementController::mapDidUpdateBounds(QZMap& map)
{
    // With no delegate, the new center and zoom are dropped rather than kept for later.
    if (m_delegate)
        m_delegate->trackViewManagementControllerDidUpdateCenter(*this, map.center(true, true), map.zoom());
}

// Pixel-bound, layout-rect, zoom and animation changes reach no one from here.
void TrackViewManagementController::mapDidChangePixelBounds(QZMap&, bool, bool) {}

void TrackViewManagementController::mapDidChangeContentLayoutRect(QZMap&) {}

void TrackViewManagementController::mapDidChangeZoom(QZMap&) {}

void TrackViewManagementController::mapAnimationWillStart(QZMap&, int) {}

void TrackViewManagementController::mapAnimationDidEnd(QZMap&) {}

void TrackViewManagementController::multiSplitViewDidChangeFrameOfPlaceholder(QZMultiSplitView&,
                                                                             QZMultiSplitLayoutAreaPlaceholderView&,
                                                                             const QRectF& frame)
{
    // The placeholder's frame becomes the map's content layout rect, so the map lays out inside
    // the split view's panel. With no map view, the frame is ignored and not stored.
    if (m_mapView)
        m_mapView->setContentLayoutRect(frame);
}
