/*
 * Keeps the selected stretches of an activity's track in step between its chart series and its map
 * track. A chart selection's track range is read according to its series item's kind. That range
 * is then pushed to the map and to the activity's other series under a shared identifier object,
 * which the chart selection is given the first time it is mirrored. Map selections go the other
 * way: their start and end coordinates are turned back into track point indexes and pushed to
 * every series of the activity. The delegate callbacks run these mirrors only when neither
 * direction flag nor the base lock holds them back. Each flag is set by a scoped rollback around
 * its mirror, so changes made on the far side are not echoed back.
 */
#include "src/charts/TarvikActivitySelectionCoordinator.h"

#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "framework/map/QZMapTrackController.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/charts/TrackViewManagementController.h"
#include "src/core/model/Activity.h"

#include <QScopedValueRollback>

#include <limits>

namespace {

// Chart points and map coordinates without a track index carry -1 or the largest index.
bool isActivityTrackIndex(qint64 index)
{
    // Zero is a valid index, and every negative value fails, not only -1.
    return index >= 0 && index != std::numeric_limits<qint64>::max();
}

// The identifiers that name a stretch on both sides; a chart selection that only answers its own
// address was never mirrored and names nothing.
bool holdsSharedIdentifier(const QVariant& identifier)
{
    // Both tests are needed: a QVariant of any other type fails the type test, and a stored but
    // empty shared_ptr fails the null test.
    return identifier.metaType() == QMetaType::fromType<std::shared_ptr<void>>() &&
           identifier.value<std::shared_ptr<void>>() != nullptr;
}

} // namespace

std::shared_ptr<void> TarvikActivitySelectionCoordinator::sharedIdentifierOfChartSelection(QZChartSeriesSelection& selection)
{
    const QVariant identifier = selection.identifier();
    // An already mirrored selection keeps its identifier, so every later update of it hands the
    // map the same object.
    if (holdsSharedIdentifier(identifier))
        return identifier.value<std::shared_ptr<void>>();
    // The map compares identifiers by address and the chart by value: a fresh object serves both.
    std::shared_ptr<void> shared = std::make_shared<char>(0);
    // The identifier is stored on the selection before returning, so the chart's later update and
    // remove calls carry it and holdsSharedIdentifier accepts it.
    selection.setIdentifier(QVariant::fromValue(shared));
    return shared;
}

QVariant TarvikActivitySelectionCoordinator::chartIdentifierOfTrackSelection(const QZMapTrackSelection& selection)
{
    // Wraps the map's shared_ptr in a QVariant of the same type that
    // sharedIdentifierOfChartSelection stores, so a map selection and the chart selection
    // mirroring it compare equal on the chart side.
    return QVariant::fromValue(selection.identifier());
}

bool TarvikActivitySelectionCoordinator::trackRangeOfChartSelection(const QZChartSeries& series,
                                                                    const QZChartSeriesSelection& selection,
                                                                    qint64& fromIndex, qint64& toIndex) const
{
    // Reset up front so that each early false return leaves -1 and -1 behind.
    fromIndex = -1;
    toIndex = -1;
    const auto item = ChartViewManagementController::itemRepresentedBySeries(series);
    if (!item)
        return false;
    qint64 from = -1;
    qint64 to = -1;
    switch (item->kind()) {
    case TarvikChartItemKindDistribution:
        // A distribution series has a range only while a chart manager exists and is in history
        // mode; otherwise it never reaches the map.
        if (!m_chartController || m_chartController->mode() != ChartViewManagementController::ModeHistory)
            return false;
        selection.selectionIndexBoundary(from, to);
        break;
    case TarvikChartItemKindDefault:
    case TarvikChartItemKindSwim:
        selection.selectionIndexBoundary(from, to);
        break;
    case TarvikChartItemKindBests:
        // Bests selections take both ends from their start point; with no start point, from and to
        // stay -1 and the check below returns false.
        if (const auto& start = selection.startPoint()) {
            from = start->startIndex();
            to = start->endIndex();
        }
        break;
    default:
        // Any other item kind has no track range.
        return false;
    }
    // Both ends must be real track indexes; for example, from 10 with to at the largest qint64
    // fails, and the outputs stay -1 and -1.
    if (!isActivityTrackIndex(from) || !isActivityTrackIndex(to))
        return false;
    fromIndex = from;
    toIndex = to;
    return true;
}

// ---- chart to map ------------------------------------------------------------------------------

