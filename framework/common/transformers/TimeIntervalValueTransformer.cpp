/*
 * Formats a signed number of seconds as text in one of several styles and parses a
 * separator-delimited text back into seconds, and the pace subclasses pass a speed through the
 * same path. stringForTimeInterval clamps the magnitude, splits it into day, hour, minute and
 * second counts, and then picks a renderer from the flags. The counts are either a single rounded
 * major unit or a carried breakdown. The renderers are colon text when the long format is off,
 * compact unit words, a single major-unit phrase, or the long spelled-out form. Whether days
 * appear depends on a shared preference that is read on every call, so the same object can give
 * different text after that preference changes. Five of the six flags are archived by key, and the
 * sixth is reset on decode.
 */
#include "framework/common/transformers/TimeIntervalValueTransformer.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/UnitFactors.h"
#include "platform/core/Format.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Localization.h"
#include "platform/core/NumberParsing.h"

#include <cmath>
#include <initializer_list>
#include <optional>

using platform::localized;
using platform::stringWithFormat;

namespace {

// The enum order is used as an index into Counts::value, unitSeconds and the key tables, and the
// loops run from Days to Seconds, so the order must not change.
enum Unit { Days, Hours, Minutes, Seconds };

struct Counts {
    // Holds one count per unit, indexed by Unit. The counts are never negative, because callers
    // pass a magnitude.
    qint64 value[4] = {0, 0, 0, 0};
    // Only majorUnitCounts sets this. carriedCounts leaves it at Seconds.
    Unit major = Seconds;
};

// Larger magnitudes would overflow the integer counts.
constexpr double kLargestInterval = 1e15;

// Returns the first unit, from the largest down, whose rounded count is nonzero. With days off,
// 5400 s rounds to 2 hours, 90 s gives 0 hours and then 2 minutes, and 20 s falls through to 20
// seconds.
Counts majorUnitCounts(double a, bool useDays)
{
    Counts c;
    static constexpr double unitSeconds[] = {86400.0, 3600.0, 60.0};
    // With days off the loop starts at Hours, so long intervals show as large hour counts.
    for (int unit = useDays ? Days : Hours; unit <= Minutes; ++unit) {
        const auto count = static_cast<qint64>(std::round(a / unitSeconds[unit]));
        if (count != 0) {
            c.value[unit] = count;
            c.major = static_cast<Unit>(unit);
            return c;
        }
    }
    // This is reached only when the interval rounds to zero minutes, that is, when it is under 30
    // s. The cast drops the fraction, so 29.6 gives 29.
    c.value[Seconds] = static_cast<qint64>(a);
    return c;
}

// Truncates each larger unit and rounds only the seconds. Rounding can reach 60, which then
// carries upward. For example, 3599.6 gives 59 minutes and 60 seconds, which becomes 1 hour, 0
// minutes and 0 seconds.
Counts carriedCounts(double a, bool useDays)
{
    Counts c;
    // With days off, hours are never wrapped, so 90000 s gives 25 hours.
    const double days = useDays ? std::trunc(a / 86400.0) : 0.0;
    double r = a - 86400.0 * days;
    const double hours = std::trunc(r / 3600.0);
    r -= 3600.0 * hours;
    const double minutes = std::trunc(r / 60.0);
    const double seconds = std::round(r - 60.0 * minutes);
    c.value[Days] = static_cast<qint64>(days);
    c.value[Hours] = static_cast<qint64>(hours);
    c.value[Minutes] = static_cast<qint64>(minutes);
    c.value[Seconds] = static_cast<qint64>(seconds);
    // Rounding adds at most one second, so at most one carry can occur at each step.
    if (c.value[Seconds] >= 60) {
        c.value[Seconds] %= 60;
        ++c.value[Minutes];
    }
    if (c.value[Minutes] >= 60) {
        c.value[Minutes] %= 60;
        ++c.value[Hours];
    }
    // Hours wrap at 24 only when days are shown. Otherwise they keep the full count.
    if (useDays && c.value[Hours] >= 24) {
        c.value[Hours] %= 24;
        ++c.value[Days];
    }
    return c;
}

QString unitWord(Unit unit, qint64 count, bool standalone)
{
    // Rows follow Unit, and columns hold the zero, singular and plural forms. Standalone and
    // inline use have separate key sets.
    static const char* const standaloneKeys[4][3] = {{"UNIT:Zero-days", "UNIT:Day", "UNIT:Days"},
                                                     {"UNIT:Zero-hours", "UNIT:Hour", "UNIT:Hours"},
                                                     {"UNIT:Zero-minutes", "UNIT:Minute", "UNIT:Minutes"},
                                                     {"UNIT:Zero-seconds", "UNIT:Second", "UNIT:Seconds"}};
    static const char* const inlineKeys[4][3] = {{"UNIT:zero-days", "UNIT:day", "UNIT:days"},
                                                 {"UNIT:zero-hours", "UNIT:hour", "UNIT:hours"},
                                                 {"UNIT:zero-minutes", "UNIT:minute", "UNIT:minutes"},
                                                 {"UNIT:zero-seconds", "UNIT:second", "UNIT:seconds"}};
    // A count of 0 picks the zero form, ±1 picks the singular, and anything else picks the plural.
    const int form = count == 0 ? 0 : (count == 1 || count == -1) ? 1 : 2;
    return localized(QString::fromLatin1((standalone ? standaloneKeys : inlineKeys)[unit][form]));
}

QString shortUnitName(Unit unit)
{
    static const char* const keys[4] = {"UNIT:TIME:SHORT:days", "UNIT:TIME:SHORT:hours", "UNIT:TIME:SHORT:minutes",
                                        "UNIT:TIME:SHORT:seconds"};
    return localized(QString::fromLatin1(keys[unit]));
}

// The colon forms fill a sign and a few counts into a format of "%@", "%ld" and "%.2ld", which
// tables show by the hundred: such a format is filled here directly, as printf fills it. Any other
// format (a translation may differ) is left to stringWithFormat.
std::optional<QString> filledColonFormat(const QString& format, const QString& sign, std::initializer_list<qint64> counts)
{
    // The output is built one character at a time, and any unexpected sequence gives up and
    // returns nullopt.
    QString text;
    text.reserve(format.size() + 8);
    // The sign placeholder must come before any count. A count met before %@ fails and leads to
    // the fallback path.
    bool signFilled = false;
    const qint64* next = counts.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%') {
            text += c;
            continue;
        }
        const QStringView rest = QStringView(format).mid(i + 1);
        // %% is copied through as one literal percent sign.
        if (rest.startsWith(u'%')) {
            text += u'%';
            i += 1;
        } else if (rest.startsWith(u'@') && !signFilled) {
            text += sign;
            signFilled = true;
            i += 1;
        } else if (signFilled && next != counts.end() && *next >= 0 && (rest.startsWith(u"ld") || rest.startsWith(u".2ld"))) {
            const bool twoDigits = rest.startsWith(u'.');
            // Mimics %.2ld, which pads to two digits: 7 becomes "07" and 123 stays "123".
            if (twoDigits && *next < 10)
                text += u'0';
            text += QString::number(*next++);
            // Skips "ld" or ".2ld", and the loop's ++i skips the percent sign itself.
            i += twoDigits ? 4 : 2;
        } else {
            return std::nullopt;
        }
    }
    // Succeeds only if the sign was placed and every count was used. For example, "%@%ld:%.2ld"
    // with an empty sign and counts {3, 7} gives "3:07".
    if (!signFilled || next != counts.end())
        return std::nullopt;
    return text;
}

