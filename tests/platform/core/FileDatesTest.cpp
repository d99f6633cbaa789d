/*
 * Checks fileCreationDate: nothing for a missing path, a time within a minute of now for a new
 * file, and the target's date for a symbolic link; it skips where the file system keeps no
 * creation time.
 */
#include "platform/core/FileDates.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileDates, CreationDateOfTheLinkedFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(platform::fileCreationDate(folder.filePath(QStringLiteral("missing"))));
    const std::optional<platform::Date> created = platform::fileCreationDate(path);
    if (!created)
        GTEST_SKIP() << "the file system keeps no creation dates";
    EXPECT_NEAR(created->timeIntervalSinceReferenceDate(), platform::Date::now().timeIntervalSinceReferenceDate(), 60);
    const QString link = folder.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(path, link));
    // The link is made after the file, so equality shows that the target's date is read and not
    // the link's.
    EXPECT_EQ(platform::fileCreationDate(link), created);
}
