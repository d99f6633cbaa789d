// The welcome panel of an empty document with the real sync manager, the demo files and the
// test clock.
#include "SyncManagerTestSupport.h"

#include "src/app/AppLinks.h"
#include "src/app/TarvikEmptyDocumentMessageViewController.h"
#include "src/app/TarvikEmptyDocumentOverlayController.h"
#include "src/app/TarvikEmptyDocumentOverlayViews.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/windows/AthleteDetailsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapView.h"
#include "support/Screenshots.h"
#include "platform/archive/PropertyList.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/UserPlaces.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <cmath>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tarvik::test;
using Overlay = TarvikEmptyDocumentOverlayController;

namespace {

// Records the documents the panel asks to open; every open fails.
class RefusingDocumentController : public platform::DocumentController {
public:
    // Records every URL asked for and the display flag, then reports failure through the
    // completion when one is given. This lets a test check that the panel stays after a failed
    // open.
    void openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion) override
    {
        opened.append(url);
        displayed = display;
        if (completion)
            completion(nullptr, false, platform::Error(QStringLiteral("test"), 1, QStringLiteral("refused")));
    }
    QList<QUrl> opened;
    bool displayed = false;
};

// The "OpenDocuments" lists of the earlier versions, written beside the test's own defaults.
class EarlierDomains {
public:
    // Removes the plist of every earlier identifier, so each test, or each table row, starts
    // without lists from earlier runs.
    ~EarlierDomains()
    {
        for (const QString& identifier : Overlay::earlierApplicationIdentifiers())
            QFile::remove(path(identifier));
    }
    static QString path(const QString& identifier)
    {
        // Each earlier domain is a .plist named after its identifier, in the same folder as the
        // test's standard defaults file.
        return QFileInfo(platform::UserDefaults::standardPath()).dir().filePath(identifier + QStringLiteral(".plist"));
    }
    static void write(const QString& identifier, const QVariant& openDocuments)
    {
        QDir().mkpath(QFileInfo(path(identifier)).path());
        QFile file(path(identifier));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes a property list whose only key is OpenDocuments, holding any value. This lets
        // tests store values that are not arrays.
        file.write(platform::PropertyList::toXml(QVariantMap{{QStringLiteral("OpenDocuments"), openDocuments}}));
    }
};

// Points home, application support and mounted volumes at a temporary folder, so syncing and file
// lookups stay inside the test.
class EmptyDocumentOverlayTest : public SyncManagerTest {
protected:
    void SetUp() override
    {
        SyncManagerTest::SetUp();
        // No device of this machine takes part, so a sync of all items finds nothing.
        platform::UserPlaces::overrideMountedLocalVolumePaths(QStringList());
        // Home and application support both go to the same temporary folder, which is removed with
        // the fixture.
        platform::UserPlaces::overrideHomePath(places.path());
        platform::UserPlaces::overrideApplicationSupportPath(places.path());
        // A preference that would change the selection after an import is turned off.
        AppPreferences::sharedPreferences().setSelectMostRecentActivityAfterImport(false);
    }
    void TearDown() override
    {
        // The window controller is released and the main queue drained before the path overrides
        // are lifted, so any work queued by its teardown still sees the temporary paths.
        controller.reset();
        platform::MainQueue::drain();
        platform::UserPlaces::overrideMountedLocalVolumePaths(std::nullopt);
        platform::UserPlaces::overrideHomePath(std::nullopt);
        platform::UserPlaces::overrideApplicationSupportPath(std::nullopt);
        SyncManagerTest::TearDown();
    }
    // Builds the window over the fixture's empty data at a fixed 1200×760 size, so the layout
    // checks have known numbers. It then drains the main queue, after which the empty-document
    // panel must be installed.
    void openWindow()
    {
        controller = std::make_shared<TarvikWindowController>(data, data->preferencesRef());
        ASSERT_NE(controller->window(), nullptr);
        controller->window()->setFrame(QRectF(40, 40, 1200, 760), false);
        controller->window()->makeKeyAndOrderFront();
        platform::MainQueue::drain();
        ASSERT_NE(panel(), nullptr);
    }
    // Null once the panel has been removed from the window controller.
    Overlay* panel() const { return controller->emptyDocumentOverlayController(); }
    // Runs the clock on in animation frames, with the main queue's work in between.
    void run(double seconds)
    {
        for (double done = 0; done < seconds; done += 1.0 / 60) {
            clock.advance(1.0 / 60);
            platform::TimedAnimation::runFrame();
            platform::MainQueue::drain();
        }
    }
    // From the welcome step to the sync step through the panel's own button.
    void continueToSyncStep()
    {
        run(Overlay::kSlideDelay + Overlay::kSlideDuration);
        panel()->stepButton()->performClick();
        run(0.6);
        panel()->stepButton()->performClick();
        run(0.8);
        ASSERT_EQ(panel()->currentViewControllerIndex(), Overlay::SyncStep);
    }
    // Map interaction is disabled while the panel covers the map.
    bool mapControlsHidden() const { return controller->mapView()->preferences()->mapInteractionDisabled(); }
    bool hidden(const char* area) const { return controller->multiSplitView()->isAreaHidden(QString::fromLatin1(area)); }

