#pragma once

#include <QDBusConnection>
#include <QUrl>

#include <functional>

namespace platform {

// Shows a file or folder selected in the desktop's file manager: the freedesktop FileManager1
// "ShowItems" call on the session bus. Where no file manager answers, the containing folder is
// opened instead. Returns at once; the answer is awaited on the main loop.
void revealInFileManager(const QUrl& url);
// The same over a given bus, with what opens the folder (tests record it).
void revealInFileManager(const QUrl& url, const QDBusConnection& connection,
                         std::function<void(const QUrl& folder)> openFolder);

} // namespace platform
