// Documents of older types: the upgrade window, the conversion on the shared queue with the
// options of the preferences, the main window afterwards, and cancelling.

#include "DocumentFixture.h"
#include "ShellTestSupport.h"

#include "src/app/TarvikDocumentUpgradeWindowController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZUIProgressView.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>

namespace tarvik::test {
namespace {

// Records what the conversion was asked for.
class RecordingUpgradeDocument : public TarvikDocument {
public:
    // Records each request before forwarding it to the base class, so the real conversion still
    // runs. The pointer is dereferenced without a check, so it must be set before the upgrade
    // starts; the document maker in SetUp sets it.
    void upgradeInBackgroundWithInfo(const QVariantMap& info) override
    {
        *asked << info;
        TarvikDocument::upgradeInBackgroundWithInfo(info);
    }
    // Not owned. It points at the fixture's list, which collects every conversion request made by
    // documents this fixture opens.
    QList<QVariantMap>* asked = nullptr;
};

// Makes every document a recording one and counts main windows instead of building real ones. This
// lets each test check what the conversion was asked for and when the main window appears.
class DocumentUpgrade : public DocumentReadWrite {
protected:
    void SetUp() override
    {
        DocumentReadWrite::SetUp();
        // Each document made through the fixture is wired to the same list, so `asked` gathers
        // requests across all documents a test opens.
        makeDocument = [this] {
            auto document = std::make_shared<RecordingUpgradeDocument>();
            document->asked = &asked;
            return document;
        };
        // Counts each main-window creation and hands back a bare 400×300 window. The first test
        // expects the count to stay at 0 while the upgrade window is up and to reach 1 after the
        // conversion.
        TarvikDocument::setMainWindowControllerFactory([this](TarvikDocument&) {
            ++mainWindows;
            auto made = std::make_shared<platform::WindowController>();
            made->setWindow(std::make_unique<platform::Window>(QRectF(0, 0, 400, 300)));
            return made;
        });
        // The engine records what data it is served, so the tests can check that the data is only
        // handed over once converted.
        controller->setTarvikNetwork(&engine);
        // The three upgrade preferences are shared app-wide and a test overwrites them, so their
        // values are saved here in this key order.
        for (const char* key : {"recalculateActivitiesDuringUpgrade", "updateTrainingThresholds", "recalculateRegionDuringUpgrade"})
            saved << AppPreferences::sharedPreferences().valueForKey(QString::fromLatin1(key));
    }
    void TearDown() override
    {
        // The index walks `saved` in the same key order SetUp used, so this key list must match
        // that one exactly.
        int index = 0;
        for (const char* key : {"recalculateActivitiesDuringUpgrade", "updateTrainingThresholds", "recalculateRegionDuringUpgrade"})
            AppPreferences::sharedPreferences().setValueForKey(saved.at(index++), QString::fromLatin1(key));
        DocumentReadWrite::TearDown();
    }
    // Runs 30 turns of 0.1 s, three simulated seconds in all. Each turn first waits for the shared
    // queue, where the conversion runs, then drains the main queue so completions sent back from
    // it can run, then lets Qt deliver events.
    void settle()
    {
        for (int turn = 0; turn < 30; ++turn) {
            clock.advance(0.1);
            platform::sharedOperationQueue().waitUntilAllOperationsAreFinished();
            platform::MainQueue::drain();
            QCoreApplication::processEvents();
        }
    }
    static TarvikDocumentUpgradeWindowController* upgradeWindowOf(const TarvikDocument& document)
    {
        return document.upgradeWindowController();
    }

