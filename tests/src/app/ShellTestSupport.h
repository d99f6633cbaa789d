/*
 * Doubles and a fixture for running the application delegate in-process. ShellTestDocument gives
 * the document controller a tiny file type whose files must begin with "log". FakeNetworkEngine
 * stands in for the phone-sync engine and records the controller's calls as flags, counters and a
 * list of pairing answers. ShellTest installs the fake prompts and engine, clears the stored
 * document lists and turns both restore preferences on in SetUp. A test then calls launch(), which
 * builds an AppDelegate, registers the test type, finishes launching and settles; TearDown closes
 * what is still open, drains the main queue and removes the doubles.
 */
#pragma once

#include "platform/ui/DocumentTestSupport.h"

#include "framework/common/AppPreferences.h"
#include "platform/archive/UserDefaults.h"
#include "src/app/AppDelegate.h"
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentController.h"
#include "src/network/TarvikNetworkEngine.h"
#include "support/LogCapture.h"

#include <QFileInfo>

namespace tarvik::test {

// The identifier launch() registers for the test type.
inline const QString ShellTestType = QStringLiteral("org.tarvik.test.shell");

// A document of a small file type of the tests' own: a file that starts with "log".
class ShellTestDocument : public TarvikDocument {
public:
    // Only the leading "log" is checked, and the rest of the data is ignored. The "broken"
    // contents makeFile writes for an unreadable file fail here with a corrupt-file error, which
    // is set only when the caller passed an error pointer. A readable file gets fresh, empty
    // Tarvik data.
    bool readFromData(const QByteArray& data, const QString&, platform::Error* error) override
    {
        if (!data.startsWith("log")) {
            if (error)
                *error = platform::Error(platform::CocoaErrorDomain, platform::FileReadCorruptFileError);
            return false;
        }
        setTarvikData(TarvikData::makeNew());
        return true;
    }
    // Saving always writes "log", so a saved test document reads back.
    std::optional<QByteArray> dataOfType(const QString&, platform::Error*) override { return QByteArray("log"); }
    // Read on the main thread: the launch tests look at what is open right after launching.
    bool canConcurrentlyReadDocumentsOfType(const QString&) const override { return false; }
    platform::FileWrapperRef fileWrapperOfType(const QString& type, platform::Error* error) override
    {
        // The qualified call goes to platform::Document's implementation, so TarvikDocument's
        // override of this method is not used for test documents.
        return platform::Document::fileWrapperOfType(type, error);
    }
};

// The phone-sync engine as the document controller sees it.
class FakeNetworkEngine : public TarvikNetworkEngine {
public:
    // Tests set this flag and connected directly to put the engine in a state; the counters below
    // record how often the controller started, shut down or closed a connection.
    bool started = false;
    bool connected = false;
    int startups = 0;
    int shutdowns = 0;
    int closedConnections = 0;
    TarvikData::Ref servedData;
    TarvikNetworkDelegate* reportsTo = nullptr;
    // Pairing answers in the order given: "accept", "accept+passcode" or "deny".
    QStringList pairingAnswers;
    platform::CodedValue peerInfo;
    qint64 activitiesAdded = 0;

    bool isStarted() const override { return started; }
    void startup() override
    {
        started = true;
        ++startups;
    }
    void shutdown() override
    {
        started = false;
        ++shutdowns;
    }
    bool isConnected() const override { return connected; }
    void closeConnection() override
    {
        connected = false;
        ++closedConnections;
    }
    TarvikData::Ref data() const override { return servedData; }
    void setData(const TarvikData::Ref& data) override
    {
        // While connected is true, calls are dropped and the served data stays as it was.
        if (!connected)
            servedData = data;
    }
    TarvikNetworkDelegate* delegate() const override { return reportsTo; }
    void setDelegate(TarvikNetworkDelegate* delegate) override { reportsTo = delegate; }
    void acceptPairingRequestAndGeneratePasscode(bool generatePasscode) override
    {
        pairingAnswers << (generatePasscode ? QStringLiteral("accept+passcode") : QStringLiteral("accept"));
    }
    void denyPairingRequest() override { pairingAnswers << QStringLiteral("deny"); }
    const platform::CodedValue& currentPeerInfo() const override { return peerInfo; }
    qint64 numberOfActivitiesAdded() const override { return activitiesAdded; }
};

// An application delegate with the tests' document type, fake prompts, a folder of documents,
// an engine double and the log captured. Launch with launch().
class ShellTest : public UiTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first. The prompts and the engine are installed before any delegate
        // exists, so launch() finds them.
        UiTest::SetUp();
        platform::DocumentPrompts::install(&prompts);
        TarvikNetworkEngine::setSharedNetwork(&engine);
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        // Removing both stored lists keeps an earlier test's documents from being restored at this
        // launch.
        defaults.removeObjectForKey(kOpenDocumentsDefaultsKey);
        defaults.removeObjectForKey(kMostRecentlyClosedDocumentDefaultsKey);
        AppPreferences& preferences = AppPreferences::sharedPreferences();
        preferences.setRestoreOpenDocuments(true);
        preferences.setRestoreMostRecentlyClosedDocument(true);
        // Exit codes are collected instead of ending the test process, so a test can check that
        // the application asked to quit and with which code.
        platform::Application::shared().setExitHandler([this](int code) { exitCodes.append(code); });
    }
    void TearDown() override
    {
        // A test that never called launch() has no delegate. The loop walks a copy of the document
        // list, so it does not rely on the controller's list staying put while documents close.
        if (delegate && delegate->tarvikDocumentController())
            for (const auto& document : std::vector(delegate->tarvikDocumentController()->documents()))
                document->close();
        // Work scheduled by the closes runs before the delegate it may use is destroyed; the
        // doubles are removed only after that.
        platform::MainQueue::drain();
        delegate.reset();
        TarvikNetworkEngine::setSharedNetwork(nullptr);
        platform::DocumentPrompts::install(nullptr);
        UiTest::TearDown();
    }

