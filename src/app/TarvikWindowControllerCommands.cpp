// The main window's remaining menu commands: the display switches, the activity-based setups,
// the athlete log's new entry, the map's zoom, the chart options, and the activity types and
// zones sheets.
#include "src/app/TarvikWindowController.h"

#include "src/app/TarvikDocument.h"
#include "src/charts/ChartViewController.h"
#include "src/charts/TrackViewController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/model/Activity.h"

#include "platform/core/MainQueue.h"

void TarvikWindowController::addCommandActions(platform::ActionTableBuilder<TarvikWindowController>& builder)
{
    using Self = TarvikWindowController;
    builder.action(QStringLiteral("switchToCollectionDisplay:"), &Self::switchToCollectionDisplay)
        .action(QStringLiteral("switchToListDisplay:"), &Self::switchToListDisplay)
        .action(QStringLiteral("switchToCalendarDisplay:"), &Self::switchToCalendarDisplay)
        .action(QStringLiteral("switchToSegmentDisplay:"), &Self::switchToSegmentDisplay)
        .action(QStringLiteral("switchActivityBasedSetupToCommon:"), &Self::switchActivityBasedSetupToCommon)
        .action(QStringLiteral("switchActivityBasedSetupToCategory:"), &Self::switchActivityBasedSetupToCategory)
        .action(QStringLiteral("switchActivityBasedSetupToActivityType:"), &Self::switchActivityBasedSetupToActivityType)
        .action(QStringLiteral("activityBasedSetupDescriptionItem:"), &Self::activityBasedSetupDescriptionItem)
        .action(QStringLiteral("addNewLogEntry:"), &Self::addNewLogEntry)
        .action(QStringLiteral("zoomIn:"), &Self::zoomIn)
        .action(QStringLiteral("zoomOut:"), &Self::zoomOut)
        .action(QStringLiteral("zoomExtents:"), &Self::zoomExtents)
        .action(QStringLiteral("makeChartDistanceBased:"), &Self::makeChartDistanceBased)
        .action(QStringLiteral("makeChartTimeBased:"), &Self::makeChartTimeBased)
        .action(QStringLiteral("makeChartZoomIn:"), &Self::makeChartZoomIn)
        .action(QStringLiteral("makeChartZoomOut:"), &Self::makeChartZoomOut)
        .action(QStringLiteral("makeChartZoomAll:"), &Self::makeChartZoomAll)
        .action(QStringLiteral("toggleChartShowMetrics:"), &Self::toggleChartShowMetrics)
        .action(QStringLiteral("setChartSubdivisionNone:"), &Self::setChartSubdivisionNone)
        .action(QStringLiteral("setChartSubDivisionsSections:"), &Self::setChartSubDivisionsSections)
        .action(QStringLiteral("setChartSubDivisionsSegments:"), &Self::setChartSubDivisionsSegments)
        .action(QStringLiteral("toggleChartShowGridLines:"), &Self::toggleChartShowGridLines)
        .action(QStringLiteral("editActivityTypes:"), &Self::editActivityTypes)
        .action(QStringLiteral("editZones:"), &Self::editZones);
}

// ---- displays -------------------------------------------------------------------------------

void TarvikWindowController::switchToDisplayMode(int displayMode)
{
    // Relies on m_documentPreferences being set, as it is dereferenced here without a check. Each
    // display switch also closes the dashboard and turns the activities area on, so the chosen
    // display actually shows. For example, switchToListDisplay passes 1, and that value is stored
    // only after the dashboard preference is cleared.
    TarvikDocumentPreferences& preferences = *m_documentPreferences;
    preferences.setDashboardVisible(false);
    preferences.setDisplayMode(displayMode);
    // The setter runs only when the activities area is off, so switching display while the list is
    // already shown leaves that preference untouched.
    if (!preferences.showActivities())
        preferences.setShowActivities(true);
}

void TarvikWindowController::switchToCollectionDisplay(const platform::ActionArgument&)
{
    // Display modes are plain integers picked by the caller: collection 0, list 1, calendar 2 and
    // segment 3.
    switchToDisplayMode(0);
}

void TarvikWindowController::switchToListDisplay(const platform::ActionArgument&)
{
    switchToDisplayMode(1);
}

