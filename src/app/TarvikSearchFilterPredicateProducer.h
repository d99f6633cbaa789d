#pragma once

#include "platform/core/DateFormatter.h"
#include "platform/core/Predicate.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Keys of a search field record: the compared activity key path, the field's localised
// name, the operator texts it offers and the unit text of its value (numbers only).
inline const QString kTarvikSearchFilterPredicateActivityPropertyKey =
    QStringLiteral("kTarvikSearchFilterPredicateActivityPropertyKey");
inline const QString kTarvikSearchFilterPredicateDescriptionKey = QStringLiteral("kTarvikSearchFilterPredicateDescriptionKey");
inline const QString kTarvikSearchFilterPredicateOperatorsKey = QStringLiteral("kTarvikSearchFilterPredicateOperatorsKey");
inline const QString kTarvikSearchFilterUnitNameKey = QStringLiteral("kTarvikSearchFilterUnitNameKey");
// Keys of an operator record: its text and its comparison (a PredicateOperatorType code).
inline const QString kTarvikSearchFilterOperatorStringKey = QStringLiteral("kTarvikSearchFilterOperatorStringKey");
inline const QString kTarvikSearchFilterOperatorPredicateTypeKey = QStringLiteral("kTarvikSearchFilterOperatorPredicateTypeKey");

// Turns the main window's search text into a filter predicate over activities: terms cut at
// the first "," or ";" of the text, AND-ed; a term "key operator value" compares one field
// (the value read in the user's units), any other term is a word searched in the text fields.
// No text gives no predicate, and nothing here throws: comparisons whose value is missing or
// of another kind are left to the predicate evaluator, which finds them false.
class TarvikSearchFilterPredicateProducer {
public:
    // Short key → field record.
    using SearchQueryFields = QMap<QString, QVariantMap>;

    // A place in a term; `location` is NotFound when there is none.
    struct TextRange {
        static constexpr qsizetype NotFound = -1;
        qsizetype location = NotFound;
        qsizetype length = 0;
        bool found() const { return location != NotFound; }
    };

    TarvikSearchFilterPredicateProducer();

    // The entry point: null for an empty text or one without terms.
    platform::PredicateRef predicateForSearchFilter(const QString& text) const;

    // The field table of the first use (its names and units stay as they were then); only
    // its key paths are used here.
    static const SearchQueryFields& availableSearchQueryFields();
    // A table made now, with the current units and texts (for the query builder).
    static SearchQueryFields availableSearchQueryFieldsUsingCurrentUnits();
    // The operator records in the order they are searched for.
    static const QList<QVariantMap>& searchFilterOperators();

    // The steps, each usable on its own.
    static std::optional<QString> separatorUsedInFilter(const QString& text);
    static std::optional<QStringList> makeSearchFilterStringComponents(const QString& text);
    QList<platform::PredicateRef> makePredicatesFromSearchComponents(const QStringList& components) const;
    platform::PredicateRef makeSearchFilterPredicateFromComponent(const QString& component) const;
    static bool splitSearchFilterComponent(const QString& component, QString& expressionKey, QString& expressionValue,
                                           platform::PredicateOperatorType& type);
    static TextRange rangeOfOperatorInFilterComponent(const QString& component, const QList<QVariantMap>& operators,
                                                      platform::PredicateOperatorType& type);
    static QString activityKeyFromSearchFilterKey(const QString& key);
    QVariant filterExpressionValueFromString(const QString& text, const QString& key,
                                             platform::PredicateOperatorType& type) const;
    static platform::PredicateRef comparisonPredicateWithKey(const QString& keyPath, const QVariant& value,
                                                             platform::PredicateOperatorType type);

    const platform::DateFormatter& dateFormatter() const { return m_dateFormatter; }

private:
    platform::PredicateRef wordSearchPredicate(const QString& word) const;

    platform::DateFormatter m_dateFormatter;
};
