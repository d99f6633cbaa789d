/*
 * Runs one HTTP exchange as a state machine driven by socket signals. start connects, sendRequest
 * writes requestBytes once the connection or TLS handshake is up, readArrived feeds parseHead,
 * startBody chooses a phase, and readBody or readChunked fills the body. Every ending goes through
 * complete or fail into finish, which sets Phase::Done, aborts the socket and runs the finished
 * callback. Each handler checks Done first, so late signals do nothing. m_pending holds bytes
 * taken from the socket but not yet used, and m_remaining counts what the current length or chunk
 * still owes.
 */
#include "framework/common/WebHttpExchange.h"

#include "framework/common/DataCompression.h"
#include "platform/core/HugePages.h"

#include <QLocale>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>

namespace {

// A head (status line and headers) or a chunk-size line longer than this is not HTTP we read.
constexpr qsizetype kLargestHead = 256 * 1024;
constexpr qsizetype kLargestChunkLine = 4096;
// What the socket holds before this side takes it: small enough to stay in the cache, so that
// the copy into the body reads warm memory.
constexpr qint64 kSocketBufferSize = 512 * 1024;
// Room taken on a server's word alone; a longer body grows as its bytes arrive, so a false
// Content-Length cannot ask for more memory than the machine has.
constexpr qsizetype kLargestAnnouncedReserve = 64 * 1024 * 1024;

// Header names compare without regard to case.
bool isNamed(const QByteArray& field, const char* name)
{
    return field.compare(name, Qt::CaseInsensitive) == 0;
}

// Returns the first matching field's value, or a null QByteArray when it is absent; callers test
// isEmpty, so an empty value counts as absent too.
QByteArray headerValue(const HTTPHeaderFields& fields, const char* name)
{
    for (const auto& [field, value] : fields)
        if (isNamed(field, name))
            return value;
    return QByteArray();
}

// Repeated fields are joined into the first, cookies line by line, as Qt's network access did.
void addHeaderField(HTTPHeaderFields& fields, const QByteArray& name, const QByteArray& value)
{
    for (auto& [field, existing] : fields) {
        if (field.compare(name, Qt::CaseInsensitive) == 0) {
            // Two Set-Cookie lines "a=1" and "b=2" become "a=1\nb=2", while two Accept lines "x"
            // and "y" become "x, y"; the first line's spelling of the name is kept.
            existing += (isNamed(name, "Set-Cookie") ? QByteArray("\n") : QByteArray(", ")) + value;
            return;
        }
    }
    fields.append({name, value});
}

// Room for a large body in huge pages where the system has them: faulting in a body 4 KiB at a
// time costs more than copying it.
void reserveBody(QByteArray& body, qsizetype size)
{
    body.reserve(size);
    // The advice covers the whole capacity, which may be larger than size, from the start of the
    // data.
    platform::adviseHugePages(body.constData(), size_t(body.capacity()));
}

// The system's language first, then any, as Qt's network access asked.
QByteArray acceptedLanguages()
{
    // The system locale de_DE gives "de-DE,en,*", en_GB gives "en-GB,*" and the C locale gives
    // "en,*".
    const QString system = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (system == QLatin1String("C"))
        return "en,*";
    if (system.startsWith(QLatin1String("en-")))
        return system.toLatin1() + ",*";
    return system.toLatin1() + ",en,*";
}

bool isSecureScheme(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// Socket errors with no counterpart here become URLErrorUnknown; socketFailed handles a remote
// close before it gets here.
qint64 urlErrorOfSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return URLErrorCannotConnectToHost;
    case QAbstractSocket::HostNotFoundError:
        return URLErrorCannotFindHost;
    case QAbstractSocket::SocketTimeoutError:
        return URLErrorTimedOut;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return URLErrorSecureConnectionFailed;
    default:
        return URLErrorUnknown;
    }
}

} // namespace

// The request is copied into the exchange, which lets the body be cleared once it has been sent.
WebHttpExchange::WebHttpExchange(const URLRequest& request, qint64 maximumBodyLength, QObject* parent)
    : QObject(parent), m_request(request), m_cap(maximumBodyLength)
{
}

WebHttpExchange::~WebHttpExchange()
{
    // Detaching first stops the socket, a child that QObject deletes later, from calling into this
    // exchange while it is being destroyed.
    if (m_socket)
        m_socket->disconnect(this);
}

void WebHttpExchange::start(Finished finished, std::function<void()> progress)
{
    m_finished = std::move(finished);
    m_progress = std::move(progress);
    const QUrl& url = m_request.url;
    const bool secure = isSecureScheme(url);
    // Only http and https are spoken; any other scheme fails before a socket exists, so finished
    // runs inside start.
    if (!secure && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return fail(URLErrorUnsupportedURL, QStringLiteral("Protocol \"%1\" is unknown").arg(url.scheme()));
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return fail(URLErrorBadURL, QStringLiteral("The address has no host"));
    if (secure && !QSslSocket::supportsSsl())
        return fail(URLErrorSecureConnectionFailed, QStringLiteral("TLS is not available"));
    // Gzip and deflate are offered only when the caller set no Accept-Encoding, and complete
    // undoes the coding only then, so a caller that asked for its own coding gets the body as
    // sent.
    m_offeredCoding = headerValue(m_request.headerFields, "Accept-Encoding").isEmpty();

    m_socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket->setReadBufferSize(kSocketBufferSize);
    // The request goes out only when the connection, or for https the handshake, is up; the body
    // is dropped afterwards since nothing else reads it.
    const auto sendRequest = [this] {
        m_socket->write(requestBytes());
        m_request.httpBody.clear();
    };
    if (secure)
        connect(static_cast<QSslSocket*>(m_socket), &QSslSocket::encrypted, this, sendRequest);
    else
        connect(m_socket, &QTcpSocket::connected, this, sendRequest);
    connect(m_socket, &QTcpSocket::readyRead, this, &WebHttpExchange::readArrived);
    // Upload progress is reported through the same callback as download progress.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] { m_progress(); });
    connect(m_socket, &QTcpSocket::disconnected, this, &WebHttpExchange::connectionEnded);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &WebHttpExchange::socketFailed);
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure)
        static_cast<QSslSocket*>(m_socket)->connectToHostEncrypted(host, port);
    else
        m_socket->connectToHost(host, port);
}

// Works like any other failure: ignored once Done, otherwise the socket is aborted and finished
// receives the error.
void WebHttpExchange::abort(qint64 error, const QString& description)
{
    fail(error, description);
}

QByteArray WebHttpExchange::requestBytes() const
{
    const QUrl& url = m_request.url;
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 literal holds colons and needs its brackets back in Host.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != (isSecureScheme(url) ? 443 : 80))
        host += ':' + QByteArray::number(url.port());

    // The caller's fields, a later one replacing an earlier of the same name; framing is ours.
    HTTPHeaderFields fields;
    for (const auto& header : m_request.headerFields) {
        const auto& field = header.first;
        const auto& value = header.second;
        // These four are written here from the request itself, so copies from the caller could not
        // contradict the framing.
        if (isNamed(field, "Host") || isNamed(field, "Content-Length") || isNamed(field, "Connection")
            || isNamed(field, "Transfer-Encoding"))
            continue;
        const auto same = std::find_if(fields.begin(), fields.end(),
                                       [&](const auto& entry) { return entry.first.compare(field, Qt::CaseInsensitive) == 0; });
        if (same != fields.end())
            same->second = value;
        else
            fields.append({field, value});
    }
    QByteArray bytes = m_request.httpMethod + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [field, value] : fields)
        bytes += field + ": " + value + "\r\n";
    // The default User-Agent is added only when the caller gave none or an empty one.
    if (headerValue(fields, "User-Agent").isEmpty())
        bytes += "User-Agent: Mozilla/5.0\r\n";
    if (m_offeredCoding)
        bytes += "Accept-Encoding: gzip, deflate\r\n";
    if (headerValue(fields, "Accept-Language").isEmpty())
        bytes += "Accept-Language: " + acceptedLanguages() + "\r\n";
    const QByteArray& method = m_request.httpMethod;
    // POST, PUT and PATCH always send a length, even 0, as does any method with a body; any other
    // method without a body sends none.
    if (!m_request.httpBody.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH")
        bytes += "Content-Length: " + QByteArray::number(m_request.httpBody.size()) + "\r\n";
    // Because the server closes after the response, BodyToClose can take that close as the end of
    // a body without a length.
    bytes += "Connection: close\r\n\r\n";
    bytes += m_request.httpBody;
    return bytes;
}

