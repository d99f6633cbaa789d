/*
 * Tests string lookup and .strings parsing. The fixture points the bundle at a test folder and
 * reloads the tables before each test, then clears the path and reloads after it. Lookups go
 * through localized, localizedFormat, localizedString and localizedTable. StringTable::parse and
 * load read table text and report errors through an optional QString pointer. Cases cover escaped
 * keys, reordered arguments, fallback to the key, separate tables, reload across threads, escapes
 * and encodings, recovery after syntax errors, and the shipped English tables.
 */
#include "platform/core/Bundle.h"
#include "platform/core/Localization.h"
#include "platform/core/StringTable.h"

#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSet>
#include <thread>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from the fixture tables, whatever an earlier test loaded.
        Bundle::setResourcesPath(tarvik::test::fixturePath(QStringLiteral("localization")));
        Localization::reloadTables();
    }
    void TearDown() override
    {
        // Clearing the path and reloading keeps the fixture tables from reaching tests outside
        // this fixture.
        Bundle::setResourcesPath({});
        Localization::reloadTables();
    }
};

} // namespace

TEST_F(LocalizationTest, KeyKeepsLiteralEscapeWhileTextHasHairSpace)
{
    // The key keeps the escape as literal characters and is matched as typed. Only the table's
    // text turns it into U+200A.
    const QString key = QStringLiteral("METR-%@\\U200Akm"); // six literal characters \U200A
    ASSERT_EQ(key.size(), 15);
    EXPECT_EQ(localized(key), QStringLiteral("%@") + QChar(0x200A) + QStringLiteral("km"));
    // The translated text then serves as the format, so 5.2 fills %@.
    EXPECT_EQ(localizedFormat(key, QStringLiteral("5.2")), QStringLiteral("5.2\u200Akm"));
}

TEST_F(LocalizationTest, FormatKeyReordersArguments)
{
    // The translation places the count before the source name, the reverse of the key's order.
    EXPECT_EQ(localizedFormat(QStringLiteral("SYNC:%@ imported %ld"), QStringLiteral("Strava"), 12),
              QStringLiteral("12 activities from Strava"));
}

TEST_F(LocalizationTest, MissingKeysShowThemselvesAndTablesAreSeparate)
{
    // A missing key comes back as itself unless a fallback is passed. NOR resolves only in the
    // Countries table, and an unknown table also falls back to the key.
    EXPECT_EQ(localized(QStringLiteral("UI:OSX:Cancel")), QStringLiteral("Cancel"));
    EXPECT_EQ(localized(QStringLiteral("UI:OSX:Nope")), QStringLiteral("UI:OSX:Nope"));
    EXPECT_EQ(localizedString(QStringLiteral("UI:OSX:Nope"), QStringLiteral("Fallback")), QStringLiteral("Fallback"));
    EXPECT_EQ(localizedTable(QStringLiteral("NOR"), QStringLiteral("Countries")), QStringLiteral("Norway"));
    EXPECT_EQ(localized(QStringLiteral("NOR")), QStringLiteral("NOR"));
    EXPECT_EQ(localizedTable(QStringLiteral("X"), QStringLiteral("NoSuchTable")), QStringLiteral("X"));
    // A key with escaped quotes matches, and its text keeps quotes and a trailing newline.
    EXPECT_EQ(localized(QStringLiteral("QUOTE:\"x\"")), QStringLiteral("say \"x\"\n"));
    EXPECT_EQ(localized(QStringLiteral("Bare")), QStringLiteral("Bare"));
}

TEST_F(LocalizationTest, EveryThreadReadsTablesLoadedAgain)
{
    QTemporaryDir other;
    ASSERT_TRUE(QDir(other.path()).mkpath(QStringLiteral("strings/en")));
    // A second resources folder whose table gives the same key the text Abort.
    QFile table(other.filePath(QStringLiteral("strings/en/Localizable.strings")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("\"UI:OSX:Cancel\" = \"Abort\";\n");
    table.close();
    const QString key = QStringLiteral("UI:OSX:Cancel");
    QString onAnotherThread;
    // Before any reload, a new thread and this thread both still see the fixture's Cancel.
    std::thread([&] { onAnotherThread = localized(key); }).join();
    EXPECT_EQ(onAnotherThread, QStringLiteral("Cancel"));
    EXPECT_EQ(localized(key), QStringLiteral("Cancel"));

    // Once the path is switched and tables reloaded, the new text reaches this thread and a thread
    // started afterwards.
    Bundle::setResourcesPath(other.path());
    Localization::reloadTables();
    EXPECT_EQ(localized(key), QStringLiteral("Abort"));
    std::thread([&] { onAnotherThread = localized(key); }).join();
    EXPECT_EQ(onAnotherThread, QStringLiteral("Abort"));
}

TEST(StringTable, EscapesBareTokensAndEncodings)
{
    QString error;
    const StringTable table = StringTable::parse(
        "a = \"\\101\\t\\u00e9\\UD83D\\UDE00\";\n\"b\"=c;/* c */\"d\" // x\n = \"e\";", &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(table.value(QStringLiteral("a"), {}), QStringLiteral("A\t\u00e9\U0001F600"));
    EXPECT_EQ(table.value(QStringLiteral("b"), {}), QStringLiteral("c"));
    EXPECT_EQ(table.value(QStringLiteral("d"), {}), QStringLiteral("e"));

    // A leading FF FE byte-order mark makes the parser read the rest as UTF-16 little-endian. The
    // entry bytes come straight from the QString's UTF-16 units.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = QStringLiteral("\"k\" = \"v\u00e9\";");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(StringTable::parse(utf16).value(QStringLiteral("k"), {}), QStringLiteral("v\u00e9"));
}

TEST(StringTable, SyntaxErrorsKeepEarlierEntriesAndNameTheLine)
{
    const struct {
        const char* text;
        const char* errorStart;
    } cases[] = {
        {"\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";", "line 3"},
        {"\"a\" = \"1\";\n\"b\" = \"unterminated", "line 2"},
        {"\"a\" = \"1\";\n/* open comment", "line 2"},
        {"\"a\" = \"1\";\n= \"x\";", "line 2"},
    };
    for (const auto& c : cases) {
        QString error;
        const StringTable table = StringTable::parse(c.text, &error);
        // The error begins with the line number, and entry a survives every failure.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.errorStart))) << c.text << " -> " << error.toStdString();
        EXPECT_EQ(table.value(QStringLiteral("a"), {}), QStringLiteral("1"));
    }
}

// Guards the shipped tables: every developer appends to them.
TEST(StringTable, ShippedTablesParseWithoutErrors)
{
    // Runs outside the fixture, so resourcesPath() gives the real shipped resources.
    const QDir dir(Bundle::resourcesPath() + QStringLiteral("/strings/en"));
    const QStringList files = dir.entryList({QStringLiteral("*.strings")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        QString error;
        StringTable::load(dir.filePath(file), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // A key that stands twice keeps only its last text, whichever developer meant the other.
        QFile table(dir.filePath(file));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        // Only keys that are quoted and start a line are checked for duplicates. Escaped
        // characters are allowed inside the quotes.
        const QRegularExpression entry(QStringLiteral(R"re(^"((?:[^"\\]|\\.)*)"\s*=)re"));
        QSet<QString> keys;
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QRegularExpressionMatch match = entry.match(QString::fromUtf8(line));
            if (!match.hasMatch())
                continue;
            const QString key = match.captured(1);
            // A repeated key shows up here even though load itself raised no error.
            EXPECT_FALSE(keys.contains(key)) << file.toStdString() << ": " << key.toStdString();
            keys.insert(key);
        }
    }
}
