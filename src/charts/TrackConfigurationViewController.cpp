/*
 * Controls a panel that edits how tracks are drawn on a map. Two pop-ups pick the map and overlay
 * providers in the shared map preferences. Two tabs of controls, bound by key path to the
 * configuration item's track preferences, set markers, peaks, opacity and thickness. loadView
 * builds the view tree in y-up coordinates, and viewDidLoad then fills the pop-ups and may
 * collapse the panel to the provider row. Controls reach the controller through the action table
 * by action name. Bound controls are unbound in the destructor, and the selected tab index lives
 * in one file-wide value shared by all instances.
 */
#include "src/charts/TrackConfigurationViewController.h"

#include "framework/map/QZMapInfoService.h"
#include "platform/core/Localization.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TextField.h"

#include <limits>

using namespace platform;

namespace {

// The tag of the overlay pop-up's "none" item.
constexpr int kTrackConfigurationNoProviderTag = std::numeric_limits<int>::max();
// Panel geometry in points: fixed width, side margin, row pitch on the markers page, and the
// heights of the three stacked sections.
constexpr double kTrackConfigurationWidth = 320.0;
constexpr double kTrackConfigurationMargin = 14.0;
constexpr double kTrackConfigurationRow = 24.0;
constexpr double kTrackConfigurationProvidersHeight = 70.0;
constexpr double kTrackConfigurationSettingsHeight = 200.0;
constexpr double kTrackConfigurationDoneHeight = 44.0;

// Shared by every instance and kept until the process ends, so a new panel opens on the tab last
// chosen in any panel.
qint64 s_selectedTrackConfigurationTabIndex = 0;

} // namespace

// Built once on first use and extending the base controller's table. Each string is an action name
// that a control is given with setAction, mapped to the member of the same name.
const ActionTable& TrackConfigurationViewController::staticActionTable()
{
    using Self = TrackConfigurationViewController;
    static const ActionTable table =
        ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
            .action(QStringLiteral("mapProviderChanged:"), &Self::mapProviderChanged)
            .action(QStringLiteral("mapOverlayProviderChanged:"), &Self::mapOverlayProviderChanged)
            .action(QStringLiteral("numberOfPeaksStepperAction:"), &Self::numberOfPeaksStepperAction)
            .action(QStringLiteral("setOpacityToMaximum:"), &Self::setOpacityToMaximum)
            .action(QStringLiteral("setOpacityToMinimum:"), &Self::setOpacityToMinimum)
            .action(QStringLiteral("setThicknessToMaximum:"), &Self::setThicknessToMaximum)
            .action(QStringLiteral("setThicknessToMinimum:"), &Self::setThicknessToMinimum)
            .action(QStringLiteral("done:"), &Self::done)
            .action(QStringLiteral("zoomIn:"), &Self::zoomIn)
            .action(QStringLiteral("zoomOut:"), &Self::zoomOut)
            .action(QStringLiteral("zoomExtents:"), &Self::zoomExtents)
            .build();
    return table;
}

TrackConfigurationViewController::TrackConfigurationViewController(
    TarvikDocumentVariableConfigurationItem::Ref configurationItem, std::shared_ptr<QZMapPreferences> mapPreferences,
    bool showMapProviderOnly)
    : m_configurationItem(std::move(configurationItem)),
      m_mapPreferences(std::move(mapPreferences)),
      m_showMapProviderOnly(showMapProviderOnly)
{
}

// Every control bound to the track preferences was recorded in m_boundControls, so all bindings
// end together with the controller.
TrackConfigurationViewController::~TrackConfigurationViewController()
{
    for (Control* control : m_boundControls)
        control->unbind(BindingName::Value);
}

TarvikDocumentTrackPreferences::Ref TrackConfigurationViewController::trackPreferences() const
{
    // Null when there is no configuration item; the callers here check the result before use.
    return m_configurationItem ? m_configurationItem->trackConfiguration() : nullptr;
}

TarvikDocumentZonesPreferences::Ref TrackConfigurationViewController::zonesPreferences() const
{
    return m_configurationItem ? m_configurationItem->zonesConfiguration() : nullptr;
}

qint64 TrackConfigurationViewController::selectedTabIndex()
{
    return s_selectedTrackConfigurationTabIndex;
}

void TrackConfigurationViewController::setSelectedTabIndex(qint64 index)
{
    s_selectedTrackConfigurationTabIndex = index;
}

