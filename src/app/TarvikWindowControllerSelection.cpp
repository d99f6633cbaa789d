// The selection side of the main window: what the displays, the laps lists, the groups sidebar
// and the map select becomes chart, map track, places, status line and remembered selection.
#include "src/app/TarvikWindowController.h"

#include "src/charts/ChartViewController.h"
#include "src/charts/TrackViewController.h"
#include "src/core/calc/DataAvailability.h"
#include "src/core/calc/TarvikSegmentMatchInfo.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ActivityGroupType.h"
#include "src/core/model/LapMetrics.h"
#include "src/views/ActivityCalendarViewController.h"
#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/views/ActivityCollectionViewController.h"
#include "src/views/ActivityGroupsViewController.h"
#include "src/views/ActivityOutlineViewController.h"
#include "src/views/SegmentOutlineViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZShapeWindowController.h"
#include "platform/ui/MenuItem.h"

namespace {

// Keeps only the objects that cast to Activity, in their original order. Other objects and null
// entries are dropped, because dynamic_pointer_cast of either yields null; for example, two
// activities and one segment give a two-element list.
QList<TarvikWindowController::ActivityRef> activitiesOf(const QList<platform::ObjectRef>& objects)
{
    QList<TarvikWindowController::ActivityRef> activities;
    for (const platform::ObjectRef& object : objects)
        if (auto activity = std::dynamic_pointer_cast<Activity>(object))
            activities << activity;
    return activities;
}

// Widens each activity to a plain object reference, in order. This is the form the display
// controllers take in setCurrentSelection.
QList<platform::ObjectRef> objectsOf(const QList<TarvikWindowController::ActivityRef>& activities)
{
    QList<platform::ObjectRef> objects;
    for (const TarvikWindowController::ActivityRef& activity : activities)
        objects << activity;
    return objects;
}

// The displays deliver one activity or a list of them; anything else selects nothing.
QList<TarvikWindowController::ActivityRef> activitiesOfSelectionValue(const QVariant& value)
{
    using ActivityRef = TarvikWindowController::ActivityRef;
    // Matches on the exact stored type. An object list is filtered down to its activities, while a
    // typed activity list is returned unchanged; activitySelectionChanged later drops any null
    // entries from it when data is loaded.
    if (value.metaType() == QMetaType::fromType<QList<platform::ObjectRef>>())
        return activitiesOf(value.value<QList<platform::ObjectRef>>());
    if (value.metaType() == QMetaType::fromType<QList<ActivityRef>>())
        return value.value<QList<ActivityRef>>();
    if (value.metaType() == QMetaType::fromType<platform::ObjectRef>())
        return activitiesOf({value.value<platform::ObjectRef>()});
    // A variant holding a null activity gives an empty list, not a list with one null entry.
    if (value.metaType() == QMetaType::fromType<ActivityRef>())
        if (ActivityRef activity = value.value<ActivityRef>())
            return {activity};
    return {};
}

// The map panel's delegate: forwards its requests to the window.
class MapPanelDelegate : public TrackViewControllerDelegate {
public:
    // Holds a plain reference, so the window must outlive it. The window keeps it in
    // m_mapPanelDelegate.
    explicit MapPanelDelegate(TarvikWindowController& window) : m_window(window) {}
    void trackViewControllerRequestsFilterForActivities(TrackViewController&, const ActivityList& activities) override
    {
        m_window.trackViewControllerRequestsFilterForActivities(activities);
    }
    void trackViewControllerRequestsSelectionForActivities(TrackViewController&, const ActivityList& activities) override
    {
        m_window.trackViewControllerRequestsSelectionForActivities(activities);
    }
    void trackViewControllerWantsPlacesForActiveFilter(TrackViewController&) override
    {
        m_window.trackViewControllerWantsPlacesForActiveFilter();
    }
    void trackViewControllerWantsToEditSegmentEndingAtCoordinate(TrackViewController&, const Ref<QZMapCoordinate>&,
                                                                 const platform::Ref<TarvikSegmentMatchInfo>& matchInfo) override
    {
        // Only the match info is used and the coordinate is ignored. Without match info there is
        // no segment id, so nothing is opened for editing.
        if (matchInfo)
            m_window.editSegmentWithId(matchInfo->segmentId());
    }
    bool trackViewControllerWantsToValidateMenuItem(TrackViewController&, const platform::MenuItem& item) override
    {
        return m_window.validateMenuItemForTrackController(item);
    }

private:
    TarvikWindowController& m_window;
};

} // namespace

