// The document's save sequence, its refusal of autosaves while it is busy, and closing, on
// real packages with the real data, package writer and background processor; only the
// phone-sync engine and the sync manager's import state are doubles.

#include "tests/src/app/DocumentFixture.h"

#include "src/app/TarvikSyncManager.h"
#include "src/app/TarvikWindowController.h"
#include "support/TestData.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/WindowController.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHold.h"
#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/data/TarvikDataDateGroupsUpdateHelper.h"
#include "src/network/TarvikNetworkEngine.h"
#include "src/windows/base/TarvikDocumentServices.h"
#include "support/LogCapture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSemaphore>
#include <atomic>
#include <mutex>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

namespace tarvik::test {
namespace {

// Network engine double. isConnected counts its calls and returns connected; the other methods do
// nothing or return null, 0 or the empty peerInfo.
class ConnectedEngine : public TarvikNetworkEngine {
public:
    bool connected = false;
    // mutable because isConnected is const and still has to count.
    mutable int asked = 0;
    bool isStarted() const override { return true; }
    void startup() override {}
    void shutdown() override {}
    bool isConnected() const override
    {
        ++asked;
        return connected;
    }
    void closeConnection() override {}
    TarvikData::Ref data() const override { return nullptr; }
    void setData(const TarvikData::Ref&) override {}
    TarvikNetworkDelegate* delegate() const override { return nullptr; }
    void setDelegate(TarvikNetworkDelegate*) override {}
    void acceptPairingRequestAndGeneratePasscode(bool) override {}
    void denyPairingRequest() override {}
    const platform::CodedValue& currentPeerInfo() const override { return peerInfo; }
    qint64 numberOfActivitiesAdded() const override { return 0; }
    platform::CodedValue peerInfo;
};

// The main window as the save sees it: the owner of a sync manager that may be importing.
class ImportingWindowController : public platform::WindowController, public TarvikImportActivitySource, public TarvikImportActivity {
public:
    bool importing = false;
    mutable int asked = 0;
    // The controller is its own import activity, so a save that asks this source for its import
    // activity reaches isCurrentlyImporting here; the const_cast is needed because the getter is
    // const.
    TarvikImportActivity* importActivity() const override { return const_cast<ImportingWindowController*>(this); }
    // Counts every call, so the test can check whether the import question was reached at all.
    bool isCurrentlyImporting() const override
    {
        ++asked;
        return importing;
    }
};

// Keeps the document's real background processor busy: its queue waits behind a gate while a
// task is current.
class BusyProcessor {
public:
    // The blocking block goes onto the processor's queue ahead of the type 1 task for all
    // activities, so the processor holds work it cannot finish until open is called.
    explicit BusyProcessor(TarvikData& data) : m_data(data)
    {
        data.backgroundProcessor().queue().addOperationWithBlock([gate = m_gate] { gate->acquire(); });
        data.backgroundProcessor().addTask(TarvikBackgroundTask::backgroundTaskWithType(1, data.activities(), {}));
    }
    // Releasing on destruction lets the queue move on at the end of the scope, even when an ASSERT
    // leaves the test early.
    ~BusyProcessor() { release(); }
    // Lets the task run (any thread).
    void open()
    {
        // exchange lets only the first call release the semaphore's single permit, so later calls
        // from any thread do nothing.
        if (!m_released.exchange(true))
            m_gate->release();
    }
    void release()
    {
        open();
        // Fails the test through EXPECT if the processor is still busy when waitUntil gives up.
        EXPECT_TRUE(waitUntil([this] { return !m_data.backgroundProcessor().isBusy(); }));
    }

private:
    TarvikData& m_data;
    // Shared so the block on the processor's queue keeps the semaphore alive even when this object
    // is gone first.
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
    std::atomic<bool> m_released{false};
};

// Inode and modification time in nanoseconds. A file replaced by another (new inode) or rewritten
// in place (new time) no longer compares equal.
struct FileState {
    quint64 inode = 0;
    qint64 modified = 0;
    bool operator==(const FileState&) const = default;
};

// Every regular file of the package by its path inside it.
QMap<QString, FileState> filesOf(const QString& package)
{
    QMap<QString, FileState> files;
    // Hidden entries count too, so a leftover temporary with a leading dot would show up;
    // subfolders are walked.
    QDirIterator it(package, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info;
        // Files that fail stat are left out. The key drops the package path and its slash:
        // "/t/Log.tarvik5/core" gives "core". A time of 12 s and 5 ns becomes 12000000005.
        if (::stat(QFile::encodeName(path).constData(), &info) == 0)
            files.insert(path.mid(package.size() + 1),
                         {quint64(info.st_ino), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec});
    }
    return files;
}

// Adds the network double as the shared engine and turns autosave on for every saving test.
// TearDown undoes both, in reverse order, before the fixture's own teardown.
class DocumentSaving : public DocumentReadWrite {
protected:
    void SetUp() override
    {
        DocumentReadWrite::SetUp();
        TarvikNetworkEngine::setSharedNetwork(&engine);
        AppPreferences::sharedPreferences().setAutosaveDocumentsAndDrafts(true);
    }
    void TearDown() override
    {
        AppPreferences::sharedPreferences().setAutosaveDocumentsAndDrafts(false);
        TarvikNetworkEngine::setSharedNetwork(nullptr);
        DocumentReadWrite::TearDown();
    }

