// A service login in a saved document: what the user typed goes to the secret store, never
// into the package, and comes back from there when the document is opened again.
#include "DocumentFixture.h"

#include "src/app/TarvikSyncManager.h"

#include "framework/services/QZGarminConnectAccessController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/Screenshots.h"

#include <QDirIterator>
#include <QFile>
#include <QLineEdit>

using namespace tarvik::test;

namespace {

// Every byte of every file of a package.
QByteArray packageBytes(const QString& package)
{
    // Files are concatenated in the order the iterator visits them, subdirectories included; a
    // file that cannot be opened adds nothing and does not stop the walk.
    QByteArray bytes;
    QDirIterator files(package, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

bool holdsText(const QByteArray& bytes, const QString& text)
{
    // Copies the QString's raw buffer as UTF-16 in host byte order, two bytes per code unit, so
    // "ab" becomes 4 bytes. Looking for both this form and UTF-8 finds the text in either encoding
    // a package file might use.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes.contains(text.toUtf8()) || bytes.contains(utf16);
}

// The document's own sync manager, as its main window would make it, on a window of its own.
struct DocumentSyncManager {
    // The window is titled and brought to the front before the manager gets it as host, so sheets
    // the manager opens have a visible window to attach to. Turning UI suppression off lets the
    // login sheet really appear.
    explicit DocumentSyncManager(TarvikDocument& document)
        : host(std::make_unique<platform::Window>(QRectF(100, 100, 800, 600))),
          manager(std::make_unique<TarvikSyncManager>(document.tarvikData(), &document))
    {
        host->setStyleMask(platform::WindowStyleTitled);
        host->makeKeyAndOrderFront();
        manager->setHostWindow(host.get());
        manager->setSuppressUI(false);
    }
    // Resets the manager first and then drains the main queue, so blocks it queued run before the
    // host window goes with the remaining member.
    ~DocumentSyncManager()
    {
        manager.reset();
        platform::MainQueue::drain();
    }
    // Asks the manager to set up the Garmin Connect item and drains the queue so the sheet is
    // shown; the result is whatever login sheet controller the manager then holds, which callers
    // check for null.
    CloudLoginSheetController* openGarminLogin()
    {
        manager->setupSyncItem(manager->syncPreferences()->itemForType(TarvikSyncItemTypeGarminConnect));
        platform::MainQueue::drain();
        return manager->cloudLoginSheetController();
    }
    std::unique_ptr<platform::Window> host;
    std::unique_ptr<TarvikSyncManager> manager;
};

} // namespace

TEST_F(DocumentReadWrite, AGarminLoginIsKeptOutOfThePackageAndPrefillsTheSheetAfterReopening)
{
    const QString name = QStringLiteral("runner@example.org");
    const QString password = QStringLiteral("Pa55-w0rd-never-in-the-package");
    platform::Error error;
    auto document = std::dynamic_pointer_cast<TarvikDocument>(
        controller->makeUntitledDocumentOfType(controller->defaultType(), &error));
    ASSERT_TRUE(document);
    controller->addDocument(document);
    {
        DocumentSyncManager sync(*document);
        CloudLoginSheetController* login = sync.openGarminLogin();
        ASSERT_NE(login, nullptr);
        // A new untitled document has no stored login, so the sheet starts with an empty name.
        EXPECT_TRUE(login->nameField().isEmpty());
        // Each value is typed with a leading space; the stored password compared below has no
        // space, so the login path trims what was typed.
        for (auto [field, text] : {std::pair{login->nameTextField(), name}, std::pair{login->passwordTextField(), password}}) {
            field->lineEditor()->setText(QStringLiteral(" ") + text);
            Q_EMIT field->lineEditor()->textEdited(QStringLiteral(" ") + text);
        }
        login->loginButton()->performClick();
        platform::MainQueue::drain();
        const auto stored = document->tarvikData()->preferencesRef()->syncPreferences()->infoForType(
            TarvikSyncItemTypeGarminConnect);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->value(kQZGarminConnectAccessInfoPasswordKey).toString(), password);
        // After a Garmin login through the sheet, no cloud access controller is left running.
        EXPECT_EQ(sync.manager->currentCloudAccessController(), nullptr);
    }
    const QUrl url = QUrl::fromLocalFile(path(QStringLiteral("Login.tarvik5")));
    // The save is expected to report no error.
    ASSERT_FALSE(save(*document, url, platform::SaveOperation::SaveAs));
    const QByteArray bytes = packageBytes(url.toLocalFile());
    // An empty package would make the two absence checks below pass without proving anything.
    ASSERT_FALSE(bytes.isEmpty());
    // The password is in the document's sync preferences in memory, as checked above, yet neither
    // it nor the user name may appear in any package file in either encoding.
    EXPECT_FALSE(holdsText(bytes, password));
    EXPECT_FALSE(holdsText(bytes, name));
    // Closing, dropping the last reference and draining make the reopened document a fresh
    // instance, so whatever the sheet shows next must come back from storage and not from this
    // object.
    document->close();
    document.reset();
    platform::MainQueue::drain();

    Opened again = open(url.toLocalFile());
    ASSERT_TRUE(again.document);
    DocumentSyncManager sync(*again.document);
    CloudLoginSheetController* login = sync.openGarminLogin();
    ASSERT_NE(login, nullptr);
    // The sheet's values and the visible text field both hold the name; the password comes back
    // but its field stays masked.
    EXPECT_EQ(login->nameField(), name);
    EXPECT_EQ(login->passwordField(), password);
    EXPECT_EQ(login->nameTextField()->stringValue(), name);
    EXPECT_EQ(login->passwordTextField()->lineEditor()->echoMode(), QLineEdit::Password);
    // With both values prefilled, the login button is enabled without any typing.
    EXPECT_TRUE(login->loginButton()->isEnabled());
    EXPECT_TRUE(login->window()->widget()->grab().toImage().save(screenshotPath(QStringLiteral("app-cloud-login-sheet"))));
    // Cancelling lets the test check that a dismissed sheet does not remove the stored login.
    login->cancelButton()->performClick();
    platform::MainQueue::drain();
    // A cancelled login keeps what was stored.
    EXPECT_TRUE(again.document->tarvikData()->preferencesRef()->syncPreferences()->infoForType(TarvikSyncItemTypeGarminConnect));
}
