#pragma once

#include "framework/chart/QZChartMainArea.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDelegate.h"
#include "framework/controls/QZMarkerMetricsDrawer.h"
#include "platform/graphics/Image.h"
#include "platform/archive/CodedValue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Object.h"
#include "src/charts/ChartAddCurveItem.h"
#include "src/charts/ChartSeriesPointsGeneration.h"
#include "src/charts/ChartStepDistanceCache.h"
#include "src/core/calc/DataAvailability.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class Activity;
class ChartPopoverFactory;
class QZChartSeriesDisplayController;
class TarvikActivityTypes;
class TarvikAthlete;
class TarvikAthleteWeightHistoryItem;
class TarvikChartSelectionCoordinator;
class TarvikDataZonesDistributionIndex;
class TarvikDocumentAthletePreferences;
class TarvikDocumentBaseChartPreferences;
class TarvikDocumentChartPreferences;
class TarvikDocumentHistoryPreferences;
class TarvikDocumentZone;
class TarvikEquipment;
class TarvikSegments;
class TarvikDataCruncher;
class TrackPoint;
class TrackStepDistances;
struct TarvikBestsEntry;
struct TarvikHistoryRangesCut;

// Keys of a series' represented object (a QVariantMap): the configuration item, and the
// activity for a series that draws one activity.
inline const QString kChartViewManagementControllerRepresentedObjectItemKey =
    QStringLiteral("kChartViewManagementControllerRepresentedObjectItemKey");
inline const QString kChartViewManagementControllerRepresentedObjectActivityKey =
    QStringLiteral("kChartViewManagementControllerRepresentedObjectActivityKey");

// Keys of the record made while comparing a stored layout with the chart's series.
inline const QString kQZChartViewManagementLayoutKey = QStringLiteral("kQZChartViewManagementLayoutKey");
inline const QString kQZChartViewManagementLayoutNumberOfMatchingIDsKey =
    QStringLiteral("kQZChartViewManagementLayoutNumberOfMatchingIDsKey");
inline const QString kQZChartViewManagementLayoutNumberOfMissingIDsKey =
    QStringLiteral("kQZChartViewManagementLayoutNumberOfMissingIDsKey");
inline const QString kQZChartViewManagementLayoutNumberOfAdditionalIDsKey =
    QStringLiteral("kQZChartViewManagementLayoutNumberOfAdditionalIDsKey");
inline const QString kQZChartViewManagementTimestampKey = QStringLiteral("kQZChartViewManagementTimestampKey");

