/*
 * Translates predicates (comparison, compound, true and false), their expressions and their
 * operators to and from the keyed archive layout. Encoding wraps each piece in a CodedValue::value
 * tagged with an archive class name, and the encoder registered for that class writes its keys.
 * Decoding runs the registered decoders, which rebuild the in-memory objects and refuse anything
 * outside a small accepted subset with InvalidUnarchiveOperationException. registerPredicateCoding
 * must run before either direction; codedPredicate and decodePredicate call it themselves.
 * Abstract and code-running classes get refusing decoders, so a subclass read as one of them is
 * refused.
 */
#include "platform/archive/PredicateArchiving.h"

#include "platform/archive/Coding.h"
#include "platform/core/Exception.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <QDateTime>
#include <QStringList>
#include <mutex>

namespace platform::predicate_archive {

// A comparison's operator as archived: an object of its own whose class names the
// family of comparisons it belongs to.
struct ArchivedOperator {
    // These defaults describe a plain equality with no modifier or options; decodeOperator sets
    // all three fields from the archive.
    PredicateOperatorType type = PredicateOperatorType::EqualTo;
    ComparisonPredicateModifier modifier = ComparisonPredicateModifier::Direct;
    ComparisonPredicateOptions options = 0;
};

} // namespace platform::predicate_archive

// Lets an ArchivedOperator travel in a QVariant inside CodedValue::value, where decodeComparison
// recognises it by its meta type.
Q_DECLARE_METATYPE(platform::predicate_archive::ArchivedOperator)

