#include "framework/common/WebRequest.h"
#include "support/TestHttpServer.h"

#include <QTcpServer>
#include <gtest/gtest.h>

#include <thread>

using tarvik::test::TestHttpServer;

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

TEST(WebRequestTest, BodiesBeyondTheCapFailTheTransfer)
{
    TestHttpServer server([](const tarvik::test::HttpRequest& request) {
        tarvik::test::HttpResponse response;
        response.body = QByteArray(request.path() == "/big" ? 200000 : 100, 'x');
        return response;
    });
    URLRequest big(server.url("/big"));
    big.maximumBodyLength = 1000;
    platform::Error error;
    EXPECT_FALSE(sendSynchronousRequest(big, nullptr, &error));
    EXPECT_TRUE(error.is(URLErrorDomain, URLErrorDataLengthExceedsMaximum)) << error.code();

    URLRequest small(server.url("/small"));
    small.maximumBodyLength = 100;
    const std::optional<QByteArray> body = sendSynchronousRequest(small, nullptr, &error);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->size(), 100);
}
