/*
 * Checks the application delegate through the ShellTest fixture: how callback URLs become token
 * notifications that never reach the log, how menu commands and their validation behave with and
 * without documents or configured addresses, and how modal questions and reopen requests are
 * answered. Each test launches first, then acts either through platform::Application::shared(),
 * which dispatches actions by their selector strings, or by calling the fixture's delegate
 * directly. Results are read back from the fixture's log, its document controller, the main menu's
 * items and the shared notification center.
 */
#include "ShellTestSupport.h"
#include "support/TestHttpServer.h"

#include "framework/controls/QZAboutWindowController.h"
#include "framework/controls/QZLinkOpener.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/MenuItem.h"
#include "src/app/MainMenu.h"
#include "src/network/TarvikRemoteNotificationController.h"
#include "src/app/URLDecoding.h"

namespace tarvik::test {
namespace {

// Records every URL passed to openURL instead of opening it; once installed with
// QZLinkOpener::setShared, the list holds the menu links in the order the commands ran.
struct RecordingLinkOpener : QZLinkOpener {
    QList<QUrl> opened;
    void openURL(const QUrl& url) override { opened.append(url); }
};

// The tokens the Fitbit callback posts, and whether the log ever held them.
TEST_F(ShellTest, FitbitCallbackPostsItsTokenWithoutLoggingIt)
{
    launch();
    QStringList tokens;
    // Only its address is used, as the observer key that removeObserver takes back at the end.
    int owner = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &owner, kReceivedFitbitAuthorizationTokenResponseNotificationName, nullptr,
        [&](const platform::Notification& notification) {
            // The observer keeps each posted token, so a case that posts nothing leaves the list
            // empty.
            tokens << notification.userInfo.value(kReceivedFitbitAuthorizationTokenResponseKeyName).toString();
        });
    // The first case decodes one escape; the empty one and those where the scheme is not at the
    // very start post nothing. In the last one, %2F and the complete three-byte %E2%82%AC become
    // "/" and U+20AC, while %zz and the cut-off %E2%82 stay as written.
    const struct {
        QString url;
        QStringList posted;
    } cases[] = {
        {QStringLiteral("tarvik-fitbit://abc%20d"), {QStringLiteral("abc d")}},
        {QStringLiteral("tarvik-fitbit://"), {}},
        {QStringLiteral("x tarvik-fitbit://abc"), {}},
        {QStringLiteral("https://example.com/tarvik-fitbit://abc"), {}},
        // Broken escapes stay as written, the valid ones around them are decoded.
        {QStringLiteral("tarvik-fitbit://a%2Fb%zz%E2%82%AC%E2%82"), {QStringLiteral("a/b%zz\u20AC%E2%82")}},
    };
    for (const auto& test : cases) {
        tokens.clear();
        // Clearing the log for each case makes the check below see only the lines written while
        // this URL was handled.
        log.lines.clear();
        delegate->handleURLEvent(test.url);
        EXPECT_EQ(tokens, test.posted) << test.url.toStdString();
        for (const QString& token : test.posted)
            EXPECT_FALSE(log.lines.join('\n').contains(token)) << log.lines.join('\n').toStdString();
    }
    // Through the platform's URL handling, as a second start hands it on.
    tokens.clear();
    // This URL goes through the shared Application rather than the delegate and still reaches the
    // launch's handler; %2D decodes to a hyphen, and the log may not contain even the word
    // "secret".
    platform::Application::shared().handleURL(QStringLiteral("tarvik-fitbit://secret%2Dtoken"));
    EXPECT_EQ(tokens, QStringList{QStringLiteral("secret-token")});
    EXPECT_FALSE(log.lines.join('\n').contains(QStringLiteral("secret")));
    // The lambda captures this test's locals by reference, so the observer must be removed before
    // they go out of scope.
    platform::NotificationCenter::defaultCenter().removeObserver(&owner);
}

TEST(URLDecoding, DecodesAsFarAsValid)
{
    // A trailing lone % is kept, and %4 lacks its second hex digit; %FF forms no UTF-8 so it stays
    // escaped while the %41 after it becomes A, and the two-byte sequences decode.
    EXPECT_EQ(URLDecodedStringAsFarAsValid(QStringLiteral("a%20b%")), QStringLiteral("a b%"));
    EXPECT_EQ(URLDecodedStringAsFarAsValid(QStringLiteral("%4")), QStringLiteral("%4"));
    EXPECT_EQ(URLDecodedStringAsFarAsValid(QStringLiteral("%FF%41")), QStringLiteral("%FFA")); // 0xFF is no UTF-8
    EXPECT_EQ(URLDecodedStringAsFarAsValid(QStringLiteral("%C3%A9t%C3%A9")), QStringLiteral("\u00E9t\u00E9"));
}

TEST_F(ShellTest, ImportWithNoDocumentMakesAndShowsAnUntitledOne)
{
    // With restoring turned off, the launch opens no document, which the next assertion requires.
    AppPreferences::sharedPreferences().setRestoreMostRecentlyClosedDocument(false);
    launch();
    ASSERT_TRUE(controller().documents().empty());
    // Null target and sender leave the application to find who handles the action; with no
    // document, the import makes an untitled one and shows its main window.
    ASSERT_TRUE(platform::Application::shared().sendAction(QStringLiteral("importDataFromFile:"), nullptr, nullptr));
    ASSERT_EQ(openDocuments(), QStringList{"untitled"});
    auto* document = dynamic_cast<TarvikDocument*>(controller().documents().front().get());
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->controller(), nullptr);
    EXPECT_TRUE(document->controller()->window()->isVisible());
    EXPECT_NE(document->tarvikData(), nullptr);
    EXPECT_NE(document->documentPreferences(), nullptr);
    // The data's undo manager must be the document's own, so undoing a data edit goes through the
    // document.
    EXPECT_EQ(document->tarvikData()->undoManager(), document->undoManager());

