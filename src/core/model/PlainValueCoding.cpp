/*
 * Converts QVariant plain values into archive CodedValues and back. codedPlainValue dispatches on
 * the variant's type and recurses into maps, hashes and lists. It drops any entry that codes to
 * nil and logs it with the caller's key. plainValueFromCoded walks a decoded tree the same way,
 * leaving out nils and unknown kinds. plainValueArchiveClasses lists the classes a reader must
 * permit to decode such a tree.
 */
#include "src/core/model/PlainValueCoding.h"

#include "platform/core/Date.h"
#include "platform/core/Log.h"
#include "platform/core/VariantNumbers.h"

#include <QDateTime>
#include <limits>

using platform::CodedValue;

namespace {

void logLeftOut(const QString& what, const QString& key)
{
    platform::logLine(QStringLiteral("A value of %1 under \"%2\" cannot be archived and was left out").arg(what, key));
}

// Only an unsigned value above qint64's maximum keeps its unsigned form. For example, 2^63 would
// turn negative through toLongLong, so it is coded as quint64. Every other integer goes through
// qint64.
CodedValue codedInteger(const QVariant& value)
{
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const quint64 number = value.toULongLong();
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return CodedValue(number);
    }
    return CodedValue(value.toLongLong());
}

template <class Entries>
CodedValue codedDictionary(const Entries& entries, const QString& key)
{
    QList<CodedValue> keys;
    QList<CodedValue> values;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Nested values are logged under the outer key, not under their own entry key.
        CodedValue coded = codedPlainValue(it.value(), key);
        // Entries with no archive form are skipped before either list grows, so keys and values
        // stay paired index for index.
        if (coded.isNil())
            continue;
        keys.append(CodedValue(it.key()));
        values.append(std::move(coded));
    }
    return CodedValue::dictionary(std::move(keys), std::move(values));
}

} // namespace

CodedValue codedPlainValue(const QVariant& value, const QString& key)
{
    // Numeric kinds are sorted out before the type switch, with integers kept apart from reals so
    // that an integer is not coded as a double.
    if (platform::isIntegerVariant(value))
        return codedInteger(value);
    if (platform::isFloatingVariant(value))
        return CodedValue(value.toDouble());
    switch (value.typeId()) {
    case QMetaType::Bool:
        return CodedValue(value.toBool());
    case QMetaType::QString:
        return CodedValue(value.toString());
    case QMetaType::QByteArray:
        return CodedValue(value.toByteArray());
    case QMetaType::QDateTime:
        // An invalid QDateTime breaks out to the log-and-nil path instead of coding a date.
        if (!value.toDateTime().isValid())
            break;
        return CodedValue(platform::Date::fromDateTime(value.toDateTime()));
    case QMetaType::QVariantMap:
        return codedDictionary(value.toMap(), key);
    case QMetaType::QVariantHash:
        return codedDictionary(value.toHash(), key);
    case QMetaType::QVariantList:
    // A QStringList is read through toList, so it is coded as an array of strings.
    case QMetaType::QStringList: {
        QList<CodedValue> items;
        for (const QVariant& item : value.toList()) {
            CodedValue coded = codedPlainValue(item, key);
            if (!coded.isNil())
                items.append(std::move(coded));
        }
        return CodedValue::array(std::move(items));
    }
    default:
        // platform::Date has a meta type id known only at run time, so it cannot be a case label
        // and is tested here.
        if (value.typeId() == qMetaTypeId<platform::Date>())
            return CodedValue(value.value<platform::Date>());
        break;
    }
    // Reached by every kind without an archive form. An invalid QVariant is logged as "no kind".
    logLeftOut(value.isValid() ? QString::fromLatin1(value.typeName()) : QStringLiteral("no kind"), key);
    return {};
}

const QStringList& plainValueArchiveClasses()
{
    // The null object is read so that older archives holding it stay readable.
    static const QStringList classes = {
        platform::ArchiveClass::Dictionary, platform::ArchiveClass::Array, platform::ArchiveClass::String,
        platform::ArchiveClass::Number,     platform::ArchiveClass::Date,  platform::ArchiveClass::Data,
        platform::ArchiveClass::Null,
    };
    return classes;
}

QVariant plainValueFromCoded(const CodedValue& value, const QString& key)
{
    switch (value.kind()) {
    case CodedValue::Kind::Number:
    case CodedValue::Kind::String:
    case CodedValue::Kind::Data:
    case CodedValue::Kind::Date:
        return value.scalar();
    case CodedValue::Kind::Array: {
        QVariantList list;
        for (const CodedValue& item : value.items()) {
            QVariant plain = plainValueFromCoded(item, key);
            if (plain.isValid())
                list.append(std::move(plain));
        }
        return list;
    }
    case CodedValue::Kind::Dictionary: {
        QVariantMap map;
        // A dictionary holds keys in items() and the matching values in values() at the same
        // index.
        for (qsizetype i = 0; i < value.items().size(); ++i) {
            const CodedValue& entryKey = value.items()[i];
            if (entryKey.kind() != CodedValue::Kind::String) {
                platform::logLine(QStringLiteral("An entry under \"%1\" without a text key was skipped").arg(key));
                continue;
            }
            QVariant plain = plainValueFromCoded(value.values()[i], key);
            // Nil and unreadable values come back as invalid QVariants and are left out of the
            // map, as they are in arrays.
            if (plain.isValid())
                map.insert(entryKey.toString(), std::move(plain));
        }
        return map;
    }
    // Nil gives an invalid QVariant without a log line.
    case CodedValue::Kind::Nil:
        return {};
    default:
        platform::logLine(QStringLiteral("An unreadable value (%1) under \"%2\" was skipped").arg(value.className(), key));
        return {};
    }
}
