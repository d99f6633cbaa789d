// XML entry (GPX, TCX and what the root dispatch sends on): any bytes through the import data set
// are taken or refused; a YES leaves no activity open and a refusal leaves no activity behind.
#include "src/import/TarvikDataImport.h"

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
    ImportReaders readers;
    readers.installBuiltInReaders();
    readers.fit = nullptr; // the FIT reader has its own target
    TarvikDataImport importData(readers);
    const bool taken = importData.importFromData(input);
    if (taken && importData.currentImportActivity())
        std::abort();
    if (!taken && importData.data().countOfActivities() != 0)
        std::abort();
    return 0;
}
