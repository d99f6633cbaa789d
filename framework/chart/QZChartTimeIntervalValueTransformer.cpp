/*
 * Formats a number of seconds as a colon-separated duration text, and parses such a text back into
 * seconds. The forward path splits the absolute value into days, hours, whole minutes and rounded
 * seconds, and carries any overflow from rounding upward. It then picks the layout that begins
 * with the largest nonzero unit. Both directions fetch their format patterns, separator and minus
 * sign through localized keys.
 */
#include "framework/chart/QZChartTimeIntervalValueTransformer.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NumberParsing.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

QString chartText(const char* key)
{
    return platform::localizedString(QString::fromLatin1(key), QString());
}

} // namespace

QVariant QZChartTimeIntervalValueTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    if (!platform::transformer::respondsToDoubleValue(value))
        platform::raise(platform::InternalInconsistencyException,
                        platform::stringWithFormat(QStringLiteral("Value (%@) does not respond to -doubleValue."),
                                                   platform::transformer::valueClassName(value)));
    const double v = platform::transformer::doubleValue(value);
    const double a = std::fabs(v);
    // Example: 3725.6 s gives 0 days, 1 hour, a rest of 125.6, 2 minutes and round(5.6) = 6
    // seconds, so the hour layout is chosen.
    double days = std::trunc(a / 86400.0);
    double rest = a - days * 24 * 60 * 60;
    double hours = std::trunc(rest / 3600.0);
    rest -= hours * 60 * 60;
    double minutes = std::trunc(rest / 60.0);
    double seconds = std::round(rest - minutes * 60);
    // Rounding can reach 60. For example, 119.6 s gives 1 minute and round(59.6) = 60 seconds,
    // which becomes 0 seconds and 2 minutes. Each carry can cascade into the next unit.
    if (seconds >= 60) {
        seconds = std::fmod(seconds, 60);
        ++minutes;
    }
    if (minutes >= 60) {
        minutes = std::fmod(minutes, 60);
        ++hours;
    }
    if (hours >= 24) {
        hours = std::fmod(hours, 24);
        ++days;
    }
    // The sign is written once, in front of a text that is built from the absolute value.
    const QString sign = v < 0 ? chartText("QZCHART:-") : QString();
    // The %d conversions take integers, and the values are already whole, so they are cast.
    const auto whole = [](double x) { return static_cast<qint64>(x); };
    if (days > 0)
        return platform::stringWithFormat(chartText("QZCHART:%@%d:%.2d:%.2d:%.2d"), sign, whole(days), whole(hours),
                                          whole(minutes), whole(seconds));
    if (hours > 0)
        return platform::stringWithFormat(chartText("QZCHART:%@%d:%.2d:%.2d"), sign, whole(hours), whole(minutes),
                                          whole(seconds));
    return platform::stringWithFormat(chartText("QZCHART:%@%d:%.2d"), sign, whole(minutes), whole(seconds));
}

QVariant QZChartTimeIntervalValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!platform::transformer::isString(value))
        return {};
    QString text = value.toString().trimmed();
    double sign = 1.0;
    const QString minus = chartText("QZCHART:-");
    // An empty minus text would match the start of every string, so it is checked first.
    if (!minus.isEmpty() && text.startsWith(minus)) {
        text = text.mid(minus.size());
        sign = -1.0;
    }
    // Components are weighted from the right: seconds, minutes, hours, then days for every further
    // component. Example: "1:30" gives 30×1 + 1×60 = 90.
    const QStringList components = text.split(chartText("QZCHART::"));
    static constexpr double kWeights[] = {1.0, 60.0, 3600.0, 86400.0};
    double total = 0.0;
    for (qsizetype i = 0; i < components.size(); ++i) {
        const double weight = kWeights[std::min<qsizetype>(i, 3)];
        total += platform::NumberParsing::doubleValue(components[components.size() - 1 - i]) * weight;
    }
    return sign * total;
}