    std::shared_ptr<TarvikDocument> openPackage(int activities, const QString& name = QStringLiteral("Log.tarvik5"))
    {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; callers get null if the open failed.
        Opened opened = open(writePackage(name, activities));
        EXPECT_TRUE(opened.document);
        return opened.document;
    }
    static void edit(TarvikDocument& document, int activities, double distance = 777.0)
    {
        // Activity i gets distance + i, so edit(document, 2, 777) sets 777 and 778; with 0
        // activities nothing changes, but the change is still counted.
        for (int i = 0; i < activities; ++i)
            document.tarvikData()->activities().at(i)->setDistance(distance + i);
        document.updateChangeCount(platform::DocumentChange::Done);
        platform::MainQueue::drain(); // the undo group of the edit closes
        QCoreApplication::processEvents();
    }
    // Waits until the completion runs and returns its result; an empty result means the autosave
    // went through.
    platform::DocumentResult autosave(TarvikDocument& document, bool cancellable)
    {
        bool done = false;
        platform::DocumentResult outcome;
        document.autosaveWithImplicitCancellability(cancellable, [&](const platform::DocumentResult& result) {
            outcome = result;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return outcome;
    }
    // What the package holds, read by the package reader (the document may still be open).
    static QList<double> storedDistances(const QString& package)
    {
        platform::Error error;
        // Reads the package by itself, with no document involved, so it shows what is on disk.
        const TarvikData::Ref data = TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(package, &error),
                                                                           QUrl::fromLocalFile(package), false, true, &error);
        EXPECT_TRUE(data) << error.localizedDescription().toStdString();
        // Returns an empty list when the read failed, after the EXPECT above has reported the
        // error.
        return data ? distances(*data) : QList<double>();
    }

    ConnectedEngine engine;
    // Captures the log lines that the tests look for, such as the cancel and preferences messages.
    LogCapture log;
};

// For each of three busy causes, a cancellable autosave must be refused. The refusal has domain
// CocoaErrorDomain, code 3072 and no user info, and logs "Canceling autosave" once. It leaves the
// document edited, the files as they were and no prompt shown. A non-cancellable autosave and an
// explicit save still go through.
TEST_F(DocumentSaving, ACancellableAutosaveGivesWayToWorkInProgressWhileAnExplicitSaveProceeds)
{
    enum class Busy { PhoneConnected, Importing, ProcessorWorking };
    for (const Busy busy : {Busy::PhoneConnected, Busy::Importing, Busy::ProcessorWorking}) {
        SCOPED_TRACE(int(busy));
        const QString file = path(QStringLiteral("Busy%1.tarvik5").arg(int(busy)));
        // The package is written under the same name that file ends in, so filesOf(file) sees it.
        std::shared_ptr<TarvikDocument> document = open(writePackage(QFileInfo(file).fileName(), 3)).document;
        ASSERT_TRUE(document);
        auto window = std::make_shared<ImportingWindowController>();
        document->addWindowController(window);
        engine.connected = busy == Busy::PhoneConnected;
        engine.asked = 0;
        window->importing = busy == Busy::Importing;
        // Made only for the processor cause; reset below releases its gate before the close.
        std::optional<BusyProcessor> processor;
        if (busy == Busy::ProcessorWorking)
            processor.emplace(*document->tarvikData());
        edit(*document, 1);
        const auto before = filesOf(file);
        // Cleared so the count below sees only this autosave's log lines.
        log.lines.clear();

        const platform::DocumentResult refused = autosave(*document, true);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->domain(), platform::CocoaErrorDomain);
        EXPECT_EQ(refused->code(), 3072);
        EXPECT_TRUE(refused->userInfo().isEmpty());
        EXPECT_EQ(log.lines.count(QStringLiteral("Canceling autosave")), 1);
        EXPECT_TRUE(document->isDocumentEdited());
        EXPECT_EQ(filesOf(file), before);
        EXPECT_TRUE(prompts.presented.empty());
        // Asked in order, and no further than needed.
        EXPECT_EQ(engine.asked, 1);
        // A connected phone already ends the check, so the window is never asked; for the other
        // two causes it is asked once.
        EXPECT_EQ(window->asked, busy == Busy::PhoneConnected ? 0 : 1);

        // The same moment, a save the user asked for (the close check's autosave is one) is kept.
        EXPECT_FALSE(autosave(*document, false));
        // The non-cancellable autosave wrote the edit, so the document is no longer edited.
        EXPECT_FALSE(document->isDocumentEdited());
        edit(*document, 1, 555.0);
        EXPECT_FALSE(save(*document, document->fileURL(), platform::SaveOperation::Save));
        processor.reset();
        engine.connected = false;
        document->close();
        // 555 comes from the second edit of activity 0; the other two keep 2000 and 3000.
        EXPECT_EQ(storedDistances(file), (QList<double>{555, 2000, 3000}));
    }
}

// With no phone connected, no import running and an idle processor, a cancellable autosave writes,
// logs no cancel and leaves the document clean.
TEST_F(DocumentSaving, AnIdleDocumentAutosavesWhenThePlatformMayCancel)
{
    std::shared_ptr<TarvikDocument> document = openPackage(2);
    // The window's importing is false, so the import question answers no.
    document->addWindowController(std::make_shared<ImportingWindowController>());
    edit(*document, 1);
    EXPECT_FALSE(autosave(*document, true));
    EXPECT_FALSE(log.lines.contains(QStringLiteral("Canceling autosave")));
    EXPECT_FALSE(document->isDocumentEdited());
}

// The notices of a long save, in the order they reach the main thread, beside the data's
// saving progress on the writing thread.
struct SaveNotices {
    // The start and finish notices are filtered by the document's platform::Document address, and
    // saving progress by the data's address.
    explicit SaveNotices(TarvikDocument& document)
    {
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        const void* object = static_cast<const platform::Document*>(&document);
        starting = center.observe(kTarvikDocumentStartingTimeIntensiveSaveOperationNotificationName, object,
                                  [this](const platform::Notification&) { note(QStringLiteral("starting")); });
        finished = center.observe(kTarvikDocumentFinishedTimeIntensiveSaveOperationNotificationName, object,
                                  [this](const platform::Notification&) { note(QStringLiteral("finished")); });
        progress = center.observe(kTarvikDataActivityDocumentSavingProgressNotificationName, document.tarvikData().get(),
                                  [this](const platform::Notification&) { note(QStringLiteral("progress")); });
    }
    // Progress is left out of the main-thread check, since the data reports it from the writing
    // thread. A notice equal to the last entry is dropped, so a run of progress notices shows as
    // one entry.
    void note(const QString& what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (what != QStringLiteral("progress") && !platform::MainQueue::isMainThread())
            offMainThread = true;
        if (events.isEmpty() || events.back() != what)
            events << what;
    }
    QStringList seen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

