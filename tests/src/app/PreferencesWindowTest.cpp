// The preferences window from the application menu: its panes, the join message, the panel
// colour and forgetting the phone pairings.

#include "ShellTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TabView.h"
#include "src/app/MainMenu.h"
#include "src/app/TarvikPreferencesWindowController.h"
#include "src/core/library/TarvikDocumentPreferences.h"

namespace tarvik::test {
namespace {

// TearDown closes any open preferences window and drains the main queue before the shell fixture
// tears down, so the work queued by closing runs first.
class PreferencesWindowTest : public ShellTest {
protected:
    void TearDown() override
    {
        if (delegate && delegate->preferencesController())
            delegate->preferencesController()->close();
        platform::MainQueue::drain();
        ShellTest::TearDown();
    }
    // Sends the same action the menu item carries through the application, then returns the
    // delegate's controller, which is null if none was made.
    TarvikPreferencesWindowController* openPreferences()
    {
        EXPECT_TRUE(platform::Application::shared().sendAction(QStringLiteral("orderFrontPreferences:"), nullptr, nullptr));
        return delegate->preferencesController();
    }
};

TEST_F(PreferencesWindowTest, EveryOpeningStartsOnTheGeneralPane)
{
    launch();
    platform::Menu* application = mainMenuSubmenu(*platform::Application::shared().mainMenu(), kApplicationMenuTitle);
    ASSERT_NE(application, nullptr);
    const platform::MenuItem* item = application->itemWithTitle(QStringLiteral("Preferences…"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->action(), QStringLiteral("orderFrontPreferences:"));

    TarvikPreferencesWindowController* first = openPreferences();
    ASSERT_NE(first, nullptr);
    // Seven panes in toolbar order. The tab view has one borderless, tabless item for each.
    const QStringList panes{"general", "behaviors", "units", "sidebar", "wifisync", "import", "advanced"};
    EXPECT_EQ(first->toolbar()->itemIdentifiers(), panes);
    EXPECT_EQ(first->tabView()->tabViewType(), platform::TabView::Type::NoTabsNoBorder);
    EXPECT_EQ(first->tabView()->numberOfTabViewItems(), 7);
    // A pane's toolbar item selects its tab and names the window.
    const platform::ToolbarItemRef units = first->toolbar()->itemWithIdentifier(QStringLiteral("units"));
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->tag(), 2);
    first->performAction(QStringLiteral("toolbarItemSelected:"), units.get());
    EXPECT_EQ(first->tabView()->indexOfSelectedTabViewItem(), 2);
    EXPECT_EQ(first->window()->title(), QStringLiteral("Units"));
    EXPECT_EQ(openPreferences(), first) << "one window while it is open";

    // Closing and draining makes the delegate drop the controller. The next opening builds a new
    // one, which starts on General even though Units was chosen before.
    first->window()->performClose();
    platform::MainQueue::drain();
    EXPECT_EQ(delegate->preferencesController(), nullptr) << "dropped once closed";
    TarvikPreferencesWindowController* second = openPreferences();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->window()->isVisible());
    EXPECT_EQ(second->tabView()->indexOfSelectedTabViewItem(), 0);
    EXPECT_EQ(second->window()->title(), QStringLiteral("General"));
    EXPECT_EQ(second->toolbar()->selectedItemIdentifier(), QStringLiteral("general"));
    // The toolbar stays as it is.
    platform::MenuItem toggle(QStringLiteral("Hide Toolbar"), QStringLiteral("toggleToolbarShown:"));
    EXPECT_FALSE(second->window()->validateMenuItem(toggle));
}

TEST_F(PreferencesWindowTest, TheJoinMessageFollowsTheThresholdAtOnce)
{
    launch();
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // Set before opening, so the controller's first message already reflects index 3.
    preferences.setCurrentActivityJoinThresholdIndex(3); // 10 minutes
    TarvikPreferencesWindowController* controller = openPreferences();
    ASSERT_NE(controller, nullptr);
    const QString tenMinutes = controller->activityJoinMessage();
    EXPECT_TRUE(tenMinutes.startsWith(QStringLiteral("Accept stops of up to "))) << tenMinutes.toStdString();
    QStringList told;
    // The observation is kept until the test ends. Each change appends its new value to `told`.
    const platform::KeyValueObservation observation = controller->observe(
        QStringLiteral("activityJoinMessage"), platform::ObservingOptionNew,
        [&](const platform::KeyValueChange& change) { told << change.newValue.toString(); });
    // One change of index yields exactly one notification, already delivered when the setter
    // returns, and it carries the controller's current message.
    preferences.setCurrentActivityJoinThresholdIndex(8); // an hour
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.front(), controller->activityJoinMessage());
    EXPECT_NE(told.front(), tenMinutes);
}

