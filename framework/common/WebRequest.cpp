/*
 * Runs HTTP requests on one process-wide network thread and hands each result either to a caller
 * blocked in a nested event loop or to the main queue. A Transfer, created on the network thread,
 * drives one WebHttpExchange per hop: it adds and stores shared cookies and restarts an idle timer
 * whenever data moves. It also follows redirects, answers at most one Basic challenge, then calls
 * its completion once and deletes itself. sendSynchronousRequest shares a TransferWaiter with the
 * transfer, so whichever comes first, completion or cancellation, decides the outcome.
 * WebJSONSession and fetchIgnoringCaches build requests with fixed settings on top of
 * sendAsynchronousRequest.
 */
#include "framework/common/WebRequest.h"

#include "framework/common/WebCookieStore.h"
#include "framework/common/WebHttpExchange.h"
#include "platform/core/MainQueue.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkCookie>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Redirect hops allowed per transfer: the counter is raised before the check, so the 17th redirect
// response fails with URLErrorHTTPTooManyRedirects.
constexpr int maximumRedirects = 16;

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

// Every WWW-Authenticate field is checked, not only the first; the value matches when, trimmed and
// lowercased, it starts with "basic".
bool isBasicChallenge(const URLResponse& response)
{
    for (const auto& [field, value] : response.headerFields)
        if (field.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0 && value.trimmed().toLower().startsWith("basic"))
            return true;
    return false;
}

// A successful transfer fills body and response; a failed one leaves body empty and sets error,
// and may still carry the response.
struct TransferOutcome {
    std::optional<QByteArray> body;
    URLResponse response;
    platform::Error error;
};

// Shared by the waiting caller and the transfer on the network thread.
struct TransferWaiter {
    QMutex mutex;
    bool done = false;
    QEventLoop* loop = nullptr;
    TransferOutcome outcome;

    // The first outcome counts: a transfer that ends after its caller gave up is dropped.
    void finish(TransferOutcome result)
    {
        QMutexLocker lock(&mutex);
        if (done)
            return;
        outcome = std::move(result);
        done = true;
        // Posted while locked: the caller destroys its loop only after it saw `done`.
        QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
};

// No response and no body, only the cancellation error.
TransferOutcome cancelledOutcome()
{
    TransferOutcome outcome;
    outcome.error = platform::Error(URLErrorDomain, URLErrorCancelled, QStringLiteral("The request was cancelled"));
    return outcome;
}

// Runs transfers, so that a caller blocked on the main thread never waits for its own events.
class NetworkThread {
public:
    NetworkThread()
    {
        m_thread.setObjectName(QStringLiteral("Network"));
        // Queued calls posted to m_context run on m_thread once the context lives there.
        m_context.moveToThread(&m_thread);
        // Transfers still running when the process ends go with the thread, on the thread: their
        // sockets and timers belong to it.
        QObject::connect(
            &m_thread, &QThread::finished, &m_context,
            [this] { qDeleteAll(m_context.findChildren<QObject*>(Qt::FindDirectChildrenOnly)); },
            Qt::DirectConnection);
        m_thread.start();
        // Stopped while the application object still exists, so that what the transfers and
        // Qt's network objects leave for deferred deletion is deleted before the process ends.
        qAddPostRoutine([] { shared().stop(); });
    }
    ~NetworkThread() { stop(); }

    // The parent of every transfer; lives on the network thread.
    QObject* transferOwner() { return &m_context; }

    // False once the thread has stopped: the work is dropped.
    template <typename Work>
    bool run(Work work)
    {
        // Checking and posting under the same mutex that stop() takes means no work is queued
        // after stop has set the flag.
        QMutexLocker lock(&m_mutex);
        if (m_stopped)
            return false;
        QMetaObject::invokeMethod(&m_context, std::move(work), Qt::QueuedConnection);
        return true;
    }

    static NetworkThread& shared()
    {
        // Function-local static: the first call from any thread builds the object and starts the
        // thread.
        static NetworkThread thread;
        return thread;
    }

    void stop()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stopped = true;
        }
        // stop() may run twice (post routine, then static destruction); quit and wait on a
        // finished thread return at once.
        m_thread.quit();
        m_thread.wait();
    }

private:

    QThread m_thread;
    QObject m_context;
    QMutex m_mutex;
    bool m_stopped = false;
};

// One request with its redirects, on the network thread; deletes itself when done.
class Transfer : public QObject {
public:
    using Completion = std::function<void(TransferOutcome)>;

