#pragma once

#include "platform/core/Date.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Image.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// A message for the user that the desktop shows outside the application's windows.
struct UserNotification {
    QString identifier; // given by the centre when the notification is scheduled
    QString title;
    QString subtitle;
    QString informativeText;
    QString soundName; // a sound of the desktop's theme by name; empty for a silent notification
    Image contentImage;
    QVariantMap userInfo;
    std::optional<Date> deliveryDate; // none: at once
};

// Where due notifications go: the desktop's notification service, or a test's recorder.
class UserNotificationSink {
public:
    virtual ~UserNotificationSink() = default;
    virtual void deliverNotification(const UserNotification& notification) = 0;
    // Takes a shown notification off the desktop.
    virtual void removeDeliveredNotification(const QString& /*identifier*/) {}
};

class UserNotificationCenter;

// The application's side of its notifications, called on the main thread.
class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // Asked for every due notification; NO counts it as delivered without showing it.
    virtual bool shouldPresentNotification(UserNotificationCenter& /*center*/, const UserNotification& /*notification*/)
    {
        return true;
    }
    // The user clicked it (its default action). A notification without user info carries
    // nothing to act on and does not come here.
    virtual void didActivateNotification(UserNotificationCenter& /*center*/, const UserNotification& /*notification*/) {}
};

// Keeps scheduled notifications and hands each to the sink at its delivery date, timed by
// Clock::current(). Pending notifications live only in the running application: quitting
// loses them. A click on a delivered notification reaches the activation handler with the
// notification's user info: a click after the program quit cannot start it (the desktop's
// service keeps no program to start), so no launch brings one. Main thread only.
class UserNotificationCenter {
public:
    UserNotificationCenter();
    ~UserNotificationCenter();
    UserNotificationCenter(const UserNotificationCenter&) = delete;
    UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

    // The application's centre; it shows notifications through the desktop's service.
    static UserNotificationCenter& defaultUserNotificationCenter();

    void scheduleNotification(UserNotification notification);
    // Those waiting for their delivery date, in the order scheduled.
    QList<UserNotification> scheduledNotifications() const;
    void removeScheduledNotification(const QString& identifier);
    void removeAllScheduledNotifications();

    // Null goes back to the desktop's notification service, made on first delivery.
    void setSink(std::shared_ptr<UserNotificationSink> sink);

    UserNotificationCenterDelegate* delegate() const { return m_delegate; }
    void setDelegate(UserNotificationCenterDelegate* delegate) { m_delegate = delegate; }

    // Delivered and not yet removed or dismissed, in the order delivered.
    QList<UserNotification> deliveredNotifications() const { return m_delivered; }
    void removeDeliveredNotification(const QString& identifier);
    void removeAllDeliveredNotifications();

    // For sinks: the user clicked a delivered notification, or the desktop closed it.
    void didActivateNotification(const UserNotification& notification);
    void didCloseNotification(const QString& identifier);

private:
    struct Pending {
        UserNotification notification;
        DelayedCall delivery;
    };

    void deliver(const QString& identifier);

    QList<Pending> m_pending;
    QList<UserNotification> m_delivered;
    std::shared_ptr<UserNotificationSink> m_sink;
    UserNotificationCenterDelegate* m_delegate = nullptr;
};

} // namespace platform
