/*
 * Test model fixtures: Person is a platform::Object whose five fields can be reached through typed
 * accessors and, by key, through the table built in staticKeyTable. Generic code such as namesOf
 * reads them with valueForKey. Every setter hands setAndNotify its field, the new value and the
 * same key string that the table registers for it. The children field nests further Person
 * objects.
 */
#pragma once

#include "platform/core/Object.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tarvik::test {

// A model object with a text, an optional number, a group and children.
class Person : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    Person(QString name, QString group, int age, std::optional<double> weight = std::nullopt)
        : m_name(std::move(name)), m_group(std::move(group)), m_age(age), m_weight(weight)
    {
    }
    // Shared-pointer factory, so a fixture can pass just a name; the group stays empty, age
    // defaults to 0 and weight to no value.
    static std::shared_ptr<Person> make(QString name, QString group = {}, int age = 0, std::optional<double> weight = std::nullopt)
    {
        return std::make_shared<Person>(std::move(name), std::move(group), age, weight);
    }

    QString name() const { return m_name; }
    void setName(const QString& name) { setAndNotify(m_name, name, QStringLiteral("name")); }
    QString group() const { return m_group; }
    void setGroup(const QString& group) { setAndNotify(m_group, group, QStringLiteral("group")); }
    int age() const { return m_age; }
    void setAge(int age) { setAndNotify(m_age, age, QStringLiteral("age")); }
    std::optional<double> weight() const { return m_weight; }
    void setWeight(std::optional<double> weight) { setAndNotify(m_weight, weight, QStringLiteral("weight")); }
    QList<std::shared_ptr<Person>> children() const { return m_children; }
    void setChildren(const QList<std::shared_ptr<Person>>& children) { setAndNotify(m_children, children, QStringLiteral("children")); }

private:
    QString m_name;
    QString m_group;
    int m_age;
    std::optional<double> m_weight;
    QList<std::shared_ptr<Person>> m_children;
};

// Built once, on the first call, on top of Object's table as the base, with one getter and setter
// pair per key. The key strings here are the same ones the setters pass to setAndNotify.
inline const platform::KeyTable& Person::staticKeyTable()
{
    static const platform::KeyTable table = platform::KeyTableBuilder<Person>(&Object::staticKeyTable())
                                                .property("name", &Person::name, &Person::setName)
                                                .property("group", &Person::group, &Person::setGroup)
                                                .property("age", &Person::age, &Person::setAge)
                                                .property("weight", &Person::weight, &Person::setWeight)
                                                .property("children", &Person::children, &Person::setChildren)
                                                .build();
    return table;
}

// Names of the Person objects in a list of model objects.
template <class List>
QStringList namesOf(const List& objects)
{
    QStringList names;
    for (const auto& object : objects)
        names.append(object ? object->valueForKey(QStringLiteral("name")).toString() : QStringLiteral("-"));
    return names;
}

} // namespace tarvik::test