void WebHttpExchange::readArrived()
{
    // Signals that come after finish, or without a socket, are dropped.
    if (m_phase == Phase::Done || !m_socket)
        return;
    m_progress();
    if (m_phase == Phase::Head) {
        // In the head phase everything available is taken, so body bytes that came along with the
        // head wait in m_pending for readBody.
        m_pending += m_socket->readAll();
        if (!parseHead())
            return;
        if (!startBody())
            return;
    }
    readBody();
}

bool WebHttpExchange::parseHead()
{
    for (;;) {
        // The loop lets interim answers and the real answer that arrive in the same bytes all be
        // used up in one call.
        const qsizetype end = m_pending.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_pending.size() > kLargestHead)
                fail(URLErrorBadServerResponse, QStringLiteral("The server's answer has no end of its headers"));
            return false;
        }
        // Lines are split on LF and trimmed, so a bare LF inside the head is accepted; only the
        // blank line at the end must be CRLF CRLF.
        const QList<QByteArray> lines = m_pending.left(end).split('\n');
        m_pending.remove(0, end + 4);
        const QList<QByteArray> status = lines.first().trimmed().split(' ');
        // "HTTP/1.1 200 OK" splits into three parts and gives 200, while "ICY 200 OK" or a code of
        // 1000 is refused.
        bool valid = status.size() >= 2 && status[0].startsWith("HTTP/1.");
        const int code = valid ? status[1].toInt(&valid) : 0;
        if (!valid || code < 100 || code > 999) {
            fail(URLErrorBadServerResponse, QStringLiteral("The server's answer is not HTTP"));
            return false;
        }
        HTTPHeaderFields fields;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines without a colon, or starting with one, are skipped.
            if (colon > 0)
                addHeaderField(fields, line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        // Interim answers (100 Continue and the like) come before the real one.
        if (code >= 100 && code < 200 && code != 101)
            continue;
        m_outcome.statusCode = code;
        m_outcome.headerFields = std::move(fields);
        return true;
    }
}

bool WebHttpExchange::startBody()
{
    const int status = m_outcome.statusCode;
    // Answers that carry no body end right after the head; a 101 also ends the exchange here.
    if (m_request.httpMethod == "HEAD" || status == 204 || status == 304 || (status >= 100 && status < 200)) {
        complete();
        return false;
    }
    // Chunked framing is used even when a Content-Length is present as well.
    if (headerValue(m_outcome.headerFields, "Transfer-Encoding").toLower().contains("chunked")) {
        m_phase = Phase::ChunkSize;
        return true;
    }
    const QByteArray length = headerValue(m_outcome.headerFields, "Content-Length");
    // With neither framing, the body runs until the server closes.
    if (length.isEmpty()) {
        m_phase = Phase::BodyToClose;
        return true;
    }
    bool valid = false;
    // Only the first entry of a joined list counts: repeated "10" fields joined as "10, 10" give
    // 10.
    m_remaining = length.split(',').first().trimmed().toLongLong(&valid);
    if (!valid || m_remaining < 0) {
        fail(URLErrorBadServerResponse, QStringLiteral("The server's answer has a bad length"));
        return false;
    }
    if (m_cap >= 0 && m_remaining > m_cap) {
        fail(URLErrorDataLengthExceedsMaximum, QStringLiteral("The response is longer than %1 bytes").arg(m_cap));
        return false;
    }
    // An announced 1 GiB reserves 64 MiB; the rest is grown in takeBodyBytes as bytes arrive.
    reserveBody(m_outcome.body, std::min<qint64>(m_remaining, kLargestAnnouncedReserve));
    m_phase = Phase::LengthBody;
    // A body announced as empty ends here, since no read would follow to finish it.
    if (m_remaining == 0) {
        complete();
        return false;
    }
    return true;
}