TEST_F(PreferencesWindowTest, ResetRemovesTheStoredPanelColour)
{
    launch();
    TarvikPreferencesWindowController* controller = openPreferences();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(platform::ColorPanel::shared().showsAlpha());
    // With no colour stored, the controller shows a fully transparent colour.
    EXPECT_EQ(controller->effectViewBackgroundColor().alphaComponent(), 0.0) << "transparent without a stored colour";
    controller->setEffectViewBackgroundColor(platform::Color::calibratedRGB(0.2, 0.4, 0.6, 0.5));
    EXPECT_TRUE(stored(QStringLiteral("effectViewBackgroundColor")).isValid());
    ASSERT_NE(controller->effectViewBackgroundResetButton(), nullptr);
    EXPECT_EQ(controller->effectViewBackgroundResetButton()->title(), QStringLiteral("Reset"));
    // Reset deletes the stored key instead of writing a default. The preference is then null, and
    // the controller falls back to transparent white.
    controller->effectViewBackgroundResetButton()->performClick();
    EXPECT_FALSE(stored(QStringLiteral("effectViewBackgroundColor")).isValid());
    EXPECT_TRUE(AppPreferences::sharedPreferences().effectViewBackgroundColor().isNull());
    const platform::Color shown = controller->effectViewBackgroundColor();
    EXPECT_EQ(shown.alphaComponent(), 0.0);
    EXPECT_EQ(shown.toQColor().lightnessF(), 1.0) << "white";
}

// Forgetting reaches the documents open at the time; one closed then keeps its passcodes.
TEST_F(PreferencesWindowTest, ForgetPairingsClearsThePasscodesOfTheOpenDocuments)
{
    // Three documents get the same passcode. The third closes before forgetting, and its
    // preferences object is kept so it can be checked afterwards.
    launch();
    TarvikDocument* first = open(makeFile(QStringLiteral("first")));
    TarvikDocument* second = open(makeFile(QStringLiteral("second")));
    TarvikDocument* third = open(makeFile(QStringLiteral("third")));
    ASSERT_TRUE(first && second && third);
    for (TarvikDocument* document : {first, second, third})
        document->documentPreferences()->addIssuedNetworkSyncPasscode(QStringLiteral("passcode"), QStringLiteral("phone-document"));
    const auto closedPreferences = third->documentPreferences();
    third->close();
    platform::MainQueue::drain();
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // One known and one disallowed phone, so the test can see that forgetting empties both lists.
    preferences.addKnownIPhoneSyncService(QStringLiteral("phone"));
    preferences.addDisallowedIPhoneSyncService(QStringLiteral("other phone"));

    TarvikPreferencesWindowController* controller = openPreferences();
    ASSERT_NE(controller, nullptr);
    controller->performAction(QStringLiteral("forgetIPhoneSyncPreferences:"), nullptr);
    for (TarvikDocument* document : {first, second}) {
        const auto& issued = document->documentPreferences()->issuedNetworkSyncPasscodes();
        // A document counts as cleared whether its passcodes are gone entirely or left empty.
        EXPECT_TRUE(!issued || issued->isEmpty());
    }
    ASSERT_TRUE(closedPreferences->issuedNetworkSyncPasscodes());
    EXPECT_EQ(closedPreferences->issuedNetworkSyncPasscodes()->value(QStringLiteral("phone-document")), QStringLiteral("passcode"));
    EXPECT_TRUE(preferences.knownIPhoneSyncServices().isEmpty());
    EXPECT_TRUE(preferences.disallowedIPhoneSyncServices().isEmpty());
}

} // namespace
} // namespace tarvik::test
