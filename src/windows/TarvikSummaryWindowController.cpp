/*
 * Runs the training summary window of a document. The window is split into an activity-groups
 * outline, an athlete log table, a history chart, a timeline strip and a status bar, all built in
 * setupSplitView. The controller keeps an array controller of the document's activities, filtered
 * by the selected groups and the timeline range. It also observes the preferences, that list, the
 * athlete's weight history, unit options and the timeline selection. Each of these changes ends in
 * updateDisplay, which refilters the log entries and feeds the table, chart and status line.
 * Actions that refer to a specific activity are forwarded to the document's main window.
 */
#include "src/windows/TarvikSummaryWindowController.h"

#include "src/charts/ChartViewController.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/core/model/Activity.h"
#include "src/views/ActivityGroupsMainWindow.h"
#include "src/views/ActivityGroupsViewController.h"
#include "src/windows/TarvikSummaryMainWindow.h"
#include "src/windows/TarvikSummaryTimelineViewController.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "framework/chart/QZChartView.h"
#include "framework/common/AppPreferences.h"
#include "framework/controls/QZMultiSplitLayoutArea.h"
#include "framework/controls/QZStatusViewController.h"
#include "platform/archive/CodedValueVariant.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Document.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

const QString kSummaryArrangedObjects = QStringLiteral("arrangedObjects");
const QString kSummaryShowGridLines = QStringLiteral("showGridLines");
const QString kSummaryWeightHistory = QStringLiteral("weightHistory");
const QString kSummaryUnitOptions = QStringLiteral("unitOptions");
const QString kSummarySelectionStart = QStringLiteral("selectionStartDate");
const QString kSummarySelectionEnd = QStringLiteral("selectionEndDate");

// Context tags: observeValueForKeyPath tells the observations apart by these pointers, not by key
// path.
const char kSummaryShowGridLinesContext[] = "kTarvikSummaryWindowControllerShowGridLinesChangeContext";
const char kSummaryArrangedObjectsContext[] = "kTarvikSummaryWindowControllerArrangedObjectsChangeContext";
const char kSummaryUnitOptionsContext[] = "kTarvikSummaryWindowControllerUnitOptionsChangeContext";
const char kSummaryWeightHistoryContext[] = "kTarvikSummaryWindowControllerWeightHistoryChangeContext";
const char kSummaryStartDateContext[] = "kTarvikSummaryWindowControllerTimelineSelectionStartDateChangeContext";
const char kSummaryEndDateContext[] = "kTarvikSummaryWindowControllerTimelineSelectionEndDateChangeContext";

// Two empty optionals count as equal; one empty and one set never do.
bool sameOptionalDate(const std::optional<Date>& a, const std::optional<Date>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

} // namespace

// The athlete and the summary preferences are taken once here. m_preferences is a borrowed pointer
// into m_documentPreferences, which this object keeps alive.
TarvikSummaryWindowController::TarvikSummaryWindowController(std::shared_ptr<TarvikData> data,
                                                             std::shared_ptr<TarvikDocumentPreferences> preferences)
    : m_data(std::move(data)),
      m_athlete(m_data ? m_data->athleteRef() : nullptr),
      m_documentPreferences(std::move(preferences)),
      m_preferences(m_documentPreferences ? m_documentPreferences->summaryPreferences().get() : nullptr)
{
    // A change driven by one coordinator holds the other off while it spreads.
    m_activitySelectionCoordinator.setDelegate(this);
    m_athleteSelectionCoordinator.setDelegate(this);
    m_activitySelectionCoordinator.setCompanionCoordinator(&m_athleteSelectionCoordinator);
    m_athleteSelectionCoordinator.setCompanionCoordinator(&m_activitySelectionCoordinator);
    // The configuration controller gets a null configuration when there are no summary
    // preferences.
    m_configurationController = std::make_unique<TarvikDocumentVariableConfigurationController>(
        m_preferences ? m_preferences->variableConfiguration() : nullptr, this);
}

TarvikSummaryWindowController::~TarvikSummaryWindowController()
{
    // The popover's delegate is cleared before it is closed without notification, so closing it
    // cannot call back into this object while it is being destroyed.
    if (QZShapeWindowController* popover = m_currentPopover.get()) {
        popover->setDelegate(nullptr);
        popover->closeImmediatelyAndDoNotNotify();
    }
    // Observers are removed before the delegates are cleared; stopObserving does nothing if
    // observation never started.
    stopObserving();
    if (m_historyTableViewController)
        m_historyTableViewController->setHistoryDelegate(nullptr);
    if (m_multiSplitView)
        m_multiSplitView->setDelegate(nullptr);
    if (m_toolbar)
        m_toolbar->setDelegate(nullptr);
}

