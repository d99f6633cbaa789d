#pragma once

#include "framework/services/QZFitbitAuthorizationNotification.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Action.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UserNotificationCenter.h"
#include "platform/ui/Validation.h"
#include "src/app/AppLinks.h"
#include "src/app/StartUp.h"

#include <QHash>
#include <functional>
#include <memory>

namespace platform {
class Alert;
}
class TarvikDocument;
class TarvikDocumentController;
class TarvikPreferencesWindowController;
class TarvikRemoteNotificationController;
struct TarvikRemoteNotice;

inline const QString kFitbitCallbackPrefix = QStringLiteral("tarvik-fitbit://");

// The application's delegate: what opens at launch, the reopen, quitting, the Fitbit login's
// URL, the import and sync commands while no document window takes them, the About window and
// the help pages, and the clicks on equipment reminders. Main thread.
class AppDelegate : public platform::ActionTarget,
                    public platform::ApplicationDelegate,
                    public platform::MenuItemValidation,
                    public platform::UserNotificationCenterDelegate {
    PLATFORM_ACTION_TABLE
public:
    explicit AppDelegate(AppLaunchOptions options = {}, AppLinks links = AppLinks::fromBuildConfiguration());
    ~AppDelegate() override;

    // Registers the document types with a new controller; by default the declared ones.
    using DocumentTypeRegistration = std::function<void(TarvikDocumentController&)>;
    void setDocumentTypeRegistration(DocumentTypeRegistration registration) { m_registerTypes = std::move(registration); }

    TarvikDocumentController* tarvikDocumentController() const { return m_documentController.get(); }
    bool applicationIsTerminating() const { return m_applicationIsTerminating; }

    // Application delegate.
    void applicationWillFinishLaunching() override;
    void applicationDidFinishLaunching(const QVariantMap& launchInfo) override;
    bool applicationShouldOpenUntitledFile() override { return false; }
    bool applicationShouldTerminateAfterLastWindowClosed() override { return false; }
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
    void applicationWillTerminate() override;
    void applicationDidCancelTermination() override;

    // The document application-level commands act on; makes and shows an untitled document
    // when none is open.
    TarvikDocument* currentDocument();

    // The URL handed to the program: the Fitbit login's callback posts its token.
    void handleURLEvent(const QString& url);

    // Menu actions.
    void terminate();
    void importDataFromFile(const platform::ActionArgument& sender);
    void syncWithDevice(const platform::ActionArgument& sender);
    void syncAll(const platform::ActionArgument& sender);
    void syncUsingManager(const platform::ActionArgument& sender);
    void orderFrontAboutWindow();
    // Makes the preferences window on first use and brings it to the front; closing drops it.
    void orderFrontPreferences();
    void showUpgradeWindow();
    void showIOSVersionWindow();
    void checkForUpdates();
    void openTarvikHomePage();
    void openTarvikFAQPage();
    void openTarvikForum();
    void openTarvikTwitterPage();
    void openMacAppStoreReviewPage();
    void showLicenseAgreement();
    bool validateMenuItem(platform::MenuItem& item) override;

    // The maker's notices of the next version and of the phone app; a sender forces the
    // check. Without a notice server in the build nothing is checked.
    void checkForNewVersionUpgradeAndShow(bool force);
    void checkForIOSVersionAndShow(bool force);
    TarvikPreferencesWindowController* preferencesController() const { return m_preferencesController.get(); }
    TarvikRemoteNotificationController* remoteNotificationController() const { return m_remoteNotificationController.get(); }

    // Equipment reminders: a click shows the item in its document, or waits until that
    // document's main window is ready.
    void didActivateNotification(platform::UserNotificationCenter& center,
                                 const platform::UserNotification& notification) override;
    bool attemptToShowEquipmentWithId(const QString& equipmentId, const QString& documentId);
    const QHash<QString, QString>& pendingEquipmentNotifications() const { return m_pendingEquipmentNotifications; }
    // How a found document shows the item; tests record it instead.
    using EquipmentPresenter = std::function<void(TarvikDocument&, const QString& equipmentId)>;
    void setEquipmentPresenter(EquipmentPresenter presenter) { m_presentEquipment = std::move(presenter); }

    // The Moveslink settings offer; answers whether the change was made.
    bool offerMoveslinkSettingsChange();
    // Where the Moveslink settings file is (tests name another).
    void setMoveslinkSettingsPath(const QString& path) { m_moveslinkSettingsPath = path; }

protected:
    // Runs the offer's alert; answers the button (1000 for the first).
    virtual long runModalAlert(platform::Alert& alert);

private:
    void ignoreWithoutDocumentWindow();
    void forwardToMainWindowController(const QString& action, const platform::ActionArgument& sender);
    static void openLink(const QString& address);
    void preferencesWindowIsClosing(const platform::Notification& notification);
    void observeEquipmentNotifications();
    void documentWindowControllerDidFinishSetup(const platform::Notification& notification);
    void checkRemoteNotice(std::unique_ptr<TarvikRemoteNotificationController>& checker, const TarvikRemoteNotice& notice,
                           bool force);

    AppLaunchOptions m_options;
    AppLinks m_links;
    DocumentTypeRegistration m_registerTypes;
    std::unique_ptr<TarvikDocumentController> m_documentController;
    std::shared_ptr<platform::Menu> m_mainMenu;
    QString m_moveslinkSettingsPath;
    bool m_applicationIsTerminating = false;
    std::shared_ptr<TarvikPreferencesWindowController> m_preferencesController;
    platform::NotificationObservation m_preferencesWindowClosing;
    std::unique_ptr<TarvikRemoteNotificationController> m_v5UpgradeNotificationController;
    std::unique_ptr<TarvikRemoteNotificationController> m_remoteNotificationController;
    // Document id → equipment id of reminders clicked while the document was not open.
    QHash<QString, QString> m_pendingEquipmentNotifications;
    EquipmentPresenter m_presentEquipment;
    platform::NotificationObservation m_windowSetupObservation;
};
