/*
 * Fetches a notice file from a given address, shows it once it passes a check, and otherwise
 * retries on a timer. A check stores the address, parameters and interval, then downloadURL starts
 * one fetch whose completion goes to downloadFinished. When that completion is not accepted,
 * repeatDownload fetches the same stored address again later. Completions and timer callbacks
 * reach the object only through a weak pointer to m_self, so they do nothing once it is destroyed.
 * Subclasses supply the check, the display and bringing the notice forward.
 */
#include "framework/services/QZRemoteNotificationController.h"

#include "framework/common/WebRequest.h"
#include "framework/services/QZOAuthRequestController.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Log.h"

#include <QUrl>

QZRemoteNotificationController::QZRemoteNotificationController(QString skipCheckDefaultsName,
                                                               QString showMenuDefaultsName)
    : m_skipCheckDefaultsName(std::move(skipCheckDefaultsName)),
      m_showMenuDefaultsName(std::move(showMenuDefaultsName)),
      m_self(std::make_shared<QZRemoteNotificationController*>(this))
{
}

QZRemoteNotificationController::~QZRemoteNotificationController()
{
    // Stops a scheduled retry; clearing the pointer held in m_self makes any callback that still
    // holds a lock find null.
    m_retry.cancel();
    *m_self = nullptr;
}

void QZRemoteNotificationController::checkForRemoteNotificationUsingURLString(const QString& urlString,
                                                                              const QVariantMap& parameters, bool force,
                                                                              double repeatInterval)
{
    // A new check replaces any scheduled retry, so at most one retry is pending.
    m_retry.cancel();
    // Once a notice is shown, checks only bring it forward, even when forced.
    if (m_notificationShown) {
        orderFrontNotification();
        return;
    }
    if (!force && platform::UserDefaults::standard().boolForKey(m_skipCheckDefaultsName))
        return;
    if (urlString.isEmpty()) {
        platform::logLine(QStringLiteral("Remote notice: no notice address in this build; %1 not checked")
                              .arg(m_showMenuDefaultsName));
        return;
    }
    // Kept so repeatDownload can fetch the same address again with the same interval.
    m_URLString = urlString;
    m_parameters = parameters;
    m_repeatInterval = repeatInterval;
    downloadURL(m_URLString);
}

bool QZRemoteNotificationController::checkDownloadedData(const QByteArray&)
{
    return true;
}

void QZRemoteNotificationController::showNotificationWithData(const QByteArray&)
{
    m_notificationShown = true;
}

void QZRemoteNotificationController::downloadURL(const QString& urlString)
{
    // A request made while one is in flight is dropped, not queued.
    if (m_downloading)
        return;
    m_downloading = true;
    // -1 means no status yet; downloadFinished stores the real one.
    m_httpStatus = -1;
    std::weak_ptr<QZRemoteNotificationController*> self = m_self;
    // A stored cap of zero or less falls back to the default maximum response length.
    const qint64 cap = platform::UserDefaults::standard().integerForKey(QZOAuthRequestController::maximumResponseLengthKey);
    fetchIgnoringCaches(
        QUrl(urlString),
        [self](int status, const QByteArray& data, const platform::Error& error) {
            if (const auto alive = self.lock(); alive && *alive)
                (*alive)->downloadFinished(status, data, error);
        },
        cap > 0 ? cap : QZOAuthRequestController::defaultMaximumResponseLength);
}

void QZRemoteNotificationController::repeatDownload()
{
    downloadURL(m_URLString);
}

void QZRemoteNotificationController::downloadFinished(int status, const QByteArray& data, const platform::Error& error)
{
    m_downloading = false;
    m_httpStatus = status;
    // A failed connection reports nothing and is not retried; only a finished download is.
    if (!error.domain().isEmpty())
        return;
    // Statuses 1 to 399 with a non-empty body that the subclass accepts show the notice; a 404, or
    // a 200 with an empty body, goes on to the retry.
    if (status >= 1 && status <= 399 && !data.isEmpty() && checkDownloadedData(data)) {
        showNotificationWithData(data);
        return;
    }
    // Retries only for a positive interval; an interval of 0 makes the check one-shot.
    if (m_repeatInterval > 0) {
        std::weak_ptr<QZRemoteNotificationController*> self = m_self;
        m_retry = platform::MainQueue::after(m_repeatInterval, [self] {
            if (const auto alive = self.lock(); alive && *alive)
                (*alive)->repeatDownload();
        });
    }
}
