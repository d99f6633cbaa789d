/*
 * Presents one track point as a key-value row object for the track editor table. Each slot is
 * packed into bit masks (present, boolean flag, integer) plus a numbers array, and is read or
 * written by key through a key table built once. The constructor copies the time stamp, the point
 * slots the activity has and the derived figures. followPoint and pointDidChange later refresh
 * from the point, and they rewrite only slots whose value differs. Every rewrite goes through
 * setSlotValue, which notifies observers and the delegate. Derived slots have no setter.
 */
#include "src/views/TrackPointProxy.h"

#include "src/core/model/Activity.h"
#include "src/core/model/TrackPoint.h"

#include "platform/core/Date.h"
#include "platform/core/VariantNumbers.h"

#include <QHash>

namespace {

// Point changes for coordinate values arrive as "coordinate.latitude" and the like; pointDidChange
// strips this prefix to reach the slot key.
const QString kPointCoordinatePrefix = QStringLiteral("coordinate.");

// Every slot's key, in slot order.
const std::array<QString, TrackPointProxy::SlotCount>& proxySlotKeys()
{
    // Entry i is the key of Slot(i), so this order must match the Slot enum; reads, writes and the
    // key table all index it by slot number.
    static const std::array<QString, TrackPointProxy::SlotCount> keys = {
        QStringLiteral("timeStamp"),           QStringLiteral("isForcedStop"),
        QStringLiteral("isSplitPoint"),        QStringLiteral("isIgnored"),
        QStringLiteral("latitude"),            QStringLiteral("longitude"),
        QStringLiteral("altitudeRaw"),         QStringLiteral("altitude"),
        QStringLiteral("heartrate"),           QStringLiteral("cadence"),
        QStringLiteral("power"),               QStringLiteral("distance"),
        QStringLiteral("speed"),               QStringLiteral("temperature"),
        QStringLiteral("verticalOscillation"), QStringLiteral("stanceTime"),
        QStringLiteral("leftRightBalance"),    QStringLiteral("distanceFromStart"),
        QStringLiteral("distanceFromLastPoint"), QStringLiteral("durationSinceStart"),
        QStringLiteral("durationSinceLastPoint"), QStringLiteral("speedSinceLastPoint"),
    };
    return keys;
}

const QHash<QString, TrackPointProxy::Slot>& proxySlotsByKey()
{
    // The reverse of proxySlotKeys, built once, so a key finds its slot without a scan.
    static const QHash<QString, TrackPointProxy::Slot> slots = [] {
        QHash<QString, TrackPointProxy::Slot> result;
        for (int slot = 0; slot < TrackPointProxy::SlotCount; ++slot)
            result.insert(proxySlotKeys()[size_t(slot)], TrackPointProxy::Slot(slot));
        return result;
    }();
    return slots;
}

bool isBooleanSlot(TrackPointProxy::Slot slot)
{
    // These three are kept as bits in m_flags, not in the numbers array.
    return slot == TrackPointProxy::IsForcedStop || slot == TrackPointProxy::IsSplitPoint ||
           slot == TrackPointProxy::IsIgnored;
}

// Relies on DistanceFromStart being the first derived slot in enum order; every slot from it
// onward is read-only.
bool isDerivedSlot(TrackPointProxy::Slot slot) { return slot >= TrackPointProxy::DistanceFromStart; }

// The slot value of a variant: absent for nil, the date's seconds for a time stamp.
std::optional<double> encodedSlotValue(TrackPointProxy::Slot slot, const QVariant& value)
{
    // Both an invalid and a null variant mean the slot is absent.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (slot == TrackPointProxy::TimeStamp) {
        if (!value.canConvert<platform::Date>())
            return std::nullopt;
        return value.value<platform::Date>().timeIntervalSinceReferenceDate();
    }
    if (isBooleanSlot(slot))
        return value.toBool() ? 1.0 : 0.0;
    // A failed conversion also means absent: a string "abc" gives nullopt, while the string "12.5"
    // gives 12.5.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// The point's value for a slot of the point: nil where the point has none (coordinates
// without a fix).
QVariant pointSlotValue(const TrackPoint& point, TrackPointProxy::Slot slot)
{
    const GeoCoordinate& coordinate = point.coordinate();
    // The default covers the time stamp, which the constructor reads separately, and the derived
    // slots, which come from Derived rather than from the point.
    switch (slot) {
    case TrackPointProxy::IsForcedStop: return point.isForcedStop();
    case TrackPointProxy::IsSplitPoint: return point.isSplitPoint();
    case TrackPointProxy::IsIgnored: return coordinate.isIgnored();
    case TrackPointProxy::Latitude: return coordinate.isCoordinateValid() ? QVariant(coordinate.latitude()) : QVariant();
    case TrackPointProxy::Longitude: return coordinate.isCoordinateValid() ? QVariant(coordinate.longitude()) : QVariant();
    case TrackPointProxy::AltitudeRaw: return coordinate.altitudeRaw();
    case TrackPointProxy::Altitude: return coordinate.altitude();
    case TrackPointProxy::Heartrate: return point.value(TrackPoint::Channel::Heartrate).toVariant();
    case TrackPointProxy::Cadence: return point.value(TrackPoint::Channel::Cadence).toVariant();
    case TrackPointProxy::Power: return point.value(TrackPoint::Channel::Power).toVariant();
    case TrackPointProxy::Distance: return point.value(TrackPoint::Channel::Distance).toVariant();
    case TrackPointProxy::Speed: return point.value(TrackPoint::Channel::Speed).toVariant();
    case TrackPointProxy::Temperature: return point.value(TrackPoint::Channel::Temperature).toVariant();
    case TrackPointProxy::VerticalOscillation: return point.value(TrackPoint::Channel::VerticalOscillation).toVariant();
    case TrackPointProxy::StanceTime: return point.value(TrackPoint::Channel::StanceTime).toVariant();
    case TrackPointProxy::LeftRightBalance: return point.value(TrackPoint::Channel::LeftRightBalance).toVariant();
    default: return {};
    }
}

// Whether the rows show a slot of the point: altitude and the channels only when the
// activity has that kind of value.
bool slotOfPointApplies(TrackPointProxy::Slot slot, const TrackPointProxy::ValueKinds& kinds)
{
    // Flags and latitude and longitude fall to the default and always apply.
    switch (slot) {
    case TrackPointProxy::AltitudeRaw:
    case TrackPointProxy::Altitude: return kinds.altitude;
    case TrackPointProxy::Heartrate: return kinds.heartrate;
    case TrackPointProxy::Cadence: return kinds.cadence;
    case TrackPointProxy::Power: return kinds.power;
    case TrackPointProxy::Distance: return kinds.distance;
    case TrackPointProxy::Speed: return kinds.speed;
    case TrackPointProxy::Temperature: return kinds.temperature;
    case TrackPointProxy::VerticalOscillation: return kinds.verticalOscillation;
    case TrackPointProxy::StanceTime: return kinds.stanceTime;
    case TrackPointProxy::LeftRightBalance: return kinds.leftRightBalance;
    default: return true;
    }
}

} // namespace

