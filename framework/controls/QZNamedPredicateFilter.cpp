/*
 * Builds named filters in three ways: a name with no predicate, a name whose predicate holds where
 * the key path's value equals true, and a name whose predicate compares the key path's value with
 * a date by a given operator.
 */
#include "framework/controls/QZNamedPredicateFilter.h"

using platform::ComparisonPredicate;
using platform::ComparisonPredicateModifier;
using platform::Expression;
using platform::PredicateOperatorType;

QZNamedPredicateFilter::Ref QZNamedPredicateFilter::namedPredicateFilterWithName(const QString& name)
{
    // A null predicate means the filter sets no condition.
    return std::make_shared<QZNamedPredicateFilter>(name, nullptr);
}

QZNamedPredicateFilter::Ref QZNamedPredicateFilter::namedPredicateFilterWithName(const QString& name, const QString& key)
{
    // A direct comparison of the key path's value against the constant true.
    auto predicate = std::make_shared<ComparisonPredicate>(Expression::keyPath(key), Expression::constantValue(true),
                                                           ComparisonPredicateModifier::Direct, PredicateOperatorType::EqualTo);
    return std::make_shared<QZNamedPredicateFilter>(name, std::move(predicate));
}

QZNamedPredicateFilter::Ref QZNamedPredicateFilter::namedPredicateFilterWithName(const QString& name, const QString& key,
                                                                                 const platform::Date& date,
                                                                                 PredicateOperatorType operatorType)
{
    // The date is wrapped in a QVariant as the constant side, and the operator type passed in is
    // used as it is.
    auto predicate = std::make_shared<ComparisonPredicate>(Expression::keyPath(key), Expression::constantValue(QVariant::fromValue(date)),
                                                           ComparisonPredicateModifier::Direct, operatorType);
    return std::make_shared<QZNamedPredicateFilter>(name, std::move(predicate));
}

QZNamedPredicateFilter::Ref QZNamedPredicateFilter::namedPredicateFilterWithName(const QString&, const QString&,
                                                                                 const platform::Date&, PredicateOperatorType,
                                                                                 const platform::Date&, PredicateOperatorType)
{
    return nullptr;
}
