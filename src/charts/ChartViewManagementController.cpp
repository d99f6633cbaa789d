/*
 * Drives one panel's chart. It keeps the activities to chart, picks the stored configuration for
 * them and builds series into the main area it is given, or shows an empty state with a greyed
 * snapshot of the last chart. A rebuild runs setupChartForActivities, which sorts and observes the
 * list, then saveLayoutAndUpdateChart, which saves and clears the layout before updateChart prunes
 * the step distance cache, chooses the configuration and builds. The preference object's concrete
 * type, found in the constructor, decides activity or history preference handling, while the mode
 * decides sorting, configuration choice and availability.
 */
#include "src/charts/ChartViewManagementController.h"

#include "framework/chart/QZChartNumberFormatter.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/drawing/ImageUtilities.h"
#include "platform/core/Localization.h"
#include "src/charts/TarvikChartSelectionCoordinator.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/library/TarvikDocumentHistoryPreferences.h"
#include "src/core/model/Activity.h"

#include <algorithm>

ChartViewManagementController::ChartViewManagementController(
    std::shared_ptr<TarvikDocumentBaseChartPreferences> basePreferences,
    TarvikDocumentVariableConfiguration::Ref variableConfiguration, std::shared_ptr<TarvikSegments> segments,
    TarvikChartSelectionCoordinator* activitySelectionCoordinator,
    TarvikChartSelectionCoordinator* athleteSelectionCoordinator, int mode)
    : m_basePreferences(std::move(basePreferences)),
      m_variableConfiguration(std::move(variableConfiguration)),
      m_activitySelectionCoordinator(activitySelectionCoordinator),
      m_athleteSelectionCoordinator(athleteSelectionCoordinator),
      m_segments(std::move(segments)),
      m_mode(mode)
{
    // Registering here lets each coordinator reach this manager; the destructor undoes it.
    if (m_activitySelectionCoordinator)
        m_activitySelectionCoordinator->setChartController(this);
    if (m_athleteSelectionCoordinator)
        m_athleteSelectionCoordinator->setChartController(this);
    // At most one of the two preference pointers is set, and neither when the base object is of
    // another type; only activity chart preferences turn on activity observation.
    m_chartPreferences = dynamic_cast<TarvikDocumentChartPreferences*>(m_basePreferences.get());
    if (m_chartPreferences)
        m_observesActivities = true;
    else
        m_historyPreferences = dynamic_cast<TarvikDocumentHistoryPreferences*>(m_basePreferences.get());
    m_observesConfigurationItems = true;
    m_seriesConfigurable = true;
    m_seriesSupportZoom = true;
    // Observers start here, so the preview copy made by initUsingSetupFrom has to stop them right
    // after construction.
    startPreferenceObservers();
    subscribeToNotifications();
}

std::shared_ptr<ChartViewManagementController> ChartViewManagementController::initUsingSetupFrom(
    const ChartViewManagementController& other)
{
    // Built without segments or coordinators, so the copy registers with no coordinator and
    // detaches none.
    auto copy = std::make_shared<ChartViewManagementController>(other.m_basePreferences, other.m_variableConfiguration,
                                                                nullptr, nullptr, nullptr, other.m_mode);
    // A preview copy follows nothing: its chooser lets go of it before the document changes.
    copy->stopPreferenceObservers();
    copy->m_notificationTokens.clear();
    // The activity lists, athlete data, zones index and activity types are taken over as they
    // stand, and the flags below turn off observation, series editing and zoom.
    copy->m_currentActivities = other.m_currentActivities;
    copy->m_unfilteredActivities = other.m_unfilteredActivities;
    copy->m_variableConfigurationForDistributionHistory = other.m_variableConfigurationForDistributionHistory;
    copy->m_athlete = other.m_athlete;
    copy->m_athleteHistory = other.m_athleteHistory;
    copy->m_athletePreferences = other.m_athletePreferences;
    copy->m_zonesDistributionIndex = other.m_zonesDistributionIndex;
    copy->m_activityTypes = other.m_activityTypes;
    copy->m_observesConfigurationItems = false;
    copy->m_observesActivities = false;
    copy->m_seriesConfigurable = false;
    copy->m_seriesSupportZoom = false;
    return copy;
}