    std::mutex mutex;
    QStringList events;
    bool offMainThread = false;
    platform::NotificationObservation starting, finished, progress;
};

// A first Save As of a new document, and saves of more than twenty changed activities, are long
// saves. They post "starting" and "finished" on a later main-queue turn. Saves of 20 or fewer
// changed activities post neither.
TEST_F(DocumentSaving, TheFirstSaveAndSavesOfMoreThanTwentyChangedActivitiesAreAnnouncedOnTheMainQueue)
{
    // A new document: no package yet.
    auto untitled = std::make_shared<TarvikDocument>();
    {
        platform::Error error;
        // initWithType prepares the new document for the current type, and three empty activities
        // are added to its data.
        ASSERT_TRUE(untitled->initWithType(kTarvikCurrentDocumentType, &error));
        for (int i = 0; i < 3; ++i)
            untitled->tarvikData()->addActivity(std::make_shared<Activity>());
    }
    {
        SaveNotices notices(*untitled);
        bool done = false;
        // saveToURL returns before the save is done; the completion expects no error and sets
        // done.
        untitled->saveToURL(QUrl::fromLocalFile(path(QStringLiteral("New.tarvik5"))), kTarvikCurrentDocumentType,
                                     platform::SaveOperation::SaveAs, [&](const platform::DocumentResult& result) {
                                         EXPECT_FALSE(result);
                                         done = true;
                                     });
        // Right after the call the long save already counts as in progress.
        EXPECT_TRUE(untitled->longSaveOperationInProgress());
        // Posted for a later turn of the main loop, never from inside the save call.
        EXPECT_FALSE(notices.seen().contains(QStringLiteral("starting")));
        // Waits for both the completion and the finish notice, since either may come first.
        ASSERT_TRUE(waitUntil([&] { return done && notices.seen().contains(QStringLiteral("finished")); }));
        const QStringList seen = notices.seen();
        // The package is built while the main thread goes on: its progress may come first.
        EXPECT_LT(seen.indexOf(QStringLiteral("starting")), seen.indexOf(QStringLiteral("finished"))) << seen.join(u' ').toStdString();
        EXPECT_EQ(seen.back(), QStringLiteral("finished")) << seen.join(u' ').toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("progress")));
        EXPECT_FALSE(notices.offMainThread);
        // Exactly one timing line, with milliseconds to three decimals.
        EXPECT_TRUE(log.lines.filter(QRegularExpression(QStringLiteral("^Done saving document in \\d+\\.\\d{3}ms$"))).size() == 1);
    }

