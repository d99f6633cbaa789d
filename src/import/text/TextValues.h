#pragma once

#include "platform/core/Date.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// Values read from the UTF-16 fields of text lines, for the per-row work of the line readers.
// Numbers and time stamps go through the import's fast forms of the XML values (the same results
// as the general parsers), never a QString conversion per field.
namespace TextImport {

// The number of a field (white space around ignored); none when it is no number.
std::optional<double> numberFromField(QStringView text);
// The number at the start of a field ("12,5" reads 12), 0 when it starts with none.
double numberOrZero(QStringView text);
// The length of the plain decimal ("-?digits(.digits)?", at most 15 digits) at the start of the
// text, with its value in `value`; 0 when the text starts with no such number. A field that is
// all plain decimal reads the same as by numberOrZero.
qsizetype readPlainDecimal(QStringView text, double& value);
// The same without its fraction; 0 beyond the 64-bit range.
double wholeNumberOrZero(QStringView text);
// A GPS time stamp as dateWithGPSTimeStamp reads it (UTC unless the text names an offset).
std::optional<platform::Date> dateFromGPSField(QStringView text);

// The field without double and single quotes at either end.
QStringView trimmedOfQuotes(QStringView text);
// The line without white space and line ends at either end.
QStringView trimmedLine(QStringView line);

// The line split at `separator` into views of it, outside double quotes only, so that a quoted
// text with the separator stays one field (the quotes stay in the field).
void splitRecord(QStringView line, QChar separator, std::vector<QStringView>& fields);
// The line split at every `separator` (no quoting), as views of it.
void splitAll(QStringView line, QChar separator, std::vector<QStringView>& fields);
// The line split at every run of blanks and tabs (no empty fields).
void splitAtBlanks(QStringView line, std::vector<QStringView>& fields);

} // namespace TextImport