void TarvikWindowController::switchToCalendarDisplay(const platform::ActionArgument&)
{
    switchToDisplayMode(2);
}

void TarvikWindowController::switchToSegmentDisplay(const platform::ActionArgument&)
{
    switchToDisplayMode(3);
}

// ---- activity-based setups ------------------------------------------------------------------

void TarvikWindowController::switchActivityBasedSetupToKind(int kind)
{
    // A setup is always built for the current primary activity. Without one, or without a variable
    // configuration in the preferences, the command does nothing and reports no error.
    const ActivityRef activity = currentPrimaryActivity();
    const auto& configuration = m_documentPreferences->variableConfiguration();
    if (activity && configuration)
        configuration->makeConfigurationForActivity(activity.get(), kind);
}

void TarvikWindowController::switchActivityBasedSetupToCommon(const platform::ActionArgument&)
{
    // The callers' kinds are common 0, category 1 and activity type 2. The value is passed through
    // unchanged to makeConfigurationForActivity.
    switchActivityBasedSetupToKind(0);
}

void TarvikWindowController::switchActivityBasedSetupToCategory(const platform::ActionArgument&)
{
    switchActivityBasedSetupToKind(1);
}

void TarvikWindowController::switchActivityBasedSetupToActivityType(const platform::ActionArgument&)
{
    switchActivityBasedSetupToKind(2);
}

// ---- sheets ---------------------------------------------------------------------------------

platform::Window* TarvikWindowController::windowForCommandSheets() const
{
    // Sheets hang from the document's sheet window when there is a document, and otherwise from
    // the controller's window if it is loaded. The result can be null, and every sheet command
    // then returns without opening anything.
    TarvikDocument* document = tarvikDocument();
    return document ? document->windowForSheet() : windowIfLoaded();
}

void TarvikWindowController::addNewLogEntry(const platform::ActionArgument&)
{
    platform::Window* window = windowForCommandSheets();
    // The member doubles as a guard: while a new-entry sheet is open, further invocations return,
    // so at most one exists. The member's shared pointer is what keeps that sheet alive until it
    // closes.
    if (m_newAthleteItemSheetController || !window || !m_tarvikData)
        return;
    m_newAthleteItemSheetController = std::make_shared<NewAthleteItemSheetController>(tarvikDocument(), m_tarvikData);
    // The delegate is set before the sheet is displayed, so newAthleteItemSheetDidClose is reached
    // when it closes.
    m_newAthleteItemSheetController->setDelegate(this);
    m_newAthleteItemSheetController->displaySheetForWindow(window);
}

void TarvikWindowController::newAthleteItemSheetDidClose(NewAthleteItemSheetController& sheet)
{
    // A close from any sheet other than the one held is ignored. Moving the pointer into the
    // queued lambda empties the member at once, so addNewLogEntry may open a fresh sheet
    // immediately. The old controller is destroyed only when that queued block has run.
    if (&sheet != m_newAthleteItemSheetController.get())
        return;
    // Released after the current event: the sheet is still on the stack.
    platform::MainQueue::async([ended = std::move(m_newAthleteItemSheetController)] {});
}

void TarvikWindowController::editActivityTypes(const platform::ActionArgument&)
{
    platform::Window* window = windowForCommandSheets();
    // Besides the one-editor guard and the window, the editor needs an activity type store, since
    // it is built on that store.
    if (m_activityTypesEditor || !window || !m_tarvikData || !m_tarvikData->activityTypeStore())
        return;
    TarvikDocument* document = tarvikDocument();
    // With a document, edits to activity types go to the document's undo manager. Without one,
    // they fall back to the data's own undo manager.
    platform::UndoManager* undoManager = document ? document->undoManager() : m_tarvikData->undoManager();
    m_activityTypesEditor =
        std::make_shared<ActivityTypesEditorWindowController>(m_tarvikData->activityTypeStore(), undoManager, document);
    m_activityTypesEditor->setEditorDelegate(this);
    m_activityTypesEditor->displaySheetForWindow(window);
}