namespace platform {

using predicate_archive::ArchivedOperator;

namespace {

namespace Key {
// Key names as spelled in the archive; each encoder and its decoder must use the same string.
const QString leftExpression = QStringLiteral("NSLeftExpression");
const QString rightExpression = QStringLiteral("NSRightExpression");
const QString predicateOperator = QStringLiteral("NSPredicateOperator");
const QString subpredicates = QStringLiteral("NSSubpredicates");
const QString compoundPredicateType = QStringLiteral("NSCompoundPredicateType");
const QString expressionType = QStringLiteral("NSExpressionType");
const QString constantValue = QStringLiteral("NSConstantValue");
const QString constantValueClassName = QStringLiteral("NSConstantValueClassName");
const QString keyPath = QStringLiteral("NSKeyPath");
const QString selectorName = QStringLiteral("NSSelectorName");
const QString operand = QStringLiteral("NSOperand");
const QString arguments = QStringLiteral("NSArguments");
const QString collection = QStringLiteral("NSCollection");
const QString operatorType = QStringLiteral("NSOperatorType");
const QString modifier = QStringLiteral("NSModifier");
const QString options = QStringLiteral("NSOptions");
const QString flags = QStringLiteral("NSFlags");
const QString negate = QStringLiteral("NSNegate");
const QString variant = QStringLiteral("NSVariant");
const QString position = QStringLiteral("NSPosition");
} // namespace Key

namespace Class {
using namespace PredicateArchiveClass;
// Archived class names of the concrete expressions and operators; the abstract Predicate,
// Expression and predicate classes come from PredicateArchiveClass.
const QString constantValueExpression = QStringLiteral("NSConstantValueExpression");
const QString selfExpression = QStringLiteral("NSSelfExpression");
const QString functionExpression = QStringLiteral("NSFunctionExpression");
const QString keyPathExpression = QStringLiteral("NSKeyPathExpression");
const QString keyPathSpecifierExpression = QStringLiteral("NSKeyPathSpecifierExpression");
const QString aggregateExpression = QStringLiteral("NSAggregateExpression");
const QString predicateOperator = QStringLiteral("NSPredicateOperator");
const QString comparisonOperator = QStringLiteral("NSComparisonPredicateOperator");
const QString equalityOperator = QStringLiteral("NSEqualityPredicateOperator");
const QString stringOperator = QStringLiteral("NSStringPredicateOperator");
const QString likeOperator = QStringLiteral("NSLikePredicateOperator");
const QString matchingOperator = QStringLiteral("NSMatchingPredicateOperator");
const QString substringOperator = QStringLiteral("NSSubstringPredicateOperator");
const QString inOperator = QStringLiteral("NSInPredicateOperator");
const QString betweenOperator = QStringLiteral("NSBetweenPredicateOperator");
} // namespace Class

// The selectors a key path expression may call; the dotted form is written for paths containing a
// '.'.
const QString kValueForKey = QStringLiteral("valueForKey:");
const QString kValueForKeyPath = QStringLiteral("valueForKeyPath:");

// Expression type numbers as archived.
constexpr qint64 kConstantValueExpressionType = 0;
// Written by the encoders only; the decoders choose by class and never read NSExpressionType.
constexpr qint64 kEvaluatedObjectExpressionType = 1;
constexpr qint64 kKeyPathExpressionType = 3;
constexpr qint64 kKeyPathSpecifierExpressionType = 10;

// Substring positions of BEGINSWITH and ENDSWITH.
constexpr qint64 kBeginsWithPosition = 0;
// On decode any position other than this one reads as BEGINSWITH.
constexpr qint64 kEndsWithPosition = 1;

// Option bits outside this mask are dropped when an operator is decoded.
constexpr ComparisonPredicateOptions kKnownOptions =
    CaseInsensitivePredicateOption | DiacriticInsensitivePredicateOption | NormalizedPredicateOption;

[[noreturn]] void refuse(const QString& reason)
{
    // Every refusal raises the same exception the unarchiver raises for damaged input, so a caller
    // handles both alike.
    raise(InvalidUnarchiveOperationException, QStringLiteral("refused predicate archive: ") + reason);
}

// ---------------------------------------------------------------------------
// Constants

const QStringList& constantClasses()
{
    using namespace ArchiveClass;
    // The only classes a constant expression's value may have; booleans and numbers of every kind
    // are archived as Number.
    static const QStringList classes{String, Number, ArchiveClass::Date, Array, Set, OrderedSet, Dictionary, Null, Data, Uuid};
    return classes;
}

CodedValue codedConstant(const QVariant& value)
{
    using namespace predicate_values;
    if (isNil(value))
        return {};
    // Numeric tests run from the most specific down: Bool, then floating point, then unsigned, and
    // only then any other number as a signed 64-bit integer, so an unsigned value above qint64's
    // range keeps its value.
    if (value.metaType().id() == QMetaType::Bool)
        return CodedValue(value.toBool());
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return CodedValue(value.toDouble());
    if (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong)
        return CodedValue(value.toULongLong());
    if (isNumber(value))
        return CodedValue(value.toLongLong());
    if (isString(value))
        return CodedValue(value.toString());
    if (value.metaType() == QMetaType::fromType<Date>())
        return CodedValue(value.value<Date>());
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return CodedValue(Date::fromDateTime(value.toDateTime()));
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return CodedValue(value.toByteArray());
    if (value.metaType() == QMetaType::fromType<QUuid>())
        return CodedValue(value.toUuid());
    // Lists recurse item by item; an invalid item becomes CodedValue::null() rather than nil, so
    // it keeps its place in the array.
    if (isList(value)) {
        QList<CodedValue> items;
        for (const QVariant& item : value.toList())
            items.append(item.isValid() ? codedConstant(item) : CodedValue::null());
        return CodedValue::array(items);
    }
    // A QVariantMap always has string keys; keys and values are built as parallel lists in the
    // map's key order.
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QList<CodedValue> keys;
        QList<CodedValue> values;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            keys.append(CodedValue(it.key()));
            values.append(it.value().isValid() ? codedConstant(it.value()) : CodedValue::null());
        }
        return CodedValue::dictionary(keys, values);
    }
    // Encoding a constant of any other type raises InvalidArgumentException, not the unarchiving
    // refusal.
    raise(InvalidArgumentException, QStringLiteral("A predicate constant of type %1 cannot be archived").arg(value.typeName()));
}

// ---------------------------------------------------------------------------
// Expressions

CodedValue codedExpression(const Expression& expression)
{
    // The expression itself rides in the value, and the encoder registered for the chosen class
    // writes its keys; KeyPath leaves the switch so that the function always returns.
    switch (expression.expressionType()) {
    case Expression::Type::ConstantValue:
        return CodedValue::value(Class::constantValueExpression, QVariant::fromValue(expression));
    case Expression::Type::EvaluatedObject:
        return CodedValue::value(Class::selfExpression, QVariant::fromValue(expression));
    case Expression::Type::KeyPath:
        break;
    }
    return CodedValue::value(Class::keyPathExpression, QVariant::fromValue(expression));
}

