/*
 * Tests predicate evaluation, formatting, filtering and key-path rewriting against a small Workout
 * model whose properties are read through a key table. fullWorkout gives every property a value
 * and emptyWorkout leaves the optionals unset, so each comparison case states its result on both.
 * Comparisons are built with cmp and combined through CompoundPredicate. evaluateWithObject
 * resolves key paths through the table, including dotted paths into a dictionary, a nested Workout
 * and @count. Workout counts reads of distance so a test can see how often one evaluation asks for
 * a key. The text tests check the library's matching against the folded forms from
 * predicate_values::folded.
 */
#include "platform/core/Date.h"
#include "platform/core/Object.h"
#include "platform/core/Predicate.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Test model: the optional fields give nil values on an empty workout, and previous holds a nested
// Workout for dotted key paths.
class Workout : public Object {
    PLATFORM_KEY_TABLE
public:
    QString location;
    std::optional<double> distance;
    std::optional<qint64> rating;
    QStringList tags;
    std::optional<bool> retired;
    std::optional<Date> date;
    QVariantMap weatherData;
    Ref<Workout> previous;
    // Bumped by the distance getter; it is mutable because the getter receives a const Workout.
    mutable int distanceReads = 0;
};

// Built once on top of Object's table; each key maps to a getter that converts its field with
// kvc::toVariant.
const KeyTable& Workout::staticKeyTable()
{
    static const KeyTable table =
        KeyTableBuilder<Workout>(&Object::staticKeyTable())
            .computed(QStringLiteral("location"), [](const Workout& w) { return kvc::toVariant(w.location); })
            .computed(QStringLiteral("distance"), [](const Workout& w) { ++w.distanceReads; return kvc::toVariant(w.distance); })
            .computed(QStringLiteral("rating"), [](const Workout& w) { return kvc::toVariant(w.rating); })
            .computed(QStringLiteral("tags"), [](const Workout& w) { return kvc::toVariant(w.tags); })
            .computed(QStringLiteral("retired"), [](const Workout& w) { return kvc::toVariant(w.retired); })
            .computed(QStringLiteral("date"), [](const Workout& w) { return kvc::toVariant(w.date); })
            .computed(QStringLiteral("weatherData"), [](const Workout& w) { return kvc::toVariant(w.weatherData); })
            .computed(QStringLiteral("previous"), [](const Workout& w) { return kvc::toVariant(w.previous); })
            .build();
    return table;
}

// location holds a diacritic and the tags differ in case, so the [c] and [d] options change
// results; previous is a Workout with nothing set.
Ref<Workout> fullWorkout()
{
    auto w = std::make_shared<Workout>();
    w->location = QStringLiteral("Zürich Park");
    w->distance = 12000.0;
    w->rating = 3;
    w->tags = {QStringLiteral("race"), QStringLiteral("Hills")};
    w->retired = true;
    w->date = Date(700000000.0);
    w->weatherData = {{QStringLiteral("temperature"), 18.5}};
    w->previous = std::make_shared<Workout>();
    return w;
}

Ref<Workout> emptyWorkout()
{
    return std::make_shared<Workout>();
}

// Shorthand for comparing a key path against a constant, with no options by default.
PredicateRef cmp(const QString& keyPath, PredicateOperatorType type, const QVariant& value, ComparisonPredicateOptions options = 0)
{
    return ComparisonPredicate::withKeyPath(keyPath, type, value, options);
}

using Op = PredicateOperatorType;
// The [cd] pair: case- and diacritic-insensitive.
constexpr ComparisonPredicateOptions kCD = CaseInsensitivePredicateOption | DiacriticInsensitivePredicateOption;

// One table row: a predicate and its expected result on the full and on the empty workout.
struct Case {
    const char* name;
    PredicateRef predicate;
    bool onFull;  // all values present
    bool onEmpty; // every value nil
};

} // namespace

