// What the chart manager follows (preferences, the configuration's items and zones, the
// activities, switch and segment notifications) and the single-series updates it answers with.
#include "src/charts/ChartViewManagementController.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/common/AppPreferences.h"
#include "src/charts/ChartViewManagementContexts.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/model/Activity.h"


namespace {
// Keeps the chart in step with what it shows by registering the controller as key-value observer
// of the preferences, configuration items, zone sets, single zones and activities. It also
// subscribes to notifications for configuration switches and segment changes. Each observe or
// start method records what it registered in m_observedItems, m_observedZones,
// m_observedZoneItems, m_observedActivities or token vectors, and its stop counterpart walks those
// records to undo it. observeValueForKeyPath dispatches on the context pointer, compared by
// address. Unit options, update-needing chart preferences and activity keys trigger a
// layout-saving rebuild of the whole chart. Grid-line and selection-metric preferences are pushed
// straight to the chart. Zone changes and item key paths go to targeted updates of the affected
// series.
bool isContext(const void* context, const char* expected) { return context == expected; }

// The returned key path is only tested for null by the callback, which uses it to recognize item
// contexts.
const char* itemContextForKeyPath(const void* context)
{
    for (const auto& key : kChartViewManagementItemKeys)
        if (context == key.context)
            return key.keyPath;
    return nullptr;
}

bool isActivityContext(const void* context)
{
    for (const auto& key : kChartViewManagementActivityKeys)
        if (context == key.context)
            return true;
    return false;
}
} // namespace

// ---- preferences ---------------------------------------------------------------------------

void ChartViewManagementController::startPreferenceObservers()
{
    // The flag makes start and stop idempotent, so observers are never registered or removed
    // twice.
    if (m_observingPreferences)
        return;
    m_observingPreferences = true;
    AppPreferences::sharedPreferences().addObserver(this, QStringLiteral("unitOptions"), platform::ObservingOptionNew,
                                                    kChartViewManagementUnitOptionsChangeContext);
    // The chart-preference observers are registered only when a chart preferences object exists,
    // and stopPreferenceObservers applies the same check.
    if (!m_chartPreferences)
        return;
    // Both keys share one context, so a change of either leads to the same full update.
    for (const char* key : {"chartBasis", "subdivision"})
        m_chartPreferences->addObserver(this, QString::fromLatin1(key), platform::ObservingOptionNew,
                                        kChartViewManagementChartPreferenceNeedingUpdateChangeContext);
    m_chartPreferences->addObserver(this, QStringLiteral("showGridLines"), platform::ObservingOptionNew,
                                    kChartViewManagementChartPreferenceShowGridLinesChangeContext);
    m_chartPreferences->addObserver(this, QStringLiteral("selectionMetricsHidden"), platform::ObservingOptionNew,
                                    kChartViewManagementChartPreferenceSelectionMetricsHiddenContext);
}

void ChartViewManagementController::stopPreferenceObservers()
{
    if (!m_observingPreferences)
        return;
    m_observingPreferences = false;
    AppPreferences::sharedPreferences().removeObserver(this, QStringLiteral("unitOptions"),
                                                       kChartViewManagementUnitOptionsChangeContext);
    if (!m_chartPreferences)
        return;
    for (const char* key : {"chartBasis", "subdivision"})
        m_chartPreferences->removeObserver(this, QString::fromLatin1(key),
                                           kChartViewManagementChartPreferenceNeedingUpdateChangeContext);
    m_chartPreferences->removeObserver(this, QStringLiteral("showGridLines"),
                                       kChartViewManagementChartPreferenceShowGridLinesChangeContext);
    m_chartPreferences->removeObserver(this, QStringLiteral("selectionMetricsHidden"),
                                       kChartViewManagementChartPreferenceSelectionMetricsHiddenContext);
}

// ---- notifications ---------------------------------------------------------------------------

void ChartViewManagementController::subscribeToNotifications()
{
    // Passing the sender restricts each subscription to notifications posted by that object. The
    // tokens are kept in m_notificationTokens.
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    if (m_variableConfiguration) {
        const void* sender = m_variableConfiguration.get();
        m_notificationTokens.push_back(center.observe(kTarvikDocumentVariableConfigurationWillSwitchConfigurationNotificationName,
                                                      sender, [this](const platform::Notification&) {
                                                          willSwitchConfiguration();
                                                      }));
        m_notificationTokens.push_back(center.observe(kTarvikDocumentVariableConfigurationDidSwitchConfigurationNotificationName,
                                                      sender, [this](const platform::Notification&) {
                                                          didSwitchConfiguration();
                                                      }));
    }
    if (m_segments) {
        const void* sender = m_segments.get();
        // Added and removed segments go to the same handler, which only looks at the affected
        // activity ids.
        for (const QString& name : {kTarvikSegmentAddedNotificationName, kTarvikSegmentRemovedNotificationName})
            m_notificationTokens.push_back(center.observe(name, sender, [this](const platform::Notification& note) {
                segmentAddedOrRemoved(note.userInfo);
            }));
    }
}

