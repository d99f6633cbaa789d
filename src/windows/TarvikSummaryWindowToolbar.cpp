// The training summary's toolbar and its named configurations.

#include "src/windows/TarvikSummaryWindowController.h"

#include "src/core/library/ConfigurationPopup.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/views/ActivityGroupsViewController.h"
#include "src/windows/TarvikSummaryTimelineViewController.h"
#include "src/windows/base/ToolbarSegmentedControl.h"

#include "platform/core/Localization.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/Window.h"

#include <QUuid>

using namespace platform;
namespace SummaryItem = TarvikSummaryToolbarItem;

namespace {

// The action pop-up's commands, after the pull-down's own title item.
const std::pair<const char*, const char*> kSummaryActionMenu[] = {
    {"UI:OSX:Summary:Action:Add Log Entry", "addNewLogEntry:"},
    {"UI:OSX:Summary:Action:Edit Log Entries", "editLogEntries:"},
    {"UI:OSX:Summary:Action:Delete Log Entries", "deleteLogEntries:"},
    {nullptr, nullptr},
    {"UI:OSX:Summary:Action:Heart Rates For Selection", "calculateMissingHeartrateValueForCurrentItem:"},
    {"UI:OSX:Summary:Action:Heart Rates For All", "calculateMissingHeartrateValuesForAllItems:"},
    {"UI:OSX:Summary:Action:Metabolic Rates For Selection", "calculateMissingMetabolicValuesForCurrentItem:"},
    {"UI:OSX:Summary:Action:Metabolic Rates For All", "calculateMissingMetabolicValuesForAllItems:"},
    {nullptr, nullptr},
    {"UI:OSX:Summary:Action:Go To Activity", "gotoActivity:"},
};

// Builds the action pull-down from the table. Index 0 is an empty item that serves as the title,
// so the commands start at index 1. Each table row becomes either a separator or a localized title
// bound to its action string.
std::shared_ptr<Menu> makeSummaryActionMenu()
{
    auto menu = std::make_shared<Menu>(QString());
    menu->addItem(QString(), QString());
    for (const auto& [title, action] : kSummaryActionMenu) {
        // A row with a null title is a separator; its action is ignored.
        if (!title)
            menu->addItem(MenuItem::separatorItem());
        else
            menu->addItem(localized(QString::fromLatin1(title)), QString::fromLatin1(action));
    }
    return menu;
}

} // namespace

// Both pop-ups exist before the toolbar gets its delegate, so any item it requests can take them
// as views. The action pop-up is the pulling-down one and the configuration pop-up is handed to
// the configuration controller.
void TarvikSummaryWindowController::setupToolbar()
{
    m_configurationPopup = new PopUpButton(QRectF(0, 0, 180, 24));
    m_actionPopup = new PopUpButton(QRectF(0, 0, 44, 24), true);
    m_actionPopup->setMenu(makeSummaryActionMenu());
    m_toolbar = std::make_shared<Toolbar>(QStringLiteral("Tarvik4History"));
    m_toolbar->setDisplayMode(ToolbarDisplayMode::IconOnly);
    // The saved layout is keyed by the toolbar identifier above, so user customization survives
    // between launches.
    m_toolbar->setAutosavesConfiguration(true);
    m_toolbar->setShowsBaselineSeparator(true);
    m_toolbar->setAllowsUserCustomization(true);
    m_toolbar->setDelegate(this);
    // The toolbar is attached here only when the window is already loaded.
    if (Window* window = windowIfLoaded())
        window->setToolbar(m_toolbar);
    m_configurationController->setPopupButton(std::make_shared<PopUpButtonConfigurationPopup>(m_configurationPopup));
}

// Holds the five summary items plus the three standard spacers that the customization palette
// offers.
QStringList TarvikSummaryWindowController::allowedItemIdentifiers(Toolbar&)
{
    return {SummaryItem::Interval,         SummaryItem::AthleteLog,    SummaryItem::AddLogEntry,
            SummaryItem::Configuration,    SummaryItem::Action,        ToolbarFlexibleSpaceItemIdentifier,
            ToolbarSeparatorItemIdentifier, ToolbarSpaceItemIdentifier};
}