void TarvikActivitySelectionCoordinator::addOrUpdateTrackSelectionForSeries(QZChartSeries& series,
                                                                            const SelectionRef& selection)
{
    // A null selection is dropped before anything else, so the delegate is not told either.
    if (!selection)
        return;
    // Set for the whole call and restored on return, so the map and chart callbacks triggered
    // below see m_chartToTrack and do not mirror back.
    const QScopedValueRollback mirroring(m_chartToTrack, true);
    // For as long as this lock lives, the companion coordinator ignores the changes made below.
    const CompanionSelectionLock companionLock(companionCoordinator());
    const ActivityRef activity = ChartViewManagementController::activityRepresentedBySeries(series);
    qint64 from = -1;
    qint64 to = -1;
    // Without a track range neither side is touched, but the delegate below is still told, with -1
    // and -1.
    if (trackRangeOfChartSelection(series, *selection, from, to)) {
        const std::shared_ptr<void> identifier = sharedIdentifierOfChartSelection(*selection);
        if (m_trackController)
            m_trackController->addOrUpdateSelectionWithId(identifier, from, to, activity.get());
        if (m_chartController) {
            // The originating series is excluded because it already holds the selection; the
            // identifier is read again here because sharedIdentifierOfChartSelection may just have
            // set it.
            m_chartController->addOrUpdateSelectionWithIdInSeriesExcept(selection->identifier(), &series, from, to,
                                                                        activity.get());
            // The activity's distribution series are also given the same range.
            m_chartController->updateDistributionSeriesForActivity(activity.get(), from, to);
        }
    }
    // Reached for every non-null selection, mirrored or not.
    if (m_delegate)
        m_delegate->activitySelectionCoordinatorDidChangeSelection(*this, selection, activity, from, to);
}

void TarvikActivitySelectionCoordinator::removeTrackSelectionForSelections(const QZChartSeriesSelections& selections)
{
    const QScopedValueRollback mirroring(m_chartToTrack, true);
    const CompanionSelectionLock companionLock(companionCoordinator());
    QVariantList chartIdentifiers;
    std::vector<std::shared_ptr<void>> trackIdentifiers;
    // The first pass collects only mirrored selections, each identifier in both its chart and its
    // map form.
    for (const SelectionRef& selection : selections) {
        if (!selection)
            continue;
        const QVariant identifier = selection->identifier();
        if (!holdsSharedIdentifier(identifier))
            continue;
        chartIdentifiers.push_back(identifier);
        trackIdentifiers.push_back(identifier.value<std::shared_ptr<void>>());
    }
    // If no selection was ever mirrored, nothing is removed on either side.
    if (trackIdentifiers.empty())
        return;
    // The second pass removes the whole identifier list once for each selection that has a series,
    // under that series' activity. When several selections share an activity, the same removal
    // runs again for it.
    for (const SelectionRef& selection : selections) {
        if (!selection || !selection->series())
            continue;
        const ActivityRef activity = ChartViewManagementController::activityRepresentedBySeries(*selection->series());
        if (m_trackController)
            m_trackController->removeSelectionsWithIds(trackIdentifiers, activity.get());
        if (m_chartController)
            m_chartController->removeSelectionWithIds(chartIdentifiers, activity.get());
    }
}

// ---- map to chart ------------------------------------------------------------------------------

TarvikActivitySelectionCoordinator::ActivityRef TarvikActivitySelectionCoordinator::activityOfTrackController(
    const QZMapTrackController& controller) const
{
    if (!m_trackController)
        return nullptr;
    // The track manager looks up what it keeps for this map track controller; a missing manager or
    // missing info gives null.
    const auto info = m_trackController->infoForTrackController(&controller);
    return info ? info->activity : nullptr;
}

void TarvikActivitySelectionCoordinator::addOrUpdateChartSelectionForTrackController(
    QZMapTrackController& controller, const QZMapTrackSelectionRef& selection)
{
    if (!selection || !m_chartController)
        return;
    // Sets m_trackToChart, which chartCallbacksHeldBack checks, so the chart callbacks caused
    // below do not start a chart-to-map mirror.
    const QScopedValueRollback mirroring(m_trackToChart, true);
    // The map selection holds coordinate indexes; each coordinate's represented object gives the
    // activity's track point index.
    const Ref<QZMapCoordinate> start = controller.coordinateAtIndex(selection->startIndex());
    const Ref<QZMapCoordinate> end = controller.coordinateAtIndex(selection->endIndex());
    if (!start || !end)
        return;
    const qint64 from = TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(*start);
    const qint64 to = TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(*end);
    const ActivityRef activity = activityOfTrackController(controller);
    // An unknown activity or an end without a track index drops the mirror; for example, an end
    // coordinate giving -1 leaves the charts unchanged.
    if (!activity || !isActivityTrackIndex(from) || !isActivityTrackIndex(to))
        return;
    // Passing nullptr excludes no series, so every series of the activity gets the selection under
    // the map selection's identifier.
    m_chartController->addOrUpdateSelectionWithIdInSeriesExcept(chartIdentifierOfTrackSelection(*selection), nullptr,
                                                                from, to, activity.get());
    m_chartController->updateDistributionSeriesForActivity(activity.get(), from, to);
}

