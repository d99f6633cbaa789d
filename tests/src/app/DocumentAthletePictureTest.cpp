/*
 * Tests a document's two athlete-picture commands: choosing an image file through an open panel,
 * and taking the account picture from the home folder. SetUp points HOME at a temporary folder,
 * installs a main-window factory that gives each document a plain 500 by 400 window, opens a
 * document and gives its athlete a blue 16 by 16 picture. Each check reads one pixel's colour to
 * tell whether the picture changed. TearDown closes the document, clears the factory and drains
 * the main queue before it restores HOME.
 */
#include "src/app/TarvikDocument.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/ModelRegistration.h"

#include "platform/core/Beep.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include "platform/ui/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// A document with a stand-in main window, and the home folder in a temporary place.
class DocumentAthletePictureTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // These registrations happen before initWithType makes the document's data.
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        previousHome = qgetenv("HOME");
        // With HOME in the temporary folder, the account-picture command looks for .face there,
        // where the second test writes it.
        qputenv("HOME", folder.path().toUtf8());
        TarvikDocument::setMainWindowControllerFactory([](TarvikDocument&) {
            auto made = std::make_shared<platform::WindowController>();
            made->setWindow(std::make_unique<platform::Window>(QRectF(0, 0, 500, 400)));
            return made;
        });
        document = std::make_shared<TarvikDocument>();
        ASSERT_TRUE(document->initWithType(kTarvikCurrentDocumentType, nullptr));
        document->makeTarvikWindowController();
        athlete().setPicture(picture(Qt::blue));
    }
    void TearDown() override
    {
        document->close();
        document.reset();
        // An empty factory returns later documents to the default main window.
        TarvikDocument::setMainWindowControllerFactory({});
        platform::MainQueue::drain();
        qputenv("HOME", previousHome);
        UiTest::TearDown();
    }
    TarvikAthlete& athlete() const { return *document->tarvikData()->athlete(); }
    static platform::Image picture(const QColor& colour)
    {
        QImage bitmap(16, 16, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(colour);
        return platform::Image::fromBitmap(bitmap);
    }
    QString writeImage(const QString& name, const QColor& colour) const
    {
        const QString path = QDir(folder.path()).filePath(name);
        picture(colour).writePng(path);
        return path;
    }
    // Every picture is filled with one colour, so pixel (2,2) gives that colour.
    QColor athleteColour() const { return athlete().picture().bitmap().pixelColor(2, 2); }
    // Runs the command and answers its panel with the file, or cancels it.
    void chooseFile(const QString& path)
    {
        // An empty path cancels the panel; in either case the panel must be released once the main
        // queue drains, which is why it is drained before the last check.
        document->selectAthletePictureFile();
        platform::OpenPanel* panel = document->athletePicturePanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->allowsMultipleSelection());
        EXPECT_TRUE(panel->allowedFileTypes().contains(QStringLiteral("png")));
        if (path.isEmpty())
            panel->cancel();
        else
            panel->choose({QUrl::fromLocalFile(path)});
        platform::MainQueue::drain();
        EXPECT_EQ(document->athletePicturePanel(), nullptr);
    }

    QTemporaryDir folder;
    QByteArray previousHome;
    std::shared_ptr<TarvikDocument> document;
};

} // namespace

TEST_F(DocumentAthletePictureTest, ThePictureFileCommandTakesAnImageAndSilentlyIgnoresEverythingElse)
{
    // The baseline beep count lets the test check that rejecting a file and cancelling both stay
    // silent.
    const int beeps = platform::beepCount();
    // A file named as an image that is none.
    const QString fake = QDir(folder.path()).filePath(QStringLiteral("notes.png"));
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    chooseFile(fake);
    EXPECT_EQ(athleteColour(), QColor(Qt::blue));
    chooseFile(QString());
    EXPECT_EQ(athleteColour(), QColor(Qt::blue));
    EXPECT_EQ(platform::beepCount(), beeps);

    chooseFile(writeImage(QStringLiteral("portrait.png"), Qt::red));
    EXPECT_EQ(athleteColour(), QColor(Qt::red));
}

TEST_F(DocumentAthletePictureTest, TheUserPictureCommandDoesNothingWithoutAnAccountPicture)
{
    const int beeps = platform::beepCount();
    // The action is handled even with no .face in the home folder; the picture stays blue and
    // nothing beeps.
    EXPECT_TRUE(document->performAction(QStringLiteral("setAthletePictureToUserPicture:"), nullptr));
    EXPECT_EQ(athleteColour(), QColor(Qt::blue));
    EXPECT_EQ(platform::beepCount(), beeps);

    // Writing .face into the temporary HOME supplies the account picture that the command then
    // takes.
    writeImage(QStringLiteral(".face"), Qt::green);
    document->setAthletePictureToUserPicture();
    EXPECT_EQ(athleteColour(), QColor(Qt::green));
}