// Uses the largest leading unit that is nonzero, and always includes minutes and seconds. For
// example, 3725 s carried gives 1, 2, 5 and takes the hours form.
QString colonText(const Counts& c, const QString& sign, bool shortUnits)
{
    const qint64* v = c.value;
    // Tries the direct fill first, then falls back to stringWithFormat with the same argument
    // order: sign, then counts.
    auto fill = [&](const QString& key, std::initializer_list<qint64> counts) {
        const QString format = localized(key);
        if (std::optional<QString> text = filledColonFormat(format, sign, counts))
            return *std::move(text);
        const qint64* n = counts.begin();
        // The number of counts picks the arity. The default case serves the two-count minutes
        // form.
        switch (counts.size()) {
        case 4:
            return stringWithFormat(format, sign, n[0], n[1], n[2], n[3]);
        case 3:
            return stringWithFormat(format, sign, n[0], n[1], n[2]);
        default:
            return stringWithFormat(format, sign, n[0], n[1]);
        }
    };
    if (v[Days] > 0)
        return fill(shortUnits ? QStringLiteral("TI:%@%ld:%.2ld:%.2ld:%.2ld ds") : QStringLiteral("TI:%@%ld:%.2ld:%.2ld:%.2ld"),
                    {v[Days], v[Hours], v[Minutes], v[Seconds]});
    if (v[Hours] > 0)
        return fill(shortUnits ? QStringLiteral("TI:%@%ld:%.2ld:%.2ld hrs") : QStringLiteral("TI:%@%ld:%.2ld:%.2ld"),
                    {v[Hours], v[Minutes], v[Seconds]});
    return fill(shortUnits ? QStringLiteral("TI:%@%ld:%.2ld min") : QStringLiteral("TI:%@%ld:%.2ld"), {v[Minutes], v[Seconds]});
}

