/*
 * Drives sendSynchronousRequest against a local test server and a raw-socket server. It checks
 * bodies and headers, HTTP error statuses returned as responses, and transport failures with their
 * error codes. Further tests cover body caps, redirects and Authorization, basic challenges, and
 * shared cookies across threads. The rest check event processing while waiting, charset decoding,
 * cancellation and response framings.
 */
#include "framework/common/WebRequest.h"
#include "framework/common/DataCompression.h"
#include "framework/common/WebCookieStore.h"
#include "support/TestHttpServer.h"
#include "support/WaitForEvents.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

using tarvik::test::TestHttpServer;

TEST(WebRequestTest, GetReturnsTheBodyAndTheResponse)
{
    TestHttpServer server;
    URLResponse response;
    // The error starts with a stale domain; success resets it to a default error rather than
    // leaving it as it was.
    platform::Error error(QStringLiteral("stale"), 1);
    const std::optional<QByteArray> body = sendSynchronousRequest(URLRequest(server.url("/hello")), &response, &error);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, "hello body");
    EXPECT_EQ(response.statusCode, 200);
    // A lowercase field name finds the content type.
    EXPECT_EQ(response.valueForHTTPHeaderField("content-type"), "text/plain");
    EXPECT_EQ(error, platform::Error());
}

TEST(WebRequestTest, HttpErrorStatusIsAResponseNotAnError)
{
    TestHttpServer server;
    URLResponse response;
    platform::Error error;
    const std::optional<QByteArray> body = sendSynchronousRequest(URLRequest(server.url("/missing")), &response, &error);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, "nothing here");
    EXPECT_EQ(response.statusCode, 404);
    // A 404 still returns its body and leaves the error empty.
    EXPECT_TRUE(error.domain().isEmpty());
}

TEST(WebRequestTest, SendsMethodHeadersAndBodyFromAnotherThread)
{
    TestHttpServer server;
    URLRequest request(server.url("/echo"));
    request.httpMethod = "POST";
    request.httpBody = "payload";
    // The value comes first and the field name second. The second call replaces the first despite
    // the different case, so the echo shows "two".
    request.setValueForHTTPHeaderField("one", "X-Tag");
    request.setValueForHTTPHeaderField("two", "x-tag");
    std::optional<QByteArray> body;
    // The call is made from a plain std::thread, away from the main thread.
    std::thread worker([&] { body = sendSynchronousRequest(request, nullptr, nullptr); });
    worker.join();
    EXPECT_EQ(body, QByteArray("POST two payload"));
}

TEST(WebRequestTest, TransportFailuresGiveNoDataAndAnError)
{
    // Listening on port 0 gets a free port; closing the probe at the end of the block leaves that
    // port closed to connect to.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    URLResponse response;
    platform::Error error;
    const URLRequest refused(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    EXPECT_FALSE(sendSynchronousRequest(refused, &response, &error));
    EXPECT_TRUE(error.is(URLErrorDomain, URLErrorCannotConnectToHost)) << error.code();
    // No response arrived, so statusCode stays 0.
    EXPECT_EQ(response.statusCode, 0);

    TestHttpServer server;
    URLRequest slow(server.url("/slow"));
    // A 0.3 timeout is shorter than the slow route takes, so the request ends with
    // URLErrorTimedOut.
    slow.timeoutInterval = 0.3;
    EXPECT_FALSE(sendSynchronousRequest(slow, nullptr, &error));
    EXPECT_TRUE(error.is(URLErrorDomain, URLErrorTimedOut)) << error.code();
}

TEST(WebRequestTest, BodiesBeyondTheCapFailTheTransfer)
{
    TestHttpServer server([](const tarvik::test::HttpRequest& request) {
        tarvik::test::HttpResponse response;
        // /big answers 200000 bytes and every other path answers 100.
        response.body = QByteArray(request.path() == "/big" ? 200000 : 100, 'x');
        return response;
    });
    URLRequest big(server.url("/big"));
    big.maximumBodyLength = 1000;
    platform::Error error;
    EXPECT_FALSE(sendSynchronousRequest(big, nullptr, &error));
    EXPECT_TRUE(error.is(URLErrorDomain, URLErrorDataLengthExceedsMaximum)) << error.code();

    URLRequest small(server.url("/small"));
    // A body exactly as long as the cap passes, so a cap of 100 admits 100 bytes.
    small.maximumBodyLength = 100;
    const std::optional<QByteArray> body = sendSynchronousRequest(small, nullptr, &error);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->size(), 100);
}

