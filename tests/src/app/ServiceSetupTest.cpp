// Setting up and authorising online services from the sync sheet: the login sheet, the
// services' own logins (doubles of their controllers), refreshed tokens during a download and
// the refusals while a login runs or the build has no credentials.
#include "SyncManagerTestSupport.h"

#include "src/app/CloudLoginSheetController.h"
#include "src/app/TarvikSyncItemServiceConfiguration.h"
#include "src/app/TarvikSyncManagerSheetController.h"

#include "framework/common/AppPreferences.h"
#include "framework/services/QZFitbitAccessController.h"
#include "framework/services/QZGarminConnectAccessController.h"
#include "framework/services/QZMapMyFitnessAccessController.h"
#include "framework/services/QZPolarAccessController.h"
#include "framework/services/QZRunKeeperAccessController.h"
#include "framework/services/QZServiceConfiguration.h"
#include "framework/services/QZStravaAccessController.h"
#include "framework/services/QZSuuntoAppAccessController.h"
#include "framework/services/QZSuuntoMovescountAccessController.h"
#include "framework/services/QZWithingsAccessController.h"
#include "src/core/data/TarvikDataAuxiliaryProperties.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "platform/core/Beep.h"
#include "platform/core/Localization.h"
#include "platform/core/OperationQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"

#include <QDateTime>
#include <QLineEdit>
#include <atomic>

using namespace tarvik::test;
using namespace platform;

