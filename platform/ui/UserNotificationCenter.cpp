/*
 * Schedules each notification under a fresh uppercase identifier with a delayed main-queue call,
 * and keeps it in m_pending until that call runs deliver. deliver moves it to m_delivered and
 * hands it to the sink unless the delegate declines. Removing a pending notification cancels its
 * delayed call; removing a delivered one also asks the sink to take it off the desktop. Sinks
 * report clicks and closes back through didActivateNotification and didCloseNotification. The
 * first of these forwards to the delegate, and the second prunes m_delivered.
 */
#include "platform/ui/UserNotificationCenter.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/ui/DesktopNotificationSink.h"

#include <QUuid>
#include <algorithm>

namespace platform {

UserNotificationCenter::UserNotificationCenter() = default;

UserNotificationCenter::~UserNotificationCenter()
{
    // Cancels every pending delayed call before the centre goes, since each one captured this.
    removeAllScheduledNotifications();
}

UserNotificationCenter& UserNotificationCenter::defaultUserNotificationCenter()
{
    // Never destroyed: reminders still pending at exit must not reach a scheduler that
    // static destruction took down first.
    static auto* center = new UserNotificationCenter;
    return *center;
}

void UserNotificationCenter::scheduleNotification(UserNotification notification)
{
    // Any identifier the caller set is overwritten, so scheduling the same value twice gives two
    // separate entries.
    notification.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Seconds from Clock::current() to the delivery date; a date in the past gives a negative
    // delay, which is clamped to zero below, as is a missing date.
    const double delay =
        notification.deliveryDate ? notification.deliveryDate->timeIntervalSinceDate(Clock::current().now()) : 0.0;
    // Copied out before the move, because the lambda needs it and the notification itself is moved
    // into the list.
    const QString identifier = notification.identifier;
    m_pending.append({std::move(notification), {}});
    // The lambda finds its entry by identifier rather than by position, since earlier entries may
    // be removed before it fires.
    m_pending.last().delivery =
        MainQueue::after(std::max(delay, 0.0), [this, identifier] { deliver(identifier); }, this);
}

QList<UserNotification> UserNotificationCenter::scheduledNotifications() const
{
    QList<UserNotification> notifications;
    for (const Pending& pending : m_pending)
        notifications.append(pending.notification);
    return notifications;
}

void UserNotificationCenter::removeScheduledNotification(const QString& identifier)
{
    // Stops at the first match; an unknown identifier does nothing.
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i].notification.identifier == identifier) {
            m_pending[i].delivery.cancel();
            m_pending.removeAt(i);
            return;
        }
    }
}

void UserNotificationCenter::removeAllScheduledNotifications()
{
    for (Pending& pending : m_pending)
        pending.delivery.cancel();
    m_pending.clear();
}

void UserNotificationCenter::setSink(std::shared_ptr<UserNotificationSink> sink)
{
    m_sink = std::move(sink);
}

void UserNotificationCenter::removeDeliveredNotification(const QString& identifier)
{
    // The sink is told only when the centre still listed the notification, so an unknown or
    // already closed identifier leaves the desktop alone.
    const qsizetype removed = m_delivered.removeIf([&](const UserNotification& n) { return n.identifier == identifier; });
    if (removed && m_sink)
        m_sink->removeDeliveredNotification(identifier);
}

void UserNotificationCenter::removeAllDeliveredNotifications()
{
    // Iterates a copy because each removeDeliveredNotification call edits m_delivered.
    const QList<UserNotification> delivered = m_delivered;
    for (const UserNotification& notification : delivered)
        removeDeliveredNotification(notification.identifier);
}

void UserNotificationCenter::didActivateNotification(const UserNotification& notification)
{
    if (notification.userInfo.isEmpty()) {
        logLine(QStringLiteral("Notifications: \"%1\" was clicked but carries no user info; ignored").arg(notification.title));
        return;
    }
    if (m_delegate)
        m_delegate->didActivateNotification(*this, notification);
}

void UserNotificationCenter::didCloseNotification(const QString& identifier)
{
    // Only forgets the notification; the sink is not asked, since the desktop already closed it.
    m_delivered.removeIf([&](const UserNotification& n) { return n.identifier == identifier; });
}

void UserNotificationCenter::deliver(const QString& identifier)
{
    // The entry may be gone if removeScheduledNotification ran first; then nothing happens.
    const auto found = std::find_if(m_pending.begin(), m_pending.end(), [&](const Pending& pending) {
        return pending.notification.identifier == identifier;
    });
    if (found == m_pending.end())
        return;
    // Copied before erase, because erase invalidates found.
    const UserNotification notification = found->notification;
    m_pending.erase(found);
    // Recorded as delivered before the delegate is asked, so one it declines still counts as
    // delivered without being shown.
    m_delivered.append(notification);
    if (m_delegate && !m_delegate->shouldPresentNotification(*this, notification))
        return;
    // With no sink set, the desktop sink is made on first delivery and kept for later ones.
    if (!m_sink)
        m_sink = std::make_shared<DesktopNotificationSink>(*this);
    // The sink may be replaced while it delivers.
    const std::shared_ptr<UserNotificationSink> sink = m_sink;
    sink->deliverNotification(notification);
}

} // namespace platform
