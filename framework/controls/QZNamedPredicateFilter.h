#pragma once

#include "platform/core/Date.h"
#include "platform/core/Predicate.h"

#include <memory>

// A display name paired with a filter predicate (none: no condition).
class QZNamedPredicateFilter {
public:
    using Ref = std::shared_ptr<QZNamedPredicateFilter>;

    QZNamedPredicateFilter(QString name, platform::PredicateRef predicate)
        : m_name(std::move(name)), m_predicate(std::move(predicate)) {}

    static Ref namedPredicateFilterWithName(const QString& name);
    // Holds where the value at the key path equals yes.
    static Ref namedPredicateFilterWithName(const QString& name, const QString& boolConditionForKey);
    // Compares the value at the key path with the date by the operator (less than … not equal).
    static Ref namedPredicateFilterWithName(const QString& name, const QString& dateConditionForKey,
                                            const platform::Date& date, platform::PredicateOperatorType operatorType);
    // A date range builds no filter.
    static Ref namedPredicateFilterWithName(const QString& name, const QString& dateConditionForKey,
                                            const platform::Date& fromDate, platform::PredicateOperatorType fromOperator,
                                            const platform::Date& toDate, platform::PredicateOperatorType toOperator);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const platform::PredicateRef& predicate() const { return m_predicate; }
    void setPredicate(platform::PredicateRef predicate) { m_predicate = std::move(predicate); }

private:
    QString m_name;
    platform::PredicateRef m_predicate;
};
