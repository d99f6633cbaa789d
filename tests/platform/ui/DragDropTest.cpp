/*
 * Tests drag and drop and the pasteboard. DropView registers for file URLs and the groups type and
 * journals each destination call. TestDragSession moves a drag over the window and releases it,
 * and Source reports which operations it allows inside and outside the application. File drops
 * hand on only the paths of files that exist. http URLs and payloads from another process are
 * refused, and an in-process payload arrives as the same object together with its source.
 */
#include "platform/core/Geometry.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/Window.h"

#include "UiTestSupport.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

using namespace platform;

namespace {

// Type of the in-process payload; the view registers for it.
const QString kGroupsType = QStringLiteral("TarvikActivityGroupsDragDropPboardType");

// A view that takes files and activity groups, noting each call.
class DropView : public View, public DraggingDestination {
public:
    explicit DropView(const QRectF& frame) : View(frame) {}
    unsigned draggingEntered(DraggingInfo& info) override
    {
        journal << QStringLiteral("entered");
        // Accepts only if the source allows copying: the mask ANDed with copy is zero otherwise,
        // which refuses.
        return info.draggingSourceOperationMask() & DragOperationCopy;
    }
    unsigned draggingUpdated(DraggingInfo&) override
    {
        journal << QStringLiteral("updated");
        return DragOperationCopy;
    }
    void draggingExited(DraggingInfo*) override { journal << QStringLiteral("exited"); }
    bool prepareForDragOperation(DraggingInfo&) override
    {
        journal << QStringLiteral("prepare");
        return true;
    }
    bool performDragOperation(DraggingInfo& info) override
    {
        journal << QStringLiteral("perform");
        // Collects local paths, then takes the payload and source for the checks.
        for (const QUrl& url : info.draggingPasteboard().readFileURLs())
            paths << url.toLocalFile();
        payload = info.draggingPasteboard().payloadForType(kGroupsType);
        source = info.draggingSource();
        return true;
    }
    void concludeDragOperation(DraggingInfo*) override { journal << QStringLiteral("conclude"); }
    void draggingEnded(DraggingInfo*) override { journal << QStringLiteral("ended"); }

    QStringList journal;
    QStringList paths;
    ObjectRef payload;
    DraggingSource* source = nullptr;
};

class Source : public DraggingSource {
public:
    unsigned draggingSourceOperationMask(DraggingSession&, DraggingContext context) override
    {
        // Copy or move within the application; only delete outside it.
        return context == DraggingContext::WithinApplication ? DragOperationCopy | DragOperationMove : DragOperationDelete;
    }
    void draggingSessionEnded(DraggingSession&, QPointF, unsigned operation) override { ended.push_back(operation); }
    std::vector<unsigned> ended;
};

// Wraps the URLs in mime data as a drag carries them.
std::unique_ptr<QMimeData> urls(const QList<QUrl>& list)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(list);
    return data;
}

class DragDropTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // 200 by 150 at the content origin: (50, 50) falls inside, and the drags' (300, 250) falls
        // outside.
        view = new DropView(QRectF(0, 0, 200, 150));
        view->registerForDraggedTypes({PasteboardTypeFileURL, kGroupsType});
        window.contentView()->addSubview(view);
        window.orderFront();
    }
    Window window{QRectF(100, 100, 400, 300)};
    DropView* view = nullptr;
};

} // namespace

TEST_F(DragDropTest, AFileDropCallsPreparePerformAndConcludeInOrderWithTheLocalPaths)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ride.fit"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    TestDragSession drag(urls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.gpx")))}));
    // Outside the view nothing is journalled, which is why the journal starts with entered.
    EXPECT_EQ(drag.moveTo(window, QPointF(300, 250)), DragOperationNone); // outside the view
    EXPECT_EQ(drag.moveTo(window, QPointF(50, 50)), DragOperationCopy);
    // A second move inside adds the one updated entry.
    drag.moveTo(window, QPointF(60, 50));
    EXPECT_EQ(drag.release(), DragOperationCopy);
    EXPECT_EQ(view->journal, (QStringList{"entered", "updated", "prepare", "perform", "conclude", "ended"}));
    EXPECT_EQ(view->paths, (QStringList{path})); // the missing file is not handed on
}

