/*
 * Sets up the application around one TarvikDocumentController: the constructor picks how document
 * types get registered, and applicationWillFinishLaunching makes the controller, the main menu and
 * the Fitbit URL handler, then opens or restores documents. Menu commands reach this object
 * through the action table: import and sync commands go on to the current document's window
 * controller, and link commands open the build's addresses. validateMenuItem keeps main-window
 * items reset and disabled while they land here, and hides items whose address or resource is
 * empty. The terminating flag is kept in step on the controller through terminate, cancellation
 * and applicationWillTerminate.
 */
#include "src/app/AppDelegate.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZAboutWindowController.h"
#include "framework/controls/QZLinkOpener.h"
#include "platform/core/Bundle.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include <QWidget> // the alert keeps its accessory view
#include "platform/ui/DocumentType.h"
#include "platform/ui/Event.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/WindowController.h"
#include "src/app/MainMenu.h"
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentController.h"
#include "src/app/TarvikPreferencesWindowController.h"
#include "src/app/URLDecoding.h"
#include "src/network/TarvikRemoteNotificationController.h"

#include <QDesktopServices>
#include <QHash>
#include <QUrl>

using platform::localized;

// Built once and shared by every instance. The base table is null, so only these selectors resolve
// here. Several main-window selectors map to a no-op only so that validateMenuItem sees them and
// can reset them while no document window takes them.
const platform::ActionTable& AppDelegate::staticActionTable()
{
    static const platform::ActionTable table =
        platform::ActionTableBuilder<AppDelegate>(nullptr)
            .action(QStringLiteral("terminate:"), &AppDelegate::terminate)
            .action(QStringLiteral("importDataFromFile:"), &AppDelegate::importDataFromFile)
            .action(QStringLiteral("syncWithDevice:"), &AppDelegate::syncWithDevice)
            .action(QStringLiteral("syncAll:"), &AppDelegate::syncAll)
            .action(QStringLiteral("syncUsingManager:"), &AppDelegate::syncUsingManager)
            // Main-window items: here only to be reset and disabled while no document window takes them.
            .action(QStringLiteral("toggleWindowFeatureSidebar:"), &AppDelegate::ignoreWithoutDocumentWindow)
            .action(QStringLiteral("toggleWindowFeatureActivities:"), &AppDelegate::ignoreWithoutDocumentWindow)
            .action(QStringLiteral("toggleWindowFeatureTrack:"), &AppDelegate::ignoreWithoutDocumentWindow)
            .action(QStringLiteral("toggleWindowFeatureChart:"), &AppDelegate::ignoreWithoutDocumentWindow)
            .action(QStringLiteral("toggleFocusMode:"), &AppDelegate::ignoreWithoutDocumentWindow)
            .action(QStringLiteral("switchActivityBasedSetupToCommon:"), &AppDelegate::ignoreWithoutDocumentWindow)
            .action(QStringLiteral("switchActivityBasedSetupToCategory:"), &AppDelegate::ignoreWithoutDocumentWindow)
            .action(QStringLiteral("switchActivityBasedSetupToActivityType:"), &AppDelegate::ignoreWithoutDocumentWindow)
            .action(QStringLiteral("orderFrontAboutWindow:"), &AppDelegate::orderFrontAboutWindow)
            .action(QStringLiteral("orderFrontPreferences:"), &AppDelegate::orderFrontPreferences)
            .action(QStringLiteral("showUpgradeWindow:"), &AppDelegate::showUpgradeWindow)
            .action(QStringLiteral("showIOSVersionWindow:"), &AppDelegate::showIOSVersionWindow)
            .action(QStringLiteral("checkForUpdates:"), &AppDelegate::checkForUpdates)
            .action(QStringLiteral("openTarvikHomePage:"), &AppDelegate::openTarvikHomePage)
            .action(QStringLiteral("openTarvikFAQPage:"), &AppDelegate::openTarvikFAQPage)
            .action(QStringLiteral("openTarvikForum:"), &AppDelegate::openTarvikForum)
            .action(QStringLiteral("openTarvikTwitterPage:"), &AppDelegate::openTarvikTwitterPage)
            .action(QStringLiteral("openMacAppStoreReviewPage:"), &AppDelegate::openMacAppStoreReviewPage)
            .action(QStringLiteral("showLicenseAgreement:"), &AppDelegate::showLicenseAgreement)
            .build();
    return table;
}