// ---- providers ------------------------------------------------------------------------------

IndexSet TrackConfigurationViewController::selectedMapProviderIndexes() const
{
    // Without preferences the index is NotFound. Any negative index yields an empty set, any other
    // a one-element set.
    const qsizetype index = m_mapPreferences ? m_mapPreferences->currentMapProviderIndex() : IndexSet::NotFound;
    return index < 0 ? IndexSet() : IndexSet{index};
}

void TrackConfigurationViewController::setSelectedMapProviderIndexes(const IndexSet& indexes)
{
    // Only the first index counts. An empty set leaves the map provider unchanged, whereas for the
    // overlay it clears the provider.
    if (m_mapPreferences && indexes.count() > 0)
        m_mapPreferences->setCurrentMapProviderByIndex(indexes.firstIndex());
}

IndexSet TrackConfigurationViewController::selectedMapOverlayProviderIndexes() const
{
    const qsizetype index = m_mapPreferences ? m_mapPreferences->currentMapOverlayProviderIndex() : IndexSet::NotFound;
    return index < 0 ? IndexSet() : IndexSet{index};
}

void TrackConfigurationViewController::setSelectedMapOverlayProviderIndexes(const IndexSet& indexes)
{
    if (!m_mapPreferences)
        return;
    if (indexes.count() > 0)
        m_mapPreferences->setCurrentMapOverlayProviderByIndex(indexes.firstIndex());
    else
        m_mapPreferences->setMapOverlayProvider(nullptr);
}

// Fills a pop-up from a provider list and skips null providers. Each item is tagged with its list
// index, not its menu position, because separators and the none item shift positions. A non-null
// title adds a leading none item and sets lastGroup to -1. Example with groups 0, 0, 1: without a
// none item the menu is P0, P1, separator, P2. With one it is None, separator, P0, P1, separator,
// P2. If no provider matches the selection, position 0 is selected.
void TrackConfigurationViewController::setupMapProviders(const QZMapPreferences::Providers& providers,
                                                         const QZMapProviderRef& selected, PopUpButton& popup,
                                                         const QString& noSelectionItemTitle, bool grouping)
{
    popup.removeAllItems();
    int selectedPosition = 0;
    qint64 lastGroup = 0;
    if (!noSelectionItemTitle.isNull()) {
        popup.addItemWithTitle(noSelectionItemTitle)->setTag(kTrackConfigurationNoProviderTag);
        lastGroup = -1;
    }
    for (qsizetype i = 0; i < providers.size(); ++i) {
        const QZMapProviderRef& provider = providers.at(i);
        if (!provider)
            continue;
        if (grouping && provider->group() != lastGroup) {
            popup.menu()->addItem(MenuItem::separatorItem());
            lastGroup = provider->group();
        }
        // A provider without an open tile source says that it stays on placeholders.
        auto item = std::make_shared<MenuItem>(QZMapInfoService::menuTitleForProvider(*provider));
        item->setImage(provider->imageSlice());
        item->setTag(static_cast<int>(i));
        item->setEnabled(true);
        popup.menu()->addItem(item);
        // numberOfItems counts separators and the none item, so this is the menu position that
        // selectItemAtIndex expects.
        if (provider == selected)
            selectedPosition = popup.numberOfItems() - 1;
    }
    popup.selectItemAtIndex(selectedPosition);
}

void TrackConfigurationViewController::setupMapProviders()
{
    if (!m_mapPreferences)
        return;
    // The base map pop-up gets a null title and so has no none item; the overlay pop-up offers
    // none as its first item.
    if (m_mapProviderPopup)
        setupMapProviders(m_mapPreferences->mapProviders(), m_mapPreferences->mapProvider(), *m_mapProviderPopup,
                          QString(), true);
    if (m_mapOverlayProviderPopup)
        setupMapProviders(m_mapPreferences->mapOverlayProviders(), m_mapPreferences->mapOverlayProvider(),
                          *m_mapOverlayProviderPopup, localized(QStringLiteral("TRACK-OVERLAY:None")), true);
}

void TrackConfigurationViewController::mapProviderChanged(const ActionArgument&)
{
    if (!m_mapPreferences || !m_mapProviderPopup)
        return;
    // The tag is the provider's list index; a negative tag falls back to the first provider.
    const int tag = m_mapProviderPopup->selectedTag();
    m_mapPreferences->setCurrentMapProviderByIndex(tag < 0 ? 0 : tag);
}