TEST(Predicate, ComparisonsOnPresentNilAndMistypedValuesNeverThrow)
{
    const QVariant none;
    // Every case must evaluate without throwing. On the empty workout, != holds against a nil
    // value, as with rating and retired. A mistyped comparison fails == and ordering but passes
    // !=. An unknown key fails both == and !=. An unknown key below a nil previous reads as nil,
    // so it equals nil on empty but not on full. LIKE must match the whole text, with ? standing
    // for the one character ü. Without [d], "zurich" is not found in "Zürich Park".
    const std::vector<Case> cases = {
        {"number ==", cmp("distance", Op::EqualTo, 12000), true, false},
        {"number !=", cmp("distance", Op::NotEqualTo, 5000), true, true},
        {"number >", cmp("distance", Op::GreaterThan, 5000.5), true, false},
        {"number >=", cmp("distance", Op::GreaterThanOrEqualTo, 12000), true, false},
        {"number <", cmp("distance", Op::LessThan, 12000), false, false},
        {"number <=", cmp("distance", Op::LessThanOrEqualTo, 12000), true, false},
        {"== nil", cmp("rating", Op::EqualTo, none), false, true},
        {"!= nil", cmp("rating", Op::NotEqualTo, none), true, false},
        {"bool as number", cmp("retired", Op::EqualTo, 1), true, false},
        {"!= YES holds for nil", cmp("retired", Op::NotEqualTo, true), false, true},
        {"mistyped ==", cmp("location", Op::EqualTo, 0), false, false},
        {"mistyped !=", cmp("location", Op::NotEqualTo, 0), true, true},
        {"mistyped >", cmp("location", Op::GreaterThan, 5), false, false},
        {"mistyped CONTAINS", cmp("distance", Op::Contains, QStringLiteral("1")), false, false},
        {"unknown key ==", cmp("noSuchKey", Op::EqualTo, none), false, false},
        {"unknown key !=", cmp("noSuchKey", Op::NotEqualTo, 1), false, false},
        {"unknown key below nil", cmp("previous.noSuchKey", Op::EqualTo, none), false, true},
        {"string == exact", cmp("location", Op::EqualTo, QStringLiteral("zurich park")), false, false},
        {"string ==[cd]", cmp("location", Op::EqualTo, QStringLiteral("zurich park"), kCD), true, false},
        {"string CONTAINS[c]", cmp("location", Op::Contains, QStringLiteral("PARK"), CaseInsensitivePredicateOption), true, false},
        {"string CONTAINS without [d]", cmp("location", Op::Contains, QStringLiteral("zurich"), CaseInsensitivePredicateOption), false, false},
        {"BEGINSWITH[d]", cmp("location", Op::BeginsWith, QStringLiteral("Zurich"), DiacriticInsensitivePredicateOption), true, false},
        {"ENDSWITH", cmp("location", Op::EndsWith, QStringLiteral("Park"), 0), true, false},
        {"LIKE", cmp("location", Op::Like, QStringLiteral("Z?rich*"), 0), true, false},
        {"LIKE whole text", cmp("location", Op::Like, QStringLiteral("Park"), 0), false, false},
        {"LIKE[c] star", cmp("location", Op::Like, QStringLiteral("*PARK"), CaseInsensitivePredicateOption), true, false},
        {"collection CONTAINS", cmp("tags", Op::Contains, QStringLiteral("race")), true, false},
        {"collection CONTAINS case", cmp("tags", Op::Contains, QStringLiteral("hills")), false, false},
        {"collection CONTAINS[c]", cmp("tags", Op::Contains, QStringLiteral("hills"), CaseInsensitivePredicateOption), true, false},
        {"IN", cmp("rating", Op::In, QVariantList{1, 3, 5}), true, false},
        {"BETWEEN", cmp("distance", Op::Between, QVariantList{10000, 15000}), true, false},
        {"BETWEEN outside", cmp("distance", Op::Between, QVariantList{1, 2}), false, false},
        {"@count", cmp("tags.@count", Op::EqualTo, 2), true, false},
        {"dictionary path", cmp("weatherData.temperature", Op::GreaterThan, 15), true, false},
        {"date >=", cmp("date", Op::GreaterThanOrEqualTo, QVariant::fromValue(Date(600000000.0))), true, false},
        {"date vs number", cmp("date", Op::GreaterThan, 5), false, false},
        {"date > an unparsed date", cmp("date", Op::GreaterThan, QDateTime()), false, false},
        {"date >= a date of no time", cmp("date", Op::GreaterThanOrEqualTo, QVariant::fromValue(Date(std::nan("")))), false, false},
    };
    const Ref<Workout> full = fullWorkout();
    const Ref<Workout> empty = emptyWorkout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure message prints predicateFormat, so a failing case shows its predicate as
        // text alongside the traced name.
        EXPECT_NO_THROW(EXPECT_EQ(c.predicate->evaluateWithObject(ObjectRef(full)), c.onFull) << c.predicate->predicateFormat().toStdString());
        EXPECT_NO_THROW(EXPECT_EQ(c.predicate->evaluateWithObject(ObjectRef(empty)), c.onEmpty) << c.predicate->predicateFormat().toStdString());
    }
}

