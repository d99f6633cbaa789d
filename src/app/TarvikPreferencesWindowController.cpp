/*
 * Builds and runs the preferences window. loadWindow makes a fixed-size window whose content is a
 * tab view with one pane for each entry of panes(), plus a toolbar that users cannot customise and
 * whose delegate is this controller. Each toolbar item carries its pane's index as its tag, and
 * clicking it sends toolbarItemSelected:. That action calls selectPane, which switches the tab,
 * marks the toolbar item and retitles the window. The key table exposes the shared preferences and
 * two derived values to the panes' bindings, and declares which preference keys each value depends
 * on. The colour panel, the reset button and the colour well all work through
 * setEffectViewBackgroundColor.
 */
#include "src/app/TarvikPreferencesWindowController.h"

#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TabView.h"
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikPreferencesPanes.h"
#include "src/core/library/TarvikDocumentPreferences.h"

using platform::localized;

namespace {

const QString kPreferencesToolbarIdentifier = QStringLiteral("TarvikPreferencesToolbar");
// The same size is used for the window's first content rectangle and for every pane, and it is set
// again after the toolbar is attached, so all panes share one size.
const QSizeF kPreferencesContentSize(620, 440);

} // namespace

// ---- window ----

const platform::ActionTable& TarvikPreferencesWindow::staticActionTable()
{
    // Inherits the window's table but routes the toggle action to the empty toggleToolbarShown, so
    // that action cannot hide the toolbar.
    static const platform::ActionTable table =
        platform::ActionTableBuilder<TarvikPreferencesWindow>(&platform::Window::staticActionTable())
            .action(QStringLiteral("toggleToolbarShown:"), &TarvikPreferencesWindow::toggleToolbarShown)
            .build();
    return table;
}

TarvikPreferencesWindow::TarvikPreferencesWindow(const QRectF& contentRect) : platform::Window(contentRect) {}

bool TarvikPreferencesWindow::validateMenuItem(platform::MenuItem& item)
{
    // Both toolbar menu items are always disabled for this window; every other item falls back to
    // the base window's validation.
    if (item.action() == QLatin1String("toggleToolbarShown:") || item.action() == QLatin1String("runToolbarCustomizationPalette:"))
        return false;
    return platform::Window::validateMenuItem(item);
}

// ---- controller ----

const std::vector<TarvikPreferencesWindowController::Pane>& TarvikPreferencesWindowController::panes()
{
    // The position in this vector is the tab index, the toolbar item's tag and the index passed to
    // makePreferencesPane, so all three stay in step only while this order matches the panes built
    // by index.
    static const std::vector<Pane> list = {
        {"general", "UI-PREFS:General", "pb_GeneralTemplate"},
        {"behaviors", "UI-PREFS:Behaviors", "pb_BehaviorsTemplate"},
        {"units", "UI-PREFS:Units", "pb_UnitsTemplate"},
        {"sidebar", "UI-PREFS:Sidebar", "pb_SidebarTemplate"},
        {"wifisync", "UI-PREFS:Wifi-Cloud", "pb_WiFiSyncTemplate"},
        {"import", "UI-PREFS:Import", "pb_ImportTemplate"},
        {"advanced", "UI-PREFS:Advanced", "pb_AdvancedTemplate"},
    };
    return list;
}

// Rebuilt from panes() on every call, in toolbar order; the delegate returns this same list for
// the allowed, default and selectable identifiers.
QStringList TarvikPreferencesWindowController::allToolbarIdentifiers()
{
    QStringList identifiers;
    for (const Pane& pane : panes())
        identifiers << QString::fromLatin1(pane.identifier);
    return identifiers;
}

const platform::ActionTable& TarvikPreferencesWindowController::staticActionTable()
{
    using Self = TarvikPreferencesWindowController;
    // These are the actions that the toolbar items and the panes' controls send to the controller;
    // the rest are inherited from the window controller's table.
    static const platform::ActionTable table =
        platform::ActionTableBuilder<Self>(&platform::WindowController::staticActionTable())
            .action(QStringLiteral("toolbarItemSelected:"), &Self::toolbarItemSelected)
            .action(QStringLiteral("resetEffectViewBackgroundColor:"), &Self::resetEffectViewBackgroundColor)
            .action(QStringLiteral("orderFrontEffectViewColorPanel:"), &Self::orderFrontEffectViewColorPanel)
            .action(QStringLiteral("changeEffectViewBackgroundColor:"), &Self::changeEffectViewBackgroundColor)
            .action(QStringLiteral("forgetIPhoneSyncPreferences:"), &Self::forgetIPhoneSyncPreferences)
            .build();
    return table;
}

