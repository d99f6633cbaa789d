/*
 * Tests the user notification center's scheduling against a manual clock, and the sink that hands
 * notifications to a desktop notification service over a bus. The center holds scheduled
 * notifications until the clock reaches their delivery date, records each delivered one, asks its
 * delegate whether to present it and passes presented ones to its sink. RecordingSink time-stamps
 * each delivery with the clock's time, and NotificationRecorder both filters by title and collects
 * activations. The bus tests register FakeNotificationService as the notification service, let
 * DesktopNotificationSink call it, and send click signals back to see which ones reach the
 * delegate.
 */
#include "platform/ui/DesktopNotificationSink.h"
#include "platform/ui/UserNotificationCenter.h"
#include "PrivateBus.h"

#include "platform/core/Clock.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class RecordingSink : public UserNotificationSink {
public:
    void deliverNotification(const UserNotification& notification) override
    {
        // The time stamp lets a test check that delivery happened exactly at the delivery date,
        // not merely at some later point.
        delivered.append({notification, Clock::current().now()});
    }
    QList<std::pair<UserNotification, Date>> delivered;
};

// Builds a notification with every field set: text containing <, > and &, a sound name, a 12 by 8
// red image, user info, and a delivery date 10 seconds after the current clock time.
UserNotification reminder(const QString& title)
{
    UserNotification notification;
    notification.title = title;
    notification.subtitle = QStringLiteral("Distance check is due");
    notification.informativeText = QStringLiteral("Replace <the> shoes & laces");
    notification.soundName = QStringLiteral("message-new-instant");
    notification.contentImage = Image::fromBitmap([] {
        QImage bitmap(12, 8, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::red);
        return bitmap;
    }());
    notification.userInfo = {{QStringLiteral("equipment"), QStringLiteral("E1")}};
    // With the manual clock at 1000, this gives 1010, the time the delivery test expects.
    notification.deliveryDate = Clock::current().now().addingTimeInterval(10.0);
    return notification;
}

// Records clicks; hides notifications whose title says so.
class NotificationRecorder : public UserNotificationCenterDelegate {
public:
    bool shouldPresentNotification(UserNotificationCenter&, const UserNotification& notification) override
    {
        // Titles starting with Hidden return false, so such a notification counts as delivered but
        // is never handed to the sink.
        return !notification.title.startsWith(QStringLiteral("Hidden"));
    }
    void didActivateNotification(UserNotificationCenter&, const UserNotification& notification) override
    {
        clicked.append(notification);
    }
    QList<UserNotification> clicked;
};

class RemovingSink : public RecordingSink {
public:
    // Records the identifiers the center forwards for removal, so a test can see which removals
    // reach the sink.
    void removeDeliveredNotification(const QString& identifier) override { removed.append(identifier); }
    QStringList removed;
};

TEST(UserNotificationCenter, TheDelegateDecidesWhatShowsAndTheDeliveredListFollowsRemovals)
{
    ScopedManualClock clock(Date(1000.0));
    UserNotificationCenter center;
    NotificationRecorder delegate;
    center.setDelegate(&delegate);
    const auto sink = std::make_shared<RemovingSink>();
    center.setSink(sink);
    for (const QString& title : {QStringLiteral("Shown"), QStringLiteral("Hidden"), QStringLiteral("Closed")}) {
        UserNotification notification = reminder(title);
        // Clearing the delivery date makes each notification due at once. The test then advances
        // the clock by zero and processes events before it counts deliveries.
        notification.deliveryDate.reset();
        center.scheduleNotification(notification);
    }
    clock.advance(0.0);
    QCoreApplication::processEvents();
    // Two notifications reached the sink, Shown and Closed, because the delegate refused Hidden.
    ASSERT_EQ(sink->delivered.size(), 2);
    EXPECT_EQ(sink->delivered[1].first.title, QStringLiteral("Closed"));
    const QList<UserNotification> delivered = center.deliveredNotifications();
    ASSERT_EQ(delivered.size(), 3) << "one not presented still counts as delivered";

    // A close reported back removes Closed from the delivered list without reaching the sink's
    // removals. The explicit removal of Shown is forwarded to the sink, which leaves only Hidden.
    center.didCloseNotification(delivered[2].identifier);
    center.removeDeliveredNotification(delivered[0].identifier);
    EXPECT_EQ(sink->removed, QStringList{delivered[0].identifier});
    ASSERT_EQ(center.deliveredNotifications().size(), 1);
    EXPECT_EQ(center.deliveredNotifications().first().title, QStringLiteral("Hidden"));
    center.removeAllDeliveredNotifications();
    EXPECT_TRUE(center.deliveredNotifications().isEmpty());
}

