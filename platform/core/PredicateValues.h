#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace platform {

// Options of string comparisons, with the platform's stored values.
enum ComparisonPredicateOption : unsigned {
    CaseInsensitivePredicateOption = 0x01,
    DiacriticInsensitivePredicateOption = 0x02,
    NormalizedPredicateOption = 0x04, // strings are already folded: compare them as they are
};
using ComparisonPredicateOptions = unsigned;

// How predicates and sort descriptors compare boxed values. Numbers (booleans
// included, as the platform boxes them) compare numerically, strings as text,
// dates by time; nothing else is ordered. None of these functions throws.
namespace predicate_values {

bool isNil(const QVariant& value);
bool isNumber(const QVariant& value);
bool isString(const QVariant& value);
bool isDate(const QVariant& value);
bool isList(const QVariant& value);

// The text with case and/or diacritics folded as the options ask.
QString folded(const QString& text, ComparisonPredicateOptions options);

// Whether `container` holds `item`, both folded as the options ask.
bool containsText(const QString& container, const QString& item, ComparisonPredicateOptions options);

// -1, 0 or 1; nothing when the two values are not of one ordered kind (or either is nil).
std::optional<int> compare(const QVariant& left, const QVariant& right, ComparisonPredicateOptions options = 0);

// Equality: nil equals only nil; numbers, strings and dates as above; lists item by
// item; model objects by identity; values of different kinds are not equal.
bool isEqual(const QVariant& left, const QVariant& right, ComparisonPredicateOptions options = 0);

} // namespace predicate_values
} // namespace platform
