#include "ArchiveTestClasses.h"

#include "platform/core/Exception.h"
#include "platform/archive/PropertyList.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <QProcess>
#include <QStandardPaths>
#include <limits>

using namespace platform;
using archive_test::FixturePoint;

namespace {

CodedValue sampleValues()
{
    QList<CodedValue> keys, values;
    auto add = [&](const char* key, CodedValue value) {
        keys.append(QString::fromLatin1(key));
        values.append(std::move(value));
    };
    add("string", QStringLiteral("Zürich"));
    add("int", qint64(-12));
    add("huge", std::numeric_limits<quint64>::max());
    add("real", 1.0);
    add("bool", true);
    add("date", Date(12.75));
    add("data", QByteArray("xyz"));
    add("mutableData", CodedValue::mutableData("m"));
    add("mutableString", CodedValue::mutableString(QStringLiteral("ms")));
    add("array", CodedValue::array({1, QStringLiteral("two"), CodedValue::null()}, true));
    add("set", CodedValue::set({QStringLiteral("a")}));
    add("orderedSet", CodedValue::orderedSet({2, 1}, true));
    add("null", CodedValue::null());
    add("uuid", QUuid(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}")));
    add("url", QUrl(QStringLiteral("file:///tmp/a%20b")));
    add("color", ColorComponents{1, {0.25, 0.5, 0.75, 1}, {}, {}});
    add("named", ColorComponents{6, {}, QStringLiteral("System"), QStringLiteral("textColor")});
    add("decimal", CodedValue::decimalNumber(-0.0125));
    add("text", CodedValue::attributedString(QStringLiteral("plain")));
    return CodedValue::dictionary(keys, values);
}

const QStringList kEveryClass{ArchiveClass::Dictionary, ArchiveClass::Array, ArchiveClass::Set, ArchiveClass::OrderedSet,
                              ArchiveClass::String, ArchiveClass::Number, ArchiveClass::Data, ArchiveClass::Date,
                              ArchiveClass::Null, ArchiveClass::Uuid, ArchiveClass::Url, ArchiveClass::Color,
                              ArchiveClass::AttributedString};

QByteArray archive(const CodedValue& value, const QString& key = QStringLiteral("root"))
{
    Error error;
    const QByteArray data = KeyedArchiver::archivedData(value, key, &error);
    EXPECT_FALSE(data.isEmpty()) << error.localizedDescription().toStdString();
    return data;
}

} // namespace

TEST(KeyedArchiver, WritesThePlatformLayout)
{
    const QVariantMap plist = PropertyList::read(archive("hi", QStringLiteral("core"))).toMap(); // a literal is text
    EXPECT_EQ(plist.value(QStringLiteral("$archiver")), QVariant(QStringLiteral("NSKeyedArchiver")));
    EXPECT_EQ(plist.value(QStringLiteral("$version")), QVariant(qint64(100000)));
    const QVariantList objects = plist.value(QStringLiteral("$objects")).toList();
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0], QVariant(QStringLiteral("$null")));
    EXPECT_EQ(objects[1], QVariant(QStringLiteral("hi")));
    const QVariant top = plist.value(QStringLiteral("$top")).toMap().value(QStringLiteral("core"));
    EXPECT_EQ(top.value<PlistUID>().value, 1u);
}

TEST(KeyedArchiver, StandardValuesRoundTrip)
{
    const CodedValue values = sampleValues();
    const CodedValue back = KeyedUnarchiver::unarchivedObjectOfClasses(kEveryClass, archive(values));
    ASSERT_EQ(back.items().size(), values.items().size());
    for (qsizetype i = 0; i < values.items().size(); ++i) {
        const QString key = values.items()[i].toString();
        if (key == QLatin1String("decimal"))
            EXPECT_DOUBLE_EQ(back.valueForKey(key).toDouble(), -0.0125);
        else
            EXPECT_EQ(back.valueForKey(key), values.values()[i]) << key.toStdString();
    }
}

TEST(KeyedArchiver, ObjectGraphRoundTripKeepsSharing)
{
    FixturePoint::registerClasses();
    auto first = std::make_shared<FixturePoint>();
    first->lat = 1.5;
    first->index = -3;
    first->name = QStringLiteral("a");
    first->when = Date(99);
    auto second = std::make_shared<FixturePoint>();
    second->flag = true;
    second->child = first;

    KeyedArchiver archiver;
    archiver.encodeObject(CodedValue::array({first, second, first}), QStringLiteral("points"));
    archiver.encodeInt32(7, QStringLiteral("count"));
    archiver.finishEncoding();

    KeyedUnarchiver coder(archiver.encodedData());
    const CodedValue points = coder.decodeObjectOfClasses({ArchiveClass::Array, QStringLiteral("FixturePoint")},
                                                          QStringLiteral("points"));
    ASSERT_EQ(points.items().size(), 3);
    const auto a = points.items()[0].objectAs<FixturePoint>();
    const auto b = points.items()[1].objectAs<FixturePoint>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->lat, 1.5);
    EXPECT_EQ(a->index, -3);
    EXPECT_EQ(a->name, QStringLiteral("a"));
    EXPECT_EQ(a->when, Date(99));
    EXPECT_TRUE(b->flag);
    EXPECT_EQ(b->child, a);
    EXPECT_EQ(points.items()[2].object(), a);
    EXPECT_EQ(coder.decodeInt32(QStringLiteral("count")), 7);
}