const platform::KeyTable& TrackPointProxy::staticKeyTable()
{
    // Point slots get a getter and a setter; derived slots get only a getter, so a write to one
    // goes no further than the key table. The dependsOn line makes observers of pointTextColor
    // hear of a change whenever pointBackupAvailable changes.
    static const platform::KeyTable table = [] {
        platform::KeyTableBuilder<TrackPointProxy> builder(&platform::Object::staticKeyTable());
        for (int index = 0; index < SlotCount; ++index) {
            const auto slot = Slot(index);
            const QString& key = proxySlotKeys()[size_t(index)];
            if (isDerivedSlot(slot))
                builder.computed(key, [slot](const TrackPointProxy& proxy) { return proxy.slotValue(slot); });
            else
                builder.computed(
                    key, [slot](const TrackPointProxy& proxy) { return proxy.slotValue(slot); },
                    [slot, key](TrackPointProxy& proxy, const QVariant& value) { proxy.setSlotValue(slot, key, value); });
        }
        return builder.readOnly(QStringLiteral("index"), &TrackPointProxy::index)
            .readOnly(QStringLiteral("displayIndex"), &TrackPointProxy::displayIndex)
            .readOnly(QStringLiteral("pointBackupAvailable"), &TrackPointProxy::pointBackupAvailable)
            .computed(QStringLiteral("pointTextColor"),
                      [](const TrackPointProxy& proxy) { return QVariant(proxy.pointTextColor().toQColor()); })
            .dependsOn(QStringLiteral("pointTextColor"), {QStringLiteral("pointBackupAvailable")})
            .computed(QStringLiteral("subPoints"), [](const TrackPointProxy&) { return QVariant(); })
            .readOnly(QStringLiteral("numberOfSubPoints"), &TrackPointProxy::numberOfSubPoints)
            .readOnly(QStringLiteral("isLeaf"), &TrackPointProxy::isLeaf)
            .build();
    }();
    return table;
}