public:
    // A file of the test type; `readable` false writes one that fails to read.
    QString makeFile(const QString& name, bool readable = true)
    {
        // Every test file gets the .tvtest extension the test type registers, so the controller
        // picks ShellTestDocument for it.
        const QString path = folder.filePath(name + QStringLiteral(".tvtest"));
        writeFile(path, readable ? QByteArray("log") : QByteArray("broken"));
        return path;
    }
    // Gives the same path makeFile would use without creating the file, for tests that need a
    // document that is absent.
    QString missingPath(const QString& name) const { return folder.filePath(name + QStringLiteral(".tvtest")); }

protected:

    void launch(AppLaunchOptions options = {}, bool altHeld = false)
    {
        delegate = std::make_unique<AppDelegate>(options, links);
        // This path is in the test's folder, and no code shown here writes a file to it.
        delegate->setMoveslinkSettingsPath(folder.filePath(QStringLiteral("no-moveslink.xml")));
        delegate->setDocumentTypeRegistration([](TarvikDocumentController& controller) {
            platform::DocumentType type;
            type.identifier = ShellTestType;
            type.nameKey = QStringLiteral("Test Log");
            type.extensions = {QStringLiteral("tvtest")};
            type.mimeTypeName = QStringLiteral("application/x-tarvik-test-log");
            controller.registerDocumentType(type, [] { return std::make_shared<ShellTestDocument>(); });
        });
        platform::Application& application = platform::Application::shared();
        application.setDelegate(delegate.get());
        // The platform reads held keys from the display server, which has none here, so the
        // modifier flag is set by hand. This path calls only applicationWillFinishLaunching, not
        // finishLaunching; the other path passes the arguments and uses the test folder as the
        // working directory.
        if (altHeld) {
            // The platform reads the held keys from the display server, which has none here.
            platform::Event::setCurrentModifierFlags(platform::OptionKeyMask);
            delegate->applicationWillFinishLaunching();
        } else {
            application.finishLaunching(options.arguments, folder.path());
        }
        settle();
    }

    // Lets the restore and what it schedules run to the end.
    void settle()
    {
        // First the wait lasts until no document is still being restored. Then five rounds of
        // draining the main queue and processing events let callbacks that schedule further work
        // run through.
        waitUntil([this] { return controller().numberOfDocumentsBeingRestored() == 0; });
        for (int turn = 0; turn < 5; ++turn) {
            platform::MainQueue::drain();
            QCoreApplication::processEvents();
        }
    }

    // Valid only after launch(), since it dereferences the delegate's controller.
    TarvikDocumentController& controller() { return *delegate->tarvikDocumentController(); }

    // The open documents: their file names, "untitled" for a new one.
    QStringList openDocuments()
    {
        QStringList names;
        for (const auto& document : controller().documents())
            names << (document->fileURL().isEmpty() ? QStringLiteral("untitled") : QFileInfo(document->fileURL().toLocalFile()).completeBaseName());
        return names;
    }

    TarvikDocument* open(const QString& path)
    {
        platform::Document* opened = nullptr;
        bool done = false;
        // Blocks until the completion runs. The result is null when opening failed or when the
        // opened document is not a TarvikDocument.
        controller().openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), true,
                                                   [&](platform::Document* document, bool, const platform::DocumentResult&) {
                                                       opened = document;
                                                       done = true;
                                                   });
        waitUntil([&] { return done; });
        return dynamic_cast<TarvikDocument*>(opened);
    }

    // Both helpers go through the same standard defaults that SetUp clears, so tests can seed or
    // inspect the stored lists.
    static QVariant stored(const QString& key) { return platform::UserDefaults::standard().objectForKey(key); }
    static void store(const QVariant& value, const QString& key) { platform::UserDefaults::standard().setObject(value, key); }

    QTemporaryDir folder;
    FakePrompts prompts;
    FakeNetworkEngine engine;
    AppLinks links;
    LogCapture log;
    QList<int> exitCodes;
    // Destroyed in TearDown only after its documents are closed and the main queue is drained.
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace tarvik::test
