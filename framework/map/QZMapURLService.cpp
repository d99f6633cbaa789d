/*
 * Fetches, caches and fills in the provider's tile URL templates, and reports tile counts and
 * usage to log endpoints. Fetches and tile reports each run one at a time across the process, each
 * taking a turn on a process-wide queue; a cancelled service stops waiting for that turn. The
 * fetched information sits behind its own mutex, so readers never wait for a request. A stale or
 * empty cache is refreshed on the next template fill, from a local answer when one applies and
 * otherwise from the network.
 */
#include "framework/map/QZMapURLService.h"

#include "framework/common/StringAdditions.h"
#include "framework/map/QZMapLog.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapRequest.h"
#include "framework/map/QZMapURLAnswer.h"
#include "framework/map/QZMapURLTemplate.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"

#include <chrono>

namespace {

// Seconds. Information stored at time t is reused up to t + 3600 and fetched again after that.
constexpr double kURLInfoLifetime = 3600.0;
// Reports answer with a few bytes; anything long is not an answer.
constexpr qint64 kMaximumReportAnswer = 64 * 1024;

// The process's request queue and tile-log queue: callers wait for their turn.
std::timed_mutex& requestURLQueue()
{
    static std::timed_mutex queue;
    return queue;
}

std::timed_mutex& tileLogURLQueue()
{
    static std::timed_mutex queue;
    return queue;
}

// The turn, unless the service's requests are cancelled first: the turn may be held by another
// cache's request that runs into its time-out.
std::unique_lock<std::timed_mutex> turnUnlessCancelled(std::timed_mutex& queue, const URLRequestCancellation& cancellation)
{
    // Tries in 20 ms steps so that a cancellation is noticed while waiting. When cancelled, even
    // before the first try, the returned lock owns nothing, and callers test it.
    std::unique_lock turn(queue, std::defer_lock);
    while (!cancellation.isCancelled())
        if (turn.try_lock_for(std::chrono::milliseconds(20)))
            break;
    return turn;
}

double urlServiceNow()
{
    return platform::Clock::current().now().timeIntervalSinceReferenceDate();
}

QString failureText(const QString& what, const QUrl& url, const QZMapRequest::Result& result)
{
    // "(null)" stands for the error when it has no domain; the URL is logged in its redacted form.
    return QStringLiteral("%1 %2\nHTTP Status: %3 (Error: %4)")
        .arg(what, QZMapLog::redactedURL(url))
        .arg(result.response.statusCode)
        .arg(result.error.domain().isEmpty() ? QStringLiteral("(null)") : result.error.localizedDescription());
}

} // namespace

QZMapURLService::QZMapURLService(std::shared_ptr<QZMapPreferences> preferences, QZMapProviderRef provider,
                                 double tileResolution)
    : m_preferences(std::move(preferences)), m_provider(std::move(provider)), m_tileResolution(tileResolution)
{
}

void QZMapURLService::setLocalAnswer(LocalAnswer answer)
{
    // Takes the request turn, so the local answer never changes under a refresh, which runs while
    // holding that turn.
    std::lock_guard queue(requestURLQueue());
    m_localAnswer = std::move(answer);
}

QVariantMap QZMapURLService::currentRequestURLInfo() const
{
    std::lock_guard lock(m_infoMutex);
    return m_info;
}

double QZMapURLService::currentRequestURLInfoTimestamp() const
{
    std::lock_guard lock(m_infoMutex);
    return m_infoTimestamp;
}

void QZMapURLService::setInfo(const QVariantMap& info, double timestamp, bool answeredLocally)
{
    std::lock_guard lock(m_infoMutex);
    m_info = info;
    m_infoTimestamp = timestamp;
    m_infoAnsweredLocally = answeredLocally;
}

bool QZMapURLService::infoAnsweredLocally() const
{
    std::lock_guard lock(m_infoMutex);
    return m_infoAnsweredLocally;
}

QVariantMap QZMapURLService::loadCurrentRequestURLInfo()
{
    // Without the turn (cancelled), no refresh happens and the cached information is returned as
    // it is.
    if (const std::unique_lock turn = turnUnlessCancelled(requestURLQueue(), *m_cancellation))
        refresh();
    return currentRequestURLInfo();
}

void QZMapURLService::refresh()
{
    if (!m_provider || !m_provider->usesDynamicRequestURL())
        return;
    const QZMapTileLoadingSettings settings = m_preferences->tileLoadingSettings();
    const QString& name = m_provider->name();
    const bool hasInfo = !currentRequestURLInfo().isEmpty();
    if (hasInfo && urlServiceNow() - currentRequestURLInfoTimestamp() <= kURLInfoLifetime)
        return;

    // The service's own local answer wins. The settings' local answer applies only when no request
    // format is configured; otherwise the empty member is chosen and the network path follows.
    const LocalAnswer& local = m_localAnswer ? m_localAnswer
                               : settings.mapInfoRequestURIFormat.isEmpty() ? settings.localURLAnswer
                                                                           : m_localAnswer;
    if (local) {
        // A local answer with no value leaves the cache and its timestamp as they were, and no
        // request is made.
        if (const std::optional<QVariantMap> answer = local(name))
            setInfo(*answer, urlServiceNow(), true);
        return;
    }
    if (settings.mapInfoRequestURIFormat.isEmpty() || settings.mapInfoRequestURIClient.isEmpty()
        || settings.mapInfoRequestURIState.isEmpty() || settings.mapInfoRequestURIVersion.isEmpty()
        || settings.mapInfoRequestURIHash.isEmpty() || name.isEmpty())
        return;

    const QUrl url(platform::formatList(settings.mapInfoRequestURIFormat,
                                        {URLEncodedString(name), URLEncodedString(settings.mapInfoRequestURIClient),
                                         URLDecodedString(settings.mapInfoRequestURIState),
                                         URLEncodedString(settings.mapInfoRequestURIVersion),
                                         URLEncodedString(settings.mapInfoRequestURIHash)}));
    const QZMapRequest::Result result =
        QZMapRequest::get(url, settings, QZMapURLAnswer::kMaximumAnswerLength, m_requestTimeout, m_cancellation);
    // On any failure the old information and its timestamp stay, so a stale cache is fetched again
    // on the next call.
    if (!result.succeeded() || result.body->size() <= 19) {
        QZMapLog::line(failureText(QStringLiteral("Failed to get request URL"), url, result));
        return;
    }
    const std::optional<QVariantMap> info = QZMapURLAnswer::parse(*result.body);
    if (!info) {
        QZMapLog::line(QStringLiteral("Failed to update map URLs for \"%1\"").arg(name));
        return;
    }
    setInfo(*info, urlServiceNow(), false);
    QZMapLog::line(QStringLiteral("Successfully updated map URLs for \"%1\"").arg(name));
}

