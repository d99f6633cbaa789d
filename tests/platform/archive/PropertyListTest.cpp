/*
 * Tests that property lists written as binary or XML read back as the same tree, with integers,
 * reals, booleans, dates, data and UIDs keeping their own types. sampleTree builds one map holding
 * every kind of value, including both 64-bit limits. expectSameTree walks the expected and actual
 * trees side by side and checks each type before its value. Further cases feed damaged input to
 * PropertyList::read and expect ReadCorruptError. Two cases exchange lists with Python's plistlib:
 * one starts python3 when it is found, and one reads a stored fixture.
 */
#include "platform/archive/BinaryPlistReader.h"
#include "platform/core/Date.h"
#include "platform/archive/PropertyList.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <limits>

using namespace platform;

namespace {

// Covers each edge of integer storage: a small value, a negative one, one wider than 32 bits, the
// qint64 minimum, and the quint64 maximum, which only an unsigned type holds. The nested map
// appears twice, inside the list and on its own, so a repeated container is written as well.
QVariantMap sampleTree()
{
    QVariantMap nested;
    nested.insert(QStringLiteral("flag"), true);
    nested.insert(QStringLiteral("off"), false);
    nested.insert(QStringLiteral("uid"), QVariant::fromValue(PlistUID{300}));
    QVariantMap root;
    root.insert(QStringLiteral("small"), qint64(7));
    root.insert(QStringLiteral("negative"), qint64(-5));
    root.insert(QStringLiteral("wide"), qint64(5000000000));
    root.insert(QStringLiteral("min"), std::numeric_limits<qint64>::min());
    root.insert(QStringLiteral("huge"), std::numeric_limits<quint64>::max());
    root.insert(QStringLiteral("real"), 2.5);
    // A whole-valued real must come back as Double, not as an integer.
    root.insert(QStringLiteral("wholeReal"), 3.0);
    root.insert(QStringLiteral("date"), QVariant::fromValue(Date(123456.5)));
    // Holds a zero byte and 0xff, so data must not pass through any text handling.
    root.insert(QStringLiteral("data"), QByteArray("\x00\x01\xff", 3));
    root.insert(QStringLiteral("ascii"), QStringLiteral("plain"));
    // Sits beside the plain ascii entry so that both plain and non-ASCII text are read back.
    root.insert(QStringLiteral("unicode"), QStringLiteral("Zürich – 東京"));
    root.insert(QStringLiteral("long"), QString(40, QLatin1Char('x')));
    // The literal 1 is stored as Int, and expectSameTree accepts LongLong back for it.
    root.insert(QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantList{}, nested});
    root.insert(QStringLiteral("nested"), nested);
    return root;
}

// ASSERT stops only this call at the first type mismatch, not the whole test. An expected Int
// matches LongLong because integers are read back as qint64.
void expectSameTree(const QVariant& expected, const QVariant& actual)
{
    // Integers, reals and booleans must keep their own types, not just compare equal.
    ASSERT_EQ(expected.userType() == QMetaType::Int ? QMetaType::LongLong : expected.userType(), actual.userType())
        << expected.typeName() << " vs " << actual.typeName();
    if (expected.userType() == QMetaType::QVariantMap) {
        const QVariantMap e = expected.toMap(), a = actual.toMap();
        // QVariantMap keeps its keys sorted, so equal key lists prove the same set of keys before
        // the values are compared one by one.
        ASSERT_EQ(e.keys(), a.keys());
        for (auto it = e.cbegin(); it != e.cend(); ++it)
            expectSameTree(it.value(), a.value(it.key()));
    } else if (expected.userType() == QMetaType::QVariantList) {
        const QVariantList e = expected.toList(), a = actual.toList();
        ASSERT_EQ(e.size(), a.size());
        for (qsizetype i = 0; i < e.size(); ++i)
            expectSameTree(e[i], a[i]);
    } else if (expected.userType() == qMetaTypeId<Date>()) {
        EXPECT_EQ(expected.value<Date>(), actual.value<Date>());
    } else if (expected.userType() == qMetaTypeId<PlistUID>()) {
        EXPECT_EQ(expected.value<PlistUID>(), actual.value<PlistUID>());
    } else {
        EXPECT_EQ(expected, actual);
    }
}

} // namespace