// Turns the document's data into the series of one chart: one series (or a parent with one
// sub-series per activity) for every item of the active chart configuration. Mode 0 charts
// the tracks of the selected activities, mode 1 values over calendar intervals, the bests of
// the period and curves of the athlete log. It owns no view: the host hands it the main area of a chart
// view. It keeps a layout per set of series in the configuration, rebuilds single series when
// their item changes, and maps track-index selections onto chart points. Main thread only.
class ChartViewManagementController : public platform::KeyValueObserver,
                                      public QZChartAreaButtonDelegate,
                                      public QZChartSeriesRemovalDelegate {
public:
    using ActivityRef = platform::Ref<Activity>;
    using ActivityList = QList<ActivityRef>;
    using ItemRef = TarvikDocumentChartConfigurationItem::Ref;
    using SeriesRef = std::shared_ptr<QZChartSeries>;
    using ConfigurationRef = TarvikDocumentVariableConfigurationItem::Ref;

    enum Mode : int { ModeActivities = 0, ModeHistory = 1 };

    // Both coordinators may be null; each is told setChartController with this manager.
    ChartViewManagementController(std::shared_ptr<TarvikDocumentBaseChartPreferences> basePreferences,
                                  TarvikDocumentVariableConfiguration::Ref variableConfiguration,
                                  std::shared_ptr<TarvikSegments> segments,
                                  TarvikChartSelectionCoordinator* activitySelectionCoordinator,
                                  TarvikChartSelectionCoordinator* athleteSelectionCoordinator, int mode);
    // A working copy for the add-curve chooser's previews: observes nothing, no coordinators.
    static std::shared_ptr<ChartViewManagementController> initUsingSetupFrom(const ChartViewManagementController& other);
    ~ChartViewManagementController() override;
    ChartViewManagementController(const ChartViewManagementController&) = delete;
    ChartViewManagementController& operator=(const ChartViewManagementController&) = delete;

    // ---- members -------------------------------------------------------------------------
    const std::shared_ptr<QZChartMainArea>& chartMainArea() const { return m_chartMainArea; }
    // Prepares a new area's preferences (grid lines, metrics, messages).
    void setChartMainArea(std::shared_ptr<QZChartMainArea> area);
    void setChartMainAreaNotUpdatingPreferences(std::shared_ptr<QZChartMainArea> area) { m_chartMainArea = std::move(area); }

    const std::shared_ptr<TarvikDocumentBaseChartPreferences>& basePreferences() const { return m_basePreferences; }
    TarvikDocumentChartPreferences* chartPreferences() const { return m_chartPreferences; }
    TarvikDocumentHistoryPreferences* historyPreferences() const { return m_historyPreferences; }
    const TarvikDocumentVariableConfiguration::Ref& variableConfiguration() const { return m_variableConfiguration; }
    const TarvikDocumentVariableConfiguration::Ref& variableConfigurationForDistributionHistory() const
    {
        return m_variableConfigurationForDistributionHistory;
    }
    void setVariableConfigurationForDistributionHistory(TarvikDocumentVariableConfiguration::Ref configuration)
    {
        m_variableConfigurationForDistributionHistory = std::move(configuration);
    }
    const std::shared_ptr<TarvikDocumentAthletePreferences>& athletePreferences() const { return m_athletePreferences; }
    void setAthletePreferences(std::shared_ptr<TarvikDocumentAthletePreferences> preferences)
    {
        m_athletePreferences = std::move(preferences);
    }
    const std::shared_ptr<TarvikAthlete>& athlete() const { return m_athlete; }
    void setAthlete(std::shared_ptr<TarvikAthlete> athlete) { m_athlete = std::move(athlete); }
    TarvikChartSelectionCoordinator* activitySelectionCoordinator() const { return m_activitySelectionCoordinator; }
    TarvikChartSelectionCoordinator* athleteSelectionCoordinator() const { return m_athleteSelectionCoordinator; }
    // The coordinator becomes the delegate of later series; this manager its chart controller.
    void setActivitySelectionCoordinator(TarvikChartSelectionCoordinator* coordinator);
    void setAthleteSelectionCoordinator(TarvikChartSelectionCoordinator* coordinator);
    const std::shared_ptr<TarvikActivityTypes>& activityTypes() const { return m_activityTypes; }
    void setActivityTypes(std::shared_ptr<TarvikActivityTypes> types) { m_activityTypes = std::move(types); }
    const std::shared_ptr<TarvikEquipment>& equipment() const { return m_equipment; }
    void setEquipment(std::shared_ptr<TarvikEquipment> equipment) { m_equipment = std::move(equipment); }
    const QStringList& equipmentIds() const { return m_equipmentIds; }
    void setEquipmentIds(const QStringList& ids) { m_equipmentIds = ids; }
    bool equipmentMode() const { return m_equipmentMode; }
    void setEquipmentMode(bool on) { m_equipmentMode = on; }
    const std::shared_ptr<TarvikDataZonesDistributionIndex>& zonesDistributionIndex() const { return m_zonesDistributionIndex; }
    void setZonesDistributionIndex(std::shared_ptr<TarvikDataZonesDistributionIndex> index)
    {
        m_zonesDistributionIndex = std::move(index);
    }
    const std::shared_ptr<TarvikSegments>& segments() const { return m_segments; }
    const ConfigurationRef& currentConfiguration() const { return m_currentConfiguration; }
    // Moves the configuration observers from the old configuration to the new one.
    void setCurrentConfiguration(ConfigurationRef configuration);
    bool settingUpChart() const { return m_settingUpChart; }
    bool observesActivities() const { return m_observesActivities; }
    bool observesConfigurationItems() const { return m_observesConfigurationItems; }
    bool forceHidesEmptyGroups() const { return m_forceHidesEmptyGroups; }
    void setForceHidesEmptyGroups(bool on) { m_forceHidesEmptyGroups = on; }
    bool showAxisUnitLabels() const { return m_showAxisUnitLabels; }
    void setShowAxisUnitLabels(bool on) { m_showAxisUnitLabels = on; }
    const ActivityList& currentActivities() const { return m_currentActivities; }
    const std::optional<ActivityList>& unfilteredActivities() const { return m_unfilteredActivities; }
    const QList<std::shared_ptr<TarvikAthleteWeightHistoryItem>>& athleteHistory() const { return m_athleteHistory; }
    void setAthleteHistory(QList<std::shared_ptr<TarvikAthleteWeightHistoryItem>> history)
    {
        m_athleteHistory = std::move(history);
    }
    const PVDataAvailability& dataAvailability() const { return m_dataAvailability; }
    double baseUnit() const { return m_baseUnit; }
    int chartBasis() const { return m_chartBasis; }
    int mode() const { return m_mode; }
    bool seriesConfigurable() const { return m_seriesConfigurable; }
    void setSeriesConfigurable(bool on) { m_seriesConfigurable = on; }
    bool seriesSupportZoom() const { return m_seriesSupportZoom; }
    void setSeriesSupportZoom(bool on) { m_seriesSupportZoom = on; }
    const platform::Image& chartImagePlaceholder() const;
    void setChartImagePlaceholder(const platform::Image& image)
    {
        m_chartImagePlaceholder = image;
        m_chartImagePlaceholderWantsGrey = false;
    }
    bool zonesOptionChangingInProgress() const { return m_zonesOptionChangingInProgress; }
    bool printableChart() const { return m_printableChart; }
    void setPrintableChart(bool on) { m_printableChart = on; }
    bool skipEmptyHistorySeries() const { return m_skipEmptyHistorySeries; }
    void setSkipEmptyHistorySeries(bool on) { m_skipEmptyHistorySeries = on; }
    bool neverUseChartLayouts() const { return m_neverUseChartLayouts; }
    void setNeverUseChartLayouts(bool on) { m_neverUseChartLayouts = on; }
    bool autoSelectsSeries() const { return m_autoSelectsSeries; }
    void setAutoSelectsSeries(bool on) { m_autoSelectsSeries = on; }
    const ChartAddCurveItems& curveAddItems() const { return m_curveAddItems; }
    // Stored for the hosts; they change nothing here.
    bool displayEmptyWeightSeries() const { return m_displayEmptyWeightSeries; }
    void setDisplayEmptyWeightSeries(bool on) { m_displayEmptyWeightSeries = on; }
    bool usePrecalculatedDistanceIfAvailable() const { return m_usePrecalculatedDistanceIfAvailable; }
    void setUsePrecalculatedDistanceIfAvailable(bool on) { m_usePrecalculatedDistanceIfAvailable = on; }

    // The popovers of series buttons and the tool button; none are offered without one.
    ChartPopoverFactory* popoverFactory() const { return m_popoverFactory; }
    void setPopoverFactory(ChartPopoverFactory* factory) { m_popoverFactory = factory; }

    // ---- setting up ----------------------------------------------------------------------
    void setupChartForActivities(const ActivityList& activities, const std::optional<ActivityList>& unfiltered);
    void setupChartForActivities(const ActivityList& activities) { setupChartForActivities(activities, std::nullopt); }
    // Builds (series null: made and added) or refreshes in place the series of one item.
    SeriesRef setupActivitySeries(SeriesRef series, const ItemRef& item);
    SeriesRef setupDefaultChartSeries(SeriesRef series, const ItemRef& item);
    SeriesRef setupDistributionChartSeries(SeriesRef series, const ItemRef& item);
    SeriesRef setupBestsChartSeries(SeriesRef series, const ItemRef& item);
    SeriesRef setupSwimChartSeries(SeriesRef series, const ItemRef& item);
    // Null for chart types without a unit.
    static QString unitLabelForChartType(int chartType, bool useNauticalUnits);
    bool isChartTypeAvailable(int chartType) const;
    bool isChartTypeAvailableForAllActivities(int chartType) const;
    ActivityRef currentActivity() const;
    ActivityRef primaryActivity() const;
    bool allActivitiesUseNauticalUnits() const;
    bool allActivitiesHaveGearChangeInfo() const;

    // Represented objects.
    static QVariantMap seriesRepresentedObjectForConfigurationItem(const ItemRef& item, const ActivityRef& activity = {});
    static ActivityRef activityRepresentedBySeries(const QZChartSeries& series);
    static ItemRef itemRepresentedBySeries(const QZChartSeries& series);

    // Zones of a series and its sub-series.
    void updateZonesOfChartSeries(QZChartSeries& series, const ItemRef& item, const Activity* activity);
    void updateZonesOfChartSeries(QZChartSeries& series, const ItemRef& item);

    // ---- history chart (mode 1) -----------------------------------------------------------
    bool setupHistoryChart();
    // Builds (series null: made and added) or refreshes the history series of one item; none
    // for a swim item, nor, with skipEmptyHistorySeries, for one without points.
    SeriesRef setupHistorySeries(SeriesRef series, const ItemRef& item);
    SeriesRef setupHistoryDefaultSeries(SeriesRef series, const ItemRef& item);
    SeriesRef setupHistoryBestsSeries(SeriesRef series, const ItemRef& item);
    SeriesRef setupHistoryAthleteSeries(SeriesRef series, const ItemRef& item);
    void prepareHistoryBestsSeries(QZChartSeries& series, const ItemRef& item) const;
    // One list per activity type, the lists in the order of the types' localised names.
    QList<ActivityList> activitiesDividedBySortedActivityType(const ActivityList& activities) const;
    // One colour per equipment id, in id order; empty without equipment or ids.
    QList<platform::Color> orderedEquipmentColors() const;
    static int historyTimelineTypeForInterval(int interval);
    // ---- end of the history chart -----------------------------------------------------------

    // ---- building and rebuilding ---------------------------------------------------------
    void updateChart();
    void saveLayoutAndUpdateChart();
    void updateChartWithoutSavingLayout();
    void saveLayoutAndClearChart();
    // The host saves the layout before its window closes.
    void saveChartLayoutInPreferences();
    bool updateCurrentConfigurationAndSetupChart(bool setUp);

    // ---- layouts -------------------------------------------------------------------------
    static QString layoutIDForSeries(QStringList identifiers);
    // Null without a current configuration.
    CodedDictionary* layoutIndex() const;
    void saveLayout(const platform::CodedValue& layout);
    static QVariantMap matchDictionaryComparingSeriesIDs(const QStringList& chartIds, const platform::CodedValue& layout);
    std::optional<platform::CodedValue> bestMatchingLayoutForSeriesIDs(const QStringList& chartIds) const;
    std::optional<platform::CodedValue> suitableLayoutForChart() const;

    // ---- selections (track indexes) ------------------------------------------------------
    bool addOrUpdateSelectionWithId(const QVariant& identifier, const SeriesRef& series,
                                    QZChartSeriesDisplayController* controller, qint64 fromIndex, qint64 toIndex);
    bool addOrUpdateSelectionWithId(const QVariant& identifier, const SeriesRef& series, qint64 fromIndex,
                                    qint64 toIndex, const Activity* activity);
    void addOrUpdateSelectionWithIdInSeriesExcept(const QVariant& identifier, const QZChartSeries* exceptSeries,
                                                  qint64 fromIndex, qint64 toIndex, const Activity* activity);
    void removeSelectionWithIds(const QVariantList& identifiers, const SeriesRef& series, const Activity* activity);
    void removeSelectionWithIds(const QVariantList& identifiers, const Activity* activity);
    bool addOrUpdateAthleteSelectionWithId(const QVariant& identifier, const SeriesRef& series, qint64 fromIndex,
                                           qint64 toIndex);
    void addOrUpdateAthleteSelectionWithIdInSeriesExcept(const QVariant& identifier, const QZChartSeries* exceptSeries,
                                                         qint64 fromIndex, qint64 toIndex);
    void removeAthleteSelectionWithIds(const QVariantList& identifiers, const SeriesRef& series);
    void removeAthleteSelectionWithIds(const QVariantList& identifiers);
    void removeAllAthleteSelections();
    void restoreSelections(const QZChartSeriesSelections& selections, const SeriesRef& series,
                           QZChartSeriesDisplayController* controller);
    void updateDistributionSeriesForActivity(const Activity* activity, qint64 fromIndex, qint64 toIndex);
    // The metric rows of a selected stretch of a charted activity, in pace when its type uses pace.
    QZMarkerMetrics quickMetricsForActivity(const ActivityRef& activity, qint64 fromIndex, qint64 toIndex) const;
    void updateDistributionSeries(const SeriesRef& series, const ItemRef& item, const ActivityRef& activity,
                                  qint64 fromIndex, qint64 toIndex);
    void resetDistributionSeriesForConfigurationItem(const ItemRef& item);

    // ---- single items --------------------------------------------------------------------
    SeriesRef seriesForConfigurationItem(const ItemRef& item) const;
    void updateSeriesForConfigurationItem(const ItemRef& item);
    void updateSeriesInterpolationForConfigurationItem(const ItemRef& item);
    void updateSeriesZonesForConfigurationItem(const ItemRef& item);
    void updateSeriesMinMaxYValueForConfigurationItem(const ItemRef& item);
    void updateSeriesShowsAverageForConfigurationItem(const ItemRef& item);
    void updateChartZonesForZones(const TarvikDocumentZones* zones);
    void updateChartZonesForZone(const TarvikDocumentZone& zone);

    // ---- add curve and removal -----------------------------------------------------------
    void buildCurveAddItems();
    void addCurveAddItemsForKind(int kind, const std::optional<QList<platform::Ref<TarvikPrefsPrimaryChartType>>>& types,
                                 const QString& sectionTitle);
    bool isChartTypeUsed(int chartType, int kind) const;
    void removeCurveAddItem(const ChartAddCurveItem& item);
    void addSeriesToChart(const ChartAddCurveItem& item, QZChartArea* area);
    void displaySeriesDirectlyInMainArea(std::shared_ptr<QZChartMainArea> area, int chartType, int kind);
    void removeSeriesFromChart(const SeriesRef& series);

    // ---- delegate answers ----------------------------------------------------------------
    std::unique_ptr<QZShapeWindowViewController> chartViewMainAreaNeedsAccessoryWindowViewControllerForSeries(
        QZChartMainArea& mainArea, const SeriesRef& series, bool alternate) override;
    std::unique_ptr<QZShapeWindowViewController> chartViewMainAreaNeedsAccessoryWindowViewControllerForToolButton(
        QZChartMainArea& mainArea, QZChartArea& contextArea) override;
    void chartViewMainAreaRequestsRemovalOfSeries(QZChartMainArea& mainArea, const SeriesRef& series) override;
    void chartConfigurationItemViewControllerRequestsRemoval(const SeriesRef& series) { removeSeriesFromChart(series); }
    void chartAddCurveViewControllerSelectedItem(const ChartAddCurveItem& item, QZChartArea* contextArea)
    {
        addSeriesToChart(item, contextArea);
    }

    // ---- zoom, forwarded to the main area ------------------------------------------------
    void zoomIn();
    void zoomOut();
    void zoomAll();
    bool canZoomIn() const;
    bool canZoomOut() const;
    bool canZoomAll() const;

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

private:
    // Configuration and chart building
    bool setupActivityChart();
    static void logSkippedAthleteItem(const TarvikDocumentChartConfigurationItem& item);
    void setupBasicChartProperties();
    void prepareMainAreaPreferences();
    void showEmptyChartState();
    // Series settings
    void addOrUpdateDefaultSeries(QZChartSeries& series, const ItemRef& item, const ActivityRef& activity,
                                  double splitDistance, bool canUseNauticalUnits);
    double defaultSeriesSplitDistance(const TarvikDocumentChartConfigurationItem& item) const;
    bool defaultSeriesCanUseNauticalUnits() const;
    static bool usesNauticalUnitsForActivity(const Activity& activity, bool canUseNauticalUnits);
    std::unique_ptr<TarvikDataCruncher> makeDefaultSeriesCruncher(const TarvikDocumentChartConfigurationItem& item,
                                                                  const Activity& activity, bool nautical,
                                                                  bool* allowsDuplicateSectionLabels);
    chartpoints::Request defaultSeriesRequest(const TarvikDocumentChartConfigurationItem& item,
                                              double splitDistance) const;
    // The points of every default series of the build, generated side by side before the
    // series are made one after another.
    void generateDefaultSeriesPointsAhead(const QList<ItemRef>& items);
    void setupDefaultSeries(QZChartSeries& series, const ItemRef& item, double splitDistance, bool useNauticalUnits);
    void setupDefaultMultiSeriesColor(QZChartSeries& series, const Activity& activity);
    void setupSeriesMinMaxYValue(QZChartSeries& series, const ItemRef& item) const;
    void applySmoothing(QZChartSeries& series, const ItemRef& item) const;
    void addOrUpdateDistributionSeries(QZChartSeries& series, const ItemRef& item, const ActivityRef& activity,
                                       qint64 fromIndex, qint64 toIndex);
    void setupDistributionSeriesSettings(QZChartSeries& series, const ItemRef& item);
    void setupBestsSeriesSettings(QZChartSeries& series, const ItemRef& item);
    void setupSwimSeriesSettings(QZChartSeries& series, const ItemRef& item);
    SeriesRef makeActivitySeries(const QString& identifier, bool withDelegate) const;
    // Gives `parent` one sub-series per charted activity, in selection order, and fills each;
    // the sub-series it has are kept (`reused` true) when there are as many.
    void fillSubSeriesPerActivity(QZChartSeries& parent, const QString& identifier, bool withDelegate,
                                  const std::function<void(QZChartSeries&, const ActivityRef&, bool reused)>& fill);
    // The series of one activity share one table of its step distances per chart build.
    void shareStepDistances(TarvikDataCruncher& cruncher, const Activity& activity);
    QList<QList<TarvikBestsEntry>> collectSegmentsForAllActivities() const;
    void rebuildSeriesInPlace(const SeriesRef& series, const ItemRef& item);
    // Selections
    bool isSeriesSelectableForActivity(const QZChartSeries& series, const Activity* activity) const;
    void forEachSeriesAndSubSeries(const std::function<void(const SeriesRef&)>& visit) const;
    // Observation
    void startPreferenceObservers();
    void stopPreferenceObservers();
    void observeActivities();
    void stopObservingActivities();
    void observeConfiguration();
    void stopObservingConfiguration();
    void observeItem(const ItemRef& item);
    void stopObservingItem(const ItemRef& item);
    void subscribeToNotifications();
    void configurationItemChanged(const QString& keyPath, const ItemRef& item, const platform::KeyValueChange& change);
    void willSwitchConfiguration();
    void didSwitchConfiguration();
    void segmentAddedOrRemoved(const QVariantMap& userInfo);

    std::shared_ptr<QZChartMainArea> m_chartMainArea;
    std::shared_ptr<TarvikDocumentBaseChartPreferences> m_basePreferences;
    TarvikDocumentVariableConfiguration::Ref m_variableConfiguration;
    TarvikDocumentVariableConfiguration::Ref m_variableConfigurationForDistributionHistory;
    TarvikDocumentChartPreferences* m_chartPreferences = nullptr;
    TarvikDocumentHistoryPreferences* m_historyPreferences = nullptr;
    std::shared_ptr<TarvikDocumentAthletePreferences> m_athletePreferences;
    std::shared_ptr<TarvikAthlete> m_athlete;
    TarvikChartSelectionCoordinator* m_activitySelectionCoordinator = nullptr;
    TarvikChartSelectionCoordinator* m_athleteSelectionCoordinator = nullptr;
    std::shared_ptr<TarvikActivityTypes> m_activityTypes;
    std::shared_ptr<TarvikEquipment> m_equipment;
    QStringList m_equipmentIds;
    bool m_equipmentMode = false;
    std::shared_ptr<TarvikDataZonesDistributionIndex> m_zonesDistributionIndex;
    std::shared_ptr<TarvikSegments> m_segments;
    ConfigurationRef m_currentConfiguration;
    bool m_settingUpChart = false;
    bool m_observesActivities = false;
    bool m_observesConfigurationItems = false;
    bool m_forceHidesEmptyGroups = false;
    bool m_showAxisUnitLabels = false;
    ActivityList m_currentActivities;
    std::optional<ActivityList> m_unfilteredActivities;
    QList<std::shared_ptr<TarvikAthleteWeightHistoryItem>> m_athleteHistory;
    PVDataAvailability m_dataAvailability{};
    double m_baseUnit = 1000.0;
    int m_chartBasis = 0;
    int m_mode = ModeActivities;
    bool m_seriesConfigurable = true;
    bool m_seriesSupportZoom = true;
    // The chart before its last rebuild, for the empty state; its grey is made only when shown.
    mutable platform::Image m_chartImagePlaceholder;
    mutable bool m_chartImagePlaceholderWantsGrey = false;
    bool m_zonesOptionChangingInProgress = false;
    bool m_printableChart = false;
    bool m_skipEmptyHistorySeries = false;
    // While a history chart is set up: the activities cut into intervals, shared by its series.
    TarvikHistoryRangesCut* m_historyRangesCut = nullptr;
    bool m_neverUseChartLayouts = false;
    bool m_autoSelectsSeries = false;
    ChartAddCurveItems m_curveAddItems;
    bool m_displayEmptyWeightSeries = false;
    bool m_usePrecalculatedDistanceIfAvailable = false;
    ChartPopoverFactory* m_popoverFactory = nullptr;
    ChartStepDistanceCache m_stepDistances;
    // Points generated ahead for the build under way, by item and activity; each is taken once.
    struct GeneratedDefaultPoints {
        chartpoints::Result result;
        bool allowsDuplicateSectionLabels = false;
    };
    using GeneratedPointsKey = std::pair<const void*, const void*>;
    std::map<GeneratedPointsKey, GeneratedDefaultPoints> m_generatedDefaultPoints;

    // Observed objects, kept so the observers are removed from exactly these.
    QList<ItemRef> m_observedItems;
    QList<platform::Ref<TarvikDocumentZones>> m_observedZones;
    QList<platform::Ref<TarvikDocumentZone>> m_observedZoneItems;
    ActivityList m_observedActivities;
    bool m_observingPreferences = false;
    std::vector<platform::NotificationObservation> m_notificationTokens;
    std::vector<platform::NotificationObservation> m_zonesNotificationTokens;
};
