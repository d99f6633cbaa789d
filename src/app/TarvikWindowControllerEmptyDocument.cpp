// An empty document's main window starts collapsed, with only the map and the status line and
// the welcome panel floating over the map, and opens out when its first activities arrive.
#include "src/app/TarvikWindowController.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikEmptyDocumentOverlayController.h"
#include "src/charts/TrackViewController.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"

#include "platform/core/MainQueue.h"

namespace {
// Duration passed to each reveal of areas in the opening sequence below.
constexpr double kRevealDuration = 0.55;
}

void TarvikWindowController::showContent(bool hasContent, bool mayShowOverlay)
{
    // Content always removes the welcome overlay. No content shows it only when the caller allows
    // it and it is not already showing.
    if (hasContent)
        removeEmptyDocumentController();
    else if (mayShowOverlay && !m_showingEmptyDocument)
        createEmptyDocumentController(false);
}

void TarvikWindowController::createEmptyDocumentController(bool)
{
    // The flag is set even when there is no split view superview to hold the panel.
    // updateVisibiltyForWindowFeature then still keeps areas unchanged until content arrives.
    m_showingEmptyDocument = true;
    if (m_multiSplitView && m_multiSplitView->superview()) {
        m_emptyDocumentOverlayController = std::make_shared<TarvikEmptyDocumentOverlayController>(m_tarvikData, tarvikDocument());
        m_emptyDocumentOverlayController->showInContainer(m_multiSplitView->superview(), m_multiSplitView);
    }
    // Map controls stay hidden until selectActivitiesAndMakeChartFeatureVisible shows them again
    // at the end of the opening sequence.
    if (m_trackViewController)
        m_trackViewController->setMapControlsHidden(true, false);
    setToolbarItemsEnabled(false, false, false);
}

void TarvikWindowController::removeEmptyDocumentController()
{
    // Guards against a second run: the removing flag stays set through the whole reveal and is
    // cleared only by the finish step in selectActivitiesAndMakeChartFeatureVisible.
    if (!m_showingEmptyDocument || m_isRemovingEmptyDocumentOverlayController)
        return;
    m_isRemovingEmptyDocumentOverlayController = true;
    m_showingEmptyDocument = false;
    // The weak pointer lets each deferred step return quietly if the controller has been destroyed
    // meanwhile.
    platform::WeakPtr<platform::ActionTarget> self(this);
    auto removed = [this, self] {
        if (!self)
            return;
        // Released on the next turn: the panel is still running the completion that got here.
        platform::MainQueue::async([panel = std::move(m_emptyDocumentOverlayController)] {});
        m_emptyDocumentOverlayController.reset();
        makeWindowFeaturesVisible();
        setToolbarItemsEnabled(true, false, false);
    };
    // Without a panel or split view, the removal step runs at once. Returning the call of a void
    // lambda simply ends the method after it.
    if (!m_emptyDocumentOverlayController || !m_multiSplitView)
        return removed();
    m_emptyDocumentOverlayController->hideProgressAnimation();
    // The same removal step runs as the completion once the panel has left the container.
    m_emptyDocumentOverlayController->removeFromContainerWithOverlay(m_multiSplitView, removed);
}

void TarvikWindowController::makeWindowFeaturesVisible()
{
    // Segments are brought in line with the preferences before any area is revealed.
    applyWindowFeaturesSettings();
    QStringList areas;
    // Only the sidebar and list are revealed here, as their preferences ask. The chart follows
    // after the selection, and the map is not in this list.
    if (m_documentPreferences->showSidebar())
        areas << kSidebarArea;
    if (m_documentPreferences->showActivities())
        areas << kCollectionArea;
    // Turns off the sync manager's UI suppression as part of opening the window.
    setSyncManagerSuppressesUI(false);
    platform::WeakPtr<platform::ActionTarget> self(this);
    auto revealed = [this, self] {
        if (!self)
            return;
        const QList<ActivityRef> activities = currentActivityCollection();
        // Zooms to the first activity of the current collection. An empty collection gives null,
        // and the map is left as it is.
        const ActivityRef first = activities.isEmpty() ? nullptr : activities.first();
        if (m_trackViewController && first)
            m_trackViewController->zoomToActivity(first);
        // Selection and chart reveal wait for the next turn of the main queue.
        platform::MainQueue::async([this, self, first] {
            if (self)
                selectActivitiesAndMakeChartFeatureVisible(first);
        });
    };
    // With nothing to reveal, the next step runs at once instead of waiting for an animation.
    if (!m_multiSplitView || areas.isEmpty())
        revealed();
    else
        m_multiSplitView->revealAreasWithNames(areas, kRevealDuration, revealed);
}

void TarvikWindowController::selectActivitiesAndMakeChartFeatureVisible(const ActivityRef& activity)
{
    // The map's controls come back however the reveal ends, also with nothing to select.
    auto finish = [this, activity] {
        if (m_trackViewController) {
            if (activity)
                m_trackViewController->zoomToActivity(activity);
            m_trackViewController->setMapControlsHidden(false, true);
        }
        // Clearing the flag ends the opening sequence, so areas follow their preferences again and
        // removeEmptyDocumentController may run anew.
        m_isRemovingEmptyDocumentOverlayController = false;
    };
    // With nothing in the list there is nothing to select and nothing to chart.
    if (!activity || !m_multiSplitView || !m_documentPreferences->showChart()) {
        if (activity)
            setCurrentActivitySelection({activity});
        return finish();
    }
    // The selection is set before the chart area slides in, so the chart has content when it
    // appears.
    setCurrentActivitySelection({activity});
    platform::WeakPtr<platform::ActionTarget> self(this);
    // If the controller is destroyed during the reveal, the finish step is skipped.
    m_multiSplitView->revealAreasWithNames({kChartArea}, kRevealDuration, [self, finish] {
        if (self)
            finish();
    });
}