using tarvik::test::HttpRequest;
using tarvik::test::HttpResponse;
using tarvik::test::HttpRoutes;

TEST(WebRequestTest, RedirectsKeepAuthorizationOnlyWithTheirOrigin)
{
    // The other server echoes whatever Authorization header reaches it.
    TestHttpServer other(HttpRoutes().on("GET", "/landing", [](const HttpRequest& r) {
        return HttpResponse::text("other " + r.header("Authorization"));
    }));
    TestHttpServer server(HttpRoutes()
                              .on("GET", "/away", [&](const HttpRequest&) {
                                  return HttpResponse::redirect(other.url("/landing").toEncoded());
                              })
                              .on("POST", "/here", [](const HttpRequest&) { return HttpResponse::redirect("/landing", 303); })
                              .on("GET", "/landing", [](const HttpRequest& r) {
                                  return HttpResponse::text("same " + r.header("Authorization") + ' ' + r.body);
                              }));
    struct Case {
        const char* path;
        QByteArray method;
        QByteArray expected;
    };
    // The cross-origin redirect from /away drops Authorization, so the other server sees none. The
    // same-origin 303 after the POST keeps it, but the follow-up is a GET with an empty body, so
    // the text ends after "t ".
    for (const Case& c : {Case{"/away", "GET", "other "}, Case{"/here", "POST", "same Bearer t "}}) {
        URLRequest request(server.url(QString::fromLatin1(c.path)));
        request.httpMethod = c.method;
        request.httpBody = c.method == "POST" ? "form" : "";
        request.setValueForHTTPHeaderField("Bearer t", "Authorization");
        URLResponse response;
        EXPECT_EQ(sendSynchronousRequest(request, &response, nullptr), c.expected) << c.path;
        EXPECT_EQ(response.statusCode, 200);
    }
}

TEST(WebRequestTest, RedirectLoopsAndInsecureAddressesFail)
{
    TestHttpServer server(HttpRoutes().on("GET", "/loop", [](const HttpRequest&) { return HttpResponse::redirect("/loop"); }));
    platform::Error error;
    EXPECT_FALSE(sendSynchronousRequest(URLRequest(server.url("/loop")), nullptr, &error));
    EXPECT_TRUE(error.is(URLErrorDomain, URLErrorHTTPTooManyRedirects)) << error.code();

    URLRequest plain(QUrl(QStringLiteral("http://example.invalid/")));
    plain.requiresSecureConnection = true;
    EXPECT_FALSE(sendSynchronousRequest(plain, nullptr, &error));
    EXPECT_TRUE(error.is(URLErrorDomain, URLErrorAppTransportSecurityRequiresSecureConnection)) << error.code();
    EXPECT_TRUE(isSecureOrLoopbackURL(QUrl(QStringLiteral("https://example.com/"))));
    EXPECT_TRUE(isSecureOrLoopbackURL(QUrl(QStringLiteral("http://[::1]:8/"))));
    EXPECT_FALSE(isSecureOrLoopbackURL(QUrl(QStringLiteral("http://127.0.0.1.example.com/"))));
}