// Creates the delegate on the first call and reuses it on later calls, so repeated calls register
// the same object. Before the track view controller exists it does nothing, so it has to be called
// again once that controller is made.
void TarvikWindowController::becomeMapPanelDelegate()
{
    if (!m_trackViewController)
        return;
    if (!m_mapPanelDelegate)
        m_mapPanelDelegate = std::make_unique<MapPanelDelegate>(*this);
    // The track view receives a raw pointer. It stays valid while m_mapPanelDelegate keeps the
    // delegate.
    m_trackViewController->setFilterDelegate(m_mapPanelDelegate.get());
}

// ---- queries --------------------------------------------------------------------------------

TarvikWindowController::ActivityRef TarvikWindowController::currentActivity() const
{
    // Null when there is no active display or when its current object is not an Activity, for
    // example a segment.
    return m_currentActivityDisplayController
               ? std::dynamic_pointer_cast<Activity>(m_currentActivityDisplayController->currentObject())
               : nullptr;
}

QList<TarvikWindowController::ActivityRef> TarvikWindowController::currentActivitySelection() const
{
    return m_currentActivityDisplayController ? activitiesOf(m_currentActivityDisplayController->currentSelection())
                                              : QList<ActivityRef>();
}

void TarvikWindowController::setCurrentActivitySelection(const QList<ActivityRef>& activities)
{
    if (m_currentActivityDisplayController)
        m_currentActivityDisplayController->setCurrentSelection(objectsOf(activities));
}

// The primary activity is the one with the lowest selectionOrderIndex. With indices 5, 2 and 7 it
// is the one with 2; on a tie, min_element returns the earliest in the selection list. An empty
// selection gives null.
TarvikWindowController::ActivityRef TarvikWindowController::currentPrimaryActivity() const
{
    const QList<ActivityRef> selection = currentActivitySelection();
    if (selection.isEmpty())
        return nullptr;
    return *std::min_element(selection.begin(), selection.end(), [](const ActivityRef& a, const ActivityRef& b) {
        return a->selectionOrderIndex() < b->selectionOrderIndex();
    });
}

// Activities without a type id add nothing, and duplicate ids collapse into one entry.
QSet<QString> TarvikWindowController::currentActivitySelectionActivityTypeIds() const
{
    QSet<QString> types;
    for (const ActivityRef& activity : currentActivitySelection())
        if (const std::optional<QString> type = activity->activityTypeId())
            types.insert(*type);
    return types;
}

QList<TarvikWindowController::ActivityRef> TarvikWindowController::currentActivityCollection() const
{
    return m_currentActivityDisplayController
               ? activitiesOf(m_currentActivityDisplayController->currentObjectCollection())
               : QList<ActivityRef>();
}

bool TarvikWindowController::selectActivityWithId(const QString& uniqueId)
{
    // Forwards to the active display; with no display, nothing is selected.
    if (m_currentActivityDisplayController)
        m_currentActivityDisplayController->selectActivityWithId(uniqueId);
    return false;
}

QList<TarvikWindowController::ActivityRef> TarvikWindowController::activitiesForChartAndTrack() const
{
    // The limit is clamped to at least 1, so a preference of 0 or less still shows one activity.
    const qint64 limit = std::max<qint64>(1, m_appPreferences->maximumNumberOfActivitiesInChartAndTrack());
    QList<ActivityRef> activities;
    // Walks the remembered selection order, skipping non-activities; they do not count toward the
    // limit. With a limit of 3 and the order A, segment, B, C, D, the result is A, B, C.
    for (const SelectionObject& object : selectionOrder()) {
        if (activities.size() >= limit)
            break;
        if (auto activity = std::dynamic_pointer_cast<Activity>(object))
            activities << activity;
    }
    return activities;
}