Expression expressionFromCoded(const CodedValue& value, const QString& key)
{
    // Every expression decoder yields a Value holding an Expression, so nil, a collection, or a
    // bare key path specifier (whose scalar is a string) is refused under the given key.
    if (value.kind() != CodedValue::Kind::Value || value.scalar().metaType() != QMetaType::fromType<Expression>())
        refuse(QStringLiteral("%1 holds no expression").arg(key));
    return value.scalar().value<Expression>();
}

void encodeConstantExpression(const QVariant& value, KeyedArchiver& coder)
{
    const Expression expression = value.value<Expression>();
    coder.encodeInteger(kConstantValueExpressionType, Key::expressionType);
    coder.encodeObject(codedConstant(expression.constantValue()), Key::constantValue);
}

CodedValue decodeConstantExpression(KeyedUnarchiver& coder)
{
    // A class as a constant would be looked up by name: nothing a filter needs.
    if (coder.containsValueForKey(Key::constantValueClassName))
        refuse(QStringLiteral("class constant"));
    // The constant must be one of constantClasses; a member of a collection constant faces the
    // same set under secure coding.
    const CodedValue constant = coder.decodeObjectOfClasses(constantClasses(), Key::constantValue);
    return CodedValue::value(Class::constantValueExpression, QVariant::fromValue(Expression::constantValue(constant.toVariant())));
}

void encodeSelfExpression(const QVariant&, KeyedArchiver& coder)
{
    coder.encodeInteger(kEvaluatedObjectExpressionType, Key::expressionType);
}

CodedValue decodeSelfExpression(KeyedUnarchiver&)
{
    // Nothing is read: the class alone identifies the evaluated object.
    return CodedValue::value(Class::selfExpression, QVariant::fromValue(Expression::evaluatedObject()));
}

// A key path is archived as a call of valueForKey: (valueForKeyPath: for a dotted
// path) on the evaluated object, with the path as the one argument.
void encodeKeyPathExpression(const QVariant& value, KeyedArchiver& coder)
{
    const QString path = value.value<Expression>().keyPath();
    coder.encodeInteger(kKeyPathExpressionType, Key::expressionType);
    // For example "name" is written as valueForKey: and "address.city" as valueForKeyPath:.
    coder.encodeObject(CodedValue(path.contains(QLatin1Char('.')) ? kValueForKeyPath : kValueForKey), Key::selectorName);
    coder.encodeObject(codedExpression(Expression::evaluatedObject()), Key::operand);
    // The path travels as the single argument, a specifier whose value is the path string itself.
    coder.encodeObject(CodedValue::array({CodedValue::value(Class::keyPathSpecifierExpression, path)}), Key::arguments);
}

CodedValue decodeKeyPathExpression(KeyedUnarchiver& coder)
{
    const QString selector = coder.decodeObjectOfClass(ArchiveClass::String, Key::selectorName).toString();
    // A missing selector decodes as an empty string and is refused like any other selector.
    if (selector != kValueForKey && selector != kValueForKeyPath)
        refuse(QStringLiteral("key path expression calling %1").arg(selector));
    const CodedValue operand = coder.decodeObjectOfClass(Class::Expression, Key::operand);
    // The operand may be of any Expression subclass, but only the self expression's exact class is
    // accepted here.
    if (operand.className() != Class::selfExpression)
        refuse(QStringLiteral("key path on something else than the evaluated object"));
    // The arguments must form an array of exactly one member, a key path specifier; its string
    // value becomes the path.
    const CodedValue arguments = coder.decodeObjectOfClasses({ArchiveClass::Array, Class::Expression}, Key::arguments);
    if (arguments.kind() != CodedValue::Kind::Array || arguments.items().size() != 1
        || arguments.items().first().className() != Class::keyPathSpecifierExpression)
        refuse(QStringLiteral("key path expression without a key path"));
    const QString path = arguments.items().first().toString();
    return CodedValue::value(Class::keyPathExpression, QVariant::fromValue(Expression::keyPath(path)));
}