    // The parent lives on the network thread, so a Transfer must be constructed there, as the
    // run() callbacks below do.
    Transfer(URLRequest request, Completion completion)
        : QObject(NetworkThread::shared().transferOwner()), m_request(std::move(request)),
          m_completion(std::move(completion)), m_originalURL(m_request.url)
    {
        m_idleTimer.setSingleShot(true);
        // Seconds clamped to 0.001–2e6 so the millisecond value fits an int: 60.0 gives 60000 ms,
        // 0 or a negative value gives 1 ms.
        m_idleTimer.setInterval(int(std::clamp(m_request.timeoutInterval, 0.001, 2.0e6) * 1000.0));
        connect(&m_idleTimer, &QTimer::timeout, this, [this] {
            // Only aborts the exchange; the timeout result comes back through exchangeFinished
            // like any other error.
            if (m_exchange)
                m_exchange->abort(URLErrorTimedOut, QStringLiteral("The request timed out"));
        });
        // Posted to this thread; a transfer deleted before it arrives takes the event with it.
        if (m_request.cancellation)
            m_cancellationHandler = m_request.cancellation->addHandler(
                [this] { QMetaObject::invokeMethod(this, [this] { cancelTransfer(); }, Qt::QueuedConnection); });
    }
    ~Transfer() override
    {
        // Removed so the cancellation no longer calls into this object after it is gone.
        if (m_request.cancellation)
            m_request.cancellation->removeHandler(m_cancellationHandler);
    }

    // Runs for the first hop and again for each redirect or challenge answer, always on the
    // current m_request.
    void send()
    {
        if (m_request.cancellation && m_request.cancellation->isCancelled())
            return done(cancelledOutcome());
        // Checked on every hop, so a redirect to an insecure URL also fails when
        // requiresSecureConnection is set.
        if (m_request.requiresSecureConnection && !isSecureOrLoopbackURL(m_request.url))
            return fail(URLErrorAppTransportSecurityRequiresSecureConnection,
                        QStringLiteral("The resource could not be loaded over an insecure connection"));
        // A copy per hop, so shared cookies are never accumulated into m_request across redirects.
        URLRequest hop = m_request;
        if (m_request.usesSharedCookieStore)
            addSharedCookies(hop);
        // Deleted later, not now: send() can be reached from inside the previous exchange's
        // callback (exchangeFinished → followRedirect → send).
        if (m_exchange)
            m_exchange->deleteLater();
        m_exchange = new WebHttpExchange(hop, m_request.maximumBodyLength, this);
        // Started before the exchange; the second callback restarts it whenever data moves.
        m_idleTimer.start();
        m_exchange->start([this](WebHttpExchange::Outcome outcome) { exchangeFinished(std::move(outcome)); },
                          [this] { m_idleTimer.start(); });
    }

private:
    void cancelTransfer()
    {
        // After done() the transfer is already finishing, so a late cancellation issues no abort.
        if (!m_done && m_exchange)
            m_exchange->abort(URLErrorCancelled, QString());
    }

    static void addSharedCookies(URLRequest& hop)
    {
        QByteArray cookies;
        // Cookies are joined with "; ": two stored cookies give "a=1; b=2".
        for (const QNetworkCookie& cookie : WebCookieStore::cookiesForURL(hop.url))
            cookies += (cookies.isEmpty() ? "" : "; ") + cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        if (cookies.isEmpty())
            return;
        // A non-empty caller-set Cookie value goes in front: with "x=0" the header becomes "x=0;
        // a=1; b=2".
        for (const auto& [field, value] : hop.headerFields)
            if (field.compare("Cookie", Qt::CaseInsensitive) == 0 && !value.isEmpty())
                cookies = value + "; " + cookies;
        hop.setValueForHTTPHeaderField(cookies, "Cookie");
    }

    void exchangeFinished(WebHttpExchange::Outcome outcome)
    {
        m_idleTimer.stop();
        URLResponse response;
        // The current hop's URL, so after redirects the response names the final address.
        response.url = m_request.url;
        response.statusCode = outcome.statusCode;
        response.headerFields = std::move(outcome.headerFields);
        // Cookies are stored before errors and redirects are handled, so a redirect's Set-Cookie
        // reaches the next hop; only the first Set-Cookie field is read, as
        // valueForHTTPHeaderField returns the first match.
        if (m_request.usesSharedCookieStore) {
            const QByteArray setCookies = response.valueForHTTPHeaderField("Set-Cookie");
            if (!setCookies.isEmpty())
                WebCookieStore::setCookiesForURL(QNetworkCookie::parseCookies(setCookies), m_request.url);
        }
        // A cancelled exchange is reported without its response; other errors keep it.
        if (outcome.error == URLErrorCancelled)
            return done(cancelledOutcome());
        if (outcome.error)
            return fail(outcome.error, outcome.errorDescription, response);
        // Each returns true when it either started a new hop or already failed the transfer.
        if (followRedirect(response) || answerChallenge(response))
            return;
        TransferOutcome result;
        result.body = std::move(outcome.body);
        result.response = std::move(response);
        done(std::move(result));
    }

