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
};

// Keeps scheduled notifications and hands each to the sink at its delivery date, timed by
// Clock::current(). Pending notifications live only in the running application: quitting
// loses them. A click on a delivered notification reaches the activation handler with the
// notification's user info. Main thread only.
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

    using ActivationHandler = std::function<void(const UserNotification&)>;
    // The application shell's handler of clicked notifications; none ignores clicks.
    void setActivationHandler(ActivationHandler handler);
    // Called by the sink when the user clicked a delivered notification.
    void didActivateNotification(const UserNotification& notification) const;

private:
    struct Pending {
        UserNotification notification;
        DelayedCall delivery;
    };

    void deliver(const QString& identifier);

    QList<Pending> m_pending;
    std::shared_ptr<UserNotificationSink> m_sink;
    ActivationHandler m_activationHandler;
};

} // namespace platform
