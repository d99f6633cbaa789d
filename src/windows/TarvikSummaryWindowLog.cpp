// The training summary's athlete log: the table's visibility, the entry popover, the new-entry
// sheet, the commands that fill missing values, and the menu validation.

#include "src/windows/TarvikSummaryWindowController.h"

#include "src/charts/ChartViewController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentChartConfiguration.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/windows/AthleteItemDetailsWindowController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"

using namespace platform;

// Built once, on the first call; "delete:" is mapped to deleteLogEntries as well, so the standard
// delete command removes the selected log entries.
const ActionTable& TarvikSummaryWindowController::staticActionTable()
{
    using Self = TarvikSummaryWindowController;
    static const ActionTable table =
        ActionTableBuilder<Self>(&TarvikBaseWindowController::staticActionTable())
            .action(QStringLiteral("makeChartZoomIn:"), &Self::makeChartZoomIn)
            .action(QStringLiteral("makeChartZoomOut:"), &Self::makeChartZoomOut)
            .action(QStringLiteral("makeChartZoomAll:"), &Self::makeChartZoomAll)
            .action(QStringLiteral("toggleChartShowGridLines:"), &Self::toggleChartShowGridLines)
            .action(QStringLiteral("changeSelectedInterval:"), &Self::changeSelectedInterval)
            .action(QStringLiteral("toggleLogTable:"), &Self::toggleLogTable)
            .action(QStringLiteral("showAthleteLog:"), &Self::showAthleteLog)
            .action(QStringLiteral("addLogEntry:"), &Self::addLogEntry)
            .action(QStringLiteral("addNewLogEntry:"), &Self::addNewLogEntry)
            .action(QStringLiteral("editLogEntries:"), &Self::editLogEntries)
            .action(QStringLiteral("deleteLogEntries:"), &Self::deleteLogEntries)
            .action(QStringLiteral("delete:"), &Self::deleteLogEntries)
            .action(QStringLiteral("calculateMissingHeartrateValueForCurrentItem:"), &Self::calculateMissingHeartrateValueForCurrentItem)
            .action(QStringLiteral("calculateMissingHeartrateValuesForAllItems:"), &Self::calculateMissingHeartrateValuesForAllItems)
            .action(QStringLiteral("calculateMissingMetabolicValuesForCurrentItem:"), &Self::calculateMissingMetabolicValuesForCurrentItem)
            .action(QStringLiteral("calculateMissingMetabolicValuesForAllItems:"), &Self::calculateMissingMetabolicValuesForAllItems)
            .action(QStringLiteral("gotoActivity:"), &Self::gotoActivity)
            .action(QStringLiteral("activityGroupSelectionChanged:"), &Self::activityGroupSelectionChanged)
            .action(QStringLiteral("tableRowSelectionChanged:"), &Self::tableRowSelectionChanged)
            .action(QStringLiteral("addNewConfiguration:"), &Self::addNewConfiguration)
            .action(QStringLiteral("renameActiveConfiguration:"), &Self::renameActiveConfiguration)
            .action(QStringLiteral("removeActiveConfiguration:"), &Self::removeActiveConfiguration)
            .build();
    return table;
}

// ---- state -------------------------------------------------------------------------------

bool TarvikSummaryWindowController::showLogTable() const
{
    // Without preferences the table counts as hidden.
    return m_preferences && m_preferences->showLogTable();
}

void TarvikSummaryWindowController::setShowLogTable(bool show)
{
    // Does nothing without preferences, so showLogTable keeps returning false.
    if (m_preferences)
        m_preferences->setShowLogTable(show);
}

TarvikSummaryWindowController::LogEntries TarvikSummaryWindowController::selectedLogEntries() const
{
    // A hidden table yields no entries even if its rows are still selected, so every command and
    // menu item that depends on the selection is off while the table is hidden.
    if (!showLogTable() || !m_historyTableViewController)
        return {};
    return m_historyTableViewController->selectedHistoryItems();
}

unsigned TarvikSummaryWindowController::metabolicRateCalculationOptions() const
{
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    // Starts from zero and each enabled formula adds its own bit; for example, Cunningham and
    // Harris-Benedict on with Mifflin-St Jeor off gives 2 | 8 = 10, and the value 1 is never set
    // here.
    unsigned options = 0;
    if (preferences.metabolicCalculationUseCunningham())
        options |= 2;
    if (preferences.metabolicCalculationUseMifflinStJeor())
        options |= 4;
    if (preferences.metabolicCalculationUseHarrisBenedict())
        options |= 8;
    return options;
}