const QStringList& TrackPointProxy::pointValueKeys()
{
    // Exactly the slots from IsForcedStop through LeftRightBalance, the values held on the point
    // itself; no time stamp and no derived figures.
    static const QStringList keys = {
        QStringLiteral("isIgnored"),   QStringLiteral("latitude"),         QStringLiteral("longitude"),
        QStringLiteral("altitudeRaw"), QStringLiteral("altitude"),         QStringLiteral("heartrate"),
        QStringLiteral("cadence"),     QStringLiteral("power"),            QStringLiteral("distance"),
        QStringLiteral("speed"),       QStringLiteral("temperature"),      QStringLiteral("verticalOscillation"),
        QStringLiteral("stanceTime"),  QStringLiteral("leftRightBalance"), QStringLiteral("isForcedStop"),
        QStringLiteral("isSplitPoint"),
    };
    return keys;
}

platform::Ref<TrackPointProxy> TrackPointProxy::trackPointProxyWithTrackPoint(const platform::Ref<Activity>& activity,
                                                                              qint64 index, const Derived& derived,
                                                                              const ValueKinds& kinds)
{
    return std::make_shared<TrackPointProxy>(activity, index, derived, kinds);
}

// The index is narrowed to qint32 and must lie inside the activity's track. Slots the activity has
// no kind of value for are never stored and so read as nil.
TrackPointProxy::TrackPointProxy(const platform::Ref<Activity>& activity, qint64 index, const Derived& derived,
                                 const ValueKinds& kinds)
    : m_index(qint32(index))
{
    const TrackPoint& point = activity->track()->at(size_t(index));
    if (point.hasTimeStamp())
        storeSlot(TimeStamp, QVariant::fromValue(*point.timeStamp()));
    // Assumes the point slots are contiguous in the enum from IsForcedStop to LeftRightBalance.
    for (int slot = IsForcedStop; slot <= LeftRightBalance; ++slot)
        if (slotOfPointApplies(Slot(slot), kinds))
            storeSlot(Slot(slot), pointSlotValue(point, Slot(slot)));
    const std::pair<Slot, const std::optional<double>*> derivedSlots[] = {
        {DistanceFromStart, &derived.distanceFromStart},
        {DistanceFromLastPoint, &derived.distanceFromLastPoint},
        {DurationSinceStart, &derived.durationSinceStart},
        {DurationSinceLastPoint, &derived.durationSinceLastPoint},
        {SpeedSinceLastPoint, &derived.speedSinceLastPoint},
    };
    // A derived figure without a value leaves its slot absent.
    for (const auto& [slot, number] : derivedSlots) {
        if (number->has_value())
            storeSlot(slot, **number);
    }
    // Assigned directly: no change notification is sent during construction.
    m_pointBackupAvailable = point.backupAvailable();
}

void TrackPointProxy::followPoint(const TrackPoint& point, const ValueKinds& kinds)
{
    for (int index = IsForcedStop; index <= LeftRightBalance; ++index) {
        const auto slot = Slot(index);
        // A slot already shown is checked even when kinds no longer lists it, so a value that has
        // gone away is cleared.
        const bool shown = m_present & (1u << unsigned(slot));
        if (!shown && !slotOfPointApplies(slot, kinds))
            continue;
        const QVariant value = pointSlotValue(point, slot);
        // Only differing values are written, so an unchanged point sends no notifications.
        if (!slotEquals(slot, value))
            setSlotValue(slot, proxySlotKeys()[size_t(slot)], value);
    }
    setPointBackupAvailable(point.backupAvailable());
}

platform::Color TrackPointProxy::pointTextColor() const
{
    // Edited points, those with a backup, are pure red; others use the label colour.
    return m_pointBackupAvailable ? platform::Color::calibratedRGB(1.0, 0.0, 0.0) : platform::Color::label();
}