    // An existing package: more than twenty changed activities make a long save.
    std::shared_ptr<TarvikDocument> document = openPackage(25);
    // 20 changed activities is not a long save, 21 is, and 0 changed is none.
    for (const int changed : {20, 21, 0}) {
        SCOPED_TRACE(changed);
        // The distances become 100 × changed + i, for example 2100, 2101 and so on for 21.
        edit(*document, changed, 100.0 * changed);
        SaveNotices notices(*document);
        EXPECT_FALSE(save(*document, document->fileURL(), platform::SaveOperation::Save));
        // The notices are posted for a later turn, so the queue is drained before reading them.
        platform::MainQueue::drain();
        EXPECT_EQ(document->longSaveOperationInProgress(), changed > 20);
        const QStringList seen = notices.seen();
        EXPECT_EQ(seen.contains(QStringLiteral("starting")), changed > 20);
        EXPECT_EQ(seen.contains(QStringLiteral("finished")), changed > 20);
    }
}

// The document is marked as the older type while its URL still names a .tarvik5 package. Save then
// runs a Save As through the save panel, which offers only tarvik5. The document ends at the new
// URL with the current type. The old URL is recorded as a move, and preSaveAsURL is left empty.
TEST_F(DocumentSaving, SaveOfAnOlderTypeThatKeptItsURLRunsSaveAs)
{
    std::shared_ptr<TarvikDocument> document = openPackage(2, QStringLiteral("Old.tarvik5"));
    const QUrl old = document->fileURL();
    document->setFileType(kTarvik4DocumentType);
    edit(*document, 1);
    const QString target = path(QStringLiteral("Upgraded.tarvik5"));
    // The fake prompts answer the save panel with this URL.
    prompts.saveURL = QUrl::fromLocalFile(target);
    ASSERT_TRUE(document->performAction(QStringLiteral("saveDocument:"), nullptr));
    ASSERT_TRUE(waitUntil([&] { return !document->isDocumentEdited(); }));
    EXPECT_EQ(prompts.savePanelTypes, QStringList{QStringLiteral("tarvik5")});
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(target));
    EXPECT_EQ(document->fileType(), kTarvikCurrentDocumentType);
    EXPECT_EQ(controller->moves, QList<QUrl>{old});
    EXPECT_TRUE(document->preSaveAsURL().isEmpty());
}

// Closing a clean current package gives preferences a new inode or time; every other file stays
// exactly as it was. One "Saving preferences" line names the preferences URL. A second close
// writes nothing, and the package still reads back three activities.
TEST_F(DocumentSaving, ClosingACleanCurrentPackageRewritesOnlyItsPreferences)
{
    std::shared_ptr<TarvikDocument> document = openPackage(3);
    const QString package = document->fileURL().toLocalFile();
    const auto before = filesOf(package);
    log.lines.clear();
    document->close();
    auto after = filesOf(package);
    // take removes preferences from the after map, so the comparison below covers only the other
    // files.
    EXPECT_NE(after.take(QStringLiteral("preferences")), before.value(QStringLiteral("preferences")));
    auto others = before;
    others.remove(QStringLiteral("preferences"));
    EXPECT_EQ(after, others); // same files, same inodes and times, no temporary left
    EXPECT_EQ(log.lines.filter(QStringLiteral("Saving preferences to package at URL")),
              QStringList{QStringLiteral("Saving preferences to package at URL ") +
                          QUrl::fromLocalFile(package + QStringLiteral("/preferences")).toString()});
    EXPECT_TRUE(document->canSkipSavingPreferencesOnClose());

    // A second close writes nothing.
    const auto once = filesOf(package);
    document->close();
    EXPECT_EQ(filesOf(package), once);
    EXPECT_EQ(log.lines.filter(QStringLiteral("Saving preferences")).size(), 1);
    EXPECT_TRUE(storedDistances(package).size() == 3);
}

// Closing writes nothing, and logs no preferences save, for a document with no URL, for one marked
// as the older type, and for one whose data has dropped its file wrappers.
TEST_F(DocumentSaving, ClosingWritesNothingForAnUntitledOlderOrWrapperlessDocument)
{
    enum class Kind { Untitled, OlderType, NoWrapper };
    for (const Kind kind : {Kind::Untitled, Kind::OlderType, Kind::NoWrapper}) {
        SCOPED_TRACE(int(kind));
        std::shared_ptr<TarvikDocument> document = openPackage(2, QStringLiteral("K%1.tarvik5").arg(int(kind)));
        const QString package = document->fileURL().toLocalFile();
        if (kind == Kind::Untitled)
            document->setFileURL(QUrl());
        if (kind == Kind::OlderType)
            document->setFileType(kTarvik4DocumentType);
        if (kind == Kind::NoWrapper)
            document->tarvikData()->invalidateFileWrappers();
        const auto before = filesOf(package);
        log.lines.clear();
        document->close();
        EXPECT_EQ(filesOf(package), before);
        EXPECT_TRUE(log.lines.filter(QStringLiteral("Saving preferences")).isEmpty());
    }
}

