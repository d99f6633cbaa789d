// FIT decoder: any input decodes or fails cleanly, with and without the CRC test first; a clean
// end implies a matching file CRC.
#include "src/import/fit/GarminFitDecoder.h"

#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Reads every value it is given, so that the sanitizers see them.
struct TouchingDelegate : GarminFitDecoderDelegate {
    // Never checked; what matters is that each callback reads its values into it.
    double sum = 0;
    void garminFitDecoderWillProcessFile(GarminFitDecoder&, unsigned type) override { sum += type; }
    void garminFitDecoderFoundActivityWithTimestamp(GarminFitDecoder&, std::optional<platform::Date> time,
                                                   std::optional<platform::Date>, const std::optional<QByteArray>& rr) override
    {
        sum += time ? time->timeIntervalSinceReferenceDate() : 0;
        sum += rr ? rr->size() : 0;
    }
    void garminFitDecoderFoundSessionWithTimestamp(GarminFitDecoder&, std::optional<platform::Date>, double distance,
                                                  double time, qint64 calories, std::optional<platform::Date>, int sport,
                                                  int subSport, const std::optional<QByteArray>&) override
    {
        sum += distance + time + double(calories) + sport + subSport;
    }
    bool garminFitDecoderShouldImmportLapWithTimestamp(GarminFitDecoder&, platform::Date, double, double, double, bool) override
    {
        // Accepting every lap lets garminFitDecoderFoundLapWithTimestamp run, so lap fields get
        // read as well.
        return true;
    }
    void garminFitDecoderFoundLapWithTimestamp(GarminFitDecoder&, const GarminFitLap& lap) override
    {
        sum += lap.distance + double(lap.swimStroke.size());
    }
    void garminFitDecoderFoundLengthWithTimestamp(GarminFitDecoder&, const GarminFitLength& length) override
    {
        sum += length.totalTime;
    }
    void garminFitDecoderFoundCoordinateWithTimestamp(GarminFitDecoder&, const GarminFitCoordinate& p) override
    {
        sum += p.latitude + p.longitude + p.altitude + p.distance + p.speed + p.offset + double(p.leftRightBalance);
    }
    void garminFitDecoderFoundWeightScaleRecordWithDate(GarminFitDecoder&, const GarminFitWeightScale& w) override
    {
        sum += w.weight;
    }
    void garminFitDecoderFoundBloodPressureRecordWithDate(GarminFitDecoder&, platform::Date, qint64 hr, qint64, qint64) override
    {
        sum += double(hr);
    }
    void garminFitDecoderFoundRecoveryHeartrate(GarminFitDecoder&, qint64 hr, platform::Date) override { sum += double(hr); }
    void garminFitDecoderGearChangedToFrontToothCount(GarminFitDecoder&, qint64 a, qint64 b, qint64 c, qint64 d,
                                                     std::optional<platform::Date>) override
    {
        sum += double(a + b + c + d);
    }
};

} // namespace

// libFuzzer calls this once before the first input, so the silent sink covers every decode.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::setLogSink([](const QString&) {}); // a refusal logs a line; not wanted a million times
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Wraps the fuzzer's buffer without a copy; the buffer is valid only during this call, and so
    // is input.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // A fresh delegate and decoder for each input, so no state carries over from one input to the
    // next.
    TouchingDelegate delegate;
    GarminFitDecoder decoder;
    decoder.setDelegate(&delegate);
    // Computed on the same bytes, independently of what decodeData does.
    const bool valid = GarminFitDecoder::isValidFitData(input);
    // A decode that succeeds on data failing the CRC test aborts, which the fuzzer records as a
    // crash with this input.
    if (decoder.decodeData(input) && !valid)
        std::abort();
    return 0;
}