TEST(KeyedArchiver, UnkeyedObjectsReadBackInOrderPerObject)
{
    KeyedArchiver archiver(false);
    archiver.encodeObject(CodedValue(QStringLiteral("first")));
    archiver.encodeObject(CodedValue::array({QStringLiteral("inner")}));
    archiver.encodeObject(CodedValue(qint64(3)));
    archiver.finishEncoding();

    const auto top = PropertyList::read(archiver.encodedData()).toMap().value(QStringLiteral("$top")).toMap();
    EXPECT_EQ(top.keys(), (QStringList{QStringLiteral("$0"), QStringLiteral("$1"), QStringLiteral("$2")}));

    std::unique_ptr<KeyedUnarchiver> coder = KeyedUnarchiver::create(archiver.encodedData(), nullptr, false);
    ASSERT_TRUE(coder);
    EXPECT_EQ(coder->decodeObject().toString(), QStringLiteral("first"));
    EXPECT_EQ(coder->decodeObject().items().value(0).toString(), QStringLiteral("inner"));
    EXPECT_EQ(coder->decodeObject().toInteger(), 3);
    EXPECT_THROW(coder->decodeObject(), Exception) << "a stored archive has no fourth object";
}

TEST(KeyedArchiver, EncodingAfterFinishIsAnAssertion)
{
    KeyedArchiver archiver;
    archiver.finishEncoding();
    EXPECT_THROW(archiver.encodeBool(true, QStringLiteral("late")), Exception);
}

TEST(KeyedUnarchiver, SecureDecodingRefusesClassesNotAllowed)
{
    FixturePoint::registerClasses();
    auto point = std::make_shared<FixturePoint>();
    const QByteArray data = archive(CodedValue::array({QStringLiteral("ok"), point}));

    struct Case {
        const char* name;
        QStringList allowed;
        bool secure;
        bool refused;
    };
    const Case cases[] = {
        {"top-level class not allowed", {ArchiveClass::String}, true, true},
        {"member not allowed", {ArchiveClass::Array, ArchiveClass::String}, true, true},
        {"members allowed through a superclass", {ArchiveClass::Array, ArchiveClass::String, QStringLiteral("FixtureBase")}, true, false},
        {"plain decoding checks the top level", {ArchiveClass::Dictionary}, false, true},
        {"plain decoding leaves members to the reader", {ArchiveClass::Array}, false, false},
    };
    for (const Case& c : cases) {
        KeyedUnarchiver coder(data, c.secure);
        if (c.refused) {
            try {
                coder.decodeObjectOfClasses(c.allowed, QStringLiteral("root"));
                ADD_FAILURE() << c.name;
            } catch (const Exception& e) {
                EXPECT_EQ(e.name(), InvalidUnarchiveOperationException) << c.name;
                EXPECT_TRUE(e.reason().contains(QStringLiteral("root"))) << c.name;
            }
        } else {
            EXPECT_EQ(coder.decodeObjectOfClasses(c.allowed, QStringLiteral("root")).items().size(), 2) << c.name;
        }
    }
    KeyedUnarchiver secure(data);
    EXPECT_THROW(secure.decodeObject(QStringLiteral("root")), Exception);
    KeyedUnarchiver plain(data, false);
    EXPECT_EQ(plain.decodeObject(QStringLiteral("root")).items().size(), 2);
}

TEST(KeyedUnarchiver, ScalarDecodingConvertsNumbersAndRefusesOthers)
{
    KeyedArchiver archiver;
    archiver.encodeDouble(2.75, QStringLiteral("real"));
    archiver.encodeInteger(5000000000, QStringLiteral("wide"));
    archiver.encodeBool(true, QStringLiteral("yes"));
    archiver.encodeObject(QStringLiteral("text"), QStringLiteral("text"));
    archiver.encodeObject(CodedValue(), QStringLiteral("nil"));
    archiver.finishEncoding();
    KeyedUnarchiver coder(archiver.encodedData());
    EXPECT_EQ(coder.decodeInteger(QStringLiteral("real")), 2);
    EXPECT_EQ(coder.decodeDouble(QStringLiteral("wide")), 5e9);
    EXPECT_EQ(coder.decodeInteger(QStringLiteral("yes")), 1);
    EXPECT_TRUE(coder.decodeBool(QStringLiteral("real")));
    EXPECT_THROW(coder.decodeInt32(QStringLiteral("wide")), Exception);
    EXPECT_THROW(coder.decodeDouble(QStringLiteral("text")), Exception);
    EXPECT_THROW(coder.decodeObjectOfClass(ArchiveClass::String, QStringLiteral("yes")), Exception);
    EXPECT_TRUE(coder.containsValueForKey(QStringLiteral("nil")));
    EXPECT_FALSE(coder.containsValueForKey(QStringLiteral("none")));
    EXPECT_EQ(coder.decodeDouble(QStringLiteral("none")), 0.0);
    EXPECT_FALSE(coder.decodeBool(QStringLiteral("none")));
}

