// Suunto readers (Moveslink2 SML and older XML, MovesCount XML, the Movescount JSON wrapper):
// any bytes through the XML and JSON entries are taken or refused; a YES leaves no activity
// open and a refusal leaves no activity behind. Bytes that parse to a JSON object must import
// the same through the downloaded-map path.
#include "src/core/model/Activity.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/json/JSONImport.h"
#include "src/import/xml/XMLImport.h"

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>

namespace {

ImportReaders suuntoReaders()
{
    ImportReaders readers;
    readers.xml = XMLImport::importXMLData;
    readers.json = JSONImport::importJSONData;
    readers.jsonDictionary = JSONImport::importJSONMap;
    return readers;
}

// What an import left: its answer, each activity's description (without the random identity and
// the weather's date), its laps and every value of every point.
QString importedText(TarvikDataImport& data, bool taken)
{
    QString text = QString::number(taken);
    for (const auto& activity : data.data().activities()) {
        for (const QString& line : activity->debugDescriptionFull().split(QLatin1Char('\n')).mid(1))
            if (!line.contains(QLatin1String("uniqueId:")) && !line.startsWith(QLatin1String("    Date:")))
                text += line;
        text += QString::number(activity->originalLapData().size());
        if (const TrackRef track = activity->track()) {
            for (const TrackPoint& point : *track) {
                const std::optional<platform::Date> time = point.timeStamp();
                text += QStringLiteral("|%1 %2 %3 %4 %5%6")
                            .arg(time ? time->timeIntervalSinceReferenceDate() : -1.0, 0, 'g', 17)
                            .arg(point.coordinate().latitude(), 0, 'g', 17)
                            .arg(point.coordinate().longitude(), 0, 'g', 17)
                            .arg(point.coordinate().altitude(), 0, 'g', 17)
                            .arg(point.isSplitPoint())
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

void checkAnswer(TarvikDataImport& data, bool taken)
{
    if (taken && data.currentImportActivity())
        std::abort();
    if (!taken && data.data().countOfActivities() != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::setLogSink([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_suunto_import";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics that its destructor uses may already be gone.
    static auto* application = new QCoreApplication(argc, argv);
    (void)application;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    TarvikDataImport fromBytes(suuntoReaders());
    const bool taken = fromBytes.importFromData(input);
    checkAnswer(fromBytes, taken);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return 0;
    TarvikDataImport fromMap(suuntoReaders());
    const bool mapTaken = fromMap.importFromObject(document.object().toVariantMap());
    checkAnswer(fromMap, mapTaken);
    if (importedText(fromBytes, taken) != importedText(fromMap, mapTaken))
        std::abort();
    return 0;
}
