#pragma once

#include "src/import/text/CSVImportColumnMapping.h"

#include <QStringView>
#include <optional>
#include <vector>

class TarvikDataImport;

// The record readers of the CSV layouts; shared by the files of this folder only.
namespace TextImport {

// A row's fields paired with the mappings of their columns: a field with an empty header, an
// unknown header or empty text is left out.
struct CSVPairedField {
    QStringView text;
    CSVImportColumnMapping* mapping;
};

// The mapping of each header column, null where the layout has none (or the header is empty).
std::vector<CSVImportColumnMapping*> mappingsOfColumns(const QStringList& columnHeaders, CSVLayout& layout);
void pairFields(const std::vector<QStringView>& fields, const std::vector<CSVImportColumnMapping*>& columns,
                std::vector<CSVPairedField>& paired);

// A date of the summary and athlete tables: a GPS time stamp read as the computer's local time.
std::optional<platform::Date> localDateFromCSVText(QStringView text);

bool importCSVActivitySummaryRecord(TarvikDataImport& data, const std::vector<CSVPairedField>& fields);
bool importCSVAthleteLogRecord(TarvikDataImport& data, const std::vector<CSVPairedField>& fields);

// The time stamp, latitude and longitude of the previous accepted MotoACTV row.
struct MotoACTVPrevious {
    std::optional<qint64> timestamp;
    std::optional<double> latitude;
    std::optional<double> longitude;
};
bool importCSVMotoACTVRecord(TarvikDataImport& data, const std::vector<CSVPairedField>& fields,
                             MotoACTVPrevious& previous);

} // namespace TextImport
