#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Color.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

class Activity;
class TrackPoint;
class TrackPointProxy;

// Told when a value of a row changes, whoever set it (the table, the point fixer, or the
// row following its point). Cheaper than key-value observation of every row.
class TrackPointProxyDelegate {
public:
    virtual ~TrackPointProxyDelegate() = default;
    virtual void trackPointProxyDidChangeValueForPath(TrackPointProxy& proxy, const QString& key) = 0;
};

// One row of the track editor: a snapshot of one track point's values that bindings show
// and edit, plus values derived from its neighbours. The editor hands it its point again
// when the activity reports the point changed (followPoint); setting a value changes only
// the row (the editor writes it back). Values are packed into one slot array and the row
// keeps no reference to its activity, so that a long track stays small.
class TrackPointProxy : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    // Which kinds of values the activity's track holds.
    struct ValueKinds {
        bool altitude = false;
        bool heartrate = false;
        bool cadence = false;
        bool power = false;
        bool distance = false;
        bool speed = false;
        bool temperature = false;
        bool verticalOscillation = false;
        bool stanceTime = false;
        bool leftRightBalance = false;
    };
    // Values from the point's neighbours; absent where they do not apply.
    struct Derived {
        std::optional<double> distanceFromStart;
        std::optional<double> distanceFromLastPoint;
        std::optional<double> durationSinceStart;
        std::optional<double> durationSinceLastPoint;
        std::optional<double> speedSinceLastPoint;
    };

    // The point at `index` of the activity's loaded track, which must exist.
    static platform::Ref<TrackPointProxy> trackPointProxyWithTrackPoint(const platform::Ref<Activity>& activity,
                                                                        qint64 index, const Derived& derived,
                                                                        const ValueKinds& kinds);
    TrackPointProxy(const platform::Ref<Activity>& activity, qint64 index, const Derived& derived,
                    const ValueKinds& kinds);

    // The editable keys that reach the point, in the order the editor observes them.
    static const QStringList& pointValueKeys();

    qint64 index() const { return m_index; }
    qint64 displayIndex() const { return m_index + 1; }
    bool pointBackupAvailable() const { return m_pointBackupAvailable; }
    platform::Color pointTextColor() const;
    bool isLeaf() const { return true; }
    qint64 numberOfSubPoints() const { return 0; }

    // A value key ("latitude", "timeStamp", "distanceFromStart", …); invalid when absent.
    QVariant value(const QString& key) const;
    // Sets a value key of the row only, and tells the delegate.
    void setValue(const QString& key, const QVariant& value);

    TrackPointProxyDelegate* delegate() const { return m_delegate; }
    void setDelegate(TrackPointProxyDelegate* delegate) { m_delegate = delegate; }

    // A change of the point's value at `keyPath` ("coordinate." keys included).
    void pointDidChange(const QString& keyPath, const QVariant& newValue);
    // Takes the point's current values: those that differ change as pointDidChange would.
    // A value kind the rows were made without stays empty unless the row already shows one.
    void followPoint(const TrackPoint& point, const ValueKinds& kinds);

    enum Slot : quint8 {
        TimeStamp,
        IsForcedStop,
        IsSplitPoint,
        IsIgnored,
        Latitude,
        Longitude,
        AltitudeRaw,
        Altitude,
        Heartrate,
        Cadence,
        Power,
        Distance,
        Speed,
        Temperature,
        VerticalOscillation,
        StanceTime,
        LeftRightBalance,
        DistanceFromStart,
        DistanceFromLastPoint,
        DurationSinceStart,
        DurationSinceLastPoint,
        SpeedSinceLastPoint,
        SlotCount,
    };

private:
    QVariant slotValue(Slot slot) const;
    void storeSlot(Slot slot, const QVariant& value);
    bool slotEquals(Slot slot, const QVariant& value) const;
    void setSlotValue(Slot slot, const QString& key, const QVariant& value);
    void setPointBackupAvailable(bool available);

    // Flags live in bits; every other slot in one double, the time stamp first.
    static constexpr int kNumberSlots = SlotCount - 3;
    static constexpr size_t numberIndex(Slot slot) { return slot == TimeStamp ? 0 : size_t(slot) - 3; }

    // Small fields first and the index in 32 bits: a 100,000-row track keeps one row per point.
    TrackPointProxyDelegate* m_delegate = nullptr;
    qint32 m_index;
    quint32 m_present = 0;
    quint32 m_integer = 0;
    quint8 m_flags = 0;
    bool m_pointBackupAvailable = false;
    std::array<double, kNumberSlots> m_values{};
};