bool WebHttpExchange::takeBodyBytes(qint64 count)
{
    if (m_cap >= 0 && m_outcome.body.size() + count > m_cap) {
        fail(URLErrorDataLengthExceedsMaximum, QStringLiteral("The response is longer than %1 bytes").arg(m_cap));
        return false;
    }
    // Read straight into the body's room; the socket's own buffer holds only what just arrived.
    const qsizetype before = m_outcome.body.size();
    if (m_outcome.body.capacity() < before + count)
        reserveBody(m_outcome.body, std::max<qsizetype>(before + count, before * 2));
    m_outcome.body.resize(before + count);
    const qint64 read = m_socket->read(m_outcome.body.data() + before, count);
    // A short or failed read (-1) trims the body back to the bytes actually read, and the false
    // result stops readBody without failing the exchange.
    m_outcome.body.resize(before + std::max<qint64>(read, 0));
    return read == count;
}

bool WebHttpExchange::readBody()
{
    if (m_phase == Phase::LengthBody || m_phase == Phase::BodyToClose) {
        const bool bounded = m_phase == Phase::LengthBody;
        // Bytes that came with the head go first; a bounded body takes at most m_remaining of
        // them, and any excess is cleared with the rest.
        if (!m_pending.isEmpty()) {
            const qsizetype take = bounded ? std::min<qsizetype>(m_pending.size(), m_remaining) : m_pending.size();
            if (m_cap >= 0 && m_outcome.body.size() + take > m_cap) {
                fail(URLErrorDataLengthExceedsMaximum, QStringLiteral("The response is longer than %1 bytes").arg(m_cap));
                return false;
            }
            m_outcome.body.append(m_pending.constData(), take);
            m_pending.clear();
            m_remaining -= take;
        }
        // Then the socket is read directly into the body, never more than the length still owed.
        while (m_phase != Phase::Done && (!bounded || m_remaining > 0)) {
            const qint64 available = m_socket->bytesAvailable();
            if (available <= 0)
                break;
            const qint64 count = bounded ? std::min(available, m_remaining) : available;
            if (!takeBodyBytes(count))
                return false;
            m_remaining -= count;
        }
        // A body without a length ends only in connectionEnded.
        if (bounded && m_remaining == 0)
            complete();
        return true;
    }
    // Chunked data goes through m_pending because the framing lines between chunks must be parsed.
    m_pending += m_socket->readAll();
    return readChunked();
}

bool WebHttpExchange::readChunked()
{
    // at is the read position in m_pending; the used bytes are removed once at the end rather than
    // line by line.
    qsizetype at = 0;
    const auto lineEnd = [&] { return m_pending.indexOf("\r\n", at); };
    while (m_phase != Phase::Done) {
        if (m_phase == Phase::ChunkSize || m_phase == Phase::ChunkDataEnd || m_phase == Phase::Trailers) {
            const qsizetype end = lineEnd();
            if (end < 0) {
                // Only the unused tail counts toward the line limit.
                if (m_pending.size() - at > kLargestChunkLine)
                    fail(URLErrorBadServerResponse, QStringLiteral("The server's answer has a bad chunk"));
                break;
            }
            const QByteArray line = m_pending.mid(at, end - at);
            at = end + 2;
            if (m_phase == Phase::ChunkDataEnd) {
                // The CRLF after a chunk's data must form an exactly empty line.
                if (!line.isEmpty())
                    return fail(URLErrorBadServerResponse, QStringLiteral("The server's answer has a bad chunk")), false;
                m_phase = Phase::ChunkSize;
            } else if (m_phase == Phase::Trailers) {
                // Trailer lines are read and ignored until the blank line that ends the message.
                if (line.isEmpty())
                    complete();
            } else {
                bool valid = false;
                // "1a;name=x" gives 26; extensions after ';' and surrounding blanks are ignored.
                m_remaining = line.split(';').first().trimmed().toLongLong(&valid, 16);
                if (!valid || m_remaining < 0)
                    return fail(URLErrorBadServerResponse, QStringLiteral("The server's answer has a bad chunk")), false;
                // The cap is checked against the announced chunk size before any of its data is
                // read.
                if (m_cap >= 0 && m_outcome.body.size() + m_remaining > m_cap)
                    return fail(URLErrorDataLengthExceedsMaximum,
                                QStringLiteral("The response is longer than %1 bytes").arg(m_cap)),
                           false;
                // A size of zero marks the last chunk, after which trailers follow.
                m_phase = m_remaining == 0 ? Phase::Trailers : Phase::ChunkData;
            }
            continue;
        }
        // Data phase: takes what is there up to the end of the chunk; a chunk split across reads
        // continues on the next call with the m_remaining left.
        const qsizetype take = std::min<qsizetype>(m_pending.size() - at, m_remaining);
        if (take <= 0)
            break;
        m_outcome.body.append(m_pending.constData() + at, take);
        at += take;
        m_remaining -= take;
        if (m_remaining == 0)
            m_phase = Phase::ChunkDataEnd;
    }
    // Once Done, finish has already cleared m_pending, so nothing is left to remove.
    if (m_phase != Phase::Done)
        m_pending.remove(0, at);
    return m_phase == Phase::Done;
}

