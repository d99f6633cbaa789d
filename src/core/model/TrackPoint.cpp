/*
 * Implements a point of a track: its construction, channel values, comparison, merging and
 * interpolation between points. Channel numbers live in an array beside two 16-bit masks, one for
 * presence and one for integer values, and every write goes through setValue so all three stay in
 * step. The time stamp is stored as seconds since the reference date plus a has-time-stamp flag.
 * approximationBetween builds a new point from two others with a rule per field for missing
 * values. updateWithDataFromPoint fills only what this point lacks.
 */
#include "src/core/model/TrackPoint.h"

#include "framework/common/NumberFunctions.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

// Only the time stamp is set here.
TrackPoint TrackPoint::pointAtCurrentTime()
{
    TrackPoint point;
    point.setTimeStamp(platform::Date::now());
    return point;
}

// Delegates with the one altitude passed as both the raw and the corrected altitude.
TrackPoint::TrackPoint(std::optional<platform::Date> gpsTime, double offset, double latitude, double longitude,
                       double altitude, TrackPointNumber distance, TrackPointNumber speed,
                       TrackPointNumber temperature, TrackPointNumber heartrate, TrackPointNumber cadence,
                       TrackPointNumber power)
    : TrackPoint(gpsTime, offset, latitude, longitude, altitude, altitude, distance, speed, temperature, heartrate,
                 cadence, power)
{
}

TrackPoint::TrackPoint(std::optional<platform::Date> timeStamp, double offset, double latitude, double longitude,
                       double altitudeRaw, double altitude, TrackPointNumber distance, TrackPointNumber speed,
                       TrackPointNumber temperature, TrackPointNumber heartrate, TrackPointNumber cadence,
                       TrackPointNumber power)
    : m_timeStampOffset(offset), m_coordinate(latitude, longitude, altitudeRaw, altitude)
{
    // Values go through the setters rather than the initializer list so that the presence and
    // integer masks and the has-time-stamp flag are set with them.
    setTimeStamp(timeStamp);
    setDistance(distance);
    setSpeed(speed);
    setTemperature(temperature);
    setHeartrate(heartrate);
    setCadence(cadence);
    setPower(power);
}

TrackPoint& TrackPoint::operator=(const TrackPoint& other)
{
    // Goes through a temporary made by the copy constructor, so assignment copies exactly as
    // construction does.
    if (this != &other)
        *this = TrackPoint(other);
    return *this;
}

void TrackPoint::setTimeStamp(std::optional<platform::Date> value)
{
    // An absent time stamp stores 0.0 with the flag cleared. The flag, not the number, tells
    // whether one exists.
    m_timeStamp = value ? value->timeIntervalSinceReferenceDate() : 0.0;
    setFlag(FlagHasTimeStamp, value.has_value());
}

void TrackPoint::offsetTimeStamp(double seconds)
{
    // Points without a time stamp are left unchanged, so the stored 0.0 never becomes a real time.
    if (m_flags & FlagHasTimeStamp)
        m_timeStamp += seconds;
}

void TrackPoint::setValue(Channel channel, TrackPointNumber number)
{
    // Each channel owns one bit in the masks. For example, channel 3 uses bit 0x0008.
    const auto bit = quint16(1u << unsigned(channel));
    m_values[size_t(channel)] = number.doubleValue();
    // An absent number clears the presence bit but still stores its double in the array.
    m_present = number.isPresent() ? quint16(m_present | bit) : quint16(m_present & ~bit);
    m_integer = number.isInteger() ? quint16(m_integer | bit) : quint16(m_integer & ~bit);
}

void TrackPoint::setPointFlags(qint64 flags)
{
    // Only these three flags are taken from the argument; any other bits are ignored.
    setIsSplitPoint(flags & FlagSplitPoint);
    setIsForcedStop(flags & FlagForcedStop);
    setIsStop(flags & FlagStop);
}

void TrackPoint::setGearInfoFrontNumber(qint64 frontNumber, qint64 frontToothCount, qint64 rearNumber,
                                        qint64 rearToothCount)
{
    // Packs four bytes, low to high: front number, front tooth count, rear number, rear tooth
    // count. For example, (2, 50, 5, 17) gives 0x11053202. Each input is masked to 8 bits, so
    // values above 255 wrap.
    m_gearInfo = (frontNumber & 0xff) | (frontToothCount & 0xff) << 8 | (rearNumber & 0xff) << 16
                 | (rearToothCount & 0xff) << 24;
}