TEST(KeyedUnarchiver, ValueClassesCanPlugInTheirOwnCoding)
{
    // A value class (as the colour class will be) takes over a class name.
    registerCodingClass(CodingClass{
        QStringLiteral("TestPair"), ArchiveClass::Object,
        [](KeyedUnarchiver& coder) {
            return CodedValue::value(QStringLiteral("TestPair"),
                                     QVariant(QPointF(coder.decodeDouble(QStringLiteral("x")), coder.decodeDouble(QStringLiteral("y")))));
        },
        [](const QVariant& value, KeyedArchiver& coder) {
            coder.encodeDouble(value.toPointF().x(), QStringLiteral("x"));
            coder.encodeDouble(value.toPointF().y(), QStringLiteral("y"));
        }});
    const QByteArray data = archive(CodedValue::value(QStringLiteral("TestPair"), QVariant(QPointF(1, 2))));
    const CodedValue back = KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TestPair")}, data);
    EXPECT_EQ(back.scalar().toPointF(), QPointF(1, 2));
}

TEST(KeyedUnarchiver, NotAnArchiveIsAnError)
{
    Error error;
    EXPECT_EQ(KeyedUnarchiver::create(PropertyList::toBinary(QVariantList{1}), &error), nullptr);
    EXPECT_EQ(error.code(), 4864);
    EXPECT_EQ(KeyedUnarchiver::create(QByteArray("junk"), &error), nullptr);
}

TEST(CoderFlags, ReadNoUntilSetAndAfterClearing)
{
    static const char networkKey = 0;
    static const char otherKey = 0;
    KeyedArchiver archiver;
    EXPECT_FALSE(archiver.associatedFlag(&networkKey));
    archiver.setAssociatedFlag(&networkKey, true);
    EXPECT_TRUE(archiver.associatedFlag(&networkKey));
    EXPECT_FALSE(archiver.associatedFlag(&otherKey));
    archiver.setAssociatedFlag(&networkKey, false);
    EXPECT_FALSE(archiver.associatedFlag(&networkKey));
    KeyedArchiver other;
    EXPECT_FALSE(other.associatedFlag(&networkKey));
}

// Python's plistlib resolves our archive to the same structure.
TEST(KeyedArchiver, PythonReadsWhatWeWrite)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not available";
    FixturePoint::registerClasses();
    auto point = std::make_shared<FixturePoint>();
    point->lat = 1.25;
    point->index = 4;
    point->name = QStringLiteral("p");
    const CodedValue root = CodedValue::dictionary({QStringLiteral("points"), QStringLiteral("when")},
                                                   {CodedValue::array({point, CodedValue::null()}), Date(5)});
    const char* script = R"(import plistlib, sys
a = plistlib.loads(sys.stdin.buffer.read())
assert a['$archiver'] == 'NSKeyedArchiver' and a['$version'] == 100000 and a['$objects'][0] == '$null'
o = a['$objects']
def r(v):
    if isinstance(v, plistlib.UID):
        if v.data == 0: return None
        v = o[v.data]
        if isinstance(v, dict) and '$class' in v:
            c = o[v['$class'].data]
            n = c['$classname']
            if n == 'NSDictionary': return {r(k): r(x) for k, x in zip(v['NS.keys'], v['NS.objects'])}
            if n == 'NSArray': return [r(x) for x in v['NS.objects']]
            if n == 'NSDate': return ('date', v['NS.time'])
            return (n, c['$classes'], sorted((k, r(x)) for k, x in v.items() if k != '$class'))
        return v
    return v
print(r(a['$top']['root'])))";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script)});
    process.write(archive(root));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), QString());
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
              QStringLiteral("{'points': [('FixturePoint', ['FixturePoint', 'FixtureBase', 'NSObject'], "
                             "[('child', None), ('flag', False), ('index', 4), ('lat', 1.25), ('lon', 0.0), ('name', 'p')]), "
                             "('NSNull', ['NSNull', 'NSObject'], [])], 'when': ('date', 5.0)}"));
}
