// SportTracks fitlog, PWX, Polar exercise, Logbook and Nike+ XML: any bytes through the XML entry
// are taken or refused; a YES leaves no activity open and a refusal leaves no activity and no
// athlete-log item behind. Each import runs with the options the fitlog reader reads switched
// both ways by the input's length.
#include "src/core/library/TarvikAthlete.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::setLogSink([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_xml_logs_import";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics that its destructor uses may already be gone.
    static auto* application = new QCoreApplication(argc, argv);
    (void)application;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    ImportReaders readers;
    readers.xml = XMLImport::importXMLData;
    TarvikDataImport data(readers);
    data.options().importEmptyActivities = size % 2;
    data.options().importFitlogNameAsRoute = size % 3 == 0;
    data.options().fitlogCategoryImportOption = size % 4;
    const qsizetype logBefore = data.data().athlete() ? data.data().athlete()->countOfWeightHistory() : 0;
    const bool taken = data.importFromData(input);
    if (taken && data.currentImportActivity())
        std::abort();
    const qsizetype logAfter = data.data().athlete() ? data.data().athlete()->countOfWeightHistory() : 0;
    if (!taken && (data.data().countOfActivities() != 0 || logAfter != logBefore))
        std::abort();
    return 0;
}