const platform::KeyTable& TarvikPreferencesWindowController::staticKeyTable()
{
    static const platform::KeyTable table = [] {
        using Self = TarvikPreferencesWindowController;
        platform::KeyTableBuilder<Self> builder(&platform::Object::staticKeyTable());
        // The shared preferences live for the whole process: the reference does not own them.
        builder.computed(QStringLiteral("preferences"), [](const Self& self) {
            return QVariant::fromValue(platform::ObjectRef(std::shared_ptr<platform::Object>(), &self.preferences()));
        });
        // The dependencies make bound controls refresh the derived values whenever the preference
        // key they rest on changes, for example the join message after a new threshold is chosen.
        builder.readOnly(QStringLiteral("activityJoinMessage"), &Self::activityJoinMessage)
            .property(QStringLiteral("effectViewBackgroundColor"), &Self::effectViewBackgroundColor, &Self::setEffectViewBackgroundColor)
            .dependsOn(QStringLiteral("activityJoinMessage"), {QStringLiteral("preferences.currentActivityJoinThresholdIndex")})
            .dependsOn(QStringLiteral("effectViewBackgroundColor"), {QStringLiteral("preferences.effectViewBackgroundColor")});
        return builder.build();
    }();
    return table;
}

// Holds a reference to the process-wide preferences; the controller never owns or copies them.
TarvikPreferencesWindowController::TarvikPreferencesWindowController() : m_preferences(AppPreferences::sharedPreferences()) {}

TarvikPreferencesWindowController::~TarvikPreferencesWindowController()
{
    // Checks that the panel exists first, so that destruction does not create the shared panel
    // only to clear it; the target is cleared only if it still points here, so another object's
    // claim on the panel is left alone.
    platform::ColorPanel* panel = platform::ColorPanel::sharedColorPanelExists() ? &platform::ColorPanel::shared() : nullptr;
    if (panel && panel->target() == this)
        panel->setTarget(nullptr);
    // The window shares the toolbar through the same shared pointer, so the toolbar may outlive
    // the controller; clearing the delegate stops it from calling back into this object.
    if (m_toolbar)
        m_toolbar->setDelegate(nullptr);
    // The panes' bindings observe this object: the window goes while it is still whole.
    setWindow(std::unique_ptr<platform::Window>());
}

void TarvikPreferencesWindowController::loadWindow()
{
    // The window opens at 200,200, can only be titled and closed, and cannot be resized.
    auto window = std::make_unique<TarvikPreferencesWindow>(QRectF(QPointF(200, 200), kPreferencesContentSize));
    window->setStyleMask(platform::WindowStyleTitled | platform::WindowStyleClosable);
    auto* content = new platform::View(QRectF(QPointF(0, 0), kPreferencesContentSize));
    m_tabView = new platform::TabView(content->bounds());
    // The tab view fills the content view and resizes with it.
    m_tabView->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    // Every pane is built now, and each receives this controller, so its bindings attach at load
    // time rather than when the pane is first shown.
    for (int index = 0; index < static_cast<int>(panes().size()); ++index)
        m_tabView->addTabViewItem(platform::TabViewItem(QString::fromLatin1(panes()[index].identifier),
                                                        localized(QString::fromLatin1(panes()[index].labelKey)),
                                                        makePreferencesPane(index, *this, kPreferencesContentSize)));
    content->addSubview(m_tabView);
    window->setContentView(content);
    m_toolbar = std::make_shared<platform::Toolbar>(kPreferencesToolbarIdentifier);
    m_toolbar->setDisplayMode(platform::ToolbarDisplayMode::IconAndLabel);
    m_toolbar->setAllowsUserCustomization(false);
    // The delegate supplies the items through itemForItemIdentifier and the identifier lists
    // declared in the header.
    m_toolbar->setDelegate(this);
    window->setToolbar(m_toolbar);
    // The toolbar takes its height from the window: the panes keep theirs.
    window->setContentSize(kPreferencesContentSize);
    // From here the controller owns the window; the destructor releases it by setting an empty
    // window.
    setWindow(std::move(window));
}

void TarvikPreferencesWindowController::awakeFromNib()
{
    // The tabs are hidden because the toolbar does the picking; selecting pane 0 also gives the
    // window its first title.
    m_tabView->setTabViewType(platform::TabView::Type::NoTabsNoBorder);
    selectPane(0);
    // The panel colour may be translucent.
    platform::ColorPanel::shared().setShowsAlpha(true);
    // The button is present only if the advanced pane handed it over through
    // adoptAdvancedPaneControls.
    if (m_effectViewBackgroundResetButton)
        m_effectViewBackgroundResetButton->setTitle(localized(QStringLiteral("UI:Button:Reset")));
}

void TarvikPreferencesWindowController::adoptAdvancedPaneControls(platform::Button* resetButton, platform::View* colorWell)
{
    // Both are held as QPointer, so they read as null once their views are destroyed; that is why
    // each use checks them first.
    m_effectViewBackgroundResetButton = resetButton;
    m_colorWell = colorWell;
}

