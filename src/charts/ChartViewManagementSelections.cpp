// Selections made in track indexes (by the selection coordinators) mapped onto chart points,
// their restoring after a rebuild, and distributions that follow the selection.
#include "src/charts/ChartViewManagementController.h"

#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "src/charts/TarvikChartSelectionCoordinator.h"
#include "src/charts/TarvikQuickMetricsController.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"

#include <algorithm>

namespace {
// Returns the index of the track's last sample, or -1 when the activity has no track. For example,
// a 100-sample track gives 99. With -1, every non-negative index counts as past the end, so the
// selection code rejects it.
qint64 selectionLastTrackIndex(const Activity& activity)
{
    const TrackRef track = activity.track();
    return track ? static_cast<qint64>(track->size()) - 1 : -1;
}

// Display controllers are looked up by top-level series. A selection in a sub-series is therefore
// handled by its parent's controller.
const QZChartSeries& topLevelSeriesOf(const QZChartSeries& series)
{
    return series.superSeries() ? *series.superSeries() : series;
}
} // namespace

// Visits each top-level series and then its direct sub-series, parent before children, one level
// deep only. Does nothing when there is no main area.
void ChartViewManagementController::forEachSeriesAndSubSeries(const std::function<void(const SeriesRef&)>& visit) const
{
    if (!m_chartMainArea)
        return;
    for (const SeriesRef& series : m_chartMainArea->allSeries()) {
        visit(series);
        for (const SeriesRef& sub : series->subSeries())
            visit(sub);
    }
}

// Maps a stretch of track samples onto chart points and hands it to the controller. Returns false
// on a null series or controller, a negative index, an index past the activity's last sample, or a
// stretch the series cannot map to one or two points.
bool ChartViewManagementController::addOrUpdateSelectionWithId(const QVariant& identifier, const SeriesRef& series,
                                                               QZChartSeriesDisplayController* controller,
                                                               qint64 fromIndex, qint64 toIndex)
{
    if (!series || !controller || fromIndex < 0 || toIndex < 0)
        return false;
    // Only series that represent an activity are checked against the track length; athlete series
    // skip this bound.
    if (const ActivityRef activity = activityRepresentedBySeries(*series)) {
        const qint64 last = selectionLastTrackIndex(*activity);
        if (fromIndex > last || toIndex > last)
            return false;
    }
    // The series answers with one index when both samples fall in the same point, or with two
    // indexes (start point, end point). Any other count is rejected below.
    const platform::IndexSet pointIndexes = series->pointIndexesForStartEndIndexes(platform::IndexSet{fromIndex, toIndex});
    qint64 first = 0;
    qint64 last = 0;
    if (pointIndexes.count() == 1) {
        first = last = pointIndexes.firstIndex();
    } else if (pointIndexes.count() == 2) {
        first = pointIndexes.firstIndex();
        last = pointIndexes.lastIndex();
    } else {
        return false;
    }
    // Guards pointAtIndex against indexes the series does not hold.
    if (first < 0 || last >= series->count())
        return false;
    // A stretch that only touches a multi-sample point at its edge does not take that point.
    const QZChartPoint* firstPoint = series->pointAtIndex(first).get();
    // Example: selecting samples 10..20 where the first point spans samples 5..10 makes min(...)
    // equal that point's endIndex, so the selection starts one point later. Single-sample points
    // (start == end) are kept. Because of the first < last test, at most one of the two trims runs
    // when only two points are involved, so at least one point always remains.
    if (first < last && std::min(fromIndex, toIndex) == firstPoint->endIndex() &&
        firstPoint->startIndex() < firstPoint->endIndex())
        ++first;
    const QZChartPoint* lastPoint = series->pointAtIndex(last).get();
    if (first < last && std::max(fromIndex, toIndex) == lastPoint->startIndex() &&
        lastPoint->startIndex() < lastPoint->endIndex())
        --last;
    // A backward stretch (toIndex < fromIndex) keeps its direction: the later point becomes the
    // start handed to the controller.
    const qint64 startPoint = toIndex < fromIndex ? last : first;
    const qint64 endPoint = toIndex < fromIndex ? first : last;
    controller->updateSelectionWithId(identifier, series, series->pointAtIndex(startPoint), series->pointAtIndex(endPoint));
    return true;
}

// Filters by item kind before mapping. Default and swim series must represent exactly the given
// activity. Distribution series accept selections only in ModeHistory. Athlete series always
// accept. Every other kind returns false.
bool ChartViewManagementController::addOrUpdateSelectionWithId(const QVariant& identifier, const SeriesRef& series,
                                                               qint64 fromIndex, qint64 toIndex, const Activity* activity)
{
    if (!series || !m_chartMainArea)
        return false;
    const ItemRef item = itemRepresentedBySeries(*series);
    if (!item)
        return false;
    switch (item->kind()) {
    case TarvikChartItemKindDefault:
    case TarvikChartItemKindSwim:
        if (!activity || activityRepresentedBySeries(*series).get() != activity)
            return false;
        break;
    case TarvikChartItemKindDistribution:
        if (m_mode != ModeHistory)
            return false;
        break;
    case TarvikChartItemKindAthlete:
        break;
    default:
        return false;
    }
    // The controller may be null; the overload below then returns false.
    QZChartSeriesDisplayController* controller = m_chartMainArea->controllerForSeries(&topLevelSeriesOf(*series));
    return addOrUpdateSelectionWithId(identifier, series, controller, fromIndex, toIndex);
}

