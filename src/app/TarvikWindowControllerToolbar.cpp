/*
 * Builds and runs the main window's toolbar. setupWindowToolbar creates the toolbar, makes this
 * controller its delegate and attaches it to the window. The toolbar then reads the cached
 * identifier lists and builds each item through itemForItemIdentifier. toolbarWillAddItem and
 * toolbarDidRemoveItem keep guarded pointers to the live controls, which the enabling and update
 * code uses. clearWindowToolbar drops those pointers and the visibility observer, and setup calls
 * it before rebuilding. The search field records recent searches and reapplies the activity
 * filter, and its search button opens a filter popover.
 */
#include "src/app/TarvikWindowController.h"

#include "src/app/TarvikSearchFilterViewController.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/windows/base/ToolbarSegmentedControl.h"

#include "framework/common/AppPreferences.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/SegmentedControl.h"

#include <QPainter>
#include <QPainterPath>

using platform::localized;
using platform::SegmentedControl;
namespace Item = TarvikMainToolbarItem;

QStringList TarvikWindowController::toolbarAllowedItemIdentifierList()
{
    // The identifiers a user may place when customizing the toolbar.
    return {Item::Dashboard, Item::DisplayMode, Item::Sync, Item::Action, Item::WindowFeatures, Item::Places,
            Item::Athlete, Item::DocumentFeatures, Item::Search, platform::ToolbarFlexibleSpaceItemIdentifier,
            platform::ToolbarSeparatorItemIdentifier, platform::ToolbarSpaceItemIdentifier};
}

QStringList TarvikWindowController::toolbarDefaultItemIdentifierList()
{
    using platform::ToolbarFlexibleSpaceItemIdentifier;
    using platform::ToolbarSpaceItemIdentifier;
    // Every identifier here also appears in the allowed list. The separator is allowed but not
    // placed by default.
    return {ToolbarFlexibleSpaceItemIdentifier, Item::Dashboard, Item::DisplayMode, ToolbarSpaceItemIdentifier,
            Item::Sync, Item::Action, ToolbarSpaceItemIdentifier, Item::WindowFeatures, ToolbarSpaceItemIdentifier,
            Item::Places, ToolbarFlexibleSpaceItemIdentifier, Item::Athlete, ToolbarFlexibleSpaceItemIdentifier,
            Item::DocumentFeatures, Item::Search};
}

void TarvikWindowController::setupWindowToolbar()
{
    // Clearing comes first so an old toolbar's observer and control pointers never outlive it. The
    // search menu template is made before any item, because the search field item reads it.
    clearWindowToolbar();
    setupSearchFieldMenu();
    // The lists are cached before the toolbar gets its delegate and window, because
    // allowedItemIdentifiers and defaultItemIdentifiers return these members.
    m_toolbarAllowedItemIdentifiers = toolbarAllowedItemIdentifierList();
    m_toolbarDefaultItemIdentifiers = toolbarDefaultItemIdentifierList();
    // The menus are created once and kept across rebuilds, so items built later share the same
    // menu objects.
    if (!m_syncMenu)
        m_syncMenu = std::make_shared<platform::Menu>(QString()); // its commands bring their items
    if (!m_toolbarActionMenu)
        m_toolbarActionMenu = std::make_shared<platform::Menu>(QString());

    m_toolbar = std::make_shared<platform::Toolbar>(kTarvikMainToolbarIdentifier);
    m_toolbar->setDisplayMode(platform::ToolbarDisplayMode::IconOnly);
    m_toolbar->setAutosavesConfiguration(true);
    m_toolbar->setShowsBaselineSeparator(true);
    m_toolbar->setAllowsUserCustomization(true);
    m_toolbar->setDelegate(this);
    // Without a loaded window, the toolbar is built but not attached.
    if (platform::Window* window = windowIfLoaded())
        window->setToolbar(m_toolbar);
    m_toolbar->setVisible(m_appPreferences->mainToolbarVisible());
    m_toolbar->addObserver(this, QStringLiteral("visible"), platform::ObservingOptionNew,
                           kTarvikWindowControllerMainToolbarVisibilityChangeContext);
    // The flag lets clearWindowToolbar remove the observer only when it was registered, and only
    // once.
    m_toolbarVisibilityObserved = true;
    updateDisplayModeSegmentIfRequired();
}