TEST(PropertyList, BinaryRoundTripKeepsEveryType)
{
    const QVariantMap tree = sampleTree();
    Error error;
    // The magic header is checked first; on failure the error's text is printed.
    const QByteArray bytes = PropertyList::toBinary(tree, &error);
    ASSERT_TRUE(bytes.startsWith("bplist00")) << error.localizedDescription().toStdString();
    // Starts at the other format, so the check below proves that read set it.
    PropertyList::Format format = PropertyList::Format::Xml;
    const QVariant back = PropertyList::read(bytes, &error, &format);
    EXPECT_EQ(format, PropertyList::Format::Binary);
    expectSameTree(tree, back);
}

TEST(PropertyList, XmlRoundTripKeepsEveryType)
{
    QVariantMap tree = sampleTree();
    // The half-second Date(123456.5) from sampleTree would not survive XML, so it is replaced
    // here.
    tree.insert(QStringLiteral("date"), QVariant::fromValue(Date(123456.0))); // XML dates have whole seconds
    const QByteArray xml = PropertyList::toXml(tree);
    ASSERT_TRUE(xml.contains("<plist version=\"1.0\">"));
    PropertyList::Format format = PropertyList::Format::Binary;
    // Passes no error pointer, which read accepts.
    expectSameTree(tree, PropertyList::read(xml, nullptr, &format));
    EXPECT_EQ(format, PropertyList::Format::Xml);
}

TEST(PropertyList, BinaryUsesLargeCountsAndUniquesRepeatedValues)
{
    QVariantList list;
    // 300 equal strings: a count above 255 needs more than one byte, and every element is the same
    // value.
    for (int i = 0; i < 300; ++i)
        list.append(QStringLiteral("same"));
    const QByteArray bytes = PropertyList::toBinary(list);
    // The reader is opened on the bytes directly, only to count the stored objects.
    BinaryPlistReader reader;
    ASSERT_TRUE(reader.open(bytes));
    EXPECT_EQ(reader.objectCount(), 2u); // the array and one string
    expectSameTree(list, PropertyList::read(bytes));
}

TEST(PropertyList, RefusesValuesItCannotStore)
{
    Error error;
    // QPoint is no property-list type: the writer gives back empty bytes and sets
    // WriteInvalidError.
    EXPECT_TRUE(PropertyList::toBinary(QVariant::fromValue(QPoint(1, 2)), &error).isEmpty());
    EXPECT_EQ(error.code(), PropertyList::WriteInvalidError);
}

TEST(PropertyList, DamagedInputGivesAnError)
{
    // Most of the cases are made by changing single bytes of this valid binary list.
    const QByteArray good = PropertyList::toBinary(sampleTree());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray badTrailer = good;
    badTrailer[badTrailer.size() - 26] = 9; // object reference size
    QByteArray topOutOfRange = good;
    // Overwrites a byte counted from the end with 0x7f, giving the case the case name describes.
    topOutOfRange[topOutOfRange.size() - 9] = char(0x7f);
    // A two-element array whose byte right after the eight-byte header is replaced.
    QByteArray hugeCount = PropertyList::toBinary(QVariantList{1, 2});
    hugeCount[8] = char(0xAF); // array with a following count
    hugeCount[9] = char(0x13);
    // One array that contains itself.
    QByteArray selfContaining("bplist00\xA1\x00\x08", 11);
    selfContaining += QByteArray(6, '\0') + QByteArray("\x01\x01", 2);
    // Appends three trailer fields, 1, 0 and 10, each as eight bytes, most significant byte first.
    for (quint64 field : {1, 0, 10})
        for (int shift = 56; shift >= 0; shift -= 8)
            selfContaining += char((field >> shift) & 0xFF);
    const Case cases[] = {
        {"empty", QByteArray()},
        {"header only", QByteArray("bplist00")},
        {"truncated", good.left(good.size() - 40)},
        {"bad trailer", badTrailer},
        {"top object out of range", topOutOfRange},
        {"absurd count", hugeCount},
        {"cycle", selfContaining},
        {"not xml", QByteArray("<plist><dict><key>a</key></dict></plist>")},
        {"garbage", QByteArray("hello")},
    };
    // A fresh Error for each case, so a code left by an earlier case cannot make a later one pass.
    for (const Case& c : cases) {
        Error error;
        EXPECT_FALSE(PropertyList::read(c.bytes, &error).isValid()) << c.name;
        EXPECT_EQ(error.code(), PropertyList::ReadCorruptError) << c.name;
    }
}

