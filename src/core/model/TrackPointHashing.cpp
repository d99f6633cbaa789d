// What a point contributes to its activity's import hash and track flags.
#include "src/core/model/HashableText.h"
#include "src/core/model/TrackPoint.h"
#include "src/core/model/TrackFlagRules.h"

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
    static_assert(TrackFlagRules::kFlags.size() == std::tuple_size_v<decltype(context.counters)>);
    const qint64 met = TrackFlagRules::flagsMetBy(*this, TrackFlagRules::kAll & ~flags);
    for (size_t index = 0; index < TrackFlagRules::kFlags.size(); ++index) {
        const qint64 flag = TrackFlagRules::kFlags[index];
        if (!(met & flag))
            continue;
        if (context.counters[index] == 0)
            context.counters[index] = 1;
        else
            flags |= flag;
    }
}