bool TarvikSummaryWindowController::athleteHasBirthday() const
{
    return m_athlete && m_athlete->birthDay().has_value();
}

qsizetype TarvikSummaryWindowController::logEntryCount() const
{
    return m_athlete ? m_athlete->weightHistory().size() : 0;
}

// ---- the log table -----------------------------------------------------------------------

void TarvikSummaryWindowController::updateLogTableVisibilityWithCompletionHandler(std::function<void()> completion)
{
    // Three cases: reveal an area that should show but is hidden, hide one that should not show
    // but is visible, or, when the area already matches or cannot be found, run the completion at
    // once.
    const QString table = kTarvikSummaryWindowControllerTableSplitAreaName;
    QZMultiSplitLayoutArea* area = m_multiSplitView ? m_multiSplitView->areaWithName(table) : nullptr;
    const bool show = showLogTable();
    if (area && show && area->isHidden()) {
        // The view is made visible before the area is revealed, so it is drawn while the area
        // grows.
        m_historyTableViewController->view()->setHidden(false);
        m_multiSplitView->revealAreasWithNames({table}, -1, [completion] {
            if (completion)
                completion();
        });
    } else if (area && !show && !area->isHidden()) {
        // The lambda captures this as a raw pointer, so the weak reference tells whether the
        // controller still exists when the hide animation ends; the view is hidden only after the
        // area has collapsed.
        const WeakPtr<ActionTarget> alive(this);
        m_multiSplitView->hideAreasWithNames({table}, -1, [this, alive, completion] {
            if (alive)
                m_historyTableViewController->view()->setHidden(true);
            if (completion)
                completion();
        });
    } else if (completion) {
        completion();
    }
    // The toggle segment follows the preference at once, even while the animation is still
    // running.
    if (m_logTableSegments)
        m_logTableSegments->setSelected(show, 0);
}

void TarvikSummaryWindowController::toggleLogTable(const ActionArgument&)
{
    // The preference is flipped first because the visibility update reads it back.
    setShowLogTable(!showLogTable());
    updateLogTableVisibilityWithCompletionHandler(nullptr);
}

void TarvikSummaryWindowController::showAthleteLog(const ActionArgument& sender)
{
    // Only ever shows the table; when it is already shown nothing happens.
    if (!showLogTable())
        toggleLogTable(sender);
}

void TarvikSummaryWindowController::addLogEntry(const ActionArgument&)
{
    // Dispatches addNewLogEntry: with no explicit target through the application's action dispatch
    // rather than by a direct call.
    Application::shared().sendAction(QStringLiteral("addNewLogEntry:"), nullptr, ActionArgument(this));
}

void TarvikSummaryWindowController::addNewLogEntry(const ActionArgument&)
{
    // Only one new-entry sheet at a time; the pointer is cleared in newAthleteItemSheetDidClose.
    if (m_newEntrySheet)
        return;
    m_newEntrySheet = std::make_shared<NewAthleteItemSheetController>(document(), m_data);
    m_newEntrySheet->setDelegate(this);
    m_newEntrySheet->displaySheetForWindow(windowIfLoaded());
}

void TarvikSummaryWindowController::newAthleteItemSheetDidClose(NewAthleteItemSheetController& sheet)
{
    // The summary is rebuilt only when the sheet reports an added entry; the reset afterwards lets
    // the next addNewLogEntry open a new sheet.
    if (sheet.didAddItem())
        updateDisplay();
    m_newEntrySheet.reset();
}

void TarvikSummaryWindowController::editLogEntries(const ActionArgument&)
{
    // Edits the table's own selection; with the table hidden nothing happens.
    if (showLogTable())
        m_historyTableViewController->editSelectedHistoryItems();
}

void TarvikSummaryWindowController::deleteLogEntries(const ActionArgument&)
{
    // With the table hidden the selection is empty, so nothing is removed.
    const LogEntries selected = selectedLogEntries();
    if (!selected.isEmpty() && m_athlete)
        m_athlete->removeWeightHistoryItems(selected);
}

// ---- the entry popover -------------------------------------------------------------------

