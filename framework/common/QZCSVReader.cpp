/*
 * Imports text lines as CSV. The first line's header picks the separator that yields the most
 * columns, and its names are lowercased. Each later non-blank line is split at every separator
 * character, and each field is matched to a mapping through its column's header. The delegate is
 * told before and after each record, and is asked to take each mapped field. Mappings and delegate
 * are stored for the run, so the callbacks see the reader in use.
 */
#include "framework/common/QZCSVReader.h"

bool QZCSVReader::importCSVLines(const QStringList& lines, const Mappings* mappings, QZCSVReaderDelegate* delegate)
{
    // Stored before the size checks, so even a rejected call replaces the previous delegate and
    // mappings.
    m_mappings = mappings;
    m_delegate = delegate;
    // A header plus at least one record are needed.
    if (lines.size() < 2)
        return false;
    QChar separator = u',';
    const QStringList headers = importCSVHeader(lines.front(), separator);
    // A header with a single column is not treated as CSV.
    if (headers.size() < 2)
        return false;
    // Without mappings no field is taken, but the record callbacks still run for every record.
    static const Mappings noMappings;
    const Mappings& columnDefinitions = mappings ? *mappings : noMappings;
    bool any = false;
    qint64 record = 0;
    // Records are numbered from 0 over non-blank lines only, so a skipped blank line does not use
    // up a number.
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QString line = lines.at(index).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(separator);
        willImportRecord(record);
        // The call comes before || so every record is imported even after one has succeeded.
        any = importCSVRecord(fields, headers, columnDefinitions) || any;
        didImportRecord(record);
        ++record;
    }
    return any;
}

bool QZCSVReader::isCSVData(const QStringList& lines) const
{
    if (lines.isEmpty())
        return false;
    QChar separator = u',';
    return importCSVHeader(lines.front(), separator).size() > 1;
}

QStringList QZCSVReader::columnsForCSVHeader(const QString& line, const QStringList& currentColumns,
                                             QChar trySeparator, QChar& separator)
{
    QStringList columns = line.split(trySeparator);
    // Ties keep the earlier candidate, in the order comma, semicolon, tab. "a;b,c;d" splits into 2
    // by comma and 3 by semicolon, so semicolon wins.
    if (columns.size() <= currentColumns.size())
        return currentColumns;
    separator = trySeparator;
    return columns;
}

QStringList QZCSVReader::importCSVHeader(const QString& line, QChar& separator)
{
    QStringList columns;
    for (const QChar candidate : {QChar(u','), QChar(u';'), QChar(u'\t')})
        columns = columnsForCSVHeader(line, columns, candidate, separator);
    for (QString& column : columns)
        column = column.toLower();
    return columns;
}

bool QZCSVReader::importCSVRecord(const QStringList& fields, const QStringList& columnHeaders,
                                  const Mappings& columnDefinitions)
{
    bool taken = false;
    // Only positions that have both a header and a field are read. A short line leaves its
    // trailing columns unread, and extra fields are ignored.
    const qsizetype count = std::min(fields.size(), columnHeaders.size());
    for (qsizetype index = 0; index < count; ++index) {
        const QString& header = columnHeaders.at(index);
        const QString& field = fields.at(index);
        if (header.isEmpty() || field.isEmpty())
            continue;
        const auto mapping = columnDefinitions.constFind(header);
        if (mapping != columnDefinitions.constEnd())
            taken = importCSVField(field, *mapping) || taken;
    }
    return taken;
}

bool QZCSVReader::importCSVField(const QString& text, const QZCSVReaderColumnMapping& mapping)
{
    // A missing delegate or callback counts as the field not being taken.
    return m_delegate && m_delegate->importedCSVField && m_delegate->importedCSVField(*this, text, mapping);
}

void QZCSVReader::willImportRecord(qint64 record)
{
    if (m_delegate && m_delegate->willImportRecord)
        m_delegate->willImportRecord(*this, record);
}

void QZCSVReader::didImportRecord(qint64 record)
{
    if (m_delegate && m_delegate->didImportRecord)
        m_delegate->didImportRecord(*this, record);
}
