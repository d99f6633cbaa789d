/*
 * Implements one GarminFitDecoder handler per message kind. Each handler reads raw slots through
 * the field-value helpers and reports to the delegate when one is set. The handlers share decoder
 * state. m_startTimestamp is set by the first session or the first timer start, reported at an
 * activity and then cleared. m_RRData is filled by HRV messages and reported and cleared at an
 * activity. m_lapTimestamps gets one entry per imported lap, is consumed by the record handler and
 * is cleared at an activity. The stop flags are driven by timer events and read by the record
 * handler, and the compressed-distance accumulators restart with each session. The order of
 * messages in the file therefore decides which sessions and activities see which data.
 */
#include "src/import/fit/GarminFitDecoder.h"
#include "src/import/fit/GarminFitFieldValues.h"

#include "src/core/calc/HeartrateVariability.h"

using namespace garmin_fit;

namespace {

// These are the event and event-type codes as read from the event message's raw Event and
// EventType slots.
constexpr quint64 kEventTimer = 0;
constexpr quint64 kEventRecoveryHeartRate = 21;
constexpr quint64 kEventFrontGearChange = 42;
constexpr quint64 kEventRearGearChange = 43;
constexpr quint64 kEventTypeStart = 0;
constexpr quint64 kEventTypeStopAll = 4;

} // namespace

void GarminFitDecoder::processFileId(const fit::FitMessage& message)
{
    if (m_delegate)
        m_delegate->garminFitDecoderWillProcessFile(*this, fileTypeCode(message.raw(fit::file_id::Type)));
}

void GarminFitDecoder::processActivity(const fit::FitMessage& message)
{
    // Drops lap times no record has used yet, so they cannot mark points of a later activity in a
    // chained file.
    m_lapTimestamps.clear();
    if (m_delegate)
        m_delegate->garminFitDecoderFoundActivityWithTimestamp(*this, dateValue(message, fit::activity::Timestamp),
                                                               m_startTimestamp, m_RRData);
    // Cleared after reporting, so the next activity starts without this activity's start time or
    // intervals.
    m_startTimestamp.reset();
    m_RRData.reset();
}

void GarminFitDecoder::processSession(const fit::FitMessage& message)
{
    using namespace fit::session;
    const std::optional<platform::Date> start = dateValue(message, StartTime);
    if (m_delegate)
        m_delegate->garminFitDecoderFoundSessionWithTimestamp(
            *this, start, scaledValue(message, TotalDistance, 100.0, 0.0), scaledValue(message, TotalTimerTime, 1000.0, 0.0),
            integerValue(message, TotalCalories), m_startTimestamp, sportCode(message.raw(Sport)),
            subSportCode(message.raw(SubSport)), m_RRData);
    // Only the first start time is kept; later sessions receive it as startTimestamp.
    if (!m_startTimestamp)
        m_startTimestamp = start;
    // The compressed distance starts again from zero in each session.
    m_accumulatedDistance16 = 0;
    m_lastDistance16 = 0;
}

void GarminFitDecoder::processLap(const fit::FitMessage& message)
{
    using namespace fit::lap;
    // Uses the later of Timestamp and StartTime; a lap with neither is dropped.
    const std::optional<platform::Date> time = laterDate(dateValue(message, Timestamp), dateValue(message, StartTime));
    if (!time || !m_delegate)
        return;
    const double totalTime = scaledValue(message, TotalTimerTime, 1000.0);
    const double elapsedTime = scaledValue(message, TotalElapsedTime, 1000.0);
    const double distance = scaledValue(message, TotalDistance, 100.0);
    const quint64 trigger = message.raw(LapTrigger);
    const bool isAutoLap = trigger == 1 || trigger == 2; // time or distance
    // A rejected lap queues no time, so no point gets marked as its start.
    if (!m_delegate->garminFitDecoderShouldImmportLapWithTimestamp(*this, *time, totalTime, elapsedTime, distance, isAutoLap))
        return;
    // Queued so that the next reported record becomes the lap's start point.
    m_lapTimestamps.append(*time);

    GarminFitLap lap;
    lap.timestamp = *time;
    lap.totalTime = totalTime;
    lap.elapsedTime = elapsedTime;
    lap.distance = distance;
    lap.avgSpeed = scaledValue(message, AvgSpeed, 1000.0);
    lap.maxSpeed = scaledValue(message, MaxSpeed, 1000.0);
    lap.calories = integerValue(message, TotalCalories);
    lap.avgHeartrate = integerValue(message, AvgHeartRate);
    lap.maxHeartrate = integerValue(message, MaxHeartRate);
    lap.avgCadence = integerValue(message, AvgCadence);
    lap.maxCadence = integerValue(message, MaxCadence);
    lap.avgPower = integerValue(message, AvgPower);
    lap.maxPower = integerValue(message, MaxPower);
    lap.totalAscent = integerValue(message, TotalAscent);
    lap.totalDescent = integerValue(message, TotalDescent);
    lap.swimStroke = swimStrokeName(message.raw(SwimStroke));
    m_delegate->garminFitDecoderFoundLapWithTimestamp(*this, lap);
}

