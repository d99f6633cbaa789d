/*
 * Drives one track on the map. It holds the application's shared coordinate list, projects the
 * coordinates into a placement frame, thins them by point density, and picks the details to show
 * from the track's on-screen diagonal and the zoom. Three layers (line, decorations, selections)
 * each cache only the region their drawing can reach. An update places the extent corners, chooses
 * the details, places and thins the points, then either moves the cached layers with a pan or
 * re-places and redraws them. Markers go to a marker controller, and observed preference keys mark
 * layers for redisplay.
 */
#include "framework/map/QZMapTrackController.h"

#include "framework/drawing/LayerAdditions.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackDrawer.h"
#include "framework/map/QZMapTrackMarkerController.h"

#include <algorithm>
#include <cmath>

namespace {

// One context per observed key, each named as itself.
constexpr char kTrackThicknessContext[] = "kQZMapTrackControllerTrackThicknessContext";
constexpr char kTrackAlphaContext[] = "kQZMapTrackControllerTrackAlphaContext";
constexpr char kTrackBandThicknessContext[] = "kQZMapTrackControllerTrackBandThicknessContext";
constexpr char kTrackDecorationStyleContext[] = "kQZMapTrackControllerTrackDecorationStyleContext";
constexpr char kTrackDecorationOrientationContext[] = "kQZMapTrackControllerTrackDecorationOrientationContext";
constexpr char kShowsDirectionMarkersContext[] = "kQZMapTrackControllerShowsDirectionMarkersContext";
constexpr char kTrackDrawingStyleContext[] = "kQZMapTrackControllerTrackDrawingStyleContext";
constexpr char kEffectiveTrackPointDensityContext[] = "kQZMapTrackControllerEffectiveTrackPointDensityContext";

// One row per observed key. observeValueForKeyPath tells the keys apart by comparing the context
// pointer's address, not its text.
struct ObservedPreference {
    const char* key;
    platform::ObservingOptions options;
    const char* context;
};

// Only the density key asks for the old value as well, because its handler compares the old and
// new values.
const ObservedPreference kObservedPreferences[] = {
    {"trackThickness", platform::ObservingOptionNew, kTrackThicknessContext},
    {"trackAlpha", platform::ObservingOptionNew, kTrackAlphaContext},
    {"trackBandThickness", platform::ObservingOptionNew, kTrackBandThicknessContext},
    {"trackDecorationStyle", platform::ObservingOptionNew, kTrackDecorationStyleContext},
    {"trackDecorationOrientation", platform::ObservingOptionNew, kTrackDecorationOrientationContext},
    {"showsDirectionMarkers", platform::ObservingOptionNew, kShowsDirectionMarkersContext},
    {"trackDrawingStyle", platform::ObservingOptionNew, kTrackDrawingStyleContext},
    {"effectiveTrackPointDensity", platform::ObservingOptionNew | platform::ObservingOptionOld,
     kEffectiveTrackPointDensityContext},
};

// Detail levels by the track's diagonal on screen.
constexpr double kMarkersDiagonal = 100.0;
constexpr double kDecorationsDiagonal = 70.0;
constexpr double kLineDiagonal = 10.0;
constexpr double kFullDetailZoom = 15.0;

double trackPointDistance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// A null track becomes a new empty list, so m_track is never null. updateTrackExtents runs first
// and the layers exist before their z positions are set. The marker controller and the drawer
// share m_track rather than a copy. Observation starts last, once every member a change handler
// touches exists.
QZMapTrackController::QZMapTrackController(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                                           QZMapTrackControllerOwner* controller, QZMapTrackRef track,
                                           platform::Layer* parentLayer,
                                           QZMapTrackControllerSelectionDelegate* selectionDelegate,
                                           QZMapTrackControllerMarkerDelegate* markerDelegate,
                                           QZMapTrackControllerEditorDelegate* editorDelegate)
    : QZMapObject(preferences), m_map(std::move(map)), m_controller(controller),
      m_track(track ? std::move(track) : std::make_shared<QZMapExtents::Track>()), m_parentLayer(parentLayer),
      m_selectionDelegate(selectionDelegate), m_markerDelegate(markerDelegate), m_editorDelegate(editorDelegate)
{
    updateTrackExtents();
    m_trackLayer = makeTrackLayer();
    m_decorationLayerOverlay = makeTrackLayer();
    m_selectionLayer = makeTrackLayer();
    updateLayerZPositions();
    m_markerController =
        std::make_unique<QZMapTrackMarkerController>(this, m_track, preferences, parentLayer, markerDelegate);
    m_drawer = std::make_unique<QZMapTrackDrawer>(preferences, m_track);
    observePreferences(true);
}

QZMapTrackController::~QZMapTrackController()
{
    prepareRemovalFromMap();
}

platform::LayerRef QZMapTrackController::makeTrackLayer()
{
    auto layer = platform::Layer::make();
    layer->setDelegate(this);
    layer->setAnchorPoint(QPointF(0.0, 0.0));
    layer->setHidden(false);
    // Neither a redraw nor a move animates, nor the region the layer caches (its bounds).
    layer->setActions({{platform::Layer::kContentsKey, nullptr},
                       {QStringLiteral("position"), nullptr},
                       {QStringLiteral("bounds"), nullptr}});
    // Without a parent layer the new layer stays unattached.
    if (m_parentLayer)
        addSublayerAndUpdateContentsScale(*m_parentLayer, layer);
    return layer;
}

void QZMapTrackController::updateLayerZPositions()
{
    m_trackLayer->setZPosition(kTrackLayerZPosition);
    m_selectionLayer->setZPosition(kSelectionLayerZPosition);
    // An on-track decoration lies over the line, every other one under it.
    m_decorationLayerOverlay->setZPosition(preferences()->trackDecorationStyle() == QZMapTrackDrawer::DecorationOnTrack
                                               ? kOnTrackDecorationLayerZPosition
                                               : kDecorationLayerZPosition);
}

void QZMapTrackController::observePreferences(bool observe)
{
    // The flag stops observers from being added or removed twice. prepareRemovalFromMap can run
    // before the destructor calls it again.
    if (observe == m_observingPreferences)
        return;
    m_observingPreferences = observe;
    for (const auto& observed : kObservedPreferences) {
        if (observe)
            preferences()->addObserver(this, QString::fromLatin1(observed.key), observed.options, observed.context);
        else
            preferences()->removeObserver(this, QString::fromLatin1(observed.key), observed.context);
    }
}

void QZMapTrackController::prepareRemovalFromMap()
{
    observePreferences(false);
    removeLayersFromParentLayerAndDeactivateLayerDelegates();
    if (m_markerController)
        m_markerController->prepareRemovalFromMap();
}

void QZMapTrackController::removeLayersFromParentLayerAndDeactivateLayerDelegates()
{
    // Each layer's delegate is cleared before it leaves its parent, so the layer no longer calls
    // back into this controller.
    for (const auto* layer : {&m_selectionLayer, &m_decorationLayerOverlay, &m_trackLayer}) {
        (*layer)->setDelegate(nullptr);
        (*layer)->removeFromSuperlayer();
    }
}

// Coordinates.

Ref<QZMapCoordinate> QZMapTrackController::coordinateAtIndex(qint64 index) const
{
    if (index < 0 || index >= numberOfTrackCoordinates())
        return nullptr;
    return (*m_track)[size_t(index)];
}

Ref<QZMapCoordinate> QZMapTrackController::lastCoordinate() const
{
    return m_track->empty() ? nullptr : m_track->back();
}

void QZMapTrackController::addCoordinatesToTrack(const std::vector<Ref<QZMapCoordinate>>& coordinates)
{
    m_track->insert(m_track->end(), coordinates.begin(), coordinates.end());
    trackDidChange();
}

void QZMapTrackController::replaceCoordinates(const std::vector<Ref<QZMapCoordinate>>& coordinates)
{
    // A drag or a selection of the coordinates that leave the track has nothing left to move.
    if (m_draggingInfo || m_draggedReferenceCoordinate)
        endDraggingCoordinate();
    if (hasSelectedCoordinates())
        unselectCoordinates();
    // assign replaces the contents of the shared list in place, so the drawer and the marker
    // controller see the new coordinates through their own pointers.
    m_track->assign(coordinates.begin(), coordinates.end());
    trackDidChange();
}

void QZMapTrackController::updateCoordinates()
{
    trackDidChange();
}

// Resets every cache that depends on the coordinates. -1 can never equal a placed count, so
// coordinatesFollowFrame fails and the next update places every point again.
void QZMapTrackController::trackDidChange()
{
    m_trackChangedSinceDrawing = true;
    m_framedPoints = -1; // placed anew at the next update
    m_coordinatesPlaced = false;
    m_placedPointBounds.reset();
    m_shownPointRunBoundsMeasured = false;
    updateTrackExtents();
    if (m_markerController)
        m_markerController->trackCoordinatesDidChange();
}

void QZMapTrackController::updateTrackExtents()
{
    // Only coordinates with a finite position count: one without can be neither shown nor bounded.
    Ref<QZMapCoordinate> southWest, northEast;
    for (const auto& coordinate : *m_track)
        if (coordinate && QZMapCoordinateHasFinitePosition(*coordinate))
            QZMapExtentsAddCoordinate(coordinate.get(), southWest, northEast);
    // The extents are null when no coordinate has a finite position; updates then only clear the
    // layers.
    m_trackExtents = southWest && northEast ? QZMapExtents::mapExtentsWithSouthWest(southWest, northEast) : nullptr;
}

// Walks back from coordinateIndex - 1. With excludingEqualCoordinate, coordinates equal to the one
// at the index are skipped, so a run of repeated points yields the last distinct one before it. An
// index out of range, or no match, gives null.
Ref<QZMapCoordinate> QZMapTrackController::previousCoordinateForCoordinate(qint64 coordinateIndex,
                                                                           bool excludingEqualCoordinate) const
{
    const auto coordinate = coordinateAtIndex(coordinateIndex);
    if (!coordinate)
        return nullptr;
    for (qint64 index = coordinateIndex - 1; index >= 0; --index) {
        const auto& previous = (*m_track)[size_t(index)];
        if (!excludingEqualCoordinate || !previous->isEqualToCoordinate(*coordinate, true))
            return previous;
    }
    return nullptr;
}

Ref<QZMapCoordinate> QZMapTrackController::nextCoordinateForCoordinate(qint64 coordinateIndex) const
{
    // Null for an index out of range, or for the last coordinate.
    if (!coordinateAtIndex(coordinateIndex))
        return nullptr;
    return coordinateAtIndex(coordinateIndex + 1);
}

// Colour and visibility.

void QZMapTrackController::setTrackColor(const platform::Color& color)
{
    // Only an actual change of colour redraws the line.
    if (color == m_trackColor)
        return;
    m_trackColor = color;
    m_trackLayer->setNeedsDisplay();
}

void QZMapTrackController::setVisible(bool visible)
{
    m_trackLayer->setHidden(!visible);
    m_decorationLayerOverlay->setHidden(!visible);
    m_selectionLayer->setHidden(!visible);
}

QPointF QZMapTrackController::convertPointToLocalFromMap(QPointF point) const
{
    // The coordinates' map points are in the parent layer's space: the layers only cache a part
    // of it (their bounds name that part), so an event point needs no change.
    return point;
}

// Frame updates and detail.

void QZMapTrackController::updateTrackInFrame(const QRectF& frame, const Ref<QZMapExtents>& frameExtents,
                                              bool updateVisibleCoordinatesOnly, bool zoomChanged)
{
    // Only the frame's size is kept: m_visibleFrame always starts at 0,0.
    m_visibleFrame = QRectF(QPointF(0.0, 0.0), frame.size());
    m_frameExtents = frameExtents;
    updateTrackPointsWithVisibleFrame(updateVisibleCoordinatesOnly, zoomChanged);
}

void QZMapTrackController::redrawTrack()
{
    // A full update over the stored frame and extents, not limited to visible coordinates and with
    // no zoom change.
    updateTrackInFrame(m_visibleFrame, m_frameExtents, false, false);
}

void QZMapTrackController::fullLayerUpdate()
{
    // While editing, only the line is redrawn; selections and decorations wait until editing ends.
    if (shouldDisplayTrackDetail(QZMapTrackDetailLine))
        m_trackLayer->setNeedsDisplay();
    if (m_editing)
        return;
    if (shouldDisplayTrackDetail(QZMapTrackDetailSelections))
        m_selectionLayer->setNeedsDisplay();
    if (shouldDisplayTrackDetail(QZMapTrackDetailDecorations))
        m_decorationLayerOverlay->setNeedsDisplay();
}

void QZMapTrackController::placeExtentsCorners()
{
    // Runs only after updateTrackPointsWithVisibleFrame has checked that the extents exist. It
    // projects both corners and the centre at the map's current state.
    m_trackExtents->southWest()->setMapPoint(m_map->devicePointForCoordinate(*m_trackExtents->southWest()));
    m_trackExtents->northEast()->setMapPoint(m_map->devicePointForCoordinate(*m_trackExtents->northEast()));
    m_trackExtents->setCenterMapPoint(m_map->devicePointForCoordinate(*m_trackExtents->center()));
}

bool QZMapTrackController::coordinatesFollowFrame(double scale) const
{
    // Every point placed last time still stands in the frame, unmoved, and the track is the same.
    return m_placementFrame && m_placementFrame->scale == scale && m_framedTrackSize == m_track->size()
           && m_placementFrame->placedPoints.load(std::memory_order_relaxed) == m_framedPoints;
}

// A pan at the same scale over the same track only shifts the frame's origin. Otherwise every
// finite coordinate is placed into the frame again.
void QZMapTrackController::placeCoordinates()
{
    const double scale = m_map->currentScale();
    if (coordinatesFollowFrame(scale)) {
        m_map->moveFrameToPixelOrigin(*m_placementFrame, scale); // a pan: no point needs a visit
        return;
    }
    // Points that left the track but still stand in the old frame keep it to themselves.
    if (!m_placementFrame || m_placementFrame->placedPoints.load(std::memory_order_relaxed) != m_framedPoints)
        m_placementFrame = std::make_shared<QZMapPlacementFrame>();
    m_map->moveFrameToPixelOrigin(*m_placementFrame, scale);
    qint64 placed = 0;
    for (const auto& coordinate : *m_track) {
        if (QZMapCoordinateHasFinitePosition(*coordinate)) {
            m_map->placeCoordinateInFrame(*coordinate, m_placementFrame);
            ++placed;
        } else {
            coordinate->setVisible(false); // never projected, never shown
        }
    }
    // The count is trusted only when the frame holds exactly the points placed now; otherwise -1
    // makes the next update place every point again.
    m_framedPoints = m_placementFrame->placedPoints.load(std::memory_order_relaxed) == placed ? placed : -1;
    m_framedTrackSize = m_track->size();
}

void QZMapTrackController::updateTrackPointsWithVisibleFrame(bool visibleCoordinatesOnly, bool zoomChanged)
{
    // The extents are null when no coordinate is finite. An empty list can still have extents from
    // before the last change, so both cases are checked.
    if (!m_trackExtents || m_track->empty()) {
        clearDrawnLayers(); // a track emptied in place must not leave its old picture behind
        return;
    }
    // The marker controller is told before and after the mapping changes, and the coordinates are
    // placed in between.
    m_markerController->willUpdateCoordinateMapping();
    placeExtentsCorners();
    const int previousDetails = m_currentTrackDetails;
    determineTrackDetails();
    // A pan at an unchanged zoom moves every point by the same offset: the thinning and the
    // drawn layers stay as they are and only move with it.
    const bool panned = m_drawnScale == m_map->currentScale() && previousDetails == m_currentTrackDetails
                        && m_thinnedDensity == preferences()->maximumTrackPointDensity()
                        && !m_trackChangedSinceDrawing && !layerNeedsDisplay();
    // When the line is not shown, every point is hidden, so no earlier thinning leaves points
    // visible.
    if (shouldDisplayTrackDetail(QZMapTrackDetailLine)) {
        placeCoordinates();
        // Thinning runs only on full updates that are not pans; visible-only updates keep the
        // earlier visibility of each point.
        if (!visibleCoordinatesOnly && !panned)
            optimizeTrack();
    } else {
        hideAllPoints();
    }
    m_coordinatesPlaced = true;
    // normalized because the two projected corners need not be the rect's top-left and
    // bottom-right.
    m_placedPointBounds =
        QRectF(m_trackExtents->southWest()->mapPoint(), m_trackExtents->northEast()->mapPoint()).normalized();
    m_shownPointRunBoundsMeasured = false;
    m_trackLayer->setHidden(!shouldDisplayTrackDetail(QZMapTrackDetailLine));
    // While editing, only the selection point markers move; the visibility of the selection and
    // decoration layers and the general marker update are left for later.
    if (m_editing) {
        m_markerController->updateSelectionPointMarkerLocations();
    } else {
        m_selectionLayer->setHidden(!shouldDisplayTrackDetail(QZMapTrackDetailSelections));
        m_decorationLayerOverlay->setHidden(!shouldDisplayTrackDetail(QZMapTrackDetailDecorations));
        m_markerController->didUpdateCoordinateMapping(zoomChanged, m_isFirstUpdate,
                                                       !shouldDisplayTrackDetail(QZMapTrackDetailMarkers),
                                                       shouldDisplayTrackDetail(QZMapTrackDetailPlaceholder), true);
    }
    // A pan first tries to move the cached layers. If this is no pan, or a layer's cache no longer
    // covers what it needs, the layers get new regions and are redrawn.
    if (!panned || !moveDrawnLayersWithPan())
        placeLayersForDrawing();
    m_isFirstUpdate = false;
}

// Empty bounds mean nothing is cached, and layers already empty are skipped to avoid needless
// redisplays. Setting m_trackChangedSinceDrawing makes the next update that finds a track redraw
// rather than move.
void QZMapTrackController::clearDrawnLayers()
{
    for (const auto* layer : {&m_trackLayer, &m_decorationLayerOverlay, &m_selectionLayer}) {
        if ((*layer)->bounds().isEmpty())
            continue;
        (*layer)->setBounds(QRectF());
        (*layer)->setNeedsDisplay();
    }
    m_trackChangedSinceDrawing = true;
}

bool QZMapTrackController::layerNeedsDisplay() const
{
    return m_trackLayer->needsDisplay() || m_decorationLayerOverlay->needsDisplay() || m_selectionLayer->needsDisplay();
}

// With trackThickness 6, the line reaches 3 + 1 beyond a point and a selection 3 + 2, each plus
// kDrawingRegionMargin. Decorations add the full thickness, not half, to the fur or band reach.
double QZMapTrackController::drawingReach(const platform::LayerRef& layer) const
{
    const auto& p = *preferences();
    // Half the widest stroke: the line with its border, a selection with its border, or the
    // band and the fur beside the line.
    if (layer == m_trackLayer)
        return p.trackThickness() / 2.0 + 1.0 + kDrawingRegionMargin;
    if (layer == m_selectionLayer)
        return p.trackThickness() / 2.0 + 2.0 + kDrawingRegionMargin;
    return std::max(p.trackDecorationFurMaximumLength(), m_drawer->bandOffset() + p.trackBandThickness())
           + p.trackThickness() + kDrawingRegionMargin;
}

QRectF QZMapTrackController::neededDrawingRegion(const platform::LayerRef& layer) const
{
    const double reach = drawingReach(layer);
    const QPointF southWest = m_trackExtents->southWest()->mapPoint();
    const QPointF northEast = m_trackExtents->northEast()->mapPoint();
    // The visible frame grown by kPanMargin on every side: the part of the map a pan may soon
    // bring into view.
    const QRectF reachable = m_visibleFrame.adjusted(-kPanMargin, -kPanMargin, kPanMargin, kPanMargin);
    // Dragged coordinates may go anywhere in view, far from where the track stood.
    const QRectF track = m_draggingInfo && layer == m_trackLayer
                             ? reachable
                             : QRectF(southWest, northEast).normalized().adjusted(-reach, -reach, reach, reach);
    // A track no larger than that region is cached whole: no pan at this scale draws it again.
    const bool wholeTrack =
        track.intersects(reachable) && track.width() * track.height() <= reachable.width() * reachable.height();
    // Whole pixels, so that the cached layers are drawn without resampling.
    return QRectF((wholeTrack ? track : track.intersected(reachable)).toAlignedRect());
}

void QZMapTrackController::placeLayersForDrawing()
{
    // Each layer caches only the part of the map its drawing can reach, in the parent's space.
    m_drawnSouthWest = m_trackExtents->southWest()->mapPoint();
    m_drawnScale = m_map->currentScale();
    m_trackChangedSinceDrawing = false;
    for (const auto* layer : {&m_trackLayer, &m_decorationLayerOverlay, &m_selectionLayer}) {
        // With no selections, the selection layer gets empty bounds and caches nothing.
        const bool empty = *layer == m_selectionLayer && m_selections.empty();
        const QRectF region = empty ? QRectF() : neededDrawingRegion(*layer);
        (*layer)->setBounds(region);
        (*layer)->setPosition(region.topLeft());
    }
    fullLayerUpdate();
}

bool QZMapTrackController::moveDrawnLayersWithPan()
{
    // How far the south-west corner has moved since the layers were drawn; a pan moves every point
    // by this same amount.
    const QPointF offset = m_trackExtents->southWest()->mapPoint() - m_drawnSouthWest;
    for (const auto* layer : {&m_trackLayer, &m_decorationLayerOverlay, &m_selectionLayer}) {
        if (*layer == m_selectionLayer && m_selections.empty())
            continue;
        // A track that was out of reach and comes into it is drawn now.
        const QRectF needed = neededDrawingRegion(*layer);
        // An empty need, such as a track outside the reachable region, never forces a redraw.
        if (!needed.isEmpty() && !(*layer)->bounds().translated(offset).contains(needed))
            return false; // the track reaches beyond what was drawn
    }
    // A pan by whole pixels keeps the layers on whole pixels, where they are drawn without resampling.
    const auto snapped = [](double value) {
        const double whole = std::round(value);
        // An offset closer to a whole number than kWholePixelTolerance is rounded to it; larger
        // fractions are kept.
        return std::abs(value - whole) < kWholePixelTolerance ? whole : value;
    };
    const QPointF move(snapped(offset.x()), snapped(offset.y()));
    for (const auto* layer : {&m_trackLayer, &m_decorationLayerOverlay, &m_selectionLayer})
        (*layer)->setPosition((*layer)->bounds().topLeft() + move);
    return true;
}

void QZMapTrackController::determineTrackDetails()
{
    const double diagonal =
        trackPointDistance(m_trackExtents->southWest()->mapPoint(), m_trackExtents->northEast()->mapPoint());
    const bool recorder = preferences()->recorderMode();
    const int full = QZMapTrackDetailLine | QZMapTrackDetailMarkers | QZMapTrackDetailSelections
                     | QZMapTrackDetailDecorations;
    // Larger diagonals bring more detail, and above zoom 15 everything is shown whatever the size.
    // A diagonal of 80 gives line, selections and decorations. A diagonal of 40 gives line and
    // placeholder, or the line alone in recorder mode. A diagonal of 10 or less gives the
    // placeholder, or the line in recorder mode.
    if (diagonal > kMarkersDiagonal || m_map->zoom() > kFullDetailZoom)
        m_currentTrackDetails = full;
    else if (diagonal > kDecorationsDiagonal)
        m_currentTrackDetails = QZMapTrackDetailLine | QZMapTrackDetailSelections | QZMapTrackDetailDecorations;
    else if (diagonal > kLineDiagonal)
        m_currentTrackDetails = recorder ? QZMapTrackDetailLine : QZMapTrackDetailLine | QZMapTrackDetailPlaceholder;
    else
        m_currentTrackDetails = recorder ? QZMapTrackDetailLine : QZMapTrackDetailPlaceholder;
}

void QZMapTrackController::optimizeTrack()
{
    const double threshold = preferences()->maximumTrackPointDensity();
    // Stored so that the pan check notices when the density preference differs from the one used
    // for thinning.
    m_thinnedDensity = threshold;
    const QZMapCoordinate* lastVisible = nullptr;
    size_t shown = 0;
    size_t firstShown = m_track->size();
    for (size_t i = 0; i < m_track->size(); ++i) {
        QZMapCoordinate& coordinate = *(*m_track)[i];
        if (!QZMapCoordinateHasFinitePosition(coordinate)) {
            coordinate.setVisible(false);
            continue;
        }
        // The first shown coordinate always stays; then only those more than the threshold on.
        const bool visible =
            !lastVisible || trackPointDistance(coordinate.mapPoint(), lastVisible->mapPoint()) > threshold;
        coordinate.setVisible(visible);
        if (visible) {
            if (!lastVisible)
                firstShown = i;
            lastVisible = &coordinate;
            ++shown;
        }
    }
    // Everything after the first hidden: the line still runs from the first to the last.
    if (shown == 1) {
        // Counts down from size - 1 to firstShown + 1 and leaves the first shown coordinate as it
        // is.
        for (size_t i = m_track->size(); i-- > firstShown + 1;) {
            QZMapCoordinate& coordinate = *(*m_track)[i];
            if (QZMapCoordinateHasFinitePosition(coordinate)) {
                coordinate.setVisible(true);
                break;
            }
        }
    }
}

void QZMapTrackController::hideAllPoints()
{
    for (const auto& coordinate : *m_track)
        coordinate->setVisible(false);
}

void QZMapTrackController::highlightTrackFromIndex(qint64 startIndex, qint64 endIndex)
{
    // The indices are stored for drawing, and every layer whose detail is shown is marked for
    // redisplay.
    m_trackHighlightStartIndex = startIndex;
    m_trackHighlightEndIndex = endIndex;
    fullLayerUpdate();
}

QZMapTrackSelectionRef QZMapTrackController::addSelectionWithStartIndex(qint64 startIndex, qint64 endIndex)
{
    auto selection = QZMapTrackSelection::mapTrackSelectionWithStartIndex(startIndex, endIndex);
    m_selections.push_back(selection);
    if (m_selectionLayer->bounds().isEmpty() && m_trackExtents) {
        // The first selection: the layer takes its region where the track layer stands now.
        const QRectF region = m_trackLayer->bounds().adjusted(-1.0, -1.0, 1.0, 1.0);
        m_selectionLayer->setBounds(region);
        // The track layer's position minus its bounds' top-left is its pan offset since drawing.
        // Carrying that offset over keeps both layers aligned.
        m_selectionLayer->setPosition(region.topLeft() + (m_trackLayer->position() - m_trackLayer->bounds().topLeft()));
    }
    m_markerController->addSelection(selection, shouldDisplayTrackDetail(QZMapTrackDetailSelections), m_trackColor);
    // Only a selection whose start and end indices differ marks the selection layer for redisplay.
    if (startIndex != endIndex)
        m_selectionLayer->setNeedsDisplay();
    if (m_selectionDelegate)
        m_selectionDelegate->trackControllerDidAddSelection(*this, selection);
    return selection;
}

// Performance modes and redecorating.

void QZMapTrackController::willSwitchToPerformanceMode(int mode, int fromMode)
{
    // Entering mode 2 removes the automatic markers, and going from 2 back to 0 restores them; any
    // other switch leaves them as they are.
    if (mode == 2)
        m_markerController->removeAutomaticMarkers();
    else if (mode == 0 && fromMode == 2)
        m_markerController->updateAutomaticMarkers();
}

void QZMapTrackController::didFinishRedecorating()
{
    m_decorationLayerOverlay->setNeedsDisplay();
}

// Preferences.

void QZMapTrackController::observeValueForKeyPath(const QString&, platform::Object*,
                                                  const platform::KeyValueChange& change, const void* context)
{
    // Read once here for the orientation branch below.
    const int style = preferences()->trackDecorationStyle();
    // Contexts are matched by address, so each branch answers only the key registered with that
    // exact pointer.
    if (context == kTrackThicknessContext || context == kTrackBandThicknessContext) {
        fullLayerUpdate();
    } else if (context == kTrackAlphaContext) {
        m_trackLayer->setNeedsDisplay();
        m_decorationLayerOverlay->setNeedsDisplay();
    } else if (context == kTrackDecorationStyleContext) {
        updateDecorationLayers();
        m_decorationLayerOverlay->setNeedsDisplay();
    } else if (context == kTrackDecorationOrientationContext) {
        // Orientation changes redraw only band and fur decorations.
        if (style == QZMapTrackDrawer::DecorationBand || style == QZMapTrackDrawer::DecorationFur)
            m_decorationLayerOverlay->setNeedsDisplay();
    } else if (context == kShowsDirectionMarkersContext) {
        if (preferences()->showsDirectionMarkers())
            m_markerController->addDirectionMarkers(true);
        else
            m_markerController->removeDirectionMarkers(true);
    } else if (context == kTrackDrawingStyleContext) {
        m_trackLayer->setNeedsDisplay();
        m_selectionLayer->setNeedsDisplay();
        m_decorationLayerOverlay->setNeedsDisplay();
    } else if (context == kEffectiveTrackPointDensityContext) {
        // A lower density hides more points; a higher one waits for the next update.
        if (change.oldValue.toFloat() > change.newValue.toFloat()) {
            m_trackChangedSinceDrawing = true; // thinned anew, not merely moved
            redrawTrack();
        }
    }
}
