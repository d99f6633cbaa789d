/*
 * Loads the user's picture from the home folder's ".face" file, or an empty image.
 */
#include "src/windows/UserAccountPicture.h"

#include <QDir>
#include <QFileInfo>

platform::Image userAccountPicture()
{
    const QString path = QDir::home().filePath(QStringLiteral(".face"));
    if (!QFileInfo(path).isFile())
        return {};
    return platform::Image::fromFile(path);
}