void GarminFitDecoder::processEvent(const fit::FitMessage& message)
{
    using namespace fit::event;
    const quint64 event = message.raw(Event);
    const std::optional<platform::Date> time = dateValue(message, Timestamp);
    // The data holds front teeth in bits 24–31, the front gear number in bits 16–23, rear teeth in
    // bits 8–15 and the rear gear number in bits 0–7. Example: 0x34021C05 gives 52 front teeth,
    // front gear 2, 28 rear teeth and rear gear 5.
    if (event == kEventFrontGearChange || event == kEventRearGearChange) {
        // Without data the event says nothing about the gears.
        if (!message.has(Data) || !m_delegate)
            return;
        const quint64 data = message.raw(Data);
        m_delegate->garminFitDecoderGearChangedToFrontToothCount(*this, qint64((data >> 24) & 0xFF),
                                                                 qint64((data >> 8) & 0xFF), qint64((data >> 16) & 0xFF),
                                                                 qint64(data & 0xFF), time);
    } else if (event == kEventRecoveryHeartRate) {
        // Data is tried before Data16, and each must reach 20; if neither does, 0 remains and
        // nothing is reported.
        qint64 heartRate = 0;
        if (message.has(Data) && qint64(message.raw(Data)) >= kGarminFitLowestHeartRate)
            heartRate = qint64(message.raw(Data));
        else if (message.has(Data16) && qint64(message.raw(Data16)) >= kGarminFitLowestHeartRate)
            heartRate = qint64(message.raw(Data16));
        if (heartRate > 0 && time && m_delegate)
            m_delegate->garminFitDecoderFoundRecoveryHeartrate(*this, heartRate, *time);
    } else if (event == kEventTimer) {
        // A stop-all halts record processing. A start after it flags the next point as a forced
        // stop, and the first start also supplies the start time if no session has.
        const quint64 type = message.raw(EventType);
        if (type == kEventTypeStopAll) {
            m_currentlyStopped = true;
        } else if (type == kEventTypeStart) {
            if (m_currentlyStopped)
                m_markNextPointAsStop = true;
            m_currentlyStopped = false;
            // time may be absent here, in which case the start time stays unset.
            if (!m_startTimestamp)
                m_startTimestamp = time;
        }
    }
}

void GarminFitDecoder::processWeightScale(const fit::FitMessage& message)
{
    using namespace fit::weight_scale;
    const std::optional<platform::Date> date = dateValue(message, Timestamp);
    if (!date || !m_delegate)
        return;
    // A message carrying only a timestamp is skipped.
    bool anyValue = false;
    for (std::uint8_t slot = Weight; slot < SlotCount; ++slot)
        anyValue = anyValue || message.has(slot);
    if (!anyValue)
        return;
    GarminFitWeightScale values;
    values.date = *date;
    values.weight = scaledValue(message, Weight, 100.0);
    values.fatpercent = scaledValue(message, PercentFat, 100.0);
    values.waterpercent = scaledValue(message, PercentHydration, 100.0);
    values.visceralfatmass = scaledValue(message, VisceralFatMass, 100.0);
    values.bonemass = scaledValue(message, BoneMass, 100.0);
    values.musclemass = scaledValue(message, MuscleMass, 100.0);
    // The metabolic rates are scaled by 4, unlike the other weight-scale values, which are scaled
    // by 100.
    values.bmr = scaledValue(message, BasalMet, 4.0);
    values.amr = scaledValue(message, ActiveMet, 4.0);
    values.physique = integerValue(message, PhysiqueRating);
    values.metabolicage = integerValue(message, MetabolicAge);
    values.visceralfatrating = integerValue(message, VisceralFatRating);
    m_delegate->garminFitDecoderFoundWeightScaleRecordWithDate(*this, values);
}

void GarminFitDecoder::processBloodPressure(const fit::FitMessage& message)
{
    using namespace fit::blood_pressure;
    const std::optional<platform::Date> date = dateValue(message, Timestamp);
    if (!date || !m_delegate)
        return;
    // Any other heart-rate type hides the heart rate by passing −1.
    const bool averageHeartRate = message.raw(HeartRateType) == 0;
    const qint64 heartRate = averageHeartRate ? integerValue(message, HeartRate) : -1;
    m_delegate->garminFitDecoderFoundBloodPressureRecordWithDate(*this, *date, heartRate,
                                                                 integerValue(message, SystolicPressure),
                                                                 integerValue(message, DiastolicPressure));
}

void GarminFitDecoder::processHRVMessage(const fit::FitMessage& message)
{
    // Every interval of the message, in order: a message holds up to five.
    for (std::uint16_t i = 0; i < message.arrayCount; ++i) {
        // Entries equal to 0xFFFF are skipped.
        const std::uint16_t milliseconds = message.array[i];
        if (milliseconds == 0xFFFF)
            continue;
        // The array is created only when the first interval arrives, so an activity without
        // intervals receives nullopt.
        if (!m_RRData)
            m_RRData = QByteArray();
        appendRRValue(milliseconds, *m_RRData);
    }
}

void GarminFitDecoder::processLength(const fit::FitMessage& message)
{
    using namespace fit::length;
    // Uses the same timestamp rule as laps: the later of the two times, and a length without
    // either is dropped.
    const std::optional<platform::Date> time = laterDate(dateValue(message, Timestamp), dateValue(message, StartTime));
    if (!time || !m_delegate)
        return;
    GarminFitLength length;
    length.timestamp = *time;
    length.totalTime = scaledValue(message, TotalTimerTime, 1000.0);
    length.totalStrokes = integerValue(message, TotalStrokes);
    length.avgSpeed = scaledValue(message, AvgSpeed, 1000.0);
    length.calories = integerValue(message, TotalCalories);
    length.swimStroke = swimStrokeName(message.raw(SwimStroke));
    length.cadence = integerValue(message, AvgSwimmingCadence);
    // LengthType 1 makes the length active; any other value leaves it idle.
    length.active = message.raw(LengthType) == 1;
    m_delegate->garminFitDecoderFoundLengthWithTimestamp(*this, length);
}
