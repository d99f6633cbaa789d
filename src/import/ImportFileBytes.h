#pragma once

#include <QByteArray>
#include <QString>
#include <limits>

// The bytes of a file being imported, mapped read-only from the page cache where possible: no
// copy and no fresh memory to fault in, which for a large file costs more than reading it.
// Other files (small ones, pipes, empty files, no free guard slot) are read. A file cut shorter by someone
// else while it is mapped would stop the program at the next read past its new end; a guard
// maps zeros there instead and the bytes count as truncated.
class ImportFileBytes {
public:
    // A file larger than maximumSize is neither mapped nor read: it is unreadable and tooLarge().
    explicit ImportFileBytes(const QString& path, qint64 maximumSize = std::numeric_limits<qint64>::max());
    ~ImportFileBytes();
    ImportFileBytes(const ImportFileBytes&) = delete;
    ImportFileBytes& operator=(const ImportFileBytes&) = delete;

    bool isReadable() const { return m_readable; }
    bool isTooLarge() const { return m_tooLarge; }
    // The file's size when it was opened (-1 when it could not be opened).
    qint64 fileSize() const { return m_fileSize; }
    // Valid while this object lives; copies of it must not outlive it.
    const QByteArray& bytes() const { return m_bytes; }
    bool isMapped() const { return m_mapping != nullptr; }
    // The file shrank while mapped: the bytes past its new end read as zeros.
    bool wasTruncated() const;

private:
    QByteArray m_bytes;
    void* m_mapping = nullptr;
    qsizetype m_mappedSize = 0;
    int m_slot = -1;
    qint64 m_fileSize = -1;
    bool m_readable = false;
    bool m_tooLarge = false;
};