// ---- window ------------------------------------------------------------------------------

void TarvikSummaryWindowController::loadWindow()
{
    // The interface "TarvikSummary": a document window holding the split view.
    auto window = std::make_unique<TarvikDocumentMainWindow>(QRectF(140, 140, 1100, 760));
    // The split view is sized to the window's content rectangle and resizes with it.
    auto* split = new QZMultiSplitView(QRectF(QPointF(), window->contentRect().size()));
    split->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    window->setContentView(split);
    window->awakeFromNib();
    m_multiSplitView = split;
    // Created here, before awakeFromNib binds it and before startObserving registers on it.
    m_activityController = std::make_shared<QZArrayController>();
    m_activityController->setAvoidsEmptySelection(false);
    // The window's own awakeFromNib has already run, so ownership passes to the base class only
    // once the window is complete.
    setWindow(std::move(window));
}

void TarvikSummaryWindowController::awakeFromNib()
{
    // Order matters: setupSplitView creates the timeline, chart and groups controllers that
    // startObserving and the UI update use.
    if (m_data)
        m_activityController->bind(BindingName::ContentArray, m_data, QStringLiteral("activities"));
    setupSplitView();
    setupToolbar();
    startObserving();
    updateUserInterfaceInResponseToConfigurationChange();
    // Keyboard focus starts in the groups outline, provided the window exists.
    if (Window* window = windowIfLoaded(); window && m_groupsViewController)
        window->setInitialFirstResponder(m_groupsViewController->view());
}

QString TarvikSummaryWindowController::windowTitleForDocumentDisplayName(const QString& displayName) const
{
    // The localized template's "%@" is replaced with the document's display name.
    return localized(QStringLiteral("UI:%@ \u2014 Training Summary")).replace(QStringLiteral("%@"), displayName);
}

// Returns the first other window controller of the same document that implements
// TarvikSummaryMainWindow. It returns null when there is no document or no such controller.
WindowController* TarvikSummaryWindowController::mainWindowController() const
{
    Document* owner = document();
    if (!owner)
        return nullptr;
    for (const auto& controller : owner->windowControllers())
        if (controller.get() != this && dynamic_cast<TarvikSummaryMainWindow*>(controller.get()))
            return controller.get();
    return nullptr;
}

// Does nothing when the main window is missing or does not accept dropped files.
void TarvikSummaryWindowController::fileURLsDropped(const QList<QUrl>& urls)
{
    // The main window imports them, with its sync manager.
    if (auto* target = dynamic_cast<TarvikDocumentWindowFileDropping*>(mainWindowController()))
        target->fileURLsDropped(urls);
}

void TarvikSummaryWindowController::windowWillClose()
{
    // The chart layout is saved after the base class has handled the close.
    TarvikBaseWindowController::windowWillClose();
    if (m_chartViewController)
        m_chartViewController->saveLayout();
}

// Needs both a main window and an activity id from the last chart selection. The cast below cannot
// fail, because mainWindowController returns only controllers that pass it.
void TarvikSummaryWindowController::gotoActivity(const ActionArgument&)
{
    WindowController* main = mainWindowController();
    if (!main || !m_selectedChartActivityId)
        return;
    dynamic_cast<TarvikSummaryMainWindow*>(main)->selectActivityWithId(*m_selectedChartActivityId);
    main->showWindow();
}

// ---- split layout ------------------------------------------------------------------------

