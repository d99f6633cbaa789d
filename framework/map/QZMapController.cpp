/*
 * Builds and runs one map. The constructor adopts or makes the root layer, then makes the map
 * state sized to the owner view, two tile layer controllers (base and overlay caches), the
 * controls unless in recorder mode, the places controller and the preference observers. It ends by
 * applying any initial location. mapWillUpdateBounds opens a transaction with actions disabled
 * that mapDidUpdateBounds commits, so one update's layer changes appear together;
 * m_openBoundsTransactions counts the open ones. m_zoomChanged is set by mapDidChangeZoom and
 * cleared after a bounds update or at the end of an animation, so a pixel bounds change in between
 * can recluster places. The destructor cancels delayed work, stops animations and closes leftover
 * transactions before tearing the rest down.
 */
#include "framework/map/QZMapController.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapButton.h"
#include "framework/map/QZMapCurrentLocationBeacon.h"
#include "framework/map/QZMapPlacesController.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapRulerOverlay.h"
#include "framework/map/QZMapTileLayerController.h"
#include "framework/map/QZMapTrackController.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/View.h"

#include <QPainter>

QZMapController::QZMapController(std::shared_ptr<QZMapPreferences> preferences, platform::View* ownerView,
                                 platform::Layer* containerLayer)
    : QZMapObject(std::move(preferences)), m_containerView(ownerView)
{
    // The root layer has to exist first, because the tile, control and places objects are all made
    // inside it.
    makeRootLayer(containerLayer);
    // Without an owner view the map starts with an empty size and gets its real one from setFrame.
    const QSizeF size = m_containerView ? m_containerView->frame().size() : QSizeF();
    m_map = std::make_shared<QZMap>(this->preferences(), QRectF(QPointF(), size));
    m_map->setDelegate(this);
    // The cache lambdas keep a plain pointer; the tile controllers are reset in the destructor
    // while m_map still holds the map.
    QZMap* state = m_map.get();
    m_tileLayerController = std::make_unique<QZMapTileLayerController>(
        this->preferences(), m_map, [state] { return state->cache(); }, m_rootLayer, false);
    m_overlayLayerController = std::make_unique<QZMapTileLayerController>(
        this->preferences(), m_map, [state] { return state->overlayCache(); }, m_rootLayer, true);
    if (!this->preferences()->recorderMode())
        makeControls();
    m_placesController = std::make_unique<QZMapPlacesController>(m_map, this->preferences(), m_rootLayer.get());
    observePreferences();
    // The zoom is set without animation, then the map is centred on the location.
    if (const auto& location = this->preferences()->initialLocation()) {
        m_map->zoomToNonAnimatedly(this->preferences()->initialZoom());
        m_map->centerTo(*location);
    }
}

QZMapController::~QZMapController()
{
    // Observations go first, so no preference change can call back into a controller that is half
    // torn down.
    m_observations.clear();
    m_statusMessageTimeout.cancel();
    m_delayedPlaceClick.cancel();
    // Drops any work queued on the main queue for this object.
    platform::MainQueue::cancelAll(this);
    // A running animation would still call back into this controller.
    m_map->stopAllAnimationsImmediately();
    // Once the delegate is cleared, the map can no longer send its messages here.
    m_map->setDelegate(nullptr);
    // Commits the transactions whose mapDidUpdateBounds never came, so begin and commit stay
    // balanced.
    while (m_openBoundsTransactions > 0) {
        platform::Transaction::commit();
        --m_openBoundsTransactions;
    }
    // The zoom control is shared and can outlive the reset below, so its pointer back to this
    // controller is cleared first.
    if (m_zoomControl)
        m_zoomControl->setController(nullptr);
    m_placesController.reset();
    m_statusMessageOverlay.reset();
    m_navigationButton.reset();
    m_currentLocationBeacon.reset();
    m_copyrightOverlay.reset();
    m_zoomControl.reset();
    m_configurationButton.reset();
    // Each track controller is prepared for removal before the list destroys it.
    for (const auto& trackController : m_trackControllers)
        trackController->prepareRemovalFromMap();
    m_trackControllers.clear();
    m_tileLayerController.reset();
    m_overlayLayerController.reset();
    // An adopted container layer never had this controller set as its delegate, so the delegate is
    // only cleared when it is this one.
    if (m_rootLayer->delegate() == this)
        m_rootLayer->setDelegate(nullptr);
}

