#include "platform/core/FileWrapper.h"

#include "platform/core/ConcurrentPerform.h"
#include "platform/core/FileErrors.h"
#include "platform/core/FileWrapperJournal.h"
#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadWriteLock>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Guards the contents and disk paths of all nodes: readers on other threads may read
// a file while a write moves the nodes over to the new package.
QReadWriteLock& stateLock()
{
    static QReadWriteLock lock;
    return lock;
}

std::atomic<quint64> g_diskReads{0};
std::atomic<quint64> g_diskWrites{0};

// What folders know to be on disk holds while this round lasts; a change below a node shared by
// several trees starts a new round, so that no tree skips a folder on old knowledge.
std::atomic<quint64> g_knownOnDiskRound{1};
// Counts every change of a folder's children, so that a write learns of a change made while it ran.
std::atomic<quint64> g_treeChanges{0};

// Files an interrupted in-place write may leave behind; never part of a tree.
const QString kTemporaryPrefix = QStringLiteral(".saving-");

bool isValidFilename(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

void setError(Error* out, const Error& error)
{
    if (out)
        *out = error;
}

// Flushes written files to disk, several at a time: the file system joins flushes that wait
// together into one commit instead of one commit per file.
bool flushFilesTogether(const std::vector<QString>& paths, Error* error)
{
    constexpr qsizetype kParallelFlushes = 8;
    std::atomic<qsizetype> failed{-1};
    std::atomic<int> failure{0};
    const int width = int(std::min<qsizetype>(qsizetype(paths.size()), kParallelFlushes));
    concurrentPerform(qsizetype(paths.size()), width, [&]() -> ConcurrentBody {
        return [&](qsizetype index) {
            const int fd = ::open(nativePath(paths[size_t(index)]).constData(), O_RDONLY | O_CLOEXEC);
            const bool flushed = fd >= 0 && ::fsync(fd) == 0;
            const int flushError = errno;
            if (fd >= 0)
                ::close(fd);
            qsizetype none = -1;
            if (!flushed && failed.compare_exchange_strong(none, index))
                failure = flushError;
        };
    });
    if (failed.load() < 0)
        return true;
    setError(error, posixFileError(FileWriteUnknownError, paths[size_t(failed.load())],
                                   QStringLiteral("Could not write the file to disk"), failure.load()));
    return false;
}

// Starts writing a file's new data out, so that a flush of it later finds little left to do.
void startWritingOut(int fd)
{
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace

FileWrapper::FileWrapper(Kind kind) : m_kind(kind) {}

FileWrapper::~FileWrapper()
{
    for (const FileWrapperRef& child : std::as_const(m_children))
        release(*child);
}

void FileWrapper::adopt(FileWrapper& child)
{
    if (child.m_parent && child.m_parent != this)
        child.m_hasSeveralParents = true;
    child.m_parent = this;
}

void FileWrapper::release(FileWrapper& child)
{
    if (child.m_parent == this)
        child.m_parent = nullptr;
}

void FileWrapper::noteChildrenChanged()
{
    ++g_treeChanges;
    // Bounded: a tree put inside itself must not hang here.
    constexpr int kDeepestTree = 4096;
    int depth = 0;
    for (FileWrapper* node = this; node; node = node->m_parent) {
        node->m_knownOnDiskRound = 0;
        if (node->m_hasSeveralParents || ++depth > kDeepestTree) {
            ++g_knownOnDiskRound;
            return;
        }
    }
}

bool FileWrapper::isKnownAsOnDisk() const
{
    return m_knownOnDiskRound == g_knownOnDiskRound.load();
}

void FileWrapper::markKnownAsOnDisk()
{
    m_knownOnDiskRound = g_knownOnDiskRound.load();
}

FileWrapperRef FileWrapper::directory(const QMap<QString, FileWrapperRef>& children)
{
    FileWrapperRef node(new FileWrapper(Kind::Directory));
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (!it.value() || !isValidFilename(it.key()))
            continue;
        if (it.value()->m_preferredFilename.isEmpty())
            it.value()->m_preferredFilename = it.key();
        it.value()->m_filename = it.key();
        node->adopt(*it.value());
        node->m_children.insert(it.key(), it.value());
    }
    return node;
}

FileWrapperRef FileWrapper::regularFile(const QByteArray& contents, const QString& preferredFilename)
{
    FileWrapperRef node(new FileWrapper(Kind::RegularFile));
    node->m_contents = contents;
    node->m_preferredFilename = preferredFilename;
    return node;
}

namespace {

// The file at a path as given by a caller (a trailing "/" allowed). The package itself may
// be reached through a symbolic link: the link stays and its target is read or replaced.
QFileInfo resolvedTarget(const QString& path)
{
    const QFileInfo info(QDir::cleanPath(path));
    if (info.isSymLink() && info.exists())
        return QFileInfo(info.canonicalFilePath());
    return info;
}

} // namespace

FileWrapperRef FileWrapper::fromPath(const QString& path, Error* error)
{
    const QFileInfo info = resolvedTarget(path);
    if (info.isDir()) {
        // A save cut off half-way is finished first, so that the tree read is whole.
        Error unfinished;
        if (!FileWrapperJournal::finishInterruptedWrite(info.absoluteFilePath(), &unfinished))
            logLine(QStringLiteral("File wrapper: %1").arg(unfinished.localizedDescription()));
        FileWrapperJournal::removeLeftovers(info.absoluteFilePath());
    }
    FileWrapperRef node = readNode(info.absoluteFilePath(), info.fileName(), error);
    return node;
}

FileWrapperRef FileWrapper::readNode(const QString& path, const QString& name, Error* error)
{
    struct stat info;
    if (::lstat(nativePath(path).constData(), &info) != 0 || S_ISLNK(info.st_mode)) {
        setError(error, fileError(FileReadNoSuchFileError, path, QStringLiteral("No such file")));
        return nullptr;
    }
    return readNode(path, name, S_ISDIR(info.st_mode), error);
}

// Lists folders with readdir and the entry types it gives, so that a package of thousands
// of files costs no stat call per file. Subfolders are read side by side: a package spread over
// thousands of folders waits on the file system once per folder.
FileWrapperRef FileWrapper::readNode(const QString& path, const QString& name, bool isFolder, Error* error)
{
    FileWrapperRef node(new FileWrapper(isFolder ? Kind::Directory : Kind::RegularFile));
    node->m_preferredFilename = name;
    node->m_filename = name;
    node->m_diskPath = path;
    if (!isFolder)
        return node;
    const QByteArray native = nativePath(path);
    DIR* folder = ::opendir(native.constData());
    if (!folder) {
        setError(error, fileError(FileReadUnknownError, path, QStringLiteral("The folder cannot be read")));
        return nullptr;
    }
    std::vector<std::pair<QString, QString>> subfolders; // names and paths
    while (const dirent* entry = ::readdir(folder)) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        const QString entryName = QFile::decodeName(raw);
        const QString entryPath = path + QLatin1Char('/') + entryName;
        if (QFile::encodeName(entryName) != QByteArray(raw)) {
            // No name of ours: a path built from it would not lead back to the entry.
            logLine(QStringLiteral("File wrapper: skipping %1, whose name is not in the file system's encoding").arg(entryPath));
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::lstat(nativePath(entryPath).constData(), &info) != 0)
                continue; // gone meanwhile
            type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_LNK) {
            logLine(QStringLiteral("File wrapper: skipping symbolic link %1").arg(entryPath));
            continue;
        }
        if (type != DT_DIR && type != DT_REG)
            continue; // sockets, pipes and devices are no document data
        if (entryName.startsWith(kTemporaryPrefix) || FileWrapperJournal::isStagingFolderName(entryName)) {
            // Left by a write that was cut off: not part of the tree, deleted by the next write here.
            node->m_namesOnDisk.insert(entryName);
            continue;
        }
        if (type == DT_DIR) {
            subfolders.emplace_back(entryName, entryPath);
            continue;
        }
        const FileWrapperRef file = readNode(entryPath, entryName, false, nullptr);
        node->adopt(*file);
        node->m_children.insert(entryName, file);
        node->m_namesOnDisk.insert(entryName);
    }
    ::closedir(folder);
    std::vector<FileWrapperRef> read(subfolders.size());
    const auto readSubfolder = [&](qsizetype index) {
        read[size_t(index)] = readNode(subfolders[size_t(index)].second, subfolders[size_t(index)].first, true, nullptr);
    };
    if (subfolders.size() > 1) {
        concurrentPerform(qsizetype(subfolders.size()), std::max(QThread::idealThreadCount(), 1),
                          [&]() -> ConcurrentBody { return readSubfolder; });
    } else if (!subfolders.empty()) {
        readSubfolder(0);
    }
    bool subfoldersAsOnDisk = true;
    for (size_t i = 0; i < subfolders.size(); ++i) {
        const auto& [entryName, entryPath] = subfolders[i];
        if (!read[i]) {
            // A folder inside that cannot be read holds nothing of ours: the rest still opens.
            logLine(QStringLiteral("File wrapper: skipping the folder %1, which cannot be read").arg(entryPath));
            continue;
        }
        subfoldersAsOnDisk = subfoldersAsOnDisk && read[i]->isKnownAsOnDisk();
        node->adopt(*read[i]);
        node->m_children.insert(entryName, read[i]);
        node->m_namesOnDisk.insert(entryName);
    }
    // Leftovers of a cut-off write are removed by the next write, which must therefore visit them.
    if (subfoldersAsOnDisk && node->m_namesOnDisk.size() == node->m_children.size())
        node->markKnownAsOnDisk();
    return node;
}

