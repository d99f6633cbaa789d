// Printing a document: the page split of the print view, its 300-dpi images, and the one page
// that the document prints to a PDF file with and without a current activity.

#include "DocumentMainWindowFixture.h"

#include "tests/framework/map/MapTileServer.h"
#include "platform/ui/DocumentTestSupport.h"
#include "support/Screenshots.h"

#include "src/app/TarvikPrintView.h"
#include "src/charts/TarvikUtilities.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"

#include "framework/map/QZMapBuiltInTileSources.h"
#include "framework/map/QZMapPreferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/PrintOperation.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace platform;
using tarvik::test::DocumentMainWindowTest;
using tarvik::test::FakePrompts;

namespace {

// A run of 120 points 5 s apart, northwards along the coast.
platform::Ref<Activity> printedRun(double start)
{
    // Each point lies 5 s and 12.0 further on than the one before; latitude rises by 0.0001 and
    // longitude by 0.00005, 20.0 + (i % 30) cycles from 20 to 49, and 130 + i % 25 cycles from 130
    // to 154, so the run spans 119 × 5 = 595 s.
    Track track;
    for (int i = 0; i < 120; ++i)
        track.emplace_back(Date(start + i * 5), i * 12.0, 60.39 + i * 0.0001, 5.32 + i * 0.00005, 20.0 + (i % 30),
                           TrackPointNumber(i * 12.0), TrackPointNumber(2.4), TrackPointNumber(),
                           TrackPointNumber(qint64(130 + i % 25)), TrackPointNumber(), TrackPointNumber());
    auto run = Activity::activityWithTrack(std::move(track));
    run->setActivityTypeId(QStringLiteral("Running"));
    run->setDate(Date(start));
    // Flags, extents and the start and end locations are derived from the track, so these calls
    // come once the activity holds it.
    run->updateTrackFlags();
    run->recalculateExtentsAndStartEndLocation();
    return run;
}

// pages counts page objects, and images holds the width and height of each image object in file
// order.
struct PrintedPdf {
    int pages = 0;
    QList<QSize> images;
};

// Qt's PDF writer keeps its object dictionaries readable: pages and image sizes are counted there.
PrintedPdf readPdf(const QString& path)
{
    // A file that cannot be opened gives zero pages and no images, which fails the callers'
    // expectations instead of throwing.
    QFile file(path);
    PrintedPdf pdf;
    if (!file.open(QIODevice::ReadOnly))
        return pdf;
    // Latin-1 maps each byte to one character, so binary streams cannot break the text search
    // through the dictionaries.
    const QString text = QString::fromLatin1(file.readAll());
    // The lookahead keeps /Pages, the page tree node, from being counted as a page.
    pdf.pages = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
    QRegularExpressionMatchIterator images =
        QRegularExpression(QStringLiteral("/Subtype\\s*/Image\\s*/Width\\s+(\\d+)\\s*/Height\\s+(\\d+)")).globalMatch(text);
    while (images.hasNext()) {
        const QRegularExpressionMatch match = images.next();
        pdf.images << QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    return pdf;
}

class DocumentPrintingTest : public DocumentMainWindowTest {
protected:
    // Runs while the base SetUp opens the document. It adds a run 20 days after the test data's
    // first day, points the built-in tile sources at the local tile server, and picks the
    // OpenStreetMap provider by its index for the active track configuration. It also caps map
    // image requests at 5 s and installs fake prompts, so error alerts are recorded instead of
    // shown.
    TarvikData::Ref initialData() override
    {
        run = printedRun(tarvik::test::ViewsTestDocument::kFirstDay + 20 * 86400.0);
        doc.data->addActivitiesNotUndoable({run});
        qputenv(QZMapBuiltInTileSources::kHostOverrideVariable, tiles.baseURL().toUtf8());
        const QList<QZMapProviderRef> providers = QZMapPreferences().mapProviders();
        for (qsizetype i = 0; i < providers.size(); ++i)
            if (providers[i]->name() == QStringLiteral("OpenStreetMap"))
                doc.data->preferences()->variableConfiguration()->activeConfiguration()->trackConfiguration()->setMapProviderIndex(i);
        TarvikUtilities::setMapImageRequestTimeout(5.0);
        DocumentPrompts::install(&prompts);
        return doc.data;
    }
    void TearDown() override
    {
        // The base teardown closes the document before the prompts, the timeout and the host
        // variable are restored.
        DocumentMainWindowTest::TearDown();
        DocumentPrompts::install(nullptr);
        TarvikUtilities::setMapImageRequestTimeout(std::nullopt);
        // An empty saved value is taken to mean the variable was unset before, so it is removed
        // rather than set to empty.
        if (savedOverride.isEmpty())
            qunsetenv(QZMapBuiltInTileSources::kHostOverrideVariable);
        else
            qputenv(QZMapBuiltInTileSources::kHostOverrideVariable, savedOverride);
    }
    // Returns the frames of the image subviews that hold an image, in subview order.
    std::vector<QRectF> imageFrames(const View& page) const
    {
        std::vector<QRectF> frames;
        for (View* view : page.subviews())
            if (auto* image = dynamic_cast<ImageView*>(view); image && !image->image().isNull())
                frames.push_back(image->frame());
        return frames;
    }
    // Prints the document to page.pdf in the temporary folder on a 540 by 720 page and returns
    // what the file holds.
    PrintedPdf printToPdf()
    {
        PrintInfo& info = document->printInfo();
        info.setPaperSize(QSizeF(540, 720));
        info.setJobDisposition(PrintJobDisposition::Save);
        info.setSavePath(output.filePath(QStringLiteral("page.pdf")));
        EXPECT_TRUE(document->printDocumentWithSettings({}, true));
        return readPdf(info.savePath());
    }

    // Read when the fixture is built, before initialData sets the variable, so TearDown can put
    // back the earlier value.
    QByteArray savedOverride = qgetenv(QZMapBuiltInTileSources::kHostOverrideVariable);
    tarvik::test::MapTileServer tiles;
    FakePrompts prompts;
    platform::Ref<Activity> run;
    QTemporaryDir output;
};

} // namespace

// Each expected row fills its height: 18 + 468 + 234 = 720, 75 + 1950 + 975 = 3000 and 21 + 547 +
// 274 = 842. The gap is a fortieth of the height, so 842 / 40 = 21.05 gives 21.
TEST(TarvikPrintPageSplitTest, MapOverGapOverChartByHeight)
{
    struct Case {
        double height, gap, map, chart;
    };
    const Case cases[] = {
        {720, 18, 468, 234},   // a page in points
        {3000, 75, 1950, 975}, // the same page in 300-dpi pixels
        {842, 21, 547, 274},   // A4: both quotients are truncated
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TarvikPrintPageSplit split = TarvikPrintPageSplit::forHeight(c.height);
        EXPECT_EQ(split.gap, c.gap) << c.height;
        EXPECT_EQ(split.map, c.map) << c.height;
        EXPECT_EQ(split.chart, c.chart) << c.height;
    }
}

TEST_F(DocumentPrintingTest, ThePrintViewPutsTheMapAboveTheChartAndTheCollectionsMapOverTheWholePage)
{
    const QRectF page(0, 0, 540, 720);
    const std::unique_ptr<View> activityPage = TarvikPrintView::printViewWithTarvikData(*doc.data, run, {run}, page);
    EXPECT_EQ(activityPage->frame(), page);
    const std::vector<QRectF> frames = imageFrames(*activityPage);
    ASSERT_EQ(frames.size(), 2u);
    // The frames use upward coordinates: the chart takes y from 0 to 234, the gap from 234 to 252,
    // and the map from 252 to 720.
    EXPECT_EQ(frames[0], QRectF(0, 0, 540, 234)) << "the chart in the lower part";
    EXPECT_EQ(frames[1], QRectF(0, 252, 540, 468)) << "the map in the upper part";
    const auto* chart = dynamic_cast<ImageView*>(activityPage->subviews()[0]);
    // At 300 dpi a point is 300 / 72 pixels, so 540 gives 2250 and 234 gives 975.
    EXPECT_EQ(chart->image().pixelSize(), QSize(2250, 975)) << "300 dpi";

    // Without a current activity, the page holds only the collection's map, covering the whole
    // page.
    const std::unique_ptr<View> collectionPage =
        TarvikPrintView::printViewWithTarvikData(*doc.data, nullptr, {run, doc.activities[1]}, page);
    EXPECT_EQ(imageFrames(*collectionPage), std::vector<QRectF>{page});

    // A page without height gives no subviews at all, with or without a current activity.
    for (const QRectF& empty : {QRectF(0, 0, 0, 0), QRectF(0, 0, 540, 0)}) {
        EXPECT_TRUE(TarvikPrintView::printViewWithTarvikData(*doc.data, run, {run}, empty)->subviews().empty());
        EXPECT_TRUE(TarvikPrintView::printViewWithTarvikData(*doc.data, nullptr, {run}, empty)->subviews().empty());
    }
    const int requests = tiles.tileRequests();
    TarvikPrintView::printViewWithTarvikData(*doc.data, run, {run}, QRectF(0, 0, 0, 720));
    EXPECT_EQ(tiles.tileRequests(), requests) << "no map is made for a page without width";

    // For people to look at: the page as it prints.
    QImage picture(page.size().toSize(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    activityPage->render(&picture);
    EXPECT_TRUE(picture.save(tarvik::test::screenshotPath(QStringLiteral("app-print-page"))));
}

TEST_F(DocumentPrintingTest, PrintingGivesOnePageWithoutMarginsWithAndWithoutACurrentActivity)
{
    PrintInfo& info = document->printInfo();
    info.setLeftMargin(36);
    info.setRightMargin(12);
    info.setTopMargin(50);
    info.setBottomMargin(90);
    info.setScalingFactor(2.0);
    info.setPaperSize(QSizeF(600, 800));
    // With scaling 2, the rect starts at the left and bottom margins, 36 and 90, and is (600 − 48)
    // / 2 = 276 wide and (800 − 140) / 2 = 330 high.
    EXPECT_EQ(TarvikDocument::printPageRect(info), QRectF(36, 90, (600 - 36 - 12) / 2.0, (800 - 90 - 50) / 2.0));
    info.setScalingFactor(1.0);

    // Settling lets the window controller take up the new selection as its current activity.
    main->setCurrentActivitySelection({run});
    settle();
    ASSERT_EQ(main->currentActivity(), run);
    const PrintedPdf withActivity = printToPdf();
    EXPECT_EQ(withActivity.pages, 1);
    // At 300 / 72 pixels per point, the 234-point chart gives 975 and the 468-point map gives
    // 1950, both 2250 wide.
    EXPECT_EQ(withActivity.images, (QList<QSize>{QSize(2250, 975), QSize(2250, 1950)}));
    // Printing replaces the margins set above: no margins, fit pagination both ways and no
    // centering.
    EXPECT_EQ(info.leftMargin() + info.rightMargin() + info.topMargin() + info.bottomMargin(), 0.0);
    EXPECT_EQ(info.horizontalPagination(), PrintingPagination::Fit);
    EXPECT_EQ(info.verticalPagination(), PrintingPagination::Fit);
    EXPECT_FALSE(info.isHorizontallyCentered() || info.isVerticallyCentered());
    EXPECT_EQ(document->lastPrintPanelOptions(), 0x20001u) << "copies and preview";

    main->setCurrentActivitySelection({});
    settle();
    ASSERT_EQ(main->currentActivity(), nullptr);
    const PrintedPdf withoutActivity = printToPdf();
    EXPECT_EQ(withoutActivity.pages, 1);
    // The whole 720-point page at 300 dpi is 3000 pixels high.
    EXPECT_EQ(withoutActivity.images, (QList<QSize>{QSize(2250, 3000)})) << "the collection's map over the page";
}

TEST_F(DocumentPrintingTest, AFileThatCannotBeWrittenIsReportedAndNotTakenForAPrintedPage)
{
    // An empty file named plain sits where the PDF's folder would be, so the save path cannot be
    // created.
    QFile plain(output.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    PrintInfo& info = document->printInfo();
    info.setPaperSize(QSizeF(540, 720));
    info.setJobDisposition(PrintJobDisposition::Save);
    info.setSavePath(output.filePath(QStringLiteral("plain/page.pdf"))); // its folder is a file

    // Printing must report failure, present exactly one prompt and leave no file behind.
    EXPECT_FALSE(document->printDocumentWithSettings({}, false));
    ASSERT_EQ(prompts.presented.size(), 1u);
    EXPECT_FALSE(QFile::exists(info.savePath()));
}