void QZMapController::makeRootLayer(platform::Layer* containerLayer)
{
    if (containerLayer) {
        // An adopted layer must already be held by a shared_ptr; its setup is left alone, and
        // m_ownsRootLayer stays false, so setFrame never resizes it.
        m_rootLayer = containerLayer->shared_from_this();
        return;
    }
    m_ownsRootLayer = true;
    m_rootLayer = platform::Layer::make();
    // The setup below happens without implicit animations.
    platform::ScopedTransaction noAnimation(true);
    // The top-left anchor lets the bounds set in setFrame grow from the origin.
    m_rootLayer->setAnchorPoint(QPointF(0, 0));
    m_rootLayer->setNeedsDisplayOnBoundsChange(true);
    m_rootLayer->setContentsGravity(platform::ContentsGravity::Center);
    m_rootLayer->setZPosition(0);
    m_rootLayer->setDelegate(this);
    m_rootLayer->setNeedsDisplay();
}

void QZMapController::makeControls()
{
    const auto& prefs = preferences();
    m_configurationButton = std::make_shared<QZMapButton>(
        prefs, m_map, m_rootLayer.get(), QSizeF(kConfigurationButtonSide, kConfigurationButtonSide));
    m_configurationButton->setAttachmentArea(QZMapAttachmentTopRight);
    m_configurationButton->setImage(prefs->configurationButtonImage());
    m_zoomControl = QZMapZoomControl::make(prefs, m_map, this, m_rootLayer.get());
    m_zoomControl->setAttachmentArea(QZMapAttachmentTopLeft);
    m_copyrightOverlay = std::make_shared<QZMapRulerOverlay>(prefs, m_map, m_rootLayer.get(), true);
    m_copyrightOverlay->setAttachmentArea(QZMapAttachmentBottomRight);
    const QZMapProviderRef& provider = prefs->mapProvider();
    // This is only the starting attribution; the observers below recompute it when the providers
    // change.
    m_copyrightOverlay->setText(prefs->copyrightForProvider(provider));
}

void QZMapController::observePreferences()
{
    // The provider keys are observed with the new-value option and the two URL keys with none;
    // every callback ignores the change it gets and recomputes instead.
    const auto options = platform::ObservingOptionNew;
    QZMapPreferences& prefs = *preferences();
    m_observations.push_back(prefs.observe(QStringLiteral("mapProvider"), options,
                                           [this](const platform::KeyValueChange&) { updateCopyrightOverlayText(); }));
    m_observations.push_back(prefs.observe(QStringLiteral("mapOverlayProvider"), options,
                                           [this](const platform::KeyValueChange&) { updateCopyrightOverlayText(); }));
    // Where the tiles come from decides whose attribution is shown.
    for (const QString& key : {QStringLiteral("localURLAnswer"), QStringLiteral("mapInfoRequestURIFormat")})
        m_observations.push_back(prefs.observe(key, 0,
                                               [this](const platform::KeyValueChange&) { updateCopyrightOverlayText(); }));
    // A change of the current location moves or creates the beacon.
    m_observations.push_back(prefs.observe(QStringLiteral("currentLocation"), options,
                                           [this](const platform::KeyValueChange&) { updateCurrentLocationBeacon(); }));
}

void QZMapController::startup()
{
    // The map starts before the first tile requests, and the tiles are placed inside a transaction
    // with no animation, so they appear without a fade.
    m_map->start();
    platform::ScopedTransaction noAnimation(true);
    m_tileLayerController->updateTiles();
    m_overlayLayerController->updateTiles();
}

void QZMapController::shutdown()
{
    m_map->stopAllAnimationsImmediately();
}

void QZMapController::setFrame(const QRectF& frame)
{
    // Only a root layer this controller made is resized here; an adopted container layer is sized
    // by its owner.
    if (m_ownsRootLayer) {
        platform::ScopedTransaction noAnimation(true);
        m_rootLayer->setBounds(QRectF(QPointF(), frame.size()));
    }
    // The autoresizesMap preference is passed along with the new size.
    m_map->setPixelSize(frame.size(), preferences()->autoresizesMap());
}

QRectF QZMapController::containerBounds() const
{
    // With no owner view, the bounds are the map's pixel size at the origin.
    if (m_containerView)
        return m_containerView->bounds();
    return QRectF(QPointF(), m_map->pixelSize());
}

void QZMapController::setEditing(bool editing)
{
    // Setting the same value again does nothing.
    if (m_editing == editing)
        return;
    m_editing = editing;
    for (const auto& trackController : m_trackControllers)
        trackController->setEditing(editing);
}