    // A manual clock fixed at a known date keeps the timing fixed; only settle() moves it on.
    platform::ScopedManualClock clock{platform::Date(800000000.0)};
    QList<QVariantMap> asked;
    int mainWindows = 0;
    FakeNetworkEngine engine;
    QVariantList saved;
};

TEST_F(DocumentUpgrade, AnOlderPackageShowsOnlyTheUpgradeWindowAndConvertsWithTheChosenOptions)
{
    // With all three options on, the conversion is expected to receive an options value of 7.
    for (const char* key : {"recalculateActivitiesDuringUpgrade", "updateTrainingThresholds", "recalculateRegionDuringUpgrade"})
        AppPreferences::sharedPreferences().setValueForKey(true, QString::fromLatin1(key));
    Opened opened = open(writePackage(QStringLiteral("Older.tarvik4"), 1), true);
    ASSERT_TRUE(opened.document);
    TarvikDocument& document = *opened.document;
    TarvikDocumentUpgradeWindowController* upgrade = upgradeWindowOf(document);
    ASSERT_NE(upgrade, nullptr);
    EXPECT_EQ(mainWindows, 0) << "no main window before the upgrade";
    // The upgrade window is the document's only window controller at this point.
    EXPECT_EQ(document.windowControllers().size(), 1u);
    EXPECT_FALSE(upgrade->regionCheckBox()->isHidden()) << "the region option is offered for the type just before";
    EXPECT_EQ(engine.servedData, nullptr) << "the phone-sync engine waits for the conversion";

    // The document commands stop at the upgrade window.
    for (const char* action : {"saveDocument:", "importDataFromFile:", "syncAll:", "toggleTarvikSummary:"}) {
        // A menu item that carries only an action selector; the upgrade window must refuse every
        // one of these document commands.
        platform::MenuItem item(QString(), QString::fromLatin1(action), QString());
        EXPECT_FALSE(upgrade->validateMenuItem(item)) << action;
    }

    // The conversion runs on the shared queue, so settle() is needed before any result is visible.
    upgrade->startUpgrade();
    settle();
    ASSERT_EQ(asked.size(), 1);
    // The from-version, 4, matches the package's .tarvik4 type.
    EXPECT_EQ(asked.first().value(kTarvikDocumentUpgradeInfoFromVersionKey).toInt(), 4);
    EXPECT_EQ(asked.first().value(kTarvikDocumentUpgradeInfoOptionsKey).toInt(), 7);
    EXPECT_EQ(mainWindows, 1);
    // Once converted, the upgrade window is replaced rather than joined: one main window and still
    // a single window controller.
    EXPECT_EQ(upgradeWindowOf(document), nullptr);
    EXPECT_EQ(document.windowControllers().size(), 1u);
    EXPECT_TRUE(document.fileURL().isEmpty()) << "the first save writes a new package";
    // Undo registration is expected to be back on after the conversion.
    EXPECT_TRUE(document.undoManager()->isUndoRegistrationEnabled());
    EXPECT_EQ(engine.servedData, document.tarvikData()) << "handed to the engine once converted";
}

TEST_F(DocumentUpgrade, CancellingClosesTheDocumentUnconvertedAndOlderTypesHideTheRegionOption)
{
    // A .tarvik3 package is two types back, so the region option is not offered for it.
    Opened opened = open(writePackage(QStringLiteral("Older.tarvik3"), 1), true);
    ASSERT_TRUE(opened.document);
    TarvikDocumentUpgradeWindowController* upgrade = upgradeWindowOf(*opened.document);
    ASSERT_NE(upgrade, nullptr);
    EXPECT_TRUE(upgrade->regionCheckBox()->isHidden());
    // Cancelling closes the document without any conversion request and without a main window.
    upgrade->closeDocument();
    settle();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(mainWindows, 0);
    EXPECT_TRUE(controller->documents().empty());
}

TEST_F(DocumentUpgrade, TheBarFollowsTheStepsAndAnEmptyTotalShowsAnEmptyBar)
{
    Opened opened = open(writePackage(QStringLiteral("Older.tarvik4"), 1), true);
    ASSERT_TRUE(opened.document);
    TarvikDocumentUpgradeWindowController* upgrade = upgradeWindowOf(*opened.document);
    ASSERT_NE(upgrade, nullptr);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The notifications are posted with the document's data pointer as their object; the test
    // relies on the upgrade window listening for that object.
    const void* data = opened.document->tarvikData().get();
    center.post(kTarvikDataUpgradeStepNotificationName, data,
                {{kTarvikDataUpgradeProgressStepKey, 2}, {kTarvikDataUpgradeProgressTotalStepsKey, 4}});
    // Drained so any progress update queued to the main queue has landed before the check.
    platform::MainQueue::drain();
    // The bar shows step divided by total: 2 / 4 = 0.5.
    EXPECT_DOUBLE_EQ(upgrade->progress(), 0.5);
    center.post(kTarvikDataUpgradeStepNotificationName, data,
                {{kTarvikDataUpgradeProgressStepKey, 2}, {kTarvikDataUpgradeProgressTotalStepsKey, 0}});
    platform::MainQueue::drain();
    // A total of 0 gives an empty bar, 0.0, instead of a division by zero.
    EXPECT_DOUBLE_EQ(upgrade->progress(), 0.0);
}

} // namespace
} // namespace tarvik::test