TrackPoint TrackPoint::makeBackup() const
{
    // A point that already holds a backup cannot be backed up again.
    if (m_backup)
        platform::raiseAssertion(QStringLiteral("Backup must be nil when backing up track point"));
    return copy();
}

platform::ComparisonResult TrackPoint::compare(const TrackPoint& other, bool compareTimeStamp) const
{
    // Time stamps decide only when both points have one; otherwise comparison starts at the
    // coordinate.
    if (compareTimeStamp) {
        const auto own = timeStamp();
        const auto theirs = other.timeStamp();
        if (own && theirs)
            if (auto result = QZCompareDoubles(own->timeIntervalSinceReferenceDate(),
                                               theirs->timeIntervalSinceReferenceDate()))
                return result;
    }
    if (auto result = m_coordinate.compare(other.m_coordinate))
        return result;
    // Integer channels compare by integerValue and the others by doubleValue. The first difference
    // decides, and gear info is compared last.
    for (Channel channel : {Channel::Heartrate, Channel::Cadence, Channel::Power})
        if (auto result = QZCompareIntegers(value(channel).integerValue(), other.value(channel).integerValue()))
            return result;
    for (Channel channel : {Channel::Distance, Channel::Speed, Channel::Temperature, Channel::VerticalOscillation,
                            Channel::StanceTime, Channel::LeftRightBalance})
        if (auto result = QZCompareDoubles(value(channel).doubleValue(), other.value(channel).doubleValue()))
            return result;
    return QZCompareIntegers(m_gearInfo, other.m_gearInfo);
}

double TrackPoint::distanceTo(const TrackPoint& other, bool usingCoordinates) const
{
    if (usingCoordinates)
        return m_coordinate.distanceTo(other.m_coordinate);
    // Without coordinates the result is the signed difference of the distance channels, this minus
    // other. For example, 1500 and 1200 give 300.
    return distance().doubleValue() - other.distance().doubleValue();
}

void TrackPoint::updateWithDataFromPoint(const TrackPoint& other)
{
    const GeoCoordinate& theirs = other.m_coordinate;
    // Latitude and longitude are taken only when this coordinate is invalid and the other's is
    // valid. Raw altitude is then copied only if this one's is 0.
    if (!m_coordinate.isValid() && theirs.isValid()) {
        m_coordinate.setLatitude(theirs.latitude());
        m_coordinate.setLongitude(theirs.longitude());
        if (m_coordinate.altitudeRaw() == 0.0)
            m_coordinate.setAltitudeRaw(theirs.altitudeRaw());
    } else if (m_coordinate.isValid() && m_coordinate.altitude() == 0.0 && theirs.altitudeRaw() != 0.0) {
        m_coordinate.setAltitudeRaw(theirs.altitudeRaw());
    }
    for (int index = 0; index < kChannelCount; ++index) {
        const auto channel = Channel(index);
        // Channels are filled only where this point has none, so a present value, even 0, is kept.
        if (!has(channel) && other.has(channel))
            setValue(channel, other.value(channel));
    }
    // Gear info 0 counts as none.
    if (m_gearInfo == 0 && other.m_gearInfo != 0)
        m_gearInfo = other.m_gearInfo;
}

