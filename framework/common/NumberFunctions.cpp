/*
 * Number helpers for chart axes, scroll damping, sorting and count texts. Nice steps and axis
 * starts work on the mantissa |value| / 10^exponent, where the exponent comes from
 * QZDecimalExponent. Time versions switch to hours or minutes and reuse the plain versions on the
 * scaled value. Everything is pure.
 */
#include "framework/common/NumberFunctions.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// -1 for negative values, +1 otherwise (0 and NaN count as positive).
double signOf(double value) { return value < 0 ? -1.0 : 1.0; }

// Quarter of a minute below x seconds.
double quarterMinute(double x)
{
    if (x < 15)
        return 0;
    if (x < 30)
        return 15;
    if (x < 45)
        return 30;
    return 45;
}

} // namespace

double QZDecimalExponent(double value)
{
    const double a = std::fabs(value);
    // For 250, log10 is 2.39, giving 2. For 0.05 it is -1.30, which truncates to -1 and drops to
    // -2. An exact 0.1 gives -2, so the mantissa is 10. Zero has no finite exponent, so callers
    // filter it out first.
    const double exponent = std::trunc(std::log10(a));
    return a < 1 ? exponent - 1 : exponent;
}

double QZRoundToFourSignificantDigits(double value)
{
    if (value == 0 || !std::isfinite(value))
        return value;
    const double p = std::pow(10.0, QZDecimalExponent(value));
    // For 123456, p=1e5 and the mantissa 1.23456 rounds to 1.235, giving 123500.
    return signOf(value) * std::round(std::fabs(value) / p * 1000) / 1000 * p;
}

double QZNiceNumberWithOptions(bool allowQuarterSteps, double value)
{
    if (value == 0)
        return 0;
    const double a = std::fabs(value);
    const double e = QZDecimalExponent(a);
    const double power = std::pow(10.0, e);
    const double m = a / power;
    // The mantissa picks the nearest step. For 340, m=3.4 gives 250 with quarter steps and 500
    // without. 7.5 needs e>0, so 8 becomes 10 while 80 becomes 75.
    double step = 10;
    if (m < 1.5)
        step = 1;
    else if (m < 2.5)
        step = 2;
    else if (allowQuarterSteps && m < 3.5)
        step = 2.5;
    else if (m < 7.5)
        step = 5;
    else if (allowQuarterSteps && e > 0 && m < 8.5)
        step = 7.5;
    return signOf(value) * step * power;
}

double QZNiceNumber(double value) { return QZNiceNumberWithOptions(true, value); }

double QZNiceIntegerStep(double value)
{
    const double n = QZNiceNumberWithOptions(false, value);
    // Enforces a minimum step of 1 and keeps the sign. 0.3 gives a nice 0.2, which truncates to 0
    // and is raised to 1; -0.3 gives -1. A value of 0 also gives 1, because signOf treats 0 as
    // positive.
    return signOf(n) * std::fmax(1.0, std::trunc(std::fabs(n)));
}

double QZNiceTimeInterval(double seconds)
{
    const double a = std::fabs(seconds);
    double step;
    // 5400 s is 1.5 h; the mantissa 1.5 is not under 1.5, so it becomes 2 h = 7200. 200 s is 3.33
    // min, which becomes 2.5 min = 150.
    if (a > 3600)
        step = QZNiceNumber(a / 3600) * 3600;
    else if (a > 60)
        step = QZNiceNumber(a / 60) * 60;
    else if (a <= 5)
        step = 5;
    else if (a <= 15)
        step = 15;
    else if (a <= 30)
        step = 30;
    else
        step = 60;
    return signOf(seconds) * step;
}

double QZAxisOffsetForValue(double value)
{
    // Zero has no exponent; infinities and NaN have no axis start.
    if (value == 0 || !std::isfinite(value))
        return value;
    const double a = std::fabs(value);
    const int e = int(QZDecimalExponent(a));
    double result;
    // From 100 on, two digits are truncated: 3456 gives 3400. Below that, whole units plus a half
    // when the remainder is at least 0.5: 7.8 gives 7.5 and 47 gives 45.
    if (e > 1) {
        const double p = std::pow(10.0, e - 1);
        result = std::trunc(a / p) * p;
    } else {
        const double p = std::pow(10.0, e);
        double d = std::trunc(a / p);
        if (a / p - d >= 0.5)
            d += 0.5;
        result = d * p;
    }
    return signOf(value) * result;
}

