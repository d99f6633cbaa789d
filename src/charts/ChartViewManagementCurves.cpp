// The add-curve items, adding, previewing and removing curves, and which popover a series
// button or the tool button opens.
#include "src/charts/ChartViewManagementController.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/controls/QZShapeWindowController.h"
#include "platform/core/Localization.h"
#include "src/charts/ChartPopoverFactory.h"
#include "src/core/library/TarvikDocumentBaseChartPreferences.h"

#include <algorithm>

// ---- add-curve items ------------------------------------------------------------------------

void ChartViewManagementController::buildCurveAddItems()
{
    // Cleared before the preferences check, so without base preferences the chooser offers nothing
    // and never keeps items from an earlier build.
    m_curveAddItems.clear();
    if (!m_basePreferences)
        return;
    const TarvikDocumentBaseChartPreferences& preferences = *m_basePreferences;
    // Each call appends its own sorted group, so the sections appear in call order: general,
    // distribution, training stress, bests, swimming, athlete. Training stress also uses the
    // default kind, so a type charted as a default curve is left out of both of those sections.
    addCurveAddItemsForKind(TarvikChartItemKindDefault, preferences.primaryChartTypes(),
                            platform::localized(QStringLiteral("CC:General")));
    addCurveAddItemsForKind(TarvikChartItemKindDistribution, preferences.distributionChartTypes(),
                            platform::localized(QStringLiteral("CC:Distribution")));
    addCurveAddItemsForKind(TarvikChartItemKindDefault, preferences.additionalPrimaryChartTypes(),
                            platform::localized(QStringLiteral("CC:Training Stress")));
    addCurveAddItemsForKind(TarvikChartItemKindBests, preferences.bestsChartTypes(),
                            platform::localized(QStringLiteral("CC:Bests")));
    addCurveAddItemsForKind(TarvikChartItemKindSwim, preferences.swimChartTypes(),
                            platform::localized(QStringLiteral("CC:Swimming")));
    addCurveAddItemsForKind(TarvikChartItemKindAthlete, preferences.athleteChartTypes(),
                            platform::localized(QStringLiteral("CC:Athlete")));
}

void ChartViewManagementController::addCurveAddItemsForKind(
    int kind, const std::optional<QList<platform::Ref<TarvikPrefsPrimaryChartType>>>& types, const QString& sectionTitle)
{
    // An absent list adds no section.
    if (!types)
        return;
    ChartAddCurveItems group;
    for (const auto& entry : *types) {
        // Skips null entries, types the current data can't chart, and types already charted with
        // this same kind. A type charted as a default curve can therefore still be offered as a
        // distribution or bests curve.
        if (!entry || !isChartTypeAvailable(entry->type()) || isChartTypeUsed(entry->type(), kind))
            continue;
        // With a verbose name the title combines description and verbose name through the
        // localized format; otherwise the description alone is the title.
        const QString title = entry->verboseName().isEmpty()
                                  ? entry->description()
                                  : platform::localizedFormat(QStringLiteral("CTV:VERBOSE-CONCAT"), entry->description(),
                                                              entry->verboseName());
        group.append(ChartAddCurveItem::addCurveItemWithTitle(title, entry->type(), kind, sectionTitle));
    }
    // Sorting happens only within this group, so the sections keep their call order. The stable
    // sort keeps the preference order for titles that compare as equal in the current locale.
    std::stable_sort(group.begin(), group.end(), [](const ChartAddCurveItem& a, const ChartAddCurveItem& b) {
        return a.title.localeAwareCompare(b.title) < 0;
    });
    m_curveAddItems.append(group);
}

bool ChartViewManagementController::isChartTypeUsed(int chartType, int kind) const
{
    // Without a configuration nothing counts as used, so every available type is offered.
    if (!m_currentConfiguration || !m_currentConfiguration->chartConfiguration())
        return false;
    const auto& items = m_currentConfiguration->chartConfiguration()->items();
    return std::any_of(items.begin(), items.end(), [&](const ItemRef& item) {
        return item && item->chartType() == chartType && item->kind() == kind;
    });
}

void ChartViewManagementController::removeCurveAddItem(const ChartAddCurveItem& item)
{
    // removeAll drops every item that compares equal, not just the first.
    m_curveAddItems.removeAll(item);
}

// ---- adding, previewing and removing ------------------------------------------------------------

