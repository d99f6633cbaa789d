/*
 * Implements plain keyed readers that tolerate bad preference data. Each reader wraps the
 * unarchiver call, so that an invalid-unarchive exception or a value of the wrong class becomes a
 * missing key with one logged line, while any other exception still propagates. Scalar readers
 * check that the key is present first; object readers check the decoded class; array and
 * dictionary readers filter their members one by one. The second group converts dates, string
 * lists and string sets between C++ values and coded values.
 */
#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

using platform::CodedValue;
using platform::KeyedUnarchiver;
namespace ArchiveClass = platform::ArchiveClass;

namespace plaincoding {

namespace {

// One log line per dropped key or member, naming the class that was expected and what was found
// instead, or the exception's reason.
void logSkipped(const QString& key, const QString& expected, const QString& found)
{
    platform::logLine(QStringLiteral("Preferences: key %1 is no %2 (%3) and reads as missing").arg(key, expected, found));
}

// The unarchiver raises for a key whose value is of the wrong form (an object where a
// number belongs, a number where an object belongs) or damaged; here that costs only the
// key. It leaves its own state as it was before the key.
template <class T, class Read>
T decodeGuarded(const QString& key, const QString& expected, T missing, Read read)
{
    try {
        return read();
    } catch (const platform::Exception& exception) {
        // Only the unarchiver's invalid-operation exception is absorbed; any other exception is
        // rethrown unchanged.
        if (exception.name() != platform::InvalidUnarchiveOperationException)
            throw;
        logSkipped(key, expected, exception.reason());
        return missing;
    }
}

template <class T, class Read>
std::optional<T> decodeScalar(KeyedUnarchiver& coder, const QString& key, Read read)
{
    // An absent key gives nothing without calling the reader, so absence is never logged; only a
    // present key of the wrong form is.
    if (!coder.containsValueForKey(key))
        return std::nullopt;
    return decodeGuarded(key, QStringLiteral("number"), std::optional<T>(), [&] { return std::optional<T>(read()); });
}

} // namespace

std::optional<bool> decodeBoolIfPresent(KeyedUnarchiver& coder, const QString& key)
{
    return decodeScalar<bool>(coder, key, [&] { return coder.decodeBool(key); });
}

std::optional<qint64> decodeIntegerIfPresent(KeyedUnarchiver& coder, const QString& key)
{
    return decodeScalar<qint64>(coder, key, [&] { return coder.decodeInteger(key); });
}

std::optional<double> decodeDoubleIfPresent(KeyedUnarchiver& coder, const QString& key)
{
    return decodeScalar<double>(coder, key, [&] { return coder.decodeDouble(key); });
}

bool decodeBool(KeyedUnarchiver& coder, const QString& key, bool missing)
{
    // Traced: a key holding an object logs one line and reads as nothing, so the result is
    // `missing`, false by default.
    return decodeBoolIfPresent(coder, key).value_or(missing);
}

qint64 decodeInteger(KeyedUnarchiver& coder, const QString& key, qint64 missing)
{
    return decodeIntegerIfPresent(coder, key).value_or(missing);
}

double decodeDouble(KeyedUnarchiver& coder, const QString& key, double missing)
{
    return decodeDoubleIfPresent(coder, key).value_or(missing);
}

CodedValue decodeObject(KeyedUnarchiver& coder, const QString& className, const QString& key)
{
    // A raised read comes back as nil; the class test then also drops an object of another class,
    // such as a string where a number object belongs.
    const CodedValue value = decodeGuarded(key, className, CodedValue(), [&] { return coder.decodeObject(key); });
    if (value.isNil() || value.isKindOfClass(className))
        return value;
    logSkipped(key, className, value.className());
    return {};
}

std::optional<QString> decodeString(KeyedUnarchiver& coder, const QString& key)
{
    const CodedValue value = decodeObject(coder, ArchiveClass::String, key);
    return value.isNil() ? std::nullopt : std::optional(value.toString());
}

std::optional<double> decodeNumber(KeyedUnarchiver& coder, const QString& key)
{
    const CodedValue value = decodeObject(coder, ArchiveClass::Number, key);
    // A nil or non-number value gives nothing.
    return value.kind() == CodedValue::Kind::Number ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<QList<CodedValue>> decodeArray(KeyedUnarchiver& coder, const QString& memberClass, const QString& key)
{
    const CodedValue array = decodeObject(coder, ArchiveClass::Array, key);
    if (array.isNil())
        return std::nullopt;
    QList<CodedValue> members;
    // Traced for strings: ["a", 3, "b"] gives ["a", "b"] with one log line for 3.
    for (const CodedValue& member : array.items()) {
        if (member.isKindOfClass(memberClass))
            members.append(member);
        else
            logSkipped(key + QStringLiteral(" (member)"), memberClass, member.className());
    }
    return members;
}

std::optional<CodedDictionary> decodeDictionary(KeyedUnarchiver& coder, const QString& valueClass, const QString& key)
{
    const CodedValue dictionary = decodeObject(coder, ArchiveClass::Dictionary, key);
    if (dictionary.isNil())
        return std::nullopt;
    CodedDictionary entries;
    const QList<CodedValue>& keys = dictionary.items();
    const QList<CodedValue>& values = dictionary.values();
    // Keys and values are paired by position; entries beyond the shorter list are dropped without
    // a log line.
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) {
        // A non-text key drops its entry; an empty valueClass accepts a value of any class.
        if (!keys[i].isKindOfClass(ArchiveClass::String))
            logSkipped(key + QStringLiteral(" (key)"), ArchiveClass::String, keys[i].className());
        else if (!valueClass.isEmpty() && !values[i].isKindOfClass(valueClass))
            logSkipped(key + QLatin1Char('.') + keys[i].toString(), valueClass, values[i].className());
        else
            entries.insert(keys[i].toString(), values[i]);
    }
    return entries;
}

CodedValue codedDictionary(const CodedDictionary& entries)
{
    QList<CodedValue> keys;
    QList<CodedValue> values;
    // Entries come out in the map's sorted key order.
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        keys.append(CodedValue(entry.key()));
        values.append(entry.value());
    }
    return CodedValue::dictionary(std::move(keys), std::move(values), true);
}

} // namespace plaincoding

