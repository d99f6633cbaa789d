/*
 * Checks the string helpers: whitespace collapsing, joining optional texts, and percent encoding
 * and decoding. It also checks the collection helpers for removing items and for building
 * dictionaries. Those dictionaries are keyed by a lambda or by key-value lookup on a small
 * key-coded class.
 */
#include "framework/common/CollectionAdditions.h"
#include "framework/common/StringAdditions.h"
#include "platform/core/Object.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(StringAdditions, RemovingDuplicateWhitespaces)
{
    // Runs of spaces shrink to one and the ends are trimmed. Tabs and the trailing newline are
    // kept, so "a\t\tb  c\n" only loses one space.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"  two   words  ", "two words"}, {"    ", ""}, {"", ""}, {"a\t\tb  c\n", "a\t\tb c\n"}, {"one", "one"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringByRemovingDuplicateWhitespaces(QString::fromUtf8(c.input)).toStdString(), c.expected);
}

TEST(StringAdditions, ConcatenatingOptionalTexts)
{
    const QString sep = QStringLiteral(" - ");
    EXPECT_EQ(stringByConcatenatingString(QStringLiteral("a"), QStringLiteral("b"), sep), QStringLiteral("a - b"));
    // A null text is absent: one null yields the other alone, and two nulls yield null.
    EXPECT_EQ(stringByConcatenatingString(QString(), QStringLiteral("b"), sep), QStringLiteral("b"));
    EXPECT_EQ(stringByConcatenatingString(QStringLiteral("a"), QString(), sep), QStringLiteral("a"));
    EXPECT_TRUE(stringByConcatenatingString(QString(), QString(), sep).isNull());
    // An empty text is present, not absent; and "%" in a text is not a format.
    EXPECT_EQ(stringByConcatenatingString(QStringLiteral(""), QStringLiteral("100%d"), sep), QStringLiteral(" - 100%d"));
}

TEST(StringAdditions, PercentEncodingRoundTrips)
{
    // Everything but letters, digits and "-._~" is escaped with uppercase hex, "%" included.
    EXPECT_EQ(URLEncodedString(QStringLiteral("a b&c=d/e")), QStringLiteral("a%20b%26c%3Dd%2Fe"));
    EXPECT_EQ(URLEncodedString(QStringLiteral("AZaz09-._~")), QStringLiteral("AZaz09-._~"));
    EXPECT_EQ(URLEncodedString(QStringLiteral(":#[]@?/!$&'()*+,;=%")),
              QStringLiteral("%3A%23%5B%5D%40%3F%2F%21%24%26%27%28%29%2A%2B%2C%3B%3D%25"));
    // Long text with combining marks and surrogate pairs encodes as if done in one go.
    QString longText;
    for (int i = 0; i < 30; ++i)
        longText += QStringLiteral("e\u0301\U0001F600 ");
    const QString encoded = URLEncodedString(longText);
    EXPECT_TRUE(encoded.startsWith(QStringLiteral("e%CC%81%F0%9F%98%80%20")));
    EXPECT_EQ(URLDecodedString(encoded), longText);
}

TEST(StringAdditions, PercentDecodingRejectsInvalidEscapes)
{
    // "+" stays a plus sign, and an empty input decodes to an empty, non-null string.
    EXPECT_EQ(URLDecodedString(QStringLiteral("a%20b+c%C3%A9")), QStringLiteral("a b+c\u00e9"));
    EXPECT_EQ(URLDecodedString(QStringLiteral("")), QStringLiteral(""));
    EXPECT_FALSE(URLDecodedString(QStringLiteral("")).isNull());
    // Truncated escapes, non-hex digits, a sign and a lone UTF-8 lead byte each make the whole
    // result null.
    for (const char* bad : {"%", "%2", "%zz", "abc%g1", "%+1", "%C3"})
        EXPECT_TRUE(URLDecodedString(QString::fromUtf8(bad)).isNull()) << bad;
}