QString QZMapURLService::replaceTileVariablesInURLString(qint64 z, qint64 x, qint64 y)
{
    if (!m_provider || !m_provider->usesDynamicRequestURL())
        return QString();
    const QVariantMap info = loadCurrentRequestURLInfo();
    const QString lores = info.value(QStringLiteral("loresURL")).toString();
    if (lores.isEmpty())
        return QString();
    const QVariantList subdomains = info.value(QStringLiteral("subdomains")).toList();
    QString subdomain;
    if (!subdomains.isEmpty()) {
        // Picks a subdomain by (x + y) modulo the count, brought back into range for negative
        // sums. With three subdomains, x 5 and y 2 give index 1. x -3 and y 1 give -2 % 3 = -2,
        // then (-2 + 3) % 3 = 1.
        const QVariant element = subdomains.at(qsizetype(((x + y) % subdomains.size() + subdomains.size())
                                                         % subdomains.size()));
        if (element.typeId() == QMetaType::QString)
            subdomain = element.toString();
    }
    const QString hires = info.value(QStringLiteral("hiresURL")).toString();
    // The high-resolution template is used only when it is present, the tile resolution exceeds 1
    // and the provider supports it.
    const bool useHires = !hires.isEmpty() && m_tileResolution > 1.0 && m_provider->supportsRetina();
    return QZMapURLTemplate::fillTemplate(useHires ? hires : lores, subdomain, z, x, y);
}

bool QZMapURLService::logTileServerAccess()
{
    // Tiles of hosts that the application chose itself are no business of the maker's counter.
    if (!m_provider || !m_provider->countTiles() || infoAnsweredLocally())
        return true;
    const std::unique_lock turn = turnUnlessCancelled(tileLogURLQueue(), *m_cancellation);
    // True means the access is accounted for; false here means the wait for the tile-log turn was
    // cancelled.
    if (!turn)
        return false;
    const QZMapTileLoadingSettings settings = m_preferences->tileLoadingSettings();
    const QString& key = settings.mapInfoTileCounterMaxUserDefault;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Counts this access on top of the stored count. With an empty key nothing is stored, so each
    // call counts 1. Example: with a maximum of 100, a stored 99 becomes 100, which sends a report
    // carrying 100 and then stores 0.
    qint64 count = (key.isEmpty() ? 0 : defaults.integerForKey(key)) + 1;
    if (count >= settings.mapInfoTileCounterMax) {
        if (settings.mapInfoTileLogURIFormat.isEmpty() || settings.mapInfoRequestURIClient.isEmpty()
            || settings.mapInfoRequestURIVersion.isEmpty() || settings.mapInfoRequestURIHash.isEmpty())
            return false;
        const QUrl url(platform::formatList(settings.mapInfoTileLogURIFormat,
                                            {count, URLEncodedString(settings.mapInfoRequestURIClient),
                                             URLEncodedString(settings.mapInfoRequestURIVersion),
                                             URLEncodedString(settings.mapInfoRequestURIHash)}));
        const QZMapRequest::Result result = QZMapRequest::get(url, settings, kMaximumReportAnswer, m_requestTimeout, m_cancellation);
        // A failed report, like missing settings above, returns before anything is stored. The
        // count keeps its old value, so the next access reaches the maximum again and retries.
        if (!result.succeeded()) {
            QZMapLog::line(failureText(QStringLiteral("Tile log failed URL"), url, result));
            return false;
        }
        count = 0;
    }
    if (!key.isEmpty())
        defaults.setInteger(count, key);
    return true;
}

bool QZMapURLService::sendUsageLogRequest()
{
    const QZMapTileLoadingSettings settings = m_preferences->tileLoadingSettings();
    if (settings.logRequestURLFormat.isEmpty() || !m_provider)
        return false;
    const QUrl url(platform::formatList(settings.logRequestURLFormat, {URLEncodedString(m_provider->name())}));
    const QZMapRequest::Result result = QZMapRequest::get(url, settings, kMaximumReportAnswer, m_requestTimeout, m_cancellation);
    // Success means a status from 1 to 399 and an error with no domain; the answer body is not
    // read.
    return result.response.statusCode > 0 && result.response.statusCode < 400 && result.error.domain().isEmpty();
}