// Joins a part for every unit with a positive count. Seconds are always added, even at zero with
// the zero word form, so 3600 s yields an hour part followed by a zero-seconds part.
QString compactText(const Counts& c, bool standalone)
{
    // Both formats are resolved once, before the loop.
    const QString partFormat = localized(QStringLiteral("TI:%ld %@"));
    const QString joinFormat = localized(QStringLiteral("TI:%@ %@"));
    QString text;
    for (int unit = Days; unit <= Seconds; ++unit) {
        const qint64 count = c.value[unit];
        if (count <= 0 && unit != Seconds)
            continue;
        const QString part = stringWithFormat(partFormat, count, unitWord(static_cast<Unit>(unit), count, standalone));
        // Parts are joined pairwise from left to right, so each join wraps the text built so far.
        text = text.isEmpty() ? part : stringWithFormat(joinFormat, text, part);
    }
    return text;
}

// Like colonText, this starts at the largest nonzero of days and hours and always includes minutes
// and seconds, each followed by its unit word.
QString longText(const Counts& c, const QString& sign, bool standalone)
{
    const qint64* v = c.value;
    auto word = [&](Unit unit) { return unitWord(unit, v[unit], standalone); };
    if (v[Days] > 0)
        return stringWithFormat(localized(QStringLiteral("TI:%@%ld %@ %ld %@ %ld %@ %ld %@")), sign, v[Days], word(Days),
                                v[Hours], word(Hours), v[Minutes], word(Minutes), v[Seconds], word(Seconds));
    if (v[Hours] > 0)
        return stringWithFormat(localized(QStringLiteral("TI:%@%ld %@ %ld %@ %ld %@")), sign, v[Hours], word(Hours),
                                v[Minutes], word(Minutes), v[Seconds], word(Seconds));
    return stringWithFormat(localized(QStringLiteral("TI:%@%ld %@ %ld %@")), sign, v[Minutes], word(Minutes), v[Seconds],
                            word(Seconds));
}

} // namespace

QString TimeIntervalValueTransformer::stringForTimeInterval(double seconds) const
{
    // The magnitude is clamped, and the sign is handled separately as text, so the count builders
    // only ever see non-negative input.
    const double a = std::fmin(std::fabs(seconds), kLargestInterval);
    const bool useDays = AppPreferences::sharedPreferences().dhmsUnitsForTimeIntervals();
    // majorUnitOnly takes effect only in the long, non-compact style, and is ignored everywhere
    // else.
    const bool majorUnitForm = m_majorUnitOnly && m_longFormat && !m_compactFormat;
    const Counts counts = majorUnitForm ? majorUnitCounts(a, useDays) : carriedCounts(a, useDays);
    // The sign is empty for zero and for positive intervals.
    const QString sign = seconds < 0 ? localized(QStringLiteral("SIGN:-")) : QString();

    // The colon form ignores the compact, standalone and spell-out flags.
    if (!m_longFormat)
        return colonText(counts, sign, m_shortFormatUnits);
    if (m_compactFormat)
        return compactText(counts, m_standaloneFormat);
    if (majorUnitForm) {
        const Unit unit = counts.major;
        const qint64 count = counts.value[unit];
        // Spelled-out names follow the count's plural form, while the short name is the same for
        // any count.
        const QString name = m_spellOutUnits ? unitWord(unit, count, m_standaloneFormat) : shortUnitName(unit);
        return stringWithFormat(localized(m_spellOutUnits ? QStringLiteral("TI:Spellout:%@%ld %@") : QStringLiteral("TI:%@%ld %@")),
                                sign, count, name);
    }
    return longText(counts, sign, m_standaloneFormat);
}

QVariant TimeIntervalValueTransformer::transformedValue(const QVariant& value) const
{
    const std::optional<double> seconds = platform::transformer::numberInput(value);
    // Non-finite input is rejected here, before the clamp in stringForTimeInterval could turn
    // infinity into a finite text.
    if (!seconds || !std::isfinite(*seconds))
        return {};
    return stringForTimeInterval(*seconds);
}

