/*
 * Tests revealInFileManager against a private D-Bus session. With no FileManager1 service on the
 * bus, the function falls back to the callback with the item's containing folder. Once a fake
 * service is registered, the fake receives ShowItems with the item's fully encoded URL, and the
 * fallback is not used.
 */
#include "platform/ui/FileManagerReveal.h"

#include "PrivateBus.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Answers ShowItems like a desktop's file manager and records the items.
class FakeFileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Takes only ShowItems and returns false for any other member. It records the URLs in the
    // first argument and sends an empty reply so that the caller's call completes.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        shown << message.arguments().value(0).toStringList();
        connection.send(message.createReply());
        return true;
    }
    QStringList shown;
};

} // namespace

TEST(FileManagerReveal, TheFileManagerShowsTheItemAndWithoutOneTheFolderOpens)
{
    PrivateBus bus;
    // Everything below needs its own dbus-daemon, so the test stops here if one could not be
    // started.
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    const QUrl package = QUrl::fromLocalFile(QStringLiteral("/home/someone/Training Log.tarvik5"));
    QList<QUrl> opened;
    // Stands in for opening a folder: collects each URL handed to the fallback.
    const auto recordOpen = [&](const QUrl& folder) { opened << folder; };

    // No file manager on the bus: the folder opens.
    QDBusConnection client = bus.connect(QStringLiteral("tarvik-test-reveal-client"));
    revealInFileManager(package, client, recordOpen);
    // The fallback runs only after the bus answers, so the test spins the event loop until it
    // arrives.
    ASSERT_TRUE(spinUntil([&] { return !opened.isEmpty(); }));
    // The folder opened is the parent of the package: /home/someone.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/someone"))});

    QDBusConnection service = bus.connect(QStringLiteral("tarvik-test-reveal-service"));
    FakeFileManager fake;
    // The object path is registered before the bus name, so that any call to the name finds a
    // handler.
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    opened.clear();
    revealInFileManager(package, client, recordOpen);
    ASSERT_TRUE(spinUntil([&] { return !fake.shown.isEmpty(); }));
    // The fake receives the item itself, fully encoded, so the space in the name appears
    // percent-encoded.
    EXPECT_EQ(fake.shown, QStringList{package.toString(QUrl::FullyEncoded)});
    // Runs pending events once more so that a late fallback would still be caught.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
}