// The default registration asks the platform for the declared document types and gives each one a
// factory that makes a fresh TarvikDocument. setDocumentTypeRegistration can replace it, but only
// before launch, when it is run.
AppDelegate::AppDelegate(AppLaunchOptions options, AppLinks links) : m_options(std::move(options)), m_links(std::move(links))
{
    m_registerTypes = [](TarvikDocumentController& controller) {
        QString error;
        const std::vector<platform::DocumentType> types = platform::declaredDocumentTypes(&error);
        // An empty list is only logged with the platform's error text; launch goes on with a
        // controller that knows no types.
        if (types.empty())
            platform::logLine(QStringLiteral("Application: no document types: %1").arg(error));
        for (const platform::DocumentType& type : types)
            controller.registerDocumentType(type, [] { return std::make_shared<TarvikDocument>(); });
    };
}

// Each shared hook is cleared only while it still points at this delegate or its menu, so one
// installed later by another object stays in place.
AppDelegate::~AppDelegate()
{
    platform::Application& application = platform::Application::shared();
    if (application.delegate() == this)
        application.setDelegate(nullptr);
    if (application.mainMenu() == m_mainMenu)
        application.setMainMenu(nullptr);
    // Only applicationWillFinishLaunching both makes the controller and installs the URL handler,
    // so a controller means the handler belongs to this delegate.
    if (m_documentController) // launched: the handler is this delegate's
        application.setURLHandler(QStringLiteral("tarvik-fitbit"), nullptr);
    platform::UserNotificationCenter& notifications = platform::UserNotificationCenter::defaultUserNotificationCenter();
    if (notifications.delegate() == this)
        notifications.setDelegate(nullptr);
}

// ---- launching ----

void AppDelegate::applicationWillFinishLaunching()
{
    // The controller comes first: the menu is built with it, and types must be registered before
    // any document is restored or opened.
    m_documentController = std::make_unique<TarvikDocumentController>();
    if (m_registerTypes)
        m_registerTypes(*m_documentController);
    m_mainMenu = buildMainMenu(this, m_documentController.get());
    platform::Application::shared().setMainMenu(m_mainMenu);
    // The handler keeps a raw this; the destructor removes it once launching has made the
    // controller.
    platform::Application::shared().setURLHandler(QStringLiteral("tarvik-fitbit"),
                                                  [this](const QString& url) { handleURLEvent(url); });
    // Alt is this desktop's Option key; where the desktop does not report held keys the
    // command line asks instead.
    if ((platform::Event::currentModifierFlags() & platform::OptionKeyMask) || m_options.newDocument)
        m_documentController->openUntitledDocument();
    else
        m_documentController->restoreDocuments(!m_options.opensDocuments);
}

void AppDelegate::applicationDidFinishLaunching(const QVariantMap&)
{
    // The offer runs only while the Moveslink 1 preference is on; equipment reminders are observed
    // in either case.
    if (AppPreferences::sharedPreferences().suuntoMoveslink1Enabled())
        offerMoveslinkSettingsChange();
    // A click after the program quit cannot start it, so no launch carries a notification.
    observeEquipmentNotifications();
}

bool AppDelegate::offerMoveslinkSettingsChange()
{
    // An empty test path falls back to the default settings path.
    const QString path = m_moveslinkSettingsPath.isEmpty() ? AppPreferences::suuntoMovesCountSettingsPath() : m_moveslinkSettingsPath;
    // The first call, with false, decides whether there is anything to offer; false ends here
    // before any alert shows. The second call, with true, makes the change.
    if (!AppPreferences::checkOrSetupSuuntoMovesCountApp(false, path))
        return false;
    platform::Alert alert;
    alert.setMessageText(localized(QStringLiteral("UI:OSX:IMPORT:SUUNTO:MOVESLINK:Title")));
    alert.setInformativeText(localized(QStringLiteral("UI:OSX:IMPORT:SUUNTO:MOVESLINK:Description")));
    alert.addButtonWithTitle(localized(QStringLiteral("UI:OSX:IMPORT:SUUNTO:MOVESLINK:Apply Change")));
    alert.addButtonWithTitle(localized(QStringLiteral("UI:OSX:IMPORT:SUUNTO:MOVESLINK:Don't Change")));
    // Only the first button, Apply Change, goes on; any other answer leaves the file as it is.
    if (runModalAlert(alert) != platform::AlertFirstButtonReturn)
        return false;
    // A running Moveslink program is not asked to quit here: there is no such program on this
    // desktop to ask; the settings file is rewritten for its next start.
    return AppPreferences::checkOrSetupSuuntoMovesCountApp(true, path);
}

