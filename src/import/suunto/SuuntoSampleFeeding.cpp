/*
 * Turns a reader's sample records into track points of a newly created current import activity.
 * The list is sorted by time, optionally checked for enough distinct times, and given one altitude
 * source for the whole list. It is then walked by whole second: records sharing a second are
 * folded into the first of them, and only that record is fed, marked as a stop after a long gap.
 */
#include "src/import/TarvikDataImport.h"
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/xml/XMLValues.h"

#include <algorithm>
#include <cmath>

namespace SuuntoImport {

namespace {

enum class AltitudeSource { None, Pressure, GPS };

// Barometric altitude wins when any record has it and either no record has GPS altitude or the
// option prefers it. A record lacking the chosen source keeps the altitude it already had.
AltitudeSource altitudeSource(const SampleRecords& records, bool preferBarometric)
{
    bool pressure = false;
    bool gps = false;
    for (const SampleRecord& record : records) {
        pressure = pressure || record.pressureAltitude.has_value();
        gps = gps || record.gpsAltitude.has_value();
    }
    if (pressure && (!gps || preferBarometric))
        return AltitudeSource::Pressure;
    return gps ? AltitudeSource::GPS : AltitudeSource::None;
}

double wholeSeconds(platform::Date time)
{
    return std::trunc(time.timeIntervalSinceReferenceDate());
}

template <typename Value> void takeIfMissing(Value& value, const Value& later)
{
    if (!value)
        value = later;
}

// The values the later record of the same second has and the first lacks.
void foldInto(SampleRecord& record, const SampleRecord& later)
{
    if (!record.hasPosition && later.hasPosition) {
        record.hasPosition = true;
        record.latitude = later.latitude;
        record.longitude = later.longitude;
    }
    takeIfMissing(record.gpsAltitude, later.gpsAltitude);
    takeIfMissing(record.pressureAltitude, later.pressureAltitude);
    takeIfMissing(record.altitude, later.altitude);
    takeIfMissing(record.distance, later.distance);
    takeIfMissing(record.speed, later.speed);
    takeIfMissing(record.cadence, later.cadence);
    takeIfMissing(record.heartrate, later.heartrate);
    takeIfMissing(record.temperature, later.temperature);
    takeIfMissing(record.power, later.power);
    // The first record's values win, and the later one only fills gaps; a lap or stop mark on any
    // folded record is kept.
    record.isLap = record.isLap || later.isLap;
    record.isStop = record.isStop || later.isStop;
}

} // namespace

bool importPrecheckMovescount2Samples(const SampleRecords& records)
{
    int changes = 0;
    // Neighbour changes equal distinct times minus one only on a sorted list. The fourth change
    // means five distinct times, so times 0,0,1,2,3,4 pass.
    for (size_t index = 1; index < records.size(); ++index)
        if (records[index].time != records[index - 1].time && ++changes == 4)
            return true;
    return false;
}

bool importMovescount2Samples(TarvikDataImport& data, SampleRecords& records, double interval, bool hasEvents,
                              bool precheckSamples)
{
    // The stable sort keeps reader order among equal times, so folding favours the earliest-read
    // record. The caller's list is left sorted and altered.
    std::stable_sort(records.begin(), records.end(),
                     [](const SampleRecord& a, const SampleRecord& b) { return a.time < b.time; });
    if (precheckSamples && !importPrecheckMovescount2Samples(records))
        return false;
    const AltitudeSource source = altitudeSource(records, data.options().preferBarometricElevationReading);
    // An empty list returns before any activity is created, as does a failed precheck.
    if (records.empty())
        return false;
    const bool gapsAreStops = interval > 0 && !hasEvents;
    const double threshold = 2 * interval;
    data.createCurrentImportActivity();
    XMLImport::reserveTrackPoints(data, qsizetype(records.size()));
    std::optional<double> previousSecond;
    for (size_t index = 0; index < records.size();) {
        SampleRecord& record = records[index];
        const double second = wholeSeconds(record.time);
        size_t next = index + 1;
        for (; next < records.size() && wholeSeconds(records[next].time) == second; ++next)
            foldInto(record, records[next]);
        if (source == AltitudeSource::Pressure && record.pressureAltitude)
            record.altitude = record.pressureAltitude;
        else if (source == AltitudeSource::GPS && record.gpsAltitude)
            record.altitude = record.gpsAltitude;
        // The first fed point is never a stop. With interval 1 the threshold is 2, so seconds 10
        // then 13 mark the point at 13 as a stop.
        const bool stop = gapsAreStops && previousSecond && second - *previousSecond > threshold;
        importSuuntoMovescount2Sample(data, record, stop);
        previousSecond = second;
        index = next;
    }
    return true;
}

void importSuuntoMovescount2Sample(TarvikDataImport& data, const SampleRecord& record, bool stop)
{
    // A record without a position is fed with latitude and longitude 0, and a missing altitude is
    // fed as 0.
    data.importTrackPointWithTimestamp(record.time, 0.0, record.hasPosition ? record.latitude : 0.0,
                                       record.hasPosition ? record.longitude : 0.0, record.altitude.value_or(0.0),
                                       record.distance, record.speed, record.temperature, record.heartrate,
                                       record.cadence, record.power, record.isLap, record.isStop || stop);
}

} // namespace SuuntoImport
