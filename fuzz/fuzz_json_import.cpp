// JSON entry (the service wrappers and the Nike+ documents): any bytes are taken or refused; a
// YES leaves no activity open and a refusal leaves no activity or log item behind. Bytes that
// parse to an object must import the same through the downloaded-map path.
#include "platform/core/Log.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/Activity.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/json/JSONImport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUtf8StringView>
#include <cstdint>
#include <cstdlib>

namespace {

ImportReaders jsonReaders()
{
    ImportReaders readers;
    readers.json = JSONImport::importJSONData;
    readers.jsonDictionary = JSONImport::importJSONMap;
    return readers;
}

// What an import left: its answer, each activity's description (without the random identity and
// the weather's date), its laps and points, and the log items' dates and weights.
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
                text += QStringLiteral("|%1 %2 %3 %4 %5%6%7")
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
    const TarvikAthlete* athlete = data.data().athlete();
    for (qsizetype index = 0; athlete && index < athlete->countOfWeightHistory(); ++index) {
        const auto& item = athlete->objectInWeightHistoryAtIndex(index);
        text += QStringLiteral("#%1 %2")
                    .arg(item->date() ? item->date()->timeIntervalSinceReferenceDate() : -1.0, 0, 'g', 17)
                    .arg(item->weight().toDouble(), 0, 'g', 17);
    }
    return text;
}

qsizetype logItemCount(TarvikDataImport& data)
{
    return data.data().athlete() ? data.data().athlete()->countOfWeightHistory() : 0;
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
    static char name[] = "fuzz_json_import";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics that its destructor uses may already be gone.
    static auto* application = new QCoreApplication(argc, argv);
    (void)application;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    TarvikDataImport fromBytes(jsonReaders());
    const bool taken = fromBytes.importFromData(input);
    if (taken && fromBytes.currentImportActivity())
        std::abort();
    if (!taken && (fromBytes.data().countOfActivities() != 0 || logItemCount(fromBytes) != 0))
        std::abort();

    // JSON text is UTF-8: the reader refuses anything else, while Qt's parser takes invalid
    // bytes inside strings as replacement characters. Only text both read is compared.
    if (!QUtf8StringView(input).isValidUtf8())
        return 0;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return 0;
    TarvikDataImport fromMap(jsonReaders());
    const bool mapTaken = fromMap.importFromObject(document.object().toVariantMap());
    if (mapTaken && fromMap.currentImportActivity())
        std::abort();
    if (importedText(fromBytes, taken) != importedText(fromMap, mapTaken))
        std::abort();
    return 0;
}