// ---- selection changes ----------------------------------------------------------------------

void TarvikWindowController::activitySelectionChanged(const platform::ActionArgument& sender)
{
    QList<ActivityRef> selection = activitiesOfSelectionValue(sender.value());
    // An activity deleted while its selection waited for delivery is no longer selectable.
    if (m_tarvikData)
        selection.removeIf([this](const ActivityRef& activity) {
            // Keeps an activity only if the data still maps its id to this very object. An object
            // replaced under the same id is dropped as well. Without data, nothing is filtered.
            return !activity || m_tarvikData->activityWithId(activity->uniqueId()) != activity;
        });
    activitySelectionChangedWithActivities(std::move(selection));
}

void TarvikWindowController::activitySelectionChangedWithActivities(QList<ActivityRef> selection)
{
    Selection ordered(selection.begin(), selection.end());
    // For an unchanged selection, only the lap highlight or the segments map is refreshed. In the
    // segments display, an empty selection redraws the map with no activities, which falls back to
    // places.
    if (!didSelectionChangeWithNewSelection(ordered)) {
        if (m_trackViewCurrentlyDisplayingLap)
            removeTrackLapHighlightForActivity(currentActivity());
        else if (m_segmentOutlineViewController
                 && m_currentActivityDisplayController == m_segmentOutlineViewController.get() && selection.isEmpty())
            updateTrackForActivities({});
        return;
    }
    // The first activity's id is remembered per document, and only when the document has an id.
    if (!selection.isEmpty() && m_documentPreferences) {
        if (const std::optional<QString> documentId = m_documentPreferences->documentID())
            m_appPreferences->setLastSelectedActivityId(selection.first()->uniqueId(), *documentId);
    }
    // Any real change of activity selection ends a lap display.
    m_trackViewCurrentlyDisplayingLap = false;
    // A newer selection may finish first (its chart area needed no animation); an older one
    // finishing later must not bring its activities back.
    const quint64 generation = ++m_selectionGeneration;
    // The completion may run after the window is gone; the weak pointer turns it into a no-op
    // then.
    platform::WeakPtr<platform::ActionTarget> alive(this);
    autoToggleChart(PVActivitiesHaveChartData(selection), [this, alive, generation, ordered](bool) {
        if (!alive || generation != m_selectionGeneration)
            return;
        // The selection order has to be updated first, because activitiesForChartAndTrack reads it
        // to choose what chart and map show.
        updateSelectionOrderWithNewSelection(ordered);
        updateForActivities(activitiesForChartAndTrack());
        updateStatusAnimated(false);
        reflectWindowFeaturesAvailability();
    });
}

void TarvikWindowController::lapSelectionChanged(LapMetrics& lap)
{
    // Clearing the flag first keeps the unchanged-selection path in
    // activitySelectionChangedWithActivities from removing a highlight just before
    // updateTrackForLap draws the new one.
    m_trackViewCurrentlyDisplayingLap = false;
    Activity* owner = lap.activity();
    ActivityRef activity = owner && m_tarvikData ? m_tarvikData->activityWithId(owner->uniqueId()) : nullptr;
    // Proceeds only when the lap's owner is still the object the data holds under its id.
    if (!activity || activity.get() != owner)
        return;
    activitySelectionChangedWithActivities({activity});
    updateTrackForLap(lap);
}

void TarvikWindowController::activityGroupSelectionChanged(const platform::ActionArgument&)
{
    // While the empty-document overlay is shown, group selection changes nothing.
    if (m_emptyDocumentOverlayController)
        return;
    updateActivityFilterPredicates();
    updatePlacesIfNilSelection();
}

