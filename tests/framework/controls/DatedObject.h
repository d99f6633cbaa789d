/*
 * A test model object that holds one Date and exposes it as the key "date", so code that reads
 * objects by key can get and set it.
 */
#pragma once

#include "platform/core/Date.h"
#include "platform/core/Object.h"

namespace tarvik::test {

// Anything with a date, as the timeline's objects drawer reads it.
class Dated : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    explicit Dated(platform::Date date) : m_date(date) {}
    platform::Date date() const { return m_date; }
    void setDate(platform::Date date) { m_date = date; }

private:
    platform::Date m_date;
};

// The table is built once, in a function-local static. It chains to Object's table, so inherited
// keys still resolve alongside "date".
inline const platform::KeyTable& Dated::staticKeyTable()
{
    static const platform::KeyTable table = platform::KeyTableBuilder<Dated>(&Object::staticKeyTable())
                                                .property(QStringLiteral("date"), &Dated::date, &Dated::setDate)
                                                .build();
    return table;
}

} // namespace tarvik::test
