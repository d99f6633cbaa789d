/*
 * Tests the base download and login controller through ScriptedService, whose doDownload runs a
 * lambda that the test supplies. startDownload returns while that lambda may still be running, so
 * RecordingDownloadDelegate records each callback, and which thread it came on, and waitForFinish
 * keeps the event loop running until the finish arrives. The tests cover cut-off dates from sync
 * days, a success log kept in the download state between items, stopping a run, refusing to run
 * without credentials, progress posted as fractions, the JSON helpers, where debug dumps may be
 * written, and the credential check before a login starts.
 */
#include "framework/services/QZCloudAccessController.h"

#include "platform/core/Calendar.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "support/LogCapture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

// finished and objectOnMainThread are atomic because the background run may set them while the
// main thread polls them in waitForFinish.
struct RecordingDownloadDelegate : QZCloudAccessControllerDownloadDelegate {
    QStringList events;
    std::atomic<bool> finished = false;
    std::atomic<bool> objectOnMainThread = false;
    QList<double> progress;

    void cloudAccessControllerDidStartDownload(QZCloudAccessController&) override
    {
        events.append(platform::MainQueue::isMainThread() ? "start" : "start(off main)");
    }
    void cloudAccessControllerDidCompleteDownloadStep(QZCloudAccessController& c) override
    {
        events.append(QStringLiteral("step %1 %2/%3").arg(c.currentTaskName()).arg(c.progressStep()).arg(c.totalSteps()));
    }
    void cloudAccessControllerDidFinishDownload(QZCloudAccessController&, bool success) override
    {
        events.append(success ? "finish YES" : "finish NO");
        finished = true;
    }
    void cloudAccessControllerDidFinishDownloadOfObject(QZCloudAccessController& c, const QVariant& object,
                                                        const QVariant&) override
    {
        // The OR keeps the flag set once any object has been delivered on the main thread, so a
        // later delivery off it cannot clear the evidence.
        objectOnMainThread = objectOnMainThread || platform::MainQueue::isMainThread();
        // The state travels with the object.
        events.append(QStringLiteral("object %1 state %2")
                          .arg(object.toString())
                          .arg(c.downloadState().valueForKey("ids").items().size()));
    }
};

// A service whose download is a script of the test.
class ScriptedService : public QZCloudAccessController {
public:
    // "Scripted" is the name that appears in the controller's messages and in the debug dump
    // folder; syncDays sets how far back cutOffDate reaches.
    explicit ScriptedService(std::function<bool(ScriptedService&)> script, qint64 syncDays = 0)
        : QZCloudAccessController(QStringLiteral("Scripted"), 0, syncDays), m_script(std::move(script))
    {
    }
    bool doDownload() override { return m_script(*this); }
    QStringList requiredCredentials() const override { return credentials; }
    // One non-empty credential makes the service count as configured; tests put an empty string
    // here to make it unconfigured.
    QStringList credentials{QStringLiteral("configured")};

private:
    std::function<bool(ScriptedService&)> m_script;
};

// Runs the event loop in 20 ms slices for at most 10 seconds so that callbacks queued for the main
// thread get delivered; the last processEvents flushes anything posted just before finished was
// set. Returns false on timeout.
bool waitForFinish(const RecordingDownloadDelegate& delegate)
{
    QDeadlineTimer deadline(10000);
    while (!delegate.finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return delegate.finished;
}

} // namespace

TEST(QZCloudAccessControllerTest, CutOffDateIsTheStartOfADayBeforeToday)
{
    // Fixing the clock at 13:30 shows that the time of day is dropped: 0 and negative days give no
    // cut-off, 1 day gives midnight of the day before, and 30 days gives midnight thirty days
    // back.
    const QDateTime now(QDate(2024, 3, 15), QTime(13, 30));
    platform::ScopedManualClock clock(platform::Date::fromDateTime(now));
    EXPECT_FALSE(QZCloudAccessController::cutOffDateForSyncDays(0));
    EXPECT_FALSE(QZCloudAccessController::cutOffDateForSyncDays(-3));
    EXPECT_EQ(QZCloudAccessController::cutOffDateForSyncDays(1),
              platform::Date::fromDateTime(QDateTime(QDate(2024, 3, 14), QTime(0, 0))));
    EXPECT_EQ(ScriptedService([](ScriptedService&) { return true; }, 30).cutOffDate(),
              platform::Date::fromDateTime(QDateTime(QDate(2024, 2, 14), QTime(0, 0))));
}