// Answers on a later turn, as a sheet does once the close check has returned.
class AnswerLaterPrompts : public FakePrompts {
public:
    // Records the question and posts the completion to the main queue, so the answer arrives after
    // canCloseDocumentWithDelegate has returned.
    void ask(Question question, platform::Document&, platform::Window*, std::function<void(Answer)> completion) override
    {
        questions.push_back(question);
        // The answer is captured at ask time, so a later change to answer does not reach this
        // completion.
        platform::MainQueue::async([completion, choice = answer] { completion(choice); });
    }
};

// An edited document is closed through its close check with Don't Save, answered at once or on a
// later turn. Neither way may change any file of the package.
TEST_F(DocumentSaving, AnEditedDocumentClosedFromItsCloseCheckWritesNothing)
{
    AppPreferences::sharedPreferences().setAutosaveDocumentsAndDrafts(false); // the question is asked
    for (const bool answerLater : {false, true}) {
        SCOPED_TRACE(answerLater);
        std::shared_ptr<TarvikDocument> document = openPackage(2, QStringLiteral("E%1.tarvik5").arg(answerLater));
        const QString package = document->fileURL().toLocalFile();
        edit(*document, 1);
        const auto before = filesOf(package);
        // The fixture's prompts answer Discard during the call itself.
        prompts.answer = platform::DocumentPrompts::Answer::Discard;
        bool closed = false;
        // The delegate closes the document only when the check allows it, and records that it did.
        const auto closeWhenAllowed = [&closed](platform::Document& asked, bool shouldClose, void*) {
            if (shouldClose) {
                asked.close();
                closed = true;
            }
        };
        AnswerLaterPrompts later;
        later.answer = platform::DocumentPrompts::Answer::Discard;
        if (answerLater) // "Don't Save" chosen on a sheet after the check has returned
            platform::DocumentPrompts::install(&later);
        document->canCloseDocumentWithDelegate(closeWhenAllowed, nullptr);
        // An answer given at once closes within the call; a later answer closes only after the
        // main queue runs.
        EXPECT_EQ(closed, !answerLater);
        EXPECT_FALSE(document->canSkipSavingPreferencesOnClose());
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        // Restores the fixture's prompts, so the next iteration and later code do not use later
        // after it is destroyed.
        platform::DocumentPrompts::install(&prompts);
        // The discarded edit and the close wrote nothing, not even the preferences.
        EXPECT_EQ(filesOf(package), before);
    }
}

// While the background processor is busy, the document cannot close. The three save actions are
// disabled and other actions are not. The close check answers false at once, asks nothing, and
// keeps the window and the files. Once the processor is released, all of it is allowed again.
TEST_F(DocumentSaving, ABusyBackgroundProcessorKeepsTheDocumentOpenAndDisablesTheSaveItems)
{
    std::shared_ptr<TarvikDocument> document = openPackage(3);
    document->makeWindowControllers();
    const QString package = document->fileURL().toLocalFile();
    edit(*document, 1);
    const auto before = filesOf(package);
    // An action that does not save, used to show that only the save items are disabled.
    auto save = platform::MenuItem::make(QStringLiteral("Save"), QStringLiteral("saveDocument:"));
    auto other = platform::MenuItem::make(QStringLiteral("Other"), QStringLiteral("showTrainingSummary:"));
    EXPECT_TRUE(document->validateMenuItem(*save));
    {
        // Scoped so the destructor lets the task finish before the checks after the block.
        BusyProcessor processor(*document->tarvikData());
        EXPECT_FALSE(document->documentCanClose());
        for (const QString& action : {QStringLiteral("saveDocument:"), QStringLiteral("saveDocumentAs:"), QStringLiteral("saveDocumentTo:")})
            EXPECT_FALSE(document->validateMenuItem(*platform::MenuItem::make(QString(), action))) << action.toStdString();
        EXPECT_TRUE(document->validateMenuItem(*other));

        std::optional<bool> answer;
        // The delegate is called within the check, with false.
        document->canCloseDocumentWithDelegate([&](platform::Document&, bool shouldClose, void*) { answer = shouldClose; }, nullptr);
        EXPECT_EQ(answer, false);
        EXPECT_TRUE(prompts.questions.empty());
        EXPECT_FALSE(document->isClosed());
        EXPECT_EQ(document->windowControllers().size(), 1u);
        EXPECT_EQ(filesOf(package), before);
    }
    EXPECT_TRUE(document->documentCanClose());
    EXPECT_TRUE(document->validateMenuItem(*save));
}

