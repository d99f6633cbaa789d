#pragma once

#include "src/core/calc/TarvikDocumentZoneCounter.h"

#include <QList>
#include <vector>

// The zone counters of one activity, or of a sum of activities, for one chart basis and
// chart type. Each counter lies under its zone key: the zone index on the positive side,
// the index + 1000 on the mirrored negative side. The counters are kept in place, by key:
// a document's index holds hundreds of thousands of them.
class TarvikDocumentZonesCounter : public platform::Coding {
public:
    using Ref = std::shared_ptr<TarvikDocumentZonesCounter>;
    // What a TarvikDocumentZoneCounter holds, kept without its object in 16 bytes instead of 32
    // (an index keeps hundreds of thousands); it reads as one where a counter is wanted.
    class ZoneCount {
    public:
        ZoneCount(qint64 zoneIndex, bool negative, double units = 0.0)
            : m_units(units), m_zoneIndex(zoneIndex), m_negative(negative)
        {
        }
        // Indexes beyond ±2^62 do not fit; archives holding one are refused.
        static bool holdsZoneIndex(qint64 zoneIndex)
        {
            return zoneIndex >= kLowestIndex && zoneIndex <= -(kLowestIndex + 1);
        }

        qint64 zoneIndex() const { return m_zoneIndex; }
        double units() const { return m_units; }
        bool negative() const { return m_negative; }
        void addUnits(double units) { m_units = TarvikDocumentZoneCounter::unitsAfterAdding(m_units, units); }
        void reset() { m_units = std::numeric_limits<double>::quiet_NaN(); }
        QString description() const { return TarvikDocumentZoneCounter(*this).description(); }
        operator TarvikDocumentZoneCounter() const
        {
            return TarvikDocumentZoneCounter(zoneIndex(), negative(), m_units);
        }
        bool operator==(const ZoneCount& other) const
        {
            return TarvikDocumentZoneCounter(*this) == TarvikDocumentZoneCounter(other);
        }

    private:
        static constexpr qint64 kLowestIndex = -(qint64(1) << 62);
        double m_units;
        qint64 m_zoneIndex : 63;
        quint64 m_negative : 1;
    };
    struct Entry {
        qint64 key;
        ZoneCount counter;
    };

    TarvikDocumentZonesCounter(int chartBasis, int chartType);

    int chartBasis() const { return m_chartBasis; }
    int chartType() const { return m_chartType; }
    // By key, ascending.
    const std::vector<Entry>& counters() const { return m_counters; }

    static qint64 keyForZoneIndex(qint64 zoneIndex, bool negative) { return negative ? zoneIndex + 1000 : zoneIndex; }
    // Null when there is none and it is not to be made; valid until a counter is added.
    ZoneCount* counterForZoneIndex(qint64 zoneIndex, bool negative, bool shouldCreate);
    void addUnits(double units, qint64 zoneIndex, bool negative);
    // NaN for a zone without a counter.
    double unitsInZoneWithIndex(qint64 zoneIndex, bool negative) const;
    // NaN counters are skipped; 0 without counters.
    double sumOfUnits() const;
    // Adds the other's counters zone by zone, whatever its basis and type.
    void addCountersFrom(const TarvikDocumentZonesCounter& other);
    bool isEmpty() const { return m_counters.empty(); }
    void reset() { m_counters.clear(); }
    // Gives back the room left by the counting (an index keeps thousands of these).
    void shrinkToFit() { m_counters.shrink_to_fit(); }
    // With copies of every counter.
    Ref copy() const;
    QString description() const;
    // Same basis, type and counters (by value).
    bool operator==(const TarvikDocumentZonesCounter& other) const;

    // Archive class "TarvikDocumentZonesCounter", secure coding. Counters whose dictionary
    // holds anything but number keys and zone counters are refused with the platform's
    // assertion exception, which readers of stored archives catch.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentZonesCounter"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    int m_chartBasis;
    int m_chartType;
    // Where the key lies or belongs.
    std::vector<Entry>::iterator position(qint64 key);
    std::vector<Entry>::const_iterator position(qint64 key) const;

    std::vector<Entry> m_counters;
};
