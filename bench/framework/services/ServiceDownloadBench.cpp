// A blocking GET of a 50 MB body through the services' request engine, beside a bare
// QNetworkAccessManager GET of the same body in the same run. The loopback server streams the
// body from one shared buffer, so that what the process holds beyond it is the client's.
#include "framework/services/QZOAuthRequestController.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

// 50 MiB, or 52,428,800 bytes; measure fails an iteration whose received size differs from this.
constexpr qsizetype kBodySize = 50 * 1024 * 1024;
// writeMore tops the socket's queue up only while fewer than two chunks (512 KiB) wait, and the
// last chunk can push it to just under 768 KiB, so the server never queues the whole body at once.
constexpr qsizetype kChunk = 256 * 1024;

// Built on the first call and kept for the process's life; every chunk the server writes is a
// slice of this one buffer.
const QByteArray& body()
{
    static const QByteArray bytes(kBodySize, 'x');
    return bytes;
}

// Answers every request with the body, written a chunk at a time as the socket drains.
class StreamingServer : public QThread {
public:
    // Blocks until run() has called listen and stored the port, so url() never reports port 0 to a
    // caller.
    StreamingServer()
    {
        start();
        m_ready.acquire();
    }
    // quit() ends the exec() loop in run(), and wait() joins the thread, so the QTcpServer on
    // run()'s stack is gone before the object is.
    ~StreamingServer() override
    {
        quit();
        wait();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/body").arg(m_port)); }

protected:
    void run() override
    {
        QTcpServer server;
        // Port 0 asks the system for a free port; m_port is read only after listen returns.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        // The server is the context object, so the lambda runs on this thread's event loop, as do
        // the socket lambdas, each with its socket as context.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Answers once the blank line that ends the request headers is seen; the
                    // "sent" property marks a socket already answered, so later reads on it are
                    // ignored.
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("sent").isValid())
                        return;
                    // Zero both marks the socket as answered and is the body offset writeMore
                    // starts from.
                    socket->setProperty("sent", qsizetype(0));
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                                  + QByteArray::number(kBodySize) + "\r\nConnection: close\r\n\r\n");
                    writeMore(socket);
                });
                // Each drain of the socket's queue calls writeMore again, which refills it until
                // the whole body has been queued.
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] { writeMore(socket); });
            }
        });
        m_ready.release();
        exec();
    }

private:
    // Resumes from the offset stored on the socket; for example, at offset 0 with an empty queue
    // it writes chunks at 0 and 256 KiB, stops with 512 KiB queued, and stores 524,288.
    static void writeMore(QTcpSocket* socket)
    {
        qsizetype sent = socket->property("sent").value<qsizetype>();
        while (sent < kBodySize && socket->bytesToWrite() < 2 * kChunk) {
            const qsizetype length = std::min(kChunk, kBodySize - sent);
            socket->write(QByteArray::fromRawData(body().constData() + sent, length));
            sent += length;
        }
        socket->setProperty("sent", sent);
        // Disconnects only after the last byte is both queued and written out, which the final
        // bytesWritten call sees.
        if (sent == kBodySize && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    }

    // Released by run() after listen, acquired by the constructor.
    QSemaphore m_ready;
    // Written on the server thread before the semaphore release, read by url() after the acquire.
    quint16 m_port = 0;
};

// The first call starts the thread and waits for the listening socket; both benchmarks then share
// this one server.
StreamingServer& server()
{
    static StreamingServer instance;
    return instance;
}

// Returns the first number after the field's name in /proc/self/status, in kB; for the line
// "VmRSS:   12345 kB" it returns 12345, and 0 when the file cannot be read or has no such line.
qint64 statusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Peak resident growth of one call, in bytes (the kernel's high-water mark is reset first).
template <typename Work>
double peakGrowth(Work work)
{
    // Writing 5 to clear_refs resets the process's peak resident size (VmHWM) to its current
    // resident size, so the peak read afterwards belongs to this call.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const qint64 before = statusKiB("VmRSS:");
    work();
    // Peak minus the starting resident size, converted from KiB; for example, 200,000 KiB before
    // and a peak of 302,400 KiB gives 104,857,600 bytes, twice the body.
    return double(statusKiB("VmHWM:") - before) * 1024.0;
}

template <typename Get>
void measure(benchmark::State& state, Get get)
{
    // The server's body is made before any measurement, so that no request's peak counts it.
    body();
    // Starts the server thread before the first measurement, so its start-up is not counted in any
    // request's peak.
    server();
    // The largest growth of any iteration is reported, not the mean.
    double peak = 0;
    for (auto _ : state) {
        qsizetype received = 0;
        peak = std::max(peak, peakGrowth([&] { received = get(); }));
        // A failed or short download ends the run with an error rather than being timed as a fast
        // one.
        if (received != kBodySize) {
            state.SkipWithError("the whole body did not arrive");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kBodySize);
    // 1.0 means that at its peak the client held about one extra body's worth of memory.
    state.counters["peak_growth_x_body"] = peak / double(kBodySize);
}

void BM_ServiceEngineGet50MB(benchmark::State& state)
{
    QZOAuthRequestController controller{QString(), QString()};
    controller.useOAuth = false;
    measure(state, [&] {
        const std::optional<QByteArray> data = controller.fetchBinaryDataUsingGetWithURL(server().url());
        // No data counts as 0 bytes, which fails the size check in measure.
        return data ? data->size() : qsizetype(0);
    });
}
BENCHMARK(BM_ServiceEngineGet50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareNetworkAccessManagerGet50MB(benchmark::State& state)
{
    measure(state, [] {
        // A new manager for each download; the reply is deleted before the manager goes out of
        // scope.
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(server().url()));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Runs until the reply's finished signal, so readAll then returns the whole body that has
        // been buffered.
        loop.exec();
        const qsizetype size = reply->readAll().size();
        delete reply;
        return size;
    });
}
BENCHMARK(BM_BareNetworkAccessManagerGet50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir defaults;
    // Set before QCoreApplication is constructed; the temporary directory, and the file path
    // within it, lives until main returns.
    qputenv("TARVIK_USER_DEFAULTS", defaults.filePath(QStringLiteral("Tarvik.plist")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    // Lets the benchmark library read and remove its own command-line flags.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