namespace plaincoding {

CodedValue codedDate(std::optional<platform::Date> date)
{
    return date ? CodedValue(*date) : CodedValue();
}

std::optional<platform::Date> dateOf(const CodedValue& value)
{
    // Any value that is not a date, nil included, gives nothing.
    return value.kind() == CodedValue::Kind::Date ? std::optional(value.toDate()) : std::nullopt;
}

std::optional<platform::Date> decodeDate(KeyedUnarchiver& coder, const QString& key)
{
    return dateOf(decodeObject(coder, ArchiveClass::Date, key));
}

CodedValue codedStrings(const std::optional<QStringList>& strings, bool isMutable)
{
    // Nothing is written as nil, while an empty list is written as an empty array, so the two stay
    // distinct when read back.
    if (!strings)
        return {};
    QList<CodedValue> items;
    for (const QString& text : *strings)
        items.append(CodedValue(text));
    return CodedValue::array(std::move(items), isMutable);
}

std::optional<QStringList> decodeStrings(KeyedUnarchiver& coder, const QString& key)
{
    // Non-text members are dropped and logged by decodeArray before they are converted.
    const std::optional<QList<CodedValue>> members = decodeArray(coder, ArchiveClass::String, key);
    if (!members)
        return std::nullopt;
    QStringList strings;
    for (const CodedValue& member : *members)
        strings.append(member.toString());
    return strings;
}

CodedValue codedStringSet(const std::optional<QSet<QString>>& strings)
{
    if (!strings)
        return {};
    QList<CodedValue> items;
    for (const QString& text : *strings)
        items.append(CodedValue(text));
    // The members follow QSet's iteration order, which is unspecified.
    return CodedValue::set(std::move(items));
}

std::optional<QSet<QString>> stringSetOf(const CodedValue& value)
{
    if (value.kind() != CodedValue::Kind::Set)
        return std::nullopt;
    QSet<QString> strings;
    // Unlike decodeArray, non-text members are dropped here without a log line.
    for (const CodedValue& member : value.items())
        if (member.kind() == CodedValue::Kind::String)
            strings.insert(member.toString());
    return strings;
}

std::optional<QSet<QString>> decodeStringSet(KeyedUnarchiver& coder, const QString& key)
{
    // A value of another class is logged by decodeObject and reads as nothing.
    return stringSetOf(decodeObject(coder, ArchiveClass::Set, key));
}

} // namespace plaincoding
