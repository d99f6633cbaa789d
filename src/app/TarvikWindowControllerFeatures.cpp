// The main window's four areas (sidebar, list, map, chart) following their preferences, the
// window-features segment with the focus mode, the places button and the document features.
#include "src/app/TarvikWindowController.h"

#include "src/core/library/TarvikDocumentPreferences.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Beep.h"
#include "platform/ui/Document.h"
#include "platform/ui/SegmentedControl.h"

namespace {

// Single areas slide in and out over this; the focus mode's transitions take longer.
constexpr double kFeatureAreaDuration = 0.25;
// Durations passed to the split view for single areas and for focus mode.
constexpr double kFocusModeDuration = 1.0;
// The map and chart are filled first and revealed a moment later.
constexpr double kFeatureRevealDelay = 0.1;
// The segments of the window-features control.
enum WindowFeatureSegment { SidebarSegment = 0, ActivitiesSegment, TrackSegment, ChartSegment, FocusModeSegment };

} // namespace

void TarvikWindowController::addWindowFeatureActions(platform::ActionTableBuilder<TarvikWindowController>& builder)
{
    builder.action(QStringLiteral("toggleWindowFeatures:"), &TarvikWindowController::toggleWindowFeatures)
        .action(QStringLiteral("toggleWindowFeatureSidebar:"), &TarvikWindowController::toggleWindowFeatureSidebar)
        .action(QStringLiteral("toggleWindowFeatureActivities:"), &TarvikWindowController::toggleWindowFeatureActivities)
        .action(QStringLiteral("toggleWindowFeatureTrack:"), &TarvikWindowController::toggleWindowFeatureTrack)
        .action(QStringLiteral("toggleWindowFeatureChart:"), &TarvikWindowController::toggleWindowFeatureChart)
        .action(QStringLiteral("toggleFocusMode:"), &TarvikWindowController::toggleFocusMode)
        .action(QStringLiteral("showPlaces:"), &TarvikWindowController::showPlaces)
        .action(QStringLiteral("showPlacesClicked:"), &TarvikWindowController::showPlacesClicked)
        .action(QStringLiteral("showDocumentFeatures:"), &TarvikWindowController::showDocumentFeatures);
}

// ---- segments -------------------------------------------------------------------------------

void TarvikWindowController::applyWindowFeaturesSettings()
{
    // The four area segments mirror their preferences. The focus segment mirrors the controller's
    // own focus state, which is not stored in the preferences.
    if (!m_windowFeaturesSegment || !m_documentPreferences)
        return;
    const TarvikDocumentPreferences& preferences = *m_documentPreferences;
    m_windowFeaturesSegment->setSelected(preferences.showSidebar(), SidebarSegment);
    m_windowFeaturesSegment->setSelected(preferences.showActivities(), ActivitiesSegment);
    m_windowFeaturesSegment->setSelected(preferences.showTrack(), TrackSegment);
    m_windowFeaturesSegment->setSelected(preferences.showChart(), ChartSegment);
    m_windowFeaturesSegment->setSelected(m_activityFocusMode, FocusModeSegment);
    reflectWindowFeaturesAvailability();
}

void TarvikWindowController::reflectWindowFeaturesAvailability()
{
    if (!m_documentPreferences)
        return;
    const TarvikDocumentPreferences& preferences = *m_documentPreferences;
    const bool editing = preferences.editingTrackData();
    const bool focus = m_activityFocusMode;
    // List and map are never both off: each one's segment is enabled only while the other is shown.
    if (m_windowFeaturesSegment) {
        // While track data is being edited or focus mode is on, the area segments are disabled.
        m_windowFeaturesSegment->setEnabled(!focus && !editing, SidebarSegment);
        m_windowFeaturesSegment->setEnabled(preferences.showTrack() && !editing && !focus, ActivitiesSegment);
        m_windowFeaturesSegment->setEnabled(preferences.showActivities() && !editing && !focus, TrackSegment);
        // The focus segment stays enabled while in focus mode, so focus mode can always be left.
        // Entering needs canEnterFocusMode, no editing, and the list or sidebar shown.
        m_windowFeaturesSegment->setEnabled(
            focus || (canEnterFocusMode() && !editing && (preferences.showActivities() || preferences.showSidebar())),
            FocusModeSegment);
    }
    if (m_showPlacesSegment)
        m_showPlacesSegment->setEnabled(!currentActivitySelection().isEmpty(), 0);
}

