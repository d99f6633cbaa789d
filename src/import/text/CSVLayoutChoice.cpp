/*
 * Chooses the layout whose headers best match the file, with the header line and the separator.
 * Each of the first 20 non-blank lines is split at whichever of ",", ";" or tab yields the most
 * columns, and the columns are lower-cased and stripped of quotes. Each layout scores the number
 * of columns it knows. The highest score over all lines wins, and ties keep the earlier line and
 * the earlier layout.
 */
#include "src/import/text/CSVImportColumnMapping.h"

#include "src/import/text/TextValues.h"

namespace TextImport {

namespace {

// Only these first lines of a file may hold the header.
constexpr qsizetype kCSVHeaderCandidateLines = 20;

// The result is copied into a QString because the view may refer to a temporary, such as the
// lowered column in importCSVHeader, which dies at the end of the statement.
QString trimmedOfHeaderQuotes(const QString& column)
{
    return trimmedOfQuotes(column).toString();
}

} // namespace

QStringList columnsForCSVHeader(const QString& line, const QStringList& current, QChar trySeparator, QChar& separator)
{
    // For "a;b;c" after a comma split that gave 1 column, ";" gives 3, which is more, so it
    // becomes the separator.
    QStringList columns = line.split(trySeparator);
    if (columns.size() <= current.size())
        return current;
    separator = trySeparator;
    return columns;
}

QStringList importCSVHeader(const QString& line, QChar& separator)
{
    QStringList columns;
    for (const QChar candidate : {QChar(u','), QChar(u';'), QChar(u'\t')})
        columns = columnsForCSVHeader(line, columns, candidate, separator);
    for (QString& column : columns)
        column = trimmedOfHeaderQuotes(column.toLower());
    return columns;
}

int numberOfMatchingFieldsForColumns(const QStringList& columns, const CSVLayout& layout)
{
    int matches = 0;
    for (const QString& column : columns)
        matches += layout.contains(column);
    return matches;
}

int bestMatchingCSVMappingForHeaderline(const QString& line, const QList<CSVLayout>& layouts,
                                        QStringList& columnHeaders, int& matchingFields, QChar& separator)
{
    // Local, so the caller's separator changes only when a layout wins.
    QChar lineSeparator = u',';
    const QStringList columns = importCSVHeader(line, lineSeparator);
    int best = -1;
    for (qsizetype index = 0; index < layouts.size(); ++index) {
        const int score = numberOfMatchingFieldsForColumns(columns, layouts.at(index));
        // The caller's score is the floor to beat; with 0, a line with no known column returns -1.
        if (score > matchingFields) {
            matchingFields = score;
            best = int(index);
        }
    }
    if (best >= 0) {
        columnHeaders = columns;
        separator = lineSeparator;
    }
    return best;
}

int bestMatchingCSVMappingForLines(const QStringList& lines, const QList<CSVLayout>& layouts,
                                   QStringList& columnHeaders, qsizetype& headerLineIndex, QChar& separator)
{
    int best = -1;
    int bestScore = 0;
    const qsizetype candidates = std::min(lines.size(), kCSVHeaderCandidateLines);
    for (qsizetype index = 0; index < candidates; ++index) {
        const QString& line = lines.at(index);
        if (trimmedLine(line).isEmpty())
            continue;
        int lineScore = 0;
        QStringList lineHeaders;
        QChar lineSeparator = u',';
        const int layout = bestMatchingCSVMappingForHeaderline(line, layouts, lineHeaders, lineScore, lineSeparator);
        if (layout >= 0 && lineScore > bestScore) {
            best = layout;
            bestScore = lineScore;
            columnHeaders = lineHeaders;
            headerLineIndex = index;
            separator = lineSeparator;
        }
    }
    return best;
}

} // namespace TextImport
