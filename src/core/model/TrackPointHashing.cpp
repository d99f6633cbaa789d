// What a point contributes to its activity's import hash and track flags.
#include "src/core/model/HashableText.h"
#include "src/core/model/TrackPoint.h"
#include "src/core/model/TrackFlagRules.h"

// After the coordinate text, each present channel adds a letter and its value, split by ';'. If
// the coordinate writes nothing and only heart rate 140 and power 200 are present, the text is
// "H140;P200". The order of channels and their precision are part of the hash.
char* TrackPoint::writeHashableText(char* out) const
{
    // The bound allows the coordinate plus six channels, each a number plus a separator and a
    // letter.
    static_assert(kMaxHashableTextSize >= GeoCoordinate::kMaxHashableTextSize + 6 * (HashableText::kMaxNumberSize + 2));
    char* const start = out;
    out = m_coordinate.writeHashableText(out);
    // The separator goes in only after earlier text, so the text never starts with ';'.
    const auto tag = [&](char letter) {
        if (out != start)
            *out++ = ';';
        *out++ = letter;
    };
    const auto addFixed = [&](char letter, Channel channel, int precision) {
        if (!has(channel))
            return;
        tag(letter);
        out = HashableText::writeFixed(out, m_values[size_t(channel)], precision);
    };
    const auto addInteger = [&](char letter, Channel channel) {
        if (!has(channel))
            return;
        tag(letter);
        out = HashableText::writeInteger(out, value(channel).integerValue());
    };
    addFixed('D', Channel::Distance, 2);
    addFixed('S', Channel::Speed, 2);
    addInteger('H', Channel::Heartrate);
    addInteger('C', Channel::Cadence);
    addInteger('P', Channel::Power);
    addFixed('T', Channel::Temperature, 1);
    return out;
}

// Returns false when nothing was written, in which case nothing is appended.
bool TrackPoint::appendHashableString(std::string& text) const
{
    char buffer[kMaxHashableTextSize];
    const char* end = writeHashableText(buffer);
    text.append(buffer, size_t(end - buffer));
    return end != buffer;
}

// Latin-1 is enough because the text is ASCII; a point with no text gives a null QString.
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
    // Flags already set skip their rules. The first qualifying point sets that flag's counter, and
    // the second sets the flag, so one context must cover exactly one pass.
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