void ChartViewManagementController::addSeriesToChart(const ChartAddCurveItem& curve, QZChartArea* area)
{
    // Without a chart configuration nothing happens: no item is made and the chooser is not
    // trimmed.
    if (!m_currentConfiguration || !m_currentConfiguration->chartConfiguration())
        return;
    // The item goes into the configuration first; the series are then built from that item, as in
    // every other build.
    const ItemRef item = m_currentConfiguration->chartConfiguration()->addChartConfigurationItemForType(
        curve.type, curve.itemKind, PVDefaultDisplayTypeForChartType(curve.type, m_mode == ModeHistory));
    // Observed at once, so edits made later in the series' popover reach this manager.
    observeItem(item);
    // A null area, or the main area itself, triggers a full rebuild with the layout saved first.
    // This path returns before the curve is removed from the chooser list.
    if (!area || area == m_chartMainArea.get()) {
        // Whatever the area still shows is saved and rebuilt with the new curve.
        saveLayoutAndUpdateChart();
        return;
    }
    // For a sub-area only the new series is built. Passing null makes the setup method create the
    // series and add it.
    const SeriesRef series =
        m_mode == ModeActivities ? setupActivitySeries(nullptr, item) : setupHistorySeries(nullptr, item);
    if (series) {
        area->addAndSelectSeries(series);
        // Adding to the sub-area alone is not enough; the main area must then redo its layout for
        // that area.
        m_chartMainArea->updateLayoutForSeries(series, area);
    }
    removeCurveAddItem(curve);
}

void ChartViewManagementController::displaySeriesDirectlyInMainArea(std::shared_ptr<QZChartMainArea> area,
                                                                    int chartType, int kind)
{
    // The chooser's preview copy takes the area as it is, so the area's preferences are not
    // prepared again here.
    setChartMainAreaNotUpdatingPreferences(std::move(area));
    // Passing false picks the current configuration without setting up the whole chart; only the
    // single series below is built.
    updateCurrentConfigurationAndSetupChart(false);
    if (m_mode == ModeActivities)
        PVDataAvailabilityForActivities(m_currentActivities, &m_dataAvailability);
    // A free-standing item that is never added to the configuration, so a preview leaves the
    // document unchanged.
    const ItemRef item = TarvikDocumentChartConfigurationItem::itemWithChartType(
        chartType, kind, TarvikDocumentChartConfigurationItem::defaultChartValueTypeForChartType(chartType),
        PVDefaultDisplayTypeForChartType(chartType, m_mode == ModeHistory));
    if (m_chartMainArea) {
        if (m_mode == ModeActivities)
            setupBasicChartProperties();
        const SeriesRef series =
            m_mode == ModeActivities ? setupActivitySeries(nullptr, item) : setupHistorySeries(nullptr, item);
        if (series) {
            // The preview series gets no accessory button, so no popover can be opened from it.
            series->setDisplaysAccessoryButton(false);
            m_chartMainArea->arrangeSeries(false);
        }
    }
    // The area is let go once it is drawn, so this copy holds no reference to the preview view.
    m_chartMainArea.reset();
}

void ChartViewManagementController::removeSeriesFromChart(const SeriesRef& series)
{
    if (!series || !m_chartMainArea)
        return;
    // The item may be null; stopObservingItem is called with it anyway.
    const ItemRef item = itemRepresentedBySeries(*series);
    stopObservingItem(item);
    // The configuration loses the item only when the series represents one; the series leaves the
    // area in either case.
    if (item && m_currentConfiguration && m_currentConfiguration->chartConfiguration())
        m_currentConfiguration->chartConfiguration()->removeChartConfigurationItem(item);
    m_chartMainArea->removeSeries(series);
    // Rebuilt after removal, so the removed type is offered again in the chooser.
    buildCurveAddItems();
    if (m_chartMainArea->isEmpty())
        m_chartMainArea->preferences()->setShowEmptyChartAddCurveButton(!m_curveAddItems.isEmpty());
}

void ChartViewManagementController::chartViewMainAreaRequestsRemovalOfSeries(QZChartMainArea&, const SeriesRef& series)
{
    removeSeriesFromChart(series);
}

// ---- popovers -----------------------------------------------------------------------------------