TEST(WebRequestTest, BasicChallengeIsAnsweredOnceAndOnlyByItsOwnOrigin)
{
    TestHttpServer server(HttpRoutes()
                              .on("GET", "/token",
                                  [](const HttpRequest& r) {
                                      // /token challenges until it sees Authorization, /always
                                      // challenges every time, and /moved redirects to /token.
                                      return r.header("Authorization").isEmpty()
                                          ? HttpResponse::basicChallenge()
                                          : HttpResponse::text("granted " + r.header("Authorization"));
                                  })
                              .on("GET", "/always", [](const HttpRequest&) { return HttpResponse::basicChallenge(); })
                              .on("GET", "/moved", [](const HttpRequest&) { return HttpResponse::redirect("/token"); }));
    struct Case {
        const char* path;
        int status;
        int requests;
    };
    // /token succeeds on its second request and /always gives 401 after two. For /moved the two
    // requests are the redirect and one /token, whose challenge goes unanswered.
    for (const Case& c : {Case{"/token", 200, 2}, Case{"/always", 401, 2}, Case{"/moved", 401, 2}}) {
        server.clearLog();
        URLRequest request(server.url(QString::fromLatin1(c.path)));
        request.basicChallengeCredentials = qMakePair(QStringLiteral("id"), QStringLiteral("secret"));
        URLResponse response;
        const std::optional<QByteArray> body = sendSynchronousRequest(request, &response, nullptr);
        EXPECT_EQ(response.statusCode, c.status) << c.path;
        EXPECT_EQ(server.requestCount(), c.requests) << c.path;
        if (c.status == 200)
            EXPECT_EQ(body, QByteArray("granted Basic ") + QByteArray("id:secret").toBase64());
    }
    // With no credentials a challenge ends after one request with 401.
    server.clearLog();
    URLResponse response;
    sendSynchronousRequest(URLRequest(server.url("/token")), &response, nullptr);
    EXPECT_EQ(response.statusCode, 401);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST(WebRequestTest, SharedCookiesCrossThreadsUntilDeletedForTheirURL)
{
    TestHttpServer server(HttpRoutes()
                              .on("GET", "/login",
                                  [](const HttpRequest&) {
                                      return HttpResponse::text("in").withHeader("Set-Cookie", "CASTGC=TGT-1; Path=/");
                                  })
                              .on("GET", "/show", [](const HttpRequest& r) { return HttpResponse::text(r.header("Cookie")); }));
    URLRequest login(server.url("/login"));
    login.usesSharedCookieStore = true;
    // The login runs on a worker thread, and the main thread then reads the cookie it stored in
    // the shared store.
    std::thread worker([&] { sendSynchronousRequest(login, nullptr, nullptr); });
    worker.join();
    const std::optional<QNetworkCookie> ticket = WebCookieStore::cookieNamed("CASTGC", server.url("/"));
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->value(), "TGT-1");

    URLRequest show(server.url("/show"));
    // Without usesSharedCookieStore no cookie is sent. With it the ticket is sent until
    // deleteCookiesForURL clears it.
    EXPECT_EQ(sendSynchronousRequest(show, nullptr, nullptr), QByteArray());
    show.usesSharedCookieStore = true;
    EXPECT_EQ(sendSynchronousRequest(show, nullptr, nullptr), QByteArray("CASTGC=TGT-1"));
    WebCookieStore::deleteCookiesForURL(server.url("/"));
    EXPECT_EQ(sendSynchronousRequest(show, nullptr, nullptr), QByteArray());
    EXPECT_FALSE(WebCookieStore::cookieNamed("CASTGC", server.url("/")));
}

TEST(WebRequestTest, WaitingOnTheMainThreadRunsQueuedWork)
{
    TestHttpServer server([](const HttpRequest&) {
        HttpResponse response = HttpResponse::text("late");
        response.delayMs = 200;
        return response;
    });
    bool ranMeanwhile = false;
    // This zero-delay timer fires during the call only if waiting on the main thread processes
    // queued events; the 200 ms delay gives it time.
    QTimer::singleShot(0, [&] { ranMeanwhile = true; });
    EXPECT_EQ(sendSynchronousRequest(URLRequest(server.url("/")), nullptr, nullptr), QByteArray("late"));
    EXPECT_TRUE(ranMeanwhile);
}

TEST(WebRequestTest, TextIsDecodedInTheCharsetTheResponseNames)
{
    struct Case {
        QByteArray contentType;
        QByteArray body;
        std::optional<QString> expected;
    };
    // A charset parameter is honoured, quoted or not, so windows-1252 turns 0x80 into the euro
    // sign. JSON with no charset is read as UTF-8, an unknown charset still yields the ASCII text,
    // and invalid UTF-8 gives nullopt.
    const Case cases[] = {
        {"text/plain; charset=ISO-8859-1", "caf\xe9", QStringLiteral("caf\u00e9")},
        {"text/plain; charset=\"windows-1252\"", "\x80 5", QStringLiteral("\u20ac 5")},
        {"application/json", "caf\xc3\xa9", QStringLiteral("caf\u00e9")},
        {"text/plain; charset=no-such-charset", "plain", QStringLiteral("plain")},
        {"text/plain; charset=utf-8", "bad \xff", std::nullopt},
    };
    for (const Case& c : cases) {
        URLResponse response;
        response.headerFields.append({"Content-Type", c.contentType});
        EXPECT_EQ(decodedResponseText(c.body, response), c.expected) << c.contentType.constData();
    }
}

