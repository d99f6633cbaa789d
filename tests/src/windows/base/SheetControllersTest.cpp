/*
 * Checks the progress and new-object sheet controllers on their own against a plain parent window.
 * Small subclasses supply the texts, count stop clicks, commits and discards, and record each end
 * code. A manual clock and the settle helper run queued work and one animation frame so deferred
 * updates can be seen. Progress reaches a save sheet through notifications whose sender is the
 * document's data, whether posted on the main thread or a worker.
 */
#include "src/core/data/TarvikData.h"
#include "src/windows/base/NewObjectSheetController.h"
#include "src/windows/base/ProgressSheetController.h"
#include "WindowBasesTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/TimedAnimation.h"

#include "platform/ui/UiTestSupport.h"

#include <thread>

using namespace platform;

namespace {

// Texts come from the constructor; an empty sub-message or button title makes the sheet leave that
// row out.
class TextsSheet : public ProgressSheetController {
public:
    TextsSheet(Document* document, QString sub, QString button)
        : ProgressSheetController(document), m_sub(std::move(sub)), m_button(std::move(button))
    {
    }
    QString mainMessage() const override { return QStringLiteral("Syncing"); }
    QString subMessage() const override { return m_sub; }
    QString buttonTitle() const override { return m_button; }
    void stopProgressClicked(const ActionArgument&) override { ++stops; }
    // Each end of the sheet appends its return code, so a run of several sheets can be checked in
    // order.
    void didEndSheetWithReturnCode(long code) override { codes.push_back(code); }
    int stops = 0;
    std::vector<long> codes;

private:
    QString m_sub, m_button;
};

// Counts what the sheet asks of the editor; commits always succeed.
class CountingEditor : public Editor {
public:
    bool commitEditing() override
    {
        ++commits;
        return true;
    }
    void discardEditing() override { ++discards; }
    int commits = 0, discards = 0;
};

// The colour is a field so a test can change it and have the view fetch it again.
class Orange : public QZLabelTextFieldBackgroundViewDelegate {
public:
    Color labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView&) override { return colour; }
    Color colour = Color::calibratedRGB(0.9, 0.5, 0.1);
};

// A new-object sheet whose editor is taller than the container and has a coloured top part.
class NewThingSheet : public NewObjectSheetController {
public:
    // The editor is registered with the object controller from the start, so the sheet's done and
    // cancel actions reach it.
    explicit NewThingSheet(Document* document) : NewObjectSheetController(document)
    {
        controller->objectDidBeginEditing(&editor);
    }
    View* detailsTopContainerView() const override { return top; }
    ObjectController* objectController() const override { return controller.get(); }
    QString headingText() const override { return QStringLiteral("New Shoe"); }
    void didEndSheetWithReturnCode(long code) override { codes.push_back(code); }

    std::shared_ptr<ObjectController> controller = std::make_shared<ObjectController>();
    CountingEditor editor;
    Orange orange;
    QZLabelTextFieldBackgroundView* top = nullptr;
    std::vector<long> codes;

protected:
    // A 480 by 160 details view holding a 50-high coloured part from y 110 to 160, the part the
    // heading strip is matched to.
    void awakeFromNib() override
    {
        auto* details = new View(QRectF(0, 0, 480, 160));
        top = new QZLabelTextFieldBackgroundView(QRectF(0, 110, 480, 50));
        top->setColorDelegate(&orange);
        details->addSubview(top);
        detailsContainer()->addSubview(details);
    }
};

} // namespace

class SheetControllersTest : public tarvik::test::UiTest {
protected:
    ScopedManualClock clock{Date(6000.0)};
    std::shared_ptr<DataDocument> document = std::make_shared<DataDocument>();
    Window parent{QRectF(100, 100, 600, 400)};

    // Drains before the base teardown so blocks queued by the sheets run while the fixture's
    // objects still exist.
    void TearDown() override
    {
        MainQueue::drain();
        UiTest::TearDown();
    }
    // Runs queued work, steps the clock half a second, draws one animation frame and drains again
    // for work the frame queued.
    void settle()
    {
        MainQueue::drain();
        clock.advance(0.5);
        TimedAnimation::runFrame();
        MainQueue::drain();
    }
};