void TarvikWindowController::clearWindowToolbar()
{
    // Safe to call with no toolbar. The menus and the search menu template survive and are reused
    // by the next setup.
    if (m_toolbar && m_toolbarVisibilityObserved)
        m_toolbar->removeObserver(this, QStringLiteral("visible"), kTarvikWindowControllerMainToolbarVisibilityChangeContext);
    m_toolbarVisibilityObserved = false;
    m_displayModeSegment = nullptr;
    m_windowFeaturesSegment = nullptr;
    m_documentFeaturesSegment = nullptr;
    m_showPlacesSegment = nullptr;
    m_syncSegment = nullptr;
    m_dashboardSegment = nullptr;
    m_searchField = nullptr;
    m_athleteToolbarButton = nullptr;
    if (m_toolbar)
        m_toolbar->setDelegate(nullptr);
    m_toolbar.reset();
    m_toolbarAllowedItemIdentifiers.clear();
    m_toolbarDefaultItemIdentifiers.clear();
}

QStringList TarvikWindowController::allowedItemIdentifiers(platform::Toolbar&)
{
    return m_toolbarAllowedItemIdentifiers;
}

QStringList TarvikWindowController::defaultItemIdentifiers(platform::Toolbar&)
{
    return m_toolbarDefaultItemIdentifiers;
}