ChartViewManagementController::~ChartViewManagementController()
{
    setCurrentConfiguration(nullptr);
    m_notificationTokens.clear();
    stopPreferenceObservers();
    stopObservingActivities();
    // Delegates are cleared only if they still point here, so a main area since handed to another
    // manager keeps that manager's delegates.
    if (m_chartMainArea) {
        if (m_chartMainArea->seriesButtonDelegate() == this)
            m_chartMainArea->setSeriesButtonDelegate(nullptr);
        if (m_chartMainArea->seriesRemovalDelegate() == this)
            m_chartMainArea->setSeriesRemovalDelegate(nullptr);
    }
    if (m_activitySelectionCoordinator)
        m_activitySelectionCoordinator->setChartController(nullptr);
    if (m_athleteSelectionCoordinator)
        m_athleteSelectionCoordinator->setChartController(nullptr);
}

void ChartViewManagementController::setActivitySelectionCoordinator(TarvikChartSelectionCoordinator* coordinator)
{
    // Setting the same coordinator again returns early; otherwise the old one is detached before
    // the new one is attached, so the old coordinator no longer points at this manager.
    if (m_activitySelectionCoordinator == coordinator)
        return;
    if (m_activitySelectionCoordinator)
        m_activitySelectionCoordinator->setChartController(nullptr);
    m_activitySelectionCoordinator = coordinator;
    if (coordinator)
        coordinator->setChartController(this);
}

void ChartViewManagementController::setAthleteSelectionCoordinator(TarvikChartSelectionCoordinator* coordinator)
{
    if (m_athleteSelectionCoordinator == coordinator)
        return;
    if (m_athleteSelectionCoordinator)
        m_athleteSelectionCoordinator->setChartController(nullptr);
    m_athleteSelectionCoordinator = coordinator;
    if (coordinator)
        coordinator->setChartController(this);
}

// ---- the main area ------------------------------------------------------------------------

void ChartViewManagementController::setChartMainArea(std::shared_ptr<QZChartMainArea> area)
{
    // The same area again is a no-op, so its preferences are not reset; a null area is stored
    // without preparation.
    if (area == m_chartMainArea)
        return;
    m_chartMainArea = std::move(area);
    if (m_chartMainArea)
        prepareMainAreaPreferences();
}

void ChartViewManagementController::prepareMainAreaPreferences()
{
    QZChartPreferences& preferences = *m_chartMainArea->preferences();
    // The time interval transformer is installed only when the area's preferences already carry a
    // number formatter.
    if (const auto& formatter = preferences.numberFormatter())
        formatter->setTimeIntervalTransformer(std::make_shared<TimeIntervalValueTransformer>());
    if (m_chartPreferences) {
        preferences.setShowGridLines(m_chartPreferences->showGridLines());
        preferences.setShowSelectionMetrics(!m_chartPreferences->selectionMetricsHidden());
        preferences.setShowFullviewButton(true);
    } else if (m_historyPreferences) {
        preferences.setShowGridLines(m_historyPreferences->showGridLines());
        preferences.setShowSelectionMetrics(false);
        preferences.setShowFullviewButton(true);
    }
    preferences.setDropCancelMessage(platform::localized(QStringLiteral("CC:Drop:Cancel:Message")));
    preferences.setEmptyChartMessage(platform::localized(QStringLiteral("CC:No:Data:Message")));
    preferences.setEmptyChartAddCurveButtonText(platform::localized(QStringLiteral("CC:Title:Add Curve")));
    preferences.setPrintOptions(10);
}

// ---- activities ---------------------------------------------------------------------------