// Searches panes() for the identifier and returns null when none matches; the tag set below is the
// index that toolbarItemSelected reads back.
platform::ToolbarItemRef TarvikPreferencesWindowController::itemForItemIdentifier(platform::Toolbar&, const QString& identifier, bool)
{
    const std::vector<Pane>& list = panes();
    for (int index = 0; index < static_cast<int>(list.size()); ++index) {
        if (identifier != QLatin1String(list[index].identifier))
            continue;
        auto item = std::make_shared<platform::ToolbarItem>(identifier);
        item->setLabel(localized(QString::fromLatin1(list[index].labelKey)));
        item->setPaletteLabel(item->label());
        item->setImage(QZImageCache::imageNamed(QString::fromLatin1(list[index].imageName)));
        item->setTag(index);
        item->setTarget(this);
        item->setAction(QStringLiteral("toolbarItemSelected:"));
        return item;
    }
    return nullptr;
}

void TarvikPreferencesWindowController::toolbarItemSelected(const platform::ActionArgument& sender)
{
    // Does nothing when the sender is not a toolbar item; a tag of 2, for example, selects the
    // "units" pane.
    if (const auto* item = sender.senderAs<platform::ToolbarItem>())
        selectPane(item->tag());
}

void TarvikPreferencesWindowController::selectPane(int index)
{
    // Indexes outside 0 to 6, such as -1 or 7, are ignored.
    if (index < 0 || index >= static_cast<int>(panes().size()))
        return;
    // Called only for its effect of loading the window, so that m_tabView, m_toolbar and
    // windowIfLoaded() are set before they are used below.
    window();
    m_tabView->selectTabViewItemAtIndex(index);
    m_toolbar->setSelectedItemIdentifier(QString::fromLatin1(panes()[index].identifier));
    windowIfLoaded()->setTitle(localized(QString::fromLatin1(panes()[index].labelKey)));
}

QString TarvikPreferencesWindowController::activityJoinMessage() const
{
    // Turns the threshold in seconds into a duration text and puts it into the localised sentence;
    // bindings see a new message through the dependency declared in the key table.
    const VerboseCompactTimeIntervalValueTransformer duration;
    const QString threshold = duration.transformedValue(static_cast<double>(m_preferences.activityJoinThresholdSeconds())).toString();
    return platform::localizedFormat(QStringLiteral("Accept stops of up to %@."), threshold);
}

platform::Color TarvikPreferencesWindowController::effectViewBackgroundColor() const
{
    const platform::Color stored = m_preferences.effectViewBackgroundColor();
    // With no colour stored, the panel uses white at alpha 0.
    return stored.isNull() ? platform::Color::calibratedWhite(1.0, 0.0) : stored;
}

void TarvikPreferencesWindowController::setEffectViewBackgroundColor(const platform::Color& color)
{
    m_preferences.setEffectViewBackgroundColor(color);
    // The well shows this value, so it is redrawn after every change, including a reset.
    if (m_colorWell)
        m_colorWell->setNeedsDisplay();
}

void TarvikPreferencesWindowController::resetEffectViewBackgroundColor(const platform::ActionArgument&)
{
    // A null colour removes the stored one, so the getter falls back to transparent white again.
    setEffectViewBackgroundColor(platform::Color());
}

void TarvikPreferencesWindowController::orderFrontEffectViewColorPanel(const platform::ActionArgument&)
{
    platform::ColorPanel& panel = platform::ColorPanel::shared();
    // The panel is pointed at this controller and set to the current colour, so each change it
    // makes returns through changeEffectViewBackgroundColor:; the destructor clears this target.
    panel.setShowsAlpha(true);
    panel.setColor(effectViewBackgroundColor());
    panel.setTarget(this);
    panel.setAction(QStringLiteral("changeEffectViewBackgroundColor:"));
    panel.orderFront();
}

void TarvikPreferencesWindowController::changeEffectViewBackgroundColor(const platform::ActionArgument&)
{
    setEffectViewBackgroundColor(platform::ColorPanel::shared().color());
}

void TarvikPreferencesWindowController::forgetIPhoneSyncPreferences(const platform::ActionArgument&)
{
    // Forgets the sync data held at application level first, then clears the issued passcodes in
    // each open document; documents of other kinds, or with no document preferences, are skipped.
    m_preferences.forgetSyncPreferences();
    for (const auto& document : platform::DocumentController::shared().documents())
        if (const auto* tarvik = dynamic_cast<const TarvikDocument*>(document.get()))
            if (const auto preferences = tarvik->documentPreferences())
                preferences->clearIssuedNetworkSyncPasscodes();
}
