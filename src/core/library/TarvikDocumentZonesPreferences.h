#pragma once

#include "src/core/library/TarvikDocumentZones.h"

// The zone sets of one configuration, one per zoned chart type. The default sets sit at
// fixed positions (0 speed, 1 pace, 2 elevation, 3 heart rate, 4 cadence, 5 power,
// 6 gradient), which the track display settings name by index. Main thread only.
class TarvikDocumentZonesPreferences : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentZonesPreferences>;
    using ZonesList = QList<TarvikDocumentZones::Ref>;

    // The default sets.
    TarvikDocumentZonesPreferences();
    // The given sets themselves.
    explicit TarvikDocumentZonesPreferences(ZonesList zones);

    // New default sets for speed, pace, elevation, heart rate, cadence, power and gradient.
    static ZonesList defaultZones();

    const ZonesList& zones() const { return m_zones; }
    // The first set of the chart type; null when there is none.
    TarvikDocumentZones::Ref zonesForChartType(int type) const;

    // A holder of copies of every set.
    Ref copy() const;

    // Archive class "TarvikDocumentZonesPreferences", plain keyed coding; an archive of the
    // older zones format, which is not read, gives the default sets.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentZonesPreferences"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    ZonesList m_zones;
};
