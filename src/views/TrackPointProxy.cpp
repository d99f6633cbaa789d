#include "src/views/TrackPointProxy.h"

#include "src/core/model/Activity.h"
#include "src/core/model/TrackPoint.h"

#include "platform/core/Date.h"
#include "platform/core/VariantNumbers.h"

#include <QHash>

namespace {

const QString kPointCoordinatePrefix = QStringLiteral("coordinate.");

// Every slot's key, in slot order.
const std::array<QString, TrackPointProxy::SlotCount>& proxySlotKeys()
{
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
    return slot == TrackPointProxy::IsForcedStop || slot == TrackPointProxy::IsSplitPoint ||
           slot == TrackPointProxy::IsIgnored;
}

bool isDerivedSlot(TrackPointProxy::Slot slot) { return slot >= TrackPointProxy::DistanceFromStart; }

// The slot value of a variant: absent for nil, the date's seconds for a time stamp.
std::optional<double> encodedSlotValue(TrackPointProxy::Slot slot, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (slot == TrackPointProxy::TimeStamp) {
        if (!value.canConvert<platform::Date>())
            return std::nullopt;
        return value.value<platform::Date>().timeIntervalSinceReferenceDate();
    }
    if (isBooleanSlot(slot))
        return value.toBool() ? 1.0 : 0.0;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

const platform::KeyTable& TrackPointProxy::staticKeyTable()
{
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

const QStringList& TrackPointProxy::observedPointKeyPaths()
{
    static const QStringList keyPaths = [] {
        QStringList result;
        for (const QString& key : pointValueKeys()) {
            const Slot slot = proxySlotsByKey().value(key);
            const bool ofCoordinate = slot >= IsIgnored && slot <= Altitude;
            result << (ofCoordinate ? kPointCoordinatePrefix + key : key);
        }
        // The point observers report "backup" changes under this key as well.
        result << QStringLiteral("backupAvailable");
        return result;
    }();
    return keyPaths;
}

platform::Ref<TrackPointProxy> TrackPointProxy::trackPointProxyWithTrackPoint(const platform::Ref<Activity>& activity,
                                                                              qint64 index, const Derived& derived,
                                                                              const ValueKinds& kinds)
{
    return std::make_shared<TrackPointProxy>(activity, index, derived, kinds);
}

TrackPointProxy::TrackPointProxy(const platform::Ref<Activity>& activity, qint64 index, const Derived& derived,
                                 const ValueKinds& kinds)
    : m_activity(activity), m_index(index)
{
    const TrackPoint& point = activity->track()->at(size_t(index));
    if (point.hasTimeStamp())
        storeSlot(TimeStamp, QVariant::fromValue(*point.timeStamp()));
    storeSlot(IsForcedStop, point.isForcedStop());
    storeSlot(IsSplitPoint, point.isSplitPoint());
    const GeoCoordinate& coordinate = point.coordinate();
    storeSlot(IsIgnored, coordinate.isIgnored());
    if (coordinate.isCoordinateValid()) {
        storeSlot(Latitude, coordinate.latitude());
        storeSlot(Longitude, coordinate.longitude());
    }
    if (kinds.altitude) {
        storeSlot(AltitudeRaw, coordinate.altitudeRaw());
        storeSlot(Altitude, coordinate.altitude());
    }
    const std::pair<bool, std::pair<Slot, TrackPoint::Channel>> channels[] = {
        {kinds.heartrate, {Heartrate, TrackPoint::Channel::Heartrate}},
        {kinds.cadence, {Cadence, TrackPoint::Channel::Cadence}},
        {kinds.power, {Power, TrackPoint::Channel::Power}},
        {kinds.distance, {Distance, TrackPoint::Channel::Distance}},
        {kinds.speed, {Speed, TrackPoint::Channel::Speed}},
        {kinds.temperature, {Temperature, TrackPoint::Channel::Temperature}},
        {kinds.verticalOscillation, {VerticalOscillation, TrackPoint::Channel::VerticalOscillation}},
        {kinds.stanceTime, {StanceTime, TrackPoint::Channel::StanceTime}},
        {kinds.leftRightBalance, {LeftRightBalance, TrackPoint::Channel::LeftRightBalance}},
    };
    for (const auto& [present, slotAndChannel] : channels) {
        if (present)
            storeSlot(slotAndChannel.first, point.value(slotAndChannel.second).toVariant());
    }
    const std::pair<Slot, const std::optional<double>*> derivedSlots[] = {
        {DistanceFromStart, &derived.distanceFromStart},
        {DistanceFromLastPoint, &derived.distanceFromLastPoint},
        {DurationSinceStart, &derived.durationSinceStart},
        {DurationSinceLastPoint, &derived.durationSinceLastPoint},
        {SpeedSinceLastPoint, &derived.speedSinceLastPoint},
    };
    for (const auto& [slot, number] : derivedSlots) {
        if (number->has_value())
            storeSlot(slot, **number);
    }
    m_pointBackupAvailable = point.backupAvailable();
    m_observerToken = activity->trackPointObservers().addObserver(
        index, observedPointKeyPaths(),
        [this](qsizetype, const QString& keyPath, const QVariant& newValue) { pointDidChange(keyPath, newValue); });
}

TrackPointProxy::~TrackPointProxy() { m_activity->trackPointObservers().removeObserver(m_observerToken); }

platform::Color TrackPointProxy::pointTextColor() const
{
    return m_pointBackupAvailable ? platform::Color::calibratedRGB(1.0, 0.0, 0.0) : platform::Color::label();
}

QVariant TrackPointProxy::value(const QString& key) const
{
    const auto found = proxySlotsByKey().constFind(key);
    return found == proxySlotsByKey().cend() ? valueForKey(key) : slotValue(*found);
}

void TrackPointProxy::setValue(const QString& key, const QVariant& value) { setValueForKey(value, key); }

QVariant TrackPointProxy::slotValue(Slot slot) const
{
    const quint32 bit = 1u << unsigned(slot);
    if (!(m_present & bit))
        return {};
    const double number = m_values[size_t(slot)];
    if (slot == TimeStamp)
        return QVariant::fromValue(platform::Date(number));
    if (isBooleanSlot(slot))
        return number != 0.0;
    if (m_integer & bit)
        return qint64(number);
    return number;
}

void TrackPointProxy::storeSlot(Slot slot, const QVariant& value)
{
    const quint32 bit = 1u << unsigned(slot);
    const std::optional<double> number = encodedSlotValue(slot, value);
    m_present = number ? (m_present | bit) : (m_present & ~bit);
    m_integer = number && platform::isIntegerVariant(value) ? (m_integer | bit) : (m_integer & ~bit);
    m_values[size_t(slot)] = number.value_or(0.0);
}

bool TrackPointProxy::slotEquals(Slot slot, const QVariant& value) const
{
    const bool present = m_present & (1u << unsigned(slot));
    const std::optional<double> number = encodedSlotValue(slot, value);
    if (!present || !number)
        return present == number.has_value();
    return m_values[size_t(slot)] == *number;
}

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
    if (available == m_pointBackupAvailable)
        return;
    setAndNotify(m_pointBackupAvailable, available, QStringLiteral("pointBackupAvailable"));
}

void TrackPointProxy::pointDidChange(const QString& keyPath, const QVariant& newValue)
{
    if (keyPath == u"backupAvailable") {
        setPointBackupAvailable(newValue.toBool());
        return;
    }
    const QString key = keyPath.startsWith(kPointCoordinatePrefix) ? keyPath.mid(kPointCoordinatePrefix.size()) : keyPath;
    const auto found = proxySlotsByKey().constFind(key);
    if (found == proxySlotsByKey().cend() || slotEquals(*found, newValue))
        return;
    setSlotValue(*found, key, newValue);
}
