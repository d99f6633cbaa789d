/*
 * Every decoder callback is overridden to do nothing but bump one shared tally, so a timed decode
 * measures the decoder plus a few increments. Only the coordinate callback also advances points,
 * and the lap question is answered yes, so no lap is declined. Neither counter is ever reset here,
 * so a caller that reuses one delegate across decodes must assign a fresh one before each decode.
 */
#pragma once

// A FIT decoder delegate that only counts what it is told: the decoder alone, as a reference
// for what the import adds on the same file.
#include "src/import/fit/GarminFitDecoder.h"

#include <cstddef>

namespace tarvik::bench {

struct CountingFitDelegate : GarminFitDecoderDelegate {
    // Both start at zero, and callbacks grows by one in every override below, including the
    // coordinate one.
    std::size_t callbacks = 0, points = 0;
    void garminFitDecoderWillProcessFile(GarminFitDecoder&, unsigned) override { ++callbacks; }
    void garminFitDecoderFoundActivityWithTimestamp(GarminFitDecoder&, std::optional<platform::Date>,
                                                   std::optional<platform::Date>, const std::optional<QByteArray>&) override
    {
        ++callbacks;
    }
    void garminFitDecoderFoundSessionWithTimestamp(GarminFitDecoder&, std::optional<platform::Date>, double, double,
                                                  qint64, std::optional<platform::Date>, int, int,
                                                  const std::optional<QByteArray>&) override
    {
        ++callbacks;
    }
    // Answers yes for every lap, so the counts reflect a decode that declines nothing.
    bool garminFitDecoderShouldImmportLapWithTimestamp(GarminFitDecoder&, platform::Date, double, double, double, bool) override
    {
        ++callbacks;
        return true;
    }
    void garminFitDecoderFoundLapWithTimestamp(GarminFitDecoder&, const GarminFitLap&) override { ++callbacks; }
    void garminFitDecoderFoundLengthWithTimestamp(GarminFitDecoder&, const GarminFitLength&) override { ++callbacks; }
    void garminFitDecoderFoundCoordinateWithTimestamp(GarminFitDecoder&, const GarminFitCoordinate&) override
    {
        ++callbacks;
        // Only here does points grow, so it equals the number of coordinates reported.
        ++points;
    }
    void garminFitDecoderFoundWeightScaleRecordWithDate(GarminFitDecoder&, const GarminFitWeightScale&) override { ++callbacks; }
    void garminFitDecoderFoundBloodPressureRecordWithDate(GarminFitDecoder&, platform::Date, qint64, qint64, qint64) override
    {
        ++callbacks;
    }
    void garminFitDecoderFoundRecoveryHeartrate(GarminFitDecoder&, qint64, platform::Date) override { ++callbacks; }
    void garminFitDecoderGearChangedToFrontToothCount(GarminFitDecoder&, qint64, qint64, qint64, qint64,
                                                     std::optional<platform::Date>) override
    {
        ++callbacks;
    }
};

} // namespace tarvik::bench
