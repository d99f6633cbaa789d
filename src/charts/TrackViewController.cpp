/*
 * Runs the map panel. The map view is created lazily in loadView, and in viewDidLoad it is handed
 * to the TrackViewManagementController while this controller registers as the map's button and
 * interaction delegate. Clicks, presses and menu validation are then routed either to the manager
 * or to the filter delegate. The last region lookup or segment anchor is kept in m_contextInfo.
 * The map's centre and zoom reach the document preferences only once setInitialLocation has made
 * this controller the manager's delegate.
 */
#include "src/charts/TrackViewController.h"

#include "src/charts/TrackConfigurationViewController.h"

#include "framework/drawing/QZColors.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapExtents.h"
#include "framework/map/QZMapPreferences.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "src/core/data/ActivityWeatherLookup.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/GeoCoordinateMapConversion.h"

#include <algorithm>

using namespace platform;

namespace {

// How long a region status message stays shown before the map hides it.
constexpr double kTrackViewStatusMessageTimeout = 5.0;
// Animation duration handed to zoomToExtents when fitting the given activities.
constexpr double kTrackViewZoomToActivitiesDuration = 2.0;
// Fits the tracks or places, always animated.
constexpr int kTrackViewZoomExtentsAnimatedOption = 2;
// The anchor of a segment editor opened from the map is widened by this on every side.
constexpr double kTrackViewSegmentAnchorInset = 15.0;

} // namespace

const ActionTable& TrackViewController::staticActionTable()
{
    using Self = TrackViewController;
    // The table chains to the visual-effect controller's table, so actions not listed here still
    // resolve there. clearMapProviderCache: and setCenter: map to empty handlers, so this
    // controller answers those commands and does nothing with them.
    static const ActionTable table = ActionTableBuilder<Self>(&QZVisualEffectViewController::staticActionTable())
                                         .action(QStringLiteral("zoomIn:"), &Self::zoomIn)
                                         .action(QStringLiteral("zoomOut:"), &Self::zoomOut)
                                         .action(QStringLiteral("zoomExtents:"), &Self::zoomExtents)
                                         .action(QStringLiteral("clearMapProviderCache:"), &Self::clearMapProviderCache)
                                         .action(QStringLiteral("setCenter:"), &Self::setCenter)
                                         .build();
    return table;
}

// The configuration is copied into m_configuration before being moved into the manager. This works
// because m_configuration is declared before m_controller, and members are initialised in
// declaration order.
TrackViewController::TrackViewController(TarvikChartSelectionCoordinator* selectionCoordinator,
                                         TarvikDocumentVariableConfiguration::Ref configuration,
                                         Ref<TarvikAthlete> athlete, Ref<TarvikSegments> segments,
                                         Ref<TarvikActivityTypes> activityTypes,
                                         Ref<TarvikDocumentPreferences> documentPreferences)
    : m_configuration(configuration),
      m_controller(std::make_unique<TrackViewManagementController>(selectionCoordinator, std::move(configuration),
                                                                   std::move(athlete), std::move(segments),
                                                                   std::move(activityTypes))),
      m_documentPreferences(std::move(documentPreferences))
{
}

TrackViewController::~TrackViewController()
{
    // Every delegate link back to this controller is cut first, because the map view is only
    // weakly held and may live on in a view hierarchy after this controller is gone.
    m_controller->setDelegate(nullptr);
    m_controller->setMapView(nullptr);
    if (m_mapView) {
        m_mapView->setButtonDelegate(nullptr);
        m_mapView->controller()->setInteractionDelegate(nullptr);
    }
    // Never shown: the view is still ours.
    if (!isViewLoaded() && m_mapView && !m_mapView->parentWidget())
        delete m_mapView.data();
}

void TrackViewController::loadView()
{
    // The map view is created once and reused by later loadView calls. It starts with an empty
    // frame and follows its superview's width and height.
    if (!m_mapView) {
        m_mapView = new QZMapView(QRectF());
        m_mapView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    }
    setView(m_mapView.data());
    QZVisualEffectViewController::loadView();
}