platform::ToolbarItemRef TarvikWindowController::itemForItemIdentifier(platform::Toolbar&, const QString& identifier,
                                                                       bool)
{
    // Each call builds a new item. Identifiers without a branch, such as the spaces, get a bare
    // item that is still fitted at the end.
    auto item = std::make_shared<platform::ToolbarItem>(identifier);
    using Mode = SegmentedControl::TrackingMode;
    // Sets the label and the palette label from the same localized key.
    auto label = [&](const char* key) {
        item->setLabel(localized(QString::fromLatin1(key)));
        item->setPaletteLabel(item->label());
    };
    if (identifier == Item::Dashboard) {
        // The dashboard is one segment with no image and a text label; its action goes out with no
        // target.
        SegmentedControl* control =
            makeToolbarSegmentedControl({{nullptr, "OSX:UI:Main:Toolbar:Views:Tooltip:Dashboard"}}, Mode::SelectAny, nullptr,
                                 QStringLiteral("toggleDashboard:"));
        control->setLabel(localized(QStringLiteral("OSX:UI:Main:Toolbar:Views:Label:Dashboard")), 0);
        control->sizeToFit();
        item->setView(control);
        label("OSX:UI:Main:Toolbar:Views:Tooltip:Dashboard");
    } else if (identifier == Item::DisplayMode) {
        // This is the only segmented control targeting this controller directly. SelectOne keeps
        // exactly one display mode chosen.
        item->setView(makeToolbarSegmentedControl({{"tb_CollectionTemplate", "OSX:UI:Main:Toolbar:Views:Tooltip:Collection:Activity"},
                                            {"tb_TableTemplate", "OSX:UI:Main:Toolbar:Views:Tooltip:List:Activity"},
                                            {"tb_CalendarTemplate", "OSX:UI:Main:Toolbar:Views:Tooltip:Calendar"},
                                            {"tb_SegmentsTemplate", "OSX:UI:Main:Toolbar:Views:Tooltip:Segment"}},
                                           Mode::SelectOne, this, QStringLiteral("displayModeSegmentClicked:")));
        label("OSX:UI:Main:Toolbar:View");
    } else if (identifier == Item::WindowFeatures) {
        item->setView(makeToolbarSegmentedControl({{"tb_SidebarTemplate", nullptr},
                                            {"tb_ActivitiesTemplate", nullptr},
                                            {"tb_TrackTemplate", nullptr},
                                            {"tb_ChartTemplate", nullptr},
                                            {"tb_FocusModeTemplate", nullptr}},
                                           Mode::SelectAny, nullptr, QStringLiteral("toggleWindowFeatures:")));
        label("OSX:UI:Main:Toolbar:Window");
    } else if (identifier == Item::Sync) {
        SegmentedControl* control =
            makeToolbarSegmentedControl({{"tb_SyncTemplate", nullptr}}, Mode::Momentary, nullptr, QStringLiteral("syncAll:"));
        control->setMenu(m_syncMenu, 0);
        item->setView(control);
        label("OSX:UI:Main:Toolbar:Sync");
    } else if (identifier == Item::Places) {
        item->setView(makeToolbarSegmentedControl({{"tb_MapPlacesTemplate", nullptr}}, Mode::Momentary, nullptr,
                                           QStringLiteral("showPlacesClicked:")));
        label("OSX:UI:Main:Toolbar:Places");
    } else if (identifier == Item::Athlete) {
        auto* button = new platform::Button(platform::Button::Type::Push);
        button->setBordered(false);
        button->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button->setTarget(nullptr);
        button->setAction(QStringLiteral("showAthleteDetails:"));
        setupAthleteToolbarButton(*button);
        item->setView(button);
        label("OSX:UI:Main:Toolbar:Athlete");
    } else if (identifier == Item::Action) {
        // The action pop-up shows the shared action menu in a fixed 44 by 24 frame.
        auto* popUp = new platform::PopUpButton(QRectF(0, 0, 44, 24), true);
        popUp->setMenu(m_toolbarActionMenu);
        item->setView(popUp);
        label("OSX:UI:Main:Toolbar:Action");
    } else if (identifier == Item::DocumentFeatures) {
        item->setView(makeToolbarSegmentedControl({{"tb_EquipmentTemplate", nullptr}, {"tb_SummaryTemplate", nullptr}},
                                           Mode::Momentary, nullptr, QStringLiteral("showDocumentFeatures:")));
        label("OSX:UI:Main:Toolbar:Document");
    } else if (identifier == Item::Search) {
        // Starts 200 wide, and the item lets the toolbar size it anywhere from 140 to 240.
        auto* field = new platform::SearchField(QRectF(0, 0, 200, 24));
        field->setTarget(this);
        field->setAction(QStringLiteral("searchFieldTextChanged:"));
        field->setSendsWholeSearchString(true);
        field->setSearchMenuTemplate(m_searchFieldMenuTemplate);
        item->setView(field);
        item->setMinSize(QSizeF(140, 24));
        item->setMaxSize(QSizeF(240, 24));
        label("OSX:UI:Main:Toolbar:Search");
    }
    // Applied to every item, including the bare ones.
    fitToolbarItemToItsControl(*item);
    return item;
}

QPointer<SegmentedControl>* TarvikWindowController::segmentField(const QString& identifier)
{
    // Only the segmented items map to a pointer member; search, athlete, action and the spaces
    // give nullptr.
    const std::pair<const QString&, QPointer<SegmentedControl>*> fields[] = {
        {Item::DisplayMode, &m_displayModeSegment}, {Item::WindowFeatures, &m_windowFeaturesSegment},
        {Item::DocumentFeatures, &m_documentFeaturesSegment}, {Item::Places, &m_showPlacesSegment},
        {Item::Sync, &m_syncSegment}, {Item::Dashboard, &m_dashboardSegment}};
    for (const auto& [itemIdentifier, field] : fields)
        if (itemIdentifier == identifier)
            return field;
    return nullptr;
}

