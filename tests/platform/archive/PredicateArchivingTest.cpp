#include "platform/core/Date.h"
#include "platform/core/Exception.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/archive/PredicateArchiving.h"
#include "platform/archive/PropertyList.h"
#include "support/TestData.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray predicateFixture(const QString& name)
{
    QFile file(tarvik::test::fixturePath(QStringLiteral("predicate/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PredicateRef readPredicate(const QByteArray& data, Error* error = nullptr)
{
    registerPredicateCoding();
    return predicateFromCoded(KeyedUnarchiver::unarchivedObjectOfClasses({PredicateArchiveClass::Predicate}, data,
                                                                        QStringLiteral("root"), error));
}

QVariantMap matchingRow()
{
    return {{"distance", 12000},
            {"notes", "Hill repeats"},
            {"weatherData", QVariantMap{{"temperature", 12}}},
            {"retired", false},
            {"location", "Zürich"},
            {"tags", QStringList{"race", "Hills"}},
            {"brand", "Other"},
            {"date", QVariant::fromValue(Date(600000000.0))}};
}

// The matching row, and rows that each miss the filter by one value.
QVariantList rows()
{
    QVariantList result{matchingRow()};
    const std::pair<const char*, QVariant> misses[] = {
        {"distance", 4000}, {"notes", "flat"}, {"rating", 3}, {"weatherData", QVariantMap{{"temperature", 5}}},
        {"retired", true}, {"location", "Bern"}, {"tags", QStringList{"race"}}, {"brand", "Acme"},
        {"date", QVariant::fromValue(Date(800000000.0))}, {"distance", 60000}};
    for (const auto& [key, value] : misses) {
        QVariantMap row = matchingRow();
        row.insert(key, value);
        result.append(row);
    }
    return result;
}

QStringList classNames(const QByteArray& archive)
{
    QStringList names;
    for (const QVariant& object : PropertyList::read(archive).toMap().value("$objects").toList())
        if (object.toMap().contains("$classname"))
            names.append(object.toMap().value("$classname").toString());
    return names;
}

} // namespace

TEST(PredicateArchiving, ReadsAStoredGroupFilter)
{
    Error error;
    const PredicateRef filter = readPredicate(predicateFixture("group-filter.archive"), &error);
    ASSERT_TRUE(filter) << error.localizedDescription().toStdString();
    EXPECT_EQ(filter->predicateFormat(),
              R"(distance > 5000 AND notes CONTAINS[c] "hill" AND rating == nil AND weatherData.temperature >= 10.5)"
              R"( AND (NOT retired == 1) AND (location BEGINSWITH[cd] "zur" OR FALSEPREDICATE) AND ANY tags ==[c] "hills")"
              R"( AND brand != "Acme" AND date < CAST(700000000.000000, "NSDate") AND distance BETWEEN {1000, 50000})"
              R"( AND TRUEPREDICATE)");
    EXPECT_EQ(filter->filtered(rows()), QVariantList{matchingRow()});
}

TEST(PredicateArchiving, WrittenPredicatesReadBackAndEvaluateTheSame)
{
    const PredicateRef stored = readPredicate(predicateFixture("group-filter.archive"));
    ASSERT_TRUE(stored);
    Error error;
    const QByteArray data = KeyedArchiver::archivedData(codedPredicate(stored), QStringLiteral("root"), &error);
    ASSERT_FALSE(data.isEmpty()) << error.localizedDescription().toStdString();
    const PredicateRef back = readPredicate(data, &error);
    ASSERT_TRUE(back) << error.localizedDescription().toStdString();
    EXPECT_TRUE(predicatesEqual(back, stored));
    for (const QVariant& row : rows())
        EXPECT_EQ(back->evaluateWithObject(row), stored->evaluateWithObject(row));

    const QStringList names = classNames(data);
    for (const char* expected : {"NSCompoundPredicate", "NSComparisonPredicate", "NSKeyPathExpression",
                                 "NSKeyPathSpecifierExpression", "NSSelfExpression", "NSConstantValueExpression",
                                 "NSEqualityPredicateOperator", "NSInPredicateOperator", "NSSubstringPredicateOperator",
                                 "NSBetweenPredicateOperator", "NSTruePredicate", "NSFalsePredicate"})
        EXPECT_TRUE(names.contains(expected)) << expected;
}

TEST(PredicateArchiving, PredicatesTravelInsideOtherObjects)
{
    const PredicateRef predicate = CompoundPredicate::andPredicate(
        {ComparisonPredicate::withKeyPath("distance", PredicateOperatorType::GreaterThan, 4828.032)});
    KeyedArchiver archiver;
    encodePredicate(archiver, predicate, "predicate");
    encodePredicate(archiver, nullptr, "none");
    archiver.finishEncoding();

    KeyedUnarchiver unarchiver(archiver.encodedData());
    EXPECT_TRUE(predicatesEqual(decodePredicate(unarchiver, "predicate"), predicate));
    EXPECT_EQ(decodePredicate(unarchiver, "none"), nullptr);
    EXPECT_EQ(decodePredicate(unarchiver, "absent"), nullptr);
}

TEST(PredicateArchiving, RefusesFormsThatWouldRunCode)
{
    for (const char* name : {"refused-function.archive", "refused-keypath-selector.archive", "refused-variable.archive",
                             "refused-custom-selector.archive", "refused-block.archive"}) {
        SCOPED_TRACE(name);
        const QByteArray data = predicateFixture(name);
        ASSERT_FALSE(data.isEmpty());
        Error error;
        EXPECT_EQ(readPredicate(data, &error), nullptr);
        EXPECT_NE(error.code(), 0);
        KeyedUnarchiver unarchiver(data);
        EXPECT_THROW(decodePredicate(unarchiver, "root"), Exception);
    }
}