TEST(UserNotificationCenter, DeliversAtTheDeliveryDateOfTheClock)
{
    ScopedManualClock clock(Date(1000.0));
    UserNotificationCenter center;
    const auto sink = std::make_shared<RecordingSink>();
    center.setSink(sink);
    center.scheduleNotification(reminder(QStringLiteral("First")));
    center.scheduleNotification(reminder(QStringLiteral("Dropped")));
    ASSERT_EQ(center.scheduledNotifications().size(), 2);
    // reminder sets no identifier, so scheduling is expected to assign one.
    EXPECT_FALSE(center.scheduledNotifications().first().identifier.isEmpty());
    // Removes Dropped before its date, so only First is ever delivered.
    center.removeScheduledNotification(center.scheduledNotifications().last().identifier);

    // 9.9 seconds bring the clock to 1009.9, short of the 1010 delivery date. The next 0.1 reaches
    // it exactly, and the time stamp shows that delivery happened at that tick.
    clock.advance(9.9);
    EXPECT_TRUE(sink->delivered.isEmpty());
    clock.advance(0.1);
    ASSERT_EQ(sink->delivered.size(), 1);
    EXPECT_EQ(sink->delivered[0].second, Date(1010.0));
    EXPECT_EQ(sink->delivered[0].first.title, QStringLiteral("First"));
    EXPECT_EQ(sink->delivered[0].first.userInfo.value(QStringLiteral("equipment")), QStringLiteral("E1"));
    EXPECT_TRUE(center.scheduledNotifications().isEmpty());
    // A minute later nothing more arrives: the delivered notification has left the schedule and is
    // not repeated.
    clock.advance(60.0);
    EXPECT_EQ(sink->delivered.size(), 1);
}

// Answers Notify like a desktop's notification service and records the calls.
class FakeNotificationService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Returns false for every member other than these two, so the bus treats those calls as
    // unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("CloseNotification")) {
            // Records the id from the first argument and sends a reply without a value.
            closed.append(message.arguments().value(0).toUInt());
            connection.send(message.createReply());
            return true;
        }
        if (message.member() != QLatin1String("Notify"))
            return false;
        calls.append(message);
        // Replies with ids counting from 41: the first Notify gets 41, the second 42 and the third
        // 43. The test's clicks and its close check rely on these ids.
        connection.send(message.createReply(QVariant::fromValue(uint(calls.size() + 40))));
        return true;
    }
    QList<QDBusMessage> calls;
    QList<uint> closed;
};