TEST_F(SheetControllersTest, AProgressSheetShrinksByTheRowsItLeavesOut)
{
    TextsSheet full(document.get(), QStringLiteral("Step 1"), QStringLiteral("Stop"));
    TextsSheet noButton(document.get(), QStringLiteral("Step 1"), QString());
    TextsSheet bare(document.get(), QString(), QString());
    const double height = full.window()->frame().height();
    EXPECT_EQ(full.subMessageField()->stringValue(), QStringLiteral("Step 1"));
    EXPECT_EQ(full.mainMessageField()->stringValue(), QStringLiteral("Syncing"));
    EXPECT_FALSE(full.stopButton()->isHidden());
    EXPECT_FALSE(full.iconView()->image().isNull());
    // A missing button takes 40 off the height; a missing sub-message takes another 69 − 40 = 29,
    // so the bare sheet is 69 shorter than the full one.
    const double buttonTop = 40.0, subTop = 69.0;
    EXPECT_EQ(noButton.window()->frame().height(), height - buttonTop);
    EXPECT_TRUE(noButton.stopButton()->isHidden());
    EXPECT_EQ(bare.window()->frame().height(), height - (subTop - buttonTop) - buttonTop);
    EXPECT_TRUE(bare.subMessageField()->isHidden());
    // The indicator turns from the start.
    EXPECT_TRUE(full.progressIndicator()->isIndeterminate());
    EXPECT_TRUE(full.progressIndicator()->isAnimating());
    // The stop action is sent by name and reaches the subclass's stopProgressClicked.
    full.performAction(QStringLiteral("stopAction:"), nullptr);
    EXPECT_EQ(full.stops, 1);
}

TEST_F(SheetControllersTest, ANegativeProgressTurnsTheIndicatorAndALaterOneShowsTheShare)
{
    TextsSheet sheet(document.get(), QStringLiteral("Waiting"), QStringLiteral("Stop"));
    sheet.displaySheetForWindow(&parent);
    EXPECT_EQ(parent.attachedSheet(), sheet.window());
    // A negative value switches to an indeterminate, animating indicator.
    sheet.updateProgressWithMessage(QString(), -1);
    EXPECT_TRUE(sheet.progressIndicator()->isIndeterminate());
    EXPECT_TRUE(sheet.progressIndicator()->isAnimating());
    EXPECT_EQ(sheet.subMessageField()->stringValue(), QStringLiteral("Waiting")); // no message: kept
    sheet.updateProgressWithMessage(QStringLiteral("12 of 24"), 0.5);
    EXPECT_FALSE(sheet.progressIndicator()->isIndeterminate());
    // The value is read after settle, once queued work and an animation frame have run.
    settle();
    EXPECT_DOUBLE_EQ(sheet.progressIndicator()->progress(), 0.5);
    EXPECT_EQ(sheet.subMessageField()->stringValue(), QStringLiteral("12 of 24"));
    // Dismissing detaches the sheet at once; the end code 0 arrives only with the next drain.
    sheet.dismissProgress();
    EXPECT_EQ(parent.attachedSheet(), nullptr);
    MainQueue::drain();
    EXPECT_EQ(sheet.codes, std::vector<long>{0});
    EXPECT_FALSE(sheet.window()->isVisible());
}

TEST_F(SheetControllersTest, SavingProgressFromAWorkerReachesTheSheetOnTheMainThreadOnlyWithAPositiveTotal)
{
    auto sheet = std::make_unique<DocumentSaveProgressSheetController>(document.get());
    sheet->displaySheetForWindow(&parent);
    // Posts the saving notification from a separate thread and joins it, so the post has returned
    // before the next check; a missing total leaves its key out of the map.
    const auto postFromWorker = [&](QVariant total, QVariant counter) {
        QVariantMap info;
        if (total.isValid())
            info.insert(kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName, total);
        info.insert(kTarvikDataActivityDocumentLoadingProgressCounterKeyName, counter);
        std::thread worker([&] {
            NotificationCenter::defaultCenter().post(kTarvikDataActivityDocumentSavingProgressNotificationName,
                                                     document->data.get(), info);
        });
        worker.join();
    };
    // No total and a zero total are both dropped, and the indicator stays indeterminate.
    postFromWorker(QVariant(), 3);
    postFromWorker(0, 3);
    settle();
    EXPECT_TRUE(sheet->progressIndicator()->isIndeterminate()); // ignored

    // 50 of 200: nothing changes until settle runs the main-thread work, then 0.25 shows.
    postFromWorker(200, 50);
    EXPECT_TRUE(sheet->progressIndicator()->isIndeterminate()); // not touched on the worker
    settle();
    EXPECT_FALSE(sheet->progressIndicator()->isIndeterminate());
    EXPECT_DOUBLE_EQ(sheet->progressIndicator()->progress(), 0.25);

    // Queued for the main thread, then the sheet goes away first.
    postFromWorker(200, 150);
    // The sheet is destroyed while the 150-of-200 update is still queued, then the queue is
    // drained; the parent ends with no sheet attached.
    sheet.reset();
    MainQueue::drain();
    EXPECT_EQ(parent.attachedSheet(), nullptr);
}