void TarvikActivitySelectionCoordinator::removeChartSelectionsForTrackController(
    QZMapTrackController& controller, const std::vector<QZMapTrackSelectionRef>& selections)
{
    if (!m_chartController)
        return;
    const QScopedValueRollback mirroring(m_trackToChart, true);
    QVariantList identifiers;
    // Null entries are skipped; every other map selection's identifier is sent in the chart's
    // QVariant form.
    for (const QZMapTrackSelectionRef& selection : selections)
        if (selection)
            identifiers.push_back(chartIdentifierOfTrackSelection(*selection));
    const ActivityRef activity = activityOfTrackController(controller);
    // Nothing is removed when no identifier was collected or the map track's activity is unknown.
    if (!identifiers.isEmpty() && activity)
        m_chartController->removeSelectionWithIds(identifiers, activity.get());
}

// ---- chart series delegate ---------------------------------------------------------------------

void TarvikActivitySelectionCoordinator::chartSeriesDidAddSelection(QZChartSeries& series, const SelectionRef& selection,
                                                                    const QZChartSeriesSelections&)
{
    // Held back while either mirror runs or the base lock is on, so a chart change that this
    // coordinator made itself does not start another mirror.
    if (!chartCallbacksHeldBack())
        addOrUpdateTrackSelectionForSeries(series, selection);
}

void TarvikActivitySelectionCoordinator::chartSeriesDidUpdateSelection(QZChartSeries& series,
                                                                       const SelectionRef& selection,
                                                                       const QZChartSeriesSelections&)
{
    if (!chartCallbacksHeldBack())
        addOrUpdateTrackSelectionForSeries(series, selection);
}

void TarvikActivitySelectionCoordinator::chartSeriesWillRemoveAllSelections(const QZChartSeriesSelections& selections)
{
    // Runs before the series drops its selections, while their identifiers can still be read.
    if (!chartCallbacksHeldBack())
        removeTrackSelectionForSelections(selections);
}

QVariant TarvikActivitySelectionCoordinator::chartSeriesNeedsMetricsForSelection(QZChartSeries& series,
                                                                                 const SelectionRef& selection)
{
    if (!selection || !m_chartController)
        return {};
    const auto item = ChartViewManagementController::itemRepresentedBySeries(series);
    // Distributions have no stretch of their own to measure, even where they reach the map.
    if (!item || item->kind() == TarvikChartItemKindDistribution)
        return {};
    qint64 from = -1;
    qint64 to = -1;
    // Uses the same range rules as the map mirror; for example, a bests selection without a start
    // point gets no metrics.
    if (!trackRangeOfChartSelection(series, *selection, from, to))
        return {};
    // The chart manager measures the stretch from..to of the series' activity, and the result is
    // wrapped for the chart.
    return QVariant::fromValue(
        m_chartController->quickMetricsForActivity(ChartViewManagementController::activityRepresentedBySeries(series),
                                                   from, to));
}

// ---- map track delegate ------------------------------------------------------------------------

void TarvikActivitySelectionCoordinator::trackControllerWillRemoveSelection(QZMapTrackController& controller,
                                                                            const QZMapTrackSelectionRef& selection)
{
    // The map callbacks are held back only by a running chart-to-map mirror or by the lock, not by
    // m_trackToChart.
    if (!trackCallbacksHeldBack())
        removeChartSelectionsForTrackController(controller, {selection});
}

void TarvikActivitySelectionCoordinator::trackControllerWillRemoveSelections(
    QZMapTrackController& controller, const std::vector<QZMapTrackSelectionRef>& selections)
{
    if (!trackCallbacksHeldBack())
        removeChartSelectionsForTrackController(controller, selections);
}

void TarvikActivitySelectionCoordinator::trackControllerDidAddSelection(QZMapTrackController& controller,
                                                                        const QZMapTrackSelectionRef& selection)
{
    // Additions and updates take the same path, which adds the chart selection or updates it.
    if (!trackCallbacksHeldBack())
        addOrUpdateChartSelectionForTrackController(controller, selection);
}

void TarvikActivitySelectionCoordinator::trackControllerDidUpdateSelection(QZMapTrackController& controller,
                                                                           const QZMapTrackSelectionRef& selection)
{
    if (!trackCallbacksHeldBack())
        addOrUpdateChartSelectionForTrackController(controller, selection);
}
