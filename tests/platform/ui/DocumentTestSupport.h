/*
 * Shared fixture for the document tests. TestDocument is a package document of named texts; its
 * switches steer reading, saving and windows, and its counters record what happened. FakePrompts
 * answers each question and panel at once from canned values and records them. DocumentTest
 * registers the package type with a factory that applies configure, installs the fake prompts and
 * writes Log.tpkg with a, b, c and meta. Tests open and save through openPackage and save, which
 * pump the main queue with waitUntil until the controller's completion has run.
 */
#pragma once

#include "UiTestSupport.h"
#include "support/TestFiles.h"

#include "platform/archive/PropertyList.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentPrompts.h"
#include "platform/ui/SavePanel.h"

#include <QWidget> // the panels keep their accessory views
#include "platform/ui/WindowController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <stdexcept>
#include <sys/stat.h>

namespace tarvik::test {

inline const QString TestPackageType = QStringLiteral("org.tarvik.test.package");

// A package of text files and one archive part ("meta", a property list naming the texts).
// Texts are read from the package only when asked for, like tracks.
class TestDocument : public platform::Document {
    PLATFORM_ACTION_TABLE
public:
    // Switches of a test.
    bool concurrentRead = true;
    bool asyncWrite = true;
    bool inPlace = false;
    bool drafts = false;
    bool refuseCancellableAutosave = false;
    bool throwOnRead = false;
    bool buildNothing = false;
    bool makesWindow = false;
    QSemaphore* longSaveGate = nullptr; // a long save: unblocks early, then waits for the gate
    platform::FileWrapperRef extraNode;  // written as "zz" after every other file

    // What happened.
    std::atomic<int> reads{0};
    // Set on each read, so tests can see which thread the controller read on.
    std::atomic<bool> readOffMainThread{false};
    // Set on each wrapper build; with asyncWrite false it ends up false.
    std::atomic<bool> builtOffMainThread{false};
    int windowControllersMade = 0;
    int refusals = 0;
    int commands = 0;

    QStringList names() const { return m_names; }
    // Edited texts come from m_texts; any other text is read on demand from the wrapper of the
    // last read or save. A missing file or no wrapper gives an empty string.
    QString text(const QString& name) const
    {
        if (m_texts.contains(name))
            return m_texts.value(name);
        const platform::FileWrapperRef node = m_root ? m_root->fileWrapperNamed(name) : nullptr;
        const auto contents = node ? node->regularFileContents() : std::nullopt;
        return contents ? QString::fromUtf8(*contents) : QString();
    }
    // A new name marks meta dirty so the names list is rewritten; each call marks the text dirty
    // and counts one change, which makes the document edited.
    void setText(const QString& name, const QString& value)
    {
        if (!m_names.contains(name)) {
            m_names.append(name);
            m_metaDirty = true;
        }
        m_texts.insert(name, value);
        m_dirty.insert(name);
        updateChangeCount(platform::DocumentChange::Done);
    }

    // Reads only meta up front and keeps the wrapper so text() can read the texts later. A package
    // without meta, or with a meta lacking "names", fails with a corrupt-file error and leaves
    // m_names and m_root as they were.
    bool readFromFileWrapper(const platform::FileWrapperRef& wrapper, const QString&, platform::Error* error) override
    {
        ++reads;
        readOffMainThread = !platform::MainQueue::isMainThread();
        // throwOnRead makes the read throw instead of returning an error.
        if (throwOnRead)
            throw std::runtime_error("unreadable");
        const platform::FileWrapperRef meta = wrapper->isDirectory() ? wrapper->fileWrapperNamed(QStringLiteral("meta")) : nullptr;
        const auto contents = meta ? meta->regularFileContents() : std::nullopt;
        const QVariantMap map = contents ? platform::PropertyList::read(*contents).toMap() : QVariantMap();
        if (!map.contains(QStringLiteral("names"))) {
            if (error)
                *error = platform::Error(platform::CocoaErrorDomain, platform::FileReadCorruptFileError);
            return false;
        }
        m_names = map.value(QStringLiteral("names")).toStringList();
        m_root = wrapper;
        return true;
    }