    QTemporaryDir places;
    platform::ScopedManualClock clock{platform::Date(900000000.0)};
    std::shared_ptr<TarvikWindowController> controller;
};

} // namespace

TEST_F(EmptyDocumentOverlayTest, ThePanelSlidesInAndLeadsToTheAthleteFormWhosePrivacyTextFadesInAndOut)
{
    openWindow();
    Overlay& overlay = *panel();
    platform::View* content = controller->multiSplitView()->superview();
    ASSERT_EQ(overlay.view()->superview(), content);
    ASSERT_EQ(overlay.blurView()->superview(), content);
    const auto& subviews = content->subviews();
    // The index in the content view's subviews gives the stacking order: the split view lies below
    // the blur view, and the blur view directly below the panel.
    const auto at = [&](platform::View* view) { return std::find(subviews.begin(), subviews.end(), view) - subviews.begin(); };
    EXPECT_LT(at(controller->multiSplitView()), at(overlay.blurView()));
    EXPECT_EQ(at(overlay.blurView()) + 1, at(overlay.view())) << "the backdrop lies just below the panel";
    EXPECT_TRUE(mapControlsHidden());
    EXPECT_TRUE(overlay.upgradeButton()->isHidden());
    EXPECT_EQ(overlay.stepButton()->title(), QStringLiteral("Continue"));
    EXPECT_EQ(overlay.stepButton()->keyEquivalent(), QStringLiteral("\r"));

    // Resting: centred and two thirds up the map, after a second's wait and the slide.
    const QRectF resting = overlay.frameInOverlay(controller->multiSplitView());
    // Before the delay and slide, the panel sits more than 500 points to the right of its resting
    // place.
    EXPECT_GT(overlay.view()->frame().x(), resting.x() + 500);
    run(Overlay::kSlideDelay + Overlay::kSlideDuration + 0.05);
    EXPECT_EQ(overlay.view()->frame(), resting);
    EXPECT_EQ(overlay.blurView()->frame(), overlay.blurViewFrame());
    const QRectF split = controller->multiSplitView()->frame();
    // Centred, less a quarter of the steps' indent, which centres what the panel shows.
    EXPECT_NEAR(resting.center().x() + std::trunc(0.25 * overlay.containerView()->frame().x()), split.center().x(), 1);
    // The gap above is twice the gap below; with 300 free points, that is 200 above and 100 below.
    EXPECT_NEAR(resting.y() - split.y(), 2 * (split.bottom() - resting.bottom()), 2);

    // A click on the panel's background stops there: nothing below it on the map takes it.
    platform::Window& window = *controller->window();
    // A point in the panel's background, converted to window coordinates, hits the background
    // view. Clicking it leaves the first responder unchanged.
    const QPointF background = overlay.backgroundView()->convertPointToView(QPointF(300, 12), nullptr);
    EXPECT_EQ(window.contentView()->hitTest(background), overlay.backgroundView());
    platform::Responder* before = window.firstResponder();
    platform::EventSimulator(window).click(background);
    EXPECT_EQ(window.firstResponder(), before);

    // Continue leads to the athlete form, which takes the name field as first responder. The
    // privacy text starts hidden: still 0 after 0.9 s, partly shown by 1.2 s and fully shown by
    // 2.8 s.
    overlay.stepButton()->performClick();
    run(0.55);
    EXPECT_EQ(overlay.currentViewControllerIndex(), Overlay::AthleteStep);
    EXPECT_EQ(overlay.athleteDetailsViewController()->view()->superview(), overlay.containerView());
    EXPECT_EQ(window.firstResponder(), overlay.athleteDetailsViewController()->athleteNameField());
    EXPECT_EQ(overlay.privacyLabel()->alphaValue(), 0.0);
    run(0.9);
    EXPECT_EQ(overlay.privacyLabel()->alphaValue(), 0.0) << "not yet a second after the change";
    run(0.3);
    EXPECT_GT(overlay.privacyLabel()->alphaValue(), 0.0);
    run(1.6);
    EXPECT_EQ(overlay.privacyLabel()->alphaValue(), 1.0);

    // Leaving the form fades the privacy text out within 0.2 s. The form releases its athlete and
    // leaves the container, and the step button becomes Sync with all three buttons fully shown.
    overlay.stepButton()->performClick();
    run(0.2);
    EXPECT_EQ(overlay.privacyLabel()->alphaValue(), 0.0);
    run(0.5);
    EXPECT_EQ(overlay.currentViewControllerIndex(), Overlay::SyncStep);
    EXPECT_EQ(overlay.athleteDetailsViewController()->athlete(), nullptr) << "the form let its athlete go";
    EXPECT_EQ(overlay.athleteDetailsViewController()->view()->superview(), nullptr);
    EXPECT_EQ(overlay.stepButton()->title(), QStringLiteral("Sync"));
    for (platform::Button* button : {overlay.stepButton(), overlay.cloudButton(), overlay.demoButton()}) {
        EXPECT_FALSE(button->isHidden());
        EXPECT_EQ(button->alphaValue(), 1.0);
    }
    // The privacy text stays hidden on the sync step.
    run(1.5);
    EXPECT_EQ(overlay.privacyLabel()->alphaValue(), 0.0);
}

