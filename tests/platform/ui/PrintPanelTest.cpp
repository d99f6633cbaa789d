/*
 * Tests for printing, for the open and save panels, and for the shared colour panel, each run in a
 * UiTest fixture. The print tests give a PrintInfo and a striped view to PrintOperation, then
 * check the page rects, the scale and the PDF written to a temporary folder. The panel tests drive
 * the dialogs through choose(), reject() or the Qt dialog itself. Completion handlers arrive
 * through MainQueue, so the tests drain it before reading an answer; runModal tests instead post
 * their choice with MainQueue::async so it runs inside the modal loop. The colour test routes
 * panel changes to a ColourTarget through an action table built for the selector changeColor:.
 */
#include "platform/core/Geometry.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"

#include "UiTestSupport.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QTemporaryDir>

using namespace platform;

namespace {

// Paints alternating 40-point yellow and blue bands down the whole height, so every page cut from
// a tall view has drawn content.
class StripesView : public View {
public:
    using View::View;
    void drawRect(QPainter& painter, const QRectF&) override
    {
        // The loop stops once a band would start at or past the height; a 720-point view gets 18
        // bands, the last starting at 680.
        for (int band = 0; band * 40 < bounds().height(); ++band)
            painter.fillRect(QRectF(0, band * 40, bounds().width(), 40), band % 2 ? Qt::blue : Qt::yellow);
    }
};


class PrintTest : public tarvik::test::UiTest {};

} // namespace

TEST_F(PrintTest, FitPaginationPrintsATallViewOnOnePageAndAutomaticPaginationOnAsManyAsItsHeightNeeds)
{
    StripesView view(QRectF(0, 0, 300, 720));
    QTemporaryDir dir;
    PrintInfo info;
    info.setPaperSize(QSizeF(400, 400));
    info.setTopMargin(50);
    info.setBottomMargin(50);
    info.setLeftMargin(50);
    info.setRightMargin(50); // pages of 300 × 300 points
    info.setJobDisposition(PrintJobDisposition::Save);

    struct Case {
        PrintingPagination vertical;
        size_t pages;
    };
    // Automatic is expected to give three pages because 720 / 300 = 2.4 rounds up; Fit and Clip
    // are each expected to give exactly one.
    for (const Case& c : {Case{PrintingPagination::Fit, 1}, Case{PrintingPagination::Clip, 1}, Case{PrintingPagination::Automatic, 3}}) {
        info.setVerticalPagination(c.vertical);
        // Each case writes a file named by the enum's integer value, so a PDF left by an earlier
        // case cannot satisfy the exists check of a later one.
        info.setSavePath(dir.filePath(QStringLiteral("out%1.pdf").arg(static_cast<int>(c.vertical))));
        auto operation = PrintOperation::printOperationWithView(view, info);
        EXPECT_EQ(operation->pageRects().size(), c.pages);
        ASSERT_TRUE(operation->runOperation()) << operation->error().localizedDescription().toStdString();
        EXPECT_TRUE(QFile::exists(info.savePath()));
    }
    info.setVerticalPagination(PrintingPagination::Fit);
    // Fit squeezes the 720-point height onto the 300-point page, so the scale is 300 / 720 ≈
    // 0.4167.
    EXPECT_NEAR(PrintOperation(view, info).pageScale(), 300.0 / 720.0, 1e-9);
    info.setVerticalPagination(PrintingPagination::Automatic);
    // The view's y axis points up, so the first page covers y 420 to 720, and the third holds the
    // 120 points that remain below 600 printed points.
    const std::vector<QRectF> pages = PrintOperation(view, info).pageRects();
    EXPECT_TRUE(rectEqual(pages[0], QRectF(0, 420, 300, 300))); // the top first
    EXPECT_TRUE(rectEqual(pages[2], QRectF(0, 0, 300, 120)));
}

