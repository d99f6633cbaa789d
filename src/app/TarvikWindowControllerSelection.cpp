// The selection and window-feature side of the main window, as far as the displays and the
// status line need it; the chart, map, places and focus mode build on it.
#include "src/app/TarvikWindowController.h"

#include "src/charts/ChartViewController.h"
#include "src/charts/TrackViewController.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/views/ActivityCollectionBaseViewController.h"

#include "framework/common/AppPreferences.h"
#include "platform/ui/SegmentedControl.h"

namespace {

QList<TarvikWindowController::ActivityRef> activitiesOf(const QList<platform::ObjectRef>& objects)
{
    QList<TarvikWindowController::ActivityRef> activities;
    for (const platform::ObjectRef& object : objects)
        if (auto activity = std::dynamic_pointer_cast<Activity>(object))
            activities << activity;
    return activities;
}

} // namespace

void TarvikWindowController::activityGroupSelectionChanged(const platform::ActionArgument&)
{
    updateActivityFilterPredicates();
}

void TarvikWindowController::updateActivityFilterPredicates()
{
    const platform::PredicateRef predicate = filterPredicate();
    if (m_currentActivityDisplayController)
        m_currentActivityDisplayController->setFilterPredicate(predicate);
    updateStatusAnimated(true, predicate);
}

void TarvikWindowController::activitySelectionChanged(const platform::ActionArgument&)
{
    const QList<ActivityRef> selection = currentActivitySelection();
    Selection ordered;
    for (const ActivityRef& activity : selection)
        ordered.push_back(activity);
    const bool changed = didSelectionChangeWithNewSelection(ordered);
    updateSelectionOrderWithNewSelection(ordered);
    if (selection.size() == 1 && m_documentPreferences) {
        if (const std::optional<QString> documentId = m_documentPreferences->documentID())
            m_appPreferences->setLastSelectedActivityId(selection.first()->uniqueId(), *documentId);
    }
    if (changed && (m_chartViewController || m_trackViewController)) {
        const QList<ActivityRef> shown = activitiesForChartAndTrack();
        for (const ActivityRef& activity : shown)
            activity->makeTrackAvailableImmediately();
        if (m_chartViewController)
            m_chartViewController->showActivities(shown);
        // Segment matches join the map with the selection updates of the main window.
        if (m_trackViewController)
            m_trackViewController->showActivities(shown, {});
    }
    updateStatusAnimated(true);
}

QList<TarvikWindowController::ActivityRef> TarvikWindowController::activitiesForChartAndTrack() const
{
    const qint64 limit = std::max<qint64>(1, m_appPreferences->maximumNumberOfActivitiesInChartAndTrack());
    QList<ActivityRef> activities;
    for (const SelectionObject& object : selectionOrder()) {
        if (activities.size() >= limit)
            break;
        if (auto activity = std::dynamic_pointer_cast<Activity>(object))
            activities << activity;
    }
    return activities;
}

TarvikWindowController::ActivityRef TarvikWindowController::currentActivity() const
{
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
    if (!m_currentActivityDisplayController)
        return;
    QList<platform::ObjectRef> objects;
    for (const ActivityRef& activity : activities)
        objects << activity;
    m_currentActivityDisplayController->setCurrentSelection(objects);
}

QList<TarvikWindowController::ActivityRef> TarvikWindowController::currentActivityCollection() const
{
    return m_currentActivityDisplayController
               ? activitiesOf(m_currentActivityDisplayController->currentObjectCollection())
               : QList<ActivityRef>();
}

void TarvikWindowController::applyWindowFeaturesSettings()
{
    if (!m_windowFeaturesSegment || !m_documentPreferences)
        return;
    const TarvikDocumentPreferences& preferences = *m_documentPreferences;
    m_windowFeaturesSegment->setSelected(preferences.showSidebar(), 0);
    m_windowFeaturesSegment->setSelected(preferences.showActivities(), 1);
    m_windowFeaturesSegment->setSelected(preferences.showTrack(), 2);
    m_windowFeaturesSegment->setSelected(preferences.showChart(), 3);
    m_windowFeaturesSegment->setSelected(m_activityFocusMode, 4);
}

void TarvikWindowController::updateVisibiltyForWindowFeature(int feature)
{
    applyWindowFeaturesSettings();
    // A window waiting for its first activities keeps its areas until they arrive.
    if (!m_multiSplitView || !m_documentPreferences || m_showingEmptyDocument || m_isRemovingEmptyDocumentOverlayController)
        return;
    const TarvikDocumentPreferences& preferences = *m_documentPreferences;
    const QString areas[] = {kSidebarArea, kCollectionArea, kTrackArea, kChartArea};
    const bool shown[] = {preferences.showSidebar(), preferences.showActivities(), preferences.showTrack(),
                          preferences.showChart()};
    if (feature < 0 || feature > 3)
        return;
    const QString& area = areas[feature];
    if (shown[feature] && m_multiSplitView->isAreaHidden(area))
        m_multiSplitView->revealAreasWithNames({area}, -1);
    else if (!shown[feature] && !m_multiSplitView->isAreaHidden(area))
        m_multiSplitView->hideAreasWithNames({area}, -1);
}