void TarvikWindowController::updateActivityFilterPredicates()
{
    // Any sticky detail popover is closed first. Then the same predicate goes to each display that
    // exists, and the status line is refreshed with it.
    notifyActivityControllersToClose();
    const platform::PredicateRef predicate = filterPredicate();
    for (ActivityCollectionBaseViewController* display :
         {static_cast<ActivityCollectionBaseViewController*>(m_collectionViewController.get()),
          static_cast<ActivityCollectionBaseViewController*>(m_activityOutlineViewController.get()),
          static_cast<ActivityCollectionBaseViewController*>(m_calendarViewController.get()),
          static_cast<ActivityCollectionBaseViewController*>(m_segmentOutlineViewController.get())})
        if (display)
            display->setFilterPredicate(predicate);
    updateStatusAnimated(false, predicate);
}

void TarvikWindowController::updatePlacesIfNilSelection()
{
    // Runs only when nothing is selected and the map is shown. The map then shows places for the
    // whole filtered collection.
    if (!currentActivitySelection().isEmpty() || !m_documentPreferences || !m_documentPreferences->showTrack())
        return;
    showPlacesForCurrentActivityCollection();
    reflectWindowFeaturesAvailability();
}

void TarvikWindowController::notifyActivityControllersToClose()
{
    QZShapeWindowController* popover = m_currentStickyDetailWindowController.get();
    // The member is cleared before closing, so a nested call made during the close finds no
    // popover. One that is already closing is not closed again.
    m_currentStickyDetailWindowController = nullptr;
    if (popover && !popover->controllerIsClosing())
        popover->closeWindowAndMakeParentKey(false);
}

// ---- chart and map updates ------------------------------------------------------------------

void TarvikWindowController::updateForActivities(const QList<ActivityRef>& activities)
{
    notifyActivityControllersToClose();
    updateChartAndTrackForActivities(activities, true, true);
}

void TarvikWindowController::updateChartAndTrackForActivities(const QList<ActivityRef>& activities, bool updateChart,
                                                              bool updateTrack)
{
    // Chart and map read the tracks at once; a track still on disk is read here, once.
    Activity::makeTracksAvailableImmediately(activities);
    if (updateChart)
        updateChartForActivities(activities);
    if (updateTrack)
        updateTrackForActivities(activities);
}

void TarvikWindowController::updateChartForActivities(const QList<ActivityRef>& activities)
{
    // A hidden chart is not updated and keeps what it last showed.
    if (m_chartViewController && m_documentPreferences && m_documentPreferences->showChart())
        m_chartViewController->showActivities(activities);
}

void TarvikWindowController::updateTrackForActivities(const QList<ActivityRef>& activities)
{
    if (!m_trackViewController || !m_documentPreferences)
        return;
    if (!m_documentPreferences->showTrack()) {
        // A hidden map is emptied of activities and segments.
        m_trackViewController->showActivities({}, {});
        return;
    }
    // Activities without coordinate information are handed to showPlacesForActivities with true;
    // showPlacesForCurrentActivityCollection passes false.
    QList<ActivityRef> withoutCoordinates;
    for (const ActivityRef& activity : activities)
        if (!activity->hasTrackDataCoordinatesInformation())
            withoutCoordinates << activity;
    m_trackViewController->showPlacesForActivities(withoutCoordinates, true);
    QList<platform::Ref<TarvikSegment>> segments;
    // Segments are drawn only while the segments display is active. A missing value counts as no
    // segments.
    if (m_segmentOutlineViewController && m_currentActivityDisplayController == m_segmentOutlineViewController.get())
        segments = m_segmentOutlineViewController->currentSelectedSegments().value_or(QList<platform::Ref<TarvikSegment>>());
    m_trackViewController->showActivities(activities, segments);
    // An empty selection makes the map fall back to the places of the current collection.
    if (activities.isEmpty())
        showPlacesForCurrentActivityCollection();
}