TEST_F(EmptyDocumentOverlayTest, SyncSendsSyncAllTheStartedNoticeShowsProgressAndAnEmptyResultReturnsToSync)
{
    openWindow();
    continueToSyncStep();
    Overlay& overlay = *panel();

    // Refused by the window (the track is being edited): no run, and the panel stays.
    data->preferencesRef()->setEditingTrackData(true);
    overlay.stepButton()->performClick();
    run(0.6);
    EXPECT_EQ(count(kTarvikSyncManagerStartedDataImportNotificationName), 0);
    EXPECT_EQ(overlay.currentViewControllerIndex(), Overlay::SyncStep);
    data->preferencesRef()->setEditingTrackData(false);

    // The sync starts within the click: the started notice is counted and the panel is on the
    // progress step before anything runs.
    overlay.stepButton()->performClick();
    EXPECT_EQ(count(kTarvikSyncManagerStartedDataImportNotificationName), 1);
    EXPECT_EQ(overlay.currentViewControllerIndex(), Overlay::ProgressStep);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(count(kTarvikSyncManagerCompletedEmptySyncNotificationName), 1);
    // After the empty result, the progress step holds for at least 0.35 s and is back at the sync
    // step by 1.15 s. The panel stays installed.
    run(0.35);
    EXPECT_EQ(overlay.currentViewControllerIndex(), Overlay::ProgressStep);
    run(0.8);
    EXPECT_EQ(overlay.currentViewControllerIndex(), Overlay::SyncStep);
    EXPECT_FALSE(overlay.isChangingStep());
    EXPECT_EQ(overlay.syncMessageController()->view()->superview(), overlay.containerView());
    run(0.2);
    EXPECT_EQ(overlay.stepButton()->alphaValue(), 1.0);
    EXPECT_EQ(controller->emptyDocumentOverlayController(), &overlay);
}