namespace {

// Sixteen entries, one per build credential; the tests give each a value or empty one of them at a
// time.
const QList<QZServiceCredential> kEveryServiceCredential = {
    QZServiceCredential::StravaClientId,        QZServiceCredential::StravaClientSecret,
    QZServiceCredential::RunKeeperClientId,     QZServiceCredential::RunKeeperClientSecret,
    QZServiceCredential::MapMyFitnessClientId,  QZServiceCredential::MapMyFitnessClientSecret,
    QZServiceCredential::WithingsClientId,      QZServiceCredential::WithingsClientSecret,
    QZServiceCredential::FitbitClientId,        QZServiceCredential::FitbitClientSecret,
    QZServiceCredential::SuuntoAppClientId,     QZServiceCredential::SuuntoAppClientSecret,
    QZServiceCredential::PolarClientId,         QZServiceCredential::PolarClientSecret,
    QZServiceCredential::MovescountAppKey,      QZServiceCredential::SuuntoSubscriptionKey,
};

// Gives every credential a distinct non-empty value, "build-value-" followed by the enum's
// integer; TearDown clears these overrides.
void configureEveryService()
{
    for (QZServiceCredential credential : kEveryServiceCredential)
        QZServiceConfiguration::overrideCredentialForTesting(credential, QStringLiteral("build-value-%1").arg(int(credential)));
}

// Types into a field as the keyboard does: the field is left editing, uncommitted.
void typeInto(TextField& field, const QString& text)
{
    field.lineEditor()->setText(text);
    // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand for the sheet
    // to react as it does to keyboard input.
    Q_EMIT field.lineEditor()->textEdited(text);
}

// The Movescount login after the e-mail: the service's own login is recorded, not sent.
class MovescountLoginDouble : public QZSuuntoMovescountAccessController {
public:
    explicit MovescountLoginDouble(QZAuthorizationAccessControllerDelegate* delegate)
        : QZSuuntoMovescountAccessController(QStringLiteral("app-key"), 0, 0, delegate)
    {
    }
    // Replaces the service login, so nothing goes out; it counts the calls and records the e-mail
    // the controller holds at that moment, which is what the sheet handed over.
    void startAuthorization() override
    {
        ++starts;
        emailAtStart = userEmail();
    }
    int starts = 0;
    QString emailAtStart;
};

// A RunKeeper login that the service grants at once.
class RunKeeperLoginDouble : public QZRunKeeperAccessController {
public:
    explicit RunKeeperLoginDouble(QZAuthorizationAccessControllerDelegate* delegate)
        : QZRunKeeperAccessController(QStringLiteral("id"), 0, 0, QStringLiteral("secret"), delegate)
    {
    }
    // Stores a token and reports success on a later turn of the main queue, as an asynchronous
    // reply would, so a test sees the result only after draining.
    void startAuthorization() override
    {
        setAuthorizationInfo(QVariantMap{{kQZRunKeeperAccessInfoAccessTokenKey, QStringLiteral("rk-token")}});
        MainQueue::async([this] { tellDelegateLoginEnded(true); });
    }
};

// A Strava download whose token is refreshed on the download thread half-way through.
class StravaRefreshDouble : public QZStravaAccessController {
public:
    explicit StravaRefreshDouble(QZAuthorizationAccessControllerDelegate* delegate)
        : QZStravaAccessController(QStringLiteral("id"), 0, 0, QStringLiteral("secret"), delegate)
    {
    }
    // Runs on the shared operation queue. The start notice is delivered synchronously on the main
    // thread; the new tokens are then set and the delegate told directly from the worker thread.
    // The finish goes back to the main queue and reports failure if stopDownload was called in the
    // meantime.
    void startDownload() override
    {
        sharedOperationQueue().addOperationWithBlock([this] {
            MainQueue::sync([this] { downloadDelegate()->cloudAccessControllerDidStartDownload(*this); });
            setAuthorizationInfo(QVariantMap{{kQZStravaAccessInfoAccessTokenKey, QStringLiteral("fresh-access")},
                                             {kQZStravaAccessInfoRefreshTokenKey, QStringLiteral("fresh-refresh")},
                                             {kQZStravaAccessInfoExpiryKey, QDateTime::currentDateTimeUtc().addDays(1)}});
            refreshedOnMainThread = MainQueue::isMainThread();
            delegate()->authorizationAccessControllerDidUpdateAuthorization(*this, true);
            MainQueue::async([this] {
                // The download delegate is looked up again at delivery time and skipped if it is
                // gone by then.
                if (QZCloudAccessControllerDownloadDelegate* receiver = downloadDelegate())
                    receiver->cloudAccessControllerDidFinishDownload(*this, !stopped);
            });
        });
    }
    void stopDownload() override { stopped = true; }
    // Both flags are atomic because the worker thread writes them and the test thread reads them.
    // refreshedOnMainThread starts true, so a later expectation of false holds only if the worker
    // block actually ran.
    std::atomic<bool> stopped = false;
    std::atomic<bool> refreshedOnMainThread = true;
};

// A download that only notes whether it was asked for everything.
class ResyncProbe : public QZCloudAccessController {
public:
    // Keeps a reference to the caller's list, which must outlive the probe.
    explicit ResyncProbe(QList<bool>& seen) : QZCloudAccessController(QStringLiteral("Probe"), 0, 0), m_seen(seen) {}
    void startDownload() override
    {
        // Records the controller's resync-everything flag as the download starts, then finishes
        // successfully on the main queue.
        m_seen.append(resyncEverything());
        MainQueue::async([this] {
            if (QZCloudAccessControllerDownloadDelegate* receiver = downloadDelegate())
                receiver->cloudAccessControllerDidFinishDownload(*this, true);
        });
    }

private:
    QList<bool>& m_seen;
};

// Appends each result the login sheet reports to its delegate; an empty optional is kept as well,
// so cancelled and accepted endings both count.
class LoginSheetRecorder : public CloudLoginSheetControllerDelegate {
public:
    void cloudLoginSheetControllerDidEndWithAuthorizationInfo(CloudLoginSheetController&,
                                                              const std::optional<QVariantMap>& info) override
    {
        results.append(info);
    }
    QList<std::optional<QVariantMap>> results;
};

// The real manager on a host window, with its sync sheet.
class ServiceSetupTest : public SyncManagerTest {
protected:
    // Key and main window are cleared so sheets can only attach to this test's host. The session
    // sync-everything flag starts false so the resync checks begin from a known state.
    void SetUp() override
    {
        SyncManagerTest::SetUp();
        Application::shared().setKeyWindow(nullptr);
        Application::shared().setMainWindow(nullptr);
        AppPreferences::sharedPreferences().setSessionSyncEverythingFlag(false);
        host = std::make_unique<Window>(QRectF(100, 100, 900, 700));
        host->setStyleMask(WindowStyleTitled);
        host->makeKeyAndOrderFront();
        manager->setSuppressUI(false);
        manager->setHostWindow(host.get());
    }
    void TearDown() override
    {
        // The manager goes first and queued blocks are drained before the host window is
        // destroyed. Credential overrides and the session flag are reset so they do not carry into
        // later tests.
        manager.reset();
        MainQueue::drain();
        host.reset();
        QZServiceConfiguration::clearCredentialOverrides();
        AppPreferences::sharedPreferences().setSessionSyncEverythingFlag(false);
        SyncManagerTest::TearDown();
    }