void QZMapController::setIsFirstResponder(bool isFirstResponder)
{
    if (m_isFirstResponder == isFirstResponder)
        return;
    m_isFirstResponder = isFirstResponder;
    // In recorder mode the controls are null and are skipped.
    if (m_configurationButton)
        m_configurationButton->setFocusRing(isFirstResponder);
    if (m_zoomControl)
        m_zoomControl->setFocusRing(isFirstResponder);
    if (m_navigationButton)
        m_navigationButton->setFocusRing(isFirstResponder);
}

void QZMapController::trackControllerSetCursor(const platform::Cursor& cursor)
{
    cursor.set();
}

// Map messages.

void QZMapController::mapWillUpdateBounds(QZMap& map)
{
    // Committed in mapDidUpdateBounds; between the two calls layer changes apply at once, with
    // implicit animations off.
    platform::Transaction::begin();
    platform::Transaction::setDisableActions(true);
    ++m_openBoundsTransactions;
    if (m_mapUpdateDelegate)
        m_mapUpdateDelegate->mapWillUpdateBounds(map);
}

void QZMapController::mapDidChangePixelBounds(QZMap& map, bool originChanged, bool sizeChanged)
{
    bool recluster = false;
    // In performance mode a zoom change only marks the clusters as stale; otherwise updatePlaces
    // below reclusters right away.
    if (m_zoomChanged) {
        if (inPerformanceMode())
            m_placesController->setNeedsClusterUpdate(true);
        else
            recluster = true;
    }
    // Tracks, overlays, beacons and places are laid out before the tiles are updated.
    updateTrackBounds();
    updateOverlays(sizeChanged);
    updateBeacons();
    updatePlaces(recluster);
    m_tileLayerController->updateTiles();
    m_overlayLayerController->updateTiles();
    if (m_mapUpdateDelegate)
        m_mapUpdateDelegate->mapDidChangePixelBounds(map, originChanged, sizeChanged);
}

void QZMapController::mapDidUpdateBounds(QZMap& map)
{
    // The guard keeps an unmatched did-update from committing a transaction this controller never
    // began.
    if (m_openBoundsTransactions > 0) {
        platform::Transaction::commit();
        --m_openBoundsTransactions;
    }
    if (m_mapUpdateDelegate)
        m_mapUpdateDelegate->mapDidUpdateBounds(map);
    revealOrUpdatePlaces();
    updateCopyrightOverlay();
    m_zoomChanged = false;
}

void QZMapController::mapDidChangeContentLayoutRect(QZMap& map)
{
    // A change of the content layout rect is treated as a size change for the overlays.
    updateOverlays(true);
    if (m_mapUpdateDelegate)
        m_mapUpdateDelegate->mapDidChangeContentLayoutRect(map);
}

void QZMapController::mapDidChangeZoom(QZMap& map)
{
    // Only sets the flag; the clusters are handled in mapDidChangePixelBounds.
    m_zoomChanged = true;
    if (m_mapUpdateDelegate)
        m_mapUpdateDelegate->mapDidChangeZoom(map);
}

void QZMapController::mapAnimationWillStart(QZMap& map, int performanceMode)
{
    // The mode comes from the map: 1 while panning, 2 while zooming.
    prepareForPerformanceMode(performanceMode);
    if (m_mapUpdateDelegate)
        m_mapUpdateDelegate->mapAnimationWillStart(map, performanceMode);
}

void QZMapController::mapAnimationDidEnd(QZMap& map)
{
    // Passes false because revealOrUpdatePlaces below, after the delegate has been told, does the
    // place update.
    returnToNormalPerformanceModeAndUpdatePlaces(false);
    if (m_mapUpdateDelegate)
        m_mapUpdateDelegate->mapAnimationDidEnd(map);
    revealOrUpdatePlaces();
    updateCopyrightOverlay();
    m_zoomChanged = false;
}

// Root layer.

void QZMapController::drawLayer(platform::Layer& layer, QPainter& context)
{
    // save and restore keep the composition mode from reaching later drawing; the root layer is
    // filled with the system control colour under the tiles.
    context.save();
    context.setCompositionMode(QPainter::CompositionMode_SourceOver);
    context.fillRect(layer.bounds(), platform::SystemColors::control().toQColor());
    context.restore();
}

std::optional<platform::ActionRef> QZMapController::actionForLayer(platform::Layer& layer, const QString& key)
{
    // New contents of the root layer appear at once, without a fade.
    if (&layer == m_rootLayer.get() && key == QLatin1String("contents"))
        return platform::ActionRef();
    return std::nullopt;
}

bool QZMapController::shouldInheritContentsScale(platform::Layer&, double)
{
    // Every layer asked takes on the new contents scale.
    return true;
}