// Virtual so that a subclass can answer the alert without running a modal loop.
long AppDelegate::runModalAlert(platform::Alert& alert)
{
    return alert.runModal();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    // Before launch there is no controller and the reopen is left to the application.
    if (!m_documentController)
        return false;
    // The answer is true only when the controller did nothing and windows are visible. For
    // example, handled true gives false whatever the windows; handled false with visible windows
    // gives true.
    const bool handled = m_documentController->restoreMostRecentlyClosedDocumentOrOpenUntitledDocumentIfNecessary();
    return !handled && hasVisibleWindows;
}

// ---- quitting ----

void AppDelegate::terminate()
{
    // The flag is set before the application is asked to quit, so documents closing on the way see
    // it; applicationDidCancelTermination clears it again.
    if (m_documentController)
        m_documentController->setApplicationIsTerminating(true);
    platform::Application::shared().terminate();
}

void AppDelegate::applicationDidCancelTermination()
{
    if (m_documentController)
        m_documentController->setApplicationIsTerminating(false);
}

void AppDelegate::applicationWillTerminate()
{
    if (m_documentController)
        m_documentController->setApplicationIsTerminating(true);
    // The delegate's own flag is only ever set; it stays true for the rest of the run.
    m_applicationIsTerminating = true;
    platform::logLine(QStringLiteral("Application: quitting with %1 documents listed for the next launch")
                          .arg(TarvikDocumentController::storedOpenDocumentPaths().size()));
}

// ---- documents and their commands ----

TarvikDocument* AppDelegate::currentDocument()
{
    if (!m_documentController)
        return nullptr;
    // Asking for the current document with none open makes a new one, so callers get a document
    // whenever the controller exists.
    if (m_documentController->documents().empty())
        m_documentController->newDocument();
    // The controller's current document wins when it is a TarvikDocument; otherwise the first
    // TarvikDocument in the list is used.
    if (auto* current = dynamic_cast<TarvikDocument*>(m_documentController->currentDocument()))
        return current;
    return m_documentController->firstTarvikDocument();
}

void AppDelegate::ignoreWithoutDocumentWindow() {}

// Nothing happens, and nothing is reported, when there is no document, it has no window
// controller, or that controller does not take the action.
void AppDelegate::forwardToMainWindowController(const QString& action, const platform::ActionArgument& sender)
{
    TarvikDocument* document = currentDocument();
    platform::WindowController* controller = document ? document->controller() : nullptr;
    if (controller && controller->respondsToAction(action))
        controller->performAction(action, sender);
}

void AppDelegate::importDataFromFile(const platform::ActionArgument& sender)
{
    forwardToMainWindowController(QStringLiteral("importDataFromFile:"), sender);
}

void AppDelegate::syncWithDevice(const platform::ActionArgument& sender)
{
    forwardToMainWindowController(QStringLiteral("syncWithDevice:"), sender);
}

void AppDelegate::syncAll(const platform::ActionArgument& sender)
{
    forwardToMainWindowController(QStringLiteral("syncAll:"), sender);
}

void AppDelegate::syncUsingManager(const platform::ActionArgument& sender)
{
    forwardToMainWindowController(QStringLiteral("syncUsingManager:"), sender);
}

// ---- the Fitbit login's callback ----

void AppDelegate::handleURLEvent(const QString& url)
{
    // The URL is decoded only as far as it decodes validly. It must start with the callback prefix
    // and have something after it: the bare prefix alone is ignored, and for the prefix followed
    // by abc the token posted is abc.
    const QString text = URLDecodedStringAsFarAsValid(url);
    if (!text.startsWith(kFitbitCallbackPrefix) || text.size() == kFitbitCallbackPrefix.size())
        return;
    // The token is a credential: the log says that one came, never what it is.
    platform::logLine(QStringLiteral("Received Fitbit authorization token"));
    platform::NotificationCenter::defaultCenter().post(
        kReceivedFitbitAuthorizationTokenResponseNotificationName, nullptr,
        {{kReceivedFitbitAuthorizationTokenResponseKeyName, text.mid(kFitbitCallbackPrefix.size())}});
}

