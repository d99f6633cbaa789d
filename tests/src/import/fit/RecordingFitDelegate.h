/*
 * Implements each decoder delegate callback by appending its arguments to a vector, so a test can
 * decode and then inspect what arrived, in arrival order. decode runs a new GarminFitDecoder over
 * the data with this object as its delegate. The vectors are never cleared, so repeated decode
 * calls on one object accumulate. acceptLaps is the only input: it is the answer given each time
 * the decoder asks whether to import a lap.
 */
#pragma once

#include "src/import/fit/GarminFitDecoder.h"

#include <vector>

// Records every callback of the decoder as plain values, for tests.
struct RecordingFitDelegate : GarminFitDecoderDelegate {
    // Keeps the callback's optional times and RR buffer as they arrived.
    struct Activity {
        std::optional<platform::Date> timestamp, startTimestamp;
        std::optional<QByteArray> rrData;
    };
    // The field order matches the aggregate initialisation in the session callback. There the
    // start time comes second, although it arrives after calories.
    struct Session {
        std::optional<platform::Date> timestamp, startTimestamp;
        double distance, totalTime;
        qint64 calories;
        int sport, subSport;
        std::optional<QByteArray> rrData;
    };
    struct BloodPressure {
        platform::Date date;
        qint64 heartrate, systolic, diastolic;
    };
    struct Gear {
        qint64 frontTeeth, rearTeeth, front, rear;
    };

    // One entry per garminFitDecoderWillProcessFile call.
    std::vector<unsigned> fileTypes;
    std::vector<Activity> activities;
    std::vector<Session> sessions;
    std::vector<GarminFitLap> laps;
    // Holds the isAutoLap flag of every lap the decoder asked about, whether or not it was
    // accepted.
    std::vector<bool> autoLaps;
    std::vector<GarminFitLength> lengths;
    std::vector<GarminFitCoordinate> points;
    std::vector<GarminFitWeightScale> weights;
    std::vector<BloodPressure> bloodPressures;
    std::vector<std::pair<qint64, platform::Date>> recoveryHeartrates;
    std::vector<Gear> gears;
    // When false, every lap question is answered no.
    bool acceptLaps = true;

    void garminFitDecoderWillProcessFile(GarminFitDecoder&, unsigned fileType) override { fileTypes.push_back(fileType); }
    void garminFitDecoderFoundActivityWithTimestamp(GarminFitDecoder&, std::optional<platform::Date> timestamp,
                                                   std::optional<platform::Date> start,
                                                   const std::optional<QByteArray>& rr) override
    {
        activities.push_back({timestamp, start, rr});
    }
    void garminFitDecoderFoundSessionWithTimestamp(GarminFitDecoder&, std::optional<platform::Date> timestamp,
                                                  double distance, double totalTime, qint64 calories,
                                                  std::optional<platform::Date> start, int sport, int subSport,
                                                  const std::optional<QByteArray>& rr) override
    {
        sessions.push_back({timestamp, start, distance, totalTime, calories, sport, subSport, rr});
    }
    bool garminFitDecoderShouldImmportLapWithTimestamp(GarminFitDecoder&, platform::Date, double, double, double,
                                                      bool isAutoLap) override
    {
        // The lap's time, distance and other values are ignored; only the auto-lap flag is kept.
        autoLaps.push_back(isAutoLap);
        return acceptLaps;
    }
    void garminFitDecoderFoundLapWithTimestamp(GarminFitDecoder&, const GarminFitLap& lap) override { laps.push_back(lap); }
    void garminFitDecoderFoundLengthWithTimestamp(GarminFitDecoder&, const GarminFitLength& length) override
    {
        lengths.push_back(length);
    }
    void garminFitDecoderFoundCoordinateWithTimestamp(GarminFitDecoder&, const GarminFitCoordinate& point) override
    {
        points.push_back(point);
    }
    void garminFitDecoderFoundWeightScaleRecordWithDate(GarminFitDecoder&, const GarminFitWeightScale& values) override
    {
        weights.push_back(values);
    }
    void garminFitDecoderFoundBloodPressureRecordWithDate(GarminFitDecoder&, platform::Date date, qint64 heartrate,
                                                         qint64 systolic, qint64 diastolic) override
    {
        bloodPressures.push_back({date, heartrate, systolic, diastolic});
    }
    void garminFitDecoderFoundRecoveryHeartrate(GarminFitDecoder&, qint64 heartrate, platform::Date timestamp) override
    {
        recoveryHeartrates.emplace_back(heartrate, timestamp);
    }
    void garminFitDecoderGearChangedToFrontToothCount(GarminFitDecoder&, qint64 frontTeeth, qint64 rearTeeth,
                                                     qint64 front, qint64 rear, std::optional<platform::Date>) override
    {
        // The date of the gear change is dropped.
        gears.push_back({frontTeeth, rearTeeth, front, rear});
    }

    // Decodes the data with a fresh decoder; answers decodeData's answer.
    bool decode(const QByteArray& data)
    {
        // A new decoder per call, so no decoder state carries over from an earlier decode. This
        // object is passed as its delegate and so must outlive the call.
        GarminFitDecoder decoder;
        decoder.setDelegate(this);
        return decoder.decodeData(data);
    }
};
