// The main window's menu validation: titles, ticks and hidden items follow the window's state, and
// each command is enabled only where it can run. The rows are tried in order and the first that
// names the item's action decides; any other action is enabled. Validation never fails: whatever
// is missing only disables the item.
#include "src/app/TarvikWindowController.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikSyncManager.h"
#include "src/charts/ChartViewController.h"
#include "src/charts/TrackViewController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/Activity.h"
#include "src/views/ActivityGroupsViewController.h"
#include "src/windows/DashboardCelebrationController.h"

#include "platform/core/Localization.h"
#include "platform/ui/Event.h"
#include "platform/ui/MenuItem.h"

#include <QHash>

using platform::localized;
using platform::MenuItem;

namespace {

// What most rows ask, read once per item.
struct WindowState {
    // Rules that need more than these flags query the controller through this reference.
    TarvikWindowController& window;
    const TarvikDocumentPreferences& preferences;
    // True while the empty-document overlay controller exists.
    bool overlay = false;
    // The track editor's flag and the dashboard's visibility, both read from the document
    // preferences.
    bool editing = false;
    bool dashboard = false;
    // False when there is no sync manager.
    bool importing = false;
    bool focus = false;
    // May be null; each rule that needs an activity tests it first.
    TarvikWindowController::ActivityRef current;

