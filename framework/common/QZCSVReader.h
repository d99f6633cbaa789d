#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// What one column of separated text feeds: the caller's key and how the text reads.
struct QZCSVReaderColumnMapping {
    QString key;
    bool isInt = false;
    bool isDouble = false;
    bool isDate = false;
    double valueFactor = 0;

    static QZCSVReaderColumnMapping columnMappingWithKey(const QString& key, bool isInt, bool isDouble, bool isDate,
                                                         double valueFactor)
    {
        return {key, isInt, isDouble, isDate, valueFactor};
    }
};

class QZCSVReader;

// The receiver of a reading. Every operation is optional: the reader calls only those that are set.
struct QZCSVReaderDelegate {
    // Before a record's fields, with the record's number.
    std::function<void(QZCSVReader&, qint64)> willImportRecord;
    // One mapped, non-empty field: true when it was taken.
    std::function<bool(QZCSVReader&, const QString&, const QZCSVReaderColumnMapping&)> importedCSVField;
    // After a record's fields, with the same number.
    std::function<void(QZCSVReader&, qint64)> didImportRecord;
};

// A header-driven reader of comma-, semicolon- or tab-separated lines: the first line names the
// columns (lower-cased), every further non-empty line is a record whose mapped fields go to the
// delegate. It interprets no values itself.
class QZCSVReader {
public:
    using Mappings = QHash<QString, QZCSVReaderColumnMapping>;

    virtual ~QZCSVReader() = default;

    // True when the delegate took at least one field. Mappings and delegate are kept (not owned)
    // until the next call.
    bool importCSVLines(const QStringList& lines, const Mappings* mappings, QZCSVReaderDelegate* delegate);
    // True when the first line splits into more than one column.
    bool isCSVData(const QStringList& lines) const;
    // The lower-cased columns of a header line (quotes kept) and its separator.
    static QStringList importCSVHeader(const QString& line, QChar& separator);
    // The line split at `trySeparator` when that gives more columns than `currentColumns`.
    static QStringList columnsForCSVHeader(const QString& line, const QStringList& currentColumns, QChar trySeparator,
                                           QChar& separator);
    // True when the delegate took a field of the record.
    bool importCSVRecord(const QStringList& fields, const QStringList& columnHeaders, const Mappings& columnDefinitions);
    // The delegate's answer; false without one.
    bool importCSVField(const QString& text, const QZCSVReaderColumnMapping& mapping);
    void willImportRecord(qint64 record);
    void didImportRecord(qint64 record);
    // The default mappings, for subclasses to provide; none here.
    virtual const Mappings* CSVColumnMapping() const { return nullptr; }

    QZCSVReaderDelegate* delegate() const { return m_delegate; }
    const Mappings* mappings() const { return m_mappings; }

private:
    QZCSVReaderDelegate* m_delegate = nullptr;
    const Mappings* m_mappings = nullptr;
};