QString FileWrapper::addFileWrapper(const FileWrapperRef& child)
{
    if (!isDirectory() || !child || child.get() == this)
        return {};
    const QString name = child->m_preferredFilename;
    if (!isValidFilename(name))
        return {};
    child->m_filename = name;
    const FileWrapperRef replaced = m_children.value(name);
    if (replaced && replaced != child)
        release(*replaced);
    adopt(*child);
    m_children.insert(name, child); // replaces a child of the same name
    noteChildrenChanged();
    return name;
}

QString FileWrapper::addRegularFile(const QByteArray& contents, const QString& preferredFilename)
{
    return addFileWrapper(regularFile(contents, preferredFilename));
}

void FileWrapper::removeFileWrapper(const FileWrapperRef& child)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it.value() == child) {
            release(*child);
            m_children.erase(it);
            noteChildrenChanged();
            return;
        }
    }
}

std::optional<QByteArray> FileWrapper::regularFileContents(Error* error) const
{
    QReadLocker locker(&stateLock());
    if (!isRegularFile()) {
        setError(error, fileError(FileReadUnknownError, m_diskPath, QStringLiteral("Not a regular file")));
        return std::nullopt;
    }
    if (m_contents)
        return m_contents;
    QFile file(m_diskPath);
    ++g_diskReads;
    if (!file.open(QIODevice::ReadOnly)) {
        const qint64 code = file.exists() ? FileReadUnknownError : FileReadNoSuchFileError;
        setError(error, fileError(code, m_diskPath, file.errorString()));
        return std::nullopt;
    }
    QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        setError(error, fileError(FileReadUnknownError, m_diskPath, file.errorString()));
        return std::nullopt;
    }
    return contents;
}

