/*
 * Reads single typed objects from a keyed archive and turns optional model values into archive
 * values and back. decodeModelObject asks the unarchiver for one of the listed classes and asserts
 * on the result. The typed readers pass one-class lists that are built once and kept, then turn a
 * value of any other kind into nullopt. The codedOptional overloads are the write side: nullopt
 * becomes a default (nil) CodedValue.
 */
#include "src/core/model/ModelDecoding.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedUnarchiver.h"

platform::CodedValue decodeModelObject(platform::KeyedUnarchiver& coder, const QStringList& classList,
                                       const QString& key)
{
    platform::CodedValue value = coder.decodeObjectOfClasses(classList, key);
    // Only the first class of the list is named to the assertion, which fits the one-class lists
    // that the readers pass.
    QZAssertDecodedObject(value, classList.constFirst(), key);
    return value;
}

const QStringList& numberClassList()
{
    // Initialised once on first use and shared by every later call, so a per-key read builds no
    // list.
    static const QStringList list{platform::ArchiveClass::Number};
    return list;
}

const QStringList& stringClassList()
{
    static const QStringList list{platform::ArchiveClass::String};
    return list;
}

const QStringList& dateClassList()
{
    static const QStringList list{platform::ArchiveClass::Date};
    return list;
}

std::optional<QString> decodeOptionalString(platform::KeyedUnarchiver& coder, const QString& key)
{
    const platform::CodedValue value = decodeModelObject(coder, stringClassList(), key);
    // An empty text counts as absent, like nil, so a stored "" reads back as nullopt. A value of
    // any other kind also gives nullopt.
    if (value.kind() != platform::CodedValue::Kind::String || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<double> decodeOptionalNumber(platform::KeyedUnarchiver& coder, const QString& key)
{
    const platform::CodedValue value = decodeModelObject(coder, numberClassList(), key);
    if (value.kind() != platform::CodedValue::Kind::Number)
        return std::nullopt;
    return value.toDouble();
}

std::optional<platform::Date> decodeOptionalDate(platform::KeyedUnarchiver& coder, const QString& key)
{
    const platform::CodedValue value = decodeModelObject(coder, dateClassList(), key);
    if (value.kind() != platform::CodedValue::Kind::Date)
        return std::nullopt;
    return value.toDate();
}

platform::CodedValue codedOptional(const std::optional<QString>& text)
{
    return text ? platform::CodedValue(*text) : platform::CodedValue();
}

platform::CodedValue codedOptional(const std::optional<double>& number)
{
    return number ? platform::CodedValue(*number) : platform::CodedValue();
}

platform::CodedValue codedOptional(const std::optional<platform::Date>& date)
{
    return date ? platform::CodedValue(*date) : platform::CodedValue();
}
