// The document's publishing commands: the data sheet, and the generator sheet once the data
// sheet ends with Publish, over the main window's selection or collection.

#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentPublishingPreferences.h"

#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/OperationQueue.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

using namespace platform;

namespace {

// Opens the document with its main window over the test data, with the publishing URL pointing at
// a temporary folder so the generator writes its output there.
class DocumentPublishingTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        document->initWithType(kTarvikCurrentDocumentType, nullptr);
        document->setTarvikData(doc.data);
        doc.data->preferences()->publishingPreferences()->setURL(QUrl::fromLocalFile(output.path()));
        document->makeWindowControllers();
        main = dynamic_cast<TarvikWindowController*>(document->controller());
        ASSERT_NE(main, nullptr);
        main->window();
        settle();
    }
    void TearDown() override
    {
        settle();
        document->close();
        settle();
        // The data outlives the document here: it lets go of the document's undo manager.
        document->setTarvikData(nullptr);
        UiTest::TearDown();
    }
    // The generator's operation waits for main-thread turns: the main loop keeps turning.
    void settle()
    {
        // First come twenty turns of the manual clock. Then the loop keeps turning while a
        // generator sheet is up or the shared operation queue holds work, bounded by a 20-second
        // real-time deadline so a stuck generator fails the test instead of hanging it.
        for (int turn = 0; turn < 20; ++turn) {
            clock.advance(0.1);
            MainQueue::drain();
            QCoreApplication::processEvents();
        }
        const QDeadlineTimer deadline(20000);
        while ((document->publishingGeneratorSheetController() || sharedOperationQueue().operationCount() > 0) &&
               !deadline.hasExpired()) {
            clock.advance(0.1);
            MainQueue::drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    // Asks the document, not the window controller, whether the action is enabled.
    bool validates(const char* action) const
    {
        MenuItem item(QString(), QString::fromLatin1(action), QString());
        return document->validateMenuItem(item);
    }

    ScopedManualClock clock{Date(900000000.0)};
    tarvik::test::ViewsTestDocument doc;
    QTemporaryDir output;
    std::shared_ptr<TarvikDocument> document = std::make_shared<TarvikDocument>();
    TarvikWindowController* main = nullptr;
};

} // namespace

TEST_F(DocumentPublishingTest, PublishOpensTheGeneratorOverTheSelectionAndCancelNothing)
{
    // With nothing selected, the data sheet cannot be opened.
    main->setCurrentActivitySelection({});
    settle();
    EXPECT_FALSE(validates("showPublishingDataSheet:")) << "nothing selected";
    main->setCurrentActivitySelection({doc.activities[1], doc.activities[2]});
    settle();
    ASSERT_TRUE(validates("showPublishingDataSheet:"));

    document->showPublishingDataSheet();
    TarvikPublishingDataSheetController* sheet = document->publishingDataSheetController();
    ASSERT_NE(sheet, nullptr);
    // A second call while the sheet is up keeps the same controller.
    document->showPublishingDataSheet();
    EXPECT_EQ(document->publishingDataSheetController(), sheet) << "one data sheet at a time";
    // Cancel removes the data sheet without opening a generator.
    sheet->cancel(ActionArgument());
    settle();
    EXPECT_EQ(document->publishingDataSheetController(), nullptr);
    EXPECT_EQ(document->publishingGeneratorSheetController(), nullptr);

    // With publish-all off, the generator works on the selection, that is, the two selected
    // activities.
    doc.data->preferences()->publishingPreferences()->setPublishAll(false);
    document->showPublishingDataSheet();
    document->publishingDataSheetController()->publish(ActionArgument());
    // Draining lets the end of the data sheet hand over to the generator sheet.
    MainQueue::drain();
    TarvikPublishingGeneratorSheetController* generator = document->publishingGeneratorSheetController();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->activities().size(), 2) << "the selection, not the whole collection";
    // Settling runs the generator to its end, after which the document drops its controller.
    settle();
    EXPECT_EQ(document->publishingGeneratorSheetController(), nullptr) << "released once it ended";
}