    // With a document, the command makes no other.
    platform::Application::shared().sendAction(QStringLiteral("syncAll:"), delegate.get(), nullptr);
    // Sync All, sent with a document already open, leaves the single untitled document alone.
    EXPECT_EQ(openDocuments(), QStringList{"untitled"});
}

class MenuTest : public ShellTest {
protected:
    // Looks up the item with this action in the named top-level menu. When it is missing the test
    // fails, but a static empty MenuItem is returned so callers still get a reference; any change
    // to it carries over to later calls.
    platform::MenuItem& item(const QString& menu, const QString& action)
    {
        platform::Menu* submenu = mainMenuSubmenu(*platform::Application::shared().mainMenu(), menu);
        EXPECT_NE(submenu, nullptr) << menu.toStdString();
        for (const auto& candidate : submenu->items())
            if (candidate->action() == action)
                return *candidate;
        ADD_FAILURE() << action.toStdString();
        static platform::MenuItem none;
        return none;
    }
    // Runs the menu's validation on the item; besides enabling it, validation can rewrite its
    // title or hide it, as the tests below check.
    bool validate(const QString& menu, const QString& action) { return platform::Menu::validate(item(menu, action)); }
};

TEST_F(MenuTest, WithoutADocumentWindowTheDelegateResetsTheWindowFeatureItems)
{
    launch();
    // The launch's untitled document goes: its main window would answer these items itself.
    for (const auto& document : std::vector(controller().documents()))
        document->close();
    // Lets the work queued by the closes finish before any item is validated.
    settle();
    const struct {
        QString menu, action, title;
    } resets[] = {
        {kViewMenuTitle, QStringLiteral("toggleWindowFeatureSidebar:"), QStringLiteral("Hide Sidebar")},
        {kViewMenuTitle, QStringLiteral("toggleWindowFeatureActivities:"), QStringLiteral("Hide Activities")},
        {kViewMenuTitle, QStringLiteral("toggleWindowFeatureTrack:"), QStringLiteral("Hide Track")},
        {kViewMenuTitle, QStringLiteral("toggleWindowFeatureChart:"), QStringLiteral("Hide Chart")},
        {kViewMenuTitle, QStringLiteral("toggleFocusMode:"), QStringLiteral("Enter Focus Mode")},
    };
    for (const auto& reset : resets) {
        // Setting a wrong title first proves that validation puts one back: each of these items is
        // disabled and gets its default title.
        item(reset.menu, reset.action).setTitle(QStringLiteral("Show Something"));
        EXPECT_FALSE(validate(reset.menu, reset.action)) << reset.action.toStdString();
        EXPECT_EQ(item(reset.menu, reset.action).title(), reset.title);
    }
    // With no document window, the setup switches are disabled and hidden as well.
    for (const QString& action : {QStringLiteral("switchActivityBasedSetupToCommon:"), QStringLiteral("switchActivityBasedSetupToCategory:"),
                                 QStringLiteral("switchActivityBasedSetupToActivityType:")}) {
        EXPECT_FALSE(validate(kActivityMenuTitle, action));
        EXPECT_TRUE(item(kActivityMenuTitle, action).isHidden());
    }
    // Application-level and file commands stay enabled without a window, and Sync All keeps its
    // plain title.
    EXPECT_TRUE(validate(kFileMenuTitle, QStringLiteral("syncAll:")));
    EXPECT_EQ(item(kFileMenuTitle, QStringLiteral("syncAll:")).title(), QStringLiteral("Sync All"));
    EXPECT_TRUE(validate(kFileMenuTitle, QStringLiteral("importDataFromFile:")));
    EXPECT_TRUE(validate(kApplicationMenuTitle, QStringLiteral("terminate:")));
    EXPECT_TRUE(validate(kApplicationMenuTitle, QStringLiteral("orderFrontAboutWindow:")));
    EXPECT_TRUE(validate(kFileMenuTitle, QStringLiteral("newDocument:")));
}

