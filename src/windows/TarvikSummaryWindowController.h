/*
 * Declares the controller for a document's training-summary window, together with the names of its
 * split-view areas and the identifiers of its toolbar items. The controller holds the document's
 * data and preferences through shared pointers and keeps the child view controllers it places in
 * the named areas. It implements the delegate interfaces of those children and of its sheets,
 * popovers and toolbar, so their events come back to this class. Menu and toolbar commands reach
 * it by selector strings through the action table, and validateMenuItem enables them from the log
 * selection, the athlete and the chart state. The log table's visibility is stored in the summary
 * preferences, not in a field here.
 */
#pragma once

#include "src/charts/TarvikActivitySelectionCoordinator.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/library/TarvikDocumentVariableConfigurationController.h"
#include "src/windows/AthleteHistoryTableViewController.h"
#include "src/windows/NewAthleteItemSheetController.h"
#include "src/windows/TarvikAthleteSelectionCoordinator.h"
#include "src/windows/TarvikSummaryConfigurationSheetController.h"
#include "src/windows/base/TarvikBaseWindowController.h"
#include "src/windows/base/TarvikDocumentWindow.h"

#include "framework/controls/QZMultiSplitView.h"
#include "framework/controls/QZShapeWindowController.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Predicate.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Validation.h"

#include <QPointer>
#include <memory>
#include <optional>

class ActivityGroupsViewController;
class ChartViewController;
class QZStatusViewController;
class TarvikAthlete;
class TarvikData;
class TarvikDocumentPreferences;
class TarvikDocumentSummaryPreferences;
class TarvikSummaryTimelineViewController;

namespace platform {
class PopUpButton;
class QZArrayController;
class SegmentedControl;
} // namespace platform

// Areas are looked up by these strings in the multi-split view; the table area name is the one
// revealed and hidden when the log table is toggled, so changing a value changes which area is
// found.
inline const QString kTarvikSummaryWindowControllerGroupsSplitAreaName = QStringLiteral("kTarvikSummaryWindowControllerGroupsSplitAreaName");
inline const QString kTarvikSummaryWindowControllerTableSplitAreaName = QStringLiteral("kTarvikSummaryWindowControllerTableSplitAreaName");
inline const QString kTarvikSummaryWindowControllerContentSplitAreaName = QStringLiteral("kTarvikSummaryWindowControllerContentSplitAreaName");
inline const QString kTarvikSummaryWindowControllerOuterSplitAreaName = QStringLiteral("kTarvikSummaryWindowControllerOuterSplitAreaName");
inline const QString kTarvikSummaryWindowControllerStatusSplitAreaName = QStringLiteral("kTarvikSummaryWindowControllerStatusSplitAreaName");
inline const QString kTarvikSummaryWindowControllerTimelineSplitAreaName = QStringLiteral("kTarvikSummaryWindowControllerTimelineSplitAreaName");
inline const QString kTarvikSummaryWindowControllerSplitLayoutKey = QStringLiteral("kTarvikSummaryWindowControllerSplitLayoutKey");

namespace TarvikSummaryToolbarItem {
// Opaque identifiers, one per toolbar item, matched as strings by the toolbar delegate methods
// below.
inline const QString Interval = QStringLiteral("99E09BF2-BD85-48C8-B9B7-8667BD41E72F");
inline const QString AthleteLog = QStringLiteral("78B4C42D-A5EA-4375-AF29-B931B0C91C6C");
inline const QString AddLogEntry = QStringLiteral("481626F7-AE21-4506-B890-A45707105DC2");
inline const QString Action = QStringLiteral("79142B5D-C7F7-4BA9-A99E-E1633EC4751A");
inline const QString Configuration = QStringLiteral("97FA86E8-861E-443D-996B-F2543FDD6BFB");
} // namespace TarvikSummaryToolbarItem

