#pragma once

#include "src/core/model/GeoCoordinate.h"
#include "src/core/model/TrackPointNumber.h"
#include "platform/core/Comparison.h"
#include "platform/core/Date.h"

#include <QString>
#include <QVariant>
#include <array>
#include <memory>
#include <optional>
#include <string>

// The availability bits that points contribute to their activity's track flags.
enum TrackFlag : qint64 {
    TrackFlagTiming = 2,
    TrackFlagDataAndTiming = 4,
    TrackFlagCoordinates = 8,
    TrackFlagDistanceAndTiming = 16,
    TrackFlagSpeedAndTiming = 32,
    TrackFlagSpeed = 64,
    TrackFlagTemperature = 128,
    TrackFlagDataAndElevation = 512,
    TrackFlagElevation = 1024,
    TrackFlagPowerAndTiming = 2048,
    TrackFlagHeartrate = 4096,
    TrackFlagCadence = 8192,
    TrackFlagPower = 16384,
    TrackFlagVerticalOscillation = 32768,
    TrackFlagStanceTime = 65536,
    TrackFlagLeftRightBalance = 131072,
    TrackFlagGear = 262144,
    TrackFlagDistance = 524288,
};

// Running state of one pass over a track: a flag is set by the second point
// that qualifies for it.
struct TrackFlagsContext {
    std::array<quint8, 18> counters{};
};

// One sample of a recorded track. A compact value kept contiguously in a track
// vector: optional channels are a value slot plus presence and integer bits, so
// a point allocates nothing unless it holds a backup of its imported values.
class TrackPoint {
public:
    enum class Channel : quint8 {
        Distance,
        Speed,
        Temperature,
        Heartrate,
        Cadence,
        Power,
        VerticalOscillation,
        StanceTime,
        LeftRightBalance,
    };
    static constexpr int kChannelCount = 9;

    // An empty point: no time stamp, an all-zero coordinate, no channels.
    TrackPoint() = default;
    // An empty point stamped with the current time.
    static TrackPoint pointAtCurrentTime();
    TrackPoint(std::optional<platform::Date> gpsTime, double offset, double latitude, double longitude,
               double altitude, TrackPointNumber distance, TrackPointNumber speed, TrackPointNumber temperature,
               TrackPointNumber heartrate, TrackPointNumber cadence, TrackPointNumber power);
    TrackPoint(std::optional<platform::Date> timeStamp, double offset, double latitude, double longitude,
               double altitudeRaw, double altitude, TrackPointNumber distance, TrackPointNumber speed,
               TrackPointNumber temperature, TrackPointNumber heartrate, TrackPointNumber cadence,
               TrackPointNumber power);
    // The point at `ratio` (0…1) between `first` and `second`.
    static TrackPoint approximationBetween(const TrackPoint& first, const TrackPoint& second, double ratio);
    TrackPoint approximateTrackPointTo(const TrackPoint& next, double ratio) const
    {
        return approximationBetween(*this, next, ratio);
    }

    // C++ copies are exact, backup included. Copies, destruction and the time stamp are inline:
    // merges and imports use them once per point.
    TrackPoint(const TrackPoint& other)
        : m_timeStamp(other.m_timeStamp),
          m_timeStampOffset(other.m_timeStampOffset),
          m_coordinate(other.m_coordinate),
          m_values(other.m_values),
          m_gearInfo(other.m_gearInfo),
          m_backup(other.m_backup ? std::make_unique<TrackPoint>(*other.m_backup) : nullptr),
          m_present(other.m_present),
          m_integer(other.m_integer),
          m_flags(other.m_flags)
    {
    }
    TrackPoint& operator=(const TrackPoint& other);
    TrackPoint(TrackPoint&&) noexcept = default;
    TrackPoint& operator=(TrackPoint&&) noexcept = default;
    ~TrackPoint() = default;
    // The model's copy: values, gears and flags; no backup, and the coordinate is not ignored.
    TrackPoint copy() const
    {
        TrackPoint point(*this);
        point.m_backup.reset();
        point.m_coordinate.setIsIgnored(false);
        return point;
    }