void WebHttpExchange::connectionEnded()
{
    if (m_phase == Phase::Done)
        return;
    // What arrived before the close is still in the socket.
    if (m_socket->bytesAvailable() > 0)
        readArrived();
    if (m_phase == Phase::Done)
        return;
    // For a body read up to the close, the close is its end; in any other phase it comes too
    // early.
    if (m_phase == Phase::BodyToClose)
        return complete();
    fail(URLErrorNetworkConnectionLost, QStringLiteral("The network connection was lost"));
}

void WebHttpExchange::socketFailed()
{
    if (m_phase == Phase::Done)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // A remote close counts as an ordinary end, judged by phase as in connectionEnded, not as a
    // socket error.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return connectionEnded();
    fail(urlErrorOfSocket(error), m_socket->errorString());
}

void WebHttpExchange::complete()
{
    // The coding is undone only when this side offered it and the body is not empty; "deflate"
    // also goes through gzipInflate.
    if (m_offeredCoding) {
        const QByteArray coding = headerValue(m_outcome.headerFields, "Content-Encoding").trimmed().toLower();
        if (!m_outcome.body.isEmpty() && (coding == "gzip" || coding == "x-gzip" || coding == "deflate")) {
            std::optional<QByteArray> decoded = gzipInflate(m_outcome.body);
            if (!decoded)
                return fail(URLErrorCannotParseResponse, QStringLiteral("The response's coding could not be undone"));
            // The cap also applies to the decoded size, so a small compressed body cannot grow
            // past it.
            if (m_cap >= 0 && decoded->size() > m_cap)
                return fail(URLErrorDataLengthExceedsMaximum, QStringLiteral("The response is longer than %1 bytes").arg(m_cap));
            m_outcome.body = std::move(*decoded);
        }
    }
    finish(std::move(m_outcome));
}

void WebHttpExchange::fail(qint64 error, const QString& description)
{
    Outcome outcome;
    outcome.error = error;
    outcome.errorDescription = description;
    // What arrived of the head stays with the failure; a partial body does not.
    outcome.statusCode = m_outcome.statusCode;
    outcome.headerFields = m_outcome.headerFields;
    finish(std::move(outcome));
}

void WebHttpExchange::finish(Outcome outcome)
{
    // Only the first ending counts; any later complete or fail does nothing.
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Done;
    m_pending.clear();
    // The outcome was already moved into the parameter, so resetting m_outcome drops only what is
    // left over.
    m_outcome = Outcome();
    if (m_socket) {
        // The connection ends with the exchange: a cancelled or failed transfer leaves none behind.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // The callback is moved into a local before it runs, so nothing of this object is used after
    // the call.
    Finished finished = std::move(m_finished);
    if (finished)
        finished(std::move(outcome));
}
