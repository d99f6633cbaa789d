/*
 * Sorts boxed QVariant values into nil, number, string, date and list kinds, and orders or equates
 * them for predicates and sorting. compare picks its rule by kind: integral pairs compare as
 * 64-bit integers, other numbers as doubles, strings directly or through folded copies, and dates
 * by seconds since the reference date. isEqual builds on compare and adds rules for nil, lists and
 * ObjectRef values. sensitivityWithoutFolding lets string comparisons skip folded copies when Qt's
 * own comparison gives the same answer.
 */
#include "platform/core/PredicateValues.h"

#include "platform/core/VariantNumbers.h"

#include "platform/core/Date.h"
#include "platform/core/KeyValueCoding.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>

namespace platform::predicate_values {

namespace {

bool isIntegral(const QVariant& value)
{
    // Booleans count as integers, so true compares equal to 1.
    return value.metaType().id() == QMetaType::Bool || isIntegerVariant(value);
}

bool isUnsignedAboveSignedRange(const QVariant& value)
{
    const int type = value.metaType().id();
    // toLongLong would wrap such a value negative (2^63 would read as -2^63), so these values take
    // the double path instead.
    return (type == QMetaType::ULongLong || type == QMetaType::ULong) && value.toULongLong() > quint64(INT64_MAX);
}

double secondsOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Date>())
        return value.value<Date>().timeIntervalSinceReferenceDate();
    return Date::fromDateTime(value.toDateTime()).timeIntervalSinceReferenceDate();
}

template <class T>
int sign(T left, T right)
{
    return left < right ? -1 : (right < left ? 1 : 0);
}

std::optional<int> compareNumbers(const QVariant& left, const QVariant& right)
{
    // Integers are compared exactly: 9007199254740993 and 9007199254740992 differ here but are
    // equal as doubles.
    if (isIntegral(left) && isIntegral(right) && !isUnsignedAboveSignedRange(left) && !isUnsignedAboveSignedRange(right))
        return sign(left.toLongLong(), right.toLongLong());
    const double a = left.toDouble();
    const double b = right.toDouble();
    if (std::isnan(a) || std::isnan(b))
        return std::nullopt; // NaN is not ordered: no match either way
    return sign(a, b);
}

bool isAscii(QStringView text)
{
    // Checks UTF-16 units, so any surrogate also counts as non-ASCII.
    for (const QChar character : text)
        if (character.unicode() >= 0x80)
            return false;
    return true;
}

// Folding plain ASCII only lowers its capitals (it has no decompositions and no marks), which
// Qt's case-insensitive comparison ignores as well: such texts need no folded copies, and
// filtering compares thousands of them.
std::optional<Qt::CaseSensitivity> sensitivityWithoutFolding(const QString& a, const QString& b,
                                                             ComparisonPredicateOptions options)
{
    // Already folded strings compare exactly, whatever their characters.
    if (options & NormalizedPredicateOption)
        return Qt::CaseSensitive;
    // Nothing tells the caller to fold first; for ASCII, diacritic-insensitivity alone changes
    // nothing, so it stays case-sensitive.
    if (!isAscii(a) || !isAscii(b))
        return std::nullopt;
    return (options & CaseInsensitivePredicateOption) ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

} // namespace

