#pragma once

#include "platform/core/Comparison.h"

#include <QString>
#include <QtGlobal>

// Stateless number helpers shared by axes, scrolling, sorting and texts.

// trunc(log10(|value|)), one less below 1, so that |value| / 10^exponent lies in [1, 10].
double QZDecimalExponent(double value);
double QZRoundToFourSignificantDigits(double value);

// The nearest of 1, 2, (2.5), 5, (7.5 from 10 on) and 10 times a power of ten, signed.
double QZNiceNumberWithOptions(bool allowQuarterSteps, double value);
double QZNiceNumber(double value);
// A nice step of at least 1 (signed).
double QZNiceIntegerStep(double value);
// A nice step for seconds: nice hours, nice minutes, or 5, 15, 30, 60 seconds.
double QZNiceTimeInterval(double seconds);

// Axis start at or toward zero from value: two significant digits from 100 on,
// else whole or half units of the decade.
double QZAxisOffsetForValue(double value);
double QZAxisIntegerOffsetForValue(double value);
// Axis start for seconds, on whole minutes and quarter minutes.
double QZAxisTimeOffsetForValue(double seconds);

// Offset of a view dragged `distance` past its end: a quarter sine wave that never exceeds `maximum`.
double QZRubberBandOffset(double distance, double maximum, double limit);
// Offset growing logarithmically from 0 (at limit × 10^-5) to `maximum` (at limit).
double QZLogDampedOffset(double distance, double maximum, double limit);

// NaN gives minimum; minimum > maximum gives maximum.
double QZClamp(double value, double minimum, double maximum);
// One coordinate of a cubic Bezier curve at t.
double QZCubicBezierValue(double t, double p0, double p1, double p2, double p3);
// Seconds per kilometre for metres per second; 0 for a speed of 0.
double QZPaceFromSpeed(double speed);

// The zero text for 0, the singular text for 1 and -1, else the plural text.
QString QZPluralText(qint64 count, const QString& zeroText, const QString& singularText, const QString& pluralText);

platform::ComparisonResult QZCompareIntegers(qint64 a, qint64 b);
platform::ComparisonResult QZCompareLongIntegers(qint64 a, qint64 b);
// NaN compares as the same.
platform::ComparisonResult QZCompareDoubles(double a, double b);
// Ascending and descending swap; anything else becomes the same.
platform::ComparisonResult QZReverseComparisonResult(int result);

void QZSwapIntegers(qint64& a, qint64& b);