void encodeKeyPathSpecifier(const QVariant& value, KeyedArchiver& coder)
{
    coder.encodeInteger(kKeyPathSpecifierExpressionType, Key::expressionType);
    coder.encodeObject(CodedValue(value.toString()), Key::keyPath);
}

CodedValue decodeKeyPathSpecifier(KeyedUnarchiver& coder)
{
    const QString path = coder.decodeObjectOfClass(ArchiveClass::String, Key::keyPath).toString();
    // A missing key also gives an empty path and is refused.
    if (path.isEmpty())
        refuse(QStringLiteral("empty key path"));
    // A string value rather than an Expression: expressionFromCoded refuses it on its own, so a
    // specifier is accepted only as a key path expression's argument.
    return CodedValue::value(Class::keyPathSpecifierExpression, path);
}

// A list of constants ({1, 5} of a BETWEEN) reads as one constant list.
CodedValue decodeAggregateExpression(KeyedUnarchiver& coder)
{
    // No encoder is registered for this class, so aggregates are only read; a list constant is
    // written as a constant expression whose value is an array.
    const CodedValue members = coder.decodeObjectOfClasses({ArchiveClass::Array, Class::Expression}, Key::collection);
    QVariantList constants;
    for (const CodedValue& member : members.items()) {
        const Expression expression = expressionFromCoded(member, Key::collection);
        if (expression.expressionType() != Expression::Type::ConstantValue)
            refuse(QStringLiteral("aggregate of non-constant expressions"));
        constants.append(expression.constantValue());
    }
    // For example an aggregate of the constants 1 and 5 becomes one constant whose value is the
    // list [1, 5].
    return CodedValue::value(Class::constantValueExpression, QVariant::fromValue(Expression::constantValue(constants)));
}

// ---------------------------------------------------------------------------
// Operators

enum class Family { Comparison, Equality, Like, Matching, Substring, In, Between };

Family familyOf(PredicateOperatorType type)
{
    // Also called while decoding, where a type that maps to CustomSelector would raise
    // InvalidArgumentException instead of a refusal.
    switch (type) {
    case PredicateOperatorType::LessThan:
    case PredicateOperatorType::LessThanOrEqualTo:
    case PredicateOperatorType::GreaterThan:
    case PredicateOperatorType::GreaterThanOrEqualTo: return Family::Comparison;
    case PredicateOperatorType::EqualTo:
    case PredicateOperatorType::NotEqualTo: return Family::Equality;
    case PredicateOperatorType::Like: return Family::Like;
    case PredicateOperatorType::Matches: return Family::Matching;
    case PredicateOperatorType::BeginsWith:
    case PredicateOperatorType::EndsWith: return Family::Substring;
    case PredicateOperatorType::In:
    case PredicateOperatorType::Contains: return Family::In;
    case PredicateOperatorType::Between: return Family::Between;
    case PredicateOperatorType::CustomSelector: break;
    }
    raise(InvalidArgumentException, QStringLiteral("A custom-selector comparison cannot be archived"));
}

QString operatorClass(Family family)
{
    switch (family) {
    case Family::Comparison: return Class::comparisonOperator;
    case Family::Equality: return Class::equalityOperator;
    case Family::Like: return Class::likeOperator;
    case Family::Matching: return Class::matchingOperator;
    case Family::Substring: return Class::substringOperator;
    case Family::In: return Class::inOperator;
    case Family::Between: return Class::betweenOperator;
    }
    // Reached only for a value outside the enum.
    return Class::predicateOperator;
}

void encodeOperator(const QVariant& value, KeyedArchiver& coder)
{
    const ArchivedOperator op = value.value<ArchivedOperator>();
    // NSOperatorType and NSModifier are written for every family; the keys that follow depend on
    // the family.
    coder.encodeInteger(qint64(op.type), Key::operatorType);
    coder.encodeInteger(qint64(op.modifier), Key::modifier);
    switch (familyOf(op.type)) {
    case Family::Comparison:
        // Comparisons repeat the type as NSVariant and keep their options under NSOptions, as
        // equality does; the other families use NSFlags, which decodeOperator falls back to when
        // NSOptions is absent.
        coder.encodeInteger(qint64(op.type), Key::variant);
        coder.encodeInteger(op.options, Key::options);
        break;
    case Family::Equality:
        coder.encodeBool(op.type == PredicateOperatorType::NotEqualTo, Key::negate);
        coder.encodeInteger(op.options, Key::options);
        break;
    case Family::Substring:
        coder.encodeInteger(op.type == PredicateOperatorType::EndsWith ? kEndsWithPosition : kBeginsWithPosition, Key::position);
        coder.encodeInteger(op.options, Key::flags);
        break;
    case Family::Like:
    case Family::Matching:
    case Family::In:
        coder.encodeInteger(op.options, Key::flags);
        break;
    case Family::Between:
        break;
    }
}

