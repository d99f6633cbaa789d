/*
 * Fills every reader slot with the application's readers. The FIT, XML and JSON readers take the
 * raw bytes, and the CSV, NMEA, SDF and HRM readers take the decoded lines. The preparer parses
 * the bytes as JSON or as XML ahead of time, and the refusal check comes from the FIT code.
 */
#include "src/import/ImportReaders.h"

#include "src/import/GarminFitImport.h"
#include "src/import/json/JSONImport.h"
#include "src/import/text/TextImport.h"
#include "src/import/xml/XMLImport.h"

void ImportReaders::installBuiltInReaders()
{
    fit = [](TarvikDataImport& import, const QByteArray& data) { return importFitData(import, data); };
    refusal = unreadableFitDataReason;
    xml = XMLImport::importXMLData;
    json = JSONImport::importJSONData;
    jsonDictionary = JSONImport::importJSONMap;
    // Each entry takes the preparation only of the bytes it would parse itself.
    prepare = [](const QByteArray& data) {
        return XMLImport::isJSONText(data) ? JSONImport::parseJSONData(data) : XMLImport::parseXMLData(data);
    };
    csv = TextImport::importCSVLines;
    // The NMEA, SDF and HRM readers ignore the file address; only the CSV reader is given it.
    nmea = [](TarvikDataImport& import, const QStringList& lines, const std::optional<QUrl>&) {
        return TextImport::importNMEALines(import, lines);
    };
    sdf = [](TarvikDataImport& import, const QStringList& lines, const std::optional<QUrl>&) {
        return TextImport::importSuuntoSDFLines(import, lines);
    };
    hrm = [](TarvikDataImport& import, const QStringList& lines, const std::optional<QUrl>&) {
        return TextImport::importPolarHRMLines(import, lines);
    };
}