bool isNil(const QVariant& value)
{
    // Nil covers an invalid variant, a null pointer, an invalid QDateTime and an ObjectRef that
    // tests false.
    if (!value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return true;
    if (value.metaType() == QMetaType::fromType<QDateTime>() && !value.toDateTime().isValid())
        return true; // an unparsed date is no date: it must not order as the epoch
    // Read in place: every comparison of a filter asks this of its object.
    return value.metaType() == QMetaType::fromType<ObjectRef>() && !*static_cast<const ObjectRef*>(value.constData());
}

bool isNumber(const QVariant& value)
{
    return isIntegral(value) || isFloatingVariant(value);
}

bool isString(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

bool isDate(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<Date>() || value.metaType() == QMetaType::fromType<QDateTime>();
}

bool isList(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QVariantList>() || value.metaType() == QMetaType::fromType<QStringList>();
}

QString folded(const QString& text, ComparisonPredicateOptions options)
{
    // With this flag the other flags are ignored: the text is returned as given.
    if (options & NormalizedPredicateOption)
        return text;
    QString result = text;
    if (options & DiacriticInsensitivePredicateOption) {
        // NFKD splits "é" into "e" plus a nonspacing combining accent, which the loop drops,
        // leaving "e".
        const QString decomposed = text.normalized(QString::NormalizationForm_KD);
        result.clear();
        result.reserve(decomposed.size());
        for (const QChar c : decomposed)
            if (c.category() != QChar::Mark_NonSpacing)
                result.append(c);
    }
    if (options & CaseInsensitivePredicateOption)
        result = result.toCaseFolded();
    return result;
}

bool containsText(const QString& container, const QString& item, ComparisonPredicateOptions options)
{
    if (const std::optional<Qt::CaseSensitivity> sensitivity = sensitivityWithoutFolding(container, item, options))
        return container.contains(item, *sensitivity);
    return folded(container, options).contains(folded(item, options));
}

std::optional<int> compare(const QVariant& left, const QVariant& right, ComparisonPredicateOptions options)
{
    if (isNumber(left) && isNumber(right))
        return compareNumbers(left, right);
    if (isString(left) && isString(right)) {
        // Read in place: comparing is the hot path of filtering and sorting.
        const QString& a = *static_cast<const QString*>(left.constData());
        const QString& b = *static_cast<const QString*>(right.constData());
        std::optional<Qt::CaseSensitivity> sensitivity = Qt::CaseSensitive;
        // With no options the comparison is exact, and the ASCII scan is skipped.
        if (options)
            sensitivity = sensitivityWithoutFolding(a, b, options);
        const int result = sensitivity ? a.compare(b, *sensitivity) : folded(a, options).compare(folded(b, options));
        // QString::compare may return any negative or positive value, so it is narrowed to -1, 0
        // or 1.
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    // A Date and a QDateTime compare with each other, both read as seconds.
    if (isDate(left) && isDate(right) && !isNil(left) && !isNil(right)) {
        const double a = secondsOf(left);
        const double b = secondsOf(right);
        if (std::isnan(a) || std::isnan(b))
            return std::nullopt;
        return sign(a, b);
    }
    return std::nullopt;
}

bool isEqual(const QVariant& left, const QVariant& right, ComparisonPredicateOptions options)
{
    const bool leftNil = isNil(left);
    const bool rightNil = isNil(right);
    if (leftNil || rightNil)
        return leftNil && rightNil;
    if (isList(left) && isList(right)) {
        // A QStringList is converted too, so it equals a QVariantList of the same strings; items
        // are compared recursively with the same options.
        const QVariantList a = left.toList();
        const QVariantList b = right.toList();
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!isEqual(a.at(i), b.at(i), options))
                return false;
        return true;
    }
    // If either side is an ObjectRef, the two sides are compared by what kvc::toObject returns,
    // not by value.
    if (left.metaType() == QMetaType::fromType<ObjectRef>() || right.metaType() == QMetaType::fromType<ObjectRef>())
        return kvc::toObject(left) == kvc::toObject(right);
    // Here 1 equals 1.0, and "a" equals "A" under CaseInsensitivePredicateOption.
    if (const std::optional<int> order = compare(left, right, options))
        return *order == 0;
    // Numbers are excluded because compare gives no order for them only when one is NaN, and NaN
    // must never equal anything, itself included.
    if (left.metaType() == right.metaType() && !isNumber(left))
        return left == right; // data, maps and other plain values of one type
    return false;
}

} // namespace platform::predicate_values