QVariant TrackPointProxy::value(const QString& key) const
{
    // Slot keys come straight from storage; any other key, such as "index", goes through the key
    // table.
    const auto found = proxySlotsByKey().constFind(key);
    return found == proxySlotsByKey().cend() ? valueForKey(key) : slotValue(*found);
}

// Going through setValueForKey runs the key table's setter, so derived slots stay unwritable here
// too.
void TrackPointProxy::setValue(const QString& key, const QVariant& value) { setValueForKey(value, key); }

QVariant TrackPointProxy::slotValue(Slot slot) const
{
    // Absent gives nil. A present slot comes back as a bool, a Date, a qint64 or a double.
    // Example: a heart rate stored from the integer 142 keeps its integer bit and reads back as
    // qint64 142, not 142.0.
    const quint32 bit = 1u << unsigned(slot);
    if (!(m_present & bit))
        return {};
    if (isBooleanSlot(slot))
        return bool(m_flags & (1u << unsigned(slot)));
    const double number = m_values[numberIndex(slot)];
    if (slot == TimeStamp)
        return QVariant::fromValue(platform::Date(number));
    if (m_integer & bit)
        return qint64(number);
    return number;
}

void TrackPointProxy::storeSlot(Slot slot, const QVariant& value)
{
    // A nil or unconvertible value clears the present bit. A boolean only touches m_flags; any
    // other slot stores its number, or 0 when absent, and records whether it arrived as an
    // integer.
    const quint32 bit = 1u << unsigned(slot);
    const std::optional<double> number = encodedSlotValue(slot, value);
    m_present = number ? (m_present | bit) : (m_present & ~bit);
    if (isBooleanSlot(slot)) {
        m_flags = number && *number != 0.0 ? quint8(m_flags | bit) : quint8(m_flags & ~bit);
        return;
    }
    m_integer = number && platform::isIntegerVariant(value) ? (m_integer | bit) : (m_integer & ~bit);
    m_values[numberIndex(slot)] = number.value_or(0.0);
}

bool TrackPointProxy::slotEquals(Slot slot, const QVariant& value) const
{
    const bool present = m_present & (1u << unsigned(slot));
    const std::optional<double> number = encodedSlotValue(slot, value);
    // Two absent values are equal and absent versus present is not. Numbers compare exactly after
    // encoding, so 5 and 5.0 match, and time stamps compare by seconds.
    if (!present || !number)
        return present == number.has_value();
    if (isBooleanSlot(slot))
        return bool(m_flags & (1u << unsigned(slot))) == (*number != 0.0);
    return m_values[numberIndex(slot)] == *number;
}

// The store is wrapped in will/did change so observers of key see the new value; the delegate
// hears afterwards with the same key.
void TrackPointProxy::setSlotValue(Slot slot, const QString& key, const QVariant& value)
{
    willChangeValueForKey(key);
    storeSlot(slot, value);
    didChangeValueForKey(key);
    if (m_delegate)
        m_delegate->trackPointProxyDidChangeValueForPath(*this, key);
}

void TrackPointProxy::setPointBackupAvailable(bool available)
{
    // An unchanged value sends no notification, so pointTextColor observers are not disturbed.
    if (available == m_pointBackupAvailable)
        return;
    setAndNotify(m_pointBackupAvailable, available, QStringLiteral("pointBackupAvailable"));
}

void TrackPointProxy::pointDidChange(const QString& keyPath, const QVariant& newValue)
{
    // The point's backup flag maps to pointBackupAvailable, not to a slot.
    if (keyPath == u"backupAvailable") {
        setPointBackupAvailable(newValue.toBool());
        return;
    }
    // Example: "coordinate.altitude" becomes "altitude"; keys without the prefix are used as they
    // are.
    const QString key = keyPath.startsWith(kPointCoordinatePrefix) ? keyPath.mid(kPointCoordinatePrefix.size()) : keyPath;
    const auto found = proxySlotsByKey().constFind(key);
    // Unknown keys and values equal to what is stored are ignored.
    if (found == proxySlotsByKey().cend() || slotEquals(*found, newValue))
        return;
    setSlotValue(*found, key, newValue);
}
