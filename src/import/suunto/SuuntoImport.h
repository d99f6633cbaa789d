#pragma once

#include "platform/core/Date.h"
#include "src/core/model/TrackPointNumber.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <optional>
#include <string_view>
#include <vector>

class TarvikDataImport;
class QZXMLElement;

// The readers of Suunto's move files: Moveslink2 SML and its older XML, MovesCount XML and the
// Movescount downloader's JSON. They share one record per sample, one feeding stage and one
// table of Suunto's activity numbers.
namespace SuuntoImport {

// One sample as a reader collected it, in SI units (degrees, metres, bpm, rpm, °C, W).
struct SampleRecord {
    platform::Date time;
    bool hasPosition = false;
    double latitude = 0;
    double longitude = 0;
    std::optional<double> gpsAltitude;
    std::optional<double> pressureAltitude;
    // The altitude fed with the point: chosen for the whole list by the feeding stage.
    std::optional<double> altitude;
    TrackPointNumber distance;
    TrackPointNumber speed;
    TrackPointNumber cadence;
    TrackPointNumber heartrate;
    TrackPointNumber temperature;
    TrackPointNumber power;
    bool isLap = false;
    bool isStop = false;
};
using SampleRecords = std::vector<SampleRecord>;

// ---- feeding stage ----
// Sorts the records by time, folds records of one second, chooses the altitude source and feeds
// every record to the current import activity. Gaps above twice a positive interval become
// stops, for samples without events only. False when the list is empty or, with the length
// check, holds fewer than five distinct times.
bool importMovescount2Samples(TarvikDataImport& data, SampleRecords& records, double interval, bool hasEvents,
                              bool precheckSamples);
// Whether sorted records carry at least five distinct times.
bool importPrecheckMovescount2Samples(const SampleRecords& records);
void importSuuntoMovescount2Sample(TarvikDataImport& data, const SampleRecord& record, bool stop);

// ---- activity table and shared values ----
// The activity type id of a Suunto activity number; none for numbers not in the table.
std::optional<QString> suuntoMovescountActivityTypeIdForActivityID(qint64 activityID);
// Seconds of an "h:m:s" or "m:s" text; -1 for any other form.
double timeIntervalFromTimestampString(QStringView text);

// Local time stamps of one file, read in one zone resolved once: the computer's zone as it is
// when the file is read, or a fixed offset. A fixed offset is plain arithmetic; a changing zone
// asks for its offset only when a time leaves the span of the last offset.
class LocalZone {
public:
    // The computer's zone.
    LocalZone();
    explicit LocalZone(QTimeZone zone);
    const QTimeZone& zone() const { return m_zone; }
    // A GPS time stamp whose zone is not named, read as wall-clock time in this zone (as the
    // general parser reads it with a zone).
    std::optional<platform::Date> dateFromLocalText(std::string_view text);
    std::optional<platform::Date> dateFromLocalText(const QString& text);

private:
    int offsetAt(double unixSeconds);

    QTimeZone m_zone;
    std::optional<int> m_fixedOffset;
    double m_spanStart = 1;
    double m_spanEnd = 0;
    int m_spanOffset = 0;
};

// ---- MovesCount XML ----
// The document whose root element is "MovesCount": every move; true when one formed an activity.
bool importSuuntoMovesCount(TarvikDataImport& data, const QZXMLElement& root);

// ---- Moveslink2 SML and older XML ----
// One file: the header, and either new-style samples with events or older samples with a lap
// list; R-R data when given. True once a header is given.
bool importSuuntoMovescount2XML(TarvikDataImport& data, const QZXMLElement& header, const QZXMLElement& samples,
                                const QZXMLElement& laps, const QZXMLElement& samplesNew, const QZXMLElement& rrData);

// ---- Movescount JSON ----
// The zone of the moves: the profile's fixed offset from UTC, else the computer's zone.
QTimeZone timeZoneForSuuntoMovescountJSONData(const QJsonObject& wrapper);
// Every move of "activities"; true when any was read.
bool importSuuntoMovescountJSONActivities(TarvikDataImport& data, const QJsonArray& activities,
                                          const QTimeZone& zone);
bool importSuuntoMovescountJSONActivity(TarvikDataImport& data, const QJsonObject& move, LocalZone& zone);

} // namespace SuuntoImport