std::optional<PredicateOperatorType> knownOperatorType(qint64 value)
{
    switch (value) {
    // Any number not listed here gives nothing, and the operator is refused.
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 99: case 100:
        return PredicateOperatorType(value);
    default:
        return std::nullopt;
    }
}

CodedValue decodeOperator(KeyedUnarchiver& coder, Family family)
{
    // A missing type key decodes as 0; the type must also belong to the family of the class it was
    // archived under, so, for instance, a LessThan stored in an equality operator object is
    // refused.
    const std::optional<PredicateOperatorType> type = knownOperatorType(coder.decodeInteger(Key::operatorType));
    if (!type || familyOf(*type) != family)
        refuse(QStringLiteral("unknown comparison"));
    const qint64 modifier = coder.decodeInteger(Key::modifier);
    // Only modifiers 0 to 2 are accepted.
    if (modifier < 0 || modifier > 2)
        refuse(QStringLiteral("unknown comparison modifier %1").arg(modifier));
    ArchivedOperator op;
    op.type = *type;
    op.modifier = ComparisonPredicateModifier(modifier);
    // NSOptions is preferred when present, otherwise NSFlags; when both are absent the options are
    // 0.
    const QString& optionsKey = coder.containsValueForKey(Key::options) ? Key::options : Key::flags;
    op.options = ComparisonPredicateOptions(coder.decodeInteger(optionsKey)) & kKnownOptions;
    // A set NSNegate turns any equality operator into NotEqualTo, whatever type was stored.
    if (family == Family::Equality && coder.decodeBool(Key::negate))
        op.type = PredicateOperatorType::NotEqualTo;
    // The position overrides the stored type only when present; without it the stored type stands,
    // already checked to be BEGINSWITH or ENDSWITH.
    if (family == Family::Substring && coder.containsValueForKey(Key::position))
        op.type = coder.decodeInteger(Key::position) == kEndsWithPosition ? PredicateOperatorType::EndsWith
                                                                         : PredicateOperatorType::BeginsWith;
    return CodedValue::value(operatorClass(family), QVariant::fromValue(op));
}

// ---------------------------------------------------------------------------
// Predicates

void encodeComparison(const QVariant& value, KeyedArchiver& coder)
{
    const auto* comparison = dynamic_cast<const ComparisonPredicate*>(value.value<PredicateRef>().get());
    // familyOf raises for a custom-selector comparison, so such a predicate cannot be archived.
    const ArchivedOperator op{comparison->predicateOperatorType(), comparison->comparisonPredicateModifier(), comparison->options()};
    // The operator is archived as an object of its own, its class naming its family.
    coder.encodeObject(CodedValue::value(operatorClass(familyOf(op.type)), QVariant::fromValue(op)), Key::predicateOperator);
    coder.encodeObject(codedExpression(comparison->leftExpression()), Key::leftExpression);
    coder.encodeObject(codedExpression(comparison->rightExpression()), Key::rightExpression);
}

CodedValue decodeComparison(KeyedUnarchiver& coder)
{
    // Any predicateOperator subclass may appear; the two abstract operator classes refuse, and a
    // missing or nil operator is no Value and is refused below.
    const CodedValue opValue = coder.decodeObjectOfClass(Class::predicateOperator, Key::predicateOperator);
    if (opValue.kind() != CodedValue::Kind::Value || opValue.scalar().metaType() != QMetaType::fromType<ArchivedOperator>())
        refuse(QStringLiteral("comparison without an operator"));
    const ArchivedOperator op = opValue.scalar().value<ArchivedOperator>();
    const Expression left = expressionFromCoded(coder.decodeObjectOfClass(Class::Expression, Key::leftExpression), Key::leftExpression);
    const Expression right = expressionFromCoded(coder.decodeObjectOfClass(Class::Expression, Key::rightExpression), Key::rightExpression);
    // Constructor order: left expression, right expression, modifier, type, options.
    const PredicateRef predicate = std::make_shared<ComparisonPredicate>(left, right, op.modifier, op.type, op.options);
    return CodedValue::value(Class::ComparisonPredicate, QVariant::fromValue(predicate));
}