    TarvikDocumentSyncPreferences& syncItems() const { return *manager->syncPreferences(); }
    TarvikSyncItem::Ref itemOfType(int type) const { return syncItems().itemForType(type); }
    TarvikSyncManagerSheetController* sheet() const { return manager->sheetController(); }
    // True only when the sheet's window exists, is visible and is attached as a sheet to this
    // test's host window.
    bool syncSheetOnScreen() const
    {
        const Window* window = sheet() ? sheet()->windowIfLoaded() : nullptr;
        return window && window->isVisible() && window->sheetParent() == host.get();
    }
    bool loginSheetOnScreen() const
    {
        CloudLoginSheetController* login = manager->cloudLoginSheetController();
        const Window* window = login ? login->windowIfLoaded() : nullptr;
        return window && window->isVisible() && window->sheetParent() == host.get();
    }
    // Opens the sync sheet. A fatal assertion inside this helper returns only from the helper, not
    // from the calling test.
    void openTable()
    {
        manager->syncUsingManager();
        MainQueue::drain();
        ASSERT_TRUE(syncSheetOnScreen());
    }
    // Linear search over the table rows by item type; returns null when no row shows that type.
    TarvikSyncManagerTableCellView* cellOfType(int type) const
    {
        TarvikSyncManagerTableView* table = sheet()->tableViewController()->tableView();
        for (int row = 0; row < table->numberOfRows(); ++row)
            if (table->viewAtRow(row)->item()->type() == type)
                return table->viewAtRow(row);
        return nullptr;
    }
    // Activates the item of the given type and deactivates every other item.
    void onlyActive(int type)
    {
        for (const TarvikSyncItem::Ref& item : syncItems().items())
            item->setActive(item->type() == type);
    }

    std::unique_ptr<Window> host;
};

} // namespace

// For each online kind: with all credentials set, a controller is built and both checks report
// configured. Then each credential is emptied in turn, and the manager's answer for every kind
// must match what that kind's controller says. The local device and user folder kinds need no
// build credentials.
TEST_F(ServiceSetupTest, EachKindIsConfiguredExactlyWhenItsControllerHasWhatItNeeds)
{
    const QList<int> services = {TarvikSyncItemTypeGarminConnect, TarvikSyncItemTypeSuuntoMovescount,
                                 TarvikSyncItemTypeStrava,        TarvikSyncItemTypeRunKeeper,
                                 TarvikSyncItemTypeMapMyFitness,  TarvikSyncItemTypeWithings,
                                 TarvikSyncItemTypeFitbit,        TarvikSyncItemTypeSuuntoApp,
                                 TarvikSyncItemTypePolar};
    configureEveryService();
    for (int type : services) {
        SCOPED_TRACE(type);
        const auto controller = manager->setupServiceControllerForType(type, true);
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(syncItemServiceIsConfigured(type));
        EXPECT_TRUE(controller->isConfigured());
    }
    // Each credential missing in turn: the kinds that need it say so, as their controllers do.
    for (QZServiceCredential missing : kEveryServiceCredential) {
        configureEveryService();
        QZServiceConfiguration::overrideCredentialForTesting(missing, QString());
        for (int type : services) {
            SCOPED_TRACE(QStringLiteral("credential %1, kind %2").arg(int(missing)).arg(type).toStdString());
            // The controller is built after the override, so it sees the current credential
            // values.
            EXPECT_EQ(syncItemServiceIsConfigured(type), manager->setupServiceControllerForType(type, true)->isConfigured());
        }
    }
    EXPECT_TRUE(syncItemServiceIsConfigured(TarvikSyncItemTypeLocalDevice));
    EXPECT_TRUE(syncItemServiceIsConfigured(TarvikSyncItemTypeUserFolder));
}

