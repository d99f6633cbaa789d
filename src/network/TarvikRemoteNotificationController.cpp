/*
 * Checks a notice file on the maker's notice server. When the file holds an acceptable page
 * address, it opens that page in the web browser and shows a small window naming it.
 * checkDownloadedData and showNotificationWithData, the base controller's hooks, both go through
 * acceptedAddress. acceptedAddress trims the text, requires plain ASCII, substitutes the %lang%
 * parameter and accepts only https on a listed maker host. This controller owns the window
 * controller it creates and hides that window when it is destroyed.
 */
#include "src/network/TarvikRemoteNotificationController.h"

#include "framework/controls/QZLinkOpener.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Localization.h"
#include "platform/ui/Window.h"
#include "src/network/TarvikRemoteNotificationWindowController.h"

#include <QUrl>

namespace {

// The notice file is one address; a file saved with a final line break keeps its address.
std::optional<QString> noticeText(const QByteArray& data)
{
    QByteArray text = data;
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    // Any byte above 0x7F or a NUL rejects the whole file, so fromLatin1 below only ever sees
    // ASCII.
    for (const char byte : text)
        if (static_cast<unsigned char>(byte) > 0x7F || byte == '\0')
            return std::nullopt;
    // Checked after trimming, so a file holding only line breaks is rejected too.
    if (text.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(text);
}

} // namespace

const TarvikRemoteNotice& TarvikRemoteNotice::upgrade()
{
    // Built once on first use and returned by reference; each controller made from it copies the
    // path and keys.
    static const TarvikRemoteNotice notice{QStringLiteral("/notifications/notification6.txt"),
                                           QStringLiteral("skipStartupCheckForVersion6Upgrade"),
                                           QStringLiteral("upgradeToVersion6Available")};
    return notice;
}

const TarvikRemoteNotice& TarvikRemoteNotice::phoneApp()
{
    static const TarvikRemoteNotice notice{QStringLiteral("/autoupdate/ios_notification_plus.txt"),
                                           QStringLiteral("skipStartupCheckForIOSPlusVersion"),
                                           QStringLiteral("iOSPlusVersionAvailable")};
    return notice;
}

// The notice is taken by value and moved in; its skip and shown keys are also handed to the base
// class.
TarvikRemoteNotificationController::TarvikRemoteNotificationController(TarvikRemoteNotice notice, QStringList makerHosts)
    : QZRemoteNotificationController(notice.skipKey, notice.shownKey), m_notice(std::move(notice)),
      m_makerHosts(std::move(makerHosts))
{
}

TarvikRemoteNotificationController::~TarvikRemoteNotificationController()
{
    // The window is ordered out only if it was already loaded; no window is built just to hide it.
    if (m_windowController && m_windowController->windowIfLoaded())
        m_windowController->windowIfLoaded()->orderOut();
}

void TarvikRemoteNotificationController::checkNotice(const QString& noticeServerAddress, bool force)
{
    QString address = noticeServerAddress;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    // An address of only slashes also ends up empty; an empty string is then passed rather than
    // the bare path.
    checkForRemoteNotificationUsingURLString(address.isEmpty() ? QString() : address + m_notice.path,
                                             noticeParameters(), force, kRepeatInterval);
}

QVariantMap TarvikRemoteNotificationController::noticeParameters()
{
    return {{QStringLiteral("%lang%"), platform::localized(QStringLiteral("URL:LANG:SITE:NOTIFICATION:PREFIX"))}};
}

QString TarvikRemoteNotificationController::replaceURLParameters(const QString& text) const
{
    QString replaced = text;
    for (auto it = parameters().constBegin(); it != parameters().constEnd(); ++it)
        replaced.replace(it.key(), it.value().toString());
    return replaced;
}

QString TarvikRemoteNotificationController::acceptedAddress(const QByteArray& data) const
{
    const std::optional<QString> text = noticeText(data);
    if (!text || !text->startsWith(QLatin1String("https://")))
        return QString();
    const QString address = replaceURLParameters(*text);
    // Parsed after substitution and in strict mode, so the host checked belongs to the address
    // that is finally opened.
    const QUrl url(address, QUrl::StrictMode);
    // Hosts match case-insensitively; an empty host list rejects every address.
    const bool makerHost = std::any_of(m_makerHosts.begin(), m_makerHosts.end(), [&](const QString& host) {
        return host.compare(url.host(), Qt::CaseInsensitive) == 0;
    });
    // Invalid URLs, any scheme but https and any user name or password in the address are
    // rejected, even on a maker host.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty() || !makerHost)
        return QString();
    return address;
}

bool TarvikRemoteNotificationController::checkDownloadedData(const QByteArray& data)
{
    // Accepts exactly the files for which showNotificationWithData gets a non-empty address,
    // because both use acceptedAddress.
    return !acceptedAddress(data).isEmpty();
}

void TarvikRemoteNotificationController::showNotificationWithData(const QByteArray& data)
{
    // The base behaviour runs first, even when the address is rejected below.
    QZRemoteNotificationController::showNotificationWithData(data);
    const QString address = acceptedAddress(data);
    if (address.isEmpty())
        return;
    QZLinkOpener::openLink(address);
    // Replaces any earlier window controller. The window controller is given the skip key, so its
    // check box reads and writes that setting.
    m_windowController = std::make_unique<TarvikRemoteNotificationWindowController>(address, skipCheckDefaultsName());
    m_windowController->window()->makeKeyAndOrderFront();
    // Sets the base class's show-menu flag to YES only once a notice has actually been shown.
    platform::UserDefaults::standard().setBool(true, showMenuDefaultsName());
}

void TarvikRemoteNotificationController::orderFrontNotification()
{
    // Without a shown notice there is no window controller, and nothing happens.
    if (m_windowController)
        m_windowController->window()->makeKeyAndOrderFront();
}