void TarvikWindowController::activityTypesEditorWindowControllerDidClose(ActivityTypesEditorWindowController& controller)
{
    // Same release pattern as the log-entry sheet: the member is emptied now and the controller is
    // freed on a later turn of the main queue.
    if (&controller == m_activityTypesEditor.get())
        platform::MainQueue::async([ended = std::move(m_activityTypesEditor)] {});
}

void TarvikWindowController::editZones(const platform::ActionArgument&)
{
    platform::Window* window = windowForCommandSheets();
    if (m_zonesEditor || !window || !m_tarvikData)
        return;
    // The zones editor receives the current primary activity, which may be null when nothing is
    // selected. This method does not check it.
    m_zonesEditor = std::make_shared<ZonesEditorWindowController>(m_tarvikData, currentPrimaryActivity(), tarvikDocument());
    m_zonesEditor->setEditorDelegate(this);
    m_zonesEditor->displaySheetForWindow(window);
}

void TarvikWindowController::zonesEditorWindowControllerDidClose(ZonesEditorWindowController& controller)
{
    if (&controller == m_zonesEditor.get())
        platform::MainQueue::async([ended = std::move(m_zonesEditor)] {});
}

// ---- map zoom -------------------------------------------------------------------------------

void TarvikWindowController::zoomIn(const platform::ActionArgument& sender)
{
    // Map zoom acts only while the track area preference is on. Otherwise the command is ignored,
    // even if a track view controller exists. The sender is forwarded unchanged.
    if (m_trackViewController && m_documentPreferences->showTrack())
        m_trackViewController->zoomIn(sender);
}

void TarvikWindowController::zoomOut(const platform::ActionArgument& sender)
{
    if (m_trackViewController && m_documentPreferences->showTrack())
        m_trackViewController->zoomOut(sender);
}

void TarvikWindowController::zoomExtents(const platform::ActionArgument& sender)
{
    if (m_trackViewController && m_documentPreferences->showTrack())
        m_trackViewController->zoomExtents(sender);
}

// ---- chart options --------------------------------------------------------------------------

void TarvikWindowController::makeChartDistanceBased(const platform::ActionArgument&)
{
    // Unlike the zoom commands, basis and subdivision do not touch the chart view controller; they
    // are written to the chart preferences. Distance uses basis 0 and time uses basis 1.
    m_documentPreferences->chartPreferences()->setChartBasis(0);
}

void TarvikWindowController::makeChartTimeBased(const platform::ActionArgument&)
{
    m_documentPreferences->chartPreferences()->setChartBasis(1);
}

void TarvikWindowController::makeChartZoomIn(const platform::ActionArgument&)
{
    // Chart zoom checks only that a chart view controller exists, not the showChart preference as
    // map zoom does with showTrack.
    if (m_chartViewController)
        m_chartViewController->zoomIn();
}

void TarvikWindowController::makeChartZoomOut(const platform::ActionArgument&)
{
    if (m_chartViewController)
        m_chartViewController->zoomOut();
}

void TarvikWindowController::makeChartZoomAll(const platform::ActionArgument&)
{
    if (m_chartViewController)
        m_chartViewController->zoomAll();
}

void TarvikWindowController::toggleChartShowMetrics(const platform::ActionArgument&)
{
    TarvikDocumentChartPreferences& chart = *m_documentPreferences->chartPreferences();
    // Toggles by reading the current flag and writing its inverse, so two invocations restore the
    // original state.
    chart.setSelectionMetricsHidden(!chart.selectionMetricsHidden());
}

void TarvikWindowController::setChartSubdivisionNone(const platform::ActionArgument&)
{
    // Subdivision values follow the callers: none 0, sections 1, segments 2.
    m_documentPreferences->chartPreferences()->setSubdivision(0);
}

void TarvikWindowController::setChartSubDivisionsSections(const platform::ActionArgument&)
{
    m_documentPreferences->chartPreferences()->setSubdivision(1);
}

void TarvikWindowController::setChartSubDivisionsSegments(const platform::ActionArgument&)
{
    m_documentPreferences->chartPreferences()->setSubdivision(2);
}

void TarvikWindowController::toggleChartShowGridLines(const platform::ActionArgument&)
{
    TarvikDocumentChartPreferences& chart = *m_documentPreferences->chartPreferences();
    chart.setShowGridLines(!chart.showGridLines());
}
