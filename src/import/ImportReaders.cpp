#include "src/import/ImportReaders.h"

#include "src/import/GarminFitImport.h"

void ImportReaders::installBuiltInReaders()
{
    fit = [](TarvikDataImport& import, const QByteArray& data) { return importFitData(import, data); };
}