void TrackConfigurationViewController::mapOverlayProviderChanged(const ActionArgument&)
{
    if (!m_mapPreferences || !m_mapOverlayProviderPopup)
        return;
    const int tag = m_mapOverlayProviderPopup->selectedTag();
    // Both a negative tag and the none item's tag clear the overlay.
    if (tag < 0 || tag == kTrackConfigurationNoProviderTag)
        m_mapPreferences->setMapOverlayProvider(nullptr);
    else
        m_mapPreferences->setCurrentMapOverlayProviderByIndex(tag);
}

// ---- track settings -------------------------------------------------------------------------

void TrackConfigurationViewController::numberOfPeaksStepperAction(const ActionArgument&)
{
    // Changing the count also turns peaks on, so a stepper click takes effect on the map.
    const auto track = trackPreferences();
    if (m_numberOfPeaksStepper && track)
        track->setNumberOfPeaks(m_numberOfPeaksStepper->integerValue());
    if (track && !track->showPeaks())
        track->setShowPeaks(true);
}

void TrackConfigurationViewController::setOpacityToMaximum(const ActionArgument&)
{
    if (const auto track = trackPreferences())
        track->setTrackOpacity(1.0);
}

void TrackConfigurationViewController::setOpacityToMinimum(const ActionArgument&)
{
    // The minimum opacity comes from the slider's range (0.2, set in makeStylePage), so it needs
    // the slider. The maximum is a fixed 1.0, equal to the slider's maximum.
    if (const auto track = trackPreferences(); track && m_opacitySlider)
        track->setTrackOpacity(m_opacitySlider->minValue());
}

void TrackConfigurationViewController::setThicknessToMaximum(const ActionArgument&)
{
    // Thickness limits come from the map preferences, the same limits given to the thickness
    // slider.
    if (const auto track = trackPreferences(); track && m_mapPreferences)
        track->setTrackThickness(m_mapPreferences->maximumTrackThickness());
}

void TrackConfigurationViewController::setThicknessToMinimum(const ActionArgument&)
{
    if (const auto track = trackPreferences(); track && m_mapPreferences)
        track->setTrackThickness(m_mapPreferences->minimumTrackThickness());
}

void TrackConfigurationViewController::done(const ActionArgument&)
{
    disconnectAndClose();
}

// ---- view -----------------------------------------------------------------------------------

void TrackConfigurationViewController::loadView()
{
    // From the top: the providers, the settings tabs, then Done at the bottom right (y-up).
    const double width = kTrackConfigurationWidth;
    // Worked numbers: 70 + 200 + 44 = 314 points high. The providers sit at y 244, the settings at
    // y 44, and Done at y 10, starting at x 320 - 14 - 90 = 216.
    const double height =
        kTrackConfigurationProvidersHeight + kTrackConfigurationSettingsHeight + kTrackConfigurationDoneHeight;
    auto* root = new View(QRectF(0, 0, width, height));
    m_mapProviderControlsContainer = makeProviderControls(width);
    m_mapProviderControlsContainer->setFrameOrigin(
        QPointF(0, kTrackConfigurationDoneHeight + kTrackConfigurationSettingsHeight));
    root->addSubview(m_mapProviderControlsContainer);
    m_settingsControlsContainer = makeSettingsControls(width);
    m_settingsControlsContainer->setFrameOrigin(QPointF(0, kTrackConfigurationDoneHeight));
    root->addSubview(m_settingsControlsContainer);
    auto* doneButton = new Button(Button::Type::Push, QRectF(width - kTrackConfigurationMargin - 90, 10, 90, 28));
    doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    doneButton->setTarget(this);
    doneButton->setAction(QStringLiteral("done:"));
    root->addSubview(doneButton);
    setView(root);
}

void TrackConfigurationViewController::viewDidLoad()
{
    // The base viewDidLoad runs first. The pop-ups can be filled only now that loadView has
    // created them.
    QZShapeWindowViewController::viewDidLoad();
    setupMapProviders();
    if (m_showMapProviderOnly)
        collapseToProviders();
}