TEST_F(EmptyDocumentOverlayTest, TheDemoActivitiesBringTheDoneStepThenThePanelSlidesOutAndTheWindowOpensOut)
{
    openWindow();
    continueToSyncStep();
    Overlay& overlay = *panel();
    // The demo import adds two activities and starts the panel's removal.
    overlay.demoButton()->performClick();
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_EQ(data->activities().size(), 2);
    EXPECT_TRUE(controller->isRemovingEmptyDocumentOverlayController());
    controller->removeEmptyDocumentController(); // a second request is ignored
    // Through the progress step to the done step while the panel waits a second; then it slides out.
    const QRectF resting = overlay.view()->frame();
    run(0.9);
    EXPECT_EQ(overlay.view()->frame(), resting);
    EXPECT_TRUE(hidden("sidebar"));
    run(0.2);
    EXPECT_EQ(overlay.currentViewControllerIndex(), Overlay::DoneStep);
    EXPECT_FALSE(overlay.isChangingStep());
    EXPECT_LT(overlay.view()->frame().x(), resting.x());
    run(Overlay::kSlideDuration);
    EXPECT_EQ(panel(), nullptr);
    // The sidebar and collection reappear within 0.65 s with the first activity selected, and the
    // chart follows within a further 0.7 s. By then the map controls are back and the blur
    // backdrop is removed.
    run(0.65);
    EXPECT_FALSE(hidden("sidebar"));
    EXPECT_FALSE(hidden("collection"));
    ASSERT_EQ(controller->currentActivitySelection().size(), 1);
    EXPECT_EQ(controller->currentActivitySelection().first(), controller->currentActivityCollection().first());
    run(0.7);
    EXPECT_FALSE(hidden("chart"));
    EXPECT_FALSE(controller->isRemovingEmptyDocumentOverlayController());
    EXPECT_FALSE(mapControlsHidden());
    for (platform::View* view : controller->multiSplitView()->superview()->subviews())
        EXPECT_EQ(dynamic_cast<TarvikEmptyDocumentOverlayBackgroundBlurView*>(view), nullptr) << "the backdrop went too";

    // Emptied again, the window stays open and the panel does not come back.
    controller->deleteActivities(controller->currentActivityCollection());
    run(0.5);
    EXPECT_TRUE(data->activities().isEmpty());
    EXPECT_EQ(panel(), nullptr);
    EXPECT_FALSE(controller->isShowingEmptyDocument());
}

TEST_F(EmptyDocumentOverlayTest, AnEarlierVersionsOpenDocumentIsOfferedOnAButtonThatTakesReturnUntilContinue)
{
    QTemporaryDir files;
    const QString kept = files.filePath(QStringLiteral("Training.tarvik4"));
    const QString older = files.filePath(QStringLiteral("Older.tarvik3"));
    // Packages are folders, so creating the folders is enough for them to count as existing files.
    for (const QString& path : {kept, older})
        QDir().mkpath(path);
    EarlierDomains domains;
    // This list mixes a vanished path, a bare file name, a number and the kept package. The other
    // domain lists the older package. The panel is expected to offer only the kept package.
    EarlierDomains::write(QStringLiteral("com.hollin.tarvik4"),
                          QVariantList{files.filePath(QStringLiteral("Gone.tarvik4")), QStringLiteral("Training.tarvik4"), 7, kept});
    EarlierDomains::write(QStringLiteral("com.hollin.tarvik"), QVariantList{older});
    RefusingDocumentController documents;

    openWindow();
    Overlay& overlay = *panel();
    // With an offer, the upgrade button shows the file name, takes Return and bold text, and sits
    // within the row of cloud and demo buttons. The step button becomes New Log with no key.
    ASSERT_EQ(overlay.upgradeableURL(), QUrl::fromLocalFile(kept));
    EXPECT_FALSE(overlay.upgradeButton()->isHidden());
    EXPECT_EQ(overlay.upgradeButton()->title(), QStringLiteral("Open “Training.tarvik4”"));
    EXPECT_EQ(overlay.stepButton()->title(), QStringLiteral("New Log"));
    EXPECT_EQ(overlay.upgradeButton()->keyEquivalent(), QStringLiteral("\r"));
    EXPECT_TRUE(overlay.stepButton()->keyEquivalent().isEmpty());
    EXPECT_TRUE(overlay.upgradeButton()->font().isBold());
    EXPECT_LE(overlay.upgradeButton()->frame().right(), overlay.demoButton()->frame().right());
    EXPECT_GE(overlay.upgradeButton()->frame().left(), overlay.cloudButton()->frame().left());
    const auto* welcome = dynamic_cast<TarvikEmptyDocumentMessageViewController*>(overlay.currentViewController());
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->messageLabel()->stringValue().contains(overlay.upgradeButtonText()));

    // Return opens the file; the open fails, so the empty document stays as it is.
    run(Overlay::kSlideDelay + Overlay::kSlideDuration);
    platform::EventSimulator(*controller->window()).key(Qt::Key_Return, {}, QStringLiteral("\r"));
    platform::MainQueue::drain();
    EXPECT_EQ(documents.opened, QList<QUrl>{QUrl::fromLocalFile(kept)});
    EXPECT_TRUE(documents.displayed);
    EXPECT_EQ(panel(), &overlay);

    // Choosing New Log hides the offer, moves Return and bold text back to the step button, and
    // leads on to the athlete form.
    overlay.stepButton()->performClick();
    EXPECT_TRUE(overlay.upgradeButton()->isHidden());
    EXPECT_TRUE(overlay.upgradeButton()->keyEquivalent().isEmpty());
    EXPECT_EQ(overlay.stepButton()->keyEquivalent(), QStringLiteral("\r"));
    EXPECT_TRUE(overlay.stepButton()->font().isBold());
    run(0.6);
    EXPECT_EQ(overlay.currentViewControllerIndex(), Overlay::AthleteStep);
}