void TarvikSummaryWindowController::setupSplitView()
{
    using Area = QZMultiSplitLayoutArea;
    // The log table area is created with the inverse of showLogTable() as its last argument, so
    // its initial state follows that setting.
    const bool showTable = showLogTable();
    const auto groups = Area::areaWithName(kTarvikSummaryWindowControllerGroupsSplitAreaName, 0.01, 188, 300, 188, true);
    const auto table = Area::areaWithName(kTarvikSummaryWindowControllerTableSplitAreaName, 0.1, 100, 0, 300, false, {}, {},
                                          !showTable);
    // The chart area and its container share one name.
    const auto chart = Area::areaWithName(kTarvikSummaryWindowControllerContentSplitAreaName, 0.9, 250, 0, 0, false);
    // The tree is: outer holds groups and content, and content holds the log table and the chart.
    // Status, outer and timeline are added to the split view in that order.
    const auto content = Area::areaWithName(kTarvikSummaryWindowControllerContentSplitAreaName, 0.9, 0, 0, 0, true, {table, chart});
    const auto outer = Area::areaWithName(kTarvikSummaryWindowControllerOuterSplitAreaName, 0.9, 0, 0, 0, false, {groups, content});
    const auto timeline = Area::areaWithName(kTarvikSummaryWindowControllerTimelineSplitAreaName, 0.01, 120, 120, 0, false);
    const auto status = Area::areaWithName(kTarvikSummaryWindowControllerStatusSplitAreaName, 0.01, 24, 24, 0, false);

    // This method dereferences the document preferences and the data without checks; awakeFromNib
    // calls it after loadWindow.
    const auto& summary = m_documentPreferences->summaryPreferences();
    // The chart controller receives both selection coordinators, so chart selections reach
    // activitySelectionCoordinatorDidChangeSelection and
    // athleteSelectionCoordinatorDidUpdateSelection.
    m_chartViewController = std::make_shared<ChartViewController>(
        summary, summary->variableConfiguration(), &m_activitySelectionCoordinator, &m_athleteSelectionCoordinator,
        ChartViewManagementController::ModeHistory, m_data->activityTypeStore(), m_athlete, nullptr);
    ChartViewManagementController& manager = m_chartViewController->chartManager();
    manager.setVariableConfigurationForDistributionHistory(m_documentPreferences->variableConfiguration());
    manager.setZonesDistributionIndex(m_data->zonesDistributionIndex());
    m_chartViewController->setEffectiveBlendingMode(VisualEffectView::BlendingMode::BehindWindow);
    m_chartViewController->setupViewInMultiSplitArea(chart.get(), nullptr, QString());
    if (QZChartView* view = m_chartViewController->chart())
        view->preferences()->setAutoLayoutPreferOneCurveGroupThreshold(0);

    // The groups outline works on the summary's own set of collapsed groups. Its selection changes
    // arrive as the ActivityGroupsMainWindow selection action on this object.
    m_groupsViewController = std::make_shared<ActivityGroupsViewController>(m_data.get(), &m_preferences->collapsedActivityGroups(),
                                                                            false, false);
    m_groupsViewController->setUsesVisualEffectsBackground(false);
    m_groupsViewController->setupViewInMultiSplitArea(groups.get(), this, ActivityGroupsMainWindow::kActivityGroupSelectionChanged);
    m_groupsViewController->setShowsBadges(false);
    // The outline's context menu is removed in this window.
    if (OutlineView* outline = m_groupsViewController->outline())
        outline->setMenu(nullptr);

    m_historyTableViewController = std::make_shared<AthleteHistoryTableViewController>(m_data, m_documentPreferences.get());
    m_historyTableViewController->setupViewInMultiSplitArea(table.get(), this, QStringLiteral("tableRowSelectionChanged:"));
    m_historyTableViewController->setHistoryDelegate(this);

    m_statusViewController = std::make_shared<QZStatusViewController>(false);
    m_statusViewController->setUsesVisualEffectsBackground(true);
    m_statusViewController->setEffectiveBlendingMode(VisualEffectView::BlendingMode::BehindWindow);
    m_statusViewController->setupViewInMultiSplitArea(status.get(), this, QString());

    // The timeline is given the document preferences, from which it reads the stored selection and
    // the legacy filter index.
    m_timelineViewController = std::make_shared<TarvikSummaryTimelineViewController>(m_data, m_documentPreferences.get());
    setupViewInMultiSplitArea(*m_timelineViewController, timeline.get());

    // A stored layout is used only if it decodes to a non-empty map. Otherwise null is passed and
    // the split view uses the areas' defaults.
    QVariantMap storedLayout;
    const QVariant stored = m_documentPreferences->splitLayoutForKey(kTarvikSummaryWindowControllerSplitLayoutKey).toVariant();
    if (stored.typeId() == QMetaType::QVariantMap)
        storedLayout = stored.toMap();
    m_multiSplitView->addAreas({status, outer, timeline}, true, storedLayout.isEmpty() ? nullptr : &storedLayout);
    m_multiSplitView->setDelegate(this);
}

// Each resize saves the whole layout under the same key that setupSplitView reads.
void TarvikSummaryWindowController::multiSplitViewDidResizeArea(QZMultiSplitView& view, QZMultiSplitLayoutArea*)
{
    m_documentPreferences->saveSplitLayout(codedValueFromVariant(view.currentLayout()),
                                           kTarvikSummaryWindowControllerSplitLayoutKey);
}