void TarvikWindowController::showPlacesForCurrentActivityCollection()
{
    if (!m_trackViewController)
        return;
    QList<ActivityRef> places = currentActivityCollection();
    // In the segments display, the places are narrowed to the activities of the selected segments;
    // a missing result leaves no places.
    if (m_segmentOutlineViewController && m_currentActivityDisplayController == m_segmentOutlineViewController.get())
        places = activitiesOf(
            m_segmentOutlineViewController->limitActivitiesToSelectedSegments(objectsOf(places)).value_or(QList<platform::ObjectRef>()));
    m_trackViewController->showPlacesForActivities(places, false);
}

void TarvikWindowController::updateTrackForLap(LapMetrics& lap)
{
    if (!m_trackViewController || !m_documentPreferences || !m_documentPreferences->showTrack())
        return;
    Activity* owner = lap.activity();
    // The owning activity is looked up again through the data and is null if the owner is gone or
    // the data is not loaded.
    m_trackViewController->showLap(&lap, owner && m_tarvikData ? m_tarvikData->activityWithId(owner->uniqueId()) : nullptr);
    m_trackViewCurrentlyDisplayingLap = true;
}

void TarvikWindowController::removeTrackLapHighlightForActivity(const ActivityRef& activity)
{
    if (!m_trackViewController || !m_documentPreferences || !m_documentPreferences->showTrack())
        return;
    // Passing no lap together with the activity is how the highlight is removed here. The flag is
    // cleared so the unchanged-selection path does not try again.
    m_trackViewController->showLap(nullptr, activity);
    m_trackViewCurrentlyDisplayingLap = false;
}

// ---- the map panel's requests ---------------------------------------------------------------

void TarvikWindowController::trackViewControllerRequestsFilterForActivities(const QList<ActivityRef>& activities)
{
    if (!m_groupsViewController)
        return;
    QSet<QString> countries, divisions, cities;
    for (const ActivityRef& activity : activities) {
        // Activities without a country are filed under the groups' "no region" country.
        const QString country = activity->regionInfoCountryCode().value_or(QString());
        countries.insert(TarvikMakeValue(ActivityGroupTypeRegionCountry,
                                         country.isEmpty() ? QStringLiteral("hasNoRegion") : country));
        if (const std::optional<QString> division = activity->regionInfoDivision(); division && !division->isEmpty())
            divisions.insert(TarvikMakeValue(ActivityGroupTypeRegionDivision, *division));
        if (const std::optional<QString> city = activity->regionInfoCity(); city && !city->isEmpty())
            cities.insert(TarvikMakeValue(ActivityGroupTypeRegionCity, *city));
    }
    // The finest level at which the places still differ.
    if (countries.size() >= 2)
        divisions.clear();
    // With two countries, only the countries are selected. With one country and two divisions, the
    // country and both divisions are selected. With one division and three cities, the country,
    // the division and all three cities are selected.
    if (countries.size() >= 2 || divisions.size() >= 2)
        cities.clear();
    m_groupsViewController->selectRegionGroups(countries, divisions, cities, true);
}

void TarvikWindowController::trackViewControllerRequestsSelectionForActivities(const QList<ActivityRef>& activities)
{
    // Exactly one activity is selected directly. None or several become a region filter instead;
    // none gives empty sets.
    if (activities.size() == 1)
        setCurrentActivitySelection(activities);
    else
        trackViewControllerRequestsFilterForActivities(activities);
}

void TarvikWindowController::trackViewControllerWantsPlacesForActiveFilter()
{
    // Empties the active display's selection.
    setCurrentActivitySelection({});
}

bool TarvikWindowController::validateMenuItemForTrackController(const platform::MenuItem& item) const
{
    static const QStringList mapCommands{QStringLiteral("zoomIn:"), QStringLiteral("zoomOut:"),
                                         QStringLiteral("zoomExtents:"), QStringLiteral("clearMapProviderCache:")};
    // Commands other than the four map commands, or a missing document preference, are always
    // enabled. The map commands also need the track to be shown, no track-data editing and no
    // dashboard.
    if (!mapCommands.contains(item.action()) || !m_documentPreferences)
        return true;
    return m_documentPreferences->showTrack() && !m_documentPreferences->editingTrackData()
           && !m_documentPreferences->dashboardVisible();
}