double TimeIntervalValueTransformer::timeIntervalForString(const QString& text)
{
    QString body = text.trimmed();
    const QString signText = localized(QStringLiteral("SIGN:-"));
    double sign = 1.0;
    // The localized sign is tried only when it is non-empty, and a plain hyphen-minus is then
    // accepted as well.
    if (!signText.isEmpty() && body.startsWith(signText)) {
        body = body.mid(signText.size());
        sign = -1.0;
    } else if (body.startsWith(QLatin1Char('-'))) {
        body = body.mid(1);
        sign = -1.0;
    }
    // Fields are weighted from the right. If the separator were ":", "1:02:03" would give 3 + 2×60
    // + 1×3600 = 3723.
    const QStringList fields = body.split(localized(QStringLiteral("TIME:")));
    static constexpr double factors[] = {1.0, 60.0, 3600.0, 86400.0};
    double total = 0.0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Every field beyond the fourth from the right is also weighted as days.
        const double factor = factors[std::min<qsizetype>(i, 3)];
        total += platform::NumberParsing::doubleValue(fields[fields.size() - 1 - i]) * factor;
    }
    return sign * total;
}

QVariant TimeIntervalValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    // Only strings are parsed, and anything else gives an invalid QVariant.
    if (!platform::transformer::isString(value))
        return {};
    return timeIntervalForString(value.toString());
}

// These keys are the archive format, and decodeFlags reads the same five keys.
void TimeIntervalValueTransformer::encodeFlags(const std::function<void(const QString&, bool)>& encodeBool) const
{
    encodeBool(QStringLiteral("longFormat"), m_longFormat);
    encodeBool(QStringLiteral("compactFormat"), m_compactFormat);
    encodeBool(QStringLiteral("standaloneFormat"), m_standaloneFormat);
    encodeBool(QStringLiteral("majorUnitOnly"), m_majorUnitOnly);
    encodeBool(QStringLiteral("spellOutUnits"), m_spellOutUnits);
}

void TimeIntervalValueTransformer::decodeFlags(const std::function<bool(const QString&)>& decodeBool)
{
    m_longFormat = decodeBool(QStringLiteral("longFormat"));
    m_compactFormat = decodeBool(QStringLiteral("compactFormat"));
    m_standaloneFormat = decodeBool(QStringLiteral("standaloneFormat"));
    m_majorUnitOnly = decodeBool(QStringLiteral("majorUnitOnly"));
    m_spellOutUnits = decodeBool(QStringLiteral("spellOutUnits"));
    // shortFormatUnits is not archived, so decoding resets it to false.
    m_shortFormatUnits = false;
}

void TimeIntervalValueTransformer::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // Adapts the key-and-value callback to the archiver's value-then-key argument order.
    encodeFlags([&](const QString& key, bool value) { coder.encodeBool(value, key); });
}

void TimeIntervalValueTransformer::decodeWithCoder(platform::KeyedUnarchiver& coder)
{
    decodeFlags([&](const QString& key) { return coder.decodeBool(key); });
}

// Pace

double PaceValueTransformer::paceForSpeed(double v) const
{
    // A speed of zero is caught here before the division.
    if (v == 0.0)
        return 0.0;
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    if (m_usesSwimUnits) {
        // Swimming pace is seconds per 100 units. 1 m/s gives 100 s per 100 m, or 100 × 0.9144 =
        // 91.44 s per 100 yd.
        const double t = 100.0 / v;
        return preferences.metricUnitsForSwimDistance() ? t : t * unitfactor::kMetresPerYard;
    }
    // Other pace is seconds per 1000 m. 4 m/s gives 250 s per km, or 250 × 1.609344 = 402.336 s
    // per mile.
    const double t = 1000.0 / v;
    return preferences.metricUnitsForSpeed() ? t : t * unitfactor::kKilometresPerMile;
}

QVariant PaceValueTransformer::transformedValue(const QVariant& value) const
{
    const std::optional<double> speed = platform::transformer::numberInput(value);
    if (!speed)
        return {};
    // The pace is handed to the base transformedValue, which rejects non-finite results and
    // formats the rest.
    return TimeIntervalValueTransformer::transformedValue(paceForSpeed(*speed));
}

QVariant PaceValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    // Parses with the base and then inverts paceForSpeed. 402.336 s per mile gives x = 250, which
    // gives 4 m/s.
    const QVariant parsed = TimeIntervalValueTransformer::reverseTransformedValue(value);
    if (!parsed.isValid())
        return {};
    const double t = parsed.toDouble();
    // A zero time stands for no movement, as 0 m/s is written; never an infinite speed.
    if (t == 0.0)
        return 0.0;
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    // Swim inverse: 91.44 s per 100 yd gives x = 100, which gives 1 m/s.
    if (m_usesSwimUnits) {
        const double x = preferences.metricUnitsForSwimDistance() ? t : t / unitfactor::kMetresPerYard;
        return 1.0 / (x / 100.0);
    }
    const double x = preferences.metricUnitsForSpeed() ? t : t / unitfactor::kKilometresPerMile;
    return 1.0 / (x / 1000.0);
}
