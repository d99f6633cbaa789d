/*
 * Evaluates, formats, compares and rewrites immutable predicate trees made of value, comparison
 * and compound nodes. Each evaluateWithObject call creates a fresh KeyPathValues cache and hands
 * it to the virtual evaluate, and compound nodes pass that same cache down to their children.
 * Comparison nodes resolve both expressions through valueOf, apply the ANY/ALL/direct modifier,
 * then call compareValues, which picks a helper for ordering, string tests, LIKE, regex,
 * membership or ranges by operator type. predicateFormat rebuilds readable text, isEqual compares
 * structure, and rewritingKeyPaths copies only the branches whose key paths change.
 */
#include "platform/core/Predicate.h"

#include "platform/core/Date.h"
#include "platform/core/Exception.h"
#include "platform/core/Object.h"

#include <QDateTime>
#include <QRegularExpression>

namespace platform {

using namespace predicate_values;

// ---------------------------------------------------------------------------
// Expressions

Expression Expression::constantValue(const QVariant& value)
{
    Expression expression;
    expression.m_type = Type::ConstantValue;
    expression.m_constant = value;
    return expression;
}

Expression Expression::keyPath(const QString& keyPath)
{
    Expression expression;
    expression.m_type = Type::KeyPath;
    expression.m_keyPath = keyPath;
    return expression;
}

Expression Expression::evaluatedObject()
{
    Expression expression;
    expression.m_type = Type::EvaluatedObject;
    return expression;
}

namespace {

// Key paths through plain values (dictionaries, lists) and on into model objects.
std::optional<QVariant> predicateValueOfPath(const QVariant& start, const QStringList& components, qsizetype from)
{
    // Walks the components from index `from`, replacing `current` with the next level at each
    // step. For example, {"a": {"b": 3}} with path a.b reads both maps and returns 3.
    QVariant current = start;
    for (qsizetype i = from; i < components.size(); ++i) {
        const QString& key = components.at(i);
        // A nil step ends the walk with an empty QVariant, so a path through nil reads as nil
        // rather than as an unknown key.
        if (isNil(current))
            return QVariant();
        // Once a model object is reached, the rest of the path is rejoined and handed to it whole:
        // for a map {"owner": obj} and path owner.name.length, obj receives name.length.
        if (ObjectRef object = kvc::toObject(current))
            return object->valueForKeyPath(components.mid(i).join(QLatin1Char('.')));
        if (current.metaType() == QMetaType::fromType<QVariantMap>())
            current = current.toMap().value(key);
        else if (current.metaType() == QMetaType::fromType<QVariantHash>())
            current = current.toHash().value(key);
        else if (isList(current) && key == QLatin1String("@count"))
            current = QVariant::fromValue(qint64(current.toList().size()));
        else
            return std::nullopt; // the value has no such key
    }
    // Every component was consumed by a map or @count step.
    return current;
}

} // namespace

std::optional<QVariant> Expression::valueWithObject(const QVariant& object) const
{
    switch (m_type) {
    case Type::ConstantValue:
        return m_constant;
    case Type::EvaluatedObject:
        return object;
    case Type::KeyPath:
        break;
    }
    // Key-value coding of a model object may throw; catching here keeps evaluation from throwing,
    // and the empty result makes the comparison false.
    try {
        // A model object reads the whole path itself (taken in place, without a reference).
        if (object.metaType() == QMetaType::fromType<ObjectRef>())
            if (const Object* start = static_cast<const ObjectRef*>(object.constData())->get())
                return start->valueForKeyPath(m_keyPath);
        return predicateValueOfPath(object, m_keyPath.split(QLatin1Char('.')), 0);
    } catch (const Exception&) {
        return std::nullopt; // an unknown key of a model object
    }
}

namespace {

QString quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped, so the backslash put in front of a quote
    // is not doubled again: a"b becomes "a\"b".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString constantFormat(const QVariant& value)
{
    if (isNil(value))
        return QStringLiteral("nil");
    if (isString(value))
        return quoted(value.toString());
    // Bool is tested before the general number case so true and false print as 1 and 0, not as the
    // words QVariant::toString would give.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Shortest form prints the fewest digits that read back to the same double, so 0.1 prints as
    // 0.1.
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (isNumber(value))
        return value.toString();
    if (isDate(value)) {
        // Date and QDateTime both become seconds since the reference date, printed with six
        // decimals: 90.5 seconds prints as 90.500000 inside the CAST.
        const double seconds = value.metaType() == QMetaType::fromType<Date>()
                                   ? value.value<Date>().timeIntervalSinceReferenceDate()
                                   : Date::fromDateTime(value.toDateTime()).timeIntervalSinceReferenceDate();
        return QStringLiteral("CAST(%1, \"NSDate\")").arg(seconds, 0, 'f', 6);
    }
    // Lists recurse item by item, so [1, "x"] prints as {1, "x"} and nested lists nest braces.
    if (isList(value)) {
        QStringList items;
        for (const QVariant& item : value.toList())
            items.append(constantFormat(item));
        return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    // Model objects have no literal form, so they print as a placeholder.
    if (kvc::toObject(value))
        return QStringLiteral("<object>");
    return value.toString();
}

} // namespace

QString Expression::predicateFormat() const
{
    switch (m_type) {
    case Type::ConstantValue:
        return constantFormat(m_constant);
    case Type::EvaluatedObject:
        return QStringLiteral("SELF");
    case Type::KeyPath:
        return m_keyPath;
    }
    return {};
}

// Expressions of different types are never equal, even when they would yield the same value.
bool Expression::operator==(const Expression& other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::ConstantValue:
        // Constants compare with the two-argument predicate_values::isEqual rather than QVariant
        // equality.
        return predicate_values::isEqual(m_constant, other.m_constant);
    case Type::EvaluatedObject:
        return true;
    case Type::KeyPath:
        return m_keyPath == other.m_keyPath;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Predicates

PredicateRef Predicate::withValue(bool value)
{
    // Function-local statics are built once; every call returns the same shared instance, which
    // lets predicatesEqual succeed on pointer identity.
    static const PredicateRef truePredicate = std::make_shared<ValuePredicate>(true);
    static const PredicateRef falsePredicate = std::make_shared<ValuePredicate>(false);
    return value ? truePredicate : falsePredicate;
}

const std::optional<QVariant>* KeyPathValues::find(const QString& keyPath) const
{
    // Linear scan in insertion order. insert never checks for duplicates, but valueOf only inserts
    // after find has failed.
    for (const auto& [path, value] : m_values)
        if (path == keyPath)
            return &value;
    return nullptr;
}

void KeyPathValues::insert(const QString& keyPath, const std::optional<QVariant>& value)
{
    // Room for eight entries is reserved on the first insert so small predicates do not
    // reallocate.
    if (m_values.empty())
        m_values.reserve(8);
    m_values.emplace_back(keyPath, value);
}

bool Predicate::evaluateWithObject(const QVariant& object) const
{
    // A fresh cache per call, so values read from one object never leak into the evaluation of
    // another.
    KeyPathValues read;
    return evaluate(object, read);
}

bool Predicate::evaluateWithObject(const ObjectRef& object) const
{
    // A null reference is evaluated as an empty QVariant.
    return evaluateWithObject(object ? QVariant::fromValue(object) : QVariant());
}

QVariantList Predicate::filtered(const QVariantList& objects) const
{
    QVariantList result;
    // Keeps the input order, and each object is evaluated with its own cache.
    for (const QVariant& object : objects)
        if (evaluateWithObject(object))
            result.append(object);
    return result;
}

QString ValuePredicate::predicateFormat() const
{
    return m_value ? QStringLiteral("TRUEPREDICATE") : QStringLiteral("FALSEPREDICATE");
}

bool ValuePredicate::isEqual(const Predicate& other) const
{
    // dynamic_cast yields null for other predicate kinds, which are then unequal.
    const auto* value = dynamic_cast<const ValuePredicate*>(&other);
    return value && value->m_value == m_value;
}

ComparisonPredicate::ComparisonPredicate(Expression left, Expression right, ComparisonPredicateModifier modifier,
                                         PredicateOperatorType type, ComparisonPredicateOptions options)
    : m_left(std::move(left)), m_right(std::move(right)), m_modifier(modifier), m_type(type), m_options(options)
{
}

PredicateRef ComparisonPredicate::withKeyPath(const QString& keyPath, PredicateOperatorType type, const QVariant& value,
                                              ComparisonPredicateOptions options)
{
    // Key path on the left, constant on the right, and no ANY/ALL modifier.
    return std::make_shared<ComparisonPredicate>(Expression::keyPath(keyPath), Expression::constantValue(value),
                                                 ComparisonPredicateModifier::Direct, type, options);
}

namespace {

// Constants and SELF are not cached since reading them costs nothing. Key path results are cached
// even when empty, so an unknown key is not asked again: in "age > 3 AND age < 10" age is read
// once.
std::optional<QVariant> valueOf(const Expression& expression, const QVariant& object, KeyPathValues& read)
{
    if (expression.expressionType() != Expression::Type::KeyPath)
        return expression.valueWithObject(object);
    if (const std::optional<QVariant>* known = read.find(expression.keyPath()))
        return *known;
    std::optional<QVariant> value = expression.valueWithObject(object);
    read.insert(expression.keyPath(), value);
    return value;
}

} // namespace

bool ComparisonPredicate::evaluate(const QVariant& object, KeyPathValues& read) const
{
    const std::optional<QVariant> left = valueOf(m_left, object, read);
    const std::optional<QVariant> right = valueOf(m_right, object, read);
    // An unknown key on either side makes every operator false, NotEqualTo included.
    if (!left || !right)
        return false;
    if (m_modifier == ComparisonPredicateModifier::Direct)
        return compareValues(*left, *right);
    // A nil left side is not a list either, so ANY and ALL are false for it.
    if (!isList(*left))
        return false; // ANY and ALL need a collection on the left
    const QVariantList items = left->toList();
    // Stops at the first item that decides the result: a match for ANY, a mismatch for ALL.
    for (const QVariant& item : items) {
        const bool matches = compareValues(item, *right);
        if (matches && m_modifier == ComparisonPredicateModifier::Any)
            return true;
        if (!matches && m_modifier == ComparisonPredicateModifier::All)
            return false;
    }
    // Reached only when no item decided: an empty list gives false for ANY and true for ALL.
    return m_modifier == ComparisonPredicateModifier::All;
}

namespace {

// Whole-text match of a LIKE pattern: "*" any run of characters, "?" one character,
// "\" takes the next character literally.
bool likeMatches(const QString& text, const QString& pattern)
{
    // Greedy matching with backtracking: starPattern is the last star seen and starText where its
    // match began. Text abc, pattern a*c: a matches, the star is recorded at t=1, c fails against
    // b, so the star takes b and c then matches at t=2.
    qsizetype t = 0, p = 0, starPattern = -1, starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            starPattern = p++;
            starText = t;
            continue;
        }
        if (p < pattern.size()) {
            QChar expected = pattern.at(p);
            qsizetype width = 1;
            // A backslash as the last pattern character has nothing to escape and is matched as a
            // literal backslash.
            if (expected == QLatin1Char('\\') && p + 1 < pattern.size()) {
                expected = pattern.at(p + 1);
                width = 2;
            } else if (expected == QLatin1Char('?')) {
                ++t;
                ++p;
                continue;
            }
            if (text.at(t) == expected) {
                ++t;
                p += width;
                continue;
            }
        }
        // A mismatch with no earlier star to fall back on fails the whole match.
        if (starPattern < 0)
            return false;
        p = starPattern + 1; // let the last star take one more character
        t = ++starText;
    }
    // Trailing stars match the empty rest, so ab matches ab**.
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool regexMatches(const QString& text, const QString& pattern, ComparisonPredicateOptions options)
{
    // Unicode properties make classes such as \w cover non-ASCII letters.
    QRegularExpression::PatternOptions patternOptions = QRegularExpression::UseUnicodePropertiesOption;
    if (options & CaseInsensitivePredicateOption)
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    // The anchored pattern must match the whole text, not just part of it.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern), patternOptions);
    // An invalid pattern gives false instead of an error.
    if (!expression.isValid())
        return false;
    // Only the text is folded, and only for diacritics; the pattern is used as written, and case
    // is left to the regex option.
    return expression.match(folded(text, options & DiacriticInsensitivePredicateOption)).hasMatch();
}

bool containsItem(const QVariant& container, const QVariant& item, ComparisonPredicateOptions options)
{
    // Nothing contains nil and nil contains nothing.
    if (isNil(container) || isNil(item))
        return false;
    // A string container needs a string item and uses an option-aware substring test.
    if (isString(container))
        return isString(item)
               && containsText(*static_cast<const QString*>(container.constData()),
                               *static_cast<const QString*>(item.constData()), options);
    // Lists test membership with option-aware equality; any other container, a map included, gives
    // false.
    if (isList(container)) {
        const QVariantList items = container.toList();
        return std::any_of(items.begin(), items.end(),
                           [&](const QVariant& each) { return predicate_values::isEqual(each, item, options); });
    }
    return false;
}

bool isBetween(const QVariant& value, const QVariant& bounds, ComparisonPredicateOptions options)
{
    // Bounds must be a two-item list and both ends are inclusive: 5 against {1, 5} orders after 1
    // and equal to 5, so it holds.
    if (!isList(bounds))
        return false;
    const QVariantList pair = bounds.toList();
    if (pair.size() != 2)
        return false;
    const std::optional<int> low = compare(value, pair.at(0), options);
    const std::optional<int> high = compare(value, pair.at(1), options);
    return low && high && *low >= 0 && *high <= 0;
}

} // namespace

bool ComparisonPredicate::compareValues(const QVariant& left, const QVariant& right) const
{
    // Lazy, so only the ordering operators pay for compare.
    const auto order = [&] { return compare(left, right, m_options); };
    // The string operators are false unless both sides are strings.
    const auto bothStrings = isString(left) && isString(right);
    switch (m_type) {
    case PredicateOperatorType::EqualTo:
        return predicate_values::isEqual(left, right, m_options);
    case PredicateOperatorType::NotEqualTo:
        return !predicate_values::isEqual(left, right, m_options);
    case PredicateOperatorType::LessThan: {
        // An empty compare result, for nil or kinds that cannot be ordered, makes every ordering
        // operator false, so a < b and a >= b can both be false.
        const auto result = order();
        return result && *result < 0;
    }
    case PredicateOperatorType::LessThanOrEqualTo: {
        const auto result = order();
        return result && *result <= 0;
    }
    case PredicateOperatorType::GreaterThan: {
        const auto result = order();
        return result && *result > 0;
    }
    case PredicateOperatorType::GreaterThanOrEqualTo: {
        const auto result = order();
        return result && *result >= 0;
    }
    case PredicateOperatorType::BeginsWith:
        // Both sides are folded with the same options before the prefix test.
        return bothStrings && folded(left.toString(), m_options).startsWith(folded(right.toString(), m_options));
    case PredicateOperatorType::EndsWith:
        return bothStrings && folded(left.toString(), m_options).endsWith(folded(right.toString(), m_options));
    case PredicateOperatorType::Like:
        return bothStrings && likeMatches(folded(left.toString(), m_options), folded(right.toString(), m_options));
    case PredicateOperatorType::Matches:
        // The right side is the regular expression and the left the text.
        return bothStrings && regexMatches(left.toString(), right.toString(), m_options);
    case PredicateOperatorType::Contains:
        return containsItem(left, right, m_options);
    case PredicateOperatorType::In:
        // IN is CONTAINS with the sides swapped: x IN {1, 2} asks whether {1, 2} contains x.
        return containsItem(right, left, m_options);
    case PredicateOperatorType::Between:
        return isBetween(left, right, m_options);
    case PredicateOperatorType::CustomSelector:
        // Custom selectors are never evaluated here, so they never match.
        return false;
    }
    return false;
}

namespace {

QString operatorSymbol(PredicateOperatorType type)
{
    switch (type) {
    case PredicateOperatorType::LessThan: return QStringLiteral("<");
    case PredicateOperatorType::LessThanOrEqualTo: return QStringLiteral("<=");
    case PredicateOperatorType::GreaterThan: return QStringLiteral(">");
    case PredicateOperatorType::GreaterThanOrEqualTo: return QStringLiteral(">=");
    case PredicateOperatorType::EqualTo: return QStringLiteral("==");
    case PredicateOperatorType::NotEqualTo: return QStringLiteral("!=");
    case PredicateOperatorType::Matches: return QStringLiteral("MATCHES");
    case PredicateOperatorType::Like: return QStringLiteral("LIKE");
    case PredicateOperatorType::BeginsWith: return QStringLiteral("BEGINSWITH");
    case PredicateOperatorType::EndsWith: return QStringLiteral("ENDSWITH");
    case PredicateOperatorType::In: return QStringLiteral("IN");
    case PredicateOperatorType::CustomSelector: return QStringLiteral("CUSTOM");
    case PredicateOperatorType::Contains: return QStringLiteral("CONTAINS");
    case PredicateOperatorType::Between: return QStringLiteral("BETWEEN");
    }
    // Reached only for values outside the enum.
    return QStringLiteral("?");
}

QString optionsSuffix(ComparisonPredicateOptions options)
{
    QString letters;
    if (options & CaseInsensitivePredicateOption)
        letters += QLatin1Char('c');
    if (options & DiacriticInsensitivePredicateOption)
        letters += QLatin1Char('d');
    if (options & NormalizedPredicateOption)
        letters += QLatin1Char('n');
    // Letters appear in the order c, d, n: case- and diacritic-insensitive gives [cd], and no
    // options give no brackets.
    return letters.isEmpty() ? QString() : QLatin1Char('[') + letters + QLatin1Char(']');
}

} // namespace

QString ComparisonPredicate::predicateFormat() const
{
    QString modifier;
    if (m_modifier == ComparisonPredicateModifier::Any)
        modifier = QStringLiteral("ANY ");
    else if (m_modifier == ComparisonPredicateModifier::All)
        modifier = QStringLiteral("ALL ");
    // For example ANY tags ==[c] "x": modifier, left side, operator with option letters, then the
    // right side.
    return modifier + m_left.predicateFormat() + QLatin1Char(' ') + operatorSymbol(m_type) + optionsSuffix(m_options)
           + QLatin1Char(' ') + m_right.predicateFormat();
}

bool ComparisonPredicate::isEqual(const Predicate& other) const
{
    const auto* comparison = dynamic_cast<const ComparisonPredicate*>(&other);
    return comparison && comparison->m_type == m_type && comparison->m_modifier == m_modifier
           && comparison->m_options == m_options && comparison->m_left == m_left && comparison->m_right == m_right;
}

CompoundPredicate::CompoundPredicate(CompoundPredicateType type, QList<PredicateRef> subpredicates)
    : m_type(type), m_subpredicates(std::move(subpredicates))
{
    // Dropping null entries keeps the never-null rule that evaluate, predicateFormat and isEqual
    // rely on when they dereference without checks.
    m_subpredicates.removeAll(nullptr);
}

PredicateRef CompoundPredicate::andPredicate(QList<PredicateRef> subpredicates)
{
    return std::make_shared<CompoundPredicate>(CompoundPredicateType::And, std::move(subpredicates));
}

PredicateRef CompoundPredicate::orPredicate(QList<PredicateRef> subpredicates)
{
    return std::make_shared<CompoundPredicate>(CompoundPredicateType::Or, std::move(subpredicates));
}

PredicateRef CompoundPredicate::notPredicate(PredicateRef subpredicate)
{
    return std::make_shared<CompoundPredicate>(CompoundPredicateType::Not, QList<PredicateRef>{std::move(subpredicate)});
}

bool CompoundPredicate::evaluate(const QVariant& object, KeyPathValues& read) const
{
    // Every subpredicate shares one cache, so a key path read by one comparison is reused by the
    // others.
    const auto holds = [&](const PredicateRef& sub) { return sub->evaluate(object, read); };
    switch (m_type) {
    case CompoundPredicateType::Or:
        // any_of and all_of stop at the first deciding child; an empty Or is false and an empty
        // And true.
        return std::any_of(m_subpredicates.begin(), m_subpredicates.end(), holds);
    case CompoundPredicateType::And:
        return std::all_of(m_subpredicates.begin(), m_subpredicates.end(), holds);
    case CompoundPredicateType::Not:
        // NOT negates the conjunction of its children. notPredicate(nullptr) leaves an empty list,
        // whose all_of is true, so it always evaluates false.
        return !std::all_of(m_subpredicates.begin(), m_subpredicates.end(), holds);
    }
    return false;
}

QString CompoundPredicate::predicateFormat() const
{
    // Only compound children get parentheses; comparisons and values bind tightly enough without
    // them.
    const auto describe = [](const PredicateRef& sub) {
        const QString text = sub->predicateFormat();
        return sub->kind() == Kind::Compound ? QLatin1Char('(') + text + QLatin1Char(')') : text;
    };
    if (m_type == CompoundPredicateType::Not) {
        if (m_subpredicates.size() == 1)
            return QStringLiteral("NOT ") + describe(m_subpredicates.first());
        // Several children are printed as the AND they are evaluated as, wrapped in NOT (...).
        return QStringLiteral("NOT (") + CompoundPredicate(CompoundPredicateType::And, m_subpredicates).predicateFormat()
               + QLatin1Char(')');
    }
    // Empty lists print as the constants they evaluate to: And true, Or false.
    if (m_subpredicates.isEmpty())
        return m_type == CompoundPredicateType::And ? QStringLiteral("TRUEPREDICATE") : QStringLiteral("FALSEPREDICATE");
    // A single child is printed alone, without parentheses or a joiner.
    if (m_subpredicates.size() == 1)
        return m_subpredicates.first()->predicateFormat();
    QStringList parts;
    for (const PredicateRef& sub : m_subpredicates)
        parts.append(describe(sub));
    return parts.join(m_type == CompoundPredicateType::And ? QLatin1String(" AND ") : QLatin1String(" OR "));
}

bool CompoundPredicate::isEqual(const Predicate& other) const
{
    const auto* compound = dynamic_cast<const CompoundPredicate*>(&other);
    // Children are compared by position, so the same subpredicates in another order are unequal.
    if (!compound || compound->m_type != m_type || compound->m_subpredicates.size() != m_subpredicates.size())
        return false;
    for (qsizetype i = 0; i < m_subpredicates.size(); ++i)
        if (!m_subpredicates.at(i)->isEqual(*compound->m_subpredicates.at(i)))
            return false;
    return true;
}

bool predicatesEqual(const PredicateRef& a, const PredicateRef& b)
{
    // Two absent predicates are equal; one absent and one present are not.
    if (!a || !b)
        return !a && !b;
    // Pointer identity is checked first to skip the structural comparison.
    return a == b || a->isEqual(*b);
}

namespace {

Expression rewritten(const Expression& expression, const KeyPathRewrite& rewrite, bool& changed)
{
    // Only key path expressions are rewritten; constants and SELF pass through.
    if (expression.expressionType() != Expression::Type::KeyPath)
        return expression;
    const QString path = rewrite(expression.keyPath());
    // An unchanged path returns the same expression and leaves `changed` as it was.
    if (path == expression.keyPath())
        return expression;
    changed = true;
    return Expression::keyPath(path);
}

} // namespace

PredicateRef rewritingKeyPaths(const PredicateRef& predicate, const KeyPathRewrite& rewrite)
{
    if (!predicate)
        return predicate;
    // Children are rewritten recursively; an unchanged child comes back as the same reference, so
    // comparing pointers detects a change and unchanged subtrees stay shared.
    if (const auto* compound = dynamic_cast<const CompoundPredicate*>(predicate.get())) {
        bool changed = false;
        QList<PredicateRef> subpredicates;
        for (const PredicateRef& sub : compound->subpredicates()) {
            subpredicates.append(rewritingKeyPaths(sub, rewrite));
            changed = changed || subpredicates.last() != sub;
        }
        if (!changed)
            return predicate;
        return std::make_shared<CompoundPredicate>(compound->compoundPredicateType(), subpredicates);
    }
    if (const auto* comparison = dynamic_cast<const ComparisonPredicate*>(predicate.get())) {
        bool changed = false;
        Expression left = rewritten(comparison->leftExpression(), rewrite, changed);
        Expression right = rewritten(comparison->rightExpression(), rewrite, changed);
        if (!changed)
            return predicate;
        return std::make_shared<ComparisonPredicate>(std::move(left), std::move(right),
                                                     comparison->comparisonPredicateModifier(),
                                                     comparison->predicateOperatorType(), comparison->options());
    }
    // Value predicates contain no key paths and are returned as they are.
    return predicate;
}

} // namespace platform