// ---- observation -------------------------------------------------------------------------

void TarvikSummaryWindowController::startObserving()
{
    // The guard makes repeated calls harmless and pairs with the same guard in stopObserving.
    if (m_observing)
        return;
    m_observing = true;
    auto& center = NotificationCenter::defaultCenter();
    // During a bulk import of log entries, weight-history changes are held back so the window does
    // not rebuild once per entry.
    m_notificationObservations.push_back(center.observe(kTarvikDataWillAddMultipleAthleteLogEntriesNotificationName,
                                                        m_athlete.get(), [this](const Notification&) {
                                                            m_temporarilyBlockDisplayUpdates = true;
                                                        }));
    // An import may post this from its thread: the rebuild runs on the main thread.
    const WeakPtr<ActionTarget> alive(this);
    // The weak reference lets the queued block do nothing if this controller is gone before it
    // runs. The block runs one updateDisplay and only then lifts the block.
    m_notificationObservations.push_back(center.observe(
        kTarvikDataDidAddMultipleAthleteLogEntriesNotificationName, m_athlete.get(), [this, alive](const Notification&) {
            MainQueue::async([this, alive] {
                if (!alive)
                    return;
                updateDisplay();
                m_temporarilyBlockDisplayUpdates = false;
            });
        }));
    m_preferences->addObserver(this, kSummaryShowGridLines, ObservingOptionNew, kSummaryShowGridLinesContext);
    m_activityController->addObserver(this, kSummaryArrangedObjects, ObservingOptionNew, kSummaryArrangedObjectsContext);
    // The weight history is observed only when the document has an athlete. stopObserving checks
    // the same condition, so adding and removing stay paired.
    if (m_athlete)
        m_athlete->addObserver(this, kSummaryWeightHistory, ObservingOptionNew, kSummaryWeightHistoryContext);
    AppPreferences::sharedPreferences().addObserver(this, kSummaryUnitOptions, ObservingOptionNew, kSummaryUnitOptionsContext);
    // The timeline always announces a start change before an end change; the two handlers below
    // rely on that order.
    m_timelineViewController->addObserver(this, kSummarySelectionStart, ObservingOptionNew, kSummaryStartDateContext);
    m_timelineViewController->addObserver(this, kSummarySelectionEnd, ObservingOptionNew, kSummaryEndDateContext);
}

void TarvikSummaryWindowController::stopObserving()
{
    if (!m_observing)
        return;
    m_observing = false;
    // Clears the stored notification observation handles before the key-value observers are
    // removed in the same order as they were added.
    m_notificationObservations.clear();
    m_preferences->removeObserver(this, kSummaryShowGridLines, kSummaryShowGridLinesContext);
    m_activityController->removeObserver(this, kSummaryArrangedObjects, kSummaryArrangedObjectsContext);
    if (m_athlete)
        m_athlete->removeObserver(this, kSummaryWeightHistory, kSummaryWeightHistoryContext);
    AppPreferences::sharedPreferences().removeObserver(this, kSummaryUnitOptions, kSummaryUnitOptionsContext);
    m_timelineViewController->removeObserver(this, kSummarySelectionStart, kSummaryStartDateContext);
    m_timelineViewController->removeObserver(this, kSummarySelectionEnd, kSummaryEndDateContext);
}

void TarvikSummaryWindowController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&, const void* context)
{
    if (context == kSummaryShowGridLinesContext) {
        if (m_chartViewController && m_chartViewController->chart())
            m_chartViewController->chart()->preferences()->setShowGridLines(m_preferences->showGridLines());
    } else if (context == kSummaryArrangedObjectsContext) {
        // While the controller reports that a rearrangement is pending, the change caused by
        // setting a new filter is skipped. The display is then rebuilt on the later rearrangement
        // rather than twice.
        if (!m_activityController->willRearrangeLater())
            updateDisplay();
    } else if (context == kSummaryWeightHistoryContext) {
        // Skipped during a bulk log import; the did-add notification handler updates once at the
        // end instead.
        if (!m_temporarilyBlockDisplayUpdates)
            updateDisplay();
    } else if (context == kSummaryUnitOptionsContext) {
        updateDisplay();
    } else if (context == kSummaryStartDateContext) {
        timelineSelectionStartDateChanged();
    } else if (context == kSummaryEndDateContext) {
        timelineSelectionEndDateChanged();
    }
}

// ---- display -----------------------------------------------------------------------------