    std::optional<platform::Date> timeStamp() const
    {
        if (!(m_flags & FlagHasTimeStamp))
            return std::nullopt;
        return platform::Date(m_timeStamp);
    }
    bool hasTimeStamp() const { return m_flags & FlagHasTimeStamp; }
    void setTimeStamp(std::optional<platform::Date> value);
    void offsetTimeStamp(double seconds);
    double timeStampOffset() const { return m_timeStampOffset; }
    void setTimeStampOffset(double value) { m_timeStampOffset = value; }

    const GeoCoordinate& coordinate() const { return m_coordinate; }
    GeoCoordinate& coordinate() { return m_coordinate; }

    TrackPointNumber value(Channel channel) const
    {
        const unsigned bit = 1u << unsigned(channel);
        return TrackPointNumber::stored(m_values[size_t(channel)], m_present & bit, m_integer & bit);
    }
    void setValue(Channel channel, TrackPointNumber number);
    bool has(Channel channel) const { return m_present & (1u << unsigned(channel)); }

    TrackPointNumber distance() const { return value(Channel::Distance); }
    void setDistance(TrackPointNumber number) { setValue(Channel::Distance, number); }
    TrackPointNumber speed() const { return value(Channel::Speed); }
    void setSpeed(TrackPointNumber number) { setValue(Channel::Speed, number); }
    TrackPointNumber temperature() const { return value(Channel::Temperature); }
    void setTemperature(TrackPointNumber number) { setValue(Channel::Temperature, number); }
    TrackPointNumber heartrate() const { return value(Channel::Heartrate); }
    void setHeartrate(TrackPointNumber number) { setValue(Channel::Heartrate, number); }
    TrackPointNumber cadence() const { return value(Channel::Cadence); }
    void setCadence(TrackPointNumber number) { setValue(Channel::Cadence, number); }
    TrackPointNumber power() const { return value(Channel::Power); }
    void setPower(TrackPointNumber number) { setValue(Channel::Power, number); }
    TrackPointNumber verticalOscillation() const { return value(Channel::VerticalOscillation); }
    void setVerticalOscillation(TrackPointNumber number) { setValue(Channel::VerticalOscillation, number); }
    TrackPointNumber stanceTime() const { return value(Channel::StanceTime); }
    void setStanceTime(TrackPointNumber number) { setValue(Channel::StanceTime, number); }
    // Share of the left side, in percent.
    TrackPointNumber leftRightBalance() const { return value(Channel::LeftRightBalance); }
    void setLeftRightBalance(TrackPointNumber number) { setValue(Channel::LeftRightBalance, number); }

    bool isStop() const { return m_flags & FlagStop; }
    void setIsStop(bool value) { setFlag(FlagStop, value); }
    bool isForcedStop() const { return m_flags & FlagForcedStop; }
    void setIsForcedStop(bool value) { setFlag(FlagForcedStop, value); }
    bool isSplitPoint() const { return m_flags & FlagSplitPoint; }
    void setIsSplitPoint(bool value) { setFlag(FlagSplitPoint, value); }
    // 1 split point, 2 forced stop, 4 stop.
    qint64 pointFlags() const { return m_flags & (FlagSplitPoint | FlagForcedStop | FlagStop); }
    void setPointFlags(qint64 flags);

    // Packed gears: front number, front teeth, rear number, rear teeth, one byte each from bit 0.
    qint64 gearInfo() const { return m_gearInfo; }
    void setGearInfo(qint64 value) { m_gearInfo = value; }
    void setGearInfoFrontNumber(qint64 frontNumber, qint64 frontToothCount, qint64 rearNumber,
                                qint64 rearToothCount);
    int gearInfoFrontNumber() const { return int(m_gearInfo & 0xff); }
    int gearInfoFrontToothCount() const { return int((m_gearInfo >> 8) & 0xff); }
    int gearInfoRearNumber() const { return int((m_gearInfo >> 16) & 0xff); }
    int gearInfoRearToothCount() const { return int((m_gearInfo >> 24) & 0xff); }