// A document's training summary: one history chart per interval over the activities and the
// athlete log, filtered by the groups sidebar and a range on the timeline, with named
// configurations, the log table under the chart, a status line and the commands that fill
// missing log values. Closing it leaves the document open.
class TarvikSummaryWindowController : public TarvikBaseWindowController,
                                      public platform::MenuItemValidation,
                                      public platform::ToolbarDelegate,
                                      public TarvikDocumentWindowFileDropping,
                                      public QZMultiSplitViewDelegate,
                                      public TarvikAthleteSelectionCoordinatorDelegate,
                                      public TarvikActivitySelectionCoordinatorDelegate,
                                      public AthleteHistoryTableViewControllerDelegate,
                                      public QZShapeWindowControllerDelegate,
                                      public TarvikDocumentVariableConfigurationControllerDelegate,
                                      public TarvikSummaryConfigurationSheetControllerDelegate,
                                      public NewAthleteItemSheetDelegate,
                                      private platform::KeyValueObserver {
    // Declares staticActionTable, which maps selector strings such as "delete:" to the member
    // actions below and is built on top of the base controller's table.
    PLATFORM_ACTION_TABLE
public:
    using LogEntries = TarvikAthleteWeightHistoryItem::List;

    // Both arguments are held through shared pointers, so the window shares ownership with whoever
    // passed them in.
    TarvikSummaryWindowController(std::shared_ptr<TarvikData> data, std::shared_ptr<TarvikDocumentPreferences> preferences);
    ~TarvikSummaryWindowController() override;

    const std::shared_ptr<TarvikData>& tarvikData() const { return m_data; }
    TarvikDocumentSummaryPreferences* preferences() const { return m_preferences; }
    const std::optional<QString>& selectedChartActivityId() const { return m_selectedChartActivityId; }
    void setSelectedChartActivityId(const std::optional<QString>& id) { m_selectedChartActivityId = id; }
    // Read from the summary preferences, so the choice outlives the window; it is false whenever
    // no preferences are attached.
    bool showLogTable() const;
    // Stores into the preferences only; the split view changes only when
    // updateLogTableVisibilityWithCompletionHandler runs afterwards.
    void setShowLogTable(bool show);
    // Empty while the log table is hidden.
    LogEntries selectedLogEntries() const;
    // Bit mask of the metabolic formulas enabled in the application preferences, passed unchanged
    // to the athlete's metabolic calculations.
    unsigned metabolicRateCalculationOptions() const;

    // ---- parts, for the tests ----
    QZMultiSplitView* multiSplitView() const { return m_multiSplitView; }
    platform::QZArrayController* activityController() const { return m_activityController.get(); }
    ActivityGroupsViewController* groupsViewController() const { return m_groupsViewController.get(); }
    TarvikSummaryTimelineViewController* timelineViewController() const { return m_timelineViewController.get(); }
    ChartViewController* chartViewController() const { return m_chartViewController.get(); }
    AthleteHistoryTableViewController* historyTableViewController() const { return m_historyTableViewController.get(); }
    QZStatusViewController* statusViewController() const { return m_statusViewController.get(); }
    TarvikDocumentVariableConfigurationController* variableConfigurationController() const { return m_configurationController.get(); }
    TarvikSummaryConfigurationSheetController* configurationSheetController() const { return m_configurationSheet.get(); }
    NewAthleteItemSheetController* newAthleteItemSheetController() const { return m_newEntrySheet.get(); }
    QZShapeWindowController* currentStickyDetailWindowController() const { return m_currentPopover.get(); }
    const std::shared_ptr<platform::Toolbar>& toolbar() const { return m_toolbar; }
    platform::SegmentedControl* intervalSegments() const { return m_intervalSegments; }
    platform::SegmentedControl* logTableSegments() const { return m_logTableSegments; }
    // How many times the display was rebuilt; the tests count rebuilds.
    int displayUpdateCount() const { return m_displayUpdateCount; }

    // Rebuilds the displayed summary; the log code calls it after a new entry is added and after a
    // calculation that affects a chart of the active configuration.
    void updateDisplay();
    platform::PredicateRef timelineFilterPredicate() const;
    static platform::PredicateRef datePredicate(platform::Date date, platform::PredicateOperatorType type);
    void updateActivityControllerPredicateAndRearrange(bool rearrange);
    void updateStatusMessageWithActivities(const QList<platform::ObjectRef>& activities, const LogEntries& history);
    static QString logStatusText(qsizetype entries);
    void updateCurrentIntervalIndexSelection();
    void updateUserInterfaceInResponseToConfigurationChange();
    // The completion runs once in every case: after the reveal or hide animation, or at once when
    // nothing has to move.
    void updateLogTableVisibilityWithCompletionHandler(std::function<void()> completion);
    void setActiveConfiguration(const std::optional<QString>& key);
    QString newConfigurationName() const;
    // Retargets an entry editor that is already open, opens a new editor only when no popover is
    // showing, and otherwise does nothing.
    void editAthleteHistoryItems(const LogEntries& items, const QRectF& anchorFrame);
    // Takes a controller that deletes itself once closed; the window keeps only a weak reference
    // to it in m_currentPopover.
    void showAuxiliaryWindowWithController(QZShapeWindowController* controller, const QRectF& anchorFrame);
    // Closes the current popover unless it is already closing, and forgets it in both cases.
    void notifyActivityControllersToClose();

    // ---- window ----
    QString windowTitleForDocumentDisplayName(const QString& displayName) const override;
    void fileURLsDropped(const QList<QUrl>& urls) override;
    void windowWillClose() override;

    // ---- actions ----
    void makeChartZoomIn(const platform::ActionArgument& sender);
    void makeChartZoomOut(const platform::ActionArgument& sender);
    void makeChartZoomAll(const platform::ActionArgument& sender);
    void toggleChartShowGridLines(const platform::ActionArgument& sender);
    void changeSelectedInterval(const platform::ActionArgument& sender);
    void toggleLogTable(const platform::ActionArgument& sender);
    void showAthleteLog(const platform::ActionArgument& sender);
    void addLogEntry(const platform::ActionArgument& sender);
    void addNewLogEntry(const platform::ActionArgument& sender);
    void editLogEntries(const platform::ActionArgument& sender);
    void deleteLogEntries(const platform::ActionArgument& sender);
    void calculateMissingHeartrateValueForCurrentItem(const platform::ActionArgument& sender);
    void calculateMissingHeartrateValuesForAllItems(const platform::ActionArgument& sender);
    void calculateMissingMetabolicValuesForCurrentItem(const platform::ActionArgument& sender);
    void calculateMissingMetabolicValuesForAllItems(const platform::ActionArgument& sender);
    void gotoActivity(const platform::ActionArgument& sender);
    void addNewConfiguration(const platform::ActionArgument& sender);
    void renameActiveConfiguration(const platform::ActionArgument& sender);
    void removeActiveConfiguration(const platform::ActionArgument& sender);
    void activityGroupSelectionChanged(const platform::ActionArgument& sender);
    // Registered so the selector has a receiver; selection changes need no work here.
    void tableRowSelectionChanged(const platform::ActionArgument&) {}
    // Enables each command from the current state and sets the check state of the grid-line item;
    // selectors it does not list stay enabled.
    bool validateMenuItem(platform::MenuItem& item) override;

    // ---- delegates ----
    void multiSplitViewDidResizeArea(QZMultiSplitView& view, QZMultiSplitLayoutArea* area) override;
    void multiSplitViewDidOrderInView(QZMultiSplitView&, platform::View*, platform::View*) override {}
    void athleteSelectionCoordinatorDidUpdateSelection(TarvikAthleteSelectionCoordinator& coordinator,
                                                       const QVariant& selectionId, qint64 fromIndex,
                                                       qint64 toIndex) override;
    void activitySelectionCoordinatorDidChangeSelection(TarvikActivitySelectionCoordinator& coordinator,
                                                        const std::shared_ptr<QZChartSeriesSelection>& selection,
                                                        const platform::Ref<Activity>& activity, qint64 fromIndex,
                                                        qint64 toIndex) override;
    // Called on a table selection; it only moves an editor that is already open and never opens
    // one.
    void athleteHistoryTableViewControllerDidSelectItems(AthleteHistoryTableViewController& controller,
                                                         const LogEntries& items, const QRectF& anchorFrame) override;
    // Called when the table asks for an edit; any popover that is not an entry editor is closed
    // first, so it cannot block the edit.
    void athleteHistoryTableViewControllerWantsEditItems(AthleteHistoryTableViewController& controller,
                                                         const LogEntries& items, const QRectF& anchorFrame) override;
    // Both close notices clear m_currentPopover, but this one clears it whatever popover is
    // current.
    void shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController& controller) override;
    void shapeWindowControllerWindowDidClose(QZShapeWindowController& controller) override;
    // Called when the new-entry sheet ends, whether or not an entry was added.
    void newAthleteItemSheetDidClose(NewAthleteItemSheetController& sheet) override;
    void tarvikSummaryConfigurationSheetControllerDidEnd(TarvikSummaryConfigurationSheetController& sheet, long returnCode,
                                                         bool changed, const std::optional<QString>& newName) override;
    void variableConfigurationControllerRequestsEditConfigurationItemWithKey(
        TarvikDocumentVariableConfigurationController& controller, const QString& key, const QString& name,
        bool isNewItem) override;
    void variableConfigurationControllerRequestsNewConfiguration(TarvikDocumentVariableConfigurationController& controller) override;
    void variableConfigurationControllerRequestsRemovalOfActiveConfiguration(
        TarvikDocumentVariableConfigurationController& controller) override;
    void variableConfigurationControllerRequestsSetActiveConfigurationKey(TarvikDocumentVariableConfigurationController& controller,
                                                                          const std::optional<QString>& key) override;
    platform::ToolbarItemRef itemForItemIdentifier(platform::Toolbar& toolbar, const QString& identifier,
                                                   bool willBeInserted) override;
    QStringList allowedItemIdentifiers(platform::Toolbar& toolbar) override;
    QStringList defaultItemIdentifiers(platform::Toolbar& toolbar) override;
    void toolbarWillAddItem(const platform::Notification& notification) override;
    void toolbarDidRemoveItem(const platform::Notification& notification) override;

