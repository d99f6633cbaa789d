/*
 * Tests the loopback HTTP listener that receives a redirect callback. parseLoopbackRequest sorts
 * raw bytes into three kinds: a complete request head, an incomplete head that needs more data,
 * and a malformed one. The live test starts a listener on a port the system picks and talks to it
 * through exchangeWithListener. It checks that other paths, other methods and bad input get a 404
 * or nothing, and that only the first callback with a query is delivered. After stop the port
 * refuses connections.
 */
#include "platform/ui/LoopbackRedirectListener.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

using platform::LoopbackRedirectListener;

namespace {

// Sends raw bytes and answers what came back before the listener closed the connection.
QByteArray exchangeWithListener(quint16 port, const QByteArray& request)
{
    // Returns "(refused)" if no connection is made within 2 seconds; otherwise it reads until the
    // listener closes or 3 seconds pass.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return "(refused)";
    socket.write(request);
    socket.flush();
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    // The listener lives on this thread: let its events run while waiting.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 3000) {
        // Each pass runs a nested loop for 10 ms, so that the listener's socket events on this
        // same thread get processed.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
        // Gives the socket a brief chance to take in data the listener has just written.
        socket.waitForReadyRead(1);
        answer += socket.readAll();
    }
    // A final read picks up bytes that arrived together with the close.
    return answer + socket.readAll();
}

} // namespace

TEST(LoopbackRedirectListenerTest, ParsesOnlyWellFormedRequestHeads)
{
    struct Case {
        QByteArray data;
        bool complete;
        bool malformed;
    };
    // A head without its closing blank line is neither complete nor malformed, so the caller waits
    // for more. An absolute URL target, a space or control byte in the path, a lower-case method,
    // a non-HTTP version, or 9000 bytes without an end are each rejected as malformed.
    const Case cases[] = {
        {"GET /cb?code=1 HTTP/1.1\r\nHost: x\r\n\r\n", true, false},
        {"GET /cb HTTP/1.0\r\n\r\n", true, false},
        {"GET /cb HTTP/1.1\r\nHost: x\r\n", false, false},
        {"GET http://evil/cb HTTP/1.1\r\n\r\n", false, true},
        {"GET /c b HTTP/1.1\r\n\r\n", false, true},
        {"GET /cb\x01 HTTP/1.1\r\n\r\n", false, true},
        {"get /cb HTTP/1.1\r\n\r\n", false, true},
        {"GET /cb SPDY/3\r\n\r\n", false, true},
        {"GET /" + QByteArray(9000, 'a'), false, true},
    };
    for (const Case& c : cases) {
        // Reset for each row, so every row's flag is read on its own.
        bool malformed = false;
        const auto request = platform::parseLoopbackRequest(c.data, &malformed);
        EXPECT_EQ(request.has_value(), c.complete) << c.data.left(40).constData();
        EXPECT_EQ(malformed, c.malformed) << c.data.left(40).constData();
    }
}

TEST(LoopbackRedirectListenerTest, AnswersTheCallbackOnceAndNothingElse)
{
    LoopbackRedirectListener listener;
    QStringList delivered;
    // Port 0 lets the system choose; port() reads back the one actually bound. The pages are the
    // finished page and the waiting page, and the callback collects each delivered URL.
    ASSERT_TRUE(listener.start(0, "/Strava/callback", {"<p>done</p>", "<p>wait</p>"},
                               [&](const QString& url) { delivered.append(url); }));
    const quint16 port = listener.port();
    EXPECT_EQ(listener.callbackURL(), QStringLiteral("http://127.0.0.1:%1/Strava/callback").arg(port));

    const QByteArray other = exchangeWithListener(port, "GET /other?code=1 HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(other.startsWith("HTTP/1.1 404")) << other.constData();
    EXPECT_TRUE(exchangeWithListener(port, "BREW /Strava/callback HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 404"));
    // Input that is not a request head at all gets no response; the connection is closed with
    // nothing written.
    EXPECT_TRUE(exchangeWithListener(port, "GARBAGE\r\n\r\n").isEmpty());
    EXPECT_TRUE(exchangeWithListener(port, "GET /" + QByteArray(9000, 'a')).isEmpty());

    // A callback without a query is answered with the waiting page followed by a script, and
    // nothing is delivered.
    const QByteArray forwarding = exchangeWithListener(port, "GET /Strava/callback HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(forwarding.contains("<p>wait</p><script>")) << forwarding.constData();
    EXPECT_TRUE(delivered.isEmpty());

    // With a query the answer is 200 with the finished page, and the query's text is not echoed
    // into the page.
    const QByteArray done = exchangeWithListener(port, "GET /Strava/callback?code=%3Cb%3E HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(done.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(done.endsWith("<p>done</p>"));
    EXPECT_FALSE(done.contains("%3Cb%3E"));
    // A second callback after one has been delivered must not be delivered again.
    exchangeWithListener(port, "GET /Strava/callback?code=2 HTTP/1.1\r\n\r\n");
    // Lets any queued delivery run before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, QStringList{QStringLiteral("http://127.0.0.1:%1/Strava/callback?code=%3Cb%3E").arg(port)});

    listener.stop();
    EXPECT_EQ(exchangeWithListener(port, "GET /Strava/callback?code=3 HTTP/1.1\r\n\r\n"), QByteArray("(refused)"));
}