void TarvikSummaryWindowController::updateDisplay()
{
    // Does nothing before the chart exists. m_displayUpdateCount counts every update that gets
    // past this check.
    if (!m_data || !m_chartViewController)
        return;
    ++m_displayUpdateCount;
    // The chart's unfiltered list is filtered only by activity type, not by the timeline range.
    // Activities of the selected types outside the range therefore still reach
    // setupChartForActivities.
    TarvikData::ActivityList unfiltered = m_data->activities();
    if (const PredicateRef types = m_groupsViewController->currentCompoundActivityTypePredicate())
        unfiltered.removeIf([&](const TarvikData::ActivityRef& activity) { return !types->evaluateWithObject(ObjectRef(activity)); });
    LogEntries history = m_athlete ? m_athlete->weightHistory() : LogEntries();
    // Log entries are filtered by the stored timeline range; with no range, all of them are kept.
    if (const PredicateRef range = timelineFilterPredicate())
        history.removeIf([&](const TarvikAthleteWeightHistoryItem::Ref& item) { return !range->evaluateWithObject(ObjectRef(item)); });
    m_historyTableViewController->setItems(history);
    // The table gets the entries in their filtered order, while the chart gets a copy sorted by
    // date. The stable sort keeps entries with equal dates in their original order.
    LogEntries byDate = history;
    std::stable_sort(byDate.begin(), byDate.end(), [](const auto& a, const auto& b) { return a->date() < b->date(); });
    ChartViewManagementController& manager = m_chartViewController->chartManager();
    manager.setAthleteHistory(byDate);
    TarvikData::ActivityList arranged;
    // The arranged list is filtered by both the group selection and the timeline range through the
    // array controller's predicate.
    for (const ObjectRef& object : m_activityController->arrangedObjects())
        if (auto activity = std::dynamic_pointer_cast<Activity>(object))
            arranged << activity;
    manager.setupChartForActivities(arranged, unfiltered);
    updateStatusMessage(arranged, history);
}

PredicateRef TarvikSummaryWindowController::datePredicate(Date date, PredicateOperatorType type)
{
    return ComparisonPredicate::withKeyPath(QStringLiteral("date"), type, QVariant::fromValue(date));
}

// Built from the preferred dates held in the preferences, not from the live timeline selection. It
// therefore reflects what the selection handlers last stored. Both bounds are inclusive. With only
// a start date the result is a single ">=" predicate, with both dates an AND of two, and with
// neither it is null, meaning no filter.
PredicateRef TarvikSummaryWindowController::timelineFilterPredicate() const
{
    if (!m_timelineViewController)
        return nullptr;
    QList<PredicateRef> parts;
    if (const auto start = m_timelineViewController->preferredSelectionStartDate())
        parts << datePredicate(*start, PredicateOperatorType::GreaterThanOrEqualTo);
    if (const auto end = m_timelineViewController->preferredSelectionEndDate())
        parts << datePredicate(*end, PredicateOperatorType::LessThanOrEqualTo);
    if (parts.isEmpty())
        return nullptr;
    return parts.size() == 1 ? parts.first() : CompoundPredicate::andPredicate(parts);
}

void TarvikSummaryWindowController::updateActivityControllerPredicateAndRearrange(bool rearrange)
{
    QList<PredicateRef> parts;
    if (PredicateRef groups = m_groupsViewController->currentCompoundPredicate())
        parts << groups;
    if (PredicateRef range = timelineFilterPredicate())
        parts << range;
    // Zero parts give no filter, one part is used as it is, and two are combined with AND.
    const PredicateRef predicate =
        parts.isEmpty() ? nullptr : parts.size() == 1 ? parts.first() : CompoundPredicate::andPredicate(parts);
    // The new filter changes the arranged objects; one rearrangement afterwards rebuilds once.
    if (rearrange)
        m_activityController->setWillRearrangeLater(true);
    m_activityController->setFilterPredicate(predicate);
    if (rearrange)
        m_activityController->rearrangeObjects();
}

// Only records the new start date and marks it as changed, without refiltering. The end
// notification that always follows handles both dates in a single rearrangement. Nothing is
// recorded if the stored start already matches.
void TarvikSummaryWindowController::timelineSelectionStartDateChanged()
{
    const auto shown = m_timelineViewController->selectionStartDate();
    if (sameOptionalDate(m_preferences->activeConfigurationTimelineSelectionStartDate(), shown))
        return;
    m_startDateChanged = true;
    m_preferences->setActiveConfigurationTimelineSelectionStartDate(shown);
}

