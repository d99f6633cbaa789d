#pragma once

#include <QHash>
#include <QString>

class QByteArray;

namespace platform {

// The entries of one ".strings" file: "key" = "value"; lines with C-style
// comments. Escapes (\" \\ \n \t \r, octal \ddd, \Uxxxx and \uxxxx for a UTF-16
// unit) are decoded in keys and values alike, so a key that must hold the literal
// characters \U200A is written "\\U200A" in the file. Text is UTF-8, or UTF-16
// with a byte-order mark. resources/strings/README.md describes the format.
class StringTable {
public:
    StringTable() = default;

    // Parses file contents. On a syntax error the entries before it are kept and
    // `error` names the line.
    static StringTable parse(const QByteArray& data, QString* error = nullptr);
    // Reads and parses a file; a missing file gives an empty table and an error.
    static StringTable load(const QString& path, QString* error = nullptr);

    bool contains(const QString& key) const { return m_entries.contains(key); }
    // The text for `key`, or `fallback` when the table has none.
    QString value(const QString& key, const QString& fallback) const { return m_entries.value(key, fallback); }
    qsizetype size() const { return m_entries.size(); }
    const QHash<QString, QString>& entries() const { return m_entries; }

private:
    QHash<QString, QString> m_entries;
};

} // namespace platform
