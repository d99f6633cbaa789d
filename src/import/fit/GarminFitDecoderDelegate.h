/*
 * Declares the value structs and the abstract callback interface through which the FIT decoder
 * hands its results to a consumer: activities, sessions, laps, pool lengths, track points, weight
 * and blood-pressure records, recovery heart rates and gear changes. Numeric fields start at a
 * sentinel, mostly −1, so a consumer can tell a value the file lacked from a real zero; the
 * decoder overwrites only what a message carried. Before building a lap the decoder asks
 * garminFitDecoderShouldImmportLapWithTimestamp, and it reports the lap only when that returns
 * true. The activity and session callbacks also receive the start time and the RR intervals that
 * the decoder has gathered so far.
 */
#pragma once

#include "platform/core/Date.h"

#include <QByteArray>
#include <QString>
#include <limits>
#include <optional>

// A forward declaration is enough, because every callback takes the decoder only by reference.
class GarminFitDecoder;

// Values of one lap message; −1 where the file had none.
struct GarminFitLap {
    platform::Date timestamp;
    // −1 marks a value as absent; lapDictionaryFromGarminFitLap leaves out every field that is
    // below zero.
    double totalTime = -1, elapsedTime = -1, distance = -1, avgSpeed = -1, maxSpeed = -1;
    qint64 calories = -1, avgHeartrate = -1, maxHeartrate = -1, avgCadence = -1, maxCadence = -1;
    qint64 avgPower = -1, maxPower = -1, totalAscent = -1, totalDescent = -1;
    QString swimStroke; // null when the stroke has no name
};

// One pool length.
struct GarminFitLength {
    platform::Date timestamp;
    double totalTime = -1;
    qint64 totalStrokes = -1;
    double avgSpeed = -1;
    qint64 calories = -1;
    QString swimStroke;
    qint64 cadence = -1;
    bool active = false;
};

// Marks leftRightBalance as absent; the import compares against this exact value instead of
// testing for a negative one.
inline constexpr qint64 kGarminFitNoBalance = std::numeric_limits<qint64>::max();
// Heart rates below this are not heart rates (a strap without contact).
inline constexpr qint64 kGarminFitLowestHeartRate = 20;

// One reported record (track point).
struct GarminFitCoordinate {
    platform::Date timestamp;
    // Latitude, longitude and altitude fall back to 0 when missing, while distance and speed fall
    // back to −1; carriesNothing and the import test each field by its own sentinel.
    double offset = 0, latitude = 0, longitude = 0, altitude = 0, distance = -1, speed = -1;
    qint64 heartrate = -1, cadence = -1, power = -1;
    // −300 lies below absolute zero, so importedValuesOfGarminFitPoint treats it as no
    // temperature.
    double temperature = -300.0, verticalOscillation = -1, stanceTime = -1;
    qint64 leftRightBalance = kGarminFitNoBalance; // the left share in percent
    // isLapStart and offset are set on the first point after each imported lap; forcedStop is set
    // on the first point after the timer restarts from a stop-all.
    bool isLapStart = false, forcedStop = false;
};

struct GarminFitWeightScale {
    platform::Date date;
    // Each value stays −1 when its slot is absent from the weight-scale message.
    double weight = -1, fatpercent = -1, waterpercent = -1, visceralfatmass = -1, bonemass = -1,
           musclemass = -1, bmr = -1, amr = -1;
    qint64 physique = -1, metabolicage = -1, visceralfatrating = -1;
};

// What the FIT decoder reports; the decoder passes itself first. Values are in metres, seconds,
// metres per second, degrees and dates; sport codes are the FIT values plus two.
class GarminFitDecoderDelegate {
public:
    virtual ~GarminFitDecoderDelegate() = default;

    // fileType is the decoder's fileTypeCode of the file_id message's Type slot.
    virtual void garminFitDecoderWillProcessFile(GarminFitDecoder& decoder, unsigned fileType) = 0;
    // startTimestamp and rrData are what the decoder gathered before the activity message; the
    // decoder clears both right after this call.
    virtual void garminFitDecoderFoundActivityWithTimestamp(GarminFitDecoder& decoder,
                                                           std::optional<platform::Date> timestamp,
                                                           std::optional<platform::Date> startTimestamp,
                                                           const std::optional<QByteArray>& rrData) = 0;
    // Here totalDistance and totalTime default to 0, not −1. startTimestamp is the decoder's value
    // from before this session, so for the first session it may be empty.
    virtual void garminFitDecoderFoundSessionWithTimestamp(GarminFitDecoder& decoder,
                                                          std::optional<platform::Date> timestamp,
                                                          double totalDistance, double totalTime,
                                                          qint64 totalCalories,
                                                          std::optional<platform::Date> startTimestamp,
                                                          int sport, int subSport,
                                                          const std::optional<QByteArray>& rrData) = 0;
    // Spelled as the protocol spells it.
    virtual bool garminFitDecoderShouldImmportLapWithTimestamp(GarminFitDecoder& decoder, platform::Date timestamp,
                                                              double totalTime, double elapsedTime,
                                                              double distance, bool isAutoLap) = 0;
    // Called only for laps that the should-import callback accepted, and only after the lap's time
    // is queued to mark the next point.
    virtual void garminFitDecoderFoundLapWithTimestamp(GarminFitDecoder& decoder, const GarminFitLap& lap) = 0;
    virtual void garminFitDecoderFoundLengthWithTimestamp(GarminFitDecoder& decoder, const GarminFitLength& length) = 0;
    virtual void garminFitDecoderFoundCoordinateWithTimestamp(GarminFitDecoder& decoder,
                                                             const GarminFitCoordinate& point) = 0;
    virtual void garminFitDecoderFoundWeightScaleRecordWithDate(GarminFitDecoder& decoder,
                                                               const GarminFitWeightScale& values) = 0;
    // heartrate is −1 unless the message's heart-rate type is 0; the pressures are −1 when absent.
    virtual void garminFitDecoderFoundBloodPressureRecordWithDate(GarminFitDecoder& decoder, platform::Date date,
                                                                 qint64 heartrate, qint64 systolicPressure,
                                                                 qint64 diastolicPressure) = 0;
    // The heart rate passed here is at least kGarminFitLowestHeartRate.
    virtual void garminFitDecoderFoundRecoveryHeartrate(GarminFitDecoder& decoder, qint64 heartrate,
                                                       platform::Date timestamp) = 0;
    // All four counts come from one packed data value of a front or rear gear-change event.
    virtual void garminFitDecoderGearChangedToFrontToothCount(GarminFitDecoder& decoder, qint64 frontToothCount,
                                                             qint64 rearToothCount, qint64 frontNumber,
                                                             qint64 rearNumber,
                                                             std::optional<platform::Date> timestamp) = 0;
};
