// The document as the phone-sync engine's delegate: the pairing question, the progress sheet
// and what the end of a connection leaves behind.

#include "ShellTestSupport.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/EventSimulator.h"
#include "src/app/TarvikSyncManager.h"
#include "src/network/TarvikNetworkMessage.h"
#include "support/Screenshots.h"

#include <QLabel>
#include <QPushButton>

namespace tarvik::test {
namespace {

// Each test starts from a launched shell with exactly one untitled document, and drives that
// document through its network delegate calls; engine is the shared sync engine object whose
// fields the tests set and read.
class DocumentNetworkTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        launch();
        ASSERT_EQ(openDocuments(), QStringList{"untitled"});
        document = dynamic_cast<TarvikDocument*>(controller().documents().front().get());
        ASSERT_NE(document, nullptr);
        ASSERT_NE(document->controller(), nullptr);
        // The peer info carries a host name, so the pairing alert and the progress sheet have a
        // phone name to show.
        engine.peerInfo = platform::CodedValue::dictionary({kTarvikNetworkPairingHostNameKey}, {QStringLiteral("Anna's phone")});
        // Every sync-finished notification posted for this document's data appends its count of
        // new activities to newActivities, so a test can check both that the end was reported and
        // with what count; the observation lasts only as long as finished holds it.
        finished = platform::NotificationCenter::defaultCenter().observe(
            kTarvikNetworkSyncDidFinishNotificationName, document->tarvikData().get(),
            [this](const platform::Notification& notification) {
                newActivities << notification.userInfo.value(kTarvikNetworkSyncDidFinishNotificationNumberOfNewActivitiesKey).toLongLong();
            });
    }
    void TearDown() override
    {
        // Ending the observation first stops the callback, which captures this, from running while
        // the shell is torn down.
        finished = {};
        ShellTest::TearDown();
    }

    platform::Window& mainWindow() { return *document->controller()->window(); }
    // The engine is marked disconnected before the delegate hears of it, and the main queue is
    // drained so that work the document defers to it, such as dismissing sheets, has run before
    // the test checks.
    void closeConnection()
    {
        engine.connected = false;
        document->networkDidCloseConnection(engine, nullptr);
        platform::MainQueue::drain();
    }

    TarvikDocument* document = nullptr;
    platform::NotificationObservation finished;
    QList<qint64> newActivities;
};

TEST_F(DocumentNetworkTest, ThePairingAlertAnswersOnceAndAnAcceptanceShowsTheProgressSheet)
{
    // Each case presses the alert a different way and names the single answer the engine must
    // receive and whether a progress sheet follows: Escape denies with no sheet, the first button
    // accepts, and the second accepts with a passcode.
    const struct {
        const char* name;
        std::function<void(platform::Alert&)> press;
        QString answer;
        bool sheet;
    } cases[] = {
        {"Escape", [](platform::Alert& alert) { platform::EventSimulator(*alert.window()).key(Qt::Key_Escape, {}, QString(QChar(0x1B))); },
         QStringLiteral("deny"), false},
        {"Accept", [](platform::Alert& alert) { alert.buttons()[0]->click(); }, QStringLiteral("accept"), true},
        {"Always Accept", [](platform::Alert& alert) { alert.buttons()[1]->click(); }, QStringLiteral("accept+passcode"), true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Answers from the previous case are cleared so each case sees only its own; a case with a
        // sheet closes the connection at its end, so the next case starts with no sheet attached.
        engine.pairingAnswers.clear();
        document->networkPerformPairing(engine, engine.peerInfo, QStringLiteral("Anna's phone"));
        platform::Alert* alert = document->networkPairingAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(document->shouldHandleNetwork());
        EXPECT_EQ(alert->messageText(), QStringLiteral("Pairing"));
        EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("Anna's phone")));
        // The alert comes up as a sheet on the main window, and shouldHandleNetwork stays true
        // while it waits for an answer.
        EXPECT_EQ(mainWindow().attachedSheet(), alert->window());
        test.press(*alert);
        platform::MainQueue::drain();
        EXPECT_EQ(engine.pairingAnswers, QStringList{test.answer});
        EXPECT_EQ(document->networkPairingAlert(), nullptr);
        ASSERT_EQ(document->networkProgressSheetController() != nullptr, test.sheet);
        if (test.sheet) {
            EXPECT_EQ(document->networkProgressSheetController()->mainMessageField()->stringValue(), QStringLiteral("Syncing with Anna's phone"));
            closeConnection();
            EXPECT_EQ(document->networkProgressSheetController(), nullptr) << "the dismissed sheet lets go";
            EXPECT_EQ(mainWindow().attachedSheet(), nullptr);
        }
    }
}

