/*
 * Test base that opens, saves and closes real document packages through a document controller
 * using the application's own types. SetUp registers the model and library classes and TarvikData
 * coding, then makes a CountingDocumentController. It registers the four types read from
 * DocumentTypes.json, each made by `makeDocument` when set, else a plain TarvikDocument, and
 * installs the fake prompts. open() and save() block in waitUntil until their completion callbacks
 * have run. The write helpers produce current packages and legacy keyed-archive files in a
 * temporary folder. TearDown resets the window factory, closes every open document, drains the
 * queue, removes the prompts and releases the controller, in that order.
 */
#pragma once

// A document controller with the application's own document types, the fake prompts and a
// folder for packages: the document tests open, save and close real packages through it.

#include "platform/ui/DocumentTestSupport.h"

#include "platform/archive/KeyedArchiver.h"
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentController.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/ModelRegistration.h"

#include <gtest/gtest.h>

namespace tarvik::test {

class CountingDocumentController : public TarvikDocumentController {
public:
    // Each URL change of a document appends the URL it moved from.
    void changedURLFrom(const QUrl& previous, platform::Document*) override { moves << previous; }
    QList<QUrl> moves;
};

class DocumentReadWrite : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Every class a package or archive can hold is registered before any document is read.
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        controller = std::make_unique<CountingDocumentController>();
        // Drafts go inside the temporary folder, so they are removed with it.
        controller->setDraftsFolder(folder.filePath(QStringLiteral("Drafts")));
        QString failure;
        const auto types = platform::documentTypesFromJSON(
            readFile(QStringLiteral(TARVIK_SOURCE_DIR "/resources/DocumentTypes.json")), &failure);
        // The JSON must yield exactly four types. If it does not, the parse failure is printed.
        ASSERT_EQ(types.size(), 4u) << failure.toStdString();
        for (const platform::DocumentType& type : types)
            controller->registerDocumentType(type, [this]() -> std::shared_ptr<platform::Document> {
                if (makeDocument)
                    return makeDocument();
                return std::make_shared<TarvikDocument>();
            });
        platform::DocumentPrompts::install(&prompts);
    }
    void TearDown() override
    {
        TarvikDocument::setMainWindowControllerFactory({});
        // The loop runs over a copy of the list, because closing a document changes the
        // controller's list.
        for (const auto& document : std::vector(controller->documents()))
            document->close();
        platform::MainQueue::drain();
        platform::DocumentPrompts::install(nullptr);
        controller.reset();
        UiTest::TearDown();
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // A package of the current type with `count` activities, written by the package writer.
    QString writePackage(const QString& name, int count)
    {
        TarvikData::Ref data = TarvikData::makeNew();
        for (int i = 0; i < count; ++i) {
            auto activity = std::make_shared<Activity>();
            // Activity i has distance 1000 × (i + 1) metres, so distances() of three activities
            // reads 1000, 2000, 3000.
            activity->setDistance(1000.0 * (i + 1));
            activity->setActivityTypeId(QStringLiteral("Running"));
            data->addActivity(activity);
        }
        // The package is written as the current type straight from the data, with no document
        // involved.
        const platform::FileWrapperRef root = data->documentFileWrapper(false, false);
        EXPECT_TRUE(root->writeToPath(path(name)));
        return path(name);
    }

    struct Opened {
        std::shared_ptr<TarvikDocument> document;
        platform::DocumentResult error;
    };
    // The open may complete later, so this waits for the callback. The document is cast to
    // TarvikDocument and stays null if the open fails or yields another class.
    Opened open(const QString& file, bool display = false)
    {
        Opened result;
        bool done = false;
        controller->openDocumentWithContentsOfURL(QUrl::fromLocalFile(file), display,
                                                  [&](platform::Document* document, bool, const platform::DocumentResult& error) {
                                                      if (document)
                                                          result.document = std::dynamic_pointer_cast<TarvikDocument>(
                                                              document->shared_from_this());
                                                      // The error is stored whatever it is, so a caller
                                                      // reads success as an empty `error`.
                                                      result.error = error;
                                                      done = true;
                                                  });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return result;
    }

    platform::DocumentResult save(TarvikDocument& document, const QUrl& url, platform::SaveOperation operation)
    {
        bool done = false;
        platform::DocumentResult outcome;
        // Every save writes the current document type, whatever the document was opened as.
        document.saveToURL(url, kTarvikCurrentDocumentType, operation, [&](const platform::DocumentResult& result) {
            outcome = result;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return outcome;
    }

    static QList<double> distances(const TarvikData& data)
    {
        QList<double> list;
        for (const auto& activity : data.activities())
            list << activity->distance().value_or(-1);
        return list;
    }

    // A legacy single file: `root` under `rootKey`, and the preferences unless left out.
    QString writeLegacy(const QString& name, const QString& rootKey, bool withPreferences, bool foreignRoot = false)
    {
        platform::KeyedArchiver archiver;
        if (foreignRoot) {
            // A class the model does not read, where the data root belongs.
            archiver.encodeObject(platform::CodedValue(std::make_shared<TarvikDocumentPreferences>()), rootKey);
        } else {
            TarvikData::Ref data = TarvikData::makeNew();
            auto activity = std::make_shared<Activity>();
            activity->setDistance(4200.0);
            data->addActivity(activity);
            archiver.encodeObject(platform::CodedValue(data), rootKey);
        }
        if (withPreferences)
            archiver.encodeObject(platform::CodedValue(std::make_shared<TarvikDocumentPreferences>()),
                                  QStringLiteral("documentPreferences"));
        // Encoding must be finished before encodedData holds the whole archive.
        archiver.finishEncoding();
        writeFile(path(name), archiver.encodedData());
        return path(name);
    }

    QTemporaryDir folder;
    // When set, this builds every document the controller makes, in place of a plain
    // TarvikDocument.
    std::function<std::shared_ptr<TarvikDocument>()> makeDocument;
    std::unique_ptr<CountingDocumentController> controller;
    // Installed as the document prompts for the whole test, it records what is presented and asked
    // and gives the set answer.
    FakePrompts prompts;
};

} // namespace tarvik::test
