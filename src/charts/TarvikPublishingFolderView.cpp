/*
 * Builds the folder row of the publishing sheet: a path field that leaves room for a fixed-width
 * Choose button on its right, and a drop target that takes one existing absolute local folder. A
 * valid drop fills the field through setURL and then calls onFolderDropped. Typed text is turned
 * back into a URL only when typedURL is called, so the field and the owner's stored folder can
 * differ until then.
 */
#include "src/charts/TarvikPublishingFolderView.h"

#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

using namespace platform;

namespace {
constexpr double kChooseButtonWidth = 96.0;
constexpr double kFolderGap = 8.0;
} // namespace

TarvikPublishingFolderView::TarvikPublishingFolderView(const QRectF& frame) : View(frame)
{
    // With a 400-wide frame the field gets 400 - 96 - 8 = 296, and the button starts at 304,
    // ending flush with the right edge.
    const double fieldWidth = frame.width() - kChooseButtonWidth - kFolderGap;
    m_pathField = new TextField(QRectF(0, 2, fieldWidth, 22));
    // The field grows with the view while the button keeps its right margin, so the row stays
    // aligned when the sheet is resized.
    m_pathField->setAutoresizingMask(ViewWidthSizable);
    m_pathField->setPlaceholderString(QDir::homePath());
    // Drops go to this view, which checks them, not to the line editor's text drop.
    if (QLineEdit* editor = m_pathField->lineEditor())
        editor->setAcceptDrops(false);
    addSubview(m_pathField);
    m_chooseButton = new Button(Button::Type::Push, QRectF(fieldWidth + kFolderGap, 0, kChooseButtonWidth, 26));
    m_chooseButton->setAutoresizingMask(ViewMinXMargin);
    m_chooseButton->setTitle(localized(QStringLiteral("UI:Publish:Button:Choose")));
    addSubview(m_chooseButton);
    registerForDraggedTypes({PasteboardTypeFileURL});
}

void TarvikPublishingFolderView::setURL(const QUrl& url)
{
    // A non-local URL, like an empty one, clears the field rather than showing a remote address.
    m_pathField->setStringValue(url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : QString());
}

QUrl TarvikPublishingFolderView::typedURL() const
{
    const QString path = m_pathField->stringValue().trimmed();
    // Native separators are mapped back first, so a Windows-style path typed by hand still becomes
    // a valid local URL.
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(QDir::fromNativeSeparators(path));
}

bool TarvikPublishingFolderView::isLocalFolder(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo info(url.toLocalFile());
    return info.isAbsolute() && info.isDir();
}

QUrl TarvikPublishingFolderView::droppedFolder(DraggingInfo& info)
{
    const QList<QUrl> urls = info.draggingPasteboard().readFileURLs();
    // Several items, a plain file or a relative path all give an empty URL, so no copy cursor is
    // shown and the drop reports failure.
    if (urls.size() != 1 || !isLocalFolder(urls.front()))
        return {};
    return urls.front();
}

unsigned TarvikPublishingFolderView::draggingEntered(DraggingInfo& info)
{
    return droppedFolder(info).isEmpty() ? DragOperationNone : DragOperationCopy;
}

bool TarvikPublishingFolderView::performDragOperation(DraggingInfo& info)
{
    const QUrl folder = droppedFolder(info);
    if (folder.isEmpty())
        return false;
    setURL(folder);
    if (onFolderDropped)
        onFolderDropped(folder);
    return true;
}
