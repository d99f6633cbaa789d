/*
 * Keeps a marker's display switches as bits of one 16-bit mask, each bit numbered by its Switch
 * value, and exposes them to key value coding. The constructor turns on duration, distance and
 * altitude. setSwitchValue changes one bit between the will-change and did-change notifications
 * for that switch's key. The key table adds a computed key per switch that reads and writes
 * through switchValue and setSwitchValue.
 */
#include "src/core/model/TrackPointMarker.h"

#include <array>

// Bits 0, 3 and 7 give a starting mask of 1 + 8 + 128 = 137.
TrackPointMarker::TrackPointMarker(qint64 index)
    : m_index(index), m_switches(quint16(1u << ShowDuration | 1u << ShowDistance | 1u << ShowAltitude))
{
}

platform::ComparisonResult TrackPointMarker::compareIndex(const TrackPointMarker& other) const
{
    if (m_index < other.m_index)
        return platform::OrderedAscending;
    return m_index > other.m_index ? platform::OrderedDescending : platform::OrderedSame;
}

const QString& TrackPointMarker::switchKey(Switch which)
{
    // Indexed by Switch, so this order must follow the enum's order.
    static const std::array<QString, kSwitchCount> keys{
        QStringLiteral("showDuration"),   QStringLiteral("showPace"),
        QStringLiteral("showSpeed"),      QStringLiteral("showDistance"),
        QStringLiteral("relativeToPreviousMarker"), QStringLiteral("showCoordinate"),
        QStringLiteral("showTimeOfDay"),  QStringLiteral("showAltitude"),
        QStringLiteral("showGradient"),   QStringLiteral("showHeartrate"),
        QStringLiteral("showCadence"),    QStringLiteral("showPower"),
        QStringLiteral("showCalories"),
    };
    return keys[which];
}

void TrackPointMarker::setSwitchValue(Switch which, bool value)
{
    willChangeValueForKey(switchKey(which));
    // For example, clearing ShowDistance (bit 3) on a mask of 137 gives 129, and setting it again
    // gives 137.
    m_switches = value ? quint16(m_switches | 1u << which) : quint16(m_switches & ~(1u << which));
    didChangeValueForKey(switchKey(which));
}

const platform::KeyTable& TrackPointMarker::staticKeyTable()
{
    // Built once: index and title come first, then one computed key per switch, in enum order.
    static const platform::KeyTable table = [] {
        platform::KeyTableBuilder<TrackPointMarker> builder(&Object::staticKeyTable());
        builder.property(QStringLiteral("index"), &TrackPointMarker::index, &TrackPointMarker::setIndex)
            .property(QStringLiteral("title"), &TrackPointMarker::title, &TrackPointMarker::setTitle);
        for (int which = 0; which < kSwitchCount; ++which) {
            const auto item = Switch(which);
            builder.computed(
                switchKey(item), [item](const TrackPointMarker& marker) { return QVariant(marker.switchValue(item)); },
                [item](TrackPointMarker& marker, const QVariant& value) {
                    // An invalid value goes to setNilValueForKey rather than being read as false.
                    if (!value.isValid())
                        marker.setNilValueForKey(switchKey(item));
                    else
                        marker.setSwitchValue(item, value.toBool());
                });
        }
        return builder.build();
    }();
    return table;
}
