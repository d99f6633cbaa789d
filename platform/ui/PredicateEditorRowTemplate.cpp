/*
 * Describes one kind of row in a predicate editor: it decides whether an existing predicate fits
 * such a row. It also builds the comparison that a row stands for from the row's operator and
 * value.
 */
#include "platform/ui/PredicateEditorRowTemplate.h"

namespace platform {

PredicateEditorRowTemplate::PredicateEditorRowTemplate(QString keyPath, QString title, QList<PredicateOperatorType> operators,
                                                       PredicateAttributeType attributeType, ComparisonPredicateOptions options)
    : m_keyPath(std::move(keyPath)),
      m_title(std::move(title)),
      m_operators(std::move(operators)),
      m_attributeType(attributeType),
      m_options(options)
{
}

bool PredicateEditorRowTemplate::matchesPredicate(const Predicate& predicate) const
{
    // Compound predicates and other non-comparison predicates never fit a row.
    if (predicate.kind() != Predicate::Kind::Comparison)
        return false;
    // The kind check above is what makes this downcast valid.
    const auto& comparison = static_cast<const ComparisonPredicate&>(predicate);
    // All five tests must pass. For a template on key path "age" with operators {GreaterThan},
    // "age > 30" matches, while "30 < age", "age < 30" or a comparison on another key path does
    // not.
    return comparison.comparisonPredicateModifier() == ComparisonPredicateModifier::Direct &&
           comparison.leftExpression().expressionType() == Expression::Type::KeyPath &&
           comparison.leftExpression().keyPath() == m_keyPath &&
           comparison.rightExpression().expressionType() == Expression::Type::ConstantValue &&
           m_operators.contains(comparison.predicateOperatorType());
}

PredicateRef PredicateEditorRowTemplate::predicateWith(PredicateOperatorType type, const QVariant& value) const
{
    // The template's options go into every predicate it builds, so all rows of one template
    // compare alike.
    return ComparisonPredicate::withKeyPath(m_keyPath, type, value, m_options);
}

QString PredicateEditorRowTemplate::operatorName(PredicateOperatorType type)
{
    switch (type) {
    case PredicateOperatorType::LessThan: return QStringLiteral("is less than");
    case PredicateOperatorType::LessThanOrEqualTo: return QStringLiteral("is less than or equal to");
    case PredicateOperatorType::GreaterThan: return QStringLiteral("is greater than");
    case PredicateOperatorType::GreaterThanOrEqualTo: return QStringLiteral("is greater than or equal to");
    case PredicateOperatorType::EqualTo: return QStringLiteral("is");
    case PredicateOperatorType::NotEqualTo: return QStringLiteral("is not");
    case PredicateOperatorType::Contains: return QStringLiteral("contains");
    case PredicateOperatorType::BeginsWith: return QStringLiteral("begins with");
    case PredicateOperatorType::EndsWith: return QStringLiteral("ends with");
    // Any operator not listed above gets "matches".
    default: return QStringLiteral("matches");
    }
}

} // namespace platform