// Nine entries are centred between two flexible spaces: configuration, then interval, then the
// action and log controls.
QStringList TarvikSummaryWindowController::defaultItemIdentifiers(Toolbar&)
{
    return {ToolbarFlexibleSpaceItemIdentifier, SummaryItem::Configuration, ToolbarSpaceItemIdentifier,
            SummaryItem::Interval,              ToolbarSpaceItemIdentifier, SummaryItem::Action,
            SummaryItem::AddLogEntry,           SummaryItem::AthleteLog,    ToolbarFlexibleSpaceItemIdentifier};
}

// Builds a new item on each call and ignores the insertion flag. An identifier matched by no
// branch gives an item with no view. The Action and Configuration items reuse the single pop-ups
// from setupToolbar instead of creating views.
ToolbarItemRef TarvikSummaryWindowController::itemForItemIdentifier(Toolbar&, const QString& identifier, bool)
{
    auto item = std::make_shared<ToolbarItem>(identifier);
    using Mode = SegmentedControl::TrackingMode;
    // Gives the toolbar label and the customization palette label the same localized text.
    const auto label = [&](const char* key) {
        item->setLabel(localized(QString::fromLatin1(key)));
        item->setPaletteLabel(localized(QString::fromLatin1(key)));
    };
    if (identifier == SummaryItem::Interval) {
        // Four empty segments get their titles below. Segment indices 0 to 3 (daily to yearly) are
        // the exact values stored as the active configuration interval.
        SegmentedControl* control = makeToolbarSegmentedControl(
            {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}, Mode::SelectOne, nullptr,
            QStringLiteral("changeSelectedInterval:"));
        const char* titles[] = {"UI:OSX:Toolbar:Interval:Daily", "UI:OSX:Toolbar:Interval:Weekly",
                                "UI:OSX:Toolbar:Interval:Monthly", "UI:OSX:Toolbar:Interval:Yearly"};
        for (int segment = 0; segment < 4; ++segment)
            control->setLabel(localized(QString::fromLatin1(titles[segment])), segment);
        control->sizeToFit();
        item->setView(control);
        label("UI:OSX:Toolbar:Item:Interval");
    } else if (identifier == SummaryItem::AthleteLog) {
        // One image segment in select-any mode acts as an on/off toggle for the log table.
        item->setView(makeToolbarSegmentedControl({{"tb_TableTemplate", nullptr}}, Mode::SelectAny, nullptr,
                                                  QStringLiteral("toggleLogTable:")));
        label("UI:OSX:Toolbar:Item:Athlete Log");
    } else if (identifier == SummaryItem::AddLogEntry) {
        // The desktop has no shared add image: the segment shows a plus sign.
        SegmentedControl* control =
            makeToolbarSegmentedControl({{nullptr, nullptr}}, Mode::Momentary, nullptr, QStringLiteral("addLogEntry:"));
        // A fixed 32 point width keeps the one-character segment from being sized to the text
        // alone.
        control->setLabel(QStringLiteral("+"), 0);
        control->setWidth(32, 0);
        item->setView(control);
        label("UI:OSX:Toolbar:Item:Athlete Log:Add Entry");
    } else if (identifier == SummaryItem::Action) {
        item->setView(m_actionPopup);
        label("OSX:UI:Main:Toolbar:Action");
    } else if (identifier == SummaryItem::Configuration) {
        item->setView(m_configurationPopup);
        label("UI:OSX:Toolbar:Item:Configuration");
    }
    // Runs for every branch, including the empty one, so the item's size follows whatever view it
    // got.
    fitToolbarItemToItsControl(*item);
    return item;
}