TEST_F(MenuTest, MakersAddressesComeFromTheBuildAndItemsWithoutOneAreHidden)
{
    // Only the home and download addresses are set, before launch; items whose address is missing
    // must be hidden and fail validation.
    links.homePage = QStringLiteral("https://tarvik.example/");
    links.downloadPage = QStringLiteral("https://tarvik.example/download");
    launch();
    RecordingLinkOpener opener;
    QZLinkOpener::setShared(&opener);
    const struct {
        QString action;
        bool shown;
    } cases[] = {
        {QStringLiteral("checkForUpdates:"), true},          {QStringLiteral("openTarvikHomePage:"), true},
        {QStringLiteral("openTarvikFAQPage:"), true},        {QStringLiteral("openTarvikForum:"), false},
        {QStringLiteral("openTarvikTwitterPage:"), false},   {QStringLiteral("openMacAppStoreReviewPage:"), false},
        {QStringLiteral("showUpgradeWindow:"), false},       {QStringLiteral("showIOSVersionWindow:"), false},
    };
    for (const auto& test : cases) {
        // Update checking and the show… commands live in the application menu, every other case in
        // Help.
        const QString menu = test.action == QLatin1String("checkForUpdates:") || test.action.startsWith(QLatin1String("show"))
                                 ? kApplicationMenuTitle
                                 : kHelpMenuTitle;
        EXPECT_EQ(validate(menu, test.action), test.shown) << test.action.toStdString();
        EXPECT_EQ(item(menu, test.action).isHidden(), !test.shown) << test.action.toStdString();
        // Every action is sent, hidden or not; the expected list below shows that only the shown
        // ones open a page, in case order: download page, home page, then the FAQ page under the
        // home address.
        platform::Application::shared().sendAction(test.action, delegate.get(), nullptr);
    }
    // The shared opener is reset before the local one it points to goes out of scope.
    QZLinkOpener::setShared(nullptr);
    // Even after the show… commands were sent, no notice checker exists without a notice server.
    EXPECT_EQ(delegate->remoteNotificationController(), nullptr) << "no notice server: nothing checked";
    EXPECT_EQ(opener.opened, (QList<QUrl>{QUrl(QStringLiteral("https://tarvik.example/download")), QUrl(QStringLiteral("https://tarvik.example/")),
                                          QUrl(QStringLiteral("https://tarvik.example/faq.html"))}));
}

