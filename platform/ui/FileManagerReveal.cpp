/*
 * Shows a local file in the desktop's file manager by sending the FileManager1 ShowItems call
 * asynchronously. It opens the file's containing folder instead when the bus is not connected or
 * the call fails. URLs that are not local files are ignored. The pending-call watcher deletes
 * itself once the answer has been handled.
 */
#include "platform/ui/FileManagerReveal.h"

#include "platform/core/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace platform {

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
// A file manager that is not running is started by the bus; a few seconds is enough for that.
constexpr int kFileManagerTimeout = 5000;

QUrl containingFolder(const QUrl& url)
{
    return QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath());
}

} // namespace

void revealInFileManager(const QUrl& url)
{
    // The default fallback opens the folder with QDesktopServices.
    revealInFileManager(url, QDBusConnection::sessionBus(), [](const QUrl& folder) { QDesktopServices::openUrl(folder); });
}

void revealInFileManager(const QUrl& url, const QDBusConnection& connection,
                         std::function<void(const QUrl& folder)> openFolder)
{
    if (!url.isLocalFile())
        return;
    const QUrl folder = containingFolder(url);
    if (!connection.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath, kFileManagerService,
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes a list of item URIs and a startup id, which is sent empty.
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, kFileManagerTimeout));
    // The watcher is the context object, and openFolder is moved into the lambda because this
    // function returns long before the answer arrives.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder, openFolder = std::move(openFolder)] {
                         // On success the file manager has shown the item, so the folder is not
                         // opened as well.
                         if (watcher->isError()) {
                             logLine(QStringLiteral("No file manager shows items (%1); opening the folder")
                                         .arg(watcher->error().message()));
                             openFolder(folder);
                         }
                         watcher->deleteLater();
                     });
}

} // namespace platform