// Mirrors one selection into every series and sub-series except the one it came from. Series that
// reject it are skipped silently.
void ChartViewManagementController::addOrUpdateSelectionWithIdInSeriesExcept(const QVariant& identifier,
                                                                             const QZChartSeries* exceptSeries,
                                                                             qint64 fromIndex, qint64 toIndex,
                                                                             const Activity* activity)
{
    forEachSeriesAndSubSeries([&](const SeriesRef& series) {
        if (series.get() != exceptSeries)
            addOrUpdateSelectionWithId(identifier, series, fromIndex, toIndex, activity);
    });
}

// Removes the selections only when the series represents the same activity object. A null activity
// therefore matches only series that carry no activity.
void ChartViewManagementController::removeSelectionWithIds(const QVariantList& identifiers, const SeriesRef& series,
                                                           const Activity* activity)
{
    if (!series || !m_chartMainArea || activityRepresentedBySeries(*series).get() != activity)
        return;
    if (QZChartSeriesDisplayController* controller = m_chartMainArea->controllerForSeries(&topLevelSeriesOf(*series)))
        controller->removeSelectionsWithIds(identifiers);
}

// Once the selections are gone, distributions that follow the selection are rebuilt over the whole
// track, 0 to last sample.
void ChartViewManagementController::removeSelectionWithIds(const QVariantList& identifiers, const Activity* activity)
{
    forEachSeriesAndSubSeries([&](const SeriesRef& series) { removeSelectionWithIds(identifiers, series, activity); });
    if (activity)
        updateDistributionSeriesForActivity(activity, 0, selectionLastTrackIndex(*activity));
}

// Unlike the activity variant, this one applies no kind or activity check; any series with a
// controller takes the selection.
bool ChartViewManagementController::addOrUpdateAthleteSelectionWithId(const QVariant& identifier,
                                                                      const SeriesRef& series, qint64 fromIndex,
                                                                      qint64 toIndex)
{
    if (!series || !m_chartMainArea)
        return false;
    QZChartSeriesDisplayController* controller = m_chartMainArea->controllerForSeries(&topLevelSeriesOf(*series));
    return addOrUpdateSelectionWithId(identifier, series, controller, fromIndex, toIndex);
}

void ChartViewManagementController::addOrUpdateAthleteSelectionWithIdInSeriesExcept(const QVariant& identifier,
                                                                                    const QZChartSeries* exceptSeries,
                                                                                    qint64 fromIndex, qint64 toIndex)
{
    forEachSeriesAndSubSeries([&](const SeriesRef& series) {
        if (series.get() != exceptSeries)
            addOrUpdateAthleteSelectionWithId(identifier, series, fromIndex, toIndex);
    });
}

void ChartViewManagementController::removeAthleteSelectionWithIds(const QVariantList& identifiers,
                                                                  const SeriesRef& series)
{
    if (!series || !m_chartMainArea)
        return;
    if (QZChartSeriesDisplayController* controller = m_chartMainArea->controllerForSeries(&topLevelSeriesOf(*series)))
        controller->removeSelectionsWithIds(identifiers);
}

void ChartViewManagementController::removeAthleteSelectionWithIds(const QVariantList& identifiers)
{
    forEachSeriesAndSubSeries([&](const SeriesRef& series) { removeAthleteSelectionWithIds(identifiers, series); });
}

// Clears every selection on each top-level controller, whatever its identifier. Sub-series need no
// visit because they share their parent's controller.
void ChartViewManagementController::removeAllAthleteSelections()
{
    if (!m_chartMainArea)
        return;
    for (const SeriesRef& series : m_chartMainArea->allSeries())
        if (QZChartSeriesDisplayController* controller = m_chartMainArea->controllerForSeries(series.get()))
            controller->removeAllSelections();
}

// Re-adds each stored selection by the sample boundaries it reports. Selections with a NotFound
// boundary are dropped. The lock and unlock calls bracket the whole loop.
void ChartViewManagementController::restoreSelections(const QZChartSeriesSelections& selections,
                                                      const SeriesRef& series, QZChartSeriesDisplayController* controller)
{
    // Restored selections are already on the map: the lock keeps them from being mirrored again.
    if (m_activitySelectionCoordinator)
        m_activitySelectionCoordinator->lockSelections();
    for (const auto& selection : selections) {
        if (!selection)
            continue;
        qint64 from = platform::IndexSet::NotFound;
        qint64 to = platform::IndexSet::NotFound;
        selection->selectionIndexBoundary(from, to);
        if (from == platform::IndexSet::NotFound || to == platform::IndexSet::NotFound)
            continue;
        // A selection that remembers its own series, for example a sub-series, goes back there;
        // otherwise it goes to the given series.
        const SeriesRef target = selection->series() ? selection->series() : series;
        addOrUpdateSelectionWithId(selection->identifier(), target, controller, from, to);
    }
    if (m_activitySelectionCoordinator)
        m_activitySelectionCoordinator->unlockSelections();
}