// Keeps pointers to the segmented controls that other methods update later, and sets their initial
// state from the preferences. Pop-up items fall out at the early return because their views are
// not segmented controls.
void TarvikSummaryWindowController::toolbarWillAddItem(const Notification& notification)
{
    const auto item = notification.userInfo.value(ToolbarItemKey).value<ToolbarItemRef>();
    auto* control = item ? dynamic_cast<SegmentedControl*>(item->view()) : nullptr;
    if (!control)
        return;
    if (item->itemIdentifier() == SummaryItem::Interval) {
        m_intervalSegments = control;
        // Restores the stored interval index, so the segment shown matches the active
        // configuration.
        control->setSelectedSegment(m_preferences->activeConfigurationInterval());
    } else if (item->itemIdentifier() == SummaryItem::AthleteLog) {
        m_logTableSegments = control;
        // Segment 0 shows the current visibility of the log table.
        control->setSelected(showLogTable(), 0);
    } else if (item->itemIdentifier() == SummaryItem::AddLogEntry) {
        m_addEntrySegments = control;
    }
}

void TarvikSummaryWindowController::toolbarDidRemoveItem(const Notification& notification)
{
    const auto item = notification.userInfo.value(ToolbarItemKey).value<ToolbarItemRef>();
    if (!item)
        return;
    // Clears the pointer so changeSelectedInterval and updateCurrentIntervalIndexSelection never
    // touch a control that has left the toolbar.
    if (item->itemIdentifier() == SummaryItem::Interval)
        m_intervalSegments = nullptr;
    else if (item->itemIdentifier() == SummaryItem::AthleteLog)
        m_logTableSegments = nullptr;
    else if (item->itemIdentifier() == SummaryItem::AddLogEntry)
        m_addEntrySegments = nullptr;
}

void TarvikSummaryWindowController::changeSelectedInterval(const ActionArgument& sender)
{
    // When the sender is not a segmented control, the stored interval control is read instead.
    // With neither, or no segment selected (-1), nothing changes.
    auto* control = dynamic_cast<SegmentedControl*>(sender.sender());
    if (!control)
        control = m_intervalSegments;
    if (!control || control->selectedSegment() < 0)
        return;
    // Stores the index, then redraws; updateDisplay reads the new interval from the preferences.
    m_preferences->setActiveConfigurationInterval(control->selectedSegment());
    updateDisplay();
}

void TarvikSummaryWindowController::updateCurrentIntervalIndexSelection()
{
    if (m_intervalSegments)
        m_intervalSegments->setSelectedSegment(m_preferences->activeConfigurationInterval());
}

// ---- configurations ----------------------------------------------------------------------

void TarvikSummaryWindowController::updateUserInterfaceInResponseToConfigurationChange()
{
    // The flag is set only while the menu, interval segment, group selection, predicate and
    // timeline are refreshed from the newly active configuration.
    m_updateInProgress = true;
    m_configurationController->setupConfigurationsMenu();
    updateCurrentIntervalIndexSelection();
    // A configuration with no stored group selection selects no group nodes.
    m_groupsViewController->selectNodesWithIds(m_preferences->activeConfigurationActivityGroupSelectionValues().value_or(QSet<QString>()));
    updateActivityControllerPredicateAndRearrange(true);
    m_timelineViewController->updateContent(true);
    m_updateInProgress = false;
}

// Stores the key first, so every refresh below reads the new configuration; std::nullopt is passed
// after the active one is removed.
void TarvikSummaryWindowController::setActiveConfiguration(const std::optional<QString>& key)
{
    m_preferences->variableConfiguration()->setActiveConfigurationKey(key);
    updateUserInterfaceInResponseToConfigurationChange();
}

QString TarvikSummaryWindowController::newConfigurationName() const
{
    const auto& configurations = *m_preferences->variableConfiguration();
    QString name = localized(QStringLiteral("TrainingSummary:Configuration:New Config"));
    // Numbers start at 2 and rise until a name is free. For example, when the base name and the
    // number 2 variant are taken, it returns the variant with 3.
    for (qint64 number = 2; configurations.isConfigurationNameInUse(name); ++number)
        name = localizedFormat(QStringLiteral("TrainingSummary:Configuration:New Config (%ld)"), number);
    return name;
}