TEST(CollectionAdditions, RemovingObjects)
{
    const QStringList items{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")};
    // A null or empty removal list returns the input as is. Otherwise every copy of a listed item
    // goes, and listed items not present ("x") are ignored.
    EXPECT_EQ(arrayByRemovingObjectsFromArray<QString>(items, nullptr), items);
    const QStringList none;
    EXPECT_EQ(arrayByRemovingObjectsFromArray<QString>(items, &none), items);
    const QStringList remove{QStringLiteral("a"), QStringLiteral("x")};
    EXPECT_EQ(arrayByRemovingObjectsFromArray<QString>(items, &remove), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(CollectionAdditions, DictionaryFromArray)
{
    struct Item {
        std::optional<int> day;
        QString name;
    };
    const QList<Item> items{{1, QStringLiteral("first")}, {std::nullopt, QStringLiteral("no key")},
                            {2, QStringLiteral("second")}, {1, QStringLiteral("later")}};
    // Items with no key are skipped and later duplicates replace earlier ones, so day 1 holds
    // "later". Empty input or keyless-only input gives nullopt, not an empty map.
    const auto index = dictionaryFromArray<int>(items, [](const Item& item) { return item.day; });
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(index->size(), 2);
    EXPECT_EQ(index->value(1).name, QStringLiteral("later"));
    EXPECT_EQ(index->value(2).name, QStringLiteral("second"));
    EXPECT_FALSE(dictionaryFromArray<int>(QList<Item>{}, [](const Item& item) { return item.day; }).has_value());
    const QList<Item> keyless{{std::nullopt, QStringLiteral("x")}};
    EXPECT_FALSE(dictionaryFromArray<int>(keyless, [](const Item& item) { return item.day; }).has_value());
}

namespace {

// A minimal key-coded object whose day and note can be read by name through its key table.
class LogEntry : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    LogEntry(std::optional<qint64> day, QString note) : m_day(day), m_note(std::move(note)) {}
    std::optional<qint64> day() const { return m_day; }
    QString note() const { return m_note; }

private:
    std::optional<qint64> m_day;
    QString m_note;
};

const platform::KeyTable& LogEntry::staticKeyTable()
{
    // Extends the base Object table with two read-only keys, each bound to its getter.
    static const platform::KeyTable table = platform::KeyTableBuilder<LogEntry>(&platform::Object::staticKeyTable())
                                                .readOnly(QStringLiteral("day"), &LogEntry::day)
                                                .readOnly(QStringLiteral("note"), &LogEntry::note)
                                                .build();
    return table;
}

} // namespace

TEST(CollectionAdditions, DictionaryFromArrayByKeyValueCoding)
{
    const auto entry = [](std::optional<qint64> day, const char* note) {
        return std::make_shared<LogEntry>(day, note ? QString::fromUtf8(note) : QString());
    };
    // Includes a null pointer, an entry with no day and an entry with a null note, each of which
    // some lookup must skip.
    const QList<std::shared_ptr<LogEntry>> entries{entry(1, "first"), entry(std::nullopt, "no day"), nullptr,
                                                   entry(2, nullptr), entry(1, "later")};
    // The null pointer and the dayless entry are skipped, and day 1 is overwritten by "later",
    // leaving two keys.
    const auto byDay = dictionaryFromArray<qint64>(entries, QStringLiteral("day"));
    ASSERT_TRUE(byDay.has_value());
    EXPECT_EQ(byDay->size(), 2);
    EXPECT_EQ(byDay->value(1)->note(), QStringLiteral("later"));
    EXPECT_EQ(byDay->value(2)->note(), QString());
    // A null text is nil: the entry without a note is left out.
    const auto byNote = dictionaryFromArray<QString>(entries, QStringLiteral("note"));
    ASSERT_TRUE(byNote.has_value());
    // The three keys are "first", "no day" and "later"; the null pointer and the null note add
    // none.
    EXPECT_EQ(byNote->keys().size(), 3);
    EXPECT_FALSE(byNote->contains(QString()));
    // Input whose only entry lacks the key gives nullopt.
    EXPECT_FALSE(dictionaryFromArray<qint64>(QList<std::shared_ptr<LogEntry>>{entry(std::nullopt, "x")}, QStringLiteral("day")));
}
