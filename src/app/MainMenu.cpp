/*
 * Builds the application's main menu tree in code. A root menu holds one item per top-level
 * submenu, made by addSubmenu. Each command is an item with a title, an action selector and
 * optionally a key equivalent. Titles pass through localized, most of them as keys via addItems.
 * Only Quit gets a target, and Open Recent takes its items from a delegate. mainMenuSubmenu later
 * finds a top-level submenu again by its item's title.
 */
#include "src/app/MainMenu.h"

#include "platform/core/Localization.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"

using platform::localized;
using platform::Menu;

namespace {

// Adds an item with the given title and an empty action, and hangs a new submenu of the same title
// on it. The item holds the submenu from then on, which lets the returned reference outlive the
// local pointer. The title is used as given, so callers localize it first where it must be
// translated, as the Chart and Map calls do.
Menu& addSubmenu(Menu& mainMenu, const QString& title)
{
    auto submenu = Menu::make(title);
    Menu& menu = *submenu;
    mainMenu.addItem(title, {})->setSubmenu(submenu);
    return menu;
}

// Each pair is a title or localization key plus an action selector. Items made here get no key
// equivalent, and their order in the list is their order in the menu.
void addItems(Menu& menu, std::initializer_list<std::pair<QString, QString>> items)
{
    for (const auto& [title, action] : items)
        menu.addItem(localized(title), action);
}

} // namespace

