#pragma once

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"
#include "platform/graphics/Color.h"

namespace platform {
class KeyedUnarchiver;
} // namespace platform

class TarvikDocumentZones;

// One band of a zone set: its name, colour and upper bound in the set's stored unit
// (values equal to the bound belong to the zone). Whether it is in use and whether it
// is the top zone follow from the set's top zone index; the top zone takes every value
// above the bound of the zone below it. Main thread only.
class TarvikDocumentZone : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentZone>;

    // Index -1 until the set numbers its zones.
    TarvikDocumentZone(const QString& name, double maxValue, const platform::Color& color, TarvikDocumentZones* owner);
    static Ref zoneWithName(const QString& name, double maxValue, const platform::Color& color,
                            TarvikDocumentZones* owner);
    TarvikDocumentZone() = default;

    // The same name, colour, bound, owner and index.
    Ref copy() const;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { setAndNotify(m_name, name, QStringLiteral("name")); }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { setAndNotify(m_maxValue, value, QStringLiteral("maxValue")); }
    const platform::Color& color() const { return m_color; }
    void setColor(const platform::Color& color) { setAndNotify(m_color, color, QStringLiteral("color")); }
    // The set that holds the zone; not kept alive by it.
    TarvikDocumentZones* owner() const { return m_owner; }
    void setOwner(TarvikDocumentZones* owner) { m_owner = owner; }
    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }

    bool visible() const;
    bool topZone() const;
    QString valueUnit() const;
    // "OPERATOR:>" for the top zone, "OPERATOR:<=" for the others, translated.
    QString operatorName() const;
    // The owner's text of the bound; null without owner.
    QString valueDescription() const;
    QString valueBoundsDescriptionWithOptions(int options) const;
    QString descriptionOfValue(double value, int options) const;

    // Archive class "TarvikDocumentZone", plain keyed coding; owner and index are the set's.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentZone"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    QString m_name;
    double m_maxValue = 0.0;
    platform::Color m_color;
    TarvikDocumentZones* m_owner = nullptr;
    qint64 m_index = -1;
};
