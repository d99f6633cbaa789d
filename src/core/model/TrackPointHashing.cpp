// What a point contributes to its activity's import hash and track flags.
#include "src/core/model/HashableText.h"
#include "src/core/model/TrackPoint.h"

bool TrackPoint::appendHashableString(std::string& text) const
{
    const size_t start = text.size();
    const auto separate = [&] {
        if (text.size() > start)
            text += ';';
    };
    m_coordinate.appendHashableString(text);
    const auto addFixed = [&](char tag, Channel channel, int precision) {
        if (!has(channel))
            return;
        separate();
        text += tag;
        HashableText::appendFixed(text, m_values[size_t(channel)], precision);
    };
    const auto addInteger = [&](char tag, Channel channel) {
        if (!has(channel))
            return;
        separate();
        text += tag;
        HashableText::appendInteger(text, value(channel).integerValue());
    };
    addFixed('D', Channel::Distance, 2);
    addFixed('S', Channel::Speed, 2);
    addInteger('H', Channel::Heartrate);
    addInteger('C', Channel::Cadence);
    addInteger('P', Channel::Power);
    addFixed('T', Channel::Temperature, 1);
    return text.size() > start;
}

QString TrackPoint::newHashableString() const
{
    std::string text;
    if (!appendHashableString(text))
        return {};
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

void TrackPoint::updateTrackFlags(qint64& flags, TrackFlagsContext& context) const
{
    const bool timed = m_flags & FlagHasTimeStamp;
    const bool located = m_coordinate.isValid();
    const auto positive = [this](Channel channel) { return has(channel) && m_values[size_t(channel)] > 0.0; };
    const struct {
        qint64 flag;
        bool met;
    } rules[] = {
        {TrackFlagTiming, timed},
        {TrackFlagDataAndTiming, timed && located},
        {TrackFlagDistanceAndTiming, timed && positive(Channel::Distance)},
        {TrackFlagSpeedAndTiming, timed && positive(Channel::Speed)},
        {TrackFlagPowerAndTiming, timed && positive(Channel::Power)},
        {TrackFlagCoordinates, located},
        {TrackFlagDistance, positive(Channel::Distance)},
        {TrackFlagSpeed, positive(Channel::Speed)},
        {TrackFlagTemperature, has(Channel::Temperature) && m_values[size_t(Channel::Temperature)] > -273.15},
        {TrackFlagDataAndElevation, located && m_coordinate.altitude() != 0.0},
        {TrackFlagElevation, m_coordinate.altitudeRaw() != 0.0},
        {TrackFlagHeartrate, has(Channel::Heartrate) && heartrate().integerValue() >= 21},
        {TrackFlagCadence, has(Channel::Cadence) && cadence().integerValue() >= 1},
        {TrackFlagPower, has(Channel::Power) && power().integerValue() >= 1},
        {TrackFlagVerticalOscillation, has(Channel::VerticalOscillation)},
        {TrackFlagStanceTime, has(Channel::StanceTime)},
        {TrackFlagLeftRightBalance, has(Channel::LeftRightBalance)},
        {TrackFlagGear, m_gearInfo > 0},
    };
    static_assert(std::size(rules) == std::tuple_size_v<decltype(context.counters)>);
    for (size_t index = 0; index < std::size(rules); ++index) {
        const auto& rule = rules[index];
        if ((flags & rule.flag) || !rule.met)
            continue;
        if (context.counters[index] == 0)
            context.counters[index] = 1;
        else
            flags |= rule.flag;
    }
}
