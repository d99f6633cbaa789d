/*
 * Drives TarvikRemoteNotificationController against a local TestHttpServer, whose reply body and
 * status each test sets through serve. NoticeBrowser records every URL the controller asks to
 * open. clearKeys removes the skip and shown defaults of both notices before and after each test,
 * so results do not depend on test order. check starts a download and pumps events until it ends,
 * and ScopedManualClock lets the retry tests move time forward by hand.
 */
#include "src/network/TarvikRemoteNotificationController.h"
#include "src/network/TarvikRemoteNotificationWindowController.h"

#include "framework/controls/QZLinkOpener.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include "support/LogCapture.h"
#include "support/Screenshots.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

const QString noticeHost = QStringLiteral("notices.example.com");

class NoticeBrowser : public QZLinkOpener {
public:
    // Registering in the constructor and clearing in the destructor tie the shared opener to the
    // fixture's lifetime.
    NoticeBrowser() { QZLinkOpener::setShared(this); }
    ~NoticeBrowser() override { QZLinkOpener::setShared(nullptr); }
    void openURL(const QUrl& url) override { opened << url.toString(); }
    QStringList opened;
};

// Processes events 20 ms at a time until condition holds or the deadline passes. It does not
// report which happened, so callers assert afterwards.
void waitForNotice(const std::function<bool()>& condition, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class RemoteNotificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler reads body and status under the same mutex that serve takes, so a reply
        // never mixes the old body with the new status.
        server = std::make_unique<TestHttpServer>([this](const HttpRequest&) {
            QMutexLocker lock(&mutex);
            return HttpResponse::text(noticeBody, noticeStatus);
        });
        clearKeys();
    }
    void TearDown() override { clearKeys(); }
    static void clearKeys()
    {
        for (const TarvikRemoteNotice* notice : {&TarvikRemoteNotice::upgrade(), &TarvikRemoteNotice::phoneApp()}) {
            platform::UserDefaults::standard().removeObjectForKey(notice->skipKey);
            platform::UserDefaults::standard().removeObjectForKey(notice->shownKey);
        }
    }
    void serve(const QByteArray& body, int status = 200)
    {
        QMutexLocker lock(&mutex);
        noticeBody = body;
        noticeStatus = status;
    }
    // Checks and waits for the download to end.
    void check(TarvikRemoteNotificationController& controller, bool force = false)
    {
        controller.checkNotice(server->baseURL(), force);
        waitForNotice([&] { return !controller.isDownloading(); });
    }

    NoticeBrowser browser;
    std::unique_ptr<TestHttpServer> server;
    QMutex mutex;
    // The default reply holds a %lang% placeholder, which the controller fills in before opening;
    // it becomes "en" in these runs.
    QByteArray noticeBody = "https://notices.example.com/%lang%/phone.html\n";
    int noticeStatus = 200;
};

} // namespace

TEST_F(RemoteNotificationTest, NoticeOpensInTheBrowserWithItsWindow)
{
    TarvikRemoteNotificationController controller(TarvikRemoteNotice::phoneApp(), {noticeHost});
    check(controller);
    ASSERT_EQ(server->requests().size(), 1);
    // The phone notice asks for its own file.
    EXPECT_EQ(server->requests().first().target, "/autoupdate/ios_notification_plus.txt");
    EXPECT_EQ(browser.opened, QStringList{QStringLiteral("https://notices.example.com/en/phone.html")});
    EXPECT_TRUE(controller.notificationShown());
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(QStringLiteral("iOSPlusVersionAvailable")));
    TarvikRemoteNotificationWindowController* window = controller.windowController();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_EQ(window->addressField()->stringValue(), QStringLiteral("https://notices.example.com/en/phone.html"));
    EXPECT_EQ(window->startupCheckbox()->state(), platform::ControlStateValueOn) << "skip key NO: shown on launch";

    window->startupCheckbox()->setState(platform::ControlStateValueOff);
    // Clicking with the box off stores the skip key as true.
    window->startupCheckboxClicked(nullptr);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(QStringLiteral("skipStartupCheckForIOSPlusVersion")));
    window->openPage(nullptr);
    EXPECT_EQ(browser.opened.size(), 2);

    // The window as a person sees it.
    window->startupCheckbox()->setState(platform::ControlStateValueOn);
    // The box is switched back on before the grab, so the picture shows it as a first launch
    // would.
    ASSERT_TRUE(window->window()->widget()->grab().toImage().save(screenshotPath(QStringLiteral("network-remote-notice-window"))));

    window->window()->orderOut();
    // The check is forced and the window was ordered out, yet no new request is sent.
    check(controller, true);
    EXPECT_EQ(server->requests().size(), 1) << "an opened notice is only brought forward";
    EXPECT_TRUE(window->window()->isVisible());
}

