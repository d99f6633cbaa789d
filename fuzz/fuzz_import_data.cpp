// Import dispatch with every reader the application has, and the tests' text reader in the empty
// line slot: any bytes are taken by a reader or end as unknown format, and a reader that gives
// up leaves nothing behind.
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
    static const ImportReaders readers = [] {
        ImportReaders all = ImportReaders::builtIn();
        all.csv = readTestTrackLines;
        return all;
    }();
    TarvikDataImport importData(readers);
    const bool taken = importData.importFromData(input);
    if (!taken && (importData.data().countOfActivities() != 0 || importData.currentImportActivity()))
        std::abort();
    if (taken == importData.importResult().dataInUnknownFormat)
        std::abort();
    return 0;
}