void TarvikSummaryWindowController::athleteHistoryTableViewControllerWantsEditItems(AthleteHistoryTableViewController&,
                                                                                   const LogEntries& items,
                                                                                   const QRectF& anchorFrame)
{
    // Any other kind of popover is closed and forgotten first; otherwise editAthleteHistoryItems
    // would find it in m_currentPopover and return without opening the editor.
    if (!dynamic_cast<AthleteItemDetailsWindowController*>(m_currentPopover.get()))
        notifyActivityControllersToClose();
    editAthleteHistoryItems(items, anchorFrame);
}

void TarvikSummaryWindowController::athleteHistoryTableViewControllerDidSelectItems(AthleteHistoryTableViewController&,
                                                                                   const LogEntries& items,
                                                                                   const QRectF& anchorFrame)
{
    // A selection follows an open editor but never opens one.
    if (auto* editor = dynamic_cast<AthleteItemDetailsWindowController*>(m_currentPopover.get())) {
        // The anchor moves with the new selection before the new items are loaded into the editor.
        editor->updateAnchorFrame(anchorFrame);
        editor->editItems(items);
    }
}

void TarvikSummaryWindowController::editAthleteHistoryItems(const LogEntries& items, const QRectF& anchorFrame)
{
    if (auto* editor = dynamic_cast<AthleteItemDetailsWindowController*>(m_currentPopover.get())) {
        editor->updateAnchorFrame(anchorFrame);
        editor->editItems(items);
        return;
    }
    // A popover of another kind is left alone and no editor opens.
    if (m_currentPopover)
        return;
    // The editor is allocated with new and held here only weakly; it deletes itself once closed,
    // as set up in showAuxiliaryWindowWithController.
    showAuxiliaryWindowWithController(new AthleteItemDetailsWindowController(m_data, items), anchorFrame);
}

void TarvikSummaryWindowController::showAuxiliaryWindowWithController(QZShapeWindowController* controller,
                                                                      const QRectF& anchorFrame)
{
    controller->setParentWindow(windowIfLoaded());
    controller->setPreferredAnchorEdge(2);
    controller->setAnchorFrame(anchorFrame);
    controller->setAnchorImage(Image());
    controller->setAnchorImageOffset(QSizeF());
    // It deletes itself once closed.
    controller->setAutoreleasesWhenClosed(true);
    // Losing key status does not close it; it stays open until it is closed or replaced.
    controller->setClosesWhenLoosingKey(false);
    controller->setAnchorMode(1);
    controller->setDelegate(this);
    // Recorded before the window is ordered front, so the close notices below can already match
    // it.
    m_currentPopover = controller;
    controller->orderFrontWindow();
}

void TarvikSummaryWindowController::notifyActivityControllersToClose()
{
    // A popover that is already closing is not asked to close again, but the reference is dropped
    // in every case.
    if (QZShapeWindowController* popover = m_currentPopover.get(); popover && !popover->controllerIsClosing())
        popover->closeWindowAndMakeParentKey(false);
    m_currentPopover = nullptr;
}

void TarvikSummaryWindowController::shapeWindowControllerWindowDidClose(QZShapeWindowController& controller)
{
    // A notice from a popover that has already been replaced leaves the newer one in place.
    if (m_currentPopover.get() == &controller)
        m_currentPopover = nullptr;
}

void TarvikSummaryWindowController::shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController&)
{
    m_currentPopover = nullptr;
}

// ---- chart commands ----------------------------------------------------------------------

void TarvikSummaryWindowController::makeChartZoomIn(const ActionArgument&)
{
    m_chartViewController->zoomIn();
}

void TarvikSummaryWindowController::makeChartZoomOut(const ActionArgument&)
{
    m_chartViewController->zoomOut();
}

void TarvikSummaryWindowController::makeChartZoomAll(const ActionArgument&)
{
    m_chartViewController->zoomAll();
}

void TarvikSummaryWindowController::toggleChartShowGridLines(const ActionArgument&)
{
    // Flips the stored preference; validateMenuItem reads the menu item's check state back from
    // it.
    m_preferences->setShowGridLines(!m_preferences->showGridLines());
}

// ---- missing values ----------------------------------------------------------------------