// A sync run's merge arrives from its import thread while a long save builds the package:
// it waits for the wrappers, and the package holds the state from before it.
TEST_F(DocumentSaving, AMergeDuringALongSaveWaitsForThePackageTree)
{
    // 22 of 25 activities changed, more than twenty, so the save is a long one.
    std::shared_ptr<TarvikDocument> document = openPackage(25);
    const QString package = document->fileURL().toLocalFile();
    edit(*document, 22, 10.0); // a long save: the main thread goes on while the tree is built
    // The distances as saved, which the package must hold after the first save.
    const QList<double> saved = distances(*document->tarvikData());

    std::atomic<bool> merged{false};
    std::atomic<bool> mergedDuringBuild{false};
    std::atomic<bool> started{false};
    std::thread importThread;
    // Sets every distance to 5 and adds one more 5 m activity, so a later save stores 26 values of
    // 5.
    auto merge = [&] {
        for (const auto& activity : document->tarvikData()->activities())
            activity->setDistance(5.0);
        auto added = std::make_shared<Activity>();
        added->setDistance(5.0);
        document->tarvikData()->addActivity(added);
        document->updateChangeCount(platform::DocumentChange::Done);
        merged = true;
    };
    platform::NotificationObservation progress = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDataActivityDocumentSavingProgressNotificationName, document->tarvikData().get(), [&](const platform::Notification&) {
            if (merged)
                mergedDuringBuild = true;
            // exchange makes sure only the first progress notice starts the import thread.
            if (!started.exchange(true)) {
                importThread = std::thread([&] { document->performDataChangeAndWait(merge); });
                // The main thread runs meanwhile: without the hold the merge would land now.
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
        });
    EXPECT_FALSE(save(*document, document->fileURL(), platform::SaveOperation::Save));
    ASSERT_TRUE(started);
    // Joined before the checks, and before the std::thread is destroyed, which would otherwise
    // terminate the process.
    importThread.join();
    EXPECT_TRUE(merged);
    EXPECT_FALSE(mergedDuringBuild);
    EXPECT_TRUE(document->isDocumentEdited()); // the merge came after what was saved

    // Before the merge on disk; after it once saved again.
    EXPECT_EQ(storedDistances(package), saved);
    // Ends the observation before the second save, so its progress notices no longer run the
    // test's callback.
    progress = {};
    EXPECT_FALSE(save(*document, document->fileURL(), platform::SaveOperation::Save));
    // 26 values: the 25 opened activities and the one the merge added.
    EXPECT_EQ(storedDistances(package), QList<double>(26, 5.0));
}

// The main window's sync manager is what a save asks, and its merges go through the
// document's hold.
TEST_F(DocumentSaving, TheMainWindowsSyncRunRefusesAutosaveAndMergesOnlyOnceTheHoldEnds)
{
    TARVIK_REQUIRE_SAMPLES();
    std::shared_ptr<TarvikDocument> document = openPackage(3);
    document->makeWindowControllers();
    auto* window = dynamic_cast<TarvikWindowController*>(document->windowControllers().front().get());
    ASSERT_TRUE(window && window->window());
    ASSERT_TRUE(window->syncManager());
    TarvikSyncManager& sync = *window->syncManager();
    // The document finds both its import activity and its sync manager in the main window's sync
    // manager.
    EXPECT_EQ(document->importActivity(), &sync);
    EXPECT_EQ(document->syncManager(), &sync);
    // Keeps the sync manager from showing its own UI during the import.
    sync.setSuppressUI(true);
    edit(*document, 1);

    // The hold starts before the import, so the import's merge cannot land until it ends.
    platform::DataHold::begin(document->dataHoldOwner());
    sync.importFromURLs({QUrl::fromLocalFile(tarvik::test::samplePath(QStringLiteral("fit/garmin-fenix-5-run.fit")))}, std::nullopt);
    ASSERT_TRUE(sync.isCurrentlyImporting());
    // An import is running, so the cancellable autosave is refused with the same code as the busy
    // cases above.
    const platform::DocumentResult refused = autosave(*document, true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), 3072);
    // The import has read its file long before this; its merge waits for the hold.
    QElapsedTimer turning;
    turning.start();
    // About 400 ms of real time pass while the main loop turns, yet the data still holds 3
    // activities.
    waitUntil([&] { return turning.elapsed() > 400; });
    EXPECT_EQ(document->tarvikData()->activities().size(), 3u);
    EXPECT_TRUE(sync.isCurrentlyImporting());

    // Ending the hold lets the merge in; the import then finishes with 4 activities, and a
    // cancellable autosave goes through.
    platform::DataHold::end(document->dataHoldOwner());
    ASSERT_TRUE(waitUntil([&] { return !sync.isCurrentlyImporting(); }));
    EXPECT_EQ(document->tarvikData()->activities().size(), 4u);
    EXPECT_FALSE(autosave(*document, true));
}