TEST(PropertyList, DeepNestingIsRefused)
{
    // 2000 nested array openings, never closed; only an invalid result is required.
    QByteArray xml("<plist>");
    for (int i = 0; i < 2000; ++i)
        xml += "<array>";
    EXPECT_FALSE(PropertyList::read(xml).isValid());
}

TEST(PropertyList, ReadsUidsWrittenAsXmlDictionaries)
{
    // A dictionary whose single key is CF$UID and whose value is an integer is read as a PlistUID,
    // not as a map.
    const QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>root</key>"
                           "<dict><key>CF$UID</key><integer>4</integer></dict></dict></plist>";
    const QVariant root = PropertyList::read(xml).toMap().value(QStringLiteral("root"));
    ASSERT_EQ(root.userType(), qMetaTypeId<PlistUID>());
    EXPECT_EQ(root.value<PlistUID>().value, 4u);
}

// An independent reader must see the same tree we wrote.
TEST(PropertyList, PythonReadsWhatWeWrite)
{
    // The test is skipped where python3 is not on the path.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not available";
    QVariantMap tree;
    tree.insert(QStringLiteral("i"), qint64(-3));
    tree.insert(QStringLiteral("u"), std::numeric_limits<quint64>::max());
    tree.insert(QStringLiteral("r"), 1.0);
    tree.insert(QStringLiteral("b"), true);
    tree.insert(QStringLiteral("s"), QStringLiteral("Zürich"));
    tree.insert(QStringLiteral("d"), QByteArray("ab"));
    tree.insert(QStringLiteral("uid"), QVariant::fromValue(PlistUID{2}));
    QProcess process;
    // The script reads the binary list from standard input and prints its entries sorted by key,
    // each as key, Python type name and value, using a UID's data field.
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import plistlib,sys;p=plistlib.loads(sys.stdin.buffer.read());"
                                          "print(sorted((k,type(v).__name__,v if k!='uid' else v.data) for k,v in p.items()))")});
    process.write(PropertyList::toBinary(tree));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(20000));
    // bool stays bool, 1.0 stays float rather than int, and the quint64 maximum is read as
    // 18446744073709551615 rather than as -1.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
              QStringLiteral("[('b', 'bool', True), ('d', 'bytes', b'ab'), ('i', 'int', -3), ('r', 'float', 1.0), "
                             "('s', 'str', 'Zürich'), ('u', 'int', 18446744073709551615), ('uid', 'UID', 2)]"));
}

// Written by Python's plistlib (tools/make_archive_fixtures.py).
TEST(PropertyList, ReadsWhatPythonWrote)
{
    QFile file(tarvik::test::fixturePath(QStringLiteral("archive/values.archive")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QVariantMap root = PropertyList::read(file.readAll()).toMap();
    // Integers from the fixture come back as qint64, so they must match QVariant(qint64) exactly.
    EXPECT_EQ(root.value(QStringLiteral("$version")), QVariant(qint64(100000)));
    const QVariantMap top = root.value(QStringLiteral("$top")).toMap();
    EXPECT_EQ(top.value(QStringLiteral("count")), QVariant(qint64(3)));
    EXPECT_EQ(top.value(QStringLiteral("ratio")), QVariant(0.5));
    EXPECT_EQ(top.value(QStringLiteral("enabled")), QVariant(false));
    EXPECT_EQ(top.value(QStringLiteral("nothing")).value<PlistUID>(), PlistUID{0});
    const QVariantList objects = root.value(QStringLiteral("$objects")).toList();
    EXPECT_TRUE(objects.contains(QVariant(QStringLiteral("Zürich – 東京"))));
    // Both large integers written by the other writer: 2^64−1, and a value wider than 32 bits.
    EXPECT_TRUE(objects.contains(QVariant(std::numeric_limits<quint64>::max())));
    EXPECT_TRUE(objects.contains(QVariant(qint64(5000000000))));
}