TEST(DesktopNotificationSink, NotifiesTheServiceOnTheBusAndReportsClicks)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    QDBusConnection service = bus.connect(QStringLiteral("tarvik-test-service"));
    ASSERT_TRUE(service.isConnected());
    FakeNotificationService fake;
    // The fake is reachable under the notifications object path and service name that the sink is
    // expected to call.
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &fake));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

    UserNotificationCenter center;
    NotificationRecorder delegate;
    center.setDelegate(&delegate);
    QList<UserNotification>& clicked = delegate.clicked;
    // The sink gets its own connection, so its calls travel across the bus to the fake like those
    // of a separate program.
    DesktopNotificationSink sink(center, bus.connect(QStringLiteral("tarvik-test-sink")));
    sink.deliverNotification(reminder(QStringLiteral("Pegasus, Nike")));

    // spinUntil keeps processing events until the condition holds, because the call and its reply
    // cross the bus asynchronously.
    ASSERT_TRUE(spinUntil([&] { return sink.shownNotificationCount() == 1; }));
    ASSERT_EQ(fake.calls.size(), 1);
    const QList<QVariant> arguments = fake.calls.first().arguments();
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments[3].toString(), QStringLiteral("Pegasus, Nike"));
    // The body joins the subtitle and informative text with a newline and escapes <, > and & as
    // entities.
    EXPECT_EQ(arguments[4].toString(), QStringLiteral("Distance check is due\nReplace &lt;the&gt; shoes &amp; laces"));
    // A single action with key default and an empty label; a click on the notification invokes it.
    EXPECT_EQ(arguments[5].toStringList(), (QStringList{QStringLiteral("default"), QString()}));
    const QVariantMap hints = qdbus_cast<QVariantMap>(arguments[6]);
    EXPECT_EQ(hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    ASSERT_TRUE(hints.contains(QStringLiteral("image-data")));
    const QDBusArgument image = hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
    int width = 0;
    int height = 0;
    image.beginStructure();
    // The image-data hint is a structure whose first two fields are width and height, matching the
    // 12 by 8 bitmap.
    image >> width >> height;
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 8);

    // A click on the notification comes back with its user info.
    QDBusMessage click = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                    QStringLiteral("org.freedesktop.Notifications"),
                                                    QStringLiteral("ActionInvoked"));
    // 41 is the id the fake returned for the first Notify, and default is the action it offered,
    // so this click belongs to the first notification.
    click << uint(41) << QStringLiteral("default");
    service.send(click);
    ASSERT_TRUE(spinUntil([&] { return !clicked.isEmpty(); }));
    EXPECT_EQ(clicked.first().userInfo.value(QStringLiteral("equipment")), QStringLiteral("E1"));
    // After its click, the notification no longer counts as shown.
    EXPECT_EQ(sink.shownNotificationCount(), 0);

    // A click on one without user info, and on one the program never showed, reach nobody.
    UserNotification bare = reminder(QStringLiteral("Bare"));
    bare.userInfo.clear();
    sink.deliverNotification(bare);
    ASSERT_TRUE(spinUntil([&] { return sink.shownNotificationCount() == 1; }));
    // 42 is Bare's id, and Bare has no user info; 7 was never returned by the fake. Neither click
    // adds to clicked, yet the click on 42 still ends Bare's shown state.
    for (const uint id : {uint(42), uint(7)}) {
        QDBusMessage other = click;
        other.setArguments({id, QStringLiteral("default")});
        service.send(other);
    }
    ASSERT_TRUE(spinUntil([&] { return sink.shownNotificationCount() == 0; }));
    // Processes leftover events before the final count, so a late delegate call would still be
    // caught.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.size(), 1);

    // A sound given as a path is no sound name: the notification goes without one.
    UserNotification withPath = reminder(QStringLiteral("Path"));
    withPath.identifier = QStringLiteral("P1");
    // A relative path rather than a plain name, so the hints must leave sound-name out.
    withPath.soundName = QStringLiteral("../../sounds/alarm.oga");
    sink.deliverNotification(withPath);
    // This is the third Notify, so the fake returns id 43 for it.
    ASSERT_TRUE(spinUntil([&] { return fake.calls.size() == 3 && sink.shownNotificationCount() == 1; }));
    EXPECT_FALSE(qdbus_cast<QVariantMap>(fake.calls.last().arguments()[6]).contains(QStringLiteral("sound-name")));

    // Removing it asks the service to close it.
    sink.removeDeliveredNotification(QStringLiteral("P1"));
    ASSERT_TRUE(spinUntil([&] { return !fake.closed.isEmpty(); }));
    EXPECT_EQ(fake.closed, QList<uint>{43});
    EXPECT_EQ(sink.shownNotificationCount(), 0);
}

TEST(DesktopNotificationSink, WithoutAServiceOneLogLineAndTheNotificationIsDropped)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    UserNotificationCenter center;
    DesktopNotificationSink sink(center, bus.connect(QStringLiteral("tarvik-test-sink")));
    // Captures log lines from here on, so the sink's failure report can be matched.
    tarvik::test::LogCapture log;
    sink.deliverNotification(reminder(QStringLiteral("Nobody listens")));
    // Nobody owns the notification service name, so the call fails. The test waits for one log
    // line naming the title and expects nothing to count as shown.
    ASSERT_TRUE(spinUntil([&] { return !log.lines.isEmpty(); }));
    EXPECT_TRUE(log.lines.first().contains(QStringLiteral("Nobody listens")));
    EXPECT_EQ(sink.shownNotificationCount(), 0);

    // Nor without a bus at all, as on a machine without a desktop session.
    DesktopNotificationSink offline(
        center, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("tarvik-test-offline")));
    // The connection to a nonexistent socket is not connected; delivering through it is also
    // expected to log one line with the title.
    offline.deliverNotification(reminder(QStringLiteral("No bus")));
    ASSERT_TRUE(spinUntil([&] { return log.lines.size() == 2; }));
    EXPECT_TRUE(log.lines.last().contains(QStringLiteral("No bus")));
    // Removes the named connection so the name does not linger for later tests.
    QDBusConnection::disconnectFromBus(QStringLiteral("tarvik-test-offline"));
}

} // namespace