namespace {

// Small differences are formed from values scaled by 1000, as stored tracks were.
double linearStep(double from, double to, double ratio)
{
    // A difference of at least 1e-6 scales each end by ratio. Smaller and negative differences are
    // scaled through values multiplied by 1000. For example, from 10 to 20 at ratio 0.25 gives
    // 20*0.25 - 10*0.25 = 2.5, so the result is 12.5.
    const double delta = to - from >= 1e-6 ? to * ratio - from * ratio : (to * 1000.0 - from * 1000.0) * ratio / 1000.0;
    return from + delta;
}

TrackPointNumber approximateDouble(TrackPointNumber from, TrackPointNumber to, double ratio)
{
    if (from && to)
        return TrackPointNumber(linearStep(from.doubleValue(), to.doubleValue(), ratio));
    // With one side missing, the present side is returned unchanged and ratio is ignored. With
    // both missing, to is returned.
    return from ? from : to;
}

TrackPointNumber approximateInteger(TrackPointNumber from, TrackPointNumber to, double ratio)
{
    if (from && to) {
        const qint64 start = from.integerValue();
        // For example, from 100 to 120 at ratio 0.5 gives step = 60 - 50 = 10, so the result is
        // 110. toInteger decides how a fractional step rounds.
        const double step = double(to.integerValue()) * ratio - ratio * double(start);
        return TrackPointNumber(start + TrackPointNumber::toInteger(step));
    }
    return from ? from : to;
}

GeoCoordinate approximateCoordinate(const GeoCoordinate& from, const GeoCoordinate& to, double ratio)
{
    if (from.isValid() && to.isValid())
        return GeoCoordinate(linearStep(from.latitude(), to.latitude(), ratio),
                             linearStep(from.longitude(), to.longitude(), ratio),
                             linearStep(from.altitudeRaw(), to.altitudeRaw(), ratio),
                             linearStep(from.altitude(), to.altitude(), ratio));
    if (from.isValid())
        return from.copy();
    if (to.isValid())
        return to.copy();
    // With neither coordinate valid, only the raw altitude is interpolated and the other parts
    // stay 0.
    return GeoCoordinate(0.0, 0.0, linearStep(from.altitudeRaw(), to.altitudeRaw(), ratio), 0.0);
}

} // namespace

TrackPoint TrackPoint::approximationBetween(const TrackPoint& first, const TrackPoint& second, double ratio)
{
    TrackPoint point;
    point.m_coordinate = approximateCoordinate(first.m_coordinate, second.m_coordinate, ratio);
    // The new point gets a time stamp only when the first point has one. If the second has none,
    // the span is 0 and the first point's time is used.
    if (const auto start = first.timeStamp()) {
        const auto end = second.timeStamp();
        const double span = end ? end->timeIntervalSinceDate(*start) : 0.0;
        point.setTimeStamp(start->addingTimeInterval(span * ratio));
    }
    for (Channel channel : {Channel::Distance, Channel::Speed, Channel::Temperature, Channel::VerticalOscillation,
                            Channel::StanceTime, Channel::LeftRightBalance})
        point.setValue(channel, approximateDouble(first.value(channel), second.value(channel), ratio));
    for (Channel channel : {Channel::Heartrate, Channel::Cadence, Channel::Power})
        point.setValue(channel, approximateInteger(first.value(channel), second.value(channel), ratio));
    // Gear info comes from the first point when it is valid, otherwise from the second, and is not
    // interpolated.
    point.m_gearInfo = first.isGearInfoValid() ? first.m_gearInfo : second.m_gearInfo;
    return point;
}

QString TrackPoint::debugDescription() const
{
    const auto number = [](TrackPointNumber value) { return value.toVariant(); };
    const auto time = timeStamp();
    QString text = platform::stringWithFormat(QStringLiteral("<TrackPoint: %p> {\n"), quintptr(this));
    text += platform::stringWithFormat(QStringLiteral("  coordinate: %@\n"), m_coordinate.description());
    text += platform::stringWithFormat(QStringLiteral("  timeStamp: %@\n"),
                                       time ? QVariant::fromValue(*time) : QVariant());
    text += platform::stringWithFormat(QStringLiteral("  distance: %@\n"), number(distance()));
    text += platform::stringWithFormat(QStringLiteral("  speed: %@\n"), number(speed()));
    text += platform::stringWithFormat(QStringLiteral("  temperature: %@\n"), number(temperature()));
    text += platform::stringWithFormat(QStringLiteral("  heartrate: %@\n"), number(heartrate()));
    text += platform::stringWithFormat(QStringLiteral("  cadence: %@\n"), number(cadence()));
    text += platform::stringWithFormat(QStringLiteral("  power: %@\n"), number(power()));
    text += platform::stringWithFormat(QStringLiteral("  verticalOscillation: %@\n"), number(verticalOscillation()));
    text += platform::stringWithFormat(QStringLiteral("  stanceTime: %@\n"), number(stanceTime()));
    text += platform::stringWithFormat(QStringLiteral("  leftRightBalance: %@\n"), number(leftRightBalance()));
    text += platform::stringWithFormat(QStringLiteral("  gearInfo: %ld\n"), m_gearInfo);
    return text + QStringLiteral("}");
}
