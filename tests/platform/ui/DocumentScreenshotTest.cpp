/*
 * Renders the save-changes question as the windowed prompts show it and stores it as a PNG. A
 * document opened with a window is edited, and the real prompts are installed by passing nullptr;
 * they then ask SaveChanges. The window image, with the sheet painted at its offset and the title
 * written along the bottom, goes to the screenshot folder. Ending the sheet with the second button
 * must answer Cancel.
 */
#include "DocumentTestSupport.h"

#include <QPainter>
#include <QWidget>

using namespace platform;
using namespace tarvik::test;

namespace {

class DocumentScreenshotTest : public DocumentTest {};

// The question before an edited document closes, as the user sees it: the sheet over the
// document's window, whose title carries the edited mark.
TEST_F(DocumentScreenshotTest, TheSaveChangesSheetOverAnEditedDocument)
{
    // configure runs on each document the controller makes, so the opened one gets a window.
    configure = [](TestDocument& document) { document.makesWindow = true; };
    std::shared_ptr<TestDocument> document;
    controller->openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), true, [&](Document* opened, bool, const DocumentResult&) {
        if (opened)
            document = std::dynamic_pointer_cast<TestDocument>(opened->shared_from_this());
    });
    ASSERT_TRUE(waitUntil([&] { return document != nullptr; }));
    Window* window = document->windowControllers().front()->window();
    window->setContentSize(QSizeF(560, 300));
    document->setText(QStringLiteral("a"), QStringLiteral("edited"));
    EXPECT_EQ(window->title(), QStringLiteral("Log — Edited"));

    DocumentPrompts::install(nullptr); // the windowed prompts
    std::optional<DocumentPrompts::Answer> answer;
    DocumentPrompts::current().ask(DocumentPrompts::Question::SaveChanges, *document, window, [&](DocumentPrompts::Answer chosen) { answer = chosen; });
    MainQueue::drain();
    Window* sheet = window->attachedSheet();
    ASSERT_NE(sheet, nullptr);

    QImage image = window->widget()->grab().toImage();
    {
        QPainter painter(&image);
        // The sheet is grabbed on its own and drawn at its offset from the window's top-left
        // corner.
        const QPoint offset = sheet->widget()->geometry().topLeft() - window->widget()->geometry().topLeft();
        painter.drawImage(offset, sheet->widget()->grab().toImage());
        painter.setPen(Qt::darkGray);
        // The title is drawn in the bottom strip, so the edited mark appears in the image.
        painter.drawText(QRect(0, image.height() - 24, image.width(), 20), Qt::AlignCenter, window->title());
    }
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    ASSERT_TRUE(image.save(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("platform-ui-document-save-changes.png"))));

    // The second button answers Cancel, as checked below.
    window->endSheet(sheet, AlertSecondButtonReturn);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, DocumentPrompts::Answer::Cancel);
}

} // namespace