TEST_F(RemoteNotificationTest, UnacceptableNoticesAreFetchedAgainAfterTwelveHours)
{
    // These are refused: a leading space, a relative path, plain http, another host, user info
    // before another host, and an empty body.
    const QByteArray unacceptable[] = {" https://notices.example.com/a.html", "/notices/a.html",
                                       "http://notices.example.com/a.html", "https://elsewhere.example.org/a.html",
                                       "https://notices.example.com@elsewhere.example.org/a.html", ""};
    for (const QByteArray& body : unacceptable) {
        // Each round gets its own manual clock and controller, so each retry timer starts from
        // zero.
        platform::ScopedManualClock clock;
        server->clearLog();
        serve(body);
        TarvikRemoteNotificationController controller(TarvikRemoteNotice::upgrade(), {noticeHost});
        check(controller);
        EXPECT_FALSE(controller.notificationShown()) << body.constData();
        EXPECT_TRUE(controller.isRetryPending()) << body.constData();
        // 43199 seconds is one second short of twelve hours, so no retry has started yet; the
        // final second starts it.
        clock.advance(43199.0);
        EXPECT_FALSE(controller.isDownloading());
        clock.advance(1.0);
        EXPECT_TRUE(controller.isDownloading()) << body.constData();
        waitForNotice([&] { return !controller.isDownloading(); });
        // The retry is a second request for the same file.
        EXPECT_EQ(server->requests().size(), 2) << body.constData();
    }
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(RemoteNotificationTest, MissingFilesRetryRefusedConnectionsAndSkipsDoNot)
{
    platform::ScopedManualClock clock;
    serve("https://notices.example.com/a.html", 404);
    TarvikRemoteNotificationController missing(TarvikRemoteNotice::upgrade(), {noticeHost});
    check(missing);
    EXPECT_EQ(missing.httpStatus(), 404);
    EXPECT_TRUE(missing.isRetryPending());
    check(missing, true);
    EXPECT_EQ(server->requests().size(), 2) << "a check cancels the pending retry and asks once";

    // Sets the upgrade notice's skip key under its stored name.
    platform::UserDefaults::standard().setBool(true, QStringLiteral("skipStartupCheckForVersion6Upgrade"));
    TarvikRemoteNotificationController skipped(TarvikRemoteNotice::upgrade(), {noticeHost});
    check(skipped);
    EXPECT_EQ(server->requests().size(), 2) << "an unforced check with the skip key sends nothing";

    LogCapture log;
    TarvikRemoteNotificationController unconfigured(TarvikRemoteNotice::upgrade(), {noticeHost});
    // An empty base URL starts no download and logs exactly one line.
    unconfigured.checkNotice(QString(), true);
    EXPECT_FALSE(unconfigured.isDownloading());
    EXPECT_EQ(log.lines.size(), 1);

    const QString closed = server->baseURL();
    // Destroying the server closes its port, so the next request is refused outright.
    server.reset();
    TarvikRemoteNotificationController refused(TarvikRemoteNotice::upgrade(), {noticeHost});
    refused.checkNotice(closed, true);
    waitForNotice([&] { return !refused.isDownloading(); });
    EXPECT_FALSE(refused.isDownloading());
    EXPECT_FALSE(refused.isRetryPending()) << "a refused connection is not retried";
}