TEST_F(PrintTest, ZeroMarginsLeaveTheWholeImageableAreaToTheView)
{
    PrintInfo info;
    // Member-function pointers let one loop zero all four margins.
    for (auto set : {&PrintInfo::setLeftMargin, &PrintInfo::setRightMargin, &PrintInfo::setTopMargin, &PrintInfo::setBottomMargin})
        (info.*set)(0);
    EXPECT_TRUE(rectEqual(info.printableRect(), info.imageablePageBounds()));
    // Landscape is expected to leave the paper wider than tall.
    info.setOrientation(PaperOrientation::Landscape);
    EXPECT_GT(info.paperSize().width(), info.paperSize().height());
}

TEST_F(PrintTest, AJobThatCannotWriteItsFileReportsAnError)
{
    StripesView view(QRectF(0, 0, 100, 100));
    PrintInfo info;
    info.setJobDisposition(PrintJobDisposition::Save);
    // Saving into a folder that does not exist must fail: runOperation returns false and the error
    // carries a non-empty description.
    info.setSavePath(QStringLiteral("/nonexistent-folder/out.pdf"));
    PrintOperation operation(view, info);
    EXPECT_FALSE(operation.runOperation());
    EXPECT_FALSE(operation.error().localizedDescription().isEmpty());
}

namespace {

// Refuses every URL whose local path ends in b.gpx, so the open-panel test can see delegate
// filtering on top of the file-type filter.
class RefuseOne : public OpenSavePanelDelegate {
public:
    bool shouldEnableURL(SavePanel&, const QUrl& url) override { return !url.toLocalFile().endsWith(QStringLiteral("b.gpx")); }
};

class PanelTest : public tarvik::test::UiTest {};

} // namespace

TEST_F(PanelTest, AnOpenPanelSheetReturnsOnlyTheAllowedFilesTheDelegateAccepts)
{
    QTemporaryDir dir;
    for (const char* name : {"a.fit", "b.gpx", "c.txt", "d.gpx"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // Opening for writing creates an empty file, which QFile closes when it goes out of scope
        // at the end of each iteration.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Window parent(QRectF(100, 100, 800, 500));
    parent.orderFront();
    OpenPanel panel;
    panel.setAllowedFileTypes({QStringLiteral("fit"), QStringLiteral("gpx")});
    panel.setAllowsMultipleSelection(true);
    panel.setDirectoryURL(QUrl::fromLocalFile(dir.path()));
    RefuseOne delegate;
    panel.setDelegate(&delegate);
    // Starting at -5, a value no response uses, shows whether the handler ever ran.
    long answer = -5;
    panel.beginSheetModalForWindow(parent, [&](long response) { answer = response; });
    // The panel's own window is attached as the parent's sheet.
    EXPECT_EQ(parent.attachedSheet(), panel.window());
    EXPECT_EQ(QDir(panel.dialog()->directory()).absolutePath(), QDir(dir.path()).absolutePath());

    QList<QUrl> chosen;
    for (const char* name : {"a.fit", "b.gpx", "c.txt", "d.gpx"})
        chosen << QUrl::fromLocalFile(dir.filePath(QString::fromLatin1(name)));
    // Of the four files, c.txt is dropped by the allowed types and b.gpx by the delegate, which
    // leaves only a.fit and d.gpx.
    panel.choose(chosen);
    // The completion handler runs from the main queue, so the answer is only set after draining.
    MainQueue::drain();
    EXPECT_EQ(answer, ModalResponseOK);
    EXPECT_EQ(panel.URLs(), (QList<QUrl>{chosen[0], chosen[3]}));
}

TEST_F(PanelTest, AMissingStartFolderOpensTheHomeFolderAndCancelAnswersZero)
{
    OpenPanel panel;
    panel.setDirectoryURL(QUrl::fromLocalFile(QStringLiteral("/no/such/folder")));
    // A start folder that does not exist falls back to the home folder, both in directoryURL() and
    // in the dialog.
    EXPECT_EQ(panel.directoryURL(), QUrl::fromLocalFile(QDir::homePath()));
    EXPECT_EQ(QDir(panel.dialog()->directory()).absolutePath(), QDir::home().absolutePath());
    Window parent(QRectF(100, 100, 800, 500));
    parent.orderFront();
    long answer = -5;
    panel.beginSheetModalForWindow(parent, [&](long response) { answer = response; });
    // Rejecting the dialog counts as cancelling, so no URLs are kept.
    panel.dialog()->reject();
    MainQueue::drain();
    EXPECT_EQ(answer, ModalResponseCancel);
    EXPECT_TRUE(panel.URLs().isEmpty());
}

TEST_F(PanelTest, ASavePanelAddsTheAllowedExtensionAndAnswersOne)
{
    QTemporaryDir dir;
    SavePanel panel;
    panel.setAllowedFileTypes({QStringLiteral("pdf")});
    panel.setDirectoryURL(QUrl::fromLocalFile(dir.path()));
    // runModal blocks, so the choice is posted to run from inside its loop; the bare name "report"
    // gets the only allowed extension, giving report.pdf.
    MainQueue::async([&] { panel.choose({QUrl::fromLocalFile(dir.filePath(QStringLiteral("report")))}); });
    EXPECT_EQ(panel.runModal(), ModalResponseOK);
    EXPECT_EQ(panel.URL(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("report.pdf"))));
}

TEST_F(PanelTest, FileTypesChangedWhileThePanelIsShownFilterTheDialogAndNameTheFile)
{
    QTemporaryDir dir;
    SavePanel panel;
    panel.setAllowedFileTypes({QStringLiteral("gpx")});
    panel.setDirectoryURL(QUrl::fromLocalFile(dir.path()));
    ASSERT_NE(panel.dialog(), nullptr);
    // The dialog already exists by this point, so new types must update its name filters and the
    // extension given to the chosen name.
    panel.setAllowedFileTypes({QStringLiteral("tcx")});
    EXPECT_EQ(panel.dialog()->nameFilters(), QStringList{QStringLiteral("TCX (*.tcx)")});
    MainQueue::async([&] { panel.choose({QUrl::fromLocalFile(dir.filePath(QStringLiteral("run")))}); });
    EXPECT_EQ(panel.runModal(), ModalResponseOK);
    EXPECT_EQ(panel.URL(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("run.tcx"))));
}

