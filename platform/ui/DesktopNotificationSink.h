#pragma once

#include "platform/ui/UserNotificationCenter.h"

#include <memory>

class QDBusConnection;

namespace platform {

// Shows notifications through the desktop's notification service over D-Bus
// (org.freedesktop.Notifications): the title as summary, subtitle and informative text
// as the body with markup escaped, the content image as image data and the sound as a
// sound-name hint (a name with a path separator is no sound name and is left out). It
// keeps each shown notification by the service's id, so that a click reaches the centre
// with its user info and a close leaves the centre's delivered list. When no service answers, one log line and the notification is dropped.
class DesktopNotificationSink : public UserNotificationSink {
public:
    // On the session bus.
    explicit DesktopNotificationSink(UserNotificationCenter& center);
    DesktopNotificationSink(UserNotificationCenter& center, const QDBusConnection& connection);
    ~DesktopNotificationSink() override;
    DesktopNotificationSink(const DesktopNotificationSink&) = delete;
    DesktopNotificationSink& operator=(const DesktopNotificationSink&) = delete;

    void deliverNotification(const UserNotification& notification) override;
    // Asks the service to close it.
    void removeDeliveredNotification(const QString& identifier) override;
    // Shown by the service and neither clicked nor closed yet.
    qsizetype shownNotificationCount() const;

private:
    class Receiver;
    std::unique_ptr<Receiver> m_receiver;
};

} // namespace platform
