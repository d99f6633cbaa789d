#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QString>
#include <memory>
#include <optional>

namespace platform {

// Cocoa error codes of file operations.
enum FileErrorCode : qint64 {
    FileReadUnknownError = 256,
    FileReadNoSuchFileError = 260,
    FileReadInvalidFileNameError = 258,
    FileWriteUnknownError = 512,
    FileWriteInvalidFileNameError = 514,
    FileWriteOutOfSpaceError = 640,
};

class FileWrapper;
using FileWrapperRef = std::shared_ptr<FileWrapper>;

// A tree of directory and regular-file nodes mirroring a document package.
//
// Nodes read from disk remember the file they came from and read its contents only
// when asked (and then every time: contents read from disk are not kept, so a package
// with thousands of track files costs no memory until a track is needed).
//
// Writing a tree somewhere new builds the package in a temporary directory beside the
// target, hard-links every unchanged file from where it already is, writes only nodes
// that hold new contents, and then swaps the new package in with one atomic exchange; a
// failed write leaves the previous package as it was. Where the file system cannot exchange
// two folders, the new package's entries are moved into the old one under a journal kept in
// the package (FileWrapperJournal), so that the path never stands empty.
//
// A tree that asks for it (setWritesInPlace) is written back where it was read from (or last
// written) in place, touching only what changed: each new or replaced file is first written
// under a temporary name in its own folder and flushed (a replacement with the same bytes is
// left alone); then a journal lists the renames over the old files (files in sub-folders
// first, then the top-level files, those named to setWritesInPlace at the very end, in that
// order) and the deletions of what left the tree, and they are carried out. A kill at any
// moment thus leaves the old package whole, or a journal that the next open or write
// carries to the end: files that belong together (an activity's summary and its track)
// never end up one old and one new.
//
// Reading a package first finishes such a journal and removes staging folders that writes
// cut off left beside the package or inside it.
//
// Afterwards every node that reached the disk refers to its file there; one that did
// not (a failed write) keeps its contents and is written by the next write.
//
// The tree is changed on one thread at a time; reading contents may happen on other
// threads at the same time as a write.
class FileWrapper {
public:
    enum class Kind { Directory, RegularFile };

    static FileWrapperRef directory(const QMap<QString, FileWrapperRef>& children = {});
    static FileWrapperRef regularFile(const QByteArray& contents, const QString& preferredFilename = {});
    // Reads the tree at the path (file contents stay on disk). Symbolic links inside the
    // tree are skipped; a link at the path itself is followed.
    static FileWrapperRef fromPath(const QString& path, Error* error = nullptr);

    ~FileWrapper();
    FileWrapper(const FileWrapper&) = delete;
    FileWrapper& operator=(const FileWrapper&) = delete;

    Kind kind() const { return m_kind; }
    bool isDirectory() const { return m_kind == Kind::Directory; }
    bool isRegularFile() const { return m_kind == Kind::RegularFile; }

    // The name the node would like to have; filename is the name it has in its parent.
    const QString& preferredFilename() const { return m_preferredFilename; }
    void setPreferredFilename(const QString& name) { m_preferredFilename = name; }
    const QString& filename() const { return m_filename; }

    // Directory nodes: children by file name.
    const QMap<QString, FileWrapperRef>& fileWrappers() const { return m_children; }
    FileWrapperRef fileWrapperNamed(const QString& name) const { return m_children.value(name); }
    // Adds a child under its preferred file name and answers that name; a child already
    // under that name is replaced. Empty string for a regular file or an invalid name
    // (empty, "." or "..", or holding "/").
    QString addFileWrapper(const FileWrapperRef& child);
    QString addRegularFile(const QByteArray& contents, const QString& preferredFilename);
    void removeFileWrapper(const FileWrapperRef& child);

    // Regular-file nodes: the contents, read from disk when the node stands for a
    // file there. Nothing (with the error set) when the file cannot be read.
    std::optional<QByteArray> regularFileContents(Error* error = nullptr) const;
    // Whether the contents must be written by the next write (new or replaced data).
    bool hasUnwrittenContents() const;
    // The file this node stands for on disk; empty for a node made in memory.
    QString path() const;

    // Writes the tree to the path by safe replacement (see above); when the path is a
    // symbolic link, the link stays and its target is replaced. On failure the
    // target is untouched, the nodes keep referring to the old files and the error says why.
    // A copy (asCopy) leaves the nodes where they were: the copy may go away later.
    bool writeToPath(const QString& path, Error* error = nullptr, bool asCopy = false);
    // Root nodes: write in place when written back to where the tree is, putting the named
    // top-level files last, in this order. Other trees are always replaced whole.
    void setWritesInPlace(const QStringList& writtenLast)
    {
        m_writesInPlace = true;
        m_writtenLast = writtenLast;
    }
    // Reads the tree at the path again: nodes of the same name and kind are kept (and
    // refer to the files there), others are replaced, missing ones dropped.
    bool readFromPath(const QString& path, Error* error = nullptr);

    // Behave as on a file system that cannot exchange two folders in one step (tests of
    // that way of replacing a package).
    static void setAtomicExchangeUnavailable(bool unavailable);

    // Number of regular-file reads from disk in this process; a diagnostic.
    static quint64 diskReadCount();
    // Number of files written with new contents in this process; a diagnostic.
    static quint64 diskWriteCount();

private:
    explicit FileWrapper(Kind kind);
    struct Writer;
    friend struct Writer;

    struct InPlaceWriter;
    friend struct InPlaceWriter;

    // A folder learns that its children changed; it and the folders above it are then walked by
    // the next in-place write. Folders known to be as on disk are skipped: a save of one edit in
    // a package of thousands of folders would otherwise visit them all.
    void noteChildrenChanged();
    void adopt(FileWrapper& child);
    void release(FileWrapper& child);
    bool isKnownAsOnDisk() const;
    void markKnownAsOnDisk();

    static FileWrapperRef readNode(const QString& path, const QString& name, Error* error);
    static FileWrapperRef readNode(const QString& path, const QString& name, bool isFolder, Error* error);
    void updateFrom(const FileWrapper& fresh);
    bool writeInPlace(const QString& target, const QStringList& writtenLast, Error* error);

    Kind m_kind;
    QString m_preferredFilename;
    QString m_filename;
    QMap<QString, FileWrapperRef> m_children;
    // Regular files: new contents to write, or the file on disk they are read from.
    std::optional<QByteArray> m_contents;
    QString m_diskPath;
    // Directories: the names known to be in the folder on disk, so that an in-place write
    // finds what left the tree without listing the folder.
    QSet<QString> m_namesOnDisk;
    QStringList m_writtenLast;
    bool m_writesInPlace = false;
    // The folder holding this node, for noteChildrenChanged; a node put into a second folder
    // is marked, and changes below it then forget what every tree knew to be on disk.
    FileWrapper* m_parent = nullptr;
    bool m_hasSeveralParents = false;
    // Folders: the round of knowledge in which the whole subtree was last seen as on disk (0: not known).
    quint64 m_knownOnDiskRound = 0;
};

} // namespace platform