void ChartViewManagementController::willSwitchConfiguration()
{
    // The layout belongs to the configuration it was made with.
    saveChartLayoutInPreferences();
}

// Rebuilds without saving, since willSwitchConfiguration already saved the old layout and the
// chart still shows the old configuration.
void ChartViewManagementController::didSwitchConfiguration() { updateChartWithoutSavingLayout(); }

void ChartViewManagementController::segmentAddedOrRemoved(const QVariantMap& userInfo)
{
    // Reacts only in activities mode and only while subdivision() is 2.
    if (m_mode != ModeActivities || !m_chartPreferences || m_chartPreferences->subdivision() != 2)
        return;
    // A missing key gives an empty list, and then no activity matches and nothing is rebuilt.
    const QVariant ids = userInfo.value(kTarvikSegmentNotificationActivityIdsKey);
    const QStringList activityIds = ids.toStringList();
    // One matching shown activity is enough, and the chart is rebuilt only once, however many ids
    // match.
    for (const ActivityRef& activity : m_currentActivities) {
        if (activityIds.contains(activity->uniqueId())) {
            saveLayoutAndUpdateChart();
            return;
        }
    }
}

// ---- configuration ---------------------------------------------------------------------------

void ChartViewManagementController::setCurrentConfiguration(ConfigurationRef configuration)
{
    // Setting the same configuration again leaves the observers as they are.
    if (configuration == m_currentConfiguration)
        return;
    // Stopping before replacing means the removals target the objects of the old configuration.
    stopObservingConfiguration();
    m_currentConfiguration = std::move(configuration);
    observeConfiguration();
}

void ChartViewManagementController::observeConfiguration()
{
    if (!m_currentConfiguration || !m_observesConfigurationItems)
        return;
    if (const auto& chartConfiguration = m_currentConfiguration->chartConfiguration())
        for (const ItemRef& item : chartConfiguration->items())
            observeItem(item);
    const auto& zonesConfiguration = m_currentConfiguration->zonesConfiguration();
    if (!zonesConfiguration)
        return;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    for (const TarvikDocumentZones::Ref& zones : zonesConfiguration->zones()) {
        // Null zone sets and zones are skipped and never recorded, so stopObservingConfiguration
        // can remove observers from its lists without null checks.
        if (!zones)
            continue;
        m_observedZones.append(zones);
        zones->addObserver(this, QStringLiteral("topZoneIndex"), platform::ObservingOptionNew,
                           kChartViewManagementChartZonesTopZoneIndexChangeContext);
        for (const auto& zone : zones->items()) {
            if (!zone)
                continue;
            m_observedZoneItems.append(zone);
            for (const auto& key : kChartViewManagementZoneKeys)
                zone->addObserver(this, QString::fromLatin1(key.keyPath), platform::ObservingOptionNew, key.context);
        }
        // The will/did pair brackets a change of zone options. While the flag is set, changes
        // reported by single zones are ignored in the callback, but topZoneIndex changes are not.
        m_zonesNotificationTokens.push_back(center.observe(
            kTarvikDocumentZonesWillChangeZonesOptionsNotificationName, zones.get(),
            [this](const platform::Notification&) { m_zonesOptionChangingInProgress = true; }));
        m_zonesNotificationTokens.push_back(center.observe(
            kTarvikDocumentZonesDidChangeZonesOptionsNotificationName, zones.get(),
            [this](const platform::Notification&) { m_zonesOptionChangingInProgress = false; }));
    }
}

void ChartViewManagementController::stopObservingConfiguration()
{
    // Iterates over a copy because stopObservingItem removes each item from m_observedItems.
    for (const ItemRef& item : QList<ItemRef>(m_observedItems))
        stopObservingItem(item);
    for (const auto& zone : m_observedZoneItems)
        for (const auto& key : kChartViewManagementZoneKeys)
            zone->removeObserver(this, QString::fromLatin1(key.keyPath), key.context);
    m_observedZoneItems.clear();
    for (const auto& zones : m_observedZones)
        zones->removeObserver(this, QStringLiteral("topZoneIndex"), kChartViewManagementChartZonesTopZoneIndexChangeContext);
    m_observedZones.clear();
    // Dropping the tokens discards the zone-options subscriptions along with the observer records.
    m_zonesNotificationTokens.clear();
}

void ChartViewManagementController::observeItem(const ItemRef& item)
{
    // The contains check means an item is observed once, however often observeItem is called for
    // it.
    if (!item || !m_observesConfigurationItems || m_observedItems.contains(item))
        return;
    m_observedItems.append(item);
    for (const auto& key : kChartViewManagementItemKeys)
        item->addObserver(this, QString::fromLatin1(key.keyPath), platform::ObservingOptionNew, key.context);
}

