// Archives written by Python's plistlib (tools/make_archive_fixtures.py) must
// read to the values that script put in.
#include "ArchiveTestClasses.h"

#include "platform/core/Exception.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace platform;
using archive_test::FixturePoint;

namespace {

QByteArray archiveFixture(const char* name)
{
    QFile file(tarvik::test::fixturePath(QStringLiteral("archive/") + QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

const QStringList kFixtureClasses{ArchiveClass::Dictionary, ArchiveClass::Array, ArchiveClass::String, ArchiveClass::Number,
                              ArchiveClass::Data, ArchiveClass::Date, ArchiveClass::Null, ArchiveClass::Uuid,
                              ArchiveClass::Url, ArchiveClass::Color, ArchiveClass::AttributedString};

} // namespace

TEST(KeyedArchiveFixtures, ReadsStandardValues)
{
    KeyedUnarchiver coder(archiveFixture("values.archive"));
    const CodedValue root = coder.decodeObjectOfClasses(kFixtureClasses, QStringLiteral("root"));
    ASSERT_EQ(root.className(), ArchiveClass::MutableDictionary);
    auto at = [&](const char* key) { return root.valueForKey(QLatin1String(key)); };

    EXPECT_EQ(at("string"), CodedValue(QStringLiteral("hello")));
    EXPECT_EQ(at("unicode").toString(), QStringLiteral("Zürich – 東京"));
    EXPECT_EQ(at("int").scalar(), QVariant(qint64(42)));
    EXPECT_EQ(at("negative").scalar(), QVariant(qint64(-7)));
    EXPECT_EQ(at("big").scalar(), QVariant(qint64(5000000000)));
    EXPECT_EQ(at("huge").scalar(), QVariant(quint64(18446744073709551615ULL)));
    EXPECT_EQ(at("real").scalar(), QVariant(2.5));
    EXPECT_EQ(at("wholeReal").scalar().userType(), QMetaType::Double); // 3.0 stays a real
    EXPECT_EQ(at("yes").scalar(), QVariant(true));
    EXPECT_EQ(at("date").toDate(), Date(600000000.5));
    EXPECT_EQ(at("data").toData(), QByteArray("\x00\x01\xfe", 3));
    EXPECT_EQ(at("mutableData").className(), ArchiveClass::MutableData);
    EXPECT_EQ(at("mutableData").toData(), QByteArray("abc"));
    EXPECT_EQ(at("mutableString").className(), ArchiveClass::MutableString);
    EXPECT_EQ(at("mutableString").toString(), QStringLiteral("grow"));
    EXPECT_TRUE(at("null").isNull());
    EXPECT_EQ(at("uuid").toUuid(), QUuid(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
    EXPECT_EQ(at("url").toUrl(), QUrl(QStringLiteral("https://example.org/a?b=1")));
    EXPECT_EQ(at("color").toColor(), (ColorComponents{1, {0.25, 0.5, 0.75, 1.0}, {}, {}}));
    EXPECT_EQ(at("white").toColor(), (ColorComponents{3, {0.5}, {}, {}}));
    EXPECT_EQ(at("decimal").className(), ArchiveClass::DecimalNumber);
    EXPECT_DOUBLE_EQ(at("decimal").toDouble(), -123.45);
    EXPECT_EQ(at("text").className(), ArchiveClass::AttributedString);
    EXPECT_EQ(at("text").toString(), QStringLiteral("styled"));

    const CodedValue nested = at("nested");
    ASSERT_EQ(nested.items().size(), 3);
    EXPECT_EQ(nested.items()[1].toString(), QStringLiteral("two"));
    EXPECT_EQ(nested.items()[2].className(), ArchiveClass::MutableArray);
    EXPECT_EQ(nested.items()[2].items().value(0).scalar(), QVariant(3.5));
}

TEST(KeyedArchiveFixtures, ReadsTopLevelScalarsAndNullReference)
{
    KeyedUnarchiver coder(archiveFixture("values.archive"));
    EXPECT_EQ(coder.decodeInteger(QStringLiteral("count")), 3);
    EXPECT_EQ(coder.decodeDouble(QStringLiteral("ratio")), 0.5);
    EXPECT_FALSE(coder.decodeBool(QStringLiteral("enabled")));
    EXPECT_EQ(coder.decodeInteger(QStringLiteral("absent")), 0);
    EXPECT_TRUE(coder.containsValueForKey(QStringLiteral("nothing")));
    EXPECT_TRUE(coder.decodeObjectOfClass(ArchiveClass::String, QStringLiteral("nothing")).isNil());
    EXPECT_FALSE(coder.containsValueForKey(QStringLiteral("absent")));
}

TEST(KeyedArchiveFixtures, ReadsCustomClassesWithSharedReferences)
{
    FixturePoint::registerClasses();
    KeyedUnarchiver coder(archiveFixture("custom.archive"));
    const CodedValue root = coder.decodeObjectOfClasses({ArchiveClass::Array, QStringLiteral("FixtureBase")},
                                                        QStringLiteral("root"));
    ASSERT_EQ(root.items().size(), 2);
    const auto first = root.items()[0].objectAs<FixturePoint>();
    const auto second = root.items()[1].objectAs<FixturePoint>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->lat, 47.5);
    EXPECT_EQ(first->lon, 8.25);
    EXPECT_EQ(first->index, 1);
    EXPECT_TRUE(first->flag);
    EXPECT_EQ(first->name, QStringLiteral("start"));
    EXPECT_EQ(first->when, Date(1000.0));
    EXPECT_EQ(first->child, nullptr);
    EXPECT_EQ(second->lat, -33.875);
    EXPECT_FALSE(second->flag);
    EXPECT_FALSE(second->when.has_value());
    EXPECT_EQ(second->child, first); // one object, referenced twice

    // An unknown class is read as its nearest known superclass.
    const auto legacy = coder.decodeObjectOfClass(QStringLiteral("FixturePoint"), QStringLiteral("legacy")).objectAs<FixturePoint>();
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->name, QStringLiteral("old"));
}

TEST(KeyedArchiveFixtures, SubstitutedClassNamesAreUsed)
{
    FixturePoint::registerClasses();
    KeyedUnarchiver coder(archiveFixture("values.archive"));
    coder.setClass(QStringLiteral("NSString"), QStringLiteral("NSMutableString"));
    const CodedValue root = coder.decodeObjectOfClasses(kFixtureClasses, QStringLiteral("root"));
    EXPECT_EQ(root.valueForKey(QStringLiteral("mutableString")).className(), ArchiveClass::String);
    EXPECT_EQ(coder.classForClassName(QStringLiteral("NSMutableString")), ArchiveClass::String);
}

TEST(KeyedArchiveFixtures, DamagedArchivesRaiseDecodingErrors)
{
    for (const char* name : {"damaged-cycle.archive", "damaged-reference.archive", "damaged-type.archive",
                             "damaged-members.archive", "damaged-class.archive", "damaged-classref.archive"}) {
        Error error;
        const CodedValue value = KeyedUnarchiver::unarchivedObjectOfClasses({ArchiveClass::Array}, archiveFixture(name),
                                                                             QStringLiteral("root"), &error);
        EXPECT_TRUE(value.isNil()) << name;
        EXPECT_EQ(error.code(), 4864) << name;
        EXPECT_FALSE(error.localizedDescription().isEmpty()) << name;
    }
}

TEST(KeyedArchiveFixtures, ReadsTheXmlForm)
{
    const CodedValue root = KeyedUnarchiver::unarchivedObjectOfClasses(
        {ArchiveClass::Array, ArchiveClass::String, ArchiveClass::Number, ArchiveClass::Date}, archiveFixture("xml.archive"));
    ASSERT_EQ(root.items().size(), 3);
    EXPECT_EQ(root.items()[0].toString(), QStringLiteral("xml"));
    EXPECT_EQ(root.items()[1].scalar(), QVariant(qint64(7)));
    EXPECT_EQ(root.items()[2].toDate(), Date(86400.0));
}

TEST(KeyedArchiveFixtures, ObjectsReadBeforeASubstitutionStayValid)
{
    KeyedUnarchiver coder(archiveFixture("collections.archive"));
    const QStringList strings{ArchiveClass::Array, ArchiveClass::String};
    EXPECT_EQ(coder.decodeObjectOfClasses(strings, QStringLiteral("array")).items().size(), 2);
    coder.setClass(ArchiveClass::MutableArray, ArchiveClass::Array);
    // The cached array is checked again against its own class description.
    EXPECT_EQ(coder.decodeObjectOfClasses(strings, QStringLiteral("array")).className(), ArchiveClass::Array);
    EXPECT_EQ(coder.decodeObjectOfClasses(strings + QStringList{ArchiveClass::Null}, QStringLiteral("arrayWithNull")).className(),
              ArchiveClass::MutableArray);
}

TEST(KeyedArchiveFixtures, ArchivesOfAnotherShapeAreRefusedAsDamaged)
{
    // Missing key, foreign or missing "$version" / "$archiver": never an empty, valid archive.
    for (const char* name : {"missing-root.archive", "foreign-version.archive", "missing-version.archive",
                             "missing-archiver.archive", "foreign-archiver.archive"}) {
        SCOPED_TRACE(name);
        Error error;
        const CodedValue value = KeyedUnarchiver::unarchivedObjectOfClasses({ArchiveClass::String}, archiveFixture(name),
                                                                             QStringLiteral("root"), &error);
        EXPECT_TRUE(value.isNil());
        EXPECT_EQ(error.code(), 4864);
    }
    for (const char* name : {"foreign-version.archive", "missing-version.archive", "missing-archiver.archive",
                             "foreign-archiver.archive"}) {
        SCOPED_TRACE(name);
        Error error;
        EXPECT_EQ(KeyedUnarchiver::create(archiveFixture(name), &error), nullptr);
        EXPECT_EQ(error.code(), 4864);
    }
    auto coder = KeyedUnarchiver::create(archiveFixture("missing-root.archive"));
    ASSERT_TRUE(coder);
    EXPECT_FALSE(coder->containsValueForKey(QStringLiteral("root")));
    try {
        coder->decodeObjectOfClass(ArchiveClass::String, QStringLiteral("root"));
        ADD_FAILURE() << "a missing top-level key read as nil";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.name(), InvalidUnarchiveOperationException);
    }
    EXPECT_EQ(coder->decodeObjectOfClass(ArchiveClass::String, QStringLiteral("other")).toString(),
              QStringLiteral("text"));
}

TEST(KeyedArchiveFixtures, AnArchivedNilRootIsNilWithoutError)
{
    Error error;
    const CodedValue value = KeyedUnarchiver::unarchivedObjectOfClasses({ArchiveClass::String},
                                                                         archiveFixture("null-root.archive"),
                                                                         QStringLiteral("root"), &error);
    EXPECT_TRUE(value.isNil());
    EXPECT_EQ(error.code(), 0);
}