bool FileWrapper::hasUnwrittenContents() const
{
    QReadLocker locker(&stateLock());
    return m_contents.has_value();
}

QString FileWrapper::path() const
{
    QReadLocker locker(&stateLock());
    return m_diskPath;
}

quint64 FileWrapper::diskReadCount()
{
    return g_diskReads.load();
}

quint64 FileWrapper::diskWriteCount()
{
    return g_diskWrites.load();
}

// ---------------------------------------------------------------------------
// Writing

// Builds the new tree in a staging folder; the nodes learn their new paths only once
// the staging folder has been swapped in.
struct FileWrapper::Writer {
    struct Placed {
        FileWrapper* node;
        QString relativePath;
    };
    std::vector<Placed> placed;
    Error error;

    bool write(FileWrapper& node, const QString& stagingRoot, const QString& relativePath)
    {
        const QString target = relativePath.isEmpty() ? stagingRoot : stagingRoot + QLatin1Char('/') + relativePath;
        placed.push_back({&node, relativePath});
        if (node.isDirectory()) {
            if (::mkdir(nativePath(target).constData(), 0777) != 0) {
                error = posixFileError(FileWriteUnknownError, target, QStringLiteral("Could not create a folder"), errno);
                return false;
            }
            for (auto it = node.m_children.begin(); it != node.m_children.end(); ++it) {
                const QString child = relativePath.isEmpty() ? it.key() : relativePath + QLatin1Char('/') + it.key();
                if (!write(*it.value(), stagingRoot, child))
                    return false;
            }
            return true;
        }
        std::optional<QByteArray> contents;
        QString source;
        {
            QReadLocker locker(&stateLock());
            contents = node.m_contents;
            source = node.m_diskPath;
        }
        if (!contents && !source.isEmpty())
            return linkUnchanged(source, target);
        return writeContents(contents.value_or(QByteArray()), target);
    }