namespace {
QString configurationPopoverNibName(int kind, bool history)
{
    // Swim and athlete items use the same view in both modes. An unknown kind returns an empty
    // name, and the caller then returns no popover.
    switch (kind) {
    case TarvikChartItemKindDefault:
        return history ? QStringLiteral("ChartConfigurationHistoryItemView")
                       : QStringLiteral("ChartConfigurationDefaultItemView");
    case TarvikChartItemKindDistribution:
        return history ? QStringLiteral("ChartConfigurationHistoryDistributionItemView")
                       : QStringLiteral("ChartConfigurationDistributionItemView");
    case TarvikChartItemKindBests:
        return history ? QStringLiteral("ChartConfigurationHistoryBestsItemView")
                       : QStringLiteral("ChartConfigurationBestsItemView");
    case TarvikChartItemKindSwim:
        return QStringLiteral("ChartConfigurationSwimItemView");
    case TarvikChartItemKindAthlete:
        return QStringLiteral("ChartConfigurationAthleteItemView");
    default:
        return {};
    }
}
} // namespace

std::unique_ptr<QZShapeWindowViewController>
ChartViewManagementController::chartViewMainAreaNeedsAccessoryWindowViewControllerForSeries(QZChartMainArea& mainArea,
                                                                                         const SeriesRef& series,
                                                                                         bool alternate)
{
    const ItemRef item = series ? itemRepresentedBySeries(*series) : nullptr;
    // There is no popover without a factory or a series that represents an item.
    if (!m_popoverFactory || !item)
        return nullptr;
    const int kind = item->kind();
    const bool history = m_mode == ModeHistory;
    const auto& zonesConfiguration = m_currentConfiguration ? m_currentConfiguration->zonesConfiguration() : nullptr;
    // In activity mode, an alternate click on a default or distribution series opens the zones
    // editor, but only when the configuration has zones for that chart type. In every other case
    // the code falls through to the item popover.
    if (!history && alternate && (kind == TarvikChartItemKindDefault || kind == TarvikChartItemKindDistribution) &&
        zonesConfiguration) {
        if (TarvikDocumentZones::Ref zones = zonesConfiguration->zonesForChartType(item->chartType())) {
            ChartZonesPopoverRequest request;
            request.nibName = QStringLiteral("ZonesChartConfigurationView");
            request.athlete = m_athlete.get();
            request.zones = std::move(zones);
            request.variableConfiguration = m_variableConfiguration;
            request.useNauticalUnits = allActivitiesUseNauticalUnits();
            return m_popoverFactory->makeZonesPopover(request);
        }
    }
    const QString nib = configurationPopoverNibName(kind, history);
    if (nib.isEmpty())
        return nullptr;
    ChartConfigurationItemPopoverRequest request;
    request.nibName = nib;
    request.series = series;
    request.item = item;
    request.chartPreferences = m_basePreferences;
    // History charts get no zones preferences in the item popover.
    request.zonesPreferences = history ? nullptr : zonesConfiguration;
    // The remove button is hidden in full-view mode, or when the area holds fewer than two series,
    // so its last series can't be removed from here.
    request.hideRemoveButton = mainArea.isInFullViewMode() || mainArea.allSeries().size() < 2;
    request.renameLineAverage = kind == TarvikChartItemKindDefault && !history;
    request.showGearChangeEventCheckBox = kind == TarvikChartItemKindDefault && !history && allActivitiesHaveGearChangeInfo();
    // Group-by controls are hidden whenever equipment is set, whatever equipmentMode says.
    request.groupByControlsHidden = m_equipment != nullptr;
    request.delegate = this;
    return m_popoverFactory->makeConfigurationItemPopover(request);
}

std::unique_ptr<QZShapeWindowViewController>
ChartViewManagementController::chartViewMainAreaNeedsAccessoryWindowViewControllerForToolButton(QZChartMainArea&,
                                                                                             QZChartArea& contextArea)
{
    if (!m_popoverFactory)
        return nullptr;
    ChartAddCurvePopoverRequest request;
    // The list is copied, so the popover keeps the items as they were when it opened.
    request.items = m_curveAddItems;
    // Previews are drawn with a copy that observes nothing and has no coordinators, so drawing a
    // preview leaves this chart and its observers untouched.
    request.previewController = initUsingSetupFrom(*this);
    request.delegate = this;
    request.contextArea = &contextArea;
    return m_popoverFactory->makeAddCurvePopover(request);
}