// ---- About, updates, help ----

void AppDelegate::orderFrontAboutWindow()
{
    QZAboutWindowController::showAboutWindow();
}

void AppDelegate::openLink(const QString& address)
{
    // Build links may be empty; an empty one is ignored instead of opened.
    if (!address.isEmpty())
        QZLinkOpener::openLink(address);
}

void AppDelegate::checkForUpdates() { openLink(m_links.downloadPage); }
void AppDelegate::openTarvikHomePage() { openLink(m_links.homePage); }
void AppDelegate::openTarvikFAQPage() { openLink(m_links.faqPage()); }
void AppDelegate::openTarvikForum() { openLink(m_links.forum); }
void AppDelegate::openTarvikTwitterPage() { openLink(m_links.socialPage); }
void AppDelegate::openMacAppStoreReviewPage() { openLink(m_links.reviewPage); }

namespace {

QString licenseAgreementPath()
{
    // Empty when the bundle has no such resource; validateMenuItem hides the menu item then.
    return platform::Bundle::pathForResource(QStringLiteral("License Agreement"), QStringLiteral("rtf"));
}

} // namespace

void AppDelegate::showLicenseAgreement()
{
    const QString path = licenseAgreementPath();
    // The file is handed to the desktop's default handler for local files.
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool AppDelegate::validateMenuItem(platform::MenuItem& item)
{
    const QString action = item.action();
    static const QHash<QString, QString> resetTitles = {
        {QStringLiteral("toggleWindowFeatureSidebar:"), QStringLiteral("UI:OSX:Main Menu:Hide Sidebar")},
        {QStringLiteral("toggleWindowFeatureActivities:"), QStringLiteral("UI:OSX:Main Menu:Hide Activities")},
        {QStringLiteral("toggleWindowFeatureTrack:"), QStringLiteral("Hide Track")},
        {QStringLiteral("toggleWindowFeatureChart:"), QStringLiteral("Hide Chart")},
        {QStringLiteral("toggleFocusMode:"), QStringLiteral("UI:OSX:Main Menu:Enter Focus Mode")},
    };
    // These items take the titles they show with no window open, and stay disabled.
    if (const auto title = resetTitles.constFind(action); title != resetTitles.constEnd()) {
        item.setTitle(localized(*title));
        return false;
    }
    // Every item whose selector starts with this prefix, with or without a trailing colon, is
    // hidden and disabled.
    if (action.startsWith(QLatin1String("switchActivityBasedSetupTo"))) {
        item.setHidden(true);
        return false;
    }
    // The two sync items only get their titles here and fall through to the final true, so they
    // stay enabled and are forwarded when chosen.
    if (action == QLatin1String("syncWithDevice:"))
        item.setTitle(localized(QStringLiteral("Sync with GPS Device")));
    else if (action == QLatin1String("syncAll:"))
        item.setTitle(localized(QStringLiteral("UI:OSX:MainMenu:Sync All")));
    else if (action == QLatin1String("terminate:"))
        return !m_documentController || m_documentController->canCloseAllOpenDocuments();
    // Items whose address or resource this build lacks are hidden.
    static const QHash<QString, QString AppLinks::*> linkItems = {
        {QStringLiteral("checkForUpdates:"), &AppLinks::downloadPage},
        {QStringLiteral("openTarvikHomePage:"), &AppLinks::homePage},
        {QStringLiteral("openTarvikFAQPage:"), &AppLinks::homePage},
        {QStringLiteral("openTarvikForum:"), &AppLinks::forum},
        {QStringLiteral("openTarvikTwitterPage:"), &AppLinks::socialPage},
        {QStringLiteral("openMacAppStoreReviewPage:"), &AppLinks::reviewPage},
        {QStringLiteral("showUpgradeWindow:"), &AppLinks::noticeServer},
        {QStringLiteral("showIOSVersionWindow:"), &AppLinks::noticeServer},
    };
    if (const auto link = linkItems.constFind(action); link != linkItems.constEnd()) {
        // The member pointer reads the matching field of this delegate's links; an empty field
        // hides and disables the item.
        item.setHidden((m_links.**link).isEmpty());
        return !item.isHidden();
    }
    if (action == QLatin1String("showLicenseAgreement:")) {
        item.setHidden(licenseAgreementPath().isEmpty());
        return !item.isHidden();
    }
    // Any other action is enabled unchanged.
    return true;
}