namespace {
// Mode 0 charts in the order the user selected; mode 1 oldest first.
void sortActivitiesForMode(ChartViewManagementController::ActivityList& activities, int mode)
{
    // stable_sort keeps the incoming order among ties, such as two activities on the same date in
    // history mode or two with equal selection order indexes.
    std::stable_sort(activities.begin(), activities.end(), [mode](const auto& a, const auto& b) {
        if (mode == ChartViewManagementController::ModeHistory)
            return a->dateCompare(*b) == platform::OrderedAscending;
        return a->selectionOrderIndex() < b->selectionOrderIndex();
    });
}

ChartViewManagementController::ActivityList withoutNullActivities(const ChartViewManagementController::ActivityList& list)
{
    ChartViewManagementController::ActivityList result;
    for (const auto& activity : list)
        if (activity)
            result.append(activity);
    return result;
}
} // namespace

void ChartViewManagementController::setupChartForActivities(const ActivityList& activities,
                                                            const std::optional<ActivityList>& unfiltered)
{
    // Observers are detached from the old list before it is replaced, and attached to the new one
    // only after.
    stopObservingActivities();
    // Curve add items are rebuilt by the next activity chart build; clearing them now keeps an
    // empty state from offering stale curves.
    m_curveAddItems.clear();
    ActivityList sorted = withoutNullActivities(activities);
    sortActivitiesForMode(sorted, m_mode);
    std::optional<ActivityList> sortedUnfiltered;
    // Without an unfiltered list, m_unfilteredActivities ends up as an empty optional, which the
    // empty state treats as no activities beyond the current ones.
    if (unfiltered) {
        sortedUnfiltered = withoutNullActivities(*unfiltered);
        sortActivitiesForMode(*sortedUnfiltered, m_mode);
    }
    m_currentActivities = std::move(sorted);
    m_unfilteredActivities = std::move(sortedUnfiltered);
    observeActivities();
    saveLayoutAndUpdateChart();
}

ChartViewManagementController::ActivityRef ChartViewManagementController::currentActivity() const
{
    // History mode has no current activity, even when activities are loaded.
    return m_mode == ModeActivities ? primaryActivity() : nullptr;
}

ChartViewManagementController::ActivityRef ChartViewManagementController::primaryActivity() const
{
    // The first after sorting: in activity mode the lowest selection order index, in history the
    // oldest.
    return m_currentActivities.isEmpty() ? nullptr : m_currentActivities.first();
}

// ---- choosing the configuration and building -----------------------------------------------

bool ChartViewManagementController::updateCurrentConfigurationAndSetupChart(bool setUp)
{
    // In history the active configuration is chosen even when setUp is false; building is then
    // refused in equipment mode with no equipment ids.
    if (m_mode == ModeHistory) {
        setCurrentConfiguration(m_variableConfiguration ? m_variableConfiguration->activeConfiguration() : nullptr);
        if (!setUp)
            return false;
        if (m_equipmentMode && m_equipmentIds.isEmpty())
            return false;
        return setupHistoryChart();
    }
    const ActivityRef activity = currentActivity();
    // Without an activity the previous configuration stays in place and nothing is built.
    if (!activity)
        return false;
    setCurrentConfiguration(m_variableConfiguration ? m_variableConfiguration->configurationForActivity(activity.get())
                                                    : nullptr);
    return setUp ? setupActivityChart() : false;
}