    bool isDistanceValid() const { return has(Channel::Distance); }
    bool isSpeedValid() const { return has(Channel::Speed); }
    bool isTemperatureValid() const { return has(Channel::Temperature); }
    // A heart rate below 20 counts as missing.
    bool isHeartrateValid() const { return has(Channel::Heartrate) && heartrate().integerValue() >= 20; }
    bool isCadenceValid() const { return has(Channel::Cadence) && cadence().integerValue() >= 0; }
    bool isPowerValid() const { return has(Channel::Power) && power().integerValue() >= 0; }
    bool isVerticalOscillationValid() const { return has(Channel::VerticalOscillation); }
    bool isStanceTimeValid() const { return has(Channel::StanceTime); }
    bool isLeftRightBalanceValid() const { return has(Channel::LeftRightBalance); }
    bool isGearInfoValid() const { return m_gearInfo > 0; }

    // Backup of the imported values, made before the user's first edit.
    const TrackPoint* backup() const { return m_backup.get(); }
    void setBackup(std::unique_ptr<TrackPoint> backup) { m_backup = std::move(backup); }
    bool needsBackup() const { return !m_backup; }
    bool backupAvailable() const { return bool(m_backup); }
    // A copy to store as backup; raises when there is one already.
    TrackPoint makeBackup() const;

    // Time stamps (when asked), coordinates, integer channels, floating channels, gears.
    platform::ComparisonResult compare(const TrackPoint& other, bool compareTimeStamp = true) const;
    // Geodesic metres between the coordinates, or this distance value minus the other's.
    double distanceTo(const TrackPoint& other, bool usingCoordinates) const;
    // Fills what this point lacks from another sample of the same moment.
    void updateWithDataFromPoint(const TrackPoint& other);

    // The text this point adds to its activity's import hash; null when it has none.
    QString newHashableString() const;
    // The same, appended as UTF-8 (it is plain ASCII); false when there is none.
    bool appendHashableString(std::string& text) const;
    // The same written at `out`, which has kMaxHashableTextSize free; the end (`out` when none).
    char* writeHashableText(char* out) const;
    static constexpr size_t kMaxHashableTextSize = 4096;

    // Adds this point's share to the flags of a pass over the whole track.
    void updateTrackFlags(qint64& flags, TrackFlagsContext& context) const;

    // Key-value coding by the key paths that editors and observers use:
    // "timeStamp", "timeStampOffset", "coordinate.<field>", the channel names,
    // "isStop", "isForcedStop", "isSplitPoint", "pointFlags", "gearInfo",
    // "backup" and "backupAvailable". Unknown keys raise UndefinedKeyException.
    QVariant valueForKeyPath(const QString& keyPath) const;
    void setValueForKeyPath(const QVariant& value, const QString& keyPath);
    // The key path of a channel ("power").
    static const QString& keyPathOfChannel(Channel channel);

    QString debugDescription() const;

private:
    enum Flag : quint8 {
        FlagSplitPoint = 1,
        FlagForcedStop = 2,
        FlagStop = 4,
        FlagHasTimeStamp = 8,
    };
    void setFlag(Flag flag, bool value) { m_flags = value ? quint8(m_flags | flag) : quint8(m_flags & ~flag); }

    double m_timeStamp = 0.0; // seconds since the reference date, when FlagHasTimeStamp
    double m_timeStampOffset = 0.0;
    GeoCoordinate m_coordinate;
    std::array<double, kChannelCount> m_values{};
    qint64 m_gearInfo = 0;
    std::unique_ptr<TrackPoint> m_backup;
    quint16 m_present = 0; // one bit per channel
    quint16 m_integer = 0; // the channel holds an integer number
    quint8 m_flags = 0;
};

Q_DECLARE_METATYPE(TrackPoint)