TEST(QZCloudAccessControllerTest, ARunReportsOnTheRightThreadsAndCarriesTheState)
{
    ScriptedService service([](ScriptedService& s) {
        QSet<QString> log = s.successLogForKey("ids");
        const QStringList wanted = QZCloudAccessController::itemsNotInSuccessLog({"a", "b", "c"}, log);
        s.sendDownloadStepCompletedNotification("Listing", 0, 0);
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            s.sendDownloadStepCompletedNotification("Item", i + 1, wanted.size());
            log.insert(wanted[i]);
            // The state is updated before the object is sent, so the delegate reads 2 entries
            // after "a" (b, a) and 3 after "c".
            s.updateDownloadStateWithKey("ids", QZCloudAccessController::codedSuccessLog(log));
            s.sendDownloadedObjectOnBackgroundThread(wanted[i]);
        }
        return true;
    });
    service.setDownloadState(platform::CodedValue::dictionary({"ids", "other"},
                                                              {QZCloudAccessController::codedSuccessLog({"b"}), 5}));
    RecordingDownloadDelegate delegate;
    service.setDownloadDelegate(&delegate);
    tarvik::test::LogCapture log;
    service.startDownload();
    ASSERT_TRUE(waitForFinish(delegate));
    // The item steps count only the two wanted items, 1/2 and 2/2, not the three listed.
    EXPECT_EQ(delegate.events, (QStringList{"start", "step Listing 0/0", "step Item 1/2", "object a state 2",
                                            "step Item 2/2", "object c state 3", "finish YES"}));
    EXPECT_FALSE(delegate.objectOnMainThread);
    EXPECT_TRUE(log.lines.contains("Items available: 3; already downloaded: 1; will download: 2"));
    // Only the "ids" key was rewritten during the run, so "other" keeps the value it was given
    // before the run.
    EXPECT_EQ(service.downloadState().valueForKey("other"), platform::CodedValue(5));

    // Resyncing starts from an empty log.
    service.setResyncEverything(true);
    EXPECT_TRUE(service.successLogForKey("ids").isEmpty());
}

TEST(QZCloudAccessControllerTest, StopBeforeAnyItemStillFinishesOnce)
{
    std::atomic<bool> release = false;
    // The lambda spins until it is released, so stopDownload arrives while doDownload is running;
    // it then returns !canceled(), which is false, and the run finishes with NO.
    ScriptedService service([&](ScriptedService& s) {
        while (!release)
            QThread::msleep(1);
        return !s.canceled();
    });
    RecordingDownloadDelegate delegate;
    service.setDownloadDelegate(&delegate);
    service.startDownload();
    service.stopDownload();
    release = true;
    ASSERT_TRUE(waitForFinish(delegate));
    // The extra round of events would also deliver a second finish, had one been posted, so the
    // exact list shows the finish comes once and no step comes at all.
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.events, (QStringList{"start", "finish NO"}));
}

TEST(QZCloudAccessControllerTest, AServiceWithoutCredentialsSaysSoAndDownloadsNothing)
{
    bool ran = false;
    // The assignment also records whether doDownload was ever called.
    ScriptedService service([&](ScriptedService&) { return ran = true; });
    // A single empty string counts as a missing credential: doDownload is skipped, the reason
    // comes as a step named with the message at 0/0, and the run finishes with NO.
    service.credentials = {QString()};
    RecordingDownloadDelegate delegate;
    service.setDownloadDelegate(&delegate);
    tarvik::test::LogCapture log;
    service.startDownload();
    ASSERT_TRUE(waitForFinish(delegate));
    EXPECT_FALSE(ran);
    EXPECT_EQ(delegate.events,
              (QStringList{"start", "step Scripted cannot be used: this build of Tarvik has no access to the service. 0/0",
                           "finish NO"}));
    EXPECT_TRUE(log.lines.contains("Scripted: not configured (this build has no credentials for the service)"));
}

TEST(QZCloudAccessControllerTest, ProgressByNotificationIsAFraction)
{
    ScriptedService service([](ScriptedService&) { return true; });
    // In this mode each step posts progressStep / totalSteps as its fraction: 3 of 0 gives 0.0 and
    // not a division by zero, 1 of 4 gives 0.25, and 4 of 4 gives 1.0. The task name is not kept
    // afterwards.
    service.setUsesProgressNotifications(true);
    QList<double> fractions;
    auto token = platform::NotificationCenter::defaultCenter().observe(
        kQZCloudAccessControllerProgressNotificationName, nullptr, [&](const platform::Notification& n) {
            fractions.append(n.userInfo.value(kQZCloudAccessControllerProgressPercentKeyName).toDouble());
        });
    service.sendDownloadStepCompletedNotification("a", 3, 0);
    service.sendDownloadStepCompletedNotification("b", 1, 4);
    service.sendDownloadStepCompletedNotification("c", 4, 4);
    EXPECT_EQ(fractions, (QList<double>{0.0, 0.25, 1.0}));
    EXPECT_TRUE(service.currentTaskName().isEmpty());
}