void ChartViewManagementController::updateChart()
{
    // Set for the whole rebuild, the empty state path included.
    m_settingUpChart = true;
    // A full build follows every track change: a table of the last one serves only while its
    // track is still charted and its positions are unchanged.
    std::vector<TrackRef> tracks;
    for (const ActivityRef& activity : m_currentActivities)
        tracks.push_back(activity->track());
    m_stepDistances.keepOnlyUnchangedTracks(tracks);
    if (m_chartMainArea && updateCurrentConfigurationAndSetupChart(true)) {
        m_chartMainArea->setPlaceholderImage(platform::Image(), false);
        const std::optional<platform::CodedValue> layout = suitableLayoutForChart();
        m_chartMainArea->arrangeSeriesUsingLayout(layout ? &*layout : nullptr);
    } else if (m_chartMainArea) {
        showEmptyChartState();
    } else {
        // Without an area the configuration is still chosen, so that observers follow it.
        updateCurrentConfigurationAndSetupChart(false);
    }
    m_settingUpChart = false;
}

void ChartViewManagementController::showEmptyChartState()
{
    QZChartPreferences& preferences = *m_chartMainArea->preferences();
    if (m_mode == ModeHistory) {
        // In history the empty message is left as it is, and only the add curve button depends on
        // the curve items.
        preferences.setShowEmptyChartAddCurveButton(!m_curveAddItems.isEmpty());
    } else if (!m_currentActivities.isEmpty() || (m_unfilteredActivities && !m_unfilteredActivities->isEmpty())) {
        preferences.setEmptyChartMessage(platform::localized(QStringLiteral("CC:No:Data:Message")));
        preferences.setShowEmptyChartAddCurveButton(!m_curveAddItems.isEmpty());
    } else {
        preferences.setEmptyChartMessage(platform::localized(QStringLiteral("CC:No:Activity:Message")));
        preferences.setShowEmptyChartAddCurveButton(false);
    }
    m_chartMainArea->setPlaceholderImage(chartImagePlaceholder(), true);
}

const platform::Image& ChartViewManagementController::chartImagePlaceholder() const
{
    // The grey conversion runs once, on first use after a new snapshot; the members it changes
    // must be mutable because this method is const.
    if (m_chartImagePlaceholderWantsGrey) {
        m_chartImagePlaceholder = grayscaleImage(m_chartImagePlaceholder);
        m_chartImagePlaceholderWantsGrey = false;
    }
    return m_chartImagePlaceholder;
}

void ChartViewManagementController::saveLayoutAndUpdateChart()
{
    // Saving before clearing keeps the user's series arrangement for the rebuild;
    // updateChartWithoutSavingLayout clears without saving, so changes since the last save are
    // dropped.
    saveLayoutAndClearChart();
    updateChart();
}

void ChartViewManagementController::updateChartWithoutSavingLayout()
{
    if (m_chartMainArea)
        m_chartMainArea->clear();
    updateChart();
}

void ChartViewManagementController::saveLayoutAndClearChart()
{
    if (!m_chartMainArea)
        return;
    // Most rebuilds are not empty and never show it: the grey waits until one is.
    if (!m_chartMainArea->allSeries().empty()) {
        const platform::Image image = m_chartMainArea->imageRepresentationInColour();
        // A null image keeps the earlier snapshot, and an area with no series never replaces it,
        // so the empty state shows the last chart that had data.
        if (!image.isNull()) {
            m_chartImagePlaceholder = image;
            m_chartImagePlaceholderWantsGrey = m_chartMainArea->imagesAreGrey();
        }
    }
    saveLayout(m_chartMainArea->saveLayout());
    m_chartMainArea->clear();
}

void ChartViewManagementController::saveChartLayoutInPreferences()
{
    if (m_chartMainArea)
        saveLayout(m_chartMainArea->saveLayout());
}

