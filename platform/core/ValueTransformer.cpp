/*
 * Keeps a process-wide registry, behind one mutex, of transformer factories by class name and of
 * class names by dynamic type, plus value helpers for transformers. registerClass fills the
 * registry, while create, isRegistered and className read it. The helpers treat booleans and other
 * numbers as Number and accept strings wherever a number or text is asked for.
 */
#include "platform/core/ValueTransformer.h"

#include "platform/core/VariantNumbers.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/NumberParsing.h"

#include <QHash>
#include <QMetaType>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// factories maps a class name to its factory; names maps a registered dynamic type back to the
// name it was registered under.
struct Registry {
    std::mutex mutex;
    QHash<QString, ValueTransformer::Factory> factories;
    std::unordered_map<std::type_index, QString> names;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

QVariant ValueTransformer::reverseTransformedValue(const QVariant&) const
{
    // The base class has no reverse transformation and answers with an invalid QVariant.
    return {};
}

void ValueTransformer::registerClass(const QString& className, Factory factory)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Registering a name again replaces its factory; this form leaves the type map as it was.
    r.factories.insert(className, std::move(factory));
}

void ValueTransformer::registerClass(const QString& className, Factory factory, std::type_index type)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories.insert(className, std::move(factory));
    // insert_or_assign lets a later registration give a type a new name, while the old name keeps
    // its factory.
    r.names.insert_or_assign(type, className);
}

QString ValueTransformer::className(const QString& fallback) const
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // typeid of *this yields the most derived type, so a subclass not registered under its own
    // type gets the fallback even when its base is registered.
    const auto found = r.names.find(std::type_index(typeid(*this)));
    return found != r.names.end() ? found->second : fallback;
}

std::unique_ptr<ValueTransformer> ValueTransformer::create(const QString& className)
{
    Factory factory;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        // The factory is copied out and called after the lock is released, so a factory that uses
        // the registry itself cannot deadlock on the non-recursive mutex.
        factory = r.factories.value(className);
    }
    return factory ? factory() : nullptr;
}

bool ValueTransformer::isRegistered(const QString& className)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.contains(className);
}

QStringList ValueTransformer::registeredClassNames()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    QStringList names = r.factories.keys();
    // QHash keys come in no defined order, so they are sorted to give callers a stable list.
    names.sort();
    return names;
}

namespace transformer {

bool isNumber(const QVariant& value)
{
    // Booleans are numbers to transformers, as on the platform.
    return value.typeId() == QMetaType::Bool || isNumberVariant(value);
}

bool isString(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

QString valueClassName(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("nil");
    if (isNumber(value))
        return QStringLiteral("Number");
    if (isString(value))
        return QStringLiteral("String");
    return QString::fromLatin1(value.typeName());
}

bool respondsToDoubleValue(const QVariant& value)
{
    return isNumber(value) || isString(value);
}

double doubleValue(const QVariant& value)
{
    if (isString(value))
        return NumberParsing::doubleValue(value.toString());
    return value.toDouble();
}

bool respondsToStringValue(const QVariant& value)
{
    return isNumber(value) || isString(value);
}

QString stringValue(const QVariant& value)
{
    if (isString(value))
        return value.toString();
    // Floating-point values go through formatDescription; other numbers use QVariant's own text.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return formatDescription(value);
    // true gives "1" and false gives "0", matching their values as numbers.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

void raiseForValue(const QString& format, const QVariant& value)
{
    // The format receives the value's class name as its argument, for example "String" or "nil".
    raiseAssertion(stringWithFormat(format, valueClassName(value)));
}

std::optional<double> numberInput(const QVariant& value)
{
    // An invalid QVariant means no input and gives nullopt. A value that is neither number nor
    // string raises an assertion, and a string is parsed by NumberParsing.
    if (!value.isValid())
        return std::nullopt;
    if (!respondsToDoubleValue(value))
        raiseForValue(QStringLiteral("Value (%@) does not respond to -doubleValue."), value);
    return doubleValue(value);
}

} // namespace transformer
} // namespace platform
