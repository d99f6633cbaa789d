#include "framework/common/WebRequest.h"

#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

// A small HTTP server on 127.0.0.1 in a thread of its own, so that the blocking
// call can wait on the test's thread.
class TestHttpServer : public QThread {
public:
    TestHttpServer()
    {
        start();
        m_ready.acquire();
    }
    ~TestHttpServer() override
    {
        quit();
        wait();
    }
    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
        });
        m_ready.release();
        exec();
    }

private:
    static void answer(QTcpSocket* socket)
    {
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray path = requestLine.value(1);
        if (path == "/slow")
            return; // never answers
        QByteArray status = "200 OK";
        QByteArray body = "hello body";
        if (path == "/missing") {
            status = "404 Not Found";
            body = "nothing here";
        } else if (path == "/echo") {
            const qsizetype tag = request.indexOf("X-Tag: ");
            body = requestLine.value(0) + ' ' + request.mid(tag + 7, request.indexOf("\r\n", tag) - tag - 7) + ' '
                + request.mid(headerEnd + 4);
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QSemaphore m_ready;
    quint16 m_port = 0;
};

} // namespace

TEST(WebRequestTest, GetReturnsTheBodyAndTheResponse)
{
    TestHttpServer server;
    URLResponse response;
    platform::Error error(QStringLiteral("stale"), 1);
    const std::optional<QByteArray> body = sendSynchronousRequest(URLRequest(server.url("/hello")), &response, &error);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, "hello body");
    EXPECT_EQ(response.statusCode, 200);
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
    EXPECT_TRUE(error.domain().isEmpty());
}

TEST(WebRequestTest, SendsMethodHeadersAndBodyFromAnotherThread)
{
    TestHttpServer server;
    URLRequest request(server.url("/echo"));
    request.httpMethod = "POST";
    request.httpBody = "payload";
    request.setValueForHTTPHeaderField("one", "X-Tag");
    request.setValueForHTTPHeaderField("two", "x-tag");
    std::optional<QByteArray> body;
    std::thread worker([&] { body = sendSynchronousRequest(request, nullptr, nullptr); });
    worker.join();
    EXPECT_EQ(body, QByteArray("POST two payload"));
}

TEST(WebRequestTest, TransportFailuresGiveNoDataAndAnError)
{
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
    EXPECT_EQ(response.statusCode, 0);

    TestHttpServer server;
    URLRequest slow(server.url("/slow"));
    slow.timeoutInterval = 0.3;
    EXPECT_FALSE(sendSynchronousRequest(slow, nullptr, &error));
    EXPECT_TRUE(error.is(URLErrorDomain, URLErrorTimedOut)) << error.code();
}
