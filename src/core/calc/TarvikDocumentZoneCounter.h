#pragma once

#include "platform/archive/Coding.h"

#include <QString>
#include <cmath>
#include <limits>
#include <memory>

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// The amount counted in one zone of a zone set (or, for the gears chart, one gear: front
// tooth count × 1000 + rear tooth count), in the measure of the chart basis: metres or
// seconds. NaN means no value yet.
class TarvikDocumentZoneCounter : public platform::Coding {
public:
    using Ref = std::shared_ptr<TarvikDocumentZoneCounter>;

    // Units 0, positive side.
    explicit TarvikDocumentZoneCounter(qint64 zoneIndex, bool negative = false);
    TarvikDocumentZoneCounter(qint64 zoneIndex, bool negative, double units);

    qint64 zoneIndex() const { return m_zoneIndex; }
    double units() const { return m_units; }
    // The mirrored negative side of a zone set that has one (the gradient).
    bool negative() const { return m_negative; }

    // An amount added to NaN replaces it.
    void addUnits(double units);
    static double unitsAfterAdding(double current, double added)
    {
        return std::isnan(current) ? added : current + added;
    }
    // Back to NaN.
    void reset();
    Ref copy() const;
    // "{ Index: %ld; Units: %.2f; Negative: %@}"
    QString description() const;
    bool operator==(const TarvikDocumentZoneCounter& other) const;

    // Archive class "TarvikDocumentZoneCounter", secure coding.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    // The same, read into a value (a zone counter kept inside its zones counter).
    static TarvikDocumentZoneCounter decodeValue(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentZoneCounter"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    qint64 m_zoneIndex;
    double m_units = 0.0;
    bool m_negative;
};