    bool followRedirect(const URLResponse& response)
    {
        const int status = response.statusCode;
        const QByteArray location = response.valueForHTTPHeaderField("Location");
        // Redirects are 300–303, 307 and 308 with a non-empty Location; 304, 305 and 306 are
        // returned as they are.
        if (status < 300 || status > 308 || status == 304 || status == 305 || status == 306 || location.isEmpty())
            return false;
        // A relative Location is resolved against the current hop's URL, not the original one.
        const QUrl next = m_request.url.resolved(QUrl::fromEncoded(location));
        if (++m_redirects > maximumRedirects) {
            fail(URLErrorHTTPTooManyRedirects, QStringLiteral("Too many HTTP redirects"), response);
            return true;
        }
        // https to any other scheme is refused even without requiresSecureConnection, and non-web
        // schemes always are.
        const bool downgrade = m_request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
            && next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
        const bool webScheme = next.scheme() == QLatin1String("http") || next.scheme() == QLatin1String("https");
        if (downgrade || !webScheme) {
            fail(URLErrorAppTransportSecurityRequiresSecureConnection,
                 QStringLiteral("A redirect to a less secure address was refused"), response);
            return true;
        }
        // Removed from m_request itself, so the header stays gone even if a later redirect returns
        // to the first origin.
        if (!sameOrigin(next, m_request.url))
            m_request.headerFields.removeIf(
                [](const auto& entry) { return entry.first.compare("Authorization", Qt::CaseInsensitive) == 0; });
        // 303 always, and 301/302 only for POST, turn into a bodiless GET; 307 and 308 keep method
        // and body.
        if (status == 303 || ((status == 301 || status == 302) && m_request.httpMethod == "POST")) {
            m_request.httpMethod = "GET";
            m_request.httpBody.clear();
            m_request.headerFields.removeIf(
                [](const auto& entry) { return entry.first.compare("Content-Length", Qt::CaseInsensitive) == 0; });
        }
        m_request.url = next;
        send();
        return true;
    }

    bool answerChallenge(const URLResponse& response)
    {
        // At most one answer, only before any redirect, only with credentials, only when the
        // original URL is https or loopback, and only for a Basic challenge.
        if (response.statusCode != 401 || m_answeredChallenge || m_redirects > 0 || !m_request.basicChallengeCredentials
            || !isSecureOrLoopbackURL(m_originalURL) || !isBasicChallenge(response))
            return false;
        m_answeredChallenge = true;
        const auto& [user, password] = *m_request.basicChallengeCredentials;
        // User "a" with password "b" gives "Basic YTpi", the Base64 of the UTF-8 "a:b".
        m_request.setValueForHTTPHeaderField("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64(),
                                             "Authorization");
        send();
        return true;
    }

    // The response is passed along so the caller still sees the status and headers of the hop that
    // failed.
    void fail(qint64 code, const QString& description, const URLResponse& response = URLResponse())
    {
        TransferOutcome outcome;
        outcome.error = platform::Error(URLErrorDomain, code, description);
        outcome.response = response;
        done(std::move(outcome));
    }

    // The completion runs on the network thread; deleteLater lets the calling exchange callback
    // unwind before the object goes.
    void done(TransferOutcome outcome)
    {
        m_done = true;
        m_completion(std::move(outcome));
        deleteLater();
    }

    URLRequest m_request;
    Completion m_completion;
    // Kept so the Basic challenge is judged against the URL the caller asked for, not a later hop.
    const QUrl m_originalURL;
    WebHttpExchange* m_exchange = nullptr;
    QTimer m_idleTimer;
    int m_redirects = 0;
    bool m_answeredChallenge = false;
    // Id returned by addHandler, 0 when there is no cancellation.
    quint64 m_cancellationHandler = 0;
    bool m_done = false;
};

} // namespace