TEST(Predicate, ModifiersAndCompoundsCombineResults)
{
    const Ref<Workout> full = fullWorkout();
    const ObjectRef object = full;
    // ANY applies BEGINSWITH[c] to each tag, and "Hills" starts with "hil" once case is ignored.
    const auto anyTag = std::make_shared<ComparisonPredicate>(Expression::keyPath("tags"), Expression::constantValue("hil"),
                                                              ComparisonPredicateModifier::Any, Op::BeginsWith,
                                                              CaseInsensitivePredicateOption);
    const auto allTags = std::make_shared<ComparisonPredicate>(Expression::keyPath("tags"), Expression::constantValue(3),
                                                               ComparisonPredicateModifier::All, Op::GreaterThan);
    // ANY on a single number evaluates false instead of treating distance as a one-item
    // collection.
    const auto anyOnScalar = std::make_shared<ComparisonPredicate>(Expression::keyPath("distance"), Expression::constantValue(1),
                                                                   ComparisonPredicateModifier::Any, Op::GreaterThan);
    EXPECT_TRUE(anyTag->evaluateWithObject(object));
    EXPECT_FALSE(allTags->evaluateWithObject(object)); // text does not order against a number
    EXPECT_FALSE(anyOnScalar->evaluateWithObject(object));

    const PredicateRef far = cmp("distance", Op::GreaterThan, 5000);
    // An unknown key fails on any object, so AND with it is false and OR with it follows the other
    // part.
    const PredicateRef unknown = cmp("noSuchKey", Op::EqualTo, 1);
    EXPECT_TRUE(CompoundPredicate::andPredicate({far, anyTag})->evaluateWithObject(object));
    EXPECT_FALSE(CompoundPredicate::andPredicate({far, unknown})->evaluateWithObject(object));
    EXPECT_TRUE(CompoundPredicate::orPredicate({unknown, far})->evaluateWithObject(object));
    EXPECT_FALSE(CompoundPredicate::notPredicate(far)->evaluateWithObject(object));
    // Empty AND is true and empty OR is false, the identity of each operator.
    EXPECT_TRUE(CompoundPredicate::andPredicate({})->evaluateWithObject(object));
    EXPECT_FALSE(CompoundPredicate::orPredicate({})->evaluateWithObject(object));
    EXPECT_TRUE(Predicate::withValue(true)->evaluateWithObject(object));
    EXPECT_FALSE(Predicate::withValue(false)->evaluateWithObject(object));
    EXPECT_FALSE(far->evaluateWithObject(ObjectRef())); // a nil object
}