void TrackViewController::viewDidLoad()
{
    QZVisualEffectViewController::viewDidLoad();
    // The manager can draw, and the map can report to this controller, only once the view exists.
    m_controller->setMapView(m_mapView.data());
    m_mapView->setButtonDelegate(this);
    m_mapView->controller()->setInteractionDelegate(this);
    // The width at load time becomes the minimum width the panel asks for.
    m_desiredMinimumWidth = view()->frame().width();
}

// ---- start-up location ----------------------------------------------------------------------

void TrackViewController::setInitialLocation()
{
    // Without stored preferences or a stored coordinate the map stays where it is. The delegate is
    // still set below, so later moves are saved from then on.
    const auto& coordinate = m_documentPreferences ? m_documentPreferences->startupMapCoordinate() : nullptr;
    if (coordinate && m_mapView) {
        QZMap& map = m_mapView->controller()->map();
        // The zoom is applied without animation, and only when it differs, before the map is
        // centred on the stored coordinate.
        if (map.zoom() != m_documentPreferences->startupMapZoom())
            map.zoomToNonAnimatedly(m_documentPreferences->startupMapZoom());
        map.centerContentLayoutRectTo(*coordinate);
    }
    // Only from here on are the map's moves the user's, worth keeping.
    m_controller->setDelegate(this);
}

void TrackViewController::trackViewManagementControllerDidUpdateCenter(TrackViewManagementController&,
                                                                      const Ref<QZMapCoordinate>& center, double zoom)
{
    // A null centre or missing preferences leaves the stored location unchanged.
    if (!m_documentPreferences || !center)
        return;
    m_documentPreferences->setStartupMapCoordinate(center);
    m_documentPreferences->setStartupMapZoom(zoom);
}

// ---- what is shown --------------------------------------------------------------------------

void TrackViewController::showActivities(const ActivityList& activities, const QList<Ref<TarvikSegment>>& segments)
{
    m_controller->showActivities(activities, segments);
}

void TrackViewController::showPlacesForActivities(const ActivityList& activities, bool preventZoom)
{
    // The list is kept because long presses, addLocationWithCoordinate and resetActivityPlaces all
    // work on m_activities; showActivities does not update it.
    m_activities = activities;
    m_controller->showPlacesForActivities(activities, false, preventZoom);
}

void TrackViewController::showLap(const LapMetrics* lap, const ActivityRef& activity)
{
    // A null activity empties the list, so a following long press is ignored.
    m_activities = activity ? ActivityList{activity} : ActivityList();
    m_controller->showLap(lap, activity.get());
}

// ---- map commands ---------------------------------------------------------------------------

bool TrackViewController::isEditing() const
{
    return m_mapView && m_mapView->controller()->editing();
}

void TrackViewController::setEditing(bool editing)
{
    if (m_mapView)
        m_mapView->controller()->setEditing(editing);
}

void TrackViewController::zoomIn(const ActionArgument&)
{
    if (m_mapView)
        m_mapView->controller()->zoomIn();
}

void TrackViewController::zoomOut(const ActionArgument&)
{
    if (m_mapView)
        m_mapView->controller()->zoomOut();
}

void TrackViewController::zoomExtents(const ActionArgument&)
{
    if (m_mapView)
        m_mapView->controller()->zoomAllWithOption(kTrackViewZoomExtentsAnimatedOption, nullptr);
}

void TrackViewController::zoomToActivities(const ActivityList& activities)
{
    // Null activities, and activities whose extents give no map extents, are skipped. If none
    // remain, or the view isn't loaded, nothing zooms.
    std::vector<Ref<QZMapExtents>> extents;
    for (const ActivityRef& activity : activities)
        if (activity)
            if (auto one = mapExtents(activity->extents()))
                extents.push_back(std::move(one));
    if (extents.empty() || !m_mapView)
        return;
    // All extents are joined into one, so two activities in different cities are fitted together
    // in a single animated zoom.
    if (const auto joined = QZMapExtents::mapExtentsWithExtents(extents))
        m_mapView->controller()->zoomToExtents(*joined, true, kTrackViewZoomToActivitiesDuration);
}

