#pragma once

#include "platform/archive/CodedValue.h"
#include "platform/core/Date.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QString>
#include <optional>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// A dictionary with text keys as the document's settings keep opaque values in it
// (saved chart layouts, custom settings of a named configuration).
using CodedDictionary = QMap<QString, platform::CodedValue>;

// The document's preference objects are archived with plain (not secure) keyed coding.
// Their readers read every key with the class it must hold: a value of another class
// counts as a missing key, with one log line naming the key, and a collection keeps its
// members of the right class and drops the others (logged). A damaged or hostile
// "preferences" part thus loses single settings, never the document.
namespace plaincoding {

// The stored flag or number; nothing when the key is absent or holds no number.
std::optional<bool> decodeBoolIfPresent(platform::KeyedUnarchiver& coder, const QString& key);
std::optional<qint64> decodeIntegerIfPresent(platform::KeyedUnarchiver& coder, const QString& key);
std::optional<double> decodeDoubleIfPresent(platform::KeyedUnarchiver& coder, const QString& key);
// The same with `missing` for nothing.
bool decodeBool(platform::KeyedUnarchiver& coder, const QString& key, bool missing = false);
qint64 decodeInteger(platform::KeyedUnarchiver& coder, const QString& key, qint64 missing = 0);
double decodeDouble(platform::KeyedUnarchiver& coder, const QString& key, double missing = 0.0);

// The object under the key when it is of `className` (or a subclass); nil otherwise.
platform::CodedValue decodeObject(platform::KeyedUnarchiver& coder, const QString& className, const QString& key);
template <class T>
std::shared_ptr<T> decodeObjectAs(platform::KeyedUnarchiver& coder, const QString& className, const QString& key)
{
    return decodeObject(coder, className, key).objectAs<T>();
}
std::optional<QString> decodeString(platform::KeyedUnarchiver& coder, const QString& key);
// A number object (NSNumber) as a double.
std::optional<double> decodeNumber(platform::KeyedUnarchiver& coder, const QString& key);

// The members of class `memberClass` of the array under the key; nothing when the key
// is absent or holds no array.
std::optional<QList<platform::CodedValue>> decodeArray(platform::KeyedUnarchiver& coder, const QString& memberClass,
                                                       const QString& key);
template <class T>
std::optional<QList<std::shared_ptr<T>>> decodeArrayOf(platform::KeyedUnarchiver& coder, const QString& memberClass,
                                                       const QString& key)
{
    const std::optional<QList<platform::CodedValue>> members = decodeArray(coder, memberClass, key);
    if (!members)
        return std::nullopt;
    QList<std::shared_ptr<T>> objects;
    for (const platform::CodedValue& member : *members)
        if (auto object = member.objectAs<T>())
            objects.append(std::move(object));
    return objects;
}

// The entries with text keys and values of class `valueClass` (any class when empty) of
// the dictionary under the key; nothing when the key is absent or holds no dictionary.
std::optional<CodedDictionary> decodeDictionary(platform::KeyedUnarchiver& coder, const QString& valueClass,
                                                const QString& key);

// A mutable dictionary of the entries, for writing.
platform::CodedValue codedDictionary(const CodedDictionary& entries);

} // namespace plaincoding

// Values that the preference objects hold in plain C++ form.
namespace plaincoding {

platform::CodedValue codedDate(std::optional<platform::Date> date);
std::optional<platform::Date> dateOf(const platform::CodedValue& value);
std::optional<platform::Date> decodeDate(platform::KeyedUnarchiver& coder, const QString& key);

platform::CodedValue codedStrings(const std::optional<QStringList>& strings, bool isMutable = false);
std::optional<QStringList> decodeStrings(platform::KeyedUnarchiver& coder, const QString& key);

platform::CodedValue codedStringSet(const std::optional<QSet<QString>>& strings);
// The strings of a set (other members dropped); none for another kind of value.
std::optional<QSet<QString>> stringSetOf(const platform::CodedValue& value);
std::optional<QSet<QString>> decodeStringSet(platform::KeyedUnarchiver& coder, const QString& key);

} // namespace plaincoding

// Opaque stored values (column setups, layouts, authorisations) travel through key-value coding as they are.
Q_DECLARE_METATYPE(platform::CodedValue)
Q_DECLARE_METATYPE(CodedDictionary)
