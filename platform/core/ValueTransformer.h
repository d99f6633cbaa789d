#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>

namespace platform {

// What a transformer's forward transformation gives.
enum class TransformedValueClass { Object, String, Number, Color };

// Turns model values into display values (and, where allowed, back). Interface
// bindings name transformers by class, so every concrete class registers a factory.
class ValueTransformer {
public:
    virtual ~ValueTransformer() = default;

    virtual TransformedValueClass transformedValueClass() const { return TransformedValueClass::Object; }
    virtual bool allowsReverseTransformation() const { return false; }
    virtual QVariant transformedValue(const QVariant& value) const { return value; }
    // Only meaningful when allowsReverseTransformation(); the default gives nil.
    virtual QVariant reverseTransformedValue(const QVariant& value) const;

    using Factory = std::function<std::unique_ptr<ValueTransformer>()>;

    static void registerClass(const QString& className, Factory factory);
    // Also remembers the name of T, so that its objects can tell it (className()).
    static void registerClass(const QString& className, Factory factory, std::type_index type);
    template <class T>
    static void registerClass(const QString& className)
    {
        registerClass(className, [] { return std::make_unique<T>(); }, typeid(T));
    }
    // A new instance of the named class, or null when no such class is registered.
    static std::unique_ptr<ValueTransformer> create(const QString& className);
    static bool isRegistered(const QString& className);
    static QStringList registeredClassNames();

    // The name this object's own class is registered under; `fallback` when it is not.
    QString className(const QString& fallback = {}) const;
};

// Helpers for the input rules of number transformers.
namespace transformer {

// The class of a value as exception texts name it.
QString valueClassName(const QVariant& value);

// Numbers, booleans and strings answer doubleValue.
bool respondsToDoubleValue(const QVariant& value);
double doubleValue(const QVariant& value);
// Numbers, booleans and strings answer stringValue.
bool respondsToStringValue(const QVariant& value);
QString stringValue(const QVariant& value);
bool isNumber(const QVariant& value);
bool isString(const QVariant& value);

// Raises the assertion exception with `format` ("Value (%@) …") filled with the value's class.
[[noreturn]] void raiseForValue(const QString& format, const QVariant& value);

// nil stays absent; a value that lacks doubleValue raises "Value (%@) does not respond to -doubleValue.".
std::optional<double> numberInput(const QVariant& value);

} // namespace transformer
} // namespace platform