TEST_F(ServiceSetupTest, ASetUpTakesLimitsStateAuthorisationAndTheDocumentIdButNoSecretReachesTheLog)
{
    LogCapture log;
    configureEveryService();
    QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::PolarClientSecret,
                                                         QStringLiteral("polar-client-secret-value"));
    // Stored download state and a Polar login with a future expiry, so the set-up below has
    // something to copy into the controller.
    data->auxiliaryProperties()->setPolarDownloadState(CodedValue(QStringLiteral("polar-state")));
    syncItems().setInfoForType(CodedDictionary{{kQZPolarAccessInfoAccessTokenKey, CodedValue("stored-token")},
                                               {kQZPolarAccessInfoExpiryKey, CodedValue(Date::fromDateTime(QDateTime::currentDateTimeUtc().addDays(3)))},
                                               {kQZPolarAccessInfoUserIdKey, CodedValue("42")}},
                               TarvikSyncItemTypePolar);
    // Checks each thing the manager hands to the controller: the download limit from the app
    // preferences, the host window, the download state, the document ID (an empty string when the
    // document has none), the stored token, the client secret from the credentials, and the
    // manager as delegate.
    const auto polar = manager->setupPolarController(false);
    EXPECT_EQ(polar->downloadLimit(), AppPreferences::sharedPreferences().cloudDownloadLimit());
    EXPECT_EQ(polar->sheetHost(), host.get());
    EXPECT_EQ(polar->downloadState().toString(), QStringLiteral("polar-state"));
    EXPECT_EQ(polar->documentId(), data->preferencesRef()->documentID().value_or(QString()));
    EXPECT_EQ(polar->authorizationInfo().toMap().value(kQZPolarAccessInfoAccessTokenKey).toString(), "stored-token");
    EXPECT_EQ(polar->oauthCtrl().consumerSecret(), QStringLiteral("polar-client-secret-value"));
    EXPECT_EQ(polar->delegate(), manager.get());
    // Asked for a fresh login, the stored authorisation stays out.
    EXPECT_FALSE(manager->setupPolarController(true)->authorizationInfo().isValid());
    // Garmin Connect signs in without a sheet of its own.
    EXPECT_EQ(manager->setupGarminConnectController(false)->sheetHost(), nullptr);
    // Neither the client secret nor the stored token may appear in anything logged during set-up.
    EXPECT_FALSE(log.lines.join('\n').contains(QStringLiteral("polar-client-secret-value")));
    EXPECT_FALSE(log.lines.join('\n').contains(QStringLiteral("stored-token")));
}

