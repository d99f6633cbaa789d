/*
 * Tests the demo-file creator with XDG_RUNTIME_DIR pointed at a fresh temporary folder, which
 * RuntimeFolder restricts to its owner and sets back to the saved value when destroyed. The first
 * test asks demoFileURLs for two files under that folder's tarvik subfolder, with the date
 * placeholder replaced by UTC days before the given time, and imports them. It then repeats the
 * call with the same time and uses the first files' SHA-512 digests to show that both files come
 * out the same. The second test makes the tarvik folder writable by everyone and requires
 * privateTemporaryFolder to avoid it.
 */
#include "src/import/TarvikDataImport.h"
#include "src/import/TarvikDemoFileCreator.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Reads the whole file behind a local URL, or gives an empty array if it cannot be opened, so the
// contains() checks fail instead of crashing.
QByteArray contents(const QUrl& url)
{
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs with XDG_RUNTIME_DIR pointing at a private folder of the test's own.
struct RuntimeFolder {
    QTemporaryDir dir;
    QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    RuntimeFolder()
    {
        // Owner-only access (0700) on the runtime folder.
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", saved); }
};

} // namespace

TEST(TarvikDemoFileCreator, DatesAreTheUTCDaysBeforeNowInAPrivateFolder)
{
    RuntimeFolder runtime;
    // 00:30 in a zone east of UTC: one day back is still the day before in UTC.
    const QDateTime now(QDate(2026, 3, 10), QTime(0, 30), QTimeZone("Europe/Berlin"));
    const QList<QUrl> urls = TarvikDemoFileCreator::demoFileURLs(now);
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(QFileInfo(urls.at(0).toLocalFile()).fileName(), QStringLiteral("demo1.tcx"));
    EXPECT_TRUE(urls.at(0).toLocalFile().startsWith(runtime.dir.path() + QStringLiteral("/tarvik/")));
    const QByteArray first = contents(urls.at(0));
    EXPECT_FALSE(first.contains("($DATE$)"));
    EXPECT_TRUE(first.contains("<Time>2026-03-08T"));
    EXPECT_TRUE(contents(urls.at(1)).contains("<Time>2026-03-07T"));

    TarvikDataImport data;
    for (const QUrl& url : urls)
        EXPECT_TRUE(data.importFromURL(url));
    ASSERT_EQ(data.data().countOfActivities(), 2);
    EXPECT_GT(data.data().activities().first()->countOfTrack(), 100);

    // The second run on the same day writes the same files: their digests are known.
    QSet<QByteArray> known;
    for (const QUrl& url : urls)
        known.insert(QCryptographicHash::hash(contents(url), QCryptographicHash::Sha512));
    // Same time, so the same dates and the same file contents as the first call.
    const QList<QUrl> again = TarvikDemoFileCreator::demoFileURLs(now);
    TarvikDataImport second;
    // The digests of the first run's files are known hashes, so the second import adds no activity
    // and counts two matching files.
    second.setExistingFileHashes(known);
    for (const QUrl& url : again)
        second.importFromURL(url);
    EXPECT_EQ(second.data().countOfActivities(), 0);
    EXPECT_EQ(second.importResult().numberOfMatchingFileHashes(), 2);
}

TEST(TarvikDemoFileCreator, AFolderOthersCanWriteIsRefused)
{
    RuntimeFolder runtime;
    const QString folder = runtime.dir.filePath(QStringLiteral("tarvik"));
    // mkdir's mode is reduced by the umask, so chmod then forces 0777 (writable by group and
    // others).
    ASSERT_EQ(mkdir(QFile::encodeName(folder).constData(), 0777), 0);
    chmod(QFile::encodeName(folder).constData(), 0777);
    EXPECT_NE(TarvikDemoFileCreator::privateTemporaryFolder(), folder);
}