// With a notice server the phone-app notice is checked below it, forced from the menu, and
// only pages on the maker's hosts would be shown.
TEST_F(MenuTest, TheNoticeItemsCheckTheFilesOnTheNoticeServer)
{
    // The checks go to a server of the test's own, never out of the machine.
    tarvik::test::TestHttpServer server;
    // The notice server points at a local TestHttpServer and is set before launch, like the other
    // addresses.
    links.noticeServer = server.url(QStringLiteral("/")).toString();
    links.homePage = QStringLiteral("https://tarvik.example/");
    launch();
    EXPECT_TRUE(validate(kApplicationMenuTitle, QStringLiteral("showIOSVersionWindow:")));
    EXPECT_TRUE(validate(kApplicationMenuTitle, QStringLiteral("showUpgradeWindow:")));
    // Sending the action makes the checker; it must fetch a fixed path under the test server and
    // have a repeat interval of 43200.
    platform::Application::shared().sendAction(QStringLiteral("showIOSVersionWindow:"), delegate.get(), nullptr);
    TarvikRemoteNotificationController* checker = delegate->remoteNotificationController();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->URLString(), server.url(QStringLiteral("/autoupdate/ios_notification_plus.txt")).toString());
    EXPECT_EQ(checker->repeatInterval(), 43200.0);
    // acceptedAddress gives a non-empty result for a page on the home address's host and an empty
    // one for any other host.
    EXPECT_FALSE(checker->acceptedAddress("https://tarvik.example/phone-app").isEmpty());
    EXPECT_TRUE(checker->acceptedAddress("https://elsewhere.example/phone-app").isEmpty());
}

// Answers the Moveslink question with a chosen button.
class AnsweringDelegate : public AppDelegate {
public:
    using AppDelegate::AppDelegate;
    // The button returned to every question; the test sets it before each offer.
    long answer = platform::AlertFirstButtonReturn;
    int asked = 0;

protected:
    // Counts each question and returns the chosen answer without showing an alert.
    long runModalAlert(platform::Alert&) override
    {
        ++asked;
        return answer;
    }
};

TEST_F(ShellTest, MoveslinkOfferChangesTheSettingsOnlyWhenAccepted)
{
    const QString settings = folder.filePath(QStringLiteral("Settings.xml"));
    // removeTemporaryFiles="1" is what makes the offer ask; the other attribute must survive any
    // change.
    const QByteArray asks = "<settings removeTemporaryFiles=\"1\" other=\"x\"/>";
    writeFile(settings, asks);
    AnsweringDelegate answering;
    answering.setMoveslinkSettingsPath(settings);

    // The second button declines: the offer returns false and the file stays the same byte for
    // byte.
    answering.answer = platform::AlertSecondButtonReturn;
    EXPECT_FALSE(answering.offerMoveslinkSettingsChange());
    EXPECT_EQ(readFile(settings), asks);

    answering.answer = platform::AlertFirstButtonReturn;
    // The first button accepts and flips only the attribute to "0"; the third offer then finds
    // nothing to change and asks nothing, so asked ends at 2.
    EXPECT_TRUE(answering.offerMoveslinkSettingsChange());
    EXPECT_EQ(readFile(settings), QByteArray("<settings removeTemporaryFiles=\"0\" other=\"x\"/>"));
    EXPECT_FALSE(answering.offerMoveslinkSettingsChange()) << "nothing left to change: no question";
    EXPECT_EQ(answering.asked, 2);
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test {
namespace {

// The answer lets the platform bring a window forward: only when the controller did nothing.
TEST_F(ShellTest, ReopenAnswerLeavesThePlatformOnlyVisibleWindowsOfOpenDocuments)
{
    launch();
    ASSERT_EQ(openDocuments(), QStringList{"untitled"});
    // With the untitled document open and restoring on, the answer is true when windows are
    // visible and false when none are.
    EXPECT_TRUE(delegate->applicationShouldHandleReopen(true));
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(false));
    AppPreferences::sharedPreferences().setRestoreMostRecentlyClosedDocument(false);
    // Once restoring is turned off, the answer is false even with visible windows.
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(true));
    AppDelegate unlaunched;
    EXPECT_FALSE(unlaunched.applicationShouldHandleReopen(true)) << "no document controller of ours";
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test {
namespace {

TEST_F(ShellTest, AboutFromTheMenuShowsTheOneAboutPanel)
{
    launch();
    // sendAction's result tells whether some target handled the action.
    ASSERT_TRUE(platform::Application::shared().sendAction(QStringLiteral("orderFrontAboutWindow:"), nullptr, nullptr));
    QZAboutWindowController* about = QZAboutWindowController::sharedController();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->window()->isVisible());
    platform::Application::shared().sendAction(QStringLiteral("orderFrontAboutWindow:"), nullptr, nullptr);
    // A second request must reuse the same shared controller rather than make another panel.
    EXPECT_EQ(QZAboutWindowController::sharedController(), about);
    about->close();
    // Runs the work queued by the close before the fixture tears down.
    platform::MainQueue::drain();
}

} // namespace
} // namespace tarvik::test