void TarvikSummaryWindowController::updateDisplayAfterCalculationForChartType(int chartType)
{
    // A rebuild happens only if the active configuration has a chart of the given type; with no
    // active configuration or no such chart, the new values stay unseen until the next rebuild.
    const auto active = m_preferences->variableConfiguration()->activeConfiguration();
    const auto charts = active ? active->chartConfiguration() : nullptr;
    if (charts && charts->chartConfigurationItemForType(chartType))
        updateDisplay();
}

void TarvikSummaryWindowController::calculateMissingHeartrateValueForCurrentItem(const ActionArgument&)
{
    const LogEntries selected = selectedLogEntries();
    // No selection, which includes a hidden table, or no athlete means there is nothing to
    // calculate.
    if (selected.isEmpty() || !m_athlete)
        return;
    m_athlete->calculateHeartratesForItems(selected);
    updateDisplayAfterCalculationForChartType(PVChartTypeAthleteHR);
}

void TarvikSummaryWindowController::calculateMissingHeartrateValuesForAllItems(const ActionArgument&)
{
    if (!m_athlete)
        return;
    m_athlete->calculateHeartrates();
    updateDisplayAfterCalculationForChartType(PVChartTypeAthleteHR);
}

void TarvikSummaryWindowController::calculateMissingMetabolicValuesForCurrentItem(const ActionArgument&)
{
    const LogEntries selected = selectedLogEntries();
    if (selected.isEmpty() || !m_athlete)
        return;
    // Uses the formula bits from metabolicRateCalculationOptions, the activity level factor from
    // the application preferences and all of the document's activities.
    m_athlete->calculateMetabolicRatesForItems(selected, metabolicRateCalculationOptions(), true,
                                               AppPreferences::sharedPreferences().metabolismActivityLevelFactor(),
                                               m_data->activities());
    updateDisplayAfterCalculationForChartType(PVChartTypeAthleteMetabolism);
}

void TarvikSummaryWindowController::calculateMissingMetabolicValuesForAllItems(const ActionArgument&)
{
    if (!m_athlete)
        return;
    m_athlete->calculateMetabolicRatesWithOptions(metabolicRateCalculationOptions(),
                                                  AppPreferences::sharedPreferences().metabolismActivityLevelFactor(),
                                                  m_data->activities());
    updateDisplayAfterCalculationForChartType(PVChartTypeAthleteMetabolism);
}

// ---- validation --------------------------------------------------------------------------

bool TarvikSummaryWindowController::validateMenuItem(MenuItem& item)
{
    const QString& action = item.action();
    // Computed once for every branch; it is false while the table is hidden, which disables the
    // selection commands.
    const bool selection = !selectedLogEntries().isEmpty();
    if (action == QStringLiteral("makeChartZoomIn:"))
        return m_chartViewController && m_chartViewController->canZoomIn();
    if (action == QStringLiteral("makeChartZoomOut:"))
        return m_chartViewController && m_chartViewController->canZoomOut();
    if (action == QStringLiteral("makeChartZoomAll:"))
        return m_chartViewController && m_chartViewController->canZoomAll();
    if (action == QStringLiteral("toggleChartShowGridLines:")) {
        item.setState(m_preferences->showGridLines() ? ControlStateValueOn : ControlStateValueOff);
        return true;
    }
    if (action == QStringLiteral("calculateMissingHeartrateValuesForAllItems:"))
        return athleteHasBirthday() && logEntryCount() > 0;
    if (action == QStringLiteral("calculateMissingHeartrateValueForCurrentItem:"))
        return athleteHasBirthday() && selection;
    if (action == QStringLiteral("calculateMissingMetabolicValuesForCurrentItem:") ||
        action == QStringLiteral("editLogEntries:") || action == QStringLiteral("deleteLogEntries:") ||
        action == QStringLiteral("delete:"))
        return selection;
    if (action == QStringLiteral("calculateMissingMetabolicValuesForAllItems:"))
        return logEntryCount() > 0;
    if (action == QStringLiteral("addNewConfiguration:") || action == QStringLiteral("renameActiveConfiguration:"))
        return showLogTable();
    if (action == QStringLiteral("removeActiveConfiguration:")) {
        const auto key = m_preferences->variableConfiguration()->activeConfigurationKey();
        // A key that is present but empty counts as no active configuration, so there is nothing
        // to remove.
        return key && !key->isEmpty();
    }
    if (action == QStringLiteral("gotoActivity:"))
        return m_selectedChartActivityId.has_value();
    // Any selector not listed above stays enabled.
    return true;
}
