// FIT import: any bytes, given a fitting file CRC so that the decoder meets them, are imported or
// refused; a YES leaves no activity open and a refusal leaves neither activities nor log items.
#include "src/core/library/TarvikAthlete.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/fit/protocol/FitCrc.h"

#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::setLogSink([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    // The last byte chooses whether the CRC is made to fit; most mutations would fail it otherwise.
    if (size > 3 && (data[size - 1] & 1)) {
        const std::uint16_t crc = fit::fitCrc(0, data, size - 2);
        input[qsizetype(size) - 2] = char(crc & 0xFF);
        input[qsizetype(size) - 1] = char(crc >> 8);
    }
    TarvikDataImport importData;
    const bool taken = importData.importFromData(input);
    if (taken && importData.currentImportActivity())
        std::abort();
    const TarvikAthlete* athlete = importData.data().athlete();
    if (!taken && (importData.data().countOfActivities() != 0 || (athlete && athlete->countOfWeightHistory() != 0)))
        std::abort();
    return 0;
}
