#include "src/import/ImportReaders.h"

#include "src/import/GarminFitImport.h"
#include "src/import/xml/XMLImport.h"

void ImportReaders::installBuiltInReaders()
{
    fit = [](TarvikDataImport& import, const QByteArray& data) { return importFitData(import, data); };
    refusal = unreadableFitDataReason;
    xml = XMLImport::importXMLData;
    prepare = XMLImport::parseXMLData;
}
