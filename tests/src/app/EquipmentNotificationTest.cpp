/*
 * Checks how the app delegate handles clicked equipment reminders, driving the default user
 * notification centre as if the user had activated a notification. A click for a document that is
 * not open is held per document id, and a later click for the same id replaces it. The held
 * request is shown once that document opens, and a click for an already open document is shown at
 * once. FixedIdDocument picks up data made in SetUp, so the test knows the document id before the
 * document exists; launchRecording must run before any click so that the presenter is recording.
 */
#include "ShellTestSupport.h"

#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikDocumentPreferences.h"

namespace tarvik::test {
namespace {

// Opens with data made beforehand, so its document id is known before it opens. The document
// takes the data: it hands the data its undo manager, which goes with it.
class FixedIdDocument : public ShellTestDocument {
public:
    // Shared between SetUp and whichever FixedIdDocument the registered factory makes; TearDown
    // resets it in case no document took it.
    static inline TarvikData::Ref data;
    bool readFromData(const QByteArray&, const QString&, platform::Error*) override
    {
        // std::exchange leaves data null, so only the first document read gets the prepared data.
        setTarvikData(std::exchange(data, nullptr));
        return true;
    }
};

class EquipmentNotificationTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        FixedIdDocument::data = TarvikData::makeNew();
        // The id comes from the data's own preferences, so it matches the id the opened document
        // reports to the presenter.
        documentId = *FixedIdDocument::data->preferences()->documentID();
    }
    void TearDown() override
    {
        FixedIdDocument::data.reset();
        ShellTest::TearDown();
    }

    void launchRecording()
    {
        launch();
        platform::DocumentType type;
        type.identifier = QStringLiteral("org.tarvik.test.fixed");
        type.nameKey = QStringLiteral("Fixed Log");
        type.extensions = {QStringLiteral("tvfixed")};
        type.mimeTypeName = QStringLiteral("application/x-tarvik-test-fixed");
        // Opening any file ending in tvfixed, as gear.tvfixed below, builds a FixedIdDocument.
        controller().registerDocumentType(type, [] { return std::make_shared<FixedIdDocument>(); });
        delegate->setEquipmentPresenter([this](TarvikDocument& document, const QString& equipmentId) {
            // Each presentation is recorded as "id/equipment", for example documentId + "/E2"; a
            // document without an id gives "/E2".
            shown << (document.documentPreferences()->documentID().value_or(QString()) + QLatin1Char('/') + equipmentId);
        });
    }

    static void click(const QVariantMap& userInfo)
    {
        platform::UserNotification notification;
        notification.title = QStringLiteral("Check");
        notification.userInfo = userInfo;
        platform::UserNotificationCenter::defaultUserNotificationCenter().didActivateNotification(notification);
    }
    static QVariantMap reminder(const QString& documentId, const QString& equipmentId)
    {
        return {{kTarvikEquipmentUserNotificationDocumentIdKey, documentId},
                {kTarvikEquipmentUserNotificationEquipmentIdKey, equipmentId}};
    }

    QString documentId;
    QStringList shown;
};

TEST_F(EquipmentNotificationTest, AReminderForADocumentOpenedLaterShowsItsItemOnceTheWindowIsReady)
{
    launchRecording();
    ASSERT_EQ(platform::UserNotificationCenter::defaultUserNotificationCenter().delegate(), delegate.get());

    click(reminder(documentId, QStringLiteral("E1")));
    click(reminder(QStringLiteral("never-opened"), QStringLiteral("E9")));
    // Without a document id key the click is not held, so the map below keeps just two entries.
    click({{kTarvikEquipmentUserNotificationEquipmentIdKey, QStringLiteral("E5")}}); // no document: ignored
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(delegate->pendingEquipmentNotifications().value(documentId), QStringLiteral("E1"));
    click(reminder(documentId, QStringLiteral("E2"))); // the later click replaces the earlier
    // The entries are documentId with E2 and never-opened with E9.
    EXPECT_EQ(delegate->pendingEquipmentNotifications().size(), 2);

    const QString path = folder.filePath(QStringLiteral("gear.tvfixed"));
    writeFile(path, "log");
    ASSERT_NE(open(path), nullptr);
    waitUntil([this] { return !shown.isEmpty(); });
    // Settling after the first presentation gives a repeated one time to arrive, so the exact list
    // check below would catch it.
    settle();

    EXPECT_EQ(shown, QStringList{documentId + QStringLiteral("/E2")});
    EXPECT_FALSE(delegate->pendingEquipmentNotifications().contains(documentId));
    EXPECT_EQ(delegate->pendingEquipmentNotifications().value(QStringLiteral("never-opened")), QStringLiteral("E9"))
        << "a document never opened keeps its request";

    click(reminder(documentId, QStringLiteral("E3"))); // open now: shown at once
    EXPECT_EQ(shown.last(), documentId + QStringLiteral("/E3"));
    EXPECT_FALSE(delegate->pendingEquipmentNotifications().contains(documentId));
}

TEST_F(EquipmentNotificationTest, TheDelegateLetsGoOfTheCentreWhenItGoes)
{
    launchRecording();
    // Destroying the delegate must clear the centre's delegate instead of leaving it pointing at
    // the destroyed object.
    delegate.reset();
    EXPECT_EQ(platform::UserNotificationCenter::defaultUserNotificationCenter().delegate(), nullptr);
}

} // namespace
} // namespace tarvik::test