// Whether the alert is shown or still waits behind another sheet, a closed connection takes
// it away without an answer and still reports that the sync ended.
TEST_F(DocumentNetworkTest, AConnectionThatClosesDuringTheAlertSendsNoAnswer)
{
    // With another sheet attached the alert cannot come up yet, so its window stays hidden until
    // that sheet ends.
    for (const bool behindOtherSheet : {false, true}) {
        SCOPED_TRACE(behindOtherSheet);
        engine.pairingAnswers.clear();
        newActivities.clear();
        platform::Window other(QRectF(0, 0, 200, 100));
        if (behindOtherSheet)
            mainWindow().beginSheet(&other, {});
        document->networkPerformPairing(engine, engine.peerInfo, QStringLiteral("Anna's phone"));
        platform::Alert* alert = document->networkPairingAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->window()->isVisible(), !behindOtherSheet);
        closeConnection();
        EXPECT_FALSE(document->shouldHandleNetwork());
        EXPECT_EQ(document->networkPairingAlert(), nullptr);
        EXPECT_TRUE(engine.pairingAnswers.isEmpty());
        // The close still posts the finished notification, with zero new activities.
        EXPECT_EQ(newActivities, QList<qint64>{0});
        // Ending the other sheet and draining would let any queued alert appear, which the check
        // below rules out.
        if (behindOtherSheet) {
            mainWindow().endSheet(&other);
            platform::MainQueue::drain();
        }
        EXPECT_EQ(mainWindow().attachedSheet(), nullptr) << "no alert comes up later";
        EXPECT_EQ(document->networkProgressSheetController(), nullptr);
    }
}

// A phone names itself: its name is shown as it is, never read as markup.
TEST_F(DocumentNetworkTest, ThePhonesNameIsShownAsPlainText)
{
    // The name holds markup tags that a rich-text label would render instead of showing as
    // written.
    const QString name = QStringLiteral("<b>Anna</b><img src=\"/etc/passwd\">");
    document->networkPerformPairing(engine, engine.peerInfo, name);
    platform::Alert* alert = document->networkPairingAlert();
    ASSERT_NE(alert, nullptr);
    int shown = 0;
    // Exactly one label must hold the full name verbatim, and that label must be in plain-text
    // format.
    for (const QLabel* label : alert->window()->widget()->findChildren<QLabel*>()) {
        if (!label->text().contains(name))
            continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(shown, 1);
    // The connection is closed so that the alert does not stay attached after the test.
    closeConnection();
}

TEST_F(DocumentNetworkTest, TheProgressSheetFollowsTheItemsAndIsNeverShownTwice)
{
    document->networkAcceptedPairingRequest(engine, engine.peerInfo, QStringLiteral("Anna's phone"));
    NetworkProgressSheetController* sheet = document->networkProgressSheetController();
    ASSERT_NE(sheet, nullptr);
    // A second acceptance while a sheet is up keeps the same controller and attached window
    // instead of stacking another sheet.
    document->networkAcceptedPairingRequest(engine, engine.peerInfo, QStringLiteral("Anna's phone"));
    EXPECT_EQ(document->networkProgressSheetController(), sheet);
    EXPECT_EQ(mainWindow().attachedSheet(), sheet->window());
    EXPECT_EQ(sheet->subMessageField()->stringValue(), QStringLiteral("Waiting…"));
    EXPECT_EQ(sheet->stopButton()->title(), QStringLiteral("Stop Connection"));

    // A total of zero leaves the indicator indeterminate.
    document->networkWillDownloadNextItem(engine, QStringLiteral("Activity: Morning Run"), 0, 0);
    EXPECT_TRUE(sheet->progressIndicator()->isIndeterminate()) << "no total yet";
    EXPECT_EQ(sheet->subMessageField()->stringValue(), QStringLiteral("Activity: Morning Run"));
    document->networkDidDownloadItem(engine, 4, 10);
    EXPECT_FALSE(sheet->progressIndicator()->isIndeterminate());
    // The check polls, processing events, until the value is within 1e-9 of 0.5 for the arguments
    // 4 and 10, so an update that lands through the event loop is still seen.
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return std::abs(sheet->progressIndicator()->progress() - 0.5) < 1e-9;
    })) << sheet->progressIndicator()->progress();
    EXPECT_EQ(sheet->subMessageField()->stringValue(), QStringLiteral("Activity: Morning Run")) << "no message keeps the last";
    // The grab is saved as a picture for people to look at.
    EXPECT_TRUE(sheet->window()->widget()->grab().toImage().save(screenshotPath(QStringLiteral("app-network-progress-sheet"))));
    document->networkPeerRequestedItem(engine, QStringLiteral("Equipment"), 3, 0);
    EXPECT_TRUE(sheet->progressIndicator()->isIndeterminate());

    // The stop button ends the connection of the shared engine.
    engine.connected = true;
    // The engine was marked connected first, so the stop button has a connection to close, which
    // closedConnections counts.
    sheet->stopButton()->performClick();
    EXPECT_EQ(engine.closedConnections, 1);
    // A decline ends the sync: the sheet goes away and the finished notification carries the
    // engine's activitiesAdded, here 3.
    engine.activitiesAdded = 3;
    document->networkPeerDeclinedSync(engine, nullptr);
    platform::MainQueue::drain();
    EXPECT_EQ(document->networkProgressSheetController(), nullptr);
    EXPECT_EQ(newActivities, QList<qint64>{3});
    // Updates without a sheet are ignored.
    document->networkDidDownloadItem(engine, 5, 10);
}

TEST_F(DocumentNetworkTest, ASaveRequestIsAnsweredAtOnceAndTheDocumentStaysEdited)
{
    // Marking a change as done makes the document edited, so the last check shows that answering
    // the save request does not clear that state.
    document->updateChangeCount(platform::DocumentChange::Done);
    std::optional<bool> answer;
    // The callback must run before networkSaveData returns, with true.
    document->networkSaveData(engine, [&](bool saved) { answer = saved; });
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_TRUE(document->isDocumentEdited());
}

} // namespace
} // namespace tarvik::test
