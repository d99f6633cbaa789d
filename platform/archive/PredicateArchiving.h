#pragma once

#include "platform/archive/CodedValue.h"
#include "platform/core/Predicate.h"

namespace platform {

class KeyedArchiver;
class KeyedUnarchiver;

// Predicates in keyed archives, in the platform's classes and keys, so that filters
// stored in existing documents read back. Reading accepts only comparison, compound
// and constant (TRUE/FALSE) predicates over key paths, the evaluated object and
// constants; function, variable, block, subquery and custom-selector forms are refused
// as damaged data (InvalidUnarchiveOperationException), because a stored document
// must never make the application call code of its choosing.
namespace PredicateArchiveClass {
inline const QString Predicate = QStringLiteral("NSPredicate");
inline const QString ComparisonPredicate = QStringLiteral("NSComparisonPredicate");
inline const QString CompoundPredicate = QStringLiteral("NSCompoundPredicate");
inline const QString TruePredicate = QStringLiteral("NSTruePredicate");
inline const QString FalsePredicate = QStringLiteral("NSFalsePredicate");
inline const QString Expression = QStringLiteral("NSExpression");
} // namespace PredicateArchiveClass

// Registers the predicate classes with the archive class registry; the functions
// below do it themselves, and repeated calls do nothing.
void registerPredicateCoding();

// A predicate as a value for KeyedArchiver::encodeObject; nil for none.
CodedValue codedPredicate(const PredicateRef& predicate);
// The predicate an unarchiver produced; null for nil or another kind of value.
PredicateRef predicateFromCoded(const CodedValue& value);

void encodePredicate(KeyedArchiver& coder, const PredicateRef& predicate, const QString& key);
// Null when the key is absent or holds nil; raises InvalidUnarchiveOperationException
// for anything that is not a predicate of the accepted form.
PredicateRef decodePredicate(KeyedUnarchiver& coder, const QString& key);

} // namespace platform
