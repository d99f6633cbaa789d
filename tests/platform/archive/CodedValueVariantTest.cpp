/*
 * Checks CodedValue::fromVariant. The first test maps each plain QVariant type to its CodedValue
 * kind and back through toVariant. The second turns a nested QVariantMap into a Dictionary, writes
 * it with KeyedArchiver and reads it back under a list of allowed classes.
 */
#include "platform/archive/CodedValue.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QUuid>

using platform::CodedValue;

TEST(CodedValueFromVariant, KeepsTheKindOfEveryPlainValue)
{
    struct Case {
        const char* name;
        QVariant value;
        CodedValue::Kind kind;
    };
    const platform::Date date(800000000.5);
    const Case cases[] = {
        {"date", QVariant::fromValue(date), CodedValue::Kind::Date},
        {"bytes", QVariant(QByteArray("\x01\x02", 2)), CodedValue::Kind::Data},
        {"integer", QVariant(qint64(1) << 40), CodedValue::Kind::Number},
        {"double", QVariant(2.5), CodedValue::Kind::Number},
        {"bool", QVariant(true), CodedValue::Kind::Number},
        {"string", QVariant(QStringLiteral("x")), CodedValue::Kind::String},
        {"uuid", QVariant(QUuid::createUuid()), CodedValue::Kind::Uuid},
        {"url", QVariant(QUrl(QStringLiteral("https://example.org/a"))), CodedValue::Kind::Url},
        {"invalid", QVariant(), CodedValue::Kind::Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CodedValue coded = CodedValue::fromVariant(c.value);
        EXPECT_EQ(coded.kind(), c.kind);
        // The invalid QVariant is checked only for its Null kind; every valid case must also come
        // back as an equal QVariant.
        if (c.value.isValid())
            EXPECT_EQ(coded.toVariant(), c.value);
    }
    // 2^40 does not fit in 32 bits, so this checks that the scalar stays a LongLong rather than a
    // narrower integer type.
    EXPECT_EQ(CodedValue::fromVariant(QVariant(qint64(1) << 40)).scalar().typeId(), QMetaType::LongLong);
}

TEST(CodedValueFromVariant, ATreeSurvivesTheArchiveWithItsDateAndNumbers)
{
    const platform::Date stamp(790000000.25);
    QVariantMap tree{{QStringLiteral("ids"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
                     {QStringLiteral("when"), QVariant::fromValue(stamp)},
                     {QStringLiteral("nested"), QVariantMap{{QStringLiteral("count"), 3}, {QStringLiteral("share"), 0.25}}}};
    const CodedValue coded = CodedValue::fromVariant(tree);
    ASSERT_EQ(coded.kind(), CodedValue::Kind::Dictionary);
    const QByteArray archive = platform::KeyedArchiver::archivedData(coded);
    // The allowed list names each class the tree holds: Dictionary for the map and the nested map,
    // Array for ids, String, Number for count and share, and Date for when.
    const CodedValue read = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
        {platform::ArchiveClass::Dictionary, platform::ArchiveClass::Array, platform::ArchiveClass::String,
         platform::ArchiveClass::Number, platform::ArchiveClass::Date},
        archive);
    ASSERT_EQ(read.kind(), CodedValue::Kind::Dictionary);
    EXPECT_EQ(read.valueForKey(QStringLiteral("when")).toDate(), stamp);
    // The count was put in as a plain int 3, and it still reads back through toInteger after the
    // archive.
    EXPECT_EQ(read.valueForKey(QStringLiteral("nested")).valueForKey(QStringLiteral("count")).toInteger(), 3);
    EXPECT_EQ(read.toVariant().toMap().value(QStringLiteral("ids")).toStringList(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}
