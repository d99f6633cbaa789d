#pragma once

#include "platform/core/Ref.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace platform {

class Object;
using ObjectRef = std::shared_ptr<Object>;

// A reference that does not own the object: for bindings to objects that outlive whatever
// binds to them (the shared preferences, a controller that owns the bound window).
inline ObjectRef unownedObjectRef(Object& object)
{
    return ObjectRef(std::shared_ptr<Object>(), &object);
}

// Boxing of property values in QVariant for key-value coding. An absent optional,
// a null reference and an invalid QVariant all mean nil.
namespace kvc {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<std::shared_ptr<T>> : std::bool_constant<std::is_base_of_v<Object, T>> {};
template <class T> struct IsRefList : std::false_type {};
template <class T> struct IsRefList<QList<std::shared_ptr<T>>> : std::bool_constant<std::is_base_of_v<Object, T>> {};
template <class T> struct IsRefList<std::vector<std::shared_ptr<T>>> : std::bool_constant<std::is_base_of_v<Object, T>> {};

template <class T>
QVariant toVariant(const T& value)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        return value;
    } else if constexpr (IsOptional<T>::value) {
        return value ? toVariant(*value) : QVariant();
    } else if constexpr (IsRef<T>::value) {
        return value ? QVariant::fromValue(ObjectRef(value)) : QVariant();
    } else if constexpr (IsRefList<T>::value) {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(value.size()));
        for (const auto& item : value)
            list.append(QVariant::fromValue(ObjectRef(item)));
        return list;
    } else if constexpr (std::is_enum_v<T>) {
        return QVariant::fromValue(static_cast<qint64>(value));
    } else {
        return QVariant::fromValue(value);
    }
}

ObjectRef toObject(const QVariant& value);

template <class T>
T fromVariant(const QVariant& value)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        return value;
    } else if constexpr (IsOptional<T>::value) {
        if (!value.isValid())
            return std::nullopt;
        return fromVariant<typename T::value_type>(value);
    } else if constexpr (IsRef<T>::value) {
        return std::dynamic_pointer_cast<typename T::element_type>(toObject(value));
    } else if constexpr (IsRefList<T>::value) {
        T list;
        for (const QVariant& item : value.toList())
            if (auto object = std::dynamic_pointer_cast<typename T::value_type::element_type>(toObject(item)))
                list.push_back(object);
        return list;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(value.toLongLong());
    } else {
        return value.value<T>();
    }
}

// Scalars cannot hold nil: setting nil on them goes to Object::setNilValueForKey.
template <class T>
constexpr bool isScalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

} // namespace kvc

// How one key reads and writes its property.
struct KeyAccessor {
    std::function<QVariant(const Object&)> get;
    std::function<void(Object&, const QVariant&)> set; // empty for read-only keys
};

// The keys of one class, chained to its superclass's table.
class KeyTable {
public:
    explicit KeyTable(const KeyTable* parent = nullptr) : m_parent(parent) {}

    const KeyAccessor* find(const QString& key) const;
    QStringList keys() const;
    // Key paths whose changes also change `key` (dependent keys), including inherited ones.
    QStringList keyPathsAffecting(const QString& key) const;

    void add(const QString& key, KeyAccessor accessor) { m_accessors.insert(key, std::move(accessor)); }
    void addDependency(const QString& key, const QStringList& keyPaths) { m_dependencies[key] += keyPaths; }

private:
    const KeyTable* m_parent;
    QHash<QString, KeyAccessor> m_accessors;
    QHash<QString, QStringList> m_dependencies;
};

// Builds the key table of class T from its getters and setters:
//   KeyTableBuilder<Lap>(&Object::staticKeyTable()).property("distance", &Lap::distance, &Lap::setDistance).build();
template <class T>
class KeyTableBuilder {
public:
    explicit KeyTableBuilder(const KeyTable* parent) : m_table(parent) {}

    template <class R, class A>
    KeyTableBuilder& property(const QString& key, R (T::*getter)() const, void (T::*setter)(A))
    {
        using Value = std::remove_cvref_t<A>;
        m_table.add(key, {[getter](const Object& object) { return kvc::toVariant(std::invoke(getter, static_cast<const T&>(object))); },
                          [setter, key](Object& object, const QVariant& value) {
                              auto& self = static_cast<T&>(object);
                              if constexpr (kvc::isScalar<Value>) {
                                  if (!value.isValid()) {
                                      self.setNilValueForKey(key);
                                      return;
                                  }
                              }
                              std::invoke(setter, self, kvc::fromVariant<Value>(value));
                          }});
        return *this;
    }

    template <class R>
    KeyTableBuilder& readOnly(const QString& key, R (T::*getter)() const)
    {
        m_table.add(key, {[getter](const Object& object) { return kvc::toVariant(std::invoke(getter, static_cast<const T&>(object))); }, {}});
        return *this;
    }

    // A key computed by a function instead of a getter.
    KeyTableBuilder& computed(const QString& key, std::function<QVariant(const T&)> get,
                              std::function<void(T&, const QVariant&)> set = {})
    {
        KeyAccessor accessor;
        accessor.get = [get](const Object& object) { return get(static_cast<const T&>(object)); };
        if (set)
            accessor.set = [set](Object& object, const QVariant& value) { set(static_cast<T&>(object), value); };
        m_table.add(key, std::move(accessor));
        return *this;
    }

    KeyTableBuilder& dependsOn(const QString& key, const QStringList& keyPaths)
    {
        m_table.addDependency(key, keyPaths);
        return *this;
    }

    KeyTable build() { return std::move(m_table); }

private:
    KeyTable m_table;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::ObjectRef)

// Declares the key table of a class derived from platform::Object; define staticKeyTable() in the .cpp.
#define PLATFORM_KEY_TABLE                                                              \
public:                                                                                 \
    static const ::platform::KeyTable& staticKeyTable();                                \
    const ::platform::KeyTable& keyTable() const override { return staticKeyTable(); } \
                                                                                        \
private:
