/*
 * Sends notifications to the desktop notification service over D-Bus and tracks which ones are on
 * screen. The public sink forwards every call to a Receiver. The Receiver sends Notify calls and
 * keeps each accepted notification under the id the service returns. It listens for the service's
 * ActionInvoked and NotificationClosed signals and reports clicks and closes back to the
 * UserNotificationCenter. Calls that fail or cannot be sent are logged and the notification
 * dropped. The image hint travels as a custom D-Bus struct, whose type the Receiver registers
 * before any call is made.
 */
#include "platform/ui/DesktopNotificationSink.h"

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QObject>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action key sent with every notification, and the only key whose invocation is passed on to
// the centre.
const QString kDefaultAction = QStringLiteral("default");
// The close reason the notification service uses for a bubble that timed out.
constexpr uint kClosedExpired = 1;
// Larger pictures only cost bus traffic: the service shows them as icons.
constexpr int kMaximumImageSide = 256;

// The "image-data" hint: width, height, row stride, alpha, bits per sample, channels, bytes.
struct NotificationImageData {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    // hasAlpha, bitsPerSample and channels keep these defaults, which describe the RGBA8888
    // bitmaps that imageData builds.
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray pixels;
};

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImageData& image)
{
    // The field order fixes the struct's D-Bus signature, (iiibiiay). The reading operator below
    // must keep exactly the same order.
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImageData& image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample >>
        image.channels >> image.pixels;
    argument.endStructure();
    return argument;
}

} // namespace

// Lets the struct sit in a QVariant inside the hints map. D-Bus marshalling also needs
// qDBusRegisterMetaType, which the Receiver's constructor calls.
Q_DECLARE_METATYPE(NotificationImageData)

namespace platform {

namespace {

NotificationImageData imageData(const Image& image)
{
    QImage bitmap = image.bitmap();
    // Scales down only, fitting the longer side to 256 with the aspect kept, so a 1024×512 image
    // becomes 256×128. Smaller images stay as they are.
    if (bitmap.width() > kMaximumImageSide || bitmap.height() > kMaximumImageSide)
        bitmap = bitmap.scaled(kMaximumImageSide, kMaximumImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The conversion fixes the byte layout to R, G, B, A per pixel, matching the hint's fixed
    // channel and alpha fields. rowStride is taken from the converted image, so any row padding is
    // described correctly.
    bitmap = bitmap.convertToFormat(QImage::Format_RGBA8888);
    NotificationImageData data;
    data.width = bitmap.width();
    data.height = bitmap.height();
    data.rowStride = int(bitmap.bytesPerLine());
    data.pixels = QByteArray(reinterpret_cast<const char*>(bitmap.constBits()), bitmap.sizeInBytes());
    return data;
}

// Services show the body with a small markup language: the texts are plain.
QString bodyOf(const UserNotification& notification)
{
    QStringList lines;
    // Empty texts add no line, so a notification with only an informative text gets a one-line
    // body with no leading newline.
    for (const QString& text : {notification.subtitle, notification.informativeText})
        if (!text.isEmpty())
            lines.append(text.toHtmlEscaped());
    return lines.join(QLatin1Char('\n'));
}

bool isSoundName(const QString& name)
{
    // Only a bare name is sent as a sound-name hint. Anything containing either path separator
    // counts as a path and is left out.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

class DesktopNotificationSink::Receiver : public QObject {
    Q_OBJECT
public:
    Receiver(UserNotificationCenter& center, const QDBusConnection& connection)
        : m_center(center), m_connection(connection)
    {
        qDBusRegisterMetaType<NotificationImageData>();
        // An empty service name accepts these signals from any sender on the notification path and
        // interface.
        m_connection.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                             SLOT(actionInvoked(uint, QString)));
        m_connection.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                             SLOT(notificationClosed(uint, uint)));
    }

    void deliver(const UserNotification& notification)
    {
        if (!m_connection.isConnected()) {
            dropped(notification, QStringLiteral("no bus"));
            return;
        }
        QVariantMap hints;
        if (!notification.contentImage.isNull())
            hints.insert(QStringLiteral("image-data"), QVariant::fromValue(imageData(notification.contentImage)));
        if (isSoundName(notification.soundName))
            hints.insert(QStringLiteral("sound-name"), notification.soundName);
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        // The Notify arguments are the application name and 0, so the service makes a new bubble
        // rather than replacing one. Then come no icon, the summary, the body, and the action list
        // as key and label pairs (default with an empty label). Last come the hints and -1, which
        // leaves the timeout to the service.
        call << QCoreApplication::applicationName() << uint(0) << QString() << notification.title
             << bodyOf(notification) << QStringList{kDefaultAction, QString()} << hints << int(-1);
        const QDBusPendingCall pending = m_connection.asyncCall(call);
        // A call refused at once (no connection any more) reports no finish of its own.
        if (pending.isFinished()) {
            answered(pending, notification);
            return;
        }
        // The watcher is parented to the Receiver, so it is deleted with it. Each watcher deletes
        // itself after its one finish. The lambda holds its own copy of the notification until the
        // answer arrives.
        auto* watcher = new QDBusPendingCallWatcher(pending, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notification](QDBusPendingCallWatcher* done) {
            answered(*done, notification);
            done->deleteLater();
        });
    }