TEST(WebRequestTest, ACancelledRequestReturnsAtOnceAndEndsItsTransfer)
{
    TestHttpServer server;
    URLRequest silent(server.url("/slow"));
    silent.cancellation = std::make_shared<URLRequestCancellation>();
    platform::Error error;
    // Preset so that the test sees the call replace it with nullopt.
    std::optional<QByteArray> body = QByteArray("stale");
    QElapsedTimer waited;
    std::thread worker([&] { body = sendSynchronousRequest(silent, nullptr, &error); });
    // Waits until the connection and the /slow request are both seen, so the cancel hits a
    // transfer that is in flight; the call must then return within one second.
    ASSERT_TRUE(tarvik::test::waitForEvents([&] { return server.openConnections() == 1 && server.requestCount("/slow") == 1; }, 5000));
    waited.start();
    silent.cancellation->cancel();
    worker.join();
    EXPECT_LT(waited.elapsed(), 1000);
    EXPECT_FALSE(body);
    EXPECT_TRUE(error.is(URLErrorDomain, URLErrorCancelled)) << error.code();
    // The connection itself is closed, not just left behind.
    EXPECT_TRUE(tarvik::test::waitForEvents([&] { return server.openConnections() == 0; }, 5000));

    // A request whose cancellation already fired sends nothing.
    server.clearLog();
    // The log was cleared first, so zero requests shows nothing was sent.
    EXPECT_FALSE(sendSynchronousRequest(silent, nullptr, &error));
    EXPECT_TRUE(error.is(URLErrorDomain, URLErrorCancelled));
    EXPECT_EQ(server.requests().size(), 0);
}

// Answers every request with the same raw bytes and closes: framings the test server never writes.
class RawHttpServer {
public:
    // Listens on a free loopback port and sends the fixed answer on each connection once the
    // headers are in, then disconnects. The request text is gathered in m_request.
    explicit RawHttpServer(QByteArray answer) : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Bytes can arrive in pieces, so the answer waits for the blank line that ends
                    // the headers.
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/raw").arg(m_server.serverPort())); }
    const QByteArray& request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_answer;
    QByteArray m_request;
};

TEST(WebRequestTest, BodiesArriveWhateverTheirFraming)
{
    const QByteArray gzipped = *gzipDeflate("packed body");
    struct Case {
        const char* name;
        QByteArray answer;
        std::optional<QByteArray> body;
        qint64 error;
        // Every case caps the body at 64 bytes except the one named "a false length and no cap",
        // which passes -1.
        qint64 cap = 64;
    };
    // Cases: chunked data with an extension and a trailer, a 100 Continue before the real answer,
    // a body read up to the close, and a gzip body. Bodies cut short give
    // URLErrorNetworkConnectionLost, and a 0x60 (96-byte) chunk exceeds the 64-byte cap. A
    // non-HTTP reply is a bad server response.
    const Case cases[] = {
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\nX-End: 1\r\n\r\n",
         QByteArray("hello world"), 0},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", QByteArray("ok"), 0},
        {"up to the close", "HTTP/1.1 200 OK\r\n\r\nto the end", QByteArray("to the end"), 0},
        {"gzip coded", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + QByteArray::number(gzipped.size())
                           + "\r\n\r\n" + gzipped,
         QByteArray("packed body"), 0},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf", std::nullopt, URLErrorNetworkConnectionLost},
        {"cut short chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", std::nullopt,
         URLErrorNetworkConnectionLost},
        {"chunks past the cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n60\r\n" + QByteArray(96, 'x') + "\r\n0\r\n\r\n",
         std::nullopt, URLErrorDataLengthExceedsMaximum},
        {"not HTTP", "SSH-2.0-server\r\n\r\n", std::nullopt, URLErrorBadServerResponse},
        {"a false length and no cap", "HTTP/1.1 200 OK\r\nContent-Length: 999999999999999\r\n\r\nshort", std::nullopt,
         URLErrorNetworkConnectionLost, -1},
    };
    for (const Case& c : cases) {
        RawHttpServer server(c.answer);
        URLRequest request(server.url());
        request.maximumBodyLength = c.cap;
        platform::Error error;
        URLResponse response;
        EXPECT_EQ(sendSynchronousRequest(request, &response, &error), c.body) << c.name;
        // Successful cases expect code 0, the code of a default error.
        EXPECT_EQ(error.code(), c.error) << c.name;
        if (c.body)
            EXPECT_EQ(response.statusCode, 200) << c.name;
        // Each request line is a GET for /raw over HTTP/1.1, followed by a Host header for the
        // loopback address.
        EXPECT_TRUE(server.request().startsWith("GET /raw HTTP/1.1\r\nHost: 127.0.0.1:")) << c.name;
    }
}