void TrackViewController::zoomToActivity(const ActivityRef& activity)
{
    zoomToActivities(activity ? ActivityList{activity} : ActivityList());
}

void TrackViewController::setMapControlsHidden(bool hidden, bool animated)
{
    if (!m_mapView)
        return;
    // Hiding the controls also disables map interaction through the view's preferences; showing
    // them enables it again.
    m_mapView->controller()->setControlsHidden(hidden, animated);
    m_mapView->preferences()->setMapInteractionDisabled(hidden);
}

bool TrackViewController::hasSelection() const
{
    return m_mapView && m_mapView->controller()->hasAnyTrackSelection();
}

void TrackViewController::removeAllSelections()
{
    if (m_mapView)
        m_mapView->controller()->removeAllTrackControllerSelections();
}

bool TrackViewController::validateMenuItem(const MenuItem& item)
{
    // Without a filter delegate every menu item is reported invalid.
    return m_filterDelegate && m_filterDelegate->trackViewControllerWantsToValidateMenuItem(*this, item);
}

void TrackViewController::multiSplitViewDidChangeFrameOfPlaceholder(QZMultiSplitView& view,
                                                                   QZMultiSplitLayoutAreaPlaceholderView& placeholder,
                                                                   const QRectF& frame)
{
    m_controller->multiSplitViewDidChangeFrameOfPlaceholder(view, placeholder, frame);
}

// ---- configuration button -------------------------------------------------------------------

std::unique_ptr<QZShapeWindowViewController> TrackViewController::mapControllerNeedsAccessoryWindowViewController(
    QZMapController&)
{
    if (!m_mapView)
        return nullptr;
    // The popover shows only the provider pop-ups when the manager displays no tracks or the map
    // is editing. It edits the manager's current configuration and the map view's preferences in
    // place.
    const bool providersOnly = !m_controller->isDisplayingTracks() || isEditing();
    return std::make_unique<TrackConfigurationViewController>(m_controller->currentConfiguration(),
                                                              m_mapView->preferences(), providersOnly);
}

// ---- clicks and presses ---------------------------------------------------------------------

void TrackViewController::mapControllerDidClickOnCoordinate(QZMapController& controller,
                                                            const Ref<QZMapCoordinate>& coordinate, QPointF pointInView)
{
    // A long press sets m_ignoreNextCoordinateClick, so the following click neither resets places
    // nor shows region info. The flag is cleared after every click, whether consumed or not.
    if (!m_ignoreNextCoordinateClick) {
        // When the map holds only places representing coordinates, a click restores the activity
        // places; otherwise it reports the region under the click.
        if (controller.containsOnlyPlacesRepresentingCoordinates())
            resetActivityPlaces();
        else
            showCurrentCoordinateInfoWithCoordinate(coordinate, pointInView);
    }
    m_ignoreNextCoordinateClick = false;
}

void TrackViewController::mapControllerDidClickOnPlacesRepresentingObjects(
    QZMapController&, const std::vector<QZMapPlaceRepresentedObject>& objects)
{
    // A lone coordinate object is the set-location pin. Clicking it assigns that place's region to
    // the shown activities instead of asking for a filter.
    if (objects.size() == 1)
        if (const auto* pin = std::get_if<Ref<QZMapCoordinate>>(&objects.front())) {
            addLocationWithCoordinate(*pin);
            return;
        }
    if (m_filterDelegate)
        m_filterDelegate->trackViewControllerRequestsFilterForActivities(*this, activitiesOfPlaceObjects(objects));
}

void TrackViewController::mapControllerDidDoubleClickOnPlace(QZMapController&, QZMapPlace&,
                                                             const std::vector<QZMapPlaceRepresentedObject>& objects)
{
    // Double-clicking the pin does nothing; other places ask the delegate to select their
    // activities.
    if (objects.size() == 1 && std::holds_alternative<Ref<QZMapCoordinate>>(objects.front()))
        return;
    if (m_filterDelegate)
        m_filterDelegate->trackViewControllerRequestsSelectionForActivities(*this, activitiesOfPlaceObjects(objects));
}