TEST_F(ServiceSetupTest, MovescountAsksOnlyForTheEmailAndConfirmingStartsTheServiceLogin)
{
    configureEveryService();
    // Kept to check later that a cancelled or unfinished login leaves the stored info untouched.
    const CodedDictionary before{{kQZSuuntoMovescountAccessInfoAccessEmailKey, CodedValue("old@example.org")},
                                 {kQZSuuntoMovescountAccessInfoAccessUserkeyKey, CodedValue("old-key")}};
    syncItems().setInfoForType(before, TarvikSyncItemTypeSuuntoMovescount);
    MovescountLoginDouble* made = nullptr;
    // The manager owns each controller the factory returns; made keeps a plain pointer to the last
    // one so the test can drive it.
    manager->setCloudControllerFactory([&](const TarvikSyncItem::Ref&) {
        auto controller = std::make_unique<MovescountLoginDouble>(manager.get());
        made = controller.get();
        return controller;
    });
    openTable();

    // A cancelled login changes nothing and brings the table back.
    manager->setupSyncItem(itemOfType(TarvikSyncItemTypeSuuntoMovescount));
    MainQueue::drain();
    ASSERT_TRUE(loginSheetOnScreen());
    EXPECT_FALSE(syncSheetOnScreen());
    manager->cloudLoginSheetController()->cancelButton()->performClick();
    MainQueue::drain();
    EXPECT_EQ(manager->cloudLoginSheetController(), nullptr);
    EXPECT_EQ(manager->currentCloudAccessController(), nullptr);
    EXPECT_EQ(syncItems().infoForType(TarvikSyncItemTypeSuuntoMovescount), before);
    EXPECT_TRUE(syncSheetOnScreen());
    EXPECT_EQ(sheet()->currentViewController(), sheet()->tableViewController());

    manager->setupSyncItem(itemOfType(TarvikSyncItemTypeSuuntoMovescount));
    MainQueue::drain();
    CloudLoginSheetController* login = manager->cloudLoginSheetController();
    ASSERT_NE(login, nullptr);
    // Movescount asks only for an e-mail: the password field is hidden and the name field carries
    // the e-mail label. Login stays disabled until the trimmed e-mail is non-empty, so whitespace
    // alone is not enough.
    EXPECT_TRUE(login->passwordTextField()->isHidden());
    EXPECT_EQ(login->nameTitleField()->stringValue(), localized(QStringLiteral("CLOUD:LABEL:SM:EMAIL")));
    EXPECT_FALSE(login->loginButton()->isEnabled());
    typeInto(*login->nameTextField(), QStringLiteral(" \t"));
    EXPECT_FALSE(login->loginButton()->isEnabled());
    // The e-mail has surrounding spaces; the double records it trimmed at the start of the service
    // login.
    typeInto(*login->nameTextField(), QStringLiteral("  runner@example.org "));
    EXPECT_TRUE(login->loginButton()->isEnabled());
    login->loginButton()->performClick();
    MainQueue::drain();

    // The set-up goes on in the service's own login; nothing is stored yet.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->starts, 1);
    EXPECT_EQ(made->emailAtStart, QStringLiteral("runner@example.org"));
    EXPECT_EQ(manager->currentCloudAccessController(), made);
    EXPECT_EQ(manager->cloudLoginSheetController(), nullptr);
    EXPECT_FALSE(syncSheetOnScreen());
    EXPECT_EQ(syncItems().infoForType(TarvikSyncItemTypeSuuntoMovescount), before);

    // Simulates the service login ending: the user key is set and success reported. Only then are
    // the e-mail and new key stored, the controller released and the sync sheet shown again.
    made->setUserKey(QStringLiteral("new-key"));
    made->tellDelegateLoginEnded(true);
    MainQueue::drain();
    const auto stored = syncItems().infoForType(TarvikSyncItemTypeSuuntoMovescount);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(kQZSuuntoMovescountAccessInfoAccessEmailKey).toString(), "runner@example.org");
    EXPECT_EQ(stored->value(kQZSuuntoMovescountAccessInfoAccessUserkeyKey).toString(), "new-key");
    EXPECT_EQ(manager->currentCloudAccessController(), nullptr);
    EXPECT_TRUE(syncSheetOnScreen());
}

TEST_F(ServiceSetupTest, AFinishedRunKeeperLoginIsStoredForKindFourAndTheCellShowsIt)
{
    configureEveryService();
    manager->setCloudControllerFactory(
        [&](const TarvikSyncItem::Ref&) { return std::make_unique<RunKeeperLoginDouble>(manager.get()); });
    openTable();
    // Without stored info the RunKeeper cell starts as not authorised.
    TarvikSyncManagerTableCellView* cell = cellOfType(TarvikSyncItemTypeRunKeeper);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->authStatusField()->stringValue(), localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:NotAuthorized")));

    // The double grants the login at once, so one drain stores the token, releases the controller,
    // and updates the cell to authorised with its revoke and sync buttons shown.
    cell->setupButton()->performClick();
    MainQueue::drain();
    const auto stored = syncItems().infoForType(TarvikSyncItemTypeRunKeeper);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(kQZRunKeeperAccessInfoAccessTokenKey).toString(), QStringLiteral("rk-token"));
    EXPECT_EQ(manager->currentCloudAccessController(), nullptr);
    EXPECT_TRUE(syncSheetOnScreen());
    EXPECT_EQ(cell->authStatusField()->stringValue(), localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:Authorized")));
    EXPECT_FALSE(cell->authRevokeButton()->isHidden());
    EXPECT_FALSE(cell->syncButton()->isHidden());
}