    qsizetype shownCount() const { return m_shown.size(); }

    void remove(const QString& identifier)
    {
        // A linear search, because m_shown is keyed by the service's id rather than by the
        // notification's identifier. Only the first matching entry is closed.
        for (auto shown = m_shown.begin(); shown != m_shown.end(); ++shown) {
            if (shown->identifier != identifier)
                continue;
            QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
            call << shown.key();
            // The close is sent without waiting and the entry erased at once. A later
            // NotificationClosed for this id therefore finds nothing and reports no close to the
            // centre.
            m_connection.asyncCall(call);
            m_shown.erase(shown);
            return;
        }
    }

public Q_SLOTS:
    void actionInvoked(uint id, const QString& actionKey)
    {
        const auto shown = m_shown.constFind(id);
        // Clicks on bubbles this receiver did not show, or on any other action key, are ignored.
        if (shown == m_shown.constEnd() || actionKey != kDefaultAction)
            return;
        const UserNotification notification = *shown;
        // The entry is erased before the centre is told, so the click is handled once and the hash
        // is no longer being read when the centre's code runs.
        m_shown.erase(shown);
        m_center.didActivateNotification(notification);
    }

    void notificationClosed(uint id, uint reason)
    {
        const auto shown = m_shown.constFind(id);
        if (shown == m_shown.constEnd())
            return;
        const QString identifier = shown->identifier;
        m_shown.erase(shown);
        // An expired bubble may still wait in the desktop's list; dismissed or closed ones are gone.
        if (reason != kClosedExpired)
            m_center.didCloseNotification(identifier);
    }

private:
    void answered(const QDBusPendingCall& call, const UserNotification& notification)
    {
        // The reply carries the id the service assigned. An error reply is logged and the
        // notification is not kept.
        const QDBusPendingReply<uint> reply = call;
        if (reply.isError())
            dropped(notification, reply.error().name());
        else
            m_shown.insert(reply.value(), notification);
    }

    static void dropped(const UserNotification& notification, const QString& reason)
    {
        logLine(QStringLiteral("Notifications: no notification service answered (%1); dropped \"%2\"")
                    .arg(reason, notification.title));
    }

    UserNotificationCenter& m_center;
    QDBusConnection m_connection;
    // Service id to notification, for bubbles that were shown and are not yet clicked, closed or
    // removed. Its size is shownCount.
    QHash<uint, UserNotification> m_shown;
};

DesktopNotificationSink::DesktopNotificationSink(UserNotificationCenter& center)
    : DesktopNotificationSink(center, QDBusConnection::sessionBus())
{
}

// The Receiver subscribes to the service's signals as it is built, so the sink listens before its
// first delivery.
DesktopNotificationSink::DesktopNotificationSink(UserNotificationCenter& center, const QDBusConnection& connection)
    : m_receiver(std::make_unique<Receiver>(center, connection))
{
}

DesktopNotificationSink::~DesktopNotificationSink() = default;

void DesktopNotificationSink::deliverNotification(const UserNotification& notification)
{
    m_receiver->deliver(notification);
}

void DesktopNotificationSink::removeDeliveredNotification(const QString& identifier)
{
    m_receiver->remove(identifier);
}

qsizetype DesktopNotificationSink::shownNotificationCount() const
{
    return m_receiver->shownCount();
}

} // namespace platform

#include "DesktopNotificationSink.moc"