void TarvikSummaryWindowController::variableConfigurationControllerRequestsNewConfiguration(
    TarvikDocumentVariableConfigurationController&)
{
    // A new key is a braceless, upper-case UUID, and the sheet opens as a new item.
    editConfiguration(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), newConfigurationName(), true);
}

void TarvikSummaryWindowController::variableConfigurationControllerRequestsEditConfigurationItemWithKey(
    TarvikDocumentVariableConfigurationController&, const QString& key, const QString& name, bool isNewItem)
{
    editConfiguration(key, name, isNewItem);
}

// The member keeps the sheet alive until it ends. m_isNewItem records the mode read at the end,
// and the delegate link is what delivers that end. Opening another sheet first replaces the stored
// one.
void TarvikSummaryWindowController::editConfiguration(const QString& key, const QString& name, bool isNewItem)
{
    m_configurationSheet = std::make_shared<TarvikSummaryConfigurationSheetController>(key, name, isNewItem, document());
    m_configurationSheet->setDelegate(this);
    m_isNewItem = isNewItem;
    m_configurationSheet->displaySheetForWindow(windowIfLoaded());
}

void TarvikSummaryWindowController::tarvikSummaryConfigurationSheetControllerDidEnd(
    TarvikSummaryConfigurationSheetController& sheet, long returnCode, bool changed, const std::optional<QString>& newName)
{
    // The key is read before the member is moved out.
    const QString key = sheet.itemKey();
    // The sheet's own name when the user emptied the field: a new configuration keeps it.
    const QString name = newName && !newName->isEmpty() ? *newName : sheet.originalName().value_or(QString());
    // Moving into a local releases the member while still keeping the sheet that is calling back
    // alive until this method returns.
    const std::shared_ptr<TarvikSummaryConfigurationSheetController> ended = std::move(m_configurationSheet);
    // Only code 1 applies changes. A cancel, or an unchanged edit of an existing configuration,
    // changes nothing, but an accepted new item is created even without changes.
    if (returnCode != 1 || (!changed && !m_isNewItem))
        return;
    TarvikDocumentVariableConfiguration& configurations = *m_preferences->variableConfiguration();
    if (m_isNewItem)
        configurations.makeConfigurationForKey(key, configurations.activeConfiguration());
    configurations.renameConfigurationWithKey(key, name);
    // A new configuration becomes active, which also rebuilds the menu; a renamed one only needs
    // the menu rebuilt to show the new name.
    if (m_isNewItem)
        setActiveConfiguration(key);
    else
        m_configurationController->setupConfigurationsMenu();
}

void TarvikSummaryWindowController::variableConfigurationControllerRequestsRemovalOfActiveConfiguration(
    TarvikDocumentVariableConfigurationController&)
{
    TarvikDocumentVariableConfiguration& configurations = *m_preferences->variableConfiguration();
    const std::optional<QString> key = configurations.activeConfigurationKey();
    // The default configuration (the empty key) stays.
    if (!key || key->isEmpty())
        return;
    // After removal no configuration key is active, so std::nullopt is made active and the whole
    // interface refreshes.
    configurations.removeConfigurationForKey(*key);
    setActiveConfiguration(std::nullopt);
}

void TarvikSummaryWindowController::variableConfigurationControllerRequestsSetActiveConfigurationKey(
    TarvikDocumentVariableConfigurationController&, const std::optional<QString>& key)
{
    setActiveConfiguration(key);
}

void TarvikSummaryWindowController::addNewConfiguration(const ActionArgument&)
{
    // The menu actions below go through the same paths the configuration controller uses, so both
    // entry points behave alike.
    variableConfigurationControllerRequestsNewConfiguration(*m_configurationController);
}

void TarvikSummaryWindowController::renameActiveConfiguration(const ActionArgument&)
{
    m_configurationController->renameActiveConfiguration();
}

void TarvikSummaryWindowController::removeActiveConfiguration(const ActionArgument&)
{
    variableConfigurationControllerRequestsRemovalOfActiveConfiguration(*m_configurationController);
}
