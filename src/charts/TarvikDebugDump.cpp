#include "src/charts/TarvikUtilities.h"

#include "platform/core/UserPlaces.h"

#include <QFileInfo>
#include <QSaveFile>

// Only a developer who made the folder gets the dumps; everyone else gets nothing, silently.
void debugDumpToFilename(const QByteArray& data, const QString& filename, const std::optional<QString>& subDir)
{
    const QString folder = QStringLiteral("%1/Tarvik-Debug/%2%3")
                               .arg(platform::UserPlaces::homePath(), subDir.value_or(QString{}),
                                    subDir ? QStringLiteral("/") : QString());
    if (!QFileInfo(folder).isDir())
        return;
    QSaveFile file(folder + filename);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size())
        file.commit();
}