void TrackViewController::mapControllerDidClickOnNavigationButton(QZMapController&)
{
    if (m_filterDelegate)
        m_filterDelegate->trackViewControllerWantsPlacesForActiveFilter(*this);
}

void TrackViewController::mapControllerDidLongPressOnCoordinate(QZMapController& controller,
                                                                const Ref<QZMapCoordinate>& coordinate, QPointF)
{
    // The set-location pin is offered only when places rather than tracks are shown and there are
    // activities to receive the location.
    if (m_controller->isDisplayingTracks() || m_activities.isEmpty() || !coordinate)
        return;
    controller.showSetLocationPlacemarkerAtCoordinate(*coordinate, QZColors::almostBlack());
    m_ignoreNextCoordinateClick = true;
}

TrackViewController::ActivityList TrackViewController::activitiesOfPlaceObjects(
    const std::vector<QZMapPlaceRepresentedObject>& objects)
{
    // Places other than the set-location pin stand for activities.
    ActivityList activities;
    // Coordinate alternatives and null pointers are skipped. Each remaining shared_ptr<void> is
    // cast to an Activity.
    for (const QZMapPlaceRepresentedObject& object : objects)
        if (const auto* pointer = std::get_if<std::shared_ptr<void>>(&object); pointer && *pointer)
            activities << std::static_pointer_cast<Activity>(*pointer);
    return activities;
}

// ---- coordinate information and places ------------------------------------------------------

void TrackViewController::showCurrentCoordinateInfoWithCoordinate(const Ref<QZMapCoordinate>& coordinate, QPointF point)
{
    if (!coordinate || !m_mapView)
        return;
    // The modifiers come from the current event. Shift asks for the coordinate as the status text,
    // and Option also sends the weather action with this controller as its argument.
    const EventModifierFlags flags = Event::currentModifierFlags();
    m_contextInfo = m_controller->regionInformationContextInfoForCoordinate(coordinate, flags & ShiftKeyMask, point);
    const QString status = m_contextInfo.value(kTrackViewManagementControllerRegionStatusTextContextInfoKey).toString();
    // An empty status hides any earlier message rather than showing a blank one.
    if (status.isEmpty())
        m_mapView->controller()->hideStatusMessage();
    else
        m_mapView->controller()->showStatusMessage(status, kTrackViewStatusMessageTimeout);
    if (flags & OptionKeyMask)
        Application::shared().sendAction(kTrackViewControllerShowCurrentCoordinateWeatherAction, nullptr,
                                         ActionArgument(this));
}

void TrackViewController::addLocationWithCoordinate(const Ref<QZMapCoordinate>& coordinate)
{
    if (!coordinate || !m_mapView)
        return;
    const QVariantMap context = m_controller->regionInformationContextInfoForCoordinate(coordinate, false, std::nullopt);
    // With no region information, the places are left untouched.
    if (context.isEmpty())
        return;
    // The weak pointer makes the completion do nothing if this controller has been destroyed by
    // the time the places are removed.
    const WeakPtr<Weakable> alive(this);
    m_mapView->controller()->removeAllPlaces(true, [this, alive, context] {
        if (!alive)
            return;
        // Once the old places are gone, every shown activity gets the clicked region, the places
        // are redrawn with the region flag set, and weather is gathered for each activity.
        TrackViewManagementController::setActivitiesRegionInfo(m_activities, context);
        m_controller->showPlacesForActivities(m_activities, true, false);
        for (const ActivityRef& activity : m_activities)
            if (activity)
                gatherWeatherInformation(*activity);
    });
}

