/*
 * Exercises the browser-based OAuth authorization controller: its local callback listener, how it
 * picks parameters out of a callback URL, and the sheet it attaches to a host window.
 * RecordingAuthorizeDelegate logs each delegate callback as text, so a test can compare the
 * sequence. TestBrowser replaces the shared link opener, so opening a URL becomes a loopback
 * request made from the event loop. One test runs a full authorization-code login, where the
 * authorize route redirects the fetch to the listener and the delegate exchanges the code for a
 * token from inside its callback. The last test saves a screenshot of the sheet and checks that
 * cancel closes both the sheet and the listener port.
 */
#include "framework/services/QZOAuthAuthorizeWindowController.h"

#include "framework/controls/QZLinkOpener.h"
#include "framework/services/QZOAuthRequestController.h"
#include "framework/services/QZOAuthState.h"
#include "platform/ui/Window.h"
#include "support/Screenshots.h"
#include "support/TestHttpServer.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

using tarvik::test::HttpRequest;
using tarvik::test::HttpResponse;
using tarvik::test::HttpRoutes;
using tarvik::test::TestHttpServer;

namespace {

struct RecordingAuthorizeDelegate : QZOAuthAuthorizeUIControllerDelegate {
    QStringList events;
    // Returned from the all-parameters callback; when it is false the controller goes on to report
    // notFound.
    bool acceptsParameters = false;
    // Runs inside the found-parameter callback, so a test can act on the code while the controller
    // is still handling the callback.
    std::function<void(QZOAuthAuthorizeWindowController&, const QString&)> onCode;

    void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController&) override { events.append("cancel"); }
    void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController& controller, const QString& name,
                                                      const QString& value) override
    {
        events.append(name + '=' + value);
        if (onCode)
            onCode(controller, value);
    }
    bool authorizeWindowControllerFoundParametersInCallback(QZOAuthAuthorizeWindowController&,
                                                            const QMap<QString, QString>& parameters) override
    {
        // QMap keys come out sorted, so the event reads for example "all:error,state".
        events.append(QStringLiteral("all:") + QStringList(parameters.keys()).join(','));
        return acceptsParameters;
    }
    void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController&) override
    {
        events.append("notFound");
    }
};

// Plays the browser: opens the authorization page a moment later, follows the stand-in's
// redirect to the listener.
struct TestBrowser : QZLinkOpener {
    QList<QUrl> opened;
    // Off where the page lies outside the loopback stand-ins: tests reach no other host.
    bool fetches = true;
    void openURL(const QUrl& url) override
    {
        opened.append(url);
        if (fetches)
            QTimer::singleShot(0, [url] { sendSynchronousRequest(URLRequest(url), nullptr, nullptr); });
    }
};

// Spins the event loop in 20 ms slices until the condition holds or 5 s pass; on timeout it
// returns silently and the expectations that follow fail.
void waitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(QZOAuthAuthorizeWindowControllerTest, CallbackDetection)
{
    QZOAuthAuthorizeWindowController controller(QStringLiteral("Strava"), QStringLiteral("code"));
    RecordingAuthorizeDelegate delegate;
    controller.setAuthorizationDelegate(&delegate);
    const QString c = controller.startCallbackListener();
    ASSERT_FALSE(c.isEmpty());
    controller.setExpectedState(QStringLiteral("S1"));
    struct Case {
        QString url;
        bool answer;
        QStringList events;
    };
    // Parameter names match regardless of case, values are percent-decoded, and a fragment counts
    // like a query. A wrong or missing state, no parameters or an extra path segment all fail, and
    // so does a URL holding the callback only inside its own query string, without any delegate
    // call.
    const Case cases[] = {
        {c + "?state=S1&Code=a%20b", true, {"code=a b"}},
        {c + "#state=S1&code=x&junk&v=1=2", true, {"code=x"}},
        {c + "?code=x&state=S2", false, {"notFound"}},
        {c + "?code=x", false, {"notFound"}},
        {c, false, {"notFound"}},
        {c + "/more", false, {"notFound"}},
        {"https://login.example.com/?redirect=" + c + "?state=S1&code=x", false, {}},
        {c + "?state=S1&error=denied", false, {"all:error,state", "notFound"}},
    };
    for (const Case& k : cases) {
        delegate.events.clear();
        EXPECT_EQ(controller.processCallbackURL(k.url), k.answer) << k.url.toStdString();
        EXPECT_EQ(delegate.events, k.events) << k.url.toStdString();
    }
    // Without an expected state (OAuth 1.0a logins) the parameters alone decide.
    controller.setExpectedState(QString());
    delegate.events.clear();
    // With both oauth_verifier and code present, only code is reported.
    EXPECT_TRUE(controller.processCallbackURL(c + "?oauth_verifier=v&code=k"));
    EXPECT_EQ(delegate.events, QStringList{"code=k"});
}

