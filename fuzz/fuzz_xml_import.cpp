// XML entry (GPX, TCX and what the root dispatch sends on): any bytes through the import data set
// are taken or refused; a YES leaves no activity open and a refusal leaves no activity behind.
// Where GPX segments are read by the scanner, the tree must read the same activities.
#include "src/core/model/Activity.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"

#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The activities an import leaves, as text: their descriptions (without the random identity and
// the weather's date, which prints an address) and every value of every point.
QString activitiesText(TarvikDataImport& data)
{
    QString text;
    for (const auto& activity : data.data().activities()) {
        for (const QString& line : activity->debugDescriptionFull().split(QLatin1Char('\n')).mid(1))
            if (!line.contains(QLatin1String("uniqueId:")) && !line.startsWith(QLatin1String("    Date:")))
                text += line;
        if (const TrackRef track = activity->track()) {
            for (const TrackPoint& point : *track) {
                const std::optional<platform::Date> time = point.timeStamp();
                text += QStringLiteral("|%1 %2 %3 %4 %5%6")
                            .arg(time ? time->timeIntervalSinceReferenceDate() : -1.0, 0, 'g', 17)
                            .arg(point.coordinate().latitude(), 0, 'g', 17)
                            .arg(point.coordinate().longitude(), 0, 'g', 17)
                            .arg(point.coordinate().altitude(), 0, 'g', 17)
                            .arg(point.isStop())
                            .arg(point.isForcedStop());
                for (int channel = 0; channel < TrackPoint::kChannelCount; ++channel) {
                    const TrackPointNumber number = point.value(TrackPoint::Channel(channel));
                    text += number ? QStringLiteral(" %1").arg(number.doubleValue(), 0, 'g', 17) : QStringLiteral(" -");
                }
            }
        }
    }
    return text;
}

QString importedWith(const QByteArray& input, XMLImport::XMLParsing parsing, bool& scanned)
{
    TarvikDataImport data;
    const std::shared_ptr<void> parsed = XMLImport::parseXMLDataWith(input, parsing);
    scanned = XMLImport::scansGPXSegments(parsed);
    const bool taken = XMLImport::importParsedXMLData(data, input, parsed);
    return QString::number(taken) + activitiesText(data);
}

} // namespace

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
    bool scanned = false, treeScanned = false;
    const QString scanning = importedWith(input, XMLImport::XMLParsing::ScanningGPXSegments, scanned);
    if (scanned && scanning != importedWith(input, XMLImport::XMLParsing::WholeTree, treeScanned))
        std::abort();
    return 0;
}
