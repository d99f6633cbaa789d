/*
 * Lets the user set the current athlete's picture from an image file chosen in a sheet, or from
 * the user account picture. The panel is kept in m_athletePicturePanel while it is open, which
 * also blocks a second request. When the sheet ends, the first chosen file is read and stored only
 * if it decodes.
 */
#include "src/app/TarvikDocument.h"

#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Image.h"
#include "platform/ui/WindowController.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/windows/UserAccountPicture.h"

#include <QImageReader>

namespace {

QStringList readableImageExtensions()
{
    // Collects the lower-cased names of every format the reader can decode, so the panel offers
    // only files that Image::fromFile can be expected to read.
    QStringList extensions;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        extensions << QString::fromLatin1(format).toLower();
    // Formats can appear in more than one letter case, and lower-casing turns those into duplicate
    // entries.
    extensions.removeDuplicates();
    return extensions;
}

} // namespace

void TarvikDocument::selectAthletePictureFile(const platform::ActionArgument&)
{
    platform::WindowController* main = controller();
    platform::Window* host = main ? main->window() : nullptr;
    // Nothing happens without a host window, or while a panel is still open.
    if (!host || m_athletePicturePanel)
        return;
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setAllowsMultipleSelection(false);
    panel->setCanChooseDirectories(false);
    panel->setAllowedFileTypes(readableImageExtensions());
    panel->setTitle(platform::localized(QStringLiteral("Select Athlete Image")));
    m_athletePicturePanel = panel;
    // The completion holds only a weak reference, so the panel does not keep itself alive through
    // its own handler.
    const std::weak_ptr<platform::OpenPanel> weakPanel = panel;
    panel->beginSheetModalForWindow(*host, [this, weakPanel](long response) {
        const std::shared_ptr<platform::OpenPanel> ended = weakPanel.lock();
        if (!ended)
            return;
        const QList<QUrl> urls = ended->URLs();
        // The panel may not be destroyed inside its own completion.
        platform::MainQueue::async([keep = m_athletePicturePanel] {});
        // This only drops the member's reference; the copy captured by the queued task frees the
        // panel on a later pass of the main queue.
        m_athletePicturePanel.reset();
        // A response other than 1, an empty selection, or a document without athlete data leaves
        // the picture unchanged.
        if (response != 1 || urls.isEmpty() || !m_tarvikData || !m_tarvikData->athlete())
            return;
        // Only the first URL is used, although multiple selection is already turned off.
        const platform::Image image = platform::Image::fromFile(urls.first().toLocalFile());
        if (!image.isNull())
            m_tarvikData->athlete()->setPicture(image);
    });
}

void TarvikDocument::setAthletePictureToUserPicture(const platform::ActionArgument&)
{
    const platform::Image image = userAccountPicture();
    // A null account picture or a missing athlete leaves the current picture in place.
    if (!image.isNull() && m_tarvikData && m_tarvikData->athlete())
        m_tarvikData->athlete()->setPicture(image);
}
