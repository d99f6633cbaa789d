// Key paths of one track point, as the track editor and its observers name them.
#include "src/core/model/TrackPoint.h"

#include "platform/core/Exception.h"

#include <QHash>

namespace {

// Built once, on the first call, and shared by reading and writing. keyPathOfChannel inverts this
// same map, so a key added here is found in both directions.
const QHash<QString, TrackPoint::Channel>& channelKeys()
{
    using Channel = TrackPoint::Channel;
    static const QHash<QString, Channel> keys{
        {QStringLiteral("distance"), Channel::Distance},
        {QStringLiteral("speed"), Channel::Speed},
        {QStringLiteral("temperature"), Channel::Temperature},
        {QStringLiteral("heartrate"), Channel::Heartrate},
        {QStringLiteral("cadence"), Channel::Cadence},
        {QStringLiteral("power"), Channel::Power},
        {QStringLiteral("verticalOscillation"), Channel::VerticalOscillation},
        {QStringLiteral("stanceTime"), Channel::StanceTime},
        {QStringLiteral("leftRightBalance"), Channel::LeftRightBalance},
    };
    return keys;
}

// A key path such as "coordinate.latitude" is passed on to the coordinate as "latitude". The bare
// "coordinate" does not match this prefix and is handled as a whole value.
const QString kCoordinatePrefix = QStringLiteral("coordinate.");

// Marked noreturn so the key path functions may end on this call without returning a value.
[[noreturn]] void raiseUndefinedKey(const QString& keyPath)
{
    platform::raise(platform::UndefinedKeyException,
                    QStringLiteral("TrackPoint is not key value coding-compliant for the key %1.").arg(keyPath));
}

[[noreturn]] void raiseNil(const QString& keyPath)
{
    platform::raise(platform::InvalidArgumentException,
                    QStringLiteral("TrackPoint cannot set nil for the key %1.").arg(keyPath));
}

} // namespace

const QString& TrackPoint::keyPathOfChannel(Channel channel)
{
    // Inverts channelKeys once into an array indexed by the channel's number; a channel with no
    // entry in the map keeps a default-constructed QString.
    static const std::array<QString, kChannelCount> keyPaths = [] {
        std::array<QString, kChannelCount> byChannel;
        for (auto entry = channelKeys().cbegin(); entry != channelKeys().cend(); ++entry)
            byChannel[size_t(entry.value())] = entry.key();
        return byChannel;
    }();
    return keyPaths[size_t(channel)];
}

QVariant TrackPoint::valueForKeyPath(const QString& keyPath) const
{
    // The prefix is tested first, then the channel keys, then the fixed names. An unknown key
    // raises instead of returning an invalid QVariant, which here stands for an absent value.
    if (keyPath.startsWith(kCoordinatePrefix))
        return m_coordinate.valueForKey(keyPath.mid(kCoordinatePrefix.size()));
    if (const auto channel = channelKeys().constFind(keyPath); channel != channelKeys().cend())
        return value(*channel).toVariant();
    if (keyPath == u"timeStamp") {
        const auto time = timeStamp();
        return time ? QVariant::fromValue(*time) : QVariant();
    }
    if (keyPath == u"timeStampOffset")
        return m_timeStampOffset;
    if (keyPath == u"isStop")
        return isStop();
    if (keyPath == u"isForcedStop")
        return isForcedStop();
    if (keyPath == u"isSplitPoint")
        return isSplitPoint();
    if (keyPath == u"pointFlags")
        return pointFlags();
    if (keyPath == u"gearInfo")
        return m_gearInfo;
    if (keyPath == u"backup")
        return m_backup ? QVariant::fromValue(*m_backup) : QVariant();
    if (keyPath == u"backupAvailable")
        return backupAvailable();
    if (keyPath == u"coordinate")
        return QVariant::fromValue(m_coordinate);
    raiseUndefinedKey(keyPath);
}

void TrackPoint::setValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    if (keyPath.startsWith(kCoordinatePrefix)) {
        m_coordinate.setValueForKey(value, keyPath.mid(kCoordinatePrefix.size()));
        return;
    }
    if (const auto channel = channelKeys().constFind(keyPath); channel != channelKeys().cend()) {
        // A value that is not a number QVariant, an invalid one included, clears the channel.
        setValue(*channel, TrackPointNumber::fromVariant(value));
        return;
    }
    if (keyPath == u"timeStamp") {
        // An invalid QVariant clears the time stamp.
        setTimeStamp(value.isValid() ? std::optional(value.value<platform::Date>()) : std::nullopt);
        return;
    }
    if (keyPath == u"backup") {
        // Anything that does not convert to a TrackPoint, an invalid QVariant included, removes
        // the backup; a backup is stored as its own copy.
        setBackup(value.canConvert<TrackPoint>() ? std::make_unique<TrackPoint>(value.value<TrackPoint>()) : nullptr);
        return;
    }
    // Readable keys not listed here, such as "backupAvailable" and "coordinate", raise the
    // undefined key error when written. The key is checked before nil, so an unknown key with an
    // invalid value reports the key.
    const bool scalar = keyPath == u"timeStampOffset" || keyPath == u"isStop" || keyPath == u"isForcedStop"
                        || keyPath == u"isSplitPoint" || keyPath == u"pointFlags" || keyPath == u"gearInfo";
    if (!scalar)
        raiseUndefinedKey(keyPath);
    if (!value.isValid())
        raiseNil(keyPath);
    // timeStampOffset and gearInfo are stored directly; the other keys go through their setters.
    if (keyPath == u"timeStampOffset")
        m_timeStampOffset = value.toDouble();
    else if (keyPath == u"isStop")
        setIsStop(value.toBool());
    else if (keyPath == u"isForcedStop")
        setIsForcedStop(value.toBool());
    else if (keyPath == u"isSplitPoint")
        setIsSplitPoint(value.toBool());
    else if (keyPath == u"pointFlags")
        setPointFlags(value.toLongLong());
    else
        m_gearInfo = value.toLongLong();
}