    // An unchanged file keeps its data: a second name for it, not a copy, unless the
    // file system cannot link (another device, no hard links).
    bool linkUnchanged(const QString& source, const QString& target)
    {
        if (::link(nativePath(source).constData(), nativePath(target).constData()) == 0)
            return true;
        const int linkError = errno;
        if (linkError == EXDEV || linkError == EPERM || linkError == EOPNOTSUPP || linkError == EMLINK) {
            if (QFile::copy(source, target))
                return true;
        }
        error = posixFileError(FileWriteUnknownError, source, QStringLiteral("Could not carry over an unchanged file"), linkError);
        return false;
    }

    // New data reaches the disk before the swap, so that a crash right after it cannot
    // leave an empty file where the old package had a good one. Each file only starts its
    // way to the disk here; all are flushed together once written (flushWrittenFiles), which
    // the file system commits in a few journal transactions instead of one per file.
    bool writeContents(const QByteArray& contents, const QString& target)
    {
        const int fd = ::open(nativePath(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = posixFileError(FileWriteUnknownError, target, QStringLiteral("Could not create a file"), errno);
            return false;
        }
        if (!writeAllToDescriptor(fd, contents)) {
            error = posixFileError(FileWriteUnknownError, target, QStringLiteral("Could not write the file"), errno);
            ::close(fd);
            return false;
        }
        startWritingOut(fd);
        ::close(fd);
        unflushed.push_back(target);
        ++g_diskWrites;
        return true;
    }

    bool flushWrittenFiles()
    {
        if (!flushFilesTogether(unflushed, &error))
            return false;
        unflushed.clear();
        return true;
    }

    std::vector<QString> unflushed;
};

namespace {

std::atomic<bool> g_exchangeUnavailable{false};

// The entries of a folder on disk, those named in `last` at the end in that order.
QStringList entriesInWritingOrder(const QString& folder, const QStringList& last)
{
    QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : last)
        if (names.removeOne(name))
            names.append(name);
    return names;
}

// Without an exchange, a package cannot be swapped in one step: its entries are moved in one
// by one under a journal, so that the document's path always holds a package that the next
// open completes.
bool replaceFolderEntryByEntry(const QString& staged, const QString& target, const QString& stagingFolder,
                               const QStringList& writtenLast, Error* error)
{
    FileWrapperJournal journal;
    journal.stagingFolder = QFileInfo(stagingFolder).fileName();
    const QString stagedName = QFileInfo(staged).fileName();
    const QStringList incoming = entriesInWritingOrder(staged, writtenLast);
    for (const QString& name : incoming)
        journal.steps.push_back({FileWrapperJournal::Step::Kind::Move, true, stagedName + QLatin1Char('/') + name, name});
    for (const QString& name : QDir(target).entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!incoming.contains(name) && name != FileWrapperJournal::fileName())
            journal.steps.push_back({FileWrapperJournal::Step::Kind::Remove, false, QString(), name});
    return journal.writeInto(target, error) && journal.carryOut(target, error);
}

// Puts the staged tree at the target: an exchange when something is there (the old tree then
// sits in the staging place and goes with the temporary folder).
bool swapIntoPlace(const QString& staged, const QString& target, const QString& stagingFolder,
                   const QStringList& writtenLast, Error* error)
{
    const QByteArray from = nativePath(staged);
    const QByteArray to = nativePath(target);
    struct stat existing;
    if (::lstat(to.constData(), &existing) != 0) {
        if (::rename(from.constData(), to.constData()) == 0)
            return true;
        setError(error, posixFileError(FileWriteUnknownError, target, QStringLiteral("Could not move the new file into place"), errno));
        return false;
    }
    if (!g_exchangeUnavailable && ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (!g_exchangeUnavailable && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        setError(error, posixFileError(FileWriteUnknownError, target, QStringLiteral("Could not replace the file"), errno));
        return false;
    }
    struct stat incoming;
    const bool stagedIsFolder = ::lstat(from.constData(), &incoming) == 0 && S_ISDIR(incoming.st_mode);
    if (S_ISDIR(existing.st_mode) && stagedIsFolder)
        return replaceFolderEntryByEntry(staged, target, stagingFolder, writtenLast, error);
    // A file replaces a file in one rename.
    if (!S_ISDIR(existing.st_mode) && !stagedIsFolder) {
        if (::rename(from.constData(), to.constData()) == 0)
            return true;
        setError(error, posixFileError(FileWriteUnknownError, target, QStringLiteral("Could not replace the file"), errno));
        return false;
    }
    // A file and a folder trade places: move the old one aside, then the new one in.
    const QByteArray aside = nativePath(stagingFolder + QStringLiteral("/.previous-") + QFileInfo(target).fileName());
    if (::rename(to.constData(), aside.constData()) != 0) {
        setError(error, posixFileError(FileWriteUnknownError, target, QStringLiteral("Could not replace the file"), errno));
        return false;
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        const int moveError = errno;
        ::rename(aside.constData(), to.constData());
        setError(error, posixFileError(FileWriteUnknownError, target, QStringLiteral("Could not replace the file"), moveError));
        return false;
    }
    return true;
}

} // namespace

void FileWrapper::setAtomicExchangeUnavailable(bool unavailable)
{
    g_exchangeUnavailable = unavailable;
}

bool FileWrapper::writeToPath(const QString& path, Error* error, bool asCopy)
{
    const QFileInfo targetInfo = resolvedTarget(path);
    const QString target = targetInfo.absoluteFilePath();
    const QString name = targetInfo.fileName();
    if (!isValidFilename(name)) {
        setError(error, fileError(FileWriteInvalidFileNameError, path, QStringLiteral("Invalid file name")));
        return false;
    }
    if (!asCopy && m_writesInPlace && isDirectory() && this->path() == target && targetInfo.isDir())
        return writeInPlace(target, m_writtenLast, error);
    if (targetInfo.isDir() && !FileWrapperJournal::finishInterruptedWrite(target, error))
        return false;
    FileWrapperJournal::removeLeftovers(target);
    QTemporaryDir staging(targetInfo.absolutePath() + QStringLiteral("/.") + name + QStringLiteral(".saving-XXXXXX"));
    if (!staging.isValid()) {
        setError(error, fileError(FileWriteUnknownError, path, staging.errorString()));
        return false;
    }
    // Another program opening or saving the same package meanwhile leaves it alone.
    const StagingFolderLock inUse(staging.path());
    const QString stagedRoot = staging.path() + QLatin1Char('/') + name;
    const quint64 changesBefore = g_treeChanges.load();
    Writer writer;
    if (!writer.write(*this, stagedRoot, QString()) || !writer.flushWrittenFiles()) {
        setError(error, writer.error);
        return false; // the staging folder and everything in it goes away
    }
    QWriteLocker locker(&stateLock());
    if (!swapIntoPlace(stagedRoot, target, staging.path(), m_writtenLast, error)) {
        // A replacement cut short by an error is finished from the staging folder by the next open.
        if (QFileInfo::exists(target + QLatin1Char('/') + FileWrapperJournal::fileName()))
            staging.setAutoRemove(false);
        return false;
    }
    if (asCopy)
        return true;
    // Nodes shared with another tree now stand for files of this one only.
    for (const Writer::Placed& placed : writer.placed)
        if (placed.node->m_hasSeveralParents)
            ++g_knownOnDiskRound;
    const bool treeKeptStill = g_treeChanges.load() == changesBefore;
    for (const Writer::Placed& placed : writer.placed) {
        placed.node->m_diskPath = placed.relativePath.isEmpty() ? target : target + QLatin1Char('/') + placed.relativePath;
        placed.node->m_contents.reset(); // the data now lives in that file
        if (placed.node->isDirectory()) {
            const QList<QString> names = placed.node->m_children.keys();
            placed.node->m_namesOnDisk = QSet<QString>(names.begin(), names.end());
            if (treeKeptStill)
                placed.node->markKnownAsOnDisk();
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Writing in place

namespace {


// Whether the file at the path holds exactly these bytes (then it need not be replaced).
bool fileHoldsContents(const QString& path, const QByteArray& contents)
{
    struct stat info;
    if (::stat(nativePath(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != contents.size())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == contents;
}

} // namespace

struct FileWrapper::InPlaceWriter {
    struct Put {
        FileWrapper* node;
        FileWrapper* parent;
        QString folder;
        QString name;
        int rank; // 0 in sub-folders, 1 top level, 2 + i the i-th of writtenLast
    };
    struct Removal {
        FileWrapper* parent;
        QString folder;
        QString name;
    };
    std::vector<Put> puts;
    std::vector<Removal> removals;
    std::vector<FileWrapper*> visitedFolders;
    QSet<QString> foldersToFlush;
    QStringList writtenLast;
    QString root;
    Error error;

    bool fail(const QString& path, const QString& action, int code = errno)
    {
        error = posixFileError(FileWriteUnknownError, path, action, code);
        return false;
    }

    // Walks the tree: creates folders that are new, notes the files to put and the names to remove.
    // Whether the node stands for the entry `name` of the folder at `folder`, without building
    // the path: a save walks thousands of unchanged nodes. Only the writing thread changes
    // nodes, so it reads their fields without the lock.
    static bool standsAt(const FileWrapper& node, const QString& folder, const QString& name)
    {
        const QString& disk = node.m_diskPath;
        return disk.size() == folder.size() + 1 + name.size() && disk.at(folder.size()) == QLatin1Char('/')
               && disk.endsWith(name) && disk.startsWith(folder);
    }

    bool collect(FileWrapper& folder, const QString& path, bool topLevel)
    {
        if (folder.m_diskPath != path) {
            if (::mkdir(nativePath(path).constData(), 0777) != 0) {
                const int mkdirError = errno;
                if (mkdirError != EEXIST || !QFileInfo(path).isDir())
                    return fail(path, QStringLiteral("Could not create a folder"), mkdirError);
                // Left by an earlier write that did not finish: learn what it holds.
                const QStringList present = QDir(path).entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                for (const QString& name : present)
                    if (!name.startsWith(kTemporaryPrefix))
                        folder.m_namesOnDisk.insert(name);
            } else {
                folder.m_namesOnDisk.clear();
            }
            foldersToFlush.insert(QFileInfo(path).absolutePath());
            QWriteLocker locker(&stateLock());
            folder.m_diskPath = path;
            folder.m_contents.reset();
        }
        visitedFolders.push_back(&folder);
        for (const QString& name : std::as_const(folder.m_namesOnDisk))
            if (!folder.m_children.contains(name) && !(topLevel && name == FileWrapperJournal::fileName()))
                removals.push_back({&folder, path, name});
        for (auto it = folder.m_children.begin(); it != folder.m_children.end(); ++it) {
            FileWrapper& child = *it.value();
            const bool inPlace = standsAt(child, path, it.key());
            if (child.isDirectory()) {
                if (inPlace && child.isKnownAsOnDisk())
                    continue; // nothing below it changed since it was last read or written
                if (!collect(child, inPlace ? child.m_diskPath : path + QLatin1Char('/') + it.key(), false))
                    return false;
                folder.m_namesOnDisk.insert(it.key());
                continue;
            }
            if (inPlace && !child.m_contents)
                continue;
            int rank = 0;
            if (topLevel) {
                const qsizetype last = writtenLast.indexOf(it.key());
                rank = last < 0 ? 1 : 2 + int(last);
            }
            puts.push_back({&child, &folder, path, it.key(), rank});
        }
        return true;
    }

    // Writes the new contents beside the file under a temporary name (flushed with the others
    // before anything is replaced); no temporary when the file already holds exactly these bytes.
    bool stage(const Put& item, QString* temporaryPath)
    {
        const QString target = item.folder + QLatin1Char('/') + item.name;
        std::optional<QByteArray> contents;
        QString source;
        {
            QReadLocker locker(&stateLock());
            contents = item.node->m_contents;
            source = item.node->m_diskPath;
        }
        if (contents && fileHoldsContents(target, *contents))
            return true;
        // Something else where the file goes (another program's folder) stays: the write fails
        // before anything was replaced.
        if (QFileInfo(target).isDir())
            return fail(target, QStringLiteral("Could not move the new file into place"), EISDIR);
        QByteArray temporary = nativePath(item.folder + QLatin1Char('/') + kTemporaryPrefix + item.name + QStringLiteral("-XXXXXX"));
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return fail(target, QStringLiteral("Could not create a file"));
        bool written = false;
        if (contents) {
            written = writeAllToDescriptor(fd, *contents);
        } else {
            QFile from(source);
            written = from.open(QIODevice::ReadOnly);
            while (written) {
                const QByteArray block = from.read(1 << 20);
                if (block.isEmpty())
                    break;
                written = writeAllToDescriptor(fd, block);
            }
            written = written && from.error() == QFileDevice::NoError;
        }
        const int writeError = errno;
        if (!written) {
            ::close(fd);
            ::unlink(temporary.constData());
            return fail(target, QStringLiteral("Could not write the file"), writeError);
        }
        startWritingOut(fd);
        ::close(fd);
        *temporaryPath = QFile::decodeName(temporary);
        foldersToFlush.insert(item.folder);
        ++g_diskWrites;
        return true;
    }

    QString relative(const QString& path) const { return path.mid(root.size() + 1); }

    bool replaceAlone(const QString& temporary, const QString& target)
    {
        if (::rename(nativePath(temporary).constData(), nativePath(target).constData()) != 0)
            return fail(target, QStringLiteral("Could not move the new file into place"));
        return flushFolders();
    }

    bool flushFolders()
    {
        for (const QString& folder : std::as_const(foldersToFlush))
            if (!flushFolder(folder))
                return fail(folder, QStringLiteral("Could not write the folder to disk"));
        foldersToFlush.clear();
        return true;
    }
};

bool FileWrapper::writeInPlace(const QString& target, const QStringList& writtenLast, Error* error)
{
    if (!FileWrapperJournal::finishInterruptedWrite(target, error))
        return false;
    InPlaceWriter writer;
    writer.writtenLast = writtenLast;
    writer.root = target;
    const quint64 changesBefore = g_treeChanges.load();
    bool written = writer.collect(*this, target, true);
    std::stable_sort(writer.puts.begin(), writer.puts.end(),
                     [](const InPlaceWriter::Put& a, const InPlaceWriter::Put& b) { return a.rank < b.rank; });
    // Every new file is on disk under a temporary name before the first one replaces anything.
    std::vector<QString> temporaries(writer.puts.size());
    for (size_t i = 0; written && i < writer.puts.size(); ++i)
        written = writer.stage(writer.puts[i], &temporaries[i]);
    std::vector<QString> staged;
    for (const QString& temporary : temporaries)
        if (!temporary.isEmpty())
            staged.push_back(temporary);
    written = written && flushFilesTogether(staged, &writer.error);
    FileWrapperJournal journal;
    for (size_t i = 0; written && i < writer.puts.size(); ++i) {
        const InPlaceWriter::Put& item = writer.puts[i];
        if (!temporaries[i].isEmpty())
            journal.steps.push_back({FileWrapperJournal::Step::Kind::Move, false, writer.relative(temporaries[i]),
                                     writer.relative(item.folder + QLatin1Char('/') + item.name)});
    }
    for (const InPlaceWriter::Removal& item : writer.removals)
        journal.steps.push_back({FileWrapperJournal::Step::Kind::Remove, false, QString(),
                                 writer.relative(item.folder + QLatin1Char('/') + item.name)});
    // Then all replacements and deletions happen as one: a cut-off run is finished by the next
    // open. A single replacement is one already: its folders are flushed after the rename, as no
    // journal names the temporary before.
    if (written && journal.steps.size() == 1 && writer.removals.empty())
        written = writer.replaceAlone(target + QLatin1Char('/') + journal.steps.front().source,
                                      target + QLatin1Char('/') + journal.steps.front().target);
    else if (written && !journal.steps.empty())
        written = writer.flushFolders() && journal.writeInto(target, &writer.error) && journal.carryOut(target, &writer.error);
    else
        written = written && writer.flushFolders();
    if (!written) {
        for (const QString& temporary : temporaries)
            if (!temporary.isEmpty() && !QFileInfo::exists(target + QLatin1Char('/') + FileWrapperJournal::fileName()))
                ::unlink(nativePath(temporary).constData());
        setError(error, writer.error);
        return false;
    }
    QWriteLocker locker(&stateLock());
    for (const InPlaceWriter::Put& item : writer.puts) {
        item.node->m_diskPath = item.folder + QLatin1Char('/') + item.name;
        item.node->m_contents.reset();
        item.parent->m_namesOnDisk.insert(item.name);
    }
    for (const InPlaceWriter::Removal& item : writer.removals)
        item.parent->m_namesOnDisk.remove(item.name);
    if (g_treeChanges.load() == changesBefore)
        for (FileWrapper* folder : writer.visitedFolders)
            folder->markKnownAsOnDisk();
    return true;
}

// ---------------------------------------------------------------------------
// Re-reading

bool FileWrapper::readFromPath(const QString& path, Error* error)
{
    const FileWrapperRef fresh = fromPath(path, error);
    if (!fresh)
        return false;
    if (fresh->m_kind != m_kind) {
        setError(error, fileError(FileReadUnknownError, path, QStringLiteral("The file is of another kind")));
        return false;
    }
    updateFrom(*fresh);
    return true;
}

void FileWrapper::updateFrom(const FileWrapper& fresh)
{
    {
        QWriteLocker locker(&stateLock());
        m_diskPath = fresh.m_diskPath;
        m_contents.reset();
    }
    m_namesOnDisk = fresh.m_namesOnDisk;
    if (!isDirectory())
        return;
    QMap<QString, FileWrapperRef> children;
    for (auto it = fresh.m_children.begin(); it != fresh.m_children.end(); ++it) {
        const FileWrapperRef kept = m_children.value(it.key());
        if (kept && kept->m_kind == it.value()->m_kind) {
            kept->updateFrom(*it.value());
            children.insert(it.key(), kept);
        } else {
            it.value()->m_parent = nullptr; // leaves the fresh tree, which goes away
            children.insert(it.key(), it.value());
        }
    }
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (children.value(it.key()) != it.value())
            release(*it.value());
    for (const FileWrapperRef& child : std::as_const(children))
        adopt(*child);
    m_children = std::move(children);
    noteChildrenChanged();
}

} // namespace platform