namespace {

// Records the colour of every ColorPanel that sends it changeColor:; senderAs returns null for
// other senders, and those are ignored.
class ColourTarget : public ActionTarget {
    PLATFORM_ACTION_TABLE
public:
    void changeColor(const ActionArgument& argument)
    {
        if (auto* panel = argument.senderAs<ColorPanel>())
            colours.push_back(panel->color());
    }
    std::vector<Color> colours;
};

const ActionTable& ColourTarget::staticActionTable()
{
    // Built once and kept static, the table maps the selector string "changeColor:" to the member
    // function.
    static const ActionTable table = ActionTableBuilder<ColourTarget>(nullptr)
                                         .action(QStringLiteral("changeColor:"), &ColourTarget::changeColor)
                                         .build();
    return table;
}

} // namespace

TEST_F(PanelTest, TheColourPanelSendsItsActionWhileTheUserPicksButNotWhenSetInCode)
{
    ColorPanel& panel = ColorPanel::shared();
    ColourTarget target;
    panel.setTarget(&target);
    panel.setAction(QStringLiteral("changeColor:"));
    panel.setShowsAlpha(false);
    panel.orderFront();
    EXPECT_TRUE(panel.isVisible());
    // Setting the colour in code must not send the action, so no colours are recorded yet.
    panel.setColor(Color::calibratedRGB(1, 0, 0));
    EXPECT_TRUE(target.colours.empty());
    // Each change made through the dialog sends one action, which makes two in all.
    panel.dialog()->setCurrentColor(QColor(0, 0, 255, 128));
    panel.dialog()->setCurrentColor(QColor(0, 255, 0));
    ASSERT_EQ(target.colours.size(), 2u);
    // With setShowsAlpha(false), the half-transparent blue arrives with alpha 1.
    EXPECT_EQ(target.colours[0].alphaComponent(), 1.0); // without opacity the colour is opaque
    panel.close();
    EXPECT_FALSE(panel.isVisible());
    // The panel is shared and outlives this test, so its target is cleared before the local
    // ColourTarget is destroyed.
    panel.setTarget(nullptr);
}