// Half steps below 1 vanish here: 0.75 gives 0.
double QZAxisIntegerOffsetForValue(double value) { return std::trunc(QZAxisOffsetForValue(value)); }

double QZAxisTimeOffsetForValue(double seconds)
{
    const double a = std::fabs(seconds);
    double result;
    if (a > 3600) {
        result = QZAxisOffsetForValue(a / 3600) * 3600;
    } else if (a > 60) {
        const double wholeMinutes = std::trunc(a / 60) * 60;
        // From 600 s on, only whole minutes are kept. Below that, the leftover seconds add their
        // quarter minute: 200 s is 180 plus 15 = 195.
        result = wholeMinutes >= 600 ? wholeMinutes : wholeMinutes + quarterMinute(a - wholeMinutes);
    } else {
        result = quarterMinute(a);
    }
    return signOf(seconds) * result;
}

double QZRubberBandOffset(double distance, double maximum, double limit)
{
    const double rest = limit - maximum;
    // The stretch range is the larger of maximum and the room left up to limit. A NaN remainder
    // falls back to maximum.
    const double m = std::isnan(rest) ? maximum : std::fmax(maximum, rest);
    // Without room to stretch there is no offset (and no 0/0).
    if (!(m > 0))
        return 0;
    const double c = std::fmin(std::fabs(distance), m);
    // c/m lies in [0,1], so the sine runs from 0 to 1. For maximum 100, limit 300 and distance
    // 100, m=200 and the offset is trunc(70.7) = 70.
    return signOf(distance) * std::trunc(maximum * std::sin(std::numbers::pi / 2 * c / m));
}

double QZLogDampedOffset(double distance, double maximum, double limit)
{
    if (distance == 0)
        return 0;
    // A zero limit is reached by any distance.
    if (!(limit > 0))
        return signOf(distance) * maximum;
    const double c = std::fmin(std::fabs(distance), limit);
    // The log of c/limit is at most 0 and floored at -5, so (e+5)/5 lies in [0,1]. A distance of
    // one tenth of limit gives 0.8^5 = 0.32768 of maximum.
    const double e = std::fmax(std::log10(c / limit), -5.0);
    return signOf(distance) * maximum * std::pow((e + 5) / 5, 5);
}

double QZClamp(double value, double minimum, double maximum)
{
    // fmax picks minimum for a NaN value; fmin then caps at maximum.
    return std::fmin(std::fmax(value, minimum), maximum);
}

double QZCubicBezierValue(double t, double p0, double p1, double p2, double p3)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

double QZPaceFromSpeed(double speed) { return speed == 0 ? 0 : 1000 / speed; }

QString QZPluralText(qint64 count, const QString& zeroText, const QString& singularText, const QString& pluralText)
{
    if (count == 0)
        return zeroText;
    // Negative counts of magnitude 1 use the singular text too. Other negative counts use the
    // plural.
    if (count == 1 || count == -1)
        return singularText;
    return pluralText;
}

platform::ComparisonResult QZCompareIntegers(qint64 a, qint64 b)
{
    if (a < b)
        return platform::OrderedAscending;
    return a > b ? platform::OrderedDescending : platform::OrderedSame;
}

platform::ComparisonResult QZCompareLongIntegers(qint64 a, qint64 b) { return QZCompareIntegers(a, b); }

platform::ComparisonResult QZCompareDoubles(double a, double b)
{
    // The difference of two equal infinities is NaN, so they compare as the same.
    const double difference = a - b;
    if (difference < 0)
        return platform::OrderedAscending;
    return difference > 0 ? platform::OrderedDescending : platform::OrderedSame;
}

platform::ComparisonResult QZReverseComparisonResult(int result)
{
    if (result == platform::OrderedAscending)
        return platform::OrderedDescending;
    return result == platform::OrderedDescending ? platform::OrderedAscending : platform::OrderedSame;
}

void QZSwapIntegers(qint64& a, qint64& b) { std::swap(a, b); }