TEST(Predicate, FiltersListsOfObjectsAndOfDictionaries)
{
    const QList<Ref<Workout>> workouts = {fullWorkout(), emptyWorkout(), fullWorkout()};
    // The third workout becomes near and the empty one has no distance, so only the first passes;
    // filtered returns that same object.
    workouts[2]->distance = 3000.0;
    const PredicateRef far = cmp("distance", Op::GreaterThan, 5000);
    const QList<Ref<Workout>> matching = far->filtered(workouts);
    ASSERT_EQ(matching.size(), 1);
    EXPECT_EQ(matching.first(), workouts.first());

    // A text distance, a map without the key and a bare number all fail, leaving only the first
    // row.
    const QVariantList rows = {QVariantMap{{"distance", 9000}}, QVariantMap{{"distance", "far"}}, QVariantMap{}, 42};
    EXPECT_EQ(far->filtered(rows), QVariantList{rows.first()});
}

TEST(Predicate, FormatReadsLikeThePlatformSyntax)
{
    // Expected format: strings quoted with inner quotes escaped, an invalid QVariant as nil,
    // options in brackets after the operator, lists in braces, and the nested OR in parentheses
    // inside the AND.
    const PredicateRef region = CompoundPredicate::andPredicate(
        {cmp("regionInfoCountryCode", Op::EqualTo, "CH"), cmp("rating", Op::EqualTo, QVariant()),
         CompoundPredicate::orPredicate({cmp("tags", Op::Contains, "a \"b\"", kCD), cmp("distance", Op::Between, QVariantList{1, 2.5})})});
    EXPECT_EQ(region->predicateFormat(),
              R"(regionInfoCountryCode == "CH" AND rating == nil AND (tags CONTAINS[cd] "a \"b\"" OR distance BETWEEN {1, 2.5}))");
    // true formats as 1, and NOT puts no parentheses around a single comparison.
    EXPECT_EQ(CompoundPredicate::notPredicate(cmp("retired", Op::EqualTo, true))->predicateFormat(), "NOT retired == 1");
    EXPECT_EQ(std::make_shared<ComparisonPredicate>(Expression::keyPath("tags"), Expression::constantValue("x"),
                                                    ComparisonPredicateModifier::Any, Op::Like)
                  ->predicateFormat(),
              R"(ANY tags LIKE "x")");
    EXPECT_EQ(Predicate::withValue(false)->predicateFormat(), "FALSEPREDICATE");
}

TEST(Predicate, RewritingKeyPathsKeepsUnchangedPredicates)
{
    // Maps two old key paths to new ones and returns every other path unchanged.
    const auto upgrade = [](const QString& path) {
        if (path == QLatin1String("weather"))
            return QStringLiteral("weatherData.condition");
        if (path == QLatin1String("notes.string"))
            return QStringLiteral("notes");
        return path;
    };
    const PredicateRef untouched = CompoundPredicate::andPredicate({cmp("distance", Op::GreaterThan, 5000)});
    // When nothing changes, rewritingKeyPaths returns the very same pointer rather than a copy.
    EXPECT_EQ(rewritingKeyPaths(untouched, upgrade), untouched);

    const PredicateRef old = CompoundPredicate::orPredicate(
        {cmp("distance", Op::GreaterThan, 5000), cmp("notes.string", Op::Contains, "hill", CaseInsensitivePredicateOption)});
    const PredicateRef upgraded = rewritingKeyPaths(old, upgrade);
    ASSERT_NE(upgraded, old);
    EXPECT_EQ(upgraded->predicateFormat(), R"(distance > 5000 OR notes CONTAINS[c] "hill")");
    const auto* compound = dynamic_cast<const CompoundPredicate*>(upgraded.get());
    ASSERT_NE(compound, nullptr);
    // The unchanged distance comparison is shared with the old tree, not rebuilt.
    EXPECT_EQ(compound->subpredicates().first(), dynamic_cast<const CompoundPredicate&>(*old).subpredicates().first());
    EXPECT_FALSE(predicatesEqual(upgraded, old));
    // A second rewrite finds nothing to change and gives a predicate equal by content.
    EXPECT_TRUE(predicatesEqual(rewritingKeyPaths(upgraded, upgrade), upgraded));
}

