/*
 * Resolves the resources folder from an environment variable, an installed folder beside the
 * executable, or a path fixed at build time. The result is worked out once per process. A
 * mutex-guarded override is checked first on every call.
 */
#include "platform/core/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace platform::Bundle {
namespace {

QMutex& overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& overridePath()
{
    static QString path;
    return path;
}

QString defaultResourcesPath()
{
    const QString fromEnvironment = qEnvironmentVariable("TARVIK_RESOURCES");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The installed folder is looked for only when an application object exists, since the
    // executable's folder comes from it.
    if (QCoreApplication::instance()) {
        const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/tarvik/resources"));
        if (QFileInfo(installed).isDir())
            return QDir::cleanPath(installed);
    }
    return QStringLiteral(TARVIK_SOURCE_RESOURCES_DIR);
}

} // namespace

QString resourcesPath()
{
    {
        QMutexLocker lock(&overrideMutex());
        if (!overridePath().isEmpty())
            return overridePath();
    }
    // Worked out on first use and cached, so later changes to the environment or the application
    // object are not seen; after that, only the override changes the answer.
    static const QString path = defaultResourcesPath();
    return path;
}

QString pathForResource(const QString& name, const QString& type, const QString& subdirectory)
{
    QDir dir(resourcesPath());
    if (!subdirectory.isEmpty() && !dir.cd(subdirectory))
        return {};
    // An empty type uses name as the whole file name, so ("index", "") finds "index", not
    // "index.".
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString path = dir.filePath(file);
    return QFileInfo::exists(path) ? path : QString();
}

void setResourcesPath(const QString& path)
{
    QMutexLocker lock(&overrideMutex());
    overridePath() = path;
}

} // namespace platform::Bundle