void encodeCompound(const QVariant& value, KeyedArchiver& coder)
{
    const auto* compound = dynamic_cast<const CompoundPredicate*>(value.value<PredicateRef>().get());
    QList<CodedValue> subpredicates;
    // Each subpredicate is archived through codedPredicate, so its class is chosen by its kind.
    for (const PredicateRef& sub : compound->subpredicates())
        subpredicates.append(codedPredicate(sub));
    coder.encodeObject(CodedValue::array(subpredicates), Key::subpredicates);
    coder.encodeInteger(qint64(compound->compoundPredicateType()), Key::compoundPredicateType);
}

CodedValue decodeCompound(KeyedUnarchiver& coder)
{
    const qint64 type = coder.decodeInteger(Key::compoundPredicateType);
    // Only compound types 0 to 2 are accepted.
    if (type < 0 || type > 2)
        refuse(QStringLiteral("unknown compound predicate type %1").arg(type));
    const CodedValue members = coder.decodeObjectOfClasses({ArchiveClass::Array, Class::Predicate}, Key::subpredicates);
    // A nil or missing subpredicate list, or a dictionary, is refused.
    if (!members.isCollection() || members.kind() == CodedValue::Kind::Dictionary)
        refuse(QStringLiteral("compound predicate without subpredicates"));
    QList<PredicateRef> subpredicates;
    for (const CodedValue& member : members.items()) {
        // A member that decoded to anything other than a predicate gives null and is refused.
        PredicateRef sub = predicateFromCoded(member);
        if (!sub)
            refuse(QStringLiteral("subpredicate that is no predicate"));
        subpredicates.append(std::move(sub));
    }
    // NOT needs at least one subpredicate; an empty AND or OR is accepted.
    if (type == qint64(CompoundPredicateType::Not) && subpredicates.isEmpty())
        refuse(QStringLiteral("NOT without a subpredicate"));
    const PredicateRef predicate = std::make_shared<CompoundPredicate>(CompoundPredicateType(type), subpredicates);
    return CodedValue::value(Class::CompoundPredicate, QVariant::fromValue(predicate));
}

// True and false predicates write no keys: the class alone carries their value.
void encodeNothing(const QVariant&, KeyedArchiver&) {}

CodedValue refusingDecoder(KeyedUnarchiver&, const QString& className)
{
    // refuse never returns, so no CodedValue is ever produced.
    refuse(QStringLiteral("objects of class %1 (or of a class read as it) are not accepted").arg(className));
}

void registerClass(const QString& name, const QString& superclass, std::function<CodedValue(KeyedUnarchiver&)> decode,
                   std::function<void(const QVariant&, KeyedArchiver&)> encode = {})
{
    // An empty encoder leaves the class readable but not writable.
    registerCodingClass(CodingClass{name, superclass, std::move(decode), std::move(encode)});
}

// Abstract and code-running classes are registered so that the unarchiver, which
// reads an unknown class as its nearest known superclass, meets a refusal there.
void registerRefused(const QString& name, const QString& superclass)
{
    // The name is captured by value so that the message names the registered class.
    registerClass(name, superclass, [name](KeyedUnarchiver& coder) { return refusingDecoder(coder, name); });
}

void registerOperator(Family family)
{
    const QString name = operatorClass(family);
    // Like, matching and substring operators sit under the string operator class, all others
    // directly under the predicate operator class; decodeComparison's allowance of the predicate
    // operator class covers both chains.
    const QString superclass = family == Family::Like || family == Family::Matching || family == Family::Substring
                                   ? Class::stringOperator
                                   : Class::predicateOperator;
    // One decodeOperator serves all seven classes, each checking the family it was registered
    // with.
    registerClass(name, superclass, [family](KeyedUnarchiver& coder) { return decodeOperator(coder, family); }, encodeOperator);
}