void TarvikWindowController::toolbarWillAddItem(const platform::Notification& notification)
{
    const auto item = notification.userInfo.value(platform::ToolbarItemKey).value<platform::ToolbarItemRef>();
    if (!item)
        return;
    const QString& identifier = item->itemIdentifier();
    QWidget* view = item->view();
    // A segment pointer is stored only if the view really is a segmented control.
    if (QPointer<SegmentedControl>* field = segmentField(identifier)) {
        if (auto* segment = dynamic_cast<SegmentedControl*>(view))
            *field = segment;
    } else if (auto* searchField = dynamic_cast<platform::SearchField*>(view); searchField && identifier == Item::Search) {
        m_searchField = searchField;
        // A newly added search field gets the document's recent searches and the search button
        // action.
        searchField->setRecentSearches(m_documentPreferences->recentSearchFilters());
        searchField->setSearchButtonTarget(this, QStringLiteral("searchFieldSearchButtonClicked:"));
    } else if (auto* button = dynamic_cast<platform::Button*>(view); button && identifier == Item::Athlete) {
        m_athleteToolbarButton = button;
    }
    // A newly added display-mode or window-features control is brought in line with the current
    // state at once.
    if (identifier == Item::DisplayMode)
        updateDisplayModeSegmentIfRequired();
    else if (identifier == Item::WindowFeatures)
        applyWindowFeaturesSettings();
    // While the window waits for its first activities, only sync and the action menu work.
    if (identifier != Item::Sync && identifier != Item::Action)
        if (auto* control = dynamic_cast<platform::Control*>(view))
            control->setEnabled(!m_showingEmptyDocument);
}

void TarvikWindowController::toolbarDidRemoveItem(const platform::Notification& notification)
{
    const auto item = notification.userInfo.value(platform::ToolbarItemKey).value<platform::ToolbarItemRef>();
    if (!item)
        return;
    const QString& identifier = item->itemIdentifier();
    // Clears the pointer that matches the removed identifier, so the enabling code no longer
    // reaches the removed control.
    if (QPointer<SegmentedControl>* field = segmentField(identifier))
        *field = nullptr;
    else if (identifier == Item::Search)
        m_searchField = nullptr;
    else if (identifier == Item::Athlete)
        m_athleteToolbarButton = nullptr;
}