void TrackViewController::resetActivityPlaces()
{
    if (!m_mapView)
        return;
    const WeakPtr<Weakable> alive(this);
    // This is the same guarded completion as in addLocationWithCoordinate, redrawing the places
    // without assigning a region.
    m_mapView->controller()->removeAllPlaces(true, [this, alive] {
        if (alive)
            m_controller->showPlacesForActivities(m_activities, false, false);
    });
}

// ---- segments and selections ----------------------------------------------------------------

QPointF TrackViewController::limitedDevicePointForCoordinate(const QZMapCoordinate& coordinate) const
{
    // Example: with a content rectangle from x 0 to 800, a point at x −50 becomes 0 and one at 900
    // becomes 800. std::max keeps the upper bound from falling below the lower one, which
    // std::clamp requires.
    const QZMap& map = m_mapView->controller()->map();
    const QRectF content = map.contentLayoutRect();
    const QPointF point = map.devicePointForCoordinate(coordinate);
    return {std::clamp(point.x(), content.left(), std::max(content.left(), content.right())),
            std::clamp(point.y(), content.top(), std::max(content.top(), content.bottom()))};
}

void TrackViewController::trackViewManagementControllerWantsToEditSegmentEndingAtCoordinate(
    TrackViewManagementController&, const Ref<QZMapCoordinate>& coordinate, const Ref<TarvikSegmentMatchInfo>& matchInfo)
{
    if (coordinate && m_mapView) {
        // The clamped device point is converted with no target view. A null result is treated as
        // no point and leaves m_contextInfo as it was.
        const QPointF point = m_mapView->convertPointToView(limitedDevicePointForCoordinate(*coordinate), nullptr);
        if (!point.isNull()) {
            const double inset = kTrackViewSegmentAnchorInset;
            // The anchor is a 30-by-30 square centred on the point. For example, point (100, 40)
            // gives the frame (85, 25, 30, 30). It replaces the whole of m_contextInfo.
            m_contextInfo = {{kTrackViewManagementControllerWindowFrameContextInfoKey,
                              QRectF(point.x() - inset, point.y() - inset, 2 * inset, 2 * inset)}};
        }
    }
    // The delegate is told even when no anchor frame could be computed.
    if (m_filterDelegate)
        m_filterDelegate->trackViewControllerWantsToEditSegmentEndingAtCoordinate(*this, coordinate, matchInfo);
}

bool TrackViewController::currentSelectionInformationForActivity(const Activity& activity, qint64* startIndex,
                                                                 qint64* endIndex, QString* fullRegion,
                                                                 QString* regionCity)
{
    qint64 start = 0;
    qint64 end = 0;
    const ActivityRef selected = m_controller->currentSelectionBoundaries(&start, &end);
    // The manager's selection counts only when it lies in this very activity, compared by address,
    // and the view is loaded.
    if (selected.get() != &activity || !m_mapView)
        return false;
    const TrackRef track = activity.track();
    // end must be a valid index into the track; start is passed on unchecked.
    if (!track || end < 0 || end >= static_cast<qint64>(track->size()))
        return false;
    const auto coordinate = mapCoordinate(track->at(static_cast<size_t>(end)).coordinate());
    if (!coordinate)
        return false;
    m_contextInfo =
        m_controller->regionInformationContextInfoForCoordinate(coordinate, false, limitedDevicePointForCoordinate(*coordinate));
    const QString name = m_contextInfo.value(kTrackViewManagementControllerRegionDisplayNameContextInfoKey).toString();
    QString city = m_contextInfo.value(kTrackViewManagementControllerRegionCityContextInfoKey).toString();
    // City falls back to the division, then to the display name. For example, a point in open
    // country known only by its division gives that division.
    if (city.isEmpty())
        city = m_contextInfo.value(kTrackViewManagementControllerRegionDivisionContextInfoKey).toString();
    if (city.isEmpty())
        city = name;
    // Any output pointer may be null and is then skipped.
    if (fullRegion)
        *fullRegion = name;
    if (regionCity)
        *regionCity = city;
    if (startIndex)
        *startIndex = start;
    if (endIndex)
        *endIndex = end;
    return true;
}