void TrackConfigurationViewController::collapseToProviders()
{
    // Shrinks the root by the settings height (314 to 114) and moves the providers down by the
    // same 200 to y 44, so they stay at the top in y-up coordinates. The settings stay in the
    // tree, only hidden.
    const double settingsHeight = m_settingsControlsContainer->frame().height();
    QRectF frame = view()->frame();
    frame.setHeight(frame.height() - settingsHeight);
    view()->setFrame(frame);
    const QPointF providersOrigin = m_mapProviderControlsContainer->frame().topLeft();
    m_mapProviderControlsContainer->setFrameOrigin(QPointF(providersOrigin.x(), providersOrigin.y() - settingsHeight));
    m_settingsControlsContainer->setHidden(true);
}

// In y-up coordinates the map pop-up at y 38 sits above the overlay pop-up at y 8 inside the
// 70-point container.
View* TrackConfigurationViewController::makeProviderControls(double width)
{
    auto* container = new View(QRectF(0, 0, width, kTrackConfigurationProvidersHeight));
    const double popupWidth = width - 2 * kTrackConfigurationMargin;
    m_mapProviderPopup = new PopUpButton(QRectF(kTrackConfigurationMargin, 38, popupWidth, 24));
    m_mapProviderPopup->setTarget(this);
    m_mapProviderPopup->setAction(QStringLiteral("mapProviderChanged:"));
    container->addSubview(m_mapProviderPopup);
    m_mapOverlayProviderPopup = new PopUpButton(QRectF(kTrackConfigurationMargin, 8, popupWidth, 24));
    m_mapOverlayProviderPopup->setTarget(this);
    m_mapOverlayProviderPopup->setAction(QStringLiteral("mapOverlayProviderChanged:"));
    container->addSubview(m_mapOverlayProviderPopup);
    return container;
}

View* TrackConfigurationViewController::makeSettingsControls(double width)
{
    auto* container = new View(QRectF(0, 0, width, kTrackConfigurationSettingsHeight));
    m_settingsTabView = new TabView(QRectF(8, 0, width - 16, kTrackConfigurationSettingsHeight));
    m_settingsTabView->setTabViewType(TabView::Type::TopTabsBezelBorder);
    container->addSubview(m_settingsTabView);
    // Both pages take the tab view's content rectangle, so they are laid out for the same size.
    const QRectF page = m_settingsTabView->contentRect();
    m_settingsTabView->addTabViewItem(
        TabViewItem(0, localized(QStringLiteral("UI:TrackConfiguration:Markers")), makeMarkersPage(page)));
    m_settingsTabView->addTabViewItem(
        TabViewItem(1, localized(QStringLiteral("UI:TrackConfiguration:Style")), makeStylePage(page)));
    // A stored index outside the current tab count falls back to the first tab; didSelect then
    // keeps the shared index current.
    const qint64 tab = selectedTabIndex();
    m_settingsTabView->selectTabViewItemAtIndex(tab >= 0 && tab < m_settingsTabView->numberOfTabViewItems()
                                                    ? static_cast<int>(tab)
                                                    : 0);
    m_settingsTabView->didSelect = [](TabView&, int index) { setSelectedTabIndex(index); };
    return container;
}

// Binds the check box's value to keyPath on the track preferences and records it for unbinding.
// With no preferences the box is shown but unbound.
Button* TrackConfigurationViewController::addCheckBox(View& page, double y, const char* titleKey, const char* keyPath)
{
    auto* check = new Button(Button::Type::CheckBox,
                             QRectF(kTrackConfigurationMargin, y, page.frame().width() - 2 * kTrackConfigurationMargin, 20));
    check->setTitle(localized(QString::fromLatin1(titleKey)));
    if (const auto track = trackPreferences()) {
        check->bind(BindingName::Value, track, QString::fromLatin1(keyPath));
        m_boundControls.push_back(check);
    }
    page.addSubview(check);
    return check;
}

Button* TrackConfigurationViewController::addShortcutButton(View& page, const QRectF& frame, const QString& title,
                                                            const QString& action)
{
    // The action is sent to this controller by name, so it must be an entry of the action table.
    auto* button = new Button(Button::Type::Push, frame);
    button->setTitle(title);
    button->setTarget(this);
    button->setAction(action);
    page.addSubview(button);
    return button;
}

