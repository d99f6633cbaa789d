// Import dispatch: any bytes are taken by a registered reader or end as unknown format, and a
// reader that gives up leaves nothing behind.
#include "src/import/TarvikDataImport.h"
#include "tests/src/import/TestTrackReader.h"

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
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    TarvikDataImport importData(testReaders());
    const bool taken = importData.importFromData(input);
    if (!taken && (importData.data().countOfActivities() != 0 || importData.currentImportActivity()))
        std::abort();
    if (taken == importData.importResult().dataInUnknownFormat)
        std::abort();
    return 0;
}
