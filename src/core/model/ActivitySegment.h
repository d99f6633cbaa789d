/*
 * Declares the segment record. Instances come from the constructor or from
 * activitySegmentWithOfType, which wraps one in a shared Ref, and are read through the getters or
 * by key through the key table. Archiving goes through the Coding interface: encodeWithCoder
 * writes a segment, decode rebuilds one, and codingClassName names its class in the archive.
 */
#pragma once

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"

#include <QString>
#include <optional>

// One best effort found in an activity's track: the kind, the searched stretch,
// the best value and where it lies. Immutable once made.
class TarvikActivitySegment : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    TarvikActivitySegment(qint32 type, double units, double value, qint64 trackStartIndex, qint64 trackEndIndex,
                          std::optional<QString> name);
    // Factory that returns shared ownership, the same form decode returns.
    static platform::Ref<TarvikActivitySegment> activitySegmentWithOfType(qint32 type, double units, double value,
                                                                          qint64 trackStartIndex,
                                                                          qint64 trackEndIndex,
                                                                          std::optional<QString> name)
    {
        return std::make_shared<TarvikActivitySegment>(type, units, value, trackStartIndex, trackEndIndex,
                                                       std::move(name));
    }

    // Archive class "TarvikActivitySegment"; register before reading archives that hold records.
    static void registerCoding();
    static platform::Ref<TarvikActivitySegment> decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikActivitySegment"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

    qint32 type() const { return m_type; }
    double units() const { return m_units; }
    double value() const { return m_value; }
    qint64 trackStartIndex() const { return m_trackStartIndex; }
    qint64 trackEndIndex() const { return m_trackEndIndex; }
    const std::optional<QString>& name() const { return m_name; }

private:
    qint32 m_type;
    double m_units;
    double m_value;
    qint64 m_trackStartIndex;
    qint64 m_trackEndIndex;
    // May be absent; nullopt is kept distinct from an empty name.
    std::optional<QString> m_name;
};