TEST(Predicate, OneEvaluationReadsEachKeyPathOfItsObjectOnce)
{
    const auto workout = fullWorkout();
    // Traced on the full workout: in the OR, distance < 100 fails, noSuchKey fails and distance ==
    // 12000 holds; NOT distance > 50000 holds; the nil previous distance equals nil. distance is
    // named four times yet read once.
    const auto predicate = CompoundPredicate::andPredicate(
        {CompoundPredicate::orPredicate({cmp("distance", Op::LessThan, 100.0), cmp("noSuchKey", Op::EqualTo, 1), cmp("distance", Op::EqualTo, 12000.0)}),
         CompoundPredicate::notPredicate(cmp("distance", Op::GreaterThan, 50000.0)), cmp("previous.distance", Op::EqualTo, QVariant())});
    EXPECT_TRUE(predicate->evaluateWithObject(ObjectRef(workout)));
    EXPECT_EQ(workout->distanceReads, 1);
    // A new evaluation reads anew: the object may have changed in between.
    workout->distance = 200.0;
    // At 200 the OR fails, since 200 is neither below 100 nor 12000, so the AND is false.
    EXPECT_FALSE(predicate->evaluateWithObject(ObjectRef(workout)));
    EXPECT_EQ(workout->distanceReads, 2);
    EXPECT_EQ(workout->previous->distanceReads, 1); // the first part failed: the rest is not asked
}

// Plain ASCII texts are compared without folded copies; every text and option must still give
// what comparing the folded texts gives.
TEST(Predicate, TextsMatchAndOrderAsTheirFoldedFormsDo)
{
    // The pairs cover ASCII and non-ASCII texts, empty needle and haystack, a trailing space, ß
    // against SS, and a non-ASCII letter shaped like K.
    const std::vector<std::pair<QString, QString>> texts = {
        {"Central Park", "PARK"}, {"Central Park", "park "}, {"a", "B"},       {"_", "A"},
        {"Berlin", ""},           {"", "x"},                 {"same", "same"}, {"Zürich", "zurich"},
        {"ZÜRICH", "zürich"},     {"Straße", "STRASSE"},     {"Kelvin", "\u212Aelvin"}, {"naïve", "NAIVE"},
    };
    const std::vector<ComparisonPredicateOptions> optionSets = {
        0u, CaseInsensitivePredicateOption, DiacriticInsensitivePredicateOption,
        CaseInsensitivePredicateOption | DiacriticInsensitivePredicateOption,
        NormalizedPredicateOption | CaseInsensitivePredicateOption};
    // Reduces QString::compare to -1, 0 or 1, the values predicate_values::compare is expected to
    // return.
    const auto sign = [](int order) { return order < 0 ? -1 : (order > 0 ? 1 : 0); };
    for (const auto& [a, b] : texts) {
        for (const ComparisonPredicateOptions options : optionSets) {
            SCOPED_TRACE(qPrintable(a + " / " + b + " / " + QString::number(options)));
            const QString foldedA = predicate_values::folded(a, options);
            const QString foldedB = predicate_values::folded(b, options);
            EXPECT_EQ(predicate_values::containsText(a, b, options), foldedA.contains(foldedB));
            EXPECT_EQ(predicate_values::compare(a, b, options), sign(foldedA.compare(foldedB)));
            // The same check made through a whole predicate on a dictionary, so evaluation must
            // agree with the folded texts too.
            EXPECT_EQ(cmp("location", Op::Contains, b, options)->evaluateWithObject(QVariantMap{{"location", a}}),
                      foldedA.contains(foldedB));
        }
    }
}
