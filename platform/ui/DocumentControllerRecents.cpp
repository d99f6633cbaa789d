/*
 * Keeps the recently opened documents as absolute paths under one user-defaults key, newest first,
 * and builds the Open Recent menu from them. Noting a document moves its path to the front, drops
 * the duplicate and trims the list to maximumRecentDocumentCount. Reading turns the stored paths
 * back into file URLs. Each menu item targets this controller with openRecentDocument:, which
 * reads the path back from the item's represented object.
 */
#include "platform/archive/UserDefaults.h"
#include "platform/core/Localization.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/MenuItem.h"

#include <QFileInfo>

// Recent documents: the paths of the ten most recent, kept in the user defaults, and the
// Open Recent menu.
namespace platform {

void DocumentController::noteNewRecentDocument(Document* document)
{
    if (document && document->fileURL().isLocalFile())
        noteNewRecentDocumentURL(document->fileURL());
}

void DocumentController::noteNewRecentDocumentURL(const QUrl& url)
{
    if (!url.isLocalFile())
        return;
    // The path is made absolute so that one file reached through two relative paths is stored only
    // once.
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    QStringList paths = UserDefaults::standard().stringArrayForKey(RecentDocumentsDefaultsKey);
    // Removing before prepending moves an existing entry to the front: with [b, a] stored and a
    // noted, the list becomes [a, b], not [a, b, a].
    paths.removeAll(path);
    paths.prepend(path);
    while (paths.size() > maximumRecentDocumentCount)
        paths.removeLast();
    UserDefaults::standard().setObject(paths, RecentDocumentsDefaultsKey);
}

QList<QUrl> DocumentController::recentDocumentURLs() const
{
    QList<QUrl> urls;
    for (const QString& path : UserDefaults::standard().stringArrayForKey(RecentDocumentsDefaultsKey)) {
        // The cap is applied again on reading, so a longer list stored under the key still gives
        // at most maximumRecentDocumentCount URLs; empty entries are skipped and don't count
        // toward it.
        if (urls.size() == maximumRecentDocumentCount)
            break;
        if (!path.isEmpty())
            urls.append(QUrl::fromLocalFile(path));
    }
    return urls;
}

void DocumentController::clearRecentDocuments()
{
    UserDefaults::standard().removeObjectForKey(RecentDocumentsDefaultsKey);
}

void DocumentController::updateOpenRecentMenu(Menu& menu)
{
    // The menu is rebuilt from scratch each time, so paths no longer stored disappear from it.
    menu.removeAllItems();
    const QList<QUrl> urls = recentDocumentURLs();
    for (const QUrl& url : urls) {
        MenuItem* item = menu.addItem(QFileInfo(url.toLocalFile()).fileName(), QStringLiteral("openRecentDocument:"));
        item->setTarget(this);
        // The full path rides on the item because its title is only the file name, which two files
        // may share.
        item->setRepresentedObject(url.toLocalFile());
        item->setToolTip(url.toLocalFile());
    }
    // The Clear item is always present and is disabled when the list is empty; a separator goes
    // above it only when recent items precede it.
    if (!urls.isEmpty())
        menu.addSeparator();
    MenuItem* clear = menu.addItem(localized(QStringLiteral("DOCUMENT:Clear Menu")), QStringLiteral("clearRecentDocuments:"));
    clear->setTarget(this);
    clear->setEnabled(!urls.isEmpty());
}

void DocumentController::openRecentDocument(const ActionArgument& sender)
{
    const MenuItem* item = sender.senderAs<MenuItem>();
    // A sender that is not a menu item, or an item without a path, opens nothing.
    const QString path = item ? item->representedObject().toString() : QString();
    if (!path.isEmpty())
        openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), true, {});
}

} // namespace platform
