/*
 * Builds the demo activity files: each bundled TCX template gets its date placeholder replaced by
 * a given day and is written into a per-user temporary folder that must exist with owner-only
 * write permission. demoFileURLs drives createDemoActivityFromTCXSource. That method finds the
 * template, asks tempDataFileURLForURL for an output path (which goes through
 * privateTemporaryFolder) and writes with makeDemoFile. Any failed step yields no URL, and one
 * missing demo makes the whole list empty.
 */
#include "src/import/TarvikDemoFileCreator.h"

#include "platform/core/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDatePlaceholder = QStringLiteral("($DATE$)");

// A folder is usable when it is ours and no one else can write into it.
bool isPrivateFolder(const QString& path)
{
    // lstat, not stat, so a symbolic link at the path is judged as a link: S_ISDIR fails and it is
    // refused instead of followed to a folder elsewhere.
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString ensurePrivateFolder(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // An existing path (EEXIST) is not an error here, because the owner and mode test that follows
    // decides whether it may be used, so a folder made earlier by this user is reused.
    if (mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(path) ? path : QString();
}

} // namespace

QString TarvikDemoFileCreator::privateTemporaryFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder itself must pass the same test before a subfolder is made in it. If it
    // fails, or the subfolder is refused, the fallback under the system temporary path is tried,
    // its name carrying the effective uid (e.g. tarvik-1000).
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        if (QString folder = ensurePrivateFolder(QDir(runtime).filePath(QStringLiteral("tarvik"))); !folder.isEmpty())
            return folder;
    return ensurePrivateFolder(QDir(QDir::tempPath()).filePath(QStringLiteral("tarvik-%1").arg(geteuid())));
}

std::optional<QUrl> TarvikDemoFileCreator::tempDataFileURLForURL(const QUrl& url)
{
    const QString folder = privateTemporaryFolder();
    if (folder.isEmpty())
        return std::nullopt;
    // Only the template's file name is kept, so demo1.tcx lands as <folder>/demo1.tcx, the same
    // name on every run.
    return QUrl::fromLocalFile(QDir(folder).filePath(QFileInfo(url.path()).fileName()));
}

bool TarvikDemoFileCreator::makeDemoFile(const QUrl& output, const QUrl& templateURL, const QDateTime& date)
{
    QFile source(templateURL.toLocalFile());
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(source.readAll());
    // The day is written in UTC as yyyy-MM-dd, so 02:00 at UTC+3 gives the previous calendar day;
    // every occurrence of the placeholder gets the same text.
    text.replace(kDatePlaceholder, date.toUTC().date().toString(QStringLiteral("yyyy-MM-dd")));
    QSaveFile file(output.toLocalFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = text.toUtf8();
    // A short write cancels the save, so the output path never holds a partial demo; commit then
    // puts the file in place and reports whether that worked.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QUrl> TarvikDemoFileCreator::createDemoActivityFromTCXSource(const QString& name, const QDateTime& date)
{
    const QString path = platform::Bundle::pathForResource(name, QStringLiteral("tcx"), QStringLiteral("demo"));
    if (path.isEmpty())
        return std::nullopt;
    const QUrl templateURL = QUrl::fromLocalFile(path);
    const std::optional<QUrl> output = tempDataFileURLForURL(templateURL);
    if (!output || !makeDemoFile(*output, templateURL, date))
        return std::nullopt;
    return output;
}

QList<QUrl> TarvikDemoFileCreator::demoFileURLs(const QDateTime& now)
{
    const std::optional<QUrl> first = createDemoActivityFromTCXSource(QStringLiteral("demo1"), now.addDays(-1));
    const std::optional<QUrl> second = createDemoActivityFromTCXSource(QStringLiteral("demo2"), now.addDays(-2));
    if (!first || !second)
        return {};
    return {*first, *second};
}