View* TrackConfigurationViewController::makeMarkersPage(const QRectF& frame)
{
    auto* page = new View(frame);
    // Rows run down from the top of the page in y-up coordinates, 24 points apart, the first
    // starting 30 points below the top edge.
    double y = frame.height() - kTrackConfigurationRow - 6;
    addCheckBox(*page, y, "UI:TrackConfiguration:Show lap markers", "showSplitMarkers");
    y -= kTrackConfigurationRow;
    addCheckBox(*page, y, "UI:TrackConfiguration:Show stops", "showStops");
    y -= kTrackConfigurationRow;
    Button* peaks = addCheckBox(*page, y, "UI:TrackConfiguration:Show peaks", "showPeaks");
    // The peaks box is narrowed to 150 points so the stepper fits 6 points to its right on the
    // same row.
    peaks->setFrame(QRectF(kTrackConfigurationMargin, y, 150, 20));
    m_numberOfPeaksStepper = new Stepper(QRectF(kTrackConfigurationMargin + 156, y, 20, 22));
    m_numberOfPeaksStepper->setMinValue(1);
    m_numberOfPeaksStepper->setMaxValue(10);
    m_numberOfPeaksStepper->setIncrement(1);
    // The stepper is both bound to numberOfPeaks and given an action, and that action also turns
    // peaks on.
    if (const auto track = trackPreferences()) {
        m_numberOfPeaksStepper->bind(BindingName::Value, track, QStringLiteral("numberOfPeaks"));
        m_boundControls.push_back(m_numberOfPeaksStepper);
    }
    m_numberOfPeaksStepper->setTarget(this);
    m_numberOfPeaksStepper->setAction(QStringLiteral("numberOfPeaksStepperAction:"));
    page->addSubview(m_numberOfPeaksStepper);
    y -= kTrackConfigurationRow;
    addCheckBox(*page, y, "UI:TrackConfiguration:Show segments", "showSegments");
    y -= kTrackConfigurationRow;
    addCheckBox(*page, y, "UI:TrackConfiguration:Show direction", "showDirection");
    return page;
}

View* TrackConfigurationViewController::makeStylePage(const QRectF& frame)
{
    auto* page = new View(frame);
    const double buttonWidth = 44.0;
    // Each row is a minimum button, a slider and a maximum button. The buttons are 44 wide with
    // 4-point gaps, and the slider takes the rest; on a 300-point page that is 300 - 28 - 96 =
    // 176.
    const double sliderWidth = frame.width() - 2 * kTrackConfigurationMargin - 2 * (buttonWidth + 4);
    const double sliderX = kTrackConfigurationMargin + buttonWidth + 4;
    const auto addRow = [&](double y, const char* titleKey, Slider*& slider, const char* keyPath, const QString& minAction,
                            const QString& maxAction) {
        auto* label = TextField::labelWithString(localized(QString::fromLatin1(titleKey)));
        // The label sits 26 points above the row's controls, at the slider's width.
        label->setFrame(QRectF(kTrackConfigurationMargin, y + 26, sliderWidth, 18));
        page->addSubview(label);
        addShortcutButton(*page, QRectF(kTrackConfigurationMargin, y, buttonWidth, 22),
                          localized(QStringLiteral("UI:TrackConfiguration:Min")), minAction);
        slider = new Slider(QRectF(sliderX, y, sliderWidth, 22));
        page->addSubview(slider);
        addShortcutButton(*page, QRectF(sliderX + sliderWidth + 4, y, buttonWidth, 22),
                          localized(QStringLiteral("UI:TrackConfiguration:Max")), maxAction);
        if (const auto track = trackPreferences()) {
            slider->bind(BindingName::Value, track, QString::fromLatin1(keyPath));
            m_boundControls.push_back(slider);
        }
    };
    addRow(frame.height() - 60, "UI:TrackConfiguration:Opacity", m_opacitySlider, "trackOpacity",
           QStringLiteral("setOpacityToMinimum:"), QStringLiteral("setOpacityToMaximum:"));
    m_opacitySlider->setMinValue(0.2);
    m_opacitySlider->setMaxValue(1.0);
    addRow(frame.height() - 120, "UI:TrackConfiguration:Thickness", m_thicknessSlider, "trackThickness",
           QStringLiteral("setThicknessToMinimum:"), QStringLiteral("setThicknessToMaximum:"));
    // Without map preferences the thickness slider keeps its default range, and the thickness
    // shortcut buttons do nothing.
    if (m_mapPreferences) {
        m_thicknessSlider->setMinValue(m_mapPreferences->minimumTrackThickness());
        m_thicknessSlider->setMaxValue(m_mapPreferences->maximumTrackThickness());
    }
    return page;
}