// The two arguments are used only as Quit's target and as Open Recent's delegate; nothing else in
// the tree refers to them.
std::shared_ptr<Menu> buildMainMenu(platform::ActionTarget* quitTarget, platform::MenuDelegate* recentDocuments)
{
    // The root has no title; it only carries the top-level items.
    auto mainMenu = Menu::make();

    // Top-level items take the title constants unlocalized, so mainMenuSubmenu must be given the
    // same constants to find them.
    Menu& application = addSubmenu(*mainMenu, kApplicationMenuTitle);
    application.addItem(localized(QStringLiteral("About Tarvik")), QStringLiteral("orderFrontAboutWindow:"));
    application.addItem(localized(QStringLiteral("Check for Updates…")), QStringLiteral("checkForUpdates:"));
    addItems(application, {{QStringLiteral("UI:OSX:MainMenu:Upgrade Notice"), QStringLiteral("showUpgradeWindow:")},
                           {QStringLiteral("UI:OSX:MainMenu:Phone App Notice"), QStringLiteral("showIOSVersionWindow:")}});
    application.addSeparator();
    application.addItem(localized(QStringLiteral("Preferences…")), QStringLiteral("orderFrontPreferences:"), QStringLiteral(","));
    application.addSeparator();
    // Quit is the only item in the tree given a target; every other item is left without one here.
    application.addItem(localized(QStringLiteral("Quit Tarvik")), QStringLiteral("terminate:"), QStringLiteral("q"))->setTarget(quitTarget);

    // File holds the most groups: documents, export, new activity and printing, import and sync,
    // and the athlete picture.
    Menu& file = addSubmenu(*mainMenu, kFileMenuTitle);
    file.addItem(localized(QStringLiteral("New")), QStringLiteral("newDocument:"), QStringLiteral("n"));
    file.addItem(localized(QStringLiteral("Open…")), QStringLiteral("openDocument:"), QStringLiteral("o"));
    // Built by hand instead of through addSubmenu because it needs a delegate, recentDocuments,
    // which supplies its items; none are added here. The item's title is the submenu's localized
    // title.
    auto recent = Menu::make(localized(QStringLiteral("Open Recent")));
    recent->setDelegate(recentDocuments);
    file.addItem(recent->title(), {})->setSubmenu(recent);
    file.addSeparator();
    // This menu's key equivalents are n, o, w, s, S, p and i. Save As differs from Save only by
    // the capital letter, as Redo's Z does from Undo's z.
    file.addItem(localized(QStringLiteral("Close")), QStringLiteral("performClose:"), QStringLiteral("w"));
    file.addItem(localized(QStringLiteral("Save")), QStringLiteral("saveDocument:"), QStringLiteral("s"));
    file.addItem(localized(QStringLiteral("Save As…")), QStringLiteral("saveDocumentAs:"), QStringLiteral("S"));
    file.addItem(localized(QStringLiteral("Revert to Saved")), QStringLiteral("revertDocumentToSaved:"));
    addItems(file, {{QStringLiteral("UI:OSX:MainMenu:Show in File Manager"), QStringLiteral("showInFinder:")}});
    file.addSeparator();
    addItems(file, {{QStringLiteral("UI:OSX:MainMenu:Export Activities"), QStringLiteral("exportActivity:")},
                    {QStringLiteral("UI:OSX:MainMenu:Publish as Web Pages"), QStringLiteral("showPublishingDataSheet:")}});
    file.addSeparator();
    // Activities made by hand, and the page of the current activity.
    addItems(file, {{QStringLiteral("UI:OSX:MainMenu:New Activity"), QStringLiteral("showNewActivityWindow:")}});
    file.addItem(localized(QStringLiteral("Print…")), QStringLiteral("printDocument:"), QStringLiteral("p"));
    file.addSeparator();
    file.addItem(localized(QStringLiteral("Import…")), QStringLiteral("importDataFromFile:"), QStringLiteral("i"));
    // The first and third titles are plain English strings rather than keys, and they still pass
    // through localized.
    addItems(file, {{QStringLiteral("Sync with GPS Device"), QStringLiteral("syncWithDevice:")},
                    {QStringLiteral("UI:OSX:MainMenu:Sync All"), QStringLiteral("syncAll:")},
                    {QStringLiteral("Sync Manager…"), QStringLiteral("syncUsingManager:")}});
    // Shown only while Ctrl, Alt and Shift are held as the menu opens.
    addItems(file, {{QStringLiteral("UI:OSX:MainMenu:Integrate Document"), QStringLiteral("integrateDataFromDocument:")}});
    file.addSeparator();
    addItems(file, {{QStringLiteral("UI:OSX:MainMenu:Athlete Picture From File"), QStringLiteral("selectAthletePictureFile:")},
                    {QStringLiteral("UI:OSX:MainMenu:Athlete Picture From Account"), QStringLiteral("setAthletePictureToUserPicture:")}});

    Menu& edit = addSubmenu(*mainMenu, kEditMenuTitle);
    // Edit's key equivalents are z, Z, x, c, v and a.
    edit.addItem(localized(QStringLiteral("Undo")), QStringLiteral("undo:"), QStringLiteral("z"));
    edit.addItem(localized(QStringLiteral("Redo")), QStringLiteral("redo:"), QStringLiteral("Z"));
    edit.addSeparator();
    edit.addItem(localized(QStringLiteral("Cut")), QStringLiteral("cut:"), QStringLiteral("x"));
    edit.addItem(localized(QStringLiteral("Copy")), QStringLiteral("copy:"), QStringLiteral("c"));
    edit.addItem(localized(QStringLiteral("Paste")), QStringLiteral("paste:"), QStringLiteral("v"));
    // The displays send it for Delete and Backspace; text fields keep those keys.
    edit.addItem(localized(QStringLiteral("Delete")), QStringLiteral("delete:"));
    edit.addItem(localized(QStringLiteral("Select All")), QStringLiteral("selectAll:"), QStringLiteral("a"));

    // View is filled in two rounds: the feature toggles, focus mode and dashboard now, and the
    // displays, Chart and Map after the Window menu.
    Menu& view = addSubmenu(*mainMenu, kViewMenuTitle);
    addItems(view, {{QStringLiteral("UI:OSX:Main Menu:Hide Sidebar"), QStringLiteral("toggleWindowFeatureSidebar:")},
                    {QStringLiteral("UI:OSX:Main Menu:Hide Activities"), QStringLiteral("toggleWindowFeatureActivities:")},
                    {QStringLiteral("Hide Track"), QStringLiteral("toggleWindowFeatureTrack:")},
                    {QStringLiteral("Hide Chart"), QStringLiteral("toggleWindowFeatureChart:")}});
    view.addSeparator();
    addItems(view, {{QStringLiteral("UI:OSX:Main Menu:Enter Focus Mode"), QStringLiteral("toggleFocusMode:")}});
    view.addSeparator();
    addItems(view, {{QStringLiteral("OSX:UI:MainMenu:Dashboard"), QStringLiteral("toggleDashboard:")}});

    // Activity has nine groups split by separators, from the setups down to activity types and
    // zones.
    Menu& activity = addSubmenu(*mainMenu, kActivityMenuTitle);
    // A caption, then the setups; the window titles them for the selected activities.
    addItems(activity, {{QStringLiteral("UI:Customized Chart, Track and Zones"), QStringLiteral("activityBasedSetupDescriptionItem:")},
                        {QStringLiteral("Common Setup"), QStringLiteral("switchActivityBasedSetupToCommon:")},
                        {QStringLiteral("Setup by Category"), QStringLiteral("switchActivityBasedSetupToCategory:")},
                        {QStringLiteral("Setup by Activity Type"), QStringLiteral("switchActivityBasedSetupToActivityType:")}});
    activity.addSeparator();
    addItems(activity, {{QStringLiteral("UI:OSX:MainMenu:Edit Track Data"), QStringLiteral("showActivityTrackData:")}});
    activity.addSeparator();
    addItems(activity, {{QStringLiteral("UI:OSX:MainMenu:Join Activities"), QStringLiteral("joinSelectedActivities:")},
                        {QStringLiteral("UI:OSX:MainMenu:Merge Activities"), QStringLiteral("mergeSelectedActivities:")},
                        {QStringLiteral("UI:OSX:MainMenu:Duplicate Activity"), QStringLiteral("duplicateActivity:")}});

    // The main window's popovers and segment commands.
    activity.addSeparator();
    addItems(activity, {{QStringLiteral("UI:OSX:Activity:Menu:Context:Edit"), QStringLiteral("editCurrentActivity:")},
                        {QStringLiteral("UI:OSX:Activity:Menu:Context:Laps"), QStringLiteral("showCurrentActivityLaps:")},
                        {QStringLiteral("UI:OSX:Activity:Menu:Context:Activity Type"), QStringLiteral("editCurrentActivityType:")},
                        {QStringLiteral("UI:OSX:Activity:Menu:Context:Weather"), QStringLiteral("showCurrentActivityWeather:")},
                        {QStringLiteral("UI:OSX:Activity:Menu:Context:Equipment"), QStringLiteral("showCurrentActivityEquipment:")},
                        {QStringLiteral("UI:OSX:Activity:Menu:Context:Options"), QStringLiteral("showCurrentActivityOptions:")}});
    activity.addSeparator();
    addItems(activity, {{QStringLiteral("UI:OSX:MainMenu:New Segment from Selection"), QStringLiteral("makeNewSegmentFromSelection:")},
                        {QStringLiteral("UI:OSX:MainMenu:Download Strava Segments"),
                         QStringLiteral("downloadSegmentsFromStravaForCurrentActivity:")}});
    activity.addSeparator();
    addItems(activity, {{QStringLiteral("UI:OSX:MainMenu:Share by E-Mail"), QStringLiteral("shareUsingEmail:")}});
    activity.addSeparator();
    addItems(activity, {{QStringLiteral("UI:OSX:MainMenu:New Custom Group"), QStringLiteral("addCustomActivityGroup:")},
                        {QStringLiteral("GRP:Menu:EditCustomGroup"), QStringLiteral("editCustomActivityGroup:")},
                        {QStringLiteral("UI:OSX:MainMenu:Delete Custom Group"), QStringLiteral("deleteCustomActivityGroup:")}});
    activity.addSeparator();
    addItems(activity, {{QStringLiteral("UI:OSX:MainMenu:Athlete Details"), QStringLiteral("editAthlete:")},
                        {QStringLiteral("UI:OSX:Summary:Action:Add Log Entry"), QStringLiteral("addNewLogEntry:")}});
    activity.addSeparator();
    addItems(activity, {{QStringLiteral("UI:OSX:MainMenu:Activity Types"), QStringLiteral("editActivityTypes:")},
                        {QStringLiteral("UI:OSX:MainMenu:Zones"), QStringLiteral("editZones:")}});

    // Window holds full screen, the equipment group, and the summary and log; nothing added later
    // goes into it.
    Menu& window = addSubmenu(*mainMenu, kWindowMenuTitle);
    window.addItem(localized(QStringLiteral("Enter Full Screen")), QStringLiteral("toggleFullScreen:"));

    // The equipment window: the document opens and closes it; its display switch, delete and
    // editors answer while it is the key window.
    window.addSeparator();
    addItems(window, {{QStringLiteral("UI:OSX:MainMenu:Equipment"), QStringLiteral("toggleTarvikEquipment:")},
                      {QStringLiteral("UI:OSX:Equipment:Menu:New Equipment"), QStringLiteral("showTarvikEquipmentAndOpenNewEquipmentSheet:")},
                      {QStringLiteral("UI:OSX:MainMenu:Edit Equipment"), QStringLiteral("editCurrentEquipment:")},
                      {QStringLiteral("UI:OSX:MainMenu:Equipment Checks"), QStringLiteral("editEquipmentChecks:")},
                      {QStringLiteral("UI:OSX:MainMenu:Hide Document Features"), QStringLiteral("hideDocumentFeatues:")}});
    window.addSeparator();
    addItems(window, {{QStringLiteral("UI:OSX:MainMenu:Training Summary"), QStringLiteral("showTrainingSummary:")},
                      {QStringLiteral("UI:OSX:MainMenu:Athlete Log"), QStringLiteral("showTarvikAthleteLog:")}});
    // The displays: tiles and list are also the equipment window's, while it is the key window.
    view.addSeparator();
    addItems(view, {{QStringLiteral("UI:OSX:MainMenu:As Tiles"), QStringLiteral("switchToCollectionDisplay:")},
                    {QStringLiteral("UI:OSX:MainMenu:As List"), QStringLiteral("switchToListDisplay:")},
                    {QStringLiteral("UI:OSX:MainMenu:As Calendar"), QStringLiteral("switchToCalendarDisplay:")},
                    {QStringLiteral("UI:OSX:MainMenu:As Segments"), QStringLiteral("switchToSegmentDisplay:")}});
    view.addSeparator();
    // Chart and Map nest inside View, not in the menu bar, so mainMenuSubmenu on the root can't
    // find them. Their titles are localized first because addSubmenu uses a title as given.
    Menu& chart = addSubmenu(view, localized(QStringLiteral("UI:OSX:MainMenu:Chart")));
    // The chart submenu has five groups split by separators: axis, zoom, quick statistics,
    // subdivisions and grid lines.
    addItems(chart, {{QStringLiteral("UI:OSX:Chart:Menu:Context:Distance Based"), QStringLiteral("makeChartDistanceBased:")},
                     {QStringLiteral("UI:OSX:Chart:Menu:Context:Time Based"), QStringLiteral("makeChartTimeBased:")}});
    chart.addSeparator();
    addItems(chart, {{QStringLiteral("UI:OSX:Chart:Menu:Context:Zoom In"), QStringLiteral("makeChartZoomIn:")},
                     {QStringLiteral("UI:OSX:Chart:Menu:Context:Zoom Out"), QStringLiteral("makeChartZoomOut:")},
                     {QStringLiteral("UI:OSX:Chart:Menu:Context:Zoom All"), QStringLiteral("makeChartZoomAll:")}});
    chart.addSeparator();
    addItems(chart, {{QStringLiteral("UI:OSX:Chart:Menu:Context:Quick Statistics"), QStringLiteral("toggleChartShowMetrics:")}});
    chart.addSeparator();
    addItems(chart, {{QStringLiteral("UI:OSX:Chart:Menu:Context:Subdivisions:None"), QStringLiteral("setChartSubdivisionNone:")},
                     {QStringLiteral("UI:OSX:Chart:Menu:Context:Subdivisions:Sections"), QStringLiteral("setChartSubDivisionsSections:")},
                     {QStringLiteral("UI:OSX:Chart:Menu:Context:Subdivisions:Segments"), QStringLiteral("setChartSubDivisionsSegments:")}});
    chart.addSeparator();
    addItems(chart, {{QStringLiteral("UI:OSX:Chart:Menu:Context:Grid Lines"), QStringLiteral("toggleChartShowGridLines:")}});
    // Map follows Chart directly, with no separator between the two submenus.
    Menu& map = addSubmenu(view, localized(QStringLiteral("UI:OSX:MainMenu:Map")));
    addItems(map, {{QStringLiteral("UI:OSX:MainMenu:Map Zoom In"), QStringLiteral("zoomIn:")},
                   {QStringLiteral("UI:OSX:MainMenu:Map Zoom Out"), QStringLiteral("zoomOut:")},
                   {QStringLiteral("UI:OSX:MainMenu:Map Zoom Extents"), QStringLiteral("zoomExtents:")}});

    // Help comes last in the menu bar, because the root's items are appended in the order of the
    // addSubmenu calls: application, File, Edit, View, Activity, Window, Help.
    Menu& help = addSubmenu(*mainMenu, kHelpMenuTitle);
    addItems(help, {{QStringLiteral("Tarvik Home Page"), QStringLiteral("openTarvikHomePage:")},
                    {QStringLiteral("Frequently Asked Questions"), QStringLiteral("openTarvikFAQPage:")},
                    {QStringLiteral("Tarvik Forum"), QStringLiteral("openTarvikForum:")},
                    {QStringLiteral("Tarvik on Social Media"), QStringLiteral("openTarvikTwitterPage:")},
                    {QStringLiteral("Write a Review…"), QStringLiteral("openMacAppStoreReviewPage:")}});
    help.addSeparator();
    addItems(help, {{QStringLiteral("License Agreement"), QStringLiteral("showLicenseAgreement:")}});
    // The caller gets the root, which holds every submenu through its items.
    return mainMenu;
}

// Finds a top-level item by exact title. A title with no item, or an item without a submenu, gives
// null. The returned pointer is not owned by the caller.
Menu* mainMenuSubmenu(const Menu& mainMenu, const QString& title)
{
    const platform::MenuItem* item = mainMenu.itemWithTitle(title);
    return item ? item->submenu().get() : nullptr;
}