void TarvikSummaryWindowController::timelineSelectionEndDateChanged()
{
    // Uses the effective end date. For example, when only the start was dragged, the end matches
    // the stored value but m_startDateChanged is set, so one rearrangement still runs.
    const auto shown = m_timelineViewController->effectiveSelectionEndDate();
    if (!sameOptionalDate(m_preferences->activeConfigurationTimelineSelectionEndDate(), shown)) {
        // Stored before rearranging, because timelineFilterPredicate reads the dates back from the
        // preferences.
        m_preferences->setActiveConfigurationTimelineSelectionEndDate(shown);
        updateActivityControllerPredicateAndRearrange(true);
    } else if (m_startDateChanged) {
        updateActivityControllerPredicateAndRearrange(true);
    }
    // Reset in every case, so a start change is never carried over to a later, unrelated end
    // notification.
    m_startDateChanged = false;
}

// Zero gives the "no entries" text, one the singular noun and any other count the plural, with the
// count filled in by the localized format.
QString TarvikSummaryWindowController::logStatusText(qsizetype entries)
{
    if (entries == 0)
        return localized(QStringLiteral("UI-AL:no entries"));
    return localizedFormat(QStringLiteral("UI-STATUS:%ld %@"), qint64(entries),
                                     localized(entries == 1 ? QStringLiteral("UI-AL:entry") : QStringLiteral("UI-AL:entries")));
}

// Keeps only the Activity objects from a generic object list, then builds the same message as
// updateStatusMessage.
void TarvikSummaryWindowController::updateStatusMessageWithActivities(const QList<ObjectRef>& activities,
                                                                      const LogEntries& history)
{
    if (!m_statusViewController)
        return;
    TarvikDataStatus::Activities list;
    for (const ObjectRef& object : activities)
        if (auto activity = std::dynamic_pointer_cast<Activity>(object))
            list.push_back(activity);
    updateStatusMessage(list, history);
}

void TarvikSummaryWindowController::updateStatusMessage(const QList<std::shared_ptr<Activity>>& activities,
                                                        const LogEntries& history)
{
    if (!m_statusViewController)
        return;
    // The activity part comes from TarvikDataStatus for the document's athlete and is joined with
    // the log-entry count into one status line.
    const QString activityPart =
        TarvikDataStatus(m_athlete.get()).activityStatusMessageWithActivities(activities, true, 3);
    m_statusViewController->setStatus(localizedFormat(QStringLiteral("UI-Summary:status:%@,%@"), activityPart,
                                                                logStatusText(history.size())),
                                      true);
}

// ---- selections --------------------------------------------------------------------------

void TarvikSummaryWindowController::activityGroupSelectionChanged(const ActionArgument&)
{
    // Group selection changes that happen while an update is in progress are ignored, so they
    // neither refilter nor overwrite the stored selection.
    if (m_updateInProgress)
        return;
    updateActivityControllerPredicateAndRearrange(true);
    // The selected node ids are stored only after refiltering, as the active configuration's group
    // selection.
    m_preferences->setActiveConfigurationActivityGroupSelectionValues(m_groupsViewController->selectedNodesIds());
}

void TarvikSummaryWindowController::athleteSelectionCoordinatorDidUpdateSelection(TarvikAthleteSelectionCoordinator&,
                                                                                  const QVariant&, qint64 fromIndex,
                                                                                  qint64 toIndex)
{
    // Only logs the indices; athlete selections do not change this window.
    logLine(QStringLiteral("athleteSelectionCoordinator: fromIndex: %1; toIndex: %2").arg(fromIndex).arg(toIndex));
}

void TarvikSummaryWindowController::activitySelectionCoordinatorDidChangeSelection(
    TarvikActivitySelectionCoordinator&, const std::shared_ptr<QZChartSeriesSelection>& selection,
    const Ref<Activity>&, qint64, qint64)
{
    // The previous id is cleared first, so an empty or unusable selection leaves no id and
    // gotoActivity does nothing.
    m_selectedChartActivityId.reset();
    const auto start = selection ? selection->startPoint() : nullptr;
    if (!start)
        return;
    // History points name the activities they stand for by id.
    const QVariant first = start->representedObjectForValueAtIndex(0);
    // An Activity object gives its unique id. Otherwise a non-empty string is taken as the id
    // itself.
    if (auto activity = std::dynamic_pointer_cast<Activity>(kvc::toObject(first)))
        m_selectedChartActivityId = activity->uniqueId();
    else if (!first.toString().isEmpty())
        m_selectedChartActivityId = first.toString();
}
