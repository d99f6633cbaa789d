/*
 * Builds a segment record from its six values and exposes them through a key table, so they can be
 * read by key name as well as through the getters.
 */
#include "src/core/model/ActivitySegment.h"

TarvikActivitySegment::TarvikActivitySegment(qint32 type, double units, double value, qint64 trackStartIndex,
                                             qint64 trackEndIndex, std::optional<QString> name)
    : m_type(type),
      m_units(units),
      m_value(value),
      m_trackStartIndex(trackStartIndex),
      m_trackEndIndex(trackEndIndex),
      m_name(std::move(name))
{
}

// Built once on first call and then shared. It extends Object's table and registers each field
// read-only with its getter, so keyed access cannot change a segment.
const platform::KeyTable& TarvikActivitySegment::staticKeyTable()
{
    using S = TarvikActivitySegment;
    static const platform::KeyTable table = platform::KeyTableBuilder<S>(&Object::staticKeyTable())
                                                .readOnly(QStringLiteral("type"), &S::type)
                                                .readOnly(QStringLiteral("units"), &S::units)
                                                .readOnly(QStringLiteral("value"), &S::value)
                                                .readOnly(QStringLiteral("trackStartIndex"), &S::trackStartIndex)
                                                .readOnly(QStringLiteral("trackEndIndex"), &S::trackEndIndex)
                                                .readOnly(QStringLiteral("name"), &S::name)
                                                .build();
    return table;
}