TEST_F(SheetControllersTest, TheSheetHearsTheRealDataRootBySenderIdentity)
{
    // A document that hands out a freshly made data root as its data object.
    class RealDocument : public Document, public TarvikDocumentDataSource {
    public:
        Object* tarvikDataObject() const override { return data.get(); }
        std::shared_ptr<TarvikData> data = TarvikData::makeNew();
    } real;
    DocumentSaveProgressSheetController sheet(&real);
    // Loading the window sets the sheet up before anything is posted.
    sheet.window();
    const TarvikData* poster = real.data.get(); // posted as the data itself, not through its base
    NotificationCenter::defaultCenter().post(kTarvikDataActivityDocumentSavingProgressNotificationName, poster,
                                             {{kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName, 4},
                                              {kTarvikDataActivityDocumentLoadingProgressCounterKeyName, 1}});
    settle();
    // 1 of 4 is 0.25, so the sheet matched the poster to the document's data.
    EXPECT_DOUBLE_EQ(sheet.progressIndicator()->progress(), 0.25);
}

TEST_F(SheetControllersTest, ANewObjectSheetGrowsForItsEditorColoursItsHeadingAndEndsWithItsCodes)
{
    auto sheet = std::make_unique<NewThingSheet>(document.get());
    Window* window = sheet->window();
    EXPECT_EQ(sheet->addButton()->title(), QStringLiteral("Add"));
    EXPECT_EQ(sheet->cancelButton()->title(), QStringLiteral("Cancel"));
    EXPECT_EQ(sheet->headingLabel()->stringValue(), QStringLiteral("New Shoe"));
    // The window comes out 260 high around the 160-high details view.
    EXPECT_EQ(window->frame().height(), 200.0 + 60.0);
    EXPECT_EQ(sheet->detailsContainer()->frame().height(), 160.0);
    // The editor's view sits at y 0 inside the container.
    EXPECT_EQ(sheet->detailsContainer()->subviews()[0]->frame().y(), 0.0);
    // The heading strip takes the editor's colour and reaches down to its top part.
    EXPECT_EQ(sheet->backgroundView()->labelBackgroundView(), sheet->top);
    EXPECT_EQ(sheet->top->backgroundChangedDelegate(), sheet.get());
    // The top part's frame in content coordinates, for comparison with the heading background.
    const QRectF topInContent = sheet->top->superview()->convertRectToView(sheet->top->frame(), window->contentView());
    EXPECT_EQ(sheet->backgroundView()->frame().y(), topInContent.y());
    EXPECT_EQ(sheet->backgroundView()->frame().bottom(), window->contentView()->bounds().height());
    EXPECT_EQ(sheet->headingLabel()->textColor(), sheet->top->backgroundContrastColorForView(sheet->headingLabel()).toQColor());
    // Switching to near-white and telling the view its background changed must update the heading
    // colour again.
    sheet->orange.colour = Color::calibratedWhite(0.95);
    sheet->top->viewDidUpdateBackgroundColor();
    EXPECT_EQ(sheet->headingLabel()->textColor(), sheet->top->backgroundContrastColorForView(sheet->headingLabel()).toQColor());

    sheet->displaySheetForWindow(&parent);
    // Cancel discards the edits and ends with code 0; done commits them and ends with code 1,
    // recorded in that order.
    sheet->performAction(QStringLiteral("cancelAddingActivity:"), nullptr);
    MainQueue::drain();
    EXPECT_EQ(sheet->editor.discards, 1);
    sheet->displaySheetForWindow(&parent);
    sheet->performAction(QStringLiteral("doneAddingActivity:"), nullptr);
    MainQueue::drain();
    EXPECT_EQ(sheet->editor.commits, 1);
    EXPECT_EQ(sheet->codes, (std::vector<long>{0, 1}));

    QZLabelTextFieldBackgroundView* top = sheet->top;
    // QPointer goes null when the view is deleted, which shows the editor's views were destroyed
    // with the sheet.
    QPointer<QZLabelTextFieldBackgroundView> alive(top);
    sheet.reset(); // its window and the editor's views go with it
    EXPECT_TRUE(alive.isNull());
}