// The background processor finishes its task while a long save builds the package: its
// results and its completion reach the data once the tree exists.
TEST_F(DocumentSaving, BackgroundWorkDuringALongSaveWaitsForThePackageTree)
{
    // The processor is blocked before a long save. Each progress notice of the build lets it go
    // on. The task's completion must be seen, but never before a later progress notice of the same
    // build.
    std::shared_ptr<TarvikDocument> document = openPackage(25);
    TarvikData& data = *document->tarvikData();
    // Data and document share one hold owner, so a hold begun for the document also covers the
    // data's own work.
    EXPECT_EQ(data.dataHoldOwner(), document->dataHoldOwner());
    edit(*document, 22, 10.0);
    BusyProcessor processor(data);
    std::atomic<bool> completed{false};
    std::atomic<bool> completedDuringBuild{false};
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    platform::NotificationObservation completion = center.observe(
        kTarvikBackgroundProcessorTaskCompletedNotificationName, &data.backgroundProcessor(),
        [&](const platform::Notification&) { completed = true; });
    // Every notice opens the gate, though only the first call counts. The 20 ms sleep gives the
    // task time to finish while the build is still going.
    platform::NotificationObservation progress = center.observe(
        kTarvikDataActivityDocumentSavingProgressNotificationName, &data, [&](const platform::Notification&) {
            if (completed)
                completedDuringBuild = true;
            processor.open();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
    EXPECT_FALSE(save(*document, document->fileURL(), platform::SaveOperation::Save));
    // Waits until the processor is idle, so the completion is in before the checks.
    processor.release();
    EXPECT_TRUE(completed);
    EXPECT_FALSE(completedDuringBuild);
}

// On a manual clock, a date groups refresh that falls due during a hold does not fire. Ending the
// hold fires it once. One interval later it fires again.
TEST(DocumentDataHold, TheDateGroupsRefreshFiresOnceTheHoldEnds)
{
    platform::ScopedManualClock clock{platform::Date(800000000.0)};
    // Only the address is used, as the hold key shared by the helper and the hold.
    const int owner = 0;
    int fired = 0;
    TarvikDataDateGroupsUpdateHelper helper([&fired] { ++fired; }, &owner);
    helper.startUpdate();
    platform::DataHold::begin(&owner);
    // More than one interval passes under the hold, and nothing fires.
    clock.advance(TarvikDataDateGroupsUpdateHelper::kInterval + 1.0);
    EXPECT_EQ(fired, 0);
    // The missed refresh fires once when the hold ends, not once for each missed interval.
    platform::DataHold::end(&owner);
    EXPECT_EQ(fired, 1);
    // One more interval fires the next regular refresh, for 2 in all.
    clock.advance(TarvikDataDateGroupsUpdateHelper::kInterval);
    EXPECT_EQ(fired, 2);
}

// Every folder of the package refuses new entries, also to root (which permissions do not stop):
// the immutable flag, or without the right to set it, folders without write permission.
class ReadOnlyFolders {
public:
    // Collects the package and every folder below it. Each gets the immutable flag, or failing
    // that, for a user other than root, owner read and execute only. complete tells whether every
    // folder got one or the other.
    explicit ReadOnlyFolders(const QString& package)
    {
        QStringList folders{package};
        QDirIterator it(package, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders.append(it.next());
        for (const QString& folder : folders)
            if (setImmutable(folder, true))
                m_immutable.append(folder);
            else if (::geteuid() != 0 && QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner))
                m_locked.append(folder);
        m_complete = m_immutable.size() + m_locked.size() == folders.size();
    }
    ~ReadOnlyFolders() { lift(); }
    bool complete() const { return m_complete; }
    // Clears the flag and sets owner read, write and execute again, then empties both lists, so a
    // second call or the destructor does nothing.
    void lift()
    {
        for (const QString& folder : std::as_const(m_immutable))
            setImmutable(folder, false);
        for (const QString& folder : std::as_const(m_locked))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_immutable.clear();
        m_locked.clear();
    }

private:
    // Opens the folder read-only and reads its inode flags. It sets or clears FS_IMMUTABLE_FL and
    // writes them back. It returns false if the open or either ioctl fails, for example without
    // the right to change the flag or on a file system without it.
    static bool setImmutable(const QString& folder, bool on)
    {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    QStringList m_immutable;
    QStringList m_locked;
    bool m_complete = false;
};

// No regular file of this process may grow, as on a full disk: writes fail part way.
class RefusedWrites {
public:
    RefusedWrites()
    {
        // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the
        // process.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit none = m_limit;
        // Only the soft limit drops to 0; the hard limit is kept, so lift can raise it back.
        none.rlim_cur = 0;
        m_applied = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~RefusedWrites() { lift(); }
    bool applied() const { return m_applied; }
    // Restores the old limit and handler; resetting m_applied and m_signal makes a second call,
    // and then the destructor, do nothing.
    void lift()
    {
        if (m_applied)
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
        // The handler is restored when the limit was applied or when the earlier signal call
        // returned a handler.
        if (m_applied || m_signal != SIG_ERR)
            std::signal(SIGXFSZ, m_signal);
        m_applied = false;
        m_signal = SIG_ERR;
    }

private:
    rlimit m_limit{};
    void (*m_signal)(int) = SIG_ERR;
    bool m_applied = false;
};

// A save is made to fail in three ways: a folder where a summary file goes, a full disk, and
// read-only folders. The error must be shown as FileWriteUnknownError. The package's files must be
// untouched, the document still edited, and the removed activity's id kept. Once the cause is
// gone, the next save writes the edit and the removal.
TEST_F(DocumentSaving, AFailedSaveIsShownKeepsThePackageAndTheRemovedIdsForTheNextSave)
{
    enum class Cause { FolderInTheWay, FullDisk, ReadOnlyFolders };
    for (const Cause cause : {Cause::FolderInTheWay, Cause::FullDisk, Cause::ReadOnlyFolders}) {
        SCOPED_TRACE(int(cause));
        std::shared_ptr<TarvikDocument> document = openPackage(4, QStringLiteral("Failing%1.tarvik5").arg(int(cause)));
        const QString package = document->fileURL().toLocalFile();
        TarvikData& data = *document->tarvikData();
        // The fourth activity is removed; its id must survive the failed save for the later one to
        // remove it.
        const auto removed = data.activities().at(3);
        data.removeActivities({removed});
        // Activity 0 gets 42 after the removal, giving the 42, 2000, 3000 checked at the end.
        edit(*document, 1, 42.0);
        // Another program put a folder where the changed activity's summary goes.
        const QString summary = package + QStringLiteral("/activities/") +
                                TarvikData::activityDetailWrapperPathForUniqueId(data.activities().at(0)->uniqueId(), true).join(u'/');
        if (cause == Cause::FolderInTheWay) {
            ASSERT_TRUE(QFile::remove(summary));
            // The file becomes a non-empty folder, so writing the summary there fails.
            ASSERT_TRUE(QDir().mkpath(summary + QStringLiteral("/in-the-way")));
        }
        const auto before = filesOf(package);
        std::optional<ReadOnlyFolders> readOnly;
        std::optional<RefusedWrites> refused;
        if (cause == Cause::ReadOnlyFolders) {
            readOnly.emplace(package);
            // GTEST_SKIP ends the whole test, so no cause after this one is tried either.
            if (!readOnly->complete())
                GTEST_SKIP() << "this file system cannot make folders read-only for this user";
        } else if (cause == Cause::FullDisk) {
            refused.emplace();
            ASSERT_TRUE(refused->applied());
        }

        prompts.presented.clear();
        ASSERT_TRUE(document->performAction(QStringLiteral("saveDocument:"), nullptr));
        ASSERT_TRUE(waitUntil([&] { return !prompts.presented.empty(); }));
        // The limits are lifted before the checks, so filesOf and the next save can run normally.
        if (refused)
            refused->lift();
        if (readOnly)
            readOnly->lift();
        EXPECT_EQ(prompts.presented.front().code(), platform::FileWriteUnknownError);
        // Same files, inodes and times: the failed save changed nothing, and left nothing behind
        // in the package.
        EXPECT_EQ(filesOf(package), before);
        EXPECT_TRUE(document->isDocumentEdited());
        ASSERT_TRUE(data.removedActivityIds());
        EXPECT_TRUE(data.removedActivityIds()->contains(removed->uniqueId()));

        // Once the way is clear, the next save writes the edit and the removal.
        if (cause == Cause::FolderInTheWay)
            ASSERT_TRUE(QDir(summary).removeRecursively());
        EXPECT_FALSE(save(*document, document->fileURL(), platform::SaveOperation::Save));
        EXPECT_TRUE(data.removedActivityIds()->isEmpty());
        // 42 from the edit, then 2000 and 3000; the removed fourth activity is gone.
        EXPECT_EQ(storedDistances(package), (QList<double>{42, 2000, 3000}));
        document->close();
    }
}

// Another program removes the athlete part, or the whole package, from under an open document. A
// save the user insists on must still fail with FileWriteUnknownError. The document stays edited
// and nothing is written.
TEST_F(DocumentSaving, ASaveNeverReportsSuccessForAPackageAnotherProgramTookPartsFrom)
{
    // "athlete" removes one part, and the empty string stands for the whole package.
    for (const QString& taken : {QStringLiteral("athlete"), QString()}) {
        SCOPED_TRACE(taken.toStdString());
        std::shared_ptr<TarvikDocument> document = openPackage(3, QStringLiteral("Taken%1.tarvik5").arg(taken));
        const QString package = document->fileURL().toLocalFile();
        if (taken.isEmpty())
            ASSERT_TRUE(QDir(package).removeRecursively()); // the whole package
        else
            ASSERT_TRUE(QFile::remove(package + u'/' + taken));
        // Taken after the removal, so for the whole package it is an empty map, and the save must
        // not create anything.
        const auto before = filesOf(package);
        edit(*document, 1);
        prompts.presented.clear();
        // Told that another program changed the package, the user saves anyway: still refused.
        prompts.answer = platform::DocumentPrompts::Answer::Save;
        ASSERT_TRUE(document->performAction(QStringLiteral("saveDocument:"), nullptr));
        ASSERT_TRUE(waitUntil([&] { return !prompts.presented.empty(); }));
        EXPECT_EQ(prompts.presented.front().code(), platform::FileWriteUnknownError);
        EXPECT_TRUE(document->isDocumentEdited());
        // The save wrote nothing back into what is left of the package.
        EXPECT_EQ(filesOf(package), before);
        document->close();
    }
}

} // namespace
} // namespace tarvik::test