    // Updates the wrapper from the last read in place: only dirty texts are added, and meta only
    // when the names changed or it is missing, so untouched files keep their wrappers. Without a
    // read, it starts from an empty directory.
    platform::FileWrapperRef fileWrapperOfType(const QString&, platform::Error*) override
    {
        builtOffMainThread = !platform::MainQueue::isMainThread();
        if (longSaveGate) {
            // Hands the main thread back before blocking on the gate, so tests can run main-queue
            // work while the build waits.
            unblockUserInteraction();
            longSaveGate->acquire();
        }
        // Returns before the dirty set is cleared, so the edits stay pending for a later save.
        if (buildNothing)
            return nullptr;
        if (!m_root)
            m_root = platform::FileWrapper::directory();
        for (const QString& name : m_dirty)
            m_root->addRegularFile(m_texts.value(name).toUtf8(), name);
        if (m_metaDirty || !m_root->fileWrapperNamed(QStringLiteral("meta")))
            m_root->addRegularFile(platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("names"), m_names}}), QStringLiteral("meta"));
        if (extraNode) {
            extraNode->setPreferredFilename(QStringLiteral("zz"));
            m_root->addFileWrapper(extraNode);
        }
        // Cleared only after the wrapper holds the edits; later setText calls mark texts for the
        // next save.
        m_dirty.clear();
        m_metaDirty = false;
        return m_root;
    }

    bool canConcurrentlyReadDocumentsOfType(const QString&) const override { return concurrentRead; }
    bool canAsynchronouslyWriteToURL(const QUrl&, const QString&, platform::SaveOperation) const override { return asyncWrite; }
    bool autosavesInPlace() const override { return inPlace; }
    bool autosavesDrafts() const override { return drafts; }

    // With refuseCancellableAutosave, a save that is implicitly cancellable ends at once with the
    // user-cancelled error and counts a refusal; any other save goes to the base class.
    void saveToURL(const QUrl& url, const QString& type, platform::SaveOperation operation, SaveCompletion completion) override
    {
        if (refuseCancellableAutosave && autosavingIsImplicitlyCancellable()) {
            ++refusals;
            completion(platform::userCancelledError());
            return;
        }
        Document::saveToURL(url, type, operation, std::move(completion));
    }

    // Counts every call; only with makesWindow does it add a WindowController.
    void makeWindowControllers() override
    {
        ++windowControllersMade;
        if (makesWindow)
            addWindowController(std::make_shared<platform::WindowController>());
    }

    void testCommand() { ++commands; }

private:
    platform::FileWrapperRef m_root;
    QStringList m_names;
    QHash<QString, QString> m_texts;
    QSet<QString> m_dirty;
    bool m_metaDirty = false;
};

// Adds testCommand: on top of Document's actions, so the command can reach the document.
inline const platform::ActionTable& TestDocument::staticActionTable()
{
    static const platform::ActionTable table =
        platform::ActionTableBuilder<TestDocument>(&Document::staticActionTable()).action(QStringLiteral("testCommand:"), &TestDocument::testCommand).build();
    return table;
}

// Canned answers for the documents' questions and panels.
class FakePrompts : public platform::DocumentPrompts {
public:
    // The answer ask gives every time; Cancel unless a test sets another.
    Answer answer = Answer::Cancel;
    QUrl saveURL;             // empty cancels the save panel
    QList<QUrl> openURLs;
    std::vector<Question> questions;
    std::vector<platform::Error> presented;
    QStringList savePanelTypes;

    // Records the question and answers synchronously, before ask returns.
    void ask(Question question, platform::Document&, platform::Window*, std::function<void(Answer)> completion) override
    {
        questions.push_back(question);
        completion(answer);
    }
    // Records the panel's allowed types. An empty saveURL cancels; otherwise the URL is chosen,
    // and OK is reported only if the panel took it.
    void runSavePanel(platform::SavePanel& panel, platform::Window*, std::function<void(long)> completion) override
    {
        savePanelTypes = panel.allowedFileTypes();
        if (saveURL.isEmpty()) {
            panel.cancel();
            completion(platform::ModalResponseCancel);
            return;
        }
        panel.choose({saveURL});
        completion(panel.URL().isEmpty() ? platform::ModalResponseCancel : platform::ModalResponseOK);
    }
    // An empty openURLs list gives Cancel.
    void runOpenPanel(platform::OpenPanel& panel, std::function<void(long)> completion) override
    {
        panel.choose(openURLs);
        completion(panel.URLs().isEmpty() ? platform::ModalResponseCancel : platform::ModalResponseOK);
    }
    // Records the error; completion may be empty.
    void presentError(const platform::Error& error, const QString&, platform::Window*, std::function<void()> completion) override
    {
        presented.push_back(error);
        if (completion)
            completion();
    }
};