platform::Image TarvikWindowController::athleteToolbarImage(const platform::Image& picture)
{
    constexpr double kSide = 24.0;
    // Draws 24 by 24 points at scale 2.0. The picture is clipped to a circle inset by one point,
    // and the clip is undone before a one-point dark ring is drawn. A null picture leaves only the
    // ring.
    return platform::Image::drawn(QSizeF(kSide, kSide), 2.0, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square(0, 0, kSide, kSide);
        const QRectF circle = square.adjusted(1, 1, -1, -1);
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.save();
        painter.setClipPath(clip);
        if (!picture.isNull())
            picture.drawInRect(painter, square);
        painter.restore();
        painter.setPen(QPen(QColor::fromRgbF(0.15, 0.15, 0.15, 1.0), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    });
}

void TarvikWindowController::setupAthleteToolbarButton(platform::Button& button)
{
    const TarvikAthlete* athlete = m_tarvikData ? m_tarvikData->athlete() : nullptr;
    const QString name = athlete ? athlete->name() : QString();
    // An empty name or a missing athlete shows the localized placeholder; the title is padded with
    // one space on each side.
    const QString shown = name.isEmpty() ? localized(QStringLiteral("UI:OSX:Toolbar:Athlete:No Name")) : name;
    button.setTitle(QStringLiteral(" %1 ").arg(shown));
    button.setImage(athleteToolbarImage(athlete ? athlete->pictureOrPlaceHolder() : platform::Image()));
    button.sizeToFit();
    if (m_toolbar)
        if (const platform::ToolbarItemRef item = m_toolbar->itemWithIdentifier(Item::Athlete);
            item && item->view() == &button) {
            item->setMinSize(button.frame().size());
            item->setMaxSize(button.frame().size()); // the toolbar keeps a view item within both
        }
}

void TarvikWindowController::setupSearchFieldMenu()
{
    // The template is built once. The title item and the separator share the recents-title tag,
    // and the empty item carries the recents tag.
    if (!m_searchFieldMenuTemplate) {
        auto menu = std::make_shared<platform::Menu>(QString());
        menu->addItem(localized(QStringLiteral("UI-SEACHFILTER:Recent Searches")), QString())
            ->setTag(platform::SearchFieldRecentsTitleMenuItemTag);
        menu->addItem(QString(), QString())->setTag(platform::SearchFieldRecentsMenuItemTag);
        auto separator = platform::MenuItem::separatorItem();
        separator->setTag(platform::SearchFieldRecentsTitleMenuItemTag);
        menu->addItem(separator);
        // Clear targets this controller, while Make Group goes out with no target.
        menu->addItem(localized(QStringLiteral("UI-SEACHFILTER:Clear")), QStringLiteral("clearSearchFilters:"))
            ->setTarget(this);
        menu->addItem(localized(QStringLiteral("UI-SEACHFILTER:Make Group")),
                               QStringLiteral("makeGroupFromSearchFilter:"));
        m_searchFieldMenuTemplate = menu;
    }
    // An existing search field is refreshed with the button target and the current recent
    // searches.
    if (m_searchField) {
        m_searchField->setSearchButtonTarget(this, QStringLiteral("searchFieldSearchButtonClicked:"));
        m_searchField->setRecentSearches(m_documentPreferences->recentSearchFilters());
    }
}

void TarvikWindowController::setSegmentEnabled(SegmentedControl* control, bool enabled)
{
    if (control)
        control->setEnabled(enabled);
}

void TarvikWindowController::setToolbarItemsEnabled(bool enabled, bool forTrackEditing, bool forDashBoard)
{
    // Dashboard mode leaves display mode, dashboard, document features, the athlete button and
    // sync untouched. Search and places always follow.
    if (!forDashBoard) {
        setSegmentEnabled(m_displayModeSegment, enabled);
        setSegmentEnabled(m_dashboardSegment, enabled);
        setSegmentEnabled(m_documentFeaturesSegment, enabled);
        if (m_athleteToolbarButton)
            m_athleteToolbarButton->setEnabled(enabled);
    }
    if (m_searchField)
        m_searchField->setEnabled(enabled);
    setSegmentEnabled(m_showPlacesSegment, enabled);
    // For example, enabled false with track editing and no dashboard disables display mode,
    // dashboard, document features, athlete, search, places and sync, and leaves the window
    // features as they are.
    if (forTrackEditing) {
        if (!forDashBoard)
            setSegmentEnabled(m_syncSegment, enabled);
        // The per-segment availability of the window features joins with them.
    } else {
        setSegmentEnabled(m_windowFeaturesSegment, enabled);
    }
}

// ---- search field ---------------------------------------------------------------------------

void TarvikWindowController::searchFieldTextChanged(const platform::ActionArgument& sender)
{
    // Prefers the sending field and falls back to the stored one.
    auto* field = sender.senderAs<platform::SearchField>();
    if (!field)
        field = m_searchField;
    if (!field)
        return;
    // Each change is recorded as a recent search before the filter predicates are reapplied.
    m_documentPreferences->addSearchFilter(field->stringValue());
    field->setRecentSearches(m_documentPreferences->recentSearchFilters());
    updateActivityFilterPredicates();
}

void TarvikWindowController::clearSearchFilters(const platform::ActionArgument&)
{
    // Only the stored recent searches are emptied; the current filter is not reapplied.
    m_documentPreferences->clearSearchFilters();
    if (m_searchField)
        m_searchField->setRecentSearches({});
}

void TarvikWindowController::searchFieldSearchButtonClicked(const platform::ActionArgument&)
{
    platform::Window* window = windowIfLoaded();
    // Needs both a loaded window and a search field.
    if (!m_searchField || !window)
        return;
    // An open popover that is not already closing is closed before a new one replaces it.
    if (TarvikSearchFilterWindowController* open = m_searchFilterPopover.get(); open && !open->controllerIsClosing())
        open->closeWindowAndMakeParentKey(false);
    // It deletes itself once closed.
    auto* popover = new TarvikSearchFilterWindowController(m_documentPreferences, m_searchField);
    m_searchFilterPopover = popover;
    showAuxiliaryWindowWithController(popover, {}, QStringLiteral("searchFieldSearchButtonClicked:"));
}