TEST(QZOAuthAuthorizeWindowControllerTest, ALoginEndToEndThroughTheBrowser)
{
    QString grantedRedirect;
    TestHttpServer standIn(HttpRoutes()
                               .on("GET", "/oauth/authorize",
                                   [&](const HttpRequest& r) {
                                       // The query starts after the first '?'; redirect_uri is
                                       // fully decoded so it can equal the listener URL.
                                       const QUrlQuery query(QString::fromLatin1(r.target.mid(r.target.indexOf('?') + 1)));
                                       grantedRedirect = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
                                       // Sends the browser's fetch on to the listener with the
                                       // code, echoing the state back.
                                       return HttpResponse::redirect(
                                           (grantedRedirect + "?code=C0DE&state=" + query.queryItemValue("state")).toUtf8());
                                   })
                               .on("POST", "/oauth/token", [](const HttpRequest& r) {
                                   // Echoes the request body in X-Echo so the test can read the
                                   // form the code exchange posted.
                                   return HttpResponse::text(R"({"access_token":"AT","expires_in":60,"refresh_token":"RT"})")
                                       .withHeader("X-Echo", r.body);
                               }));
    TestBrowser browser;
    QZLinkOpener::setShared(&browser);
    platform::Window host(QRectF(100, 100, 600, 400));
    host.orderFront();

    QZOAuthAuthorizeWindowController login(QStringLiteral("Strava"), QStringLiteral("code"));
    RecordingAuthorizeDelegate delegate;
    login.setAuthorizationDelegate(&delegate);
    QZOAuthRequestController engine(QStringLiteral("client"), QStringLiteral("secret"));
    QString exchangedBody;
    // Dismisses the sheet, then reuses the same engine for the exchange, clearing the authorize
    // step's parameters first so they are not posted again.
    delegate.onCode = [&](QZOAuthAuthorizeWindowController& controller, const QString& code) {
        controller.dismissSheet();
        engine.setURLString(standIn.url("/oauth/token").toString());
        engine.clearUserParameters();
        engine.useOAuth = false;
        engine.useHTTPPost = true;
        engine.usesJSONTokenExpiryRefreshResponse = true;
        engine.setUserParameter("code", code);
        // The exchange must send the same redirect URI the authorize step used; the test checks it
        // arrives percent-encoded in the body.
        engine.setUserParameter("redirect_uri", controller.callbackURLString());
        engine.requestToken();
        // The echo header is taken from the headers of the token response.
        for (const auto& [field, value] : engine.responseHeaders())
            if (field == "X-Echo")
                exchangedBody = value;
    };

    const QString state = QZOAuthState::makeState();
    EXPECT_EQ(state.size(), 22);
    EXPECT_NE(state, QZOAuthState::makeState());
    const QString callback = login.startCallbackListener();
    // From here on a callback whose state differs from this value is rejected.
    login.setExpectedState(state);
    engine.setURLString(standIn.url("/oauth/authorize").toString());
    engine.useOAuth = false;
    engine.setUserParameter("client_id", "client");
    engine.setUserParameter("redirect_uri", callback);
    engine.setUserParameter("state", state);
    // With useOAuth off, client_id, redirect_uri and state travel as query parameters of the
    // authorize URL that the browser opens.
    login.displaySheetInWindow(&host, engine.requestURL());
    EXPECT_EQ(host.attachedSheet(), login.window());

    // Both the delegate event and the token arrive through event-loop work, so the loop is spun
    // until both are present.
    waitUntil([&] { return !delegate.events.isEmpty() && engine.token(); });
    EXPECT_EQ(delegate.events, QStringList{"code=C0DE"});
    EXPECT_EQ(grantedRedirect, callback);
    EXPECT_TRUE(exchangedBody.contains(QStringLiteral("redirect_uri=") + QString::fromLatin1(QUrl::toPercentEncoding(callback))))
        << exchangedBody.toStdString();
    ASSERT_TRUE(engine.token());
    EXPECT_EQ(engine.token()->key(), "AT");
    // Once the callback has been handled, the listener no longer listens.
    EXPECT_FALSE(login.isListening());
    // The shared opener is reset so that no later test reaches this object once it is destroyed.
    QZLinkOpener::setShared(nullptr);
}

TEST(QZOAuthAuthorizeWindowControllerTest, CancelClosesTheSheetAndThePort)
{
    TestBrowser browser;
    browser.fetches = false;
    QZLinkOpener::setShared(&browser);
    platform::Window host(QRectF(100, 100, 480, 300));
    host.setTitle(QStringLiteral("Training log"));
    host.orderFront();
    QZOAuthAuthorizeWindowController login(QStringLiteral("Strava"), QStringLiteral("code"));
    RecordingAuthorizeDelegate delegate;
    login.setAuthorizationDelegate(&delegate);
    const QUrl callback(login.startCallbackListener());
    login.displaySheetInWindow(&host, QUrl(QStringLiteral("https://login.example.invalid/authorize")));
    ASSERT_EQ(host.attachedSheet(), login.window());

    // The sheet as a person sees it, hanging from the top of the window.
    const QImage back = host.widget()->grab().toImage();
    const QImage front = login.window()->widget()->grab().toImage();
    QImage image = back;
    {
        QPainter painter(&image);
        // A faint black wash over the window, then the sheet centred horizontally at the top edge.
        painter.fillRect(image.rect(), QColor(0, 0, 0, 40));
        painter.drawImage(QPointF((back.width() - front.width()) / 2.0, 0), front);
    }
    ASSERT_TRUE(image.save(tarvik::test::screenshotPath(QStringLiteral("services-browser-login-sheet"))));

    login.cancelClicked();
    EXPECT_EQ(delegate.events, QStringList{"cancel"});
    EXPECT_EQ(host.attachedSheet(), nullptr);
    platform::Error error;
    // After cancel the listener port is closed, so a request to the callback URL fails with
    // cannot-connect.
    EXPECT_FALSE(sendSynchronousRequest(URLRequest(callback), nullptr, &error));
    EXPECT_TRUE(error.is(URLErrorDomain, URLErrorCannotConnectToHost)) << error.code();
    QZLinkOpener::setShared(nullptr);
}