// Replaces only the first case-insensitive match, keeping that field's spelling; appends a new
// field otherwise.
void URLRequest::setValueForHTTPHeaderField(const QByteArray& value, const QByteArray& field)
{
    for (auto& entry : headerFields) {
        if (entry.first.compare(field, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    headerFields.append({field, value});
}

// First case-insensitive match wins when a field repeats.
QByteArray URLResponse::valueForHTTPHeaderField(const QByteArray& field) const
{
    for (const auto& entry : headerFields) {
        if (entry.first.compare(field, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return QByteArray();
}

std::optional<QByteArray> sendSynchronousRequest(const URLRequest& request, URLResponse* response,
                                                 platform::Error* error, bool /*indicateNetworkUse*/)
{
    const std::shared_ptr<URLRequestCancellation>& cancellation = request.cancellation;
    // An already cancelled request fails without starting a transfer.
    if (cancellation && cancellation->isCancelled()) {
        if (error)
            *error = cancelledOutcome().error;
        return std::nullopt;
    }
    // Shared so the transfer's completion may still call finish after this function has returned,
    // when cancellation finished first.
    auto waiter = std::make_shared<TransferWaiter>();
    QEventLoop loop;
    waiter->loop = &loop;
    // The request is copied into the work; the Transfer is built and started on the network
    // thread.
    const bool started = NetworkThread::shared().run([request, waiter] {
        (new Transfer(request, [waiter](TransferOutcome outcome) { waiter->finish(std::move(outcome)); }))->send();
    });
    if (!started) {
        if (error)
            *error = platform::Error(URLErrorDomain, URLErrorCancelled, QStringLiteral("The application is quitting"));
        return std::nullopt;
    }
    // The caller returns on cancellation even when the network thread no longer runs (at exit).
    const quint64 handler =
        cancellation ? cancellation->addHandler([waiter] { waiter->finish(cancelledOutcome()); }) : 0;
    // done is read under the mutex before each exec; since finish sets done and posts quit under
    // that lock, an early quit cannot leave the loop waiting.
    for (;;) {
        {
            QMutexLocker lock(&waiter->mutex);
            if (waiter->done)
                break;
        }
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (cancellation)
        cancellation->removeHandler(handler);
    // The outcome is read under the lock; a late finish sees done and leaves it untouched.
    QMutexLocker lock(&waiter->mutex);
    waiter->loop = nullptr;
    if (response)
        *response = waiter->outcome.response;
    if (error)
        *error = waiter->outcome.error;
    return waiter->outcome.body;
}

void sendAsynchronousRequest(const URLRequest& request, AsynchronousCompletion completion)
{
    // Each answer is its own main-queue turn, so handlers never overlap.
    auto deliver = [completion = std::move(completion)](TransferOutcome outcome) {
        // Each posted call takes its own copy of the completion and moves the outcome in.
        platform::MainQueue::async([completion, outcome = std::move(outcome)] {
            completion(outcome.body, outcome.response, outcome.error);
        });
    };
    // When the thread has stopped, run() returns false and the completion is never called.
    NetworkThread::shared().run([request, deliver = std::move(deliver)] { (new Transfer(request, deliver))->send(); });
}

QUrl WebJSONSession::urlForPath(const QString& relativePath) const
{
    return m_baseURL.resolved(QUrl(relativePath));
}

void WebJSONSession::GET(const QString& relativePath, Success success, Failure failure) const
{
    URLRequest request(urlForPath(relativePath));
    request.setValueForHTTPHeaderField("application/json", "Accept");
    request.maximumBodyLength = m_maximumBodyLength;
    request.usesSharedCookieStore = true;
    request.requiresSecureConnection = true;
    sendAsynchronousRequest(request, [success = std::move(success), failure = std::move(failure)](
                                         const std::optional<QByteArray>& body, const URLResponse& response,
                                         const platform::Error& error) {
        // No body means a transport failure; its error and any response are passed through.
        if (!body)
            return failure(error, response);
        // Any status outside 200–299 fails even when a body arrived.
        if (response.statusCode < 200 || response.statusCode > 299)
            return failure(platform::Error(URLErrorDomain, URLErrorBadServerResponse,
                                           QStringLiteral("Request failed: HTTP status %1").arg(response.statusCode)),
                           response);
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(*body, &parseError);
        // A parse error or a null document both fail with URLErrorCannotParseResponse.
        if (parseError.error != QJsonParseError::NoError || document.isNull())
            return failure(platform::Error(URLErrorDomain, URLErrorCannotParseResponse,
                                           QStringLiteral("The answer is not JSON: %1").arg(parseError.errorString())),
                           response);
        success(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    });
}

void fetchIgnoringCaches(const QUrl& url, FetchCompletion completion, qint64 maximumBodyLength)
{
    URLRequest request(url);
    request.timeoutInterval = 60.0;
    request.maximumBodyLength = maximumBodyLength;
    request.usesSharedCookieStore = true;
    request.requiresSecureConnection = true;
    sendAsynchronousRequest(request, [completion = std::move(completion)](const std::optional<QByteArray>& body,
                                                                          const URLResponse& response,
                                                                          const platform::Error& error) {
        // A status of 0 (no HTTP response) becomes -1, and a failed transfer passes an empty body.
        completion(response.statusCode > 0 ? response.statusCode : -1, body.value_or(QByteArray()), error);
    });
}