TEST_F(ServiceSetupTest, ARefreshedStravaTokenDuringADownloadIsStoredWithoutStoppingIt)
{
    configureEveryService();
    // An old access token marks Strava as authorised, so the run goes straight to a download.
    syncItems().setInfoForType(CodedDictionary{{kQZStravaAccessInfoAccessTokenKey, CodedValue("old-access")}},
                               TarvikSyncItemTypeStrava);
    StravaRefreshDouble* made = nullptr;
    manager->setCloudControllerFactory([&](const TarvikSyncItem::Ref&) {
        auto controller = std::make_unique<StravaRefreshDouble>(manager.get());
        made = controller.get();
        return controller;
    });
    // UI is suppressed so the run starts without a sheet.
    manager->setSuppressUI(true);
    manager->syncUsingItem(itemOfType(TarvikSyncItemTypeStrava));
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_NE(made, nullptr);
    // False here shows the refresh arrived on the worker thread; stopped staying false shows the
    // update did not stop the download.
    EXPECT_FALSE(made->refreshedOnMainThread);
    EXPECT_FALSE(made->stopped);
    const auto stored = syncItems().infoForType(TarvikSyncItemTypeStrava);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(kQZStravaAccessInfoAccessTokenKey).toString(), QStringLiteral("fresh-access"));
    EXPECT_EQ(stored->value(kQZStravaAccessInfoRefreshTokenKey).toString(), QStringLiteral("fresh-refresh"));
    // The expiry, set as a QDateTime, is stored as a Date coded value.
    EXPECT_EQ(stored->value(kQZStravaAccessInfoExpiryKey).kind(), CodedValue::Kind::Date);
    expectRunClosed();
}

// With only Strava active, each of the three runs downloads once. Resync is requested only in the
// first, a run of one item with the option on; syncAll with the option still on, and a later
// single run with it off, both give false.
TEST_F(ServiceSetupTest, OptionAsksForEverythingOnlyInARunOfOneItem)
{
    QList<bool> seen;
    manager->setCloudControllerFactory([&](const TarvikSyncItem::Ref&) { return std::make_unique<ResyncProbe>(seen); });
    manager->setSuppressUI(true);
    // Stored info makes Strava count as authorised so each run reaches the probe.
    syncItems().setInfoForType(CodedDictionary{{QStringLiteral("token"), CodedValue("t")}}, TarvikSyncItemTypeStrava);
    onlyActive(TarvikSyncItemTypeStrava);
    manager->setResyncEverything(true);

    manager->syncUsingItem(itemOfType(TarvikSyncItemTypeStrava));
    ASSERT_TRUE(waitForRunEnd());
    manager->syncAll();
    ASSERT_TRUE(waitForRunEnd());
    manager->setResyncEverything(false);
    manager->syncUsingItem(itemOfType(TarvikSyncItemTypeStrava));
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(seen, (QList<bool>{true, false, false}));
}

TEST_F(ServiceSetupTest, NoRunStartsWhileALoginSheetIsOpenAndAnUnconfiguredServiceBeepsAtSetUp)
{
    // Garmin Connect needs no build credentials, so its login sheet opens and the manager reports
    // that a service is being authorised.
    openTable();
    // Garmin Connect needs nothing of the build: its login sheet opens.
    manager->setupSyncItem(itemOfType(TarvikSyncItemTypeGarminConnect));
    MainQueue::drain();
    ASSERT_TRUE(loginSheetOnScreen());
    EXPECT_TRUE(manager->isAuthorizingService());

    const int beeps = beepCount();
    const int started = count(kTarvikSyncManagerStartedDataImportNotificationName);
    // Each of these three requests is refused with one beep while the login sheet is open: no
    // import starts, no user folder panel is made and the login sheet stays.
    manager->syncAll();
    manager->syncUsingItem(itemOfType(TarvikSyncItemTypeLocalDevice));
    manager->setupSyncItem(itemOfType(TarvikSyncItemTypeUserFolder));
    MainQueue::drain();
    EXPECT_EQ(beepCount(), beeps + 3);
    EXPECT_EQ(count(kTarvikSyncManagerStartedDataImportNotificationName), started);
    EXPECT_EQ(manager->userFolderPanel(), nullptr);
    EXPECT_TRUE(loginSheetOnScreen());
    // Cancelling ends the authorisation and returns to the sync sheet.
    manager->cloudLoginSheetController()->cancelButton()->performClick();
    MainQueue::drain();
    EXPECT_FALSE(manager->isAuthorizingService());
    ASSERT_TRUE(syncSheetOnScreen());

    // Without credentials in this build Strava is not configured: the cell says so and its
    // set-up beeps, leaving the sheet where it is.
    QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::StravaClientSecret, QString());
    TarvikSyncManagerTableCellView* strava = cellOfType(TarvikSyncItemTypeStrava);
    // The item is set again after being cleared, so the cell shows the status under the changed
    // credentials, which the next check reads.
    strava->setItem(nullptr);
    strava->setItem(itemOfType(TarvikSyncItemTypeStrava));
    EXPECT_EQ(strava->authStatusField()->stringValue(), localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:NotConfigured")));
    // Setting up the unconfigured service gives one more beep and makes no controller, keeps the
    // sync sheet and stores nothing.
    strava->setupButton()->performClick();
    MainQueue::drain();
    EXPECT_EQ(beepCount(), beeps + 4);
    EXPECT_EQ(manager->currentCloudAccessController(), nullptr);
    EXPECT_TRUE(syncSheetOnScreen());
    EXPECT_FALSE(syncItems().infoForType(TarvikSyncItemTypeStrava));
}