TEST_F(EmptyDocumentOverlayTest, NoOfferWithoutAListOfExistingFiles)
{
    QTemporaryDir files;
    struct Row {
        const char* name;
        std::optional<QVariant> openDocuments;
    };
    // Each row is a case with no offer: no plist at all, a string instead of a list, and a list of
    // only vanished files.
    const Row rows[] = {
        {"missing", std::nullopt},
        {"not an array", QVariant(files.path())},
        {"only vanished files", QVariant(QVariantList{files.filePath(QStringLiteral("Gone.tarvik4"))})},
    };
    for (const Row& row : rows) {
        // Created per row, so the files written for one row are removed before the next.
        EarlierDomains domains;
        if (row.openDocuments)
            for (const QString& identifier : Overlay::earlierApplicationIdentifiers())
                EarlierDomains::write(identifier, *row.openDocuments);
        // Built on its own, without a window; view() loads it so its buttons exist.
        Overlay overlay(data, nullptr);
        overlay.view();
        EXPECT_FALSE(overlay.setupUpgradeableDocument()) << row.name;
        EXPECT_FALSE(overlay.upgradeableURL()) << row.name;
        EXPECT_TRUE(overlay.upgradeButton()->isHidden()) << row.name;
        EXPECT_EQ(overlay.stepButton()->keyEquivalent(), QStringLiteral("\r")) << row.name;
    }
}

TEST_F(EmptyDocumentOverlayTest, TheSupportedDevicesLinkLivesUnderTheHomePageAndHidesWithoutOne)
{
    AppLinks links;
    // With no home page there is no link. With one, the link is the home page plus
    // faq.html#devices.
    EXPECT_TRUE(TarvikEmptyDocumentMessageViewController::supportedDevicesAddress(links).isEmpty());
    links.homePage = QStringLiteral("https://tarvik.example/");
    EXPECT_EQ(TarvikEmptyDocumentMessageViewController::supportedDevicesAddress(links),
              QStringLiteral("https://tarvik.example/faq.html#devices"));
    TarvikEmptyDocumentMessageViewController sync(TarvikEmptyDocumentMessageViewController::Sync);
    sync.view();
    // The link label is hidden exactly when the build's own links have no home page.
    EXPECT_EQ(sync.linkLabel()->isHidden(), AppLinks::fromBuildConfiguration().homePage.isEmpty());
    EXPECT_TRUE(sync.progressView()->isHidden());
    // The progress variant swaps the message for a bar of unknown length.
    TarvikEmptyDocumentMessageViewController progress(TarvikEmptyDocumentMessageViewController::Progress);
    progress.view();
    EXPECT_TRUE(progress.messageLabel()->isHidden());
    EXPECT_FALSE(progress.progressView()->isHidden());
    EXPECT_TRUE(progress.progressView()->isIndeterminate());
}

TEST_F(EmptyDocumentOverlayTest, ScreenshotOfTheAthleteStep)
{
    // The athlete's name is set before the window opens so the form shows it in the screenshot.
    data->athlete()->setName(QStringLiteral("Ingrid"));
    openWindow();
    run(Overlay::kSlideDelay + Overlay::kSlideDuration + 1.0);
    panel()->stepButton()->performClick();
    // Four seconds on the athlete step is long enough for the privacy text to fade fully in, which
    // is asserted before the capture.
    run(4.0);
    ASSERT_EQ(panel()->privacyLabel()->alphaValue(), 1.0);
    EXPECT_TRUE(controller->window()->widget()->grab().toImage().save(screenshotPath(QStringLiteral("app-welcome-athlete-step"))));
}