protected:
    void loadWindow() override;
    void awakeFromNib() override;

private:
    void setupSplitView();
    void setupToolbar();
    void startObserving();
    void stopObserving();
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    // The display update's own list of the arranged activities, converted once.
    void updateStatusMessage(const QList<std::shared_ptr<Activity>>& activities, const LogEntries& history);
    void timelineSelectionStartDateChanged();
    void timelineSelectionEndDateChanged();
    void editConfiguration(const QString& key, const QString& name, bool isNewItem);
    void updateDisplayAfterCalculationForChartType(int chartType);
    // True only with an athlete whose birthday is set; the heart rate commands are enabled only
    // then.
    bool athleteHasBirthday() const;
    // Zero when no athlete is attached.
    qsizetype logEntryCount() const;
    platform::WindowController* mainWindowController() const;

    std::shared_ptr<TarvikData> m_data;
    // May be null; every log command checks it and does nothing without an athlete.
    std::shared_ptr<TarvikAthlete> m_athlete;
    std::shared_ptr<TarvikDocumentPreferences> m_documentPreferences;
    // A raw pointer that may be null, in which case the log table counts as hidden and its toggle
    // has no effect.
    TarvikDocumentSummaryPreferences* m_preferences = nullptr;
    TarvikActivitySelectionCoordinator m_activitySelectionCoordinator;
    TarvikAthleteSelectionCoordinator m_athleteSelectionCoordinator;
    std::unique_ptr<TarvikDocumentVariableConfigurationController> m_configurationController;
    std::shared_ptr<ActivityGroupsViewController> m_groupsViewController;
    std::shared_ptr<TarvikSummaryTimelineViewController> m_timelineViewController;
    std::shared_ptr<ChartViewController> m_chartViewController;
    std::shared_ptr<AthleteHistoryTableViewController> m_historyTableViewController;
    std::shared_ptr<QZStatusViewController> m_statusViewController;
    // Weak, because a shown popover deletes itself when closed; it is cleared when the popover
    // closes or is replaced.
    platform::WeakPtr<QZShapeWindowController> m_currentPopover;
    // Non-null exactly while the new-entry sheet is open, which keeps a second sheet from opening.
    std::shared_ptr<NewAthleteItemSheetController> m_newEntrySheet;
    std::shared_ptr<TarvikSummaryConfigurationSheetController> m_configurationSheet;
    std::shared_ptr<platform::Toolbar> m_toolbar;
    // QPointer turns null when the control is destroyed, so code can test it before use.
    QPointer<platform::SegmentedControl> m_intervalSegments;
    // Segment 0 is kept selected exactly while the preferences ask for the log table.
    QPointer<platform::SegmentedControl> m_logTableSegments;
    QPointer<platform::SegmentedControl> m_addEntrySegments;
    QPointer<platform::PopUpButton> m_configurationPopup;
    QPointer<platform::PopUpButton> m_actionPopup;
    QPointer<QZMultiSplitView> m_multiSplitView;
    std::shared_ptr<platform::QZArrayController> m_activityController;
    std::vector<platform::NotificationObservation> m_notificationObservations;
    // Empty until the chart selects an activity; gotoActivity is enabled only while it holds a
    // value.
    std::optional<QString> m_selectedChartActivityId;
    bool m_isNewItem = false;
    bool m_temporarilyBlockDisplayUpdates = false;
    bool m_startDateChanged = false;
    bool m_updateInProgress = false;
    bool m_observing = false;
    int m_displayUpdateCount = 0;
};
