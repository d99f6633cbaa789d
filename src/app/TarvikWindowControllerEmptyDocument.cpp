// An empty document's main window starts collapsed, with only the map and the status line,
// and opens out when its first activities arrive. The welcome panel that floats over the map
// meanwhile is made here once it exists; until then the sequence runs without it.
#include "src/app/TarvikWindowController.h"

#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"

#include "platform/core/MainQueue.h"

namespace {
constexpr double kRevealDuration = 0.55;
}

void TarvikWindowController::showContent(bool hasContent, bool mayShowOverlay)
{
    if (hasContent)
        removeEmptyDocumentController();
    else if (mayShowOverlay && !m_showingEmptyDocument)
        createEmptyDocumentController(false);
}

void TarvikWindowController::createEmptyDocumentController(bool)
{
    m_showingEmptyDocument = true;
    setToolbarItemsEnabled(false, false, false);
}

void TarvikWindowController::removeEmptyDocumentController()
{
    if (!m_showingEmptyDocument || m_isRemovingEmptyDocumentOverlayController)
        return;
    m_isRemovingEmptyDocumentOverlayController = true;
    m_showingEmptyDocument = false;
    m_emptyDocumentOverlayController.reset();
    makeWindowFeaturesVisible();
    setToolbarItemsEnabled(true, false, false);
}

void TarvikWindowController::makeWindowFeaturesVisible()
{
    applyWindowFeaturesSettings();
    QStringList areas;
    if (m_documentPreferences->showSidebar())
        areas << kSidebarArea;
    if (m_documentPreferences->showActivities())
        areas << kCollectionArea;
    setSyncManagerSuppressesUI(false);
    platform::WeakPtr<platform::ActionTarget> self(this);
    auto revealed = [this, self] {
        if (!self)
            return;
        const QList<ActivityRef> activities = currentActivityCollection();
        const ActivityRef first = activities.isEmpty() ? nullptr : activities.first();
        platform::MainQueue::async([this, self, first] {
            if (self)
                selectActivitiesAndMakeChartFeatureVisible(first);
        });
    };
    if (!m_multiSplitView || areas.isEmpty())
        revealed();
    else
        m_multiSplitView->revealAreasWithNames(areas, kRevealDuration, revealed);
}

void TarvikWindowController::selectActivitiesAndMakeChartFeatureVisible(const ActivityRef& activity)
{
    // With nothing in the list there is nothing to select and nothing to chart.
    if (!activity || !m_multiSplitView || !m_documentPreferences->showChart()) {
        if (activity)
            setCurrentActivitySelection({activity});
        m_isRemovingEmptyDocumentOverlayController = false;
        return;
    }
    setCurrentActivitySelection({activity});
    platform::WeakPtr<platform::ActionTarget> self(this);
    m_multiSplitView->revealAreasWithNames({kChartArea}, kRevealDuration, [this, self] {
        if (self)
            m_isRemovingEmptyDocumentOverlayController = false;
    });
}
