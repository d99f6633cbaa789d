#pragma once

#include <QString>
#include <QtGlobal>

// Lenient reading of numbers from text, as stored texts and user input expect:
// leading white space is skipped, "." is the decimal point whatever the locale,
// only the leading number counts ("12abc" is 12) and text without a leading
// number gives 0. Nothing here fails or throws.
namespace platform::NumberParsing {

double doubleValue(const QString& text);

// Integer part of the leading number ("3.9" is 3, "1e3" is 1); values beyond the
// range saturate at its ends.
qint64 longLongValue(const QString& text);
int intValue(const QString& text);

// True when the text starts (after blanks, a sign and leading zeros) with
// "Y", "y", "T", "t" or a digit 1 to 9.
bool boolValue(const QString& text);

} // namespace platform::NumberParsing
