#pragma once

// A document over the in-memory test data with its real main window, on a manual clock; the
// main loop is turned by settle().

#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikWindowController.h"

#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/UiTestSupport.h"

#include <QCoreApplication>

namespace tarvik::test {

class DocumentMainWindowTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        openDocument(initialData());
    }
    // The data the document opens with.
    virtual TarvikData::Ref initialData() { return doc.data; }
    void TearDown() override
    {
        settle();
        document->close();
        settle();
        // The data outlives the document here: it lets go of the document's undo manager.
        document->setTarvikData(nullptr);
        UiTest::TearDown();
    }
    void openDocument(const TarvikData::Ref& data)
    {
        document->initWithType(kTarvikCurrentDocumentType, nullptr);
        document->setTarvikData(data);
        document->makeWindowControllers();
        main = dynamic_cast<TarvikWindowController*>(document->controller());
        ASSERT_NE(main, nullptr);
        main->window();
        settle();
    }
    void settle()
    {
        for (int turn = 0; turn < 20; ++turn) {
            clock.advance(0.1);
            platform::MainQueue::drain();
            QCoreApplication::processEvents();
        }
    }
    bool mainWindowValidates(const QString& action) const
    {
        platform::MenuItem item(QString(), action, QString());
        return main->validateMenuItem(item);
    }

    platform::ScopedManualClock clock{platform::Date(900000000.0)};
    ViewsTestDocument doc;
    std::shared_ptr<TarvikDocument> document = std::make_shared<TarvikDocument>();
    TarvikWindowController* main = nullptr;
};

} // namespace tarvik::test
