/*
 * Runs the CSV reader against a logging delegate and checks the log of calls in order. Each test
 * builds the same three column mappings, passes lines to importCSVLines and compares what the
 * delegate heard. The tests cover header matching, record numbering that skips blank lines, and
 * how a refused field makes the import return false. They also check that inputs rejected up front
 * never reach the delegate.
 */
#include "framework/common/QZCSVReader.h"

#include <gtest/gtest.h>

namespace {

// What a delegate heard, one entry per call.
struct CSVReaderLog {
    QStringList calls;

    // Adds record start and end callbacks on top of the field callback, so the log reads "will N",
    // then that record's fields, then "did N".
    QZCSVReaderDelegate fullDelegate()
    {
        QZCSVReaderDelegate delegate = fieldsOnlyDelegate();
        delegate.willImportRecord = [this](QZCSVReader&, qint64 record) { calls.append(QStringLiteral("will %1").arg(record)); };
        delegate.didImportRecord = [this](QZCSVReader&, qint64 record) { calls.append(QStringLiteral("did %1").arg(record)); };
        return delegate;
    }
    QZCSVReaderDelegate fieldsOnlyDelegate()
    {
        QZCSVReaderDelegate delegate;
        // Logs "key=text" for every field it is given. It returns false only for the key
        // "refused", which is how the tests make the reader stop.
        delegate.importedCSVField = [this](QZCSVReader&, const QString& text, const QZCSVReaderColumnMapping& mapping) {
            calls.append(mapping.key + QLatin1Char('=') + text);
            return mapping.key != QLatin1String("refused");
        };
        return delegate;
    }
};

// The mappings are keyed by lowercase header text, one of them with its quotes included. "note"
// maps to the key "refused", so any import with a note column meets a refusal.
QZCSVReader::Mappings csvReaderMappings()
{
    return {{QStringLiteral("heart rate"), QZCSVReaderColumnMapping::columnMappingWithKey(QStringLiteral("hr"), true, false, false, 1)},
            {QStringLiteral("\"speed\""), QZCSVReaderColumnMapping::columnMappingWithKey(QStringLiteral("speed"), false, true, false, 1)},
            {QStringLiteral("note"), QZCSVReaderColumnMapping::columnMappingWithKey(QStringLiteral("refused"), false, false, false, 0)}};
}

} // namespace

TEST(QZCSVReader, RecordsAreAnnouncedAndNumberedWithoutBlankLines)
{
    const QZCSVReader::Mappings mappings = csvReaderMappings();
    CSVReaderLog log;
    QZCSVReaderDelegate delegate = log.fullDelegate();
    QZCSVReader reader;
    // The header "Heart Rate" matches the lowercase key. The blank third line uses no record
    // number, so "121;;y\r" is record 1. Its empty speed field gives no call, and the "\r" does
    // not reach the hr text. "Other" has no mapping, so x and y are never logged.
    const QStringList lines = {QStringLiteral("Heart Rate;\"Speed\";Other"), QStringLiteral("120;3.5;x"), QStringLiteral("  "),
                               QStringLiteral("121;;y\r")};
    EXPECT_TRUE(reader.isCSVData(lines));
    EXPECT_TRUE(reader.importCSVLines(lines, &mappings, &delegate));
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("will 0"), QStringLiteral("hr=120"), QStringLiteral("speed=3.5"),
                                      QStringLiteral("did 0"), QStringLiteral("will 1"), QStringLiteral("hr=121"),
                                      QStringLiteral("did 1")}));
    // After the import the reader still holds the very pointers it was given.
    EXPECT_EQ(reader.mappings(), &mappings);
    EXPECT_EQ(reader.delegate(), &delegate);
}

TEST(QZCSVReader, FieldsOnlyDelegateRefusalsAndHeaderQuotes)
{
    const QZCSVReader::Mappings mappings = csvReaderMappings();
    CSVReaderLog log;
    QZCSVReaderDelegate delegate = log.fieldsOnlyDelegate();
    QZCSVReader reader;
    // The quoted header keeps its quotes: it matches the key "\"speed\"" only.
    EXPECT_TRUE(reader.importCSVLines({QStringLiteral("\"Heart Rate\",Speed,\"Speed\""), QStringLiteral("1,2,3")}, &mappings,
                                      &delegate));
    // Only the third column yields a call, and a fields-only delegate adds no will or did entries.
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("speed=3")});
    log.calls.clear();
    // The field callback returns false for the note column, so the whole import returns false
    // after logging that one field.
    EXPECT_FALSE(reader.importCSVLines({QStringLiteral("note,other"), QStringLiteral("text,1")}, &mappings, &delegate));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("refused=text")});

    // The separator starts at 'x' to show that importCSVHeader overwrites it with the one it
    // finds. The semicolon wins over the tab, which stays inside the first name, and names come
    // back lowercased.
    QChar separator = u'x';
    EXPECT_EQ(QZCSVReader::importCSVHeader(QStringLiteral("A\tB;C"), separator), (QStringList{QStringLiteral("a\tb"), QStringLiteral("c")}));
    EXPECT_EQ(separator, u';');
}

TEST(QZCSVReader, OneColumnOrOneLineIsNoCSV)
{
    const QZCSVReader::Mappings mappings = csvReaderMappings();
    CSVReaderLog log;
    QZCSVReaderDelegate delegate = log.fullDelegate();
    QZCSVReader reader;
    // One column is not CSV, even with several lines.
    EXPECT_FALSE(reader.isCSVData({QStringLiteral("heart rate"), QStringLiteral("120")}));
    EXPECT_FALSE(reader.importCSVLines({QStringLiteral("heart rate"), QStringLiteral("120")}, &mappings, &delegate));
    // A header with no data line fails, and so does a null delegate.
    EXPECT_FALSE(reader.importCSVLines({QStringLiteral("heart rate,speed")}, &mappings, &delegate));
    EXPECT_FALSE(reader.importCSVLines({QStringLiteral("heart rate,speed"), QStringLiteral("1,2")}, &mappings, nullptr));
    // No rejected input reached the delegate, and the reader reports no column mapping afterwards.
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(reader.CSVColumnMapping(), nullptr);
}
