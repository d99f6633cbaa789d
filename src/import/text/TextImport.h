#pragma once

#include "platform/core/Date.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <optional>

class TarvikDataImport;

// The line-oriented readers the dispatch tries in turn: CSV in seven layouts, NMEA logs, Suunto
// SDF and Polar HRM files. Each answers yes when it took the lines.
namespace TextImport {

// ---- CSV ----
// The records of a file in one of the known layouts: track points of one activity, activities
// without track (summary table) or athlete-log items. `fileURL` dates tracks whose rows hold only
// elapsed times.
bool importCSVLines(TarvikDataImport& data, const QStringList& lines, const std::optional<QUrl>& fileURL);
// The file's creation date; the current time without a file or without one.
platform::Date importActivityTrackStartDateFromFileURL(const std::optional<QUrl>& fileURL);

// ---- NMEA ----
bool importNMEALines(TarvikDataImport& data, const QStringList& lines);
// "hh:mm:ss" of a time field (fractions dropped); none when shorter than 6 characters.
std::optional<QString> decodeNMEATime(QStringView field);
// Degrees of a "dddmm.mmmm" field, negated for "S" and "W"; 0 when malformed.
double decodeNMEAAngle(QStringView field, QStringView sign);
// "yyyy-mm-dd" of a "ddmmyy" field, years above 83 in the 1900s; none when malformed.
std::optional<QString> GPSDateFromRMCDate(QStringView field);

// ---- Suunto SDF ----
bool importSuuntoSDFLines(TarvikDataImport& data, const QStringList& lines);
// The value of a "name=value" line that starts with `parameter` (with its "="); none when the
// line does not or the value is empty.
std::optional<QStringView> parameterContentInINIParametersLine(QStringView line, QStringView parameter);
// "yyyy-mm-dd h:m:s" of an SDF date ("d.m.yyyy") and time ("h:m:s" or "h:m.s"); none when malformed.
std::optional<QString> GPSTimeStampFromSuuntoSDFDate(QStringView date, QStringView time);
// The same of one "date time" value.
std::optional<QString> GPSTimeStampFromSuuntoSDFDate(QStringView dateAndTime);

// ---- Polar HRM ----
bool importPolarHRMLines(TarvikDataImport& data, const QStringList& lines);
// The start of a recording ("yyyymmdd" and "h:mm:ss[.f][ Uhr]"), taken as UTC; none when unreadable.
std::optional<platform::Date> makeTimestampFromPolarDate(QStringView date, QStringView startTime);

struct PolarSMode {
    bool haveSpeed = false;
    bool haveCadence = false;
    bool haveAltitude = false;
    bool havePower = false;
    bool metricUnits = true;
};
// The mode flags of "SMode="; fields stay as they were when the text is too short for them.
void decodePolarSMode(QStringView text, PolarSMode& mode);

} // namespace TextImport