void TarvikWindowController::selectFocusModeSegment()
{
    if (m_windowFeaturesSegment)
        m_windowFeaturesSegment->setSelected(m_activityFocusMode, FocusModeSegment);
}

// ---- areas ----------------------------------------------------------------------------------

bool TarvikWindowController::areaAnimationRunning() const
{
    return m_multiSplitView && m_multiSplitView->isSizingAnimationRunning();
}

void TarvikWindowController::changeAreasVisibility(const QStringList& names, bool reveal, double duration,
                                                   QZMultiSplitView::Completion completion)
{
    // Only areas that exist and whose hidden state differs from the request are changed. For
    // example, revealing the chart and map while the map already shows animates only the chart.
    QStringList changing;
    if (m_multiSplitView)
        for (const QString& name : names)
            if (m_multiSplitView->areaWithName(name) && m_multiSplitView->isAreaHidden(name) == reveal)
                changing << name;
    // When nothing changes, the completion runs synchronously, so chained steps continue.
    if (changing.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    if (reveal)
        m_multiSplitView->revealAreasWithNames(changing, duration, std::move(completion));
    else
        m_multiSplitView->hideAreasWithNames(changing, duration, std::move(completion));
}

void TarvikWindowController::updateVisibiltyForWindowFeature(int feature)
{
    // Only features 0 to 3 are handled; the focus mode segment and out-of-range values return
    // without any effect.
    if (!m_documentPreferences || feature < SidebarSegment || feature > ChartSegment)
        return;
    const TarvikDocumentPreferences& preferences = *m_documentPreferences;
    // The array is indexed by the segment enum, so its order must match SidebarSegment through
    // ChartSegment.
    const bool shown[] = {preferences.showSidebar(), preferences.showActivities(), preferences.showTrack(),
                          preferences.showChart()};
    if (m_windowFeaturesSegment)
        m_windowFeaturesSegment->setSelected(shown[feature], feature);
    // A window waiting for its first activities keeps its areas until they arrive.
    const bool areasFollow = m_multiSplitView && !m_showingEmptyDocument && !m_isRemovingEmptyDocumentOverlayController;
    platform::WeakPtr<platform::ActionTarget> alive(this);
    switch (feature) {
    case SidebarSegment:
    case ActivitiesSegment:
        // Sidebar and list slide only while areas follow; in the empty-document state only the
        // segment is updated.
        if (areasFollow)
            changeAreasVisibility({feature == SidebarSegment ? kSidebarArea : kCollectionArea}, shown[feature],
                                  kFeatureAreaDuration);
        break;
    case TrackSegment:
        // Showing the map first updates the track and then schedules its reveal after a short
        // delay. Cancelling the earlier pending reveal leaves only one queued after rapid toggles.
        if (shown[feature]) {
            // Entering the focus mode reveals the map itself, after its own animation.
            if (!m_trackAreaRevealPending) {
                // The map's reveal does not check whether areas follow; showTrackAreaAnimated
                // checks the empty-document state when it runs.
                updateChartAndTrackForActivities(activitiesForChartAndTrack(), false, true);
                m_delayedTrackReveal.cancel();
                m_delayedTrackReveal = platform::MainQueue::after(kFeatureRevealDelay, [this, alive] {
                    if (alive)
                        showTrackAreaAnimated();
                });
            }
        } else {
            // The track data is updated even when the area itself cannot be hidden yet.
            updateChartAndTrackForActivities(activitiesForChartAndTrack(), false, true);
            if (areasFollow)
                changeAreasVisibility({kTrackArea}, false, kFeatureAreaDuration);
        }
        break;
    case ChartSegment:
        if (shown[feature]) {
            // The chart data is filled first and the chart area revealed a moment later.
            updateChartAndTrackForActivities(activitiesForChartAndTrack(), true, false);
            m_delayedChartReveal.cancel();
            m_delayedChartReveal = platform::MainQueue::after(kFeatureRevealDelay, [this, alive] {
                if (alive)
                    showChartAreaAnimated();
            });
        } else if (areasFollow) {
            changeAreasVisibility({kChartArea}, false, kFeatureAreaDuration);
        }
        break;
    }
    // Refreshed after every change, because list and map each enable the other's segment.
    reflectWindowFeaturesAvailability();
}

void TarvikWindowController::showTrackAreaAnimated()
{
    // The preference may have been turned off again meanwhile.
    if (m_documentPreferences && m_documentPreferences->showTrack() && !m_showingEmptyDocument)
        changeAreasVisibility({kTrackArea}, true, kFeatureAreaDuration);
}

void TarvikWindowController::showChartAreaAnimated()
{
    if (m_documentPreferences && m_documentPreferences->showChart() && !m_showingEmptyDocument)
        changeAreasVisibility({kChartArea}, true, kFeatureAreaDuration);
}

// ---- toggles --------------------------------------------------------------------------------

void TarvikWindowController::toggleWindowFeatures(const platform::ActionArgument& sender)
{
    // A sender that is not a segmented control, such as a menu item, falls back to the
    // window-features segment and its current selection.
    auto* segment = sender.senderAs<platform::SegmentedControl>();
    if (!segment)
        segment = m_windowFeaturesSegment;
    if (!segment || !m_documentPreferences)
        return;
    // Any selection outside the five segments does nothing.
    switch (segment->selectedSegment()) {
    case SidebarSegment:
        return toggleWindowFeatureSidebar(sender);
    case ActivitiesSegment:
        return toggleWindowFeatureActivities(sender);
    case TrackSegment:
        return toggleWindowFeatureTrack(sender);
    case ChartSegment:
        return toggleWindowFeatureChart(sender);
    case FocusModeSegment:
        return toggleFocusMode(sender);
    }
}

void TarvikWindowController::toggleWindowFeatureSidebar(const platform::ActionArgument&)
{
    if (m_documentPreferences)
        m_documentPreferences->setShowSidebar(!m_documentPreferences->showSidebar());
}

void TarvikWindowController::toggleWindowFeatureActivities(const platform::ActionArgument&)
{
    if (m_documentPreferences)
        m_documentPreferences->setShowActivities(!m_documentPreferences->showActivities());
}

void TarvikWindowController::toggleWindowFeatureTrack(const platform::ActionArgument&)
{
    if (m_documentPreferences)
        m_documentPreferences->setShowTrack(!m_documentPreferences->showTrack());
}

void TarvikWindowController::toggleWindowFeatureChart(const platform::ActionArgument&)
{
    if (m_documentPreferences)
        m_documentPreferences->setShowChart(!m_documentPreferences->showChart());
}

// ---- automatic chart ------------------------------------------------------------------------

void TarvikWindowController::autoToggleChart(bool show, BoolCompletion completion)
{
    // The completion always receives false, whether the chart moved or not.
    const auto finish = [completion] {
        if (completion)
            completion(false);
    };
    // While another area slides the split view would refuse the chart's animation and drop its
    // completion, and with it the selection's update of chart and map: the area stays as it is.
    if (m_isRemovingEmptyDocumentOverlayController || !m_appPreferences->hideChartAutomatically() || !m_documentPreferences
        || !m_documentPreferences->showChart() || !m_multiSplitView || areaAnimationRunning())
        return finish();
    // When the chart already has the requested visibility, changeAreasVisibility runs finish at
    // once.
    changeAreasVisibility({kChartArea}, show, kFeatureAreaDuration, finish);
}

// ---- focus mode -----------------------------------------------------------------------------

bool TarvikWindowController::canEnterFocusMode() const
{
    // Requires the sidebar or list to be shown and at least one selected activity.
    return m_documentPreferences && (m_documentPreferences->showSidebar() || m_documentPreferences->showActivities())
           && !currentActivitySelection().isEmpty();
}

void TarvikWindowController::toggleFocusMode(const platform::ActionArgument&)
{
    if (!m_documentPreferences)
        return;
    // A transition the split view would refuse changes nothing, the segment included.
    if (!m_multiSplitView || areaAnimationRunning())
        return selectFocusModeSegment();
    // Entering focus mode with the map hidden sets the pending flag before turning the map on. Any
    // track update reached meanwhile then skips its delayed reveal, and the focus transition
    // reveals the map itself. The flag is cleared again once the toggle has started.
    if (!m_activityFocusMode && !m_documentPreferences->showTrack()) {
        m_trackAreaRevealPending = true;
        m_documentPreferences->setShowTrack(true);
    }
    toggleFocusModeWithCompletionHandler({});
    m_trackAreaRevealPending = false;
}

void TarvikWindowController::toggleFocusModeWithCompletionHandler(BoolCompletion handler)
{
    if (!m_documentPreferences || !m_multiSplitView || areaAnimationRunning())
        return selectFocusModeSegment();
    // The state flips before any animation, so the segment and availability already show the new
    // mode.
    m_activityFocusMode = !m_activityFocusMode;
    selectFocusModeSegment();
    // Only the shown sidebar and list are hidden or revealed; the map and chart keep their state.
    QStringList areas;
    if (m_documentPreferences->showSidebar())
        areas << kSidebarArea;
    if (m_documentPreferences->showActivities())
        areas << kCollectionArea;
    const auto finish = [handler] {
        if (handler)
            handler(false);
    };
    platform::WeakPtr<platform::ActionTarget> alive(this);
    if (!m_activityFocusMode) {
        // Leaving focus mode brings the areas back, and availability is refreshed once they are
        // in.
        changeAreasVisibility(areas, true, kFocusModeDuration, [this, alive, finish] {
            if (alive)
                reflectWindowFeaturesAvailability();
            finish();
        });
        return;
    }
    reflectWindowFeaturesAvailability();
    // Entering with the map already shown just hides the sidebar and list.
    if (!m_trackAreaRevealPending) {
        changeAreasVisibility(areas, false, kFocusModeDuration, finish);
        return;
    }
    // The map is revealed first. Only then are the sidebar and list hidden, and finally the chart
    // and track are updated for the current activities.
    changeAreasVisibility({kTrackArea}, true, -1, [this, alive, areas, finish] {
        if (!alive)
            return;
        changeAreasVisibility(areas, false, kFocusModeDuration, [this, alive, finish] {
            if (alive)
                updateChartAndTrackForActivities(activitiesForChartAndTrack(), false, true);
            finish();
        });
    });
}

// ---- places and document features -----------------------------------------------------------

void TarvikWindowController::showPlaces(const platform::ActionArgument&)
{
    // Outside focus mode, showing places only clears the selection. In focus mode it leaves focus
    // mode first and clears the selection in that transition's completion.
    if (!m_activityFocusMode)
        return setCurrentActivitySelection({});
    platform::WeakPtr<platform::ActionTarget> alive(this);
    toggleFocusModeWithCompletionHandler([this, alive](bool) {
        if (alive)
            setCurrentActivitySelection({});
    });
}

void TarvikWindowController::showPlacesClicked(const platform::ActionArgument& sender)
{
    auto* segment = sender.senderAs<platform::SegmentedControl>();
    if (!segment)
        segment = m_showPlacesSegment;
    // Only segment 0 of the places control acts; any other selection, or no control, beeps.
    if (!segment || segment->selectedSegment() != 0)
        return platform::beep();
    showPlaces(sender);
}

void TarvikWindowController::showDocumentFeatures(const platform::ActionArgument& sender)
{
    auto* segment = sender.senderAs<platform::SegmentedControl>();
    if (!segment)
        segment = m_documentFeaturesSegment;
    const int selected = segment ? segment->selectedSegment() : -1;
    // Segment 0 opens equipment and segment 1 the summary. Any other value, including -1 when
    // there is no segment, gives an empty action and a beep.
    const QString action = selected == 0   ? QStringLiteral("toggleTarvikEquipment:")
                           : selected == 1 ? QStringLiteral("toggleTarvikSummary:")
                                           : QString();
    // The document opens its equipment and summary windows; a document without them beeps.
    platform::Document* owner = document();
    if (action.isEmpty() || !owner || !owner->respondsToAction(action))
        return platform::beep();
    owner->performAction(action, sender);
}