TEST_F(ServiceSetupTest, TheLoginSheetEnablesLoginByTrimmedValuesAndReturnsThemTrimmed)
{
    struct Case {
        const char* name;
        const char* password;
        bool asksPassword;
        bool enabled;
    };
    // Login is enabled only when the trimmed name is non-empty and, if a password is asked, the
    // trimmed password is too. For example "runner" with " \t\n" stays disabled, while "r" with an
    // empty password is enabled because no password field is asked for.
    const QList<Case> cases = {
        {"", "secret", true, false},      {" \n", "secret", true, false}, {"runner", "", true, false},
        {"runner", " \t\n", true, false}, {"runner", "s", true, true},    {" \t", "", false, false},
        {"r", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.password);
        auto garmin = std::make_shared<QZGarminConnectAccessController>(0, 0);
        CloudLoginSheetController login(nullptr, garmin, kQZGarminConnectAccessInfoNameKey,
                                        c.asksPassword ? std::optional(kQZGarminConnectAccessInfoPasswordKey) : std::nullopt,
                                        QStringLiteral("Name"),
                                        c.asksPassword ? std::optional(QStringLiteral("Password")) : std::nullopt, false);
        login.setNameField(QString::fromUtf8(c.name));
        login.setPasswordField(QString::fromUtf8(c.password));
        // Return code 1 yields info exactly when login is enabled; return code 0 never does.
        EXPECT_EQ(login.isOKEnabled(), c.enabled);
        EXPECT_EQ(login.authorizationInfoForReturnCode(1).has_value(), c.enabled);
        EXPECT_FALSE(login.authorizationInfoForReturnCode(0).has_value());
    }

    // Prefilled from the account; a value typed and not yet committed still counts at Return.
    auto garmin = std::make_shared<QZGarminConnectAccessController>(0, 0);
    // Stored authorisation info prefills both fields when the sheet is shown.
    garmin->setAuthorizationInfo(QVariantMap{{kQZGarminConnectAccessInfoNameKey, QStringLiteral("stored-name")},
                                             {kQZGarminConnectAccessInfoPasswordKey, QStringLiteral("stored-password")}});
    auto login = std::make_shared<CloudLoginSheetController>(
        nullptr, garmin, kQZGarminConnectAccessInfoNameKey, kQZGarminConnectAccessInfoPasswordKey, QStringLiteral("Name"),
        QStringLiteral("Password"), true);
    LoginSheetRecorder recorder;
    login->setDelegate(&recorder);
    login->displaySheetForWindow(host.get());
    MainQueue::drain();
    EXPECT_EQ(login->nameTextField()->stringValue(), QStringLiteral("stored-name"));
    EXPECT_EQ(login->passwordTextField()->lineEditor()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login->passwordField(), QStringLiteral("stored-password"));
    EXPECT_FALSE(login->loginFailedField()->isHidden());
    // The new password is typed and left uncommitted; the login button answers Return, and
    // clicking it must still pick up the uncommitted value.
    typeInto(*login->passwordTextField(), QStringLiteral("  new password \n"));
    ASSERT_TRUE(login->passwordTextField()->isEditing());
    EXPECT_EQ(login->loginButton()->keyEquivalent(), QStringLiteral("\r"));
    login->loginButton()->performClick();
    MainQueue::drain();
    // Exactly one result reaches the delegate: the stored name unchanged and the typed password
    // trimmed to "new password".
    ASSERT_EQ(recorder.results.size(), 1);
    ASSERT_TRUE(recorder.results.front());
    EXPECT_EQ(recorder.results.front()->value(kQZGarminConnectAccessInfoNameKey).toString(), QStringLiteral("stored-name"));
    EXPECT_EQ(recorder.results.front()->value(kQZGarminConnectAccessInfoPasswordKey).toString(), QStringLiteral("new password"));
}