TEST(QZCloudAccessControllerTest, StateAndJSONHelpers)
{
    ScriptedService service([](ScriptedService&) { return true; });
    // A second update of the same key replaces its value rather than adding an entry.
    service.updateDownloadStateWithKey("k", 1);
    EXPECT_EQ(service.downloadState(), platform::CodedValue::dictionary({"k"}, {1}));
    service.updateDownloadStateWithKey("k", 2);
    EXPECT_EQ(service.downloadState(), platform::CodedValue::dictionary({"k"}, {2}));

    // With a key list, only the listed keys that exist are kept ("a" is dropped and the absent "z"
    // is ignored); if none exists, the result is empty. A top-level array or broken JSON also
    // gives nothing.
    EXPECT_EQ(QZCloudAccessController::dictionaryFromJSONData(R"({"a":1,"b":true})", {"b", "z"}),
              (QVariantMap{{"b", true}}));
    EXPECT_FALSE(QZCloudAccessController::dictionaryFromJSONData(R"({"a":1})", {"z"}));
    EXPECT_FALSE(QZCloudAccessController::dictionaryFromJSONData(R"([1])"));
    EXPECT_FALSE(QZCloudAccessController::dictionaryFromJSONData(R"({"a":)"));
    EXPECT_FALSE(QZCloudAccessController::arrayFromJSONData(R"({"a":1})"));
    // JSON numbers come back as doubles, so 1 is compared as 1.0.
    EXPECT_EQ(QZCloudAccessController::arrayFromJSONData("[1,\"x\"]"), (QVariantList{1.0, "x"}));
    EXPECT_TRUE(QZCloudAccessController::isJSONNumber(QZCloudAccessController::dictionaryFromJSONData(R"({"b":false})")->value("b")));
    EXPECT_FALSE(QZCloudAccessController::isJSONNumber(QVariant(QStringLiteral("1"))));
}

TEST(QZCloudAccessControllerTest, DebugDumpsOnlyIntoAnExistingFolder)
{
    // HOME points at a temporary folder, so the dump folder is looked up there; it is put back at
    // the end of the test.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    ScriptedService service([](ScriptedService&) { return true; });
    // Without an existing dump folder nothing is written and the folder is not created.
    service.writeDebugDump("list.json", "{}");
    EXPECT_FALSE(QDir(home.filePath("Tarvik-Debug")).exists());

    ASSERT_TRUE(QDir(home.path()).mkpath("Tarvik-Debug/Scripted"));
    // Name cleaning, traced: "../../escape.json" becomes "_._.._escape.json", with slashes and a
    // leading dot turned into underscores, and the space in "activity 1.json" becomes an
    // underscore. Both files stay inside the service's folder.
    service.writeDebugDump("../../escape.json", "x");
    service.writeDebugDump("activity 1.json", "y");
    const QDir folder(home.filePath("Tarvik-Debug/Scripted"));
    EXPECT_EQ(folder.entryList(QDir::Files), (QStringList{"_._.._escape.json", "activity_1.json"}));
    EXPECT_FALSE(QFile::exists(home.filePath("escape.json")));
    qputenv("HOME", oldHome);
}

namespace {

// Only finish and cancel are recorded; the two callbacks that follow are left empty.
struct RecordingAuthorizationDelegate : QZAuthorizationAccessControllerDelegate {
    QStringList events;
    void authorizationAccessControllerDidFinishAuthorization(QZAuthorizationAccessController&) override { events.append("finish"); }
    void authorizationAccessControllerDidCancelAuthorization(QZAuthorizationAccessController&) override { events.append("cancel"); }
    void authorizationAccessControllerDidLoadData(QZAuthorizationAccessController&, const QVariant&) override {}
    void authorizationAccessControllerDidUpdateAuthorization(QZAuthorizationAccessController&, bool) override {}
};

class LoginService : public QZCloudAccessController {
public:
    LoginService() : QZCloudAccessController(QStringLiteral("Login"), 0, 0) {}
    // Counting the calls shows whether startAuthorizationIfConfigured got past its credential
    // check.
    void startAuthorization() override { ++started; }
    QStringList requiredCredentials() const override { return credentials; }
    QStringList credentials;
    int started = 0;
};

} // namespace

TEST(QZCloudAccessControllerTest, ALoginWithoutCredentialsIsCancelledWithItsReason)
{
    LoginService service;
    RecordingAuthorizationDelegate delegate;
    service.setDelegate(&delegate);
    // An empty entry anywhere in the list blocks the login: startAuthorization is not called, the
    // delegate gets cancel, and lastErrorMessage gives the reason. With every credential filled
    // in, the login starts once and the message is cleared.
    service.credentials = {QStringLiteral("id"), QString()};
    service.startAuthorizationIfConfigured();
    EXPECT_EQ(service.started, 0);
    EXPECT_EQ(delegate.events, QStringList{"cancel"});
    EXPECT_EQ(service.lastErrorMessage(),
              QStringLiteral("Login cannot be used: this build of Tarvik has no access to the service."));

    service.credentials = {QStringLiteral("id"), QStringLiteral("secret")};
    service.startAuthorizationIfConfigured();
    EXPECT_EQ(service.started, 1);
    EXPECT_TRUE(service.lastErrorMessage().isEmpty());
}