bool ChartViewManagementController::setupActivityChart()
{
    // Data availability is worked out first, because the basis choice and each item's availability
    // check read it.
    PVDataAvailabilityForActivities(m_currentActivities, &m_dataAvailability);
    setupBasicChartProperties();
    // A printable chart gets no series delegates, curve add items or tool button.
    if (!m_printableChart) {
        m_chartMainArea->setSeriesButtonDelegate(this);
        m_chartMainArea->setSeriesRemovalDelegate(this);
        buildCurveAddItems();
        m_chartMainArea->setWantsToolButton(!m_curveAddItems.isEmpty());
    }
    TarvikDocumentChartConfiguration::Ref chartConfiguration =
        m_currentConfiguration ? m_currentConfiguration->chartConfiguration() : nullptr;
    // A default configuration is made only when there is no current configuration at all and
    // series are picked automatically; a current configuration without a chart configuration
    // yields no chart.
    if (!chartConfiguration && !m_currentConfiguration && m_autoSelectsSeries)
        chartConfiguration = TarvikDocumentChartConfiguration::initForActivity(primaryActivity().get(),
                                                                              m_activityTypes.get());
    if (!chartConfiguration)
        return false;
    QList<ItemRef> shown;
    for (const ItemRef& item : chartConfiguration->items()) {
        // Athlete items are logged and skipped, and any item whose chart type is missing from even
        // one activity is left out.
        if (item && item->kind() == TarvikChartItemKindAthlete) {
            logSkippedAthleteItem(*item);
            continue;
        }
        if (item && isChartTypeAvailableForAllActivities(item->chartType()))
            shown.append(item);
    }
    // Points left over (a series that was not made) must not serve a later rebuild.
    const std::shared_ptr<void> dropLeftovers(nullptr, [this](void*) { m_generatedDefaultPoints.clear(); });
    if (!m_currentActivities.isEmpty())
        generateDefaultSeriesPointsAhead(shown);
    bool madeAny = false;
    // Every item is tried even after one fails; one series made is enough for success.
    for (const ItemRef& item : shown)
        if (setupActivitySeries(nullptr, item))
            madeAny = true;
    return madeAny;
}

void ChartViewManagementController::setupBasicChartProperties()
{
    const bool metric = AppPreferences::sharedPreferences().metricUnitsForDistance();
    // Basis 0 unless activity chart preferences say otherwise, and forced to 1 when the tracks
    // have neither location data nor distance and timing data.
    m_chartBasis = m_chartPreferences ? m_chartPreferences->chartBasis() : 0;
    if (!m_dataAvailability.trackHasLocationData && !m_dataAvailability.trackHasDistanceAndTimingInformation)
        m_chartBasis = 1;
    // Basis 1 uses a unit of 1.0; any other basis uses 1000 for metric distances, or otherwise
    // 1609.344, the metres in a statute mile.
    if (m_chartBasis == 1)
        m_baseUnit = 1.0;
    else
        m_baseUnit = metric ? 1000.0 : 1609.344;
}

bool ChartViewManagementController::isChartTypeAvailable(int chartType) const
{
    // History mode treats every chart type as available.
    return m_mode == ModeHistory || isChartTypeAvailableForAllActivities(chartType);
}

bool ChartViewManagementController::isChartTypeAvailableForAllActivities(int chartType) const
{
    // Negative types are rejected before the unsigned cast, which would turn -1 into 4294967295
    // for a 32-bit unsigned.
    return chartType >= 0 && PVChartTypeIsAvailable(static_cast<unsigned>(chartType), m_dataAvailability);
}

// ---- zoom ---------------------------------------------------------------------------------

void ChartViewManagementController::zoomIn()
{
    // Without a main area, zoom does nothing and the can-zoom queries answer false.
    if (m_chartMainArea)
        m_chartMainArea->zoomIn();
}

void ChartViewManagementController::zoomOut()
{
    if (m_chartMainArea)
        m_chartMainArea->zoomOut();
}

void ChartViewManagementController::zoomAll()
{
    if (m_chartMainArea)
        m_chartMainArea->zoomAll();
}

bool ChartViewManagementController::canZoomIn() const { return m_chartMainArea && m_chartMainArea->canZoomIn(); }
bool ChartViewManagementController::canZoomOut() const { return m_chartMainArea && m_chartMainArea->canZoomOut(); }
bool ChartViewManagementController::canZoomAll() const { return m_chartMainArea && m_chartMainArea->canZoomAll(); }