// ---- distributions that follow the selection --------------------------------------------------

void ChartViewManagementController::updateDistributionSeriesForActivity(const Activity* activity, qint64 fromIndex,
                                                                        qint64 toIndex)
{
    // Distributions follow the selection only in ModeActivities.
    if (m_mode != ModeActivities || !activity || !m_chartMainArea)
        return;
    // Example: 50..20 becomes 20..50.
    if (toIndex < fromIndex)
        std::swap(fromIndex, toIndex);
    // One sample counts nothing: take the next one with it.
    if (fromIndex == toIndex && toIndex < selectionLastTrackIndex(*activity))
        ++toIndex;
    for (const SeriesRef& series : m_chartMainArea->allSeries()) {
        const ItemRef item = itemRepresentedBySeries(*series);
        // Only distribution items that ask to follow the selection are rebuilt.
        if (!item || item->kind() != TarvikChartItemKindDistribution || !item->syncWithSelection())
            continue;
        // Under a parent series, only the sub-series whose activity is this same object is
        // rebuilt. The others keep their points.
        if (series->hasSubSeries()) {
            for (const SeriesRef& sub : series->subSeries()) {
                const ActivityRef subActivity = activityRepresentedBySeries(*sub);
                if (subActivity.get() == activity)
                    updateDistributionSeries(sub, item, subActivity, fromIndex, toIndex);
            }
        } else if (const ActivityRef own = activityRepresentedBySeries(*series); own.get() == activity) {
            updateDistributionSeries(series, item, own, fromIndex, toIndex);
        }
    }
}

// Rebuilds one distribution series for a sample range. Selections on the top-level controller are
// cleared first because they hold points that removeAllPoints discards next. The item's top-level
// series is then laid out again, since the new points can change its extent.
void ChartViewManagementController::updateDistributionSeries(const SeriesRef& series, const ItemRef& item,
                                                             const ActivityRef& activity, qint64 fromIndex,
                                                             qint64 toIndex)
{
    if (!series || !item || !activity || !m_chartMainArea)
        return;
    const QZChartSeries& top = topLevelSeriesOf(*series);
    if (QZChartSeriesDisplayController* controller = m_chartMainArea->controllerForSeries(&top))
        controller->removeAllSelections();
    series->removeAllPoints();
    addOrUpdateDistributionSeries(*series, item, activity, fromIndex, toIndex);
    if (const SeriesRef topRef = seriesForConfigurationItem(item))
        m_chartMainArea->updateLayoutForSeries(topRef, nullptr);
}

// Returns the item's distribution back to the full track of each activity. Sub-series without an
// activity are left untouched.
void ChartViewManagementController::resetDistributionSeriesForConfigurationItem(const ItemRef& item)
{
    const SeriesRef series = seriesForConfigurationItem(item);
    if (!series || item->kind() != TarvikChartItemKindDistribution)
        return;
    if (QZChartSeriesDisplayController* controller = m_chartMainArea->controllerForSeries(series.get()))
        controller->removeAllSelections();
    const auto reset = [&](const SeriesRef& target) {
        if (const ActivityRef activity = activityRepresentedBySeries(*target)) {
            target->removeAllPoints();
            addOrUpdateDistributionSeries(*target, item, activity, 0, selectionLastTrackIndex(*activity));
        }
    };
    if (series->hasSubSeries())
        for (const SeriesRef& sub : series->subSeries())
            reset(sub);
    else
        reset(series);
    m_chartMainArea->updateLayoutForSeries(series, nullptr);
}

// Returns empty metrics for a null activity. Otherwise it computes the metrics for the sample
// range, with pace instead of speed when the activity type says so. An activity without a type id
// is looked up with an empty string.
QZMarkerMetrics ChartViewManagementController::quickMetricsForActivity(const ActivityRef& activity, qint64 fromIndex,
                                                                      qint64 toIndex) const
{
    if (!activity)
        return {};
    TarvikQuickMetricsController metrics(m_athlete);
    metrics.setActivity(activity);
    // The distance-basis chart already measured this track's steps; long stretches then need no
    // geodesic distances.
    if (const auto kept = m_stepDistances.tableForTrack(activity->track()))
        metrics.setTrackStepDistances(kept);
    const bool usePace = m_activityTypes && m_activityTypes->usesPaceForActivityType(activity->activityTypeId().value_or(QString()));
    return metrics.quickMetricsFromIndex(fromIndex, toIndex, usePace);
}