// Runs the main queue until `done` holds (at most five seconds).
inline bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    // Drains the main queue between checks and sleeps 1 ms so background work can go on; gives
    // false once more than 5000 ms have passed.
    while (!done()) {
        if (timer.elapsed() > 5000)
            return false;
        platform::MainQueue::drain();
        QThread::msleep(1);
    }
    return true;
}

// A controller of test documents, the fake prompts, and a fixture package "Log.tpkg" with the
// texts a, b and c.
class DocumentTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        controller = std::make_unique<platform::DocumentController>();
        // Drafts go into the temporary folder along with everything else.
        controller->setDraftsFolder(folder.filePath(QStringLiteral("Drafts")));
        platform::DocumentType type;
        type.identifier = TestPackageType;
        type.nameKey = QStringLiteral("Test Package");
        type.extensions = {QStringLiteral("tpkg")};
        type.mimeTypeName = QStringLiteral("application/x-tarvik-test");
        type.isPackage = true;
        // The factory applies configure, so a test sets switches by assigning configure before
        // opening.
        controller->registerDocumentType(type, [this] {
            auto document = std::make_shared<TestDocument>();
            if (configure)
                configure(*document);
            return document;
        });
        platform::DocumentPrompts::install(&prompts);
        package = makePackage(QStringLiteral("Log.tpkg"));
    }
    void TearDown() override
    {
        // Iterates over a copy because closing removes documents from the controller.
        for (const auto& document : std::vector(controller->documents()))
            document->close();
        // Runs close work queued on the main queue before the prompts and controller go away.
        platform::MainQueue::drain();
        platform::DocumentPrompts::install(nullptr);
        controller.reset();
        UiTest::TearDown();
    }

    // Writes meta listing a, b and c, and each text as "text " plus its name, e.g. b holds "text
    // b".
    QString makePackage(const QString& name)
    {
        const QString path = folder.filePath(name);
        const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        writeFile(path + QStringLiteral("/meta"), platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("names"), names}}));
        for (const QString& text : names)
            writeFile(path + QLatin1Char('/') + text, ("text " + text).toUtf8());
        return path;
    }

    // Opens synchronously through the controller (on the main thread).
    std::shared_ptr<TestDocument> openPackage(const QString& path)
    {
        std::shared_ptr<platform::Document> opened;
        // The error is ignored: a failed open leaves opened null, waitUntil gives up after five
        // seconds, and null is returned.
        controller->openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), false,
                                                  [&](platform::Document* document, bool, const platform::DocumentResult&) {
                                                      if (document)
                                                          opened = document->shared_from_this();
                                                  });
        waitUntil([&] { return opened != nullptr; });
        return std::dynamic_pointer_cast<TestDocument>(opened);
    }

    // Saves and waits for the completion; its error, if any.
    platform::DocumentResult save(platform::Document& document, const QUrl& url, platform::SaveOperation operation)
    {
        bool done = false;
        platform::DocumentResult outcome;
        // Saves under the document's own type; the result is empty on success.
        document.saveToURL(url, document.fileType(), operation, [&](const platform::DocumentResult& result) {
            outcome = result;
            done = true;
        });
        // A timeout fails the test here, and outcome is then still empty.
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return outcome;
    }

    // Temporary folder holding the package, copies and drafts.
    QTemporaryDir folder;
    std::unique_ptr<platform::DocumentController> controller;
    FakePrompts prompts;
    std::function<void(TestDocument&)> configure;
    QString package;
};

} // namespace tarvik::test