    // Neither the track editor nor the dashboard covers the window.
    bool uncovered() const { return !editing && !dashboard; }
};

using Rule = bool (*)(const WindowState&, MenuItem&);

// One rule serves every action in its list, so related commands such as the four display modes
// share their checks.
struct ValidationRow {
    QStringList actions;
    // A rule may set the item's title, tick or hidden state, and its return value is whether the
    // item is enabled.
    Rule rule;
};

void setTitle(MenuItem& item, const QString& key)
{
    // The argument is a localization key, not the text shown.
    item.setTitle(localized(key));
}

void setTicked(MenuItem& item, bool ticked)
{
    // Only on and off are set here; the mixed mark is set directly where it is needed.
    item.setState(ticked ? platform::ControlStateValueOn : platform::ControlStateValueOff);
}

// ---- window features ----

bool validateSidebar(const WindowState& s, MenuItem& item)
{
    // The title names what the command will do next, so a shown sidebar reads "Hide".
    setTitle(item, s.preferences.showSidebar() ? QStringLiteral("UI:OSX:Main Menu:Hide Sidebar")
                                               : QStringLiteral("UI:OSX:Main Menu:Show Sidebar"));
    // Disabled under the empty-document overlay and while the editor or the dashboard covers the
    // window.
    return !s.overlay && s.uncovered();
}

// The activities and the map cannot both be hidden: each toggle needs the other area shown.
bool validateActivitiesArea(const WindowState& s, MenuItem& item)
{
    setTitle(item, s.preferences.showActivities() ? QStringLiteral("UI:OSX:Main Menu:Hide Activities")
                                                  : QStringLiteral("UI:OSX:Main Menu:Show Activities"));
    // For example, with the track hidden this item is disabled, so the user cannot hide the
    // activities as well and leave both areas empty.
    return !s.overlay && s.preferences.showTrack() && s.uncovered();
}

bool validateTrackArea(const WindowState& s, MenuItem& item)
{
    setTitle(item, s.preferences.showTrack() ? QStringLiteral("Hide Track") : QStringLiteral("Show Track"));
    return !s.overlay && s.preferences.showActivities() && s.uncovered();
}

bool validateChartArea(const WindowState& s, MenuItem& item)
{
    setTitle(item, s.preferences.showChart() ? QStringLiteral("Hide Chart") : QStringLiteral("Show Chart"));
    // Unlike the other area toggles, this one stays enabled while the track editor is open; only
    // the overlay and the dashboard disable it.
    return !s.overlay && !s.dashboard;
}

bool validateFocusMode(const WindowState& s, MenuItem& item)
{
    setTitle(item, s.focus ? QStringLiteral("UI:OSX:Main Menu:Exit Focus Mode") : QStringLiteral("UI:OSX:Main Menu:Enter Focus Mode"));
    // Leaving focus mode is always possible once the window is uncovered; entering it also needs
    // canEnterFocusMode.
    return s.uncovered() && (s.focus || s.window.canEnterFocusMode());
}

bool validateEditAthlete(const WindowState& s, MenuItem&)
{
    // Stays enabled while the dashboard shows; only the overlay and the editor block it.
    return !s.overlay && !s.editing;
}

bool validateDashboard(const WindowState& s, MenuItem& item)
{
    // A celebration showing in the dashboard turns the item into its close command, with no tick;
    // any other dashboard controller, or none, gets the plain title and a tick that follows
    // visibility.
    if (dynamic_cast<DashboardCelebrationController*>(s.window.dashboardController())) {
        setTitle(item, QStringLiteral("OSX:UI:MainMenu:Close Celebration"));
    } else {
        setTitle(item, QStringLiteral("OSX:UI:MainMenu:Dashboard"));
        setTicked(item, s.dashboard);
    }
    return !s.overlay && !s.editing;
}

int displayModeOfAction(const QString& action)
{
    // An action's index in this list is compared with the stored display mode, so
    // switchToCalendarDisplay: gives 2 and is ticked when displayMode() is 2; an action not listed
    // gives -1.
    static const QStringList actions{QStringLiteral("switchToCollectionDisplay:"), QStringLiteral("switchToListDisplay:"),
                                     QStringLiteral("switchToCalendarDisplay:"), QStringLiteral("switchToSegmentDisplay:")};
    return int(actions.indexOf(action));
}

bool validateDisplayMode(const WindowState& s, MenuItem& item)
{
    setTicked(item, s.preferences.displayMode() == displayModeOfAction(item.action()));
    return !s.overlay && !s.editing;
}

bool validateTrackData(const WindowState& s, MenuItem& item)
{
    setTitle(item, s.editing ? QStringLiteral("UI:OSX:MainMenu:Close Track Editor") : QStringLiteral("UI:OSX:MainMenu:Edit Track Data"));
    // While editing, the item stays enabled so the editor can always be closed; opening it needs
    // no overlay, a current activity, the activities area shown, no focus mode and no dashboard.
    return s.editing || (!s.overlay && s.current && s.preferences.showActivities() && !s.focus && !s.dashboard);
}

// ---- custom groups and the map ----

bool validateSelectedCustomGroup(const WindowState& s, MenuItem&)
{
    const ActivityGroupsViewController* groups = s.window.groupsViewController();
    // Edit and delete both need the groups view to have a first custom group selected.
    return groups && groups->currentFirstCustomActivityGroup() && s.uncovered();
}

bool validateAddCustomGroup(const WindowState& s, MenuItem&)
{
    return !s.overlay && s.uncovered();
}

bool validateMapCommand(const WindowState& s, MenuItem& item)
{
    TrackViewController* map = s.window.trackViewController();
    // The map is asked last, so its own check runs only when the window is uncovered, the track is
    // shown and the map exists.
    return s.uncovered() && s.preferences.showTrack() && map && map->validateMenuItem(item);
}

// ---- the selection's equipment and setups ----

bool validateAssignEquipment(const WindowState& s, MenuItem& item)
{
    // The equipment's id travels on the item itself, so each piece of equipment in the menu is
    // checked separately.
    const QString equipmentId = item.representedObject().toString();
    const QList<TarvikWindowController::ActivityRef> selection = s.window.currentActivitySelection();
    // With no id or no selection the usage lookup is skipped and counts as 0, so the item is
    // unticked; 1 ticks it and 2 shows the mixed mark.
    const int usage = equipmentId.isEmpty() || selection.isEmpty() ? 0 : TarvikData::usageStateForEquipmentId(equipmentId, selection);
    // Used by some of the activities: the menu's mixed mark.
    item.setState(usage == 1 ? platform::ControlStateValueOn
                             : usage == 2 ? platform::ControlStateValueMixed : platform::ControlStateValueOff);
    const TarvikData* data = s.window.tarvikData().get();
    const TarvikEquipment* store = data ? data->equipmentStore().get() : nullptr;
    // The lookup runs only with a store and a non-empty id; otherwise the retired test below
    // cannot hold.
    const auto equipment = store && !equipmentId.isEmpty() ? store->findEquipmentWithId(equipmentId) : nullptr;
    // A retired piece can be taken off but never put on.
    const bool retiredInUse = usage != 0 && equipment && equipment->isRetired();
    // Example: a retired piece used by no selected activity gives usage 0 and stays enabled if the
    // window is uncovered; the same piece used by some of them disables the item.
    return s.uncovered() && !retiredInUse;
}

int setupKindOfAction(const QString& action)
{
    // The index is the setup kind: 0 common, 1 category, 2 activity type, the numbers setupTitle
    // and the configured kind are matched against.
    static const QStringList actions{QStringLiteral("switchActivityBasedSetupToCommon:"),
                                     QStringLiteral("switchActivityBasedSetupToCategory:"),
                                     QStringLiteral("switchActivityBasedSetupToActivityType:")};
    return int(actions.indexOf(action));
}

std::shared_ptr<TarvikActivityType> activityTypeOf(const TarvikWindowController::ActivityRef& activity)
{
    // Gives nullptr for a null activity and for a type that is not a TarvikActivityType.
    return activity ? std::dynamic_pointer_cast<TarvikActivityType>(activity->activityType()) : nullptr;
}

QString setupTitle(int kind, const TarvikActivityType* type)
{
    // Any kind but 1 or 2, including -1 for an unknown action, takes the common title.
    switch (kind) {
    case 1:
        return platform::localizedFormat(QStringLiteral("UI:Use Custom Settings of Category \"%@\""),
                                         type ? type->localizedCategory() : QString());
    case 2:
        return platform::localizedFormat(QStringLiteral("UI:Use Custom Settings for \"%@\" Activities"),
                                         type ? type->localizedName() : QString());
    default: return localized(QStringLiteral("UI:Use Common Settings"));
    }
}

bool validateActivityBasedSetup(const WindowState& s, MenuItem& item)
{
    const int kind = setupKindOfAction(item.action());
    const TarvikWindowController::ActivityRef primary = s.window.currentPrimaryActivity();
    if (!primary) {
        // With no primary activity only the common row shows, as a disabled, unticked "No
        // Selection"; the other two rows are hidden.
        item.setHidden(kind != 0);
        setTitle(item, QStringLiteral("UI:No Selection"));
        setTicked(item, false);
        return false;
    }
    item.setHidden(false);
    item.setTitle(setupTitle(kind, activityTypeOf(primary).get()));
    // Stays -1 when there is no configuration, so no row is ticked.
    int configuredKind = -1;
    if (const auto& configuration = s.preferences.variableConfiguration())
        configuration->configurationForActivity(primary.get(), &configuredKind);
    setTicked(item, configuredKind == kind);
    // The setup applies per activity type, so the rows are enabled only when the selected
    // activities share exactly one type id.
    return s.window.currentActivitySelectionActivityTypeIds().size() == 1 && s.uncovered();
}

bool validateSetupCaption(const WindowState& s, MenuItem& item)
{
    const TarvikWindowController::ActivityRef primary = s.window.currentPrimaryActivity();
    const auto type = activityTypeOf(primary);
    if (primary)
        item.setTitle(platform::localizedFormat(QStringLiteral("UI:Customized Chart, Track and Zones for \"%@\""),
                                                type ? type->localizedName() : QString()));
    else
        setTitle(item, QStringLiteral("UI:Customized Chart, Track and Zones"));
    // A caption only: its title follows the primary activity's type, but it is never enabled.
    return false;
}

// ---- search ----

bool validateClearSearchFilters(const WindowState& s, MenuItem&)
{
    // Enabled only while there are recent search filters to clear.
    return !s.preferences.recentSearchFilters().isEmpty() && s.uncovered();
}

bool validateGroupFromSearch(const WindowState& s, MenuItem&)
{
    // A group can be made only while a filter predicate is set.
    return s.window.filterPredicate() != nullptr && s.uncovered();
}

// ---- chart options ----

const TarvikDocumentChartPreferences* chartPreferences(const WindowState& s)
{
    return s.preferences.chartPreferences().get();
}

bool chartShown(const WindowState& s)
{
    // The chart counts as shown from its preference alone unless the dashboard covers it; the
    // track editor does not hide it here.
    return s.preferences.showChart() && !s.dashboard;
}

bool validateChartBasis(const WindowState& s, MenuItem& item)
{
    // Every action but distance-based counts as basis 1, so makeChartTimeBased: is ticked when the
    // chart basis is 1.
    const int basis = item.action() == QStringLiteral("makeChartDistanceBased:") ? 0 : 1;
    const TarvikDocumentChartPreferences* chart = chartPreferences(s);
    // With no chart preferences the item is unticked but may still be enabled.
    setTicked(item, chart && chart->chartBasis() == basis);
    return chartShown(s);
}

bool validateChartZoom(const WindowState& s, MenuItem& item)
{
    const ChartViewController* chart = s.window.chartViewController();
    // A missing chart controller or a hidden chart disables all three zoom commands before the
    // controller is asked.
    if (!chart || !chartShown(s))
        return false;
    if (item.action() == QStringLiteral("makeChartZoomIn:"))
        return chart->canZoomIn();
    if (item.action() == QStringLiteral("makeChartZoomOut:"))
        return chart->canZoomOut();
    // The remaining action, zoom all, and any other action reaching this rule.
    return chart->canZoomAll();
}

bool validateChartMetrics(const WindowState& s, MenuItem& item)
{
    const TarvikDocumentChartPreferences* chart = chartPreferences(s);
    // Ticked while the selection metrics are not hidden.
    setTicked(item, chart && !chart->selectionMetricsHidden());
    return chartShown(s);
}

int subdivisionOfAction(const QString& action)
{
    // The index is compared with the stored subdivision: none 0, sections 1, segments 2; any other
    // action gives -1 and is never ticked.
    static const QStringList actions{QStringLiteral("setChartSubdivisionNone:"), QStringLiteral("setChartSubDivisionsSections:"),
                                     QStringLiteral("setChartSubDivisionsSegments:")};
    return int(actions.indexOf(action));
}

bool validateChartSubdivision(const WindowState& s, MenuItem& item)
{
    const TarvikDocumentChartPreferences* chart = chartPreferences(s);
    setTicked(item, chart && chart->subdivision() == subdivisionOfAction(item.action()));
    return chartShown(s);
}

bool validateChartGridLines(const WindowState& s, MenuItem& item)
{
    const TarvikDocumentChartPreferences* chart = chartPreferences(s);
    setTicked(item, chart && chart->showGridLines());
    return chartShown(s);
}

// ---- the current activity ----

bool validateLaps(const WindowState& s, MenuItem&)
{
    // Needs the current activity to have at least one lap.
    return s.current && !s.current->laps().isEmpty() && s.uncovered();
}

bool validateCurrentActivityCommand(const WindowState& s, MenuItem&)
{
    // Every command on the current activity shares this one rule.
    return s.current && s.uncovered();
}

// Only e-mail can be reached here; the other services have no counterpart on this platform.
bool validateSharing(const WindowState& s, MenuItem& item)
{
    // Every other sharing item is hidden as well as disabled.
    const bool available = item.action() == QStringLiteral("shareUsingEmail:");
    item.setHidden(!available);
    return available && s.uncovered();
}

// ---- sync and import ----

bool validateSync(const WindowState& s, MenuItem& item)
{
    // Only two of the four actions get a title here; the others keep theirs.
    if (item.action() == QStringLiteral("syncWithDevice:"))
        setTitle(item, QStringLiteral("Sync with GPS Device"));
    else if (item.action() == QStringLiteral("syncAll:"))
        setTitle(item, QStringLiteral("UI:OSX:MainMenu:Sync All"));
    // Neither the overlay nor the dashboard blocks syncing or importing; only an import under way
    // or the editor does.
    return !s.importing && !s.editing;
}

// A hidden command: shown only while Ctrl, Alt and Shift are held as the menu opens.
bool validateIntegrate(const WindowState& s, MenuItem& item)
{
    constexpr platform::EventModifierFlags chord =
        platform::CommandKeyMask | platform::OptionKeyMask | platform::ShiftKeyMask;
    // All three keys must be held; holding further keys as well does not matter.
    const bool held = (platform::Event::currentModifierFlags() & chord) == chord;
    const TarvikData* data = s.window.tarvikData().get();
    // The command also needs data with at least one activity, no import under way and the editor
    // closed.
    const bool enabled = held && !s.importing && data && !data->activities().isEmpty() && !s.editing;
    item.setHidden(!enabled);
    return enabled;
}

// ---- segments, places and new activities ----

bool oneCurrentActivityOnTheMap(const WindowState& s)
{
    // Exactly one selected activity that is also current, no import, nothing covering the window
    // and the track shown.
    return s.current && s.window.currentActivitySelection().size() == 1 && !s.importing && s.uncovered()
           && s.preferences.showTrack();
}

bool validateNewSegment(const WindowState& s, MenuItem&)
{
    const TrackViewController* map = s.window.trackViewController();
    // The window's own test of the selection runs only after the map is known to have a selection.
    return oneCurrentActivityOnTheMap(s) && map && map->hasSelection() && s.window.makeNewSegmentFromSelectionTestOnly(true);
}

bool validateSegmentDownload(const WindowState& s, MenuItem&)
{
    return oneCurrentActivityOnTheMap(s) && s.window.canDownloadSegmentsFromStrava();
}

bool validateShowPlaces(const WindowState& s, MenuItem&)
{
    // Only needs a selection and no dashboard; the editor and the overlay do not block it.
    return !s.window.currentActivitySelection().isEmpty() && !s.dashboard;
}

bool validateNewActivity(const WindowState& s, MenuItem&)
{
    const TarvikDocument* document = s.window.tarvikDocument();
    // Needs a document of the current file type, with neither the editor nor the dashboard
    // showing.
    return !s.editing && document && document->isCurrentFileType() && !s.dashboard;
}

bool validateDuplicate(const WindowState& s, MenuItem&)
{
    // The same conditions that let the track editor open, with the editor itself closed.
    return !s.editing && !s.overlay && s.current && s.preferences.showActivities() && !s.focus && !s.dashboard;
}

const std::vector<ValidationRow>& validationRows()
{
    // Built on first use and kept for the program's life; where one action appears in several
    // rows, the first row wins.
    static const std::vector<ValidationRow> rows = {
        {{QStringLiteral("toggleWindowFeatureSidebar:")}, validateSidebar},
        {{QStringLiteral("toggleWindowFeatureActivities:")}, validateActivitiesArea},
        {{QStringLiteral("toggleWindowFeatureTrack:")}, validateTrackArea},
        {{QStringLiteral("toggleWindowFeatureChart:")}, validateChartArea},
        {{QStringLiteral("toggleFocusMode:")}, validateFocusMode},
        {{QStringLiteral("editAthlete:")}, validateEditAthlete},
        {{QStringLiteral("toggleDashboard:")}, validateDashboard},
        {{QStringLiteral("switchToCollectionDisplay:"), QStringLiteral("switchToListDisplay:"),
          QStringLiteral("switchToCalendarDisplay:"), QStringLiteral("switchToSegmentDisplay:")},
         validateDisplayMode},
        {{QStringLiteral("showActivityTrackData:")}, validateTrackData},
        {{QStringLiteral("editCustomActivityGroup:")}, validateSelectedCustomGroup},
        {{QStringLiteral("addCustomActivityGroup:")}, validateAddCustomGroup},
        {{QStringLiteral("deleteCustomActivityGroup:")}, validateSelectedCustomGroup},
        {{QStringLiteral("zoomIn:"), QStringLiteral("zoomOut:"), QStringLiteral("zoomExtents:"),
          QStringLiteral("clearMapProviderCache:")},
         validateMapCommand},
        {{QStringLiteral("assignEquipment:")}, validateAssignEquipment},
        {{QStringLiteral("switchActivityBasedSetupToCommon:"), QStringLiteral("switchActivityBasedSetupToCategory:"),
          QStringLiteral("switchActivityBasedSetupToActivityType:")},
         validateActivityBasedSetup},
        {{QStringLiteral("activityBasedSetupDescriptionItem:")}, validateSetupCaption},
        {{QStringLiteral("clearSearchFilters:")}, validateClearSearchFilters},
        {{QStringLiteral("makeGroupFromSearchFilter:")}, validateGroupFromSearch},
        {{QStringLiteral("makeChartDistanceBased:"), QStringLiteral("makeChartTimeBased:")}, validateChartBasis},
        {{QStringLiteral("makeChartZoomIn:"), QStringLiteral("makeChartZoomOut:"), QStringLiteral("makeChartZoomAll:")},
         validateChartZoom},
        {{QStringLiteral("toggleChartShowMetrics:")}, validateChartMetrics},
        {{QStringLiteral("setChartSubdivisionNone:"), QStringLiteral("setChartSubDivisionsSections:"),
          QStringLiteral("setChartSubDivisionsSegments:")},
         validateChartSubdivision},
        {{QStringLiteral("toggleChartShowGridLines:")}, validateChartGridLines},
        {{QStringLiteral("showCurrentActivityLaps:")}, validateLaps},
        {{QStringLiteral("editCurrentActivity:"), QStringLiteral("delete:"), QStringLiteral("exportActivity:"),
          QStringLiteral("showCurrentActivityEquipment:"), QStringLiteral("showCurrentActivityOptions:"),
          QStringLiteral("editCurrentActivityType:"), QStringLiteral("showCurrentActivityWeather:")},
         validateCurrentActivityCommand},
        {{QStringLiteral("shareUsingFacebook:"), QStringLiteral("shareUsingTwitter:"), QStringLiteral("shareUsingEmail:"),
          QStringLiteral("shareUsingMessage:"), QStringLiteral("shareUsingFlickr:")},
         validateSharing},
        {{QStringLiteral("syncWithDevice:"), QStringLiteral("syncAll:"), QStringLiteral("syncUsingManager:"),
          QStringLiteral("importDataFromFile:")},
         validateSync},
        {{QStringLiteral("integrateDataFromDocument:")}, validateIntegrate},
        {{QStringLiteral("makeNewSegmentFromSelection:")}, validateNewSegment},
        {{QStringLiteral("downloadSegmentsFromStravaForCurrentActivity:")}, validateSegmentDownload},
        {{QStringLiteral("showPlaces:")}, validateShowPlaces},
        {{QStringLiteral("showNewActivityWindow:")}, validateNewActivity},
        {{QStringLiteral("duplicateActivity:")}, validateDuplicate},
    };
    return rows;
}

// The first row naming each action.
Rule ruleForAction(const QString& action)
{
    // The lookup table is filled once, on the first call, from the rows in order.
    static const QHash<QString, Rule> rules = [] {
        QHash<QString, Rule> byAction;
        for (const ValidationRow& row : validationRows())
            for (const QString& rowAction : row.actions)
                if (!byAction.contains(rowAction))
                    byAction.insert(rowAction, row.rule);
        return byAction;
    }();
    // An action no row names gives a null rule.
    return rules.value(action);
}

} // namespace

bool TarvikWindowController::validateMenuItem(platform::MenuItem& item)
{
    const Rule rule = ruleForAction(item.action());
    // Actions no row names are always enabled.
    if (!rule)
        return true;
    // Without document preferences every listed action is disabled, and its title and tick are
    // left unchanged.
    if (!m_documentPreferences)
        return false;
    // The flags are read once per item, in the order WindowState declares its fields, so every
    // rule sees one consistent snapshot.
    const WindowState state{*this,
                            *m_documentPreferences,
                            m_emptyDocumentOverlayController != nullptr,
                            m_documentPreferences->editingTrackData(),
                            m_documentPreferences->dashboardVisible(),
                            m_syncManager && m_syncManager->isCurrentlyImporting(),
                            m_activityFocusMode,
                            currentActivity()};
    return rule(state, item);
}
