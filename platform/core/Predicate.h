#pragma once

#include "platform/core/KeyValueCoding.h"
#include "platform/core/PredicateValues.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// Comparison codes as the platform stores them.
enum class PredicateOperatorType : int {
    LessThan = 0,
    LessThanOrEqualTo = 1,
    GreaterThan = 2,
    GreaterThanOrEqualTo = 3,
    EqualTo = 4,
    NotEqualTo = 5,
    Matches = 6,
    Like = 7,
    BeginsWith = 8,
    EndsWith = 9,
    In = 10,
    CustomSelector = 11, // never built here; read archives refuse it
    Contains = 99,
    Between = 100,
};

// How the left side is taken: as it is, or each item of a collection (ALL / ANY).
enum class ComparisonPredicateModifier : int { Direct = 0, All = 1, Any = 2 };

enum class CompoundPredicateType : int { Not = 0, And = 1, Or = 2 };

// One side of a comparison: a constant, a key path of the evaluated object, or the
// evaluated object itself. Nothing else (functions, variables, blocks) exists here, so
// evaluating a predicate never runs anything but key-value coding.
class Expression {
public:
    enum class Type : int { ConstantValue = 0, EvaluatedObject = 1, KeyPath = 3 };

    static Expression constantValue(const QVariant& value);
    static Expression keyPath(const QString& keyPath);
    static Expression evaluatedObject();

    Type expressionType() const { return m_type; }
    const QVariant& constantValue() const { return m_constant; }
    const QString& keyPath() const { return m_keyPath; }

    // The value for the object; nothing when a key of the path is unknown to it.
    std::optional<QVariant> valueWithObject(const QVariant& object) const;
    QString predicateFormat() const;

    bool operator==(const Expression& other) const;

private:
    Type m_type = Type::ConstantValue;
    QVariant m_constant;
    QString m_keyPath;
};

class Predicate;
using PredicateRef = std::shared_ptr<const Predicate>;

// What one evaluation has read of its object, by key path, so that a compound asks the
// object once per key path however many of its comparisons use it. Reading a key twice
// gives the same value, so the result is that of asking each time.
class KeyPathValues {
public:
    // Null when the key path was not read yet.
    const std::optional<QVariant>* find(const QString& keyPath) const;
    void insert(const QString& keyPath, const std::optional<QVariant>& value);

private:
    // Few key paths per predicate: a linear scan beats hashing.
    std::vector<std::pair<QString, std::optional<QVariant>>> m_values;
};

// An immutable condition on an object, shared by reference. Evaluation never throws:
// a comparison whose key is unknown to the object, whose values are of kinds that
// cannot be compared, or that orders against nil is simply false. Equality follows the
// platform: nil == nil holds, and != is exactly the negation of ==.
class Predicate {
public:
    enum class Kind { Value, Comparison, Compound };

    virtual ~Predicate() = default;

    // TRUEPREDICATE or FALSEPREDICATE.
    static PredicateRef withValue(bool value);

    virtual Kind kind() const = 0;
    bool evaluateWithObject(const QVariant& object) const;
    bool evaluateWithObject(const ObjectRef& object) const;

    QVariantList filtered(const QVariantList& objects) const;
    template <class T>
    QList<Ref<T>> filtered(const QList<Ref<T>>& objects) const
    {
        QList<Ref<T>> result;
        for (const Ref<T>& object : objects)
            if (evaluateWithObject(ObjectRef(object)))
                result.append(object);
        return result;
    }

    // Readable text in the platform's predicate syntax, for diagnostics.
    virtual QString predicateFormat() const = 0;
    virtual bool isEqual(const Predicate& other) const = 0;

protected:
    friend class CompoundPredicate;
    virtual bool evaluate(const QVariant& object, KeyPathValues& read) const = 0;
};

class ValuePredicate final : public Predicate {
public:
    explicit ValuePredicate(bool value) : m_value(value) {}
    bool value() const { return m_value; }
    Kind kind() const override { return Kind::Value; }
    QString predicateFormat() const override;
    bool isEqual(const Predicate& other) const override;

protected:
    bool evaluate(const QVariant&, KeyPathValues&) const override { return m_value; }

private:
    bool m_value;
};

class ComparisonPredicate final : public Predicate {
public:
    ComparisonPredicate(Expression left, Expression right, ComparisonPredicateModifier modifier, PredicateOperatorType type,
                        ComparisonPredicateOptions options = 0);

    // The common form: key path, comparison, constant.
    static PredicateRef withKeyPath(const QString& keyPath, PredicateOperatorType type, const QVariant& value,
                                    ComparisonPredicateOptions options = 0);

    const Expression& leftExpression() const { return m_left; }
    const Expression& rightExpression() const { return m_right; }
    ComparisonPredicateModifier comparisonPredicateModifier() const { return m_modifier; }
    PredicateOperatorType predicateOperatorType() const { return m_type; }
    ComparisonPredicateOptions options() const { return m_options; }

    Kind kind() const override { return Kind::Comparison; }
    QString predicateFormat() const override;
    bool isEqual(const Predicate& other) const override;

protected:
    bool evaluate(const QVariant& object, KeyPathValues& read) const override;

private:
    bool compareValues(const QVariant& left, const QVariant& right) const;

    Expression m_left;
    Expression m_right;
    ComparisonPredicateModifier m_modifier;
    PredicateOperatorType m_type;
    ComparisonPredicateOptions m_options;
};

class CompoundPredicate final : public Predicate {
public:
    CompoundPredicate(CompoundPredicateType type, QList<PredicateRef> subpredicates);

    static PredicateRef andPredicate(QList<PredicateRef> subpredicates);
    static PredicateRef orPredicate(QList<PredicateRef> subpredicates);
    static PredicateRef notPredicate(PredicateRef subpredicate);

    CompoundPredicateType compoundPredicateType() const { return m_type; }
    const QList<PredicateRef>& subpredicates() const { return m_subpredicates; }

    Kind kind() const override { return Kind::Compound; }
    QString predicateFormat() const override;
    bool isEqual(const Predicate& other) const override;

protected:
    bool evaluate(const QVariant& object, KeyPathValues& read) const override;

private:
    CompoundPredicateType m_type;
    QList<PredicateRef> m_subpredicates; // never holds null
};

// Equality of two possibly absent predicates.
bool predicatesEqual(const PredicateRef& a, const PredicateRef& b);

// The predicate with every key path passed through `rewrite`; the given predicate
// itself (the same reference) when no key path changed.
using KeyPathRewrite = std::function<QString(const QString&)>;
PredicateRef rewritingKeyPaths(const PredicateRef& predicate, const KeyPathRewrite& rewrite);

} // namespace platform

Q_DECLARE_METATYPE(platform::PredicateRef)
Q_DECLARE_METATYPE(platform::Expression)