void ChartViewManagementController::stopObservingItem(const ItemRef& item)
{
    // removeOne fails for an item that was never observed, so observers are removed only where
    // they were added.
    if (!item || !m_observedItems.removeOne(item))
        return;
    for (const auto& key : kChartViewManagementItemKeys)
        item->removeObserver(this, QString::fromLatin1(key.keyPath), key.context);
}

// ---- activities ---------------------------------------------------------------------------------

void ChartViewManagementController::observeActivities()
{
    if (!m_observesActivities)
        return;
    // Recording each activity lets stopObservingActivities remove exactly these observers even
    // after m_currentActivities has changed.
    for (const ActivityRef& activity : m_currentActivities) {
        m_observedActivities.append(activity);
        for (const auto& key : kChartViewManagementActivityKeys)
            activity->addObserver(this, QString::fromLatin1(key.keyPath), platform::ObservingOptionNew, key.context);
    }
}

void ChartViewManagementController::stopObservingActivities()
{
    for (const ActivityRef& activity : m_observedActivities)
        for (const auto& key : kChartViewManagementActivityKeys)
            activity->removeObserver(this, QString::fromLatin1(key.keyPath), key.context);
    m_observedActivities.clear();
}

// ---- callbacks ----------------------------------------------------------------------------------

void ChartViewManagementController::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                                           const platform::KeyValueChange& change, const void* context)
{
    // Unit options, the chart-basis and subdivision preferences, and every activity key lead to
    // the same full, layout-saving rebuild.
    if (isContext(context, kChartViewManagementUnitOptionsChangeContext) ||
        isContext(context, kChartViewManagementChartPreferenceNeedingUpdateChangeContext) || isActivityContext(context)) {
        saveLayoutAndUpdateChart();
    } else if (isContext(context, kChartViewManagementChartPreferenceShowGridLinesChangeContext)) {
        if (m_chartMainArea)
            m_chartMainArea->preferences()->setShowGridLines(change.newValue.toBool());
    } else if (isContext(context, kChartViewManagementChartPreferenceSelectionMetricsHiddenContext)) {
        if (m_chartMainArea)
            m_chartMainArea->preferences()->setShowSelectionMetrics(!change.newValue.toBool());
    } else if (isContext(context, kChartViewManagementChartZonesTopZoneIndexChangeContext)) {
        // A failed cast gives null, which updateChartZonesForZones ignores.
        updateChartZonesForZones(dynamic_cast<const TarvikDocumentZones*>(object));
    } else if (isContext(context, kChartViewManagementChartZoneChangeContext)) {
        // Single-zone changes are dropped while a zone-options change is in progress.
        if (!m_zonesOptionChangingInProgress)
            if (const auto* zone = dynamic_cast<const TarvikDocumentZone*>(object))
                updateChartZonesForZone(*zone);
    } else if (itemContextForKeyPath(context)) {
        // The observed object is matched to its item by pointer, and the key path is passed on to
        // choose the kind of update.
        for (const ItemRef& item : m_observedItems) {
            if (item.get() == object) {
                configurationItemChanged(keyPath, item, change);
                return;
            }
        }
    }
}

void ChartViewManagementController::configurationItemChanged(const QString& keyPath, const ItemRef& item,
                                                             const platform::KeyValueChange& change)
{
    // Each recognized key path gets a targeted update of the item's series, and any other key
    // rebuilds that one series.
    if (keyPath == QLatin1String("smoothingLevel")) {
        updateSeriesInterpolationForConfigurationItem(item);
    } else if (keyPath == QLatin1String("zones")) {
        updateSeriesZonesForConfigurationItem(item);
    } else if (keyPath == QLatin1String("minYAxisValue") || keyPath == QLatin1String("maxYAxisValue")) {
        updateSeriesMinMaxYValueForConfigurationItem(item);
    } else if (keyPath == QLatin1String("showAverage")) {
        // In history mode a change of the average setting rebuilds the series, while in activities
        // mode only the display flag is switched.
        if (m_mode == ModeHistory)
            updateSeriesForConfigurationItem(item);
        else
            updateSeriesShowsAverageForConfigurationItem(item);
    } else if (keyPath == QLatin1String("syncWithSelection")) {
        // Only switching synchronization off resets the distribution series, and switching it on
        // does nothing here.
        if (!change.newValue.toBool())
            resetDistributionSeriesForConfigurationItem(item);
    } else if (keyPath == QLatin1String("legendKind")) {
        resetDistributionSeriesForConfigurationItem(item);
    } else {
        updateSeriesForConfigurationItem(item);
    }
}