TEST_F(DragDropTest, NonFileURLsAndForeignPayloadsAreRefused)
{
    {
        TestDragSession drag(urls({QUrl(QStringLiteral("http://example.com/ride.fit"))}));
        // The http URL is not a file URL, so it is refused; nothing reaches perform, as checked at
        // the end.
        EXPECT_EQ(drag.moveTo(window, QPointF(50, 50)), DragOperationNone);
        EXPECT_EQ(drag.release(), DragOperationNone);
    }
    {
        // A payload written by another process: the same format, another process id.
        auto data = std::make_unique<QMimeData>();
        Pasteboard writer;
        writer.setPayload(std::make_shared<Object>(), kGroupsType);
        // Copies only the format names from a real payload write and puts other bytes under each.
        for (const QString& format : writer.mimeData()->formats())
            data->setData(format, QByteArray("1:1"));
        TestDragSession drag(std::move(data));
        EXPECT_EQ(drag.moveTo(window, QPointF(50, 50)), DragOperationNone);
        drag.release();
    }
    EXPECT_TRUE(view->journal.filter(QStringLiteral("perform")).isEmpty());
}

TEST_F(DragDropTest, AnInProcessPayloadReachesTheDestinationWithItsSource)
{
    // The test runner records the sessions it is asked to start; it is installed for this test and
    // removed at the end.
    auto runner = std::make_unique<TestDragRunner>();
    TestDragRunner* started = runner.get();
    DragRunner::install(std::move(runner));
    auto* sourceView = new View(QRectF(250, 0, 100, 100));
    window.contentView()->addSubview(sourceView);
    Source source;
    auto group = std::make_shared<Object>();
    DraggingItem item{[&](Pasteboard& pasteboard) { pasteboard.setPayload(group, kGroupsType); }, QRectF(0, 0, 20, 20), {}};
    beginDraggingSession(*sourceView, {item}, QPointF(260, 10), source);
    ASSERT_EQ(started->started.size(), 1u);
    // Sessions begun this way do not animate back to the start on cancel or failure.
    EXPECT_FALSE(started->started[0]->animatesToStartingPositionsOnCancelOrFail());
    {
        // Drives the started session, so the payload comes from item's writer.
        TestDragSession drag(started->started[0]);
        EXPECT_EQ(drag.moveTo(window, QPointF(50, 50)), DragOperationCopy);
        EXPECT_EQ(drag.release(), DragOperationCopy);
    }
    // The same object arrives, compared by pointer.
    EXPECT_EQ(view->payload, group);
    EXPECT_EQ(view->source, &source);
    EXPECT_EQ(source.ended, (std::vector<unsigned>{DragOperationCopy}));

    // Released outside every window: the operation the source allows outside.
    {
        // A session built directly with the same source, item and view.
        TestDragSession drag(std::make_shared<DraggingSession>(source, std::vector<DraggingItem>{item}, sourceView));
        drag.moveTo(window, QPointF(50, 50));
        drag.moveOutside(QPointF(2000, 2000));
        // Released outside every window, the result is the source's outside mask, delete.
        EXPECT_EQ(drag.release(), DragOperationDelete);
    }
    EXPECT_EQ(source.ended.back(), DragOperationDelete);
    // Leaving the window after entering it journals exited once.
    EXPECT_EQ(view->journal.count(QStringLiteral("exited")), 1);
    DragRunner::install(nullptr);
}

TEST(PasteboardTest, WritesAndReadsStringsDataAndFileURLsUnderTheirTypes)
{
    Pasteboard board;
    board.setString(QStringLiteral("hello"));
    board.setData(QByteArray("\x89PNG"), PasteboardTypePNG);
    board.setData(QByteArray("groups"), kGroupsType);
    EXPECT_EQ(board.stringForType(PasteboardTypeString), QStringLiteral("hello"));
    EXPECT_EQ(board.dataForType(kGroupsType), QByteArray("groups"));
    // The first listed type the board holds: TIFF is absent, so PNG.
    EXPECT_EQ(board.availableTypeFromArray({PasteboardTypeTIFF, PasteboardTypePNG}), PasteboardTypePNG);
    EXPECT_TRUE(board.types().contains(kGroupsType));
    board.clearContents();
    EXPECT_TRUE(board.types().isEmpty());
    board.writeFileURLs({QUrl::fromLocalFile(QStringLiteral("/"))});
    // Writing file URLs also puts the filenames type on the board.
    EXPECT_TRUE(board.types().contains(FilenamesPboardType));

    Pasteboard& general = Pasteboard::general();
    // Cleared first so only the string set next is on the shared board.
    general.clearContents();
    general.setString(QStringLiteral("copied"));
    EXPECT_EQ(general.stringForType(), QStringLiteral("copied"));
}