void registerAll()
{
    registerRefused(Class::Predicate, ArchiveClass::Object);
    registerClass(Class::ComparisonPredicate, Class::Predicate, decodeComparison, encodeComparison);
    registerClass(Class::CompoundPredicate, Class::Predicate, decodeCompound, encodeCompound);
    // True and false predicates read no keys when decoded.
    registerClass(Class::TruePredicate, Class::Predicate,
                  [](KeyedUnarchiver&) { return CodedValue::value(Class::TruePredicate, QVariant::fromValue(Predicate::withValue(true))); },
                  encodeNothing);
    registerClass(Class::FalsePredicate, Class::Predicate,
                  [](KeyedUnarchiver&) { return CodedValue::value(Class::FalsePredicate, QVariant::fromValue(Predicate::withValue(false))); },
                  encodeNothing);

    registerRefused(Class::Expression, ArchiveClass::Object);
    registerRefused(Class::functionExpression, Class::Expression);
    registerClass(Class::constantValueExpression, Class::Expression, decodeConstantExpression, encodeConstantExpression);
    registerClass(Class::selfExpression, Class::Expression, decodeSelfExpression, encodeSelfExpression);
    // Registered under the refusing function expression class, but with a decoder of its own, so
    // only other function expressions meet the refusal.
    registerClass(Class::keyPathExpression, Class::functionExpression, decodeKeyPathExpression, encodeKeyPathExpression);
    registerClass(Class::keyPathSpecifierExpression, Class::Expression, decodeKeyPathSpecifier, encodeKeyPathSpecifier);
    // Read-only: no encoder is given.
    registerClass(Class::aggregateExpression, Class::Expression, decodeAggregateExpression);

    registerRefused(Class::predicateOperator, ArchiveClass::Object);
    registerRefused(Class::stringOperator, Class::predicateOperator);
    // Each family's concrete operator class is registered with the same encoder, which writes that
    // family's keys.
    for (Family family : {Family::Comparison, Family::Equality, Family::Like, Family::Matching, Family::Substring,
                          Family::In, Family::Between})
        registerOperator(family);
}

} // namespace

void registerPredicateCoding()
{
    static std::once_flag once;
    // The once flag makes registration run exactly once even when several threads call this
    // together.
    std::call_once(once, registerAll);
}

CodedValue codedPredicate(const PredicateRef& predicate)
{
    // Registering first makes the encoders known before an archiver meets the returned value.
    registerPredicateCoding();
    if (!predicate)
        return {};
    QString className;
    switch (predicate->kind()) {
    case Predicate::Kind::Value:
        // A value predicate's boolean chooses between the true and false classes.
        className = static_cast<const ValuePredicate&>(*predicate).value() ? Class::TruePredicate : Class::FalsePredicate;
        break;
    case Predicate::Kind::Comparison:
        className = Class::ComparisonPredicate;
        break;
    case Predicate::Kind::Compound:
        className = Class::CompoundPredicate;
        break;
    }
    return CodedValue::value(className, QVariant::fromValue(predicate));
}

PredicateRef predicateFromCoded(const CodedValue& value)
{
    // Null for nil and for any value not holding a predicate, such as an expression or an
    // operator.
    if (value.kind() != CodedValue::Kind::Value || value.scalar().metaType() != QMetaType::fromType<PredicateRef>())
        return nullptr;
    return value.scalar().value<PredicateRef>();
}

void encodePredicate(KeyedArchiver& coder, const PredicateRef& predicate, const QString& key)
{
    // A null predicate writes nil under the key.
    coder.encodeObject(codedPredicate(predicate), key);
}

PredicateRef decodePredicate(KeyedUnarchiver& coder, const QString& key)
{
    registerPredicateCoding();
    // Any Predicate subclass is allowed; a nil or missing key gives null below, except at the top
    // level of an unarchiver from create, where a missing key raises.
    const CodedValue value = coder.decodeObjectOfClass(Class::Predicate, key);
    if (value.isNil())
        return nullptr;
    PredicateRef predicate = predicateFromCoded(value);
    // A value of an allowed class that still holds no predicate is refused rather than returned as
    // null.
    if (!predicate)
        refuse(QStringLiteral("%1 holds no predicate").arg(key));
    return predicate;
}

} // namespace platform
