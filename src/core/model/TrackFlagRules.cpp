/*
 * Works out which track flags the points of a track earn. flagsMetBy tests one point against the
 * rule of each candidate flag. flagsMetTwice scans the points until every candidate is met by two
 * of them. flagsAfterChangeOfPoints reuses the stored flags after an edit and rescans only the
 * flags whose outcome the edited points could have changed.
 */
#include "src/core/model/TrackFlagRules.h"

namespace TrackFlagRules {

qint64 flagsMetBy(const TrackPoint& point, qint64 candidates)
{
    using Channel = TrackPoint::Channel;
    qint64 met = 0;
    // A rule is evaluated only when its flag is among the candidates, so settled flags cost
    // nothing.
    const auto rule = [&](qint64 flag, auto&& meets) {
        if ((candidates & flag) && meets())
            met |= flag;
    };
    const bool timed = point.hasTimeStamp();
    const GeoCoordinate& coordinate = point.coordinate();
    const auto positive = [&](Channel channel) { return point.has(channel) && point.value(channel).doubleValue() > 0.0; };
    const auto atLeast = [&](Channel channel, qint64 minimum) {
        return point.has(channel) && point.value(channel).integerValue() >= minimum;
    };
    rule(TrackFlagTiming, [&] { return timed; });
    rule(TrackFlagDataAndTiming, [&] { return timed && coordinate.isValid(); });
    rule(TrackFlagDistanceAndTiming, [&] { return timed && positive(Channel::Distance); });
    rule(TrackFlagSpeedAndTiming, [&] { return timed && positive(Channel::Speed); });
    rule(TrackFlagPowerAndTiming, [&] { return timed && positive(Channel::Power); });
    rule(TrackFlagCoordinates, [&] { return coordinate.isValid(); });
    rule(TrackFlagDistance, [&] { return positive(Channel::Distance); });
    rule(TrackFlagSpeed, [&] { return positive(Channel::Speed); });
    rule(TrackFlagTemperature, [&] {
        // Counts any reading above absolute zero in degrees Celsius, so a stored 0 degrees still
        // sets the flag.
        return point.has(Channel::Temperature) && point.value(Channel::Temperature).doubleValue() > -273.15;
    });
    rule(TrackFlagDataAndElevation, [&] { return coordinate.isValid() && coordinate.altitude() != 0.0; });
    // Elevation uses the raw altitude. DataAndElevation uses the corrected altitude and also needs
    // a valid coordinate.
    rule(TrackFlagElevation, [&] { return coordinate.altitudeRaw() != 0.0; });
    // Heartrate needs at least 21, and cadence and power at least 1, all compared as integers.
    rule(TrackFlagHeartrate, [&] { return atLeast(Channel::Heartrate, 21); });
    rule(TrackFlagCadence, [&] { return atLeast(Channel::Cadence, 1); });
    rule(TrackFlagPower, [&] { return atLeast(Channel::Power, 1); });
    rule(TrackFlagVerticalOscillation, [&] { return point.has(Channel::VerticalOscillation); });
    rule(TrackFlagStanceTime, [&] { return point.has(Channel::StanceTime); });
    rule(TrackFlagLeftRightBalance, [&] { return point.has(Channel::LeftRightBalance); });
    rule(TrackFlagGear, [&] { return point.gearInfo() > 0; });
    return met;
}

qint64 flagsMetTwice(const std::vector<TrackPoint>& points, qint64 candidates)
{
    candidates &= kAll;
    qint64 once = 0;
    qint64 twice = 0;
    for (const TrackPoint& point : points) {
        // Flags already met twice are not tested again. For example, point 1 meets Timing (once
        // gains Timing), then point 2 meets it too (twice gains Timing).
        const qint64 met = flagsMetBy(point, candidates & ~twice);
        twice |= once & met;
        once |= met;
        // Stops early once every candidate has been met by two points.
        if (twice == candidates)
            break;
    }
    return twice;
}

qint64 flagsAfterChangeOfPoints(const std::vector<TrackPoint>& points, qint64 flags, const QList<qint64>& changed)
{
    qint64 metByEvery = kAll;
    qint64 metByAny = 0;
    for (qint64 index : changed) {
        // Indices outside the track are ignored.
        if (index < 0 || size_t(index) >= points.size())
            continue;
        const qint64 met = flagsMetBy(points[size_t(index)], kAll);
        metByEvery &= met;
        metByAny |= met;
    }
    // A set flag holds while every edited point still meets its rule; an unset one stays unset
    // while none does. Only the others are counted again.
    const qint64 recount = (flags & kAll & ~metByEvery) | (~flags & kAll & metByAny);
    if (!recount)
        return flags;
    // Flags outside recount keep their old values, including any bits outside kAll.
    return (flags & ~recount) | flagsMetTwice(points, recount);
}

} // namespace TrackFlagRules
