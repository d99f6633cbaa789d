// Line-oriented readers (CSV in every layout, NMEA, Suunto SDF, Polar HRM): any bytes through the
// line dispatch are taken or end as unknown format; a YES leaves no activity open and a NO leaves
// no activity or athlete-log item behind. The same lines go through the framework's CSV reader.
#include "framework/common/QZCSVReader.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/import/TarvikDataImport.h"

#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>

namespace {

ImportReaders lineReaders()
{
    const ImportReaders builtIn = ImportReaders::builtIn();
    ImportReaders readers;
    readers.csv = builtIn.csv;
    readers.nmea = builtIn.nmea;
    readers.sdf = builtIn.sdf;
    readers.hrm = builtIn.hrm;
    return readers;
}

qsizetype athleteLogCount(TarvikDataImport& data)
{
    const TarvikAthlete* athlete = data.data().athlete();
    return athlete ? athlete->countOfWeightHistory() : 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::setLogSink([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    static const ImportReaders readers = lineReaders();
    TarvikDataImport data(readers);
    const bool taken = data.importFromData(input);
    if (taken && data.currentImportActivity())
        std::abort();
    if (!taken && (data.data().countOfActivities() != 0 || athleteLogCount(data) != 0 || data.currentImportActivity()))
        std::abort();
    if (taken == data.importResult().dataInUnknownFormat)
        std::abort();

    static const QZCSVReader::Mappings mappings = {
        {QStringLiteral("a"), QZCSVReaderColumnMapping::columnMappingWithKey(QStringLiteral("a"), true, false, false, 1)},
        {QStringLiteral("timestamp"), QZCSVReaderColumnMapping::columnMappingWithKey(QStringLiteral("t"), false, false, true, 1)}};
    qint64 fields = 0;
    qint64 openRecords = 0;
    QZCSVReaderDelegate delegate;
    delegate.willImportRecord = [&](QZCSVReader&, qint64) { ++openRecords; };
    delegate.didImportRecord = [&](QZCSVReader&, qint64) { --openRecords; };
    delegate.importedCSVField = [&](QZCSVReader&, const QString& text, const QZCSVReaderColumnMapping&) {
        if (text.isEmpty())
            std::abort();
        ++fields;
        return true;
    };
    QZCSVReader reader;
    const bool read = reader.importCSVLines(TarvikDataImport::linesFromData(input), &mappings, &delegate);
    if (read != (fields > 0) || openRecords != 0)
        std::abort();
    return 0;
}