// ---- single-series updates ----------------------------------------------------------------------

ChartViewManagementController::SeriesRef ChartViewManagementController::seriesForConfigurationItem(
    const ItemRef& item) const
{
    // Returns null without a main area or item, or when no series represents the item.
    if (!m_chartMainArea || !item)
        return nullptr;
    for (const SeriesRef& series : m_chartMainArea->allSeries())
        if (itemRepresentedBySeries(*series) == item)
            return series;
    return nullptr;
}

// Clears the points of the series and its sub-series, then reruns setup on the existing series, so
// it is refilled in place instead of being created and added again.
void ChartViewManagementController::rebuildSeriesInPlace(const SeriesRef& series, const ItemRef& item)
{
    series->removeAllPoints();
    for (const SeriesRef& sub : series->subSeries())
        sub->removeAllPoints();
    if (m_mode == ModeActivities)
        setupActivitySeries(series, item);
    else
        setupHistorySeries(series, item);
}

// Selections are backed up and removed before the rebuild. They are restored afterwards only when
// there were some, through the controller looked up again after the layout update.
void ChartViewManagementController::updateSeriesForConfigurationItem(const ItemRef& item)
{
    const SeriesRef series = seriesForConfigurationItem(item);
    if (!series)
        return;
    QZChartSeriesDisplayController* controller = m_chartMainArea->controllerForSeries(series.get());
    const QZChartSeriesSelections backup = controller ? controller->backupSelections() : QZChartSeriesSelections();
    if (controller)
        controller->removeAllSelections();
    rebuildSeriesInPlace(series, item);
    m_chartMainArea->updateLayoutForSeries(series, nullptr);
    if (!backup.empty())
        restoreSelections(backup, series, m_chartMainArea->controllerForSeries(series.get()));
}

void ChartViewManagementController::updateSeriesInterpolationForConfigurationItem(const ItemRef& item)
{
    const SeriesRef series = seriesForConfigurationItem(item);
    if (!series)
        return;
    // Whatever the display type: a level of 0 brings the original values back.
    series->prepareForApplyingRollingInterpolation();
    // The smoothing width depends on the current chart basis as well as on the item.
    series->applyRollingInterpolation(item->smoothingWidthForBasis(m_chartBasis), true);
    m_chartMainArea->updateLayoutForSeries(series, nullptr);
}

void ChartViewManagementController::updateSeriesZonesForConfigurationItem(const ItemRef& item)
{
    const SeriesRef series = seriesForConfigurationItem(item);
    if (!series)
        return;
    updateZonesOfChartSeries(*series, item);
    m_chartMainArea->updateLayoutForSeries(series, nullptr);
}

void ChartViewManagementController::updateSeriesMinMaxYValueForConfigurationItem(const ItemRef& item)
{
    const SeriesRef series = seriesForConfigurationItem(item);
    if (!series)
        return;
    setupSeriesMinMaxYValue(*series, item);
    m_chartMainArea->updateLayoutForSeries(series, nullptr);
}

void ChartViewManagementController::updateSeriesShowsAverageForConfigurationItem(const ItemRef& item)
{
    const SeriesRef series = seriesForConfigurationItem(item);
    if (!series)
        return;
    // Only the average flag changes here, with no layout update, and each sub-series gets the same
    // flag as its parent.
    series->setDisplaysAverage(item->showAverage());
    for (const SeriesRef& sub : series->subSeries())
        sub->setDisplaysAverage(item->showAverage());
}

void ChartViewManagementController::updateChartZonesForZones(const TarvikDocumentZones* zones)
{
    // Zones matter only in activities mode, and a null zone set, a missing main area or a missing
    // zones configuration ends the call.
    if (m_mode != ModeActivities || !zones || !m_chartMainArea || !m_currentConfiguration ||
        !m_currentConfiguration->zonesConfiguration())
        return;
    for (const SeriesRef& series : m_chartMainArea->allSeries()) {
        const ItemRef item = itemRepresentedBySeries(*series);
        // A series is affected only when the zones configured for its item's chart type are this
        // very zone set, compared by pointer.
        if (!item || m_currentConfiguration->zonesConfiguration()->zonesForChartType(item->chartType()).get() != zones)
            continue;
        // Distribution series are rebuilt completely, while the others only get their zones
        // refreshed.
        if (item->kind() == TarvikChartItemKindDistribution) {
            updateSeriesForConfigurationItem(item);
        } else {
            updateZonesOfChartSeries(*series, item);
            m_chartMainArea->updateZonesForSeries(series.get());
        }
    }
}

void ChartViewManagementController::updateChartZonesForZone(const TarvikDocumentZone& zone)
{
    // A zone change is handled as a change of its owning zone set, and a null owner makes the call
    // a no-op.
    updateChartZonesForZones(zone.owner());
}
