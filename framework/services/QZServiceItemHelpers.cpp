/*
 * Turns service-supplied ids and names into request path segments and file names that cannot step
 * outside their folder. It writes optional debug dumps only when the user has created the matching
 * folder under the home directory, and reads stored dates back whichever of the two date types
 * they arrive as. writeDebugFile builds on debugFolder and safeFileName, so a dump is skipped when
 * the folder is missing or the name sanitizes to nothing.
 */
#include "framework/services/QZServiceItemHelpers.h"

#include "framework/common/StringAdditions.h"
#include "platform/core/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace QZServiceItemHelpers {

std::optional<QString> pathSegment(const QString& id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return std::nullopt;
    return URLEncodedString(id);
}

QString safeFileName(const QString& name)
{
    QString safe;
    for (const QChar c : name)
        safe += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            ? c
            : QLatin1Char('_');
    // Leading dots become underscores, so no dump is hidden or named "." or ".."; e.g. "..x"
    // becomes "__x".
    while (safe.startsWith(QLatin1Char('.')))
        safe.replace(0, 1, QLatin1Char('_'));
    // The 200-character cap applies after sanitizing, so the result never grows past it.
    return safe.left(200);
}

QString debugFolder(const QString& folderName)
{
    const QString folder = QDir(QDir::homePath()).filePath(QStringLiteral("Tarvik-Debug/%1/").arg(folderName));
    return QFileInfo(folder).isDir() ? folder : QString();
}

void writeDebugFile(const QString& folderName, const QString& logPrefix, const QString& name, const QByteArray& data)
{
    const QString folder = debugFolder(folderName);
    const QString safe = safeFileName(name);
    if (folder.isEmpty() || safe.isEmpty())
        return;
    const QString path = folder + safe;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a reader
    // never sees a half-written dump.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
        file.commit();
    }
    platform::logLine(QStringLiteral("%1 Download: File saved at path: %2").arg(logPrefix, path));
}

std::optional<platform::Date> dateFromInfoValue(const QVariant& value)
{
    if (value.typeId() == qMetaTypeId<platform::Date>())
        return value.value<platform::Date>();
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
        return platform::Date::fromDateTime(value.toDateTime());
    return std::nullopt;
}

} // namespace QZServiceItemHelpers
