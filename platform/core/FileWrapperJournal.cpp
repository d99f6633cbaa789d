/*
 * Records, reads and replays the renames and deletions that finish an in-place package write, so
 * that a write cut off at any moment can be completed by the next open or write. writeInto stores
 * the staging folder name and the steps as percent-encoded lines between a header and an end line,
 * in a temporary file that is flushed and then renamed over the journal. finishInterruptedWrite
 * reads the journal with read, checks with staysInside that every path stays below the package or
 * the staging folder, and only then runs carryOut. carryOut moves and deletes entries, flushes the
 * folders it touched, removes the staging folder and deletes the journal last. StagingFolderLock
 * and isStagingFolderInUse place flock locks on folders, so that removeLeftovers deletes only
 * staging folders that no running write holds.
 */
#include "platform/core/FileWrapperJournal.h"

#include "platform/core/FileErrors.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// read refuses a file that does not start with this line, and it also requires the end line, so a
// record missing either one counts as damaged.
const QByteArray kHeader = QByteArrayLiteral("tarvik-save-journal 1");
const QByteArray kEnd = QByteArrayLiteral("end");
// An old entry is renamed to this prefix plus its own name while a new entry from the staging
// folder takes its place; carryOut deletes it once all moves are done.
const QString kAsidePrefix = QStringLiteral(".saving-previous-");

void setJournalError(Error* out, const Error& error)
{
    if (out)
        *out = error;
}

enum class Entry { Missing, Folder, Other };

// lstat does not follow links, so a symbolic link reads as Other rather than as the folder it
// points to; any failed lstat, not only a missing entry, reads as Missing.
Entry entryAt(const QString& path)
{
    struct stat info;
    if (::lstat(nativePath(path).constData(), &info) != 0)
        return Entry::Missing;
    return S_ISDIR(info.st_mode) ? Entry::Folder : Entry::Other;
}

// Deletes a file, a link (not what it points to) or a whole folder.
bool removeEntry(const QString& path)
{
    // A missing entry counts as removed, so a step repeated after a crash still succeeds; ENOENT
    // after the check counts the same way.
    switch (entryAt(path)) {
    case Entry::Missing:
        return true;
    case Entry::Folder:
        return QDir(path).removeRecursively();
    case Entry::Other:
        return ::unlink(nativePath(path).constData()) == 0 || errno == ENOENT;
    }
    return false;
}

bool isPlainName(const QString& name)
{
    // These rejections stop a name from climbing out of its folder or reaching into another one; a
    // NUL would cut the native path short.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
           && !name.contains(QChar(0));
}

// A relative path that stays below `base` and whose folders on the way are real folders.
bool isSafePathBelow(const QString& base, const QString& relative)
{
    // Example: "a/../b" fails at "..", and "link/x" fails when "link" is a symbolic link. The last
    // name is not checked this way because it is the entry being replaced. An empty relative path
    // splits into one empty name and fails.
    const QStringList names = relative.split(QLatin1Char('/'));
    QString walked = base;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!isPlainName(names.at(i)))
            return false;
        walked += QLatin1Char('/') + names.at(i);
        if (i + 1 < names.size() && entryAt(walked) == Entry::Other)
            return false; // a link (or a file) on the way
    }
    return true;
}

QString parentOf(const QString& path)
{
    // For "/docs/Trip.pkg" this gives "/docs".
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QByteArray encoded(const QString& text)
{
    // Percent encoding turns tabs and newlines in names into escapes, so the line and tab
    // splitting in read cannot be thrown off by a file name.
    return QUrl::toPercentEncoding(text);
}

QString decoded(const QByteArray& text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

Error journalError(const QString& package, const QString& reason)
{
    return fileError(FileReadCorruptFileError, package, reason);
}


} // namespace

const QString& FileWrapperJournal::fileName()
{
    static const QString name = QStringLiteral(".saving-journal");
    return name;
}

bool FileWrapperJournal::isStagingFolderName(const QString& name)
{
    // Matches a dot, at least one character, ".saving-" and six letters or digits, as in
    // ".Trip.pkg.saving-a1B2c3".
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.saving-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

bool FileWrapperJournal::writeInto(const QString& package, Error* error) const
{
    // Line layout: header, staging folder (empty when there is none), one line per step, then the
    // end line. A move line holds S when its source is in the staging folder and P when it is in
    // the package, then source and target; a remove line holds only the target.
    QByteArray text = kHeader + '\n' + encoded(stagingFolder) + '\n';
    for (const Step& step : steps) {
        if (step.kind == Step::Kind::Move)
            text += "move\t" + QByteArray(step.fromStaging ? "S" : "P") + '\t' + encoded(step.source) + '\t' + encoded(step.target) + '\n';
        else
            text += "remove\t" + encoded(step.target) + '\n';
    }
    text += kEnd + '\n';
    // Writing to a unique temporary name and renaming it means the journal path holds either the
    // previous file or a complete new one; the fsync puts the contents on disk before the name
    // points at them.
    QByteArray temporary = nativePath(package + QLatin1Char('/') + fileName() + QStringLiteral("-XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        setJournalError(error, posixFileError(FileWriteUnknownError, package, QStringLiteral("Could not create a file"), errno));
        return false;
    }
    const bool written = writeAllToDescriptor(fd, text) && ::fsync(fd) == 0;
    // errno is saved before close, because close may change it.
    const int writeError = errno;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), nativePath(package + QLatin1Char('/') + fileName()).constData()) != 0) {
        // When the write worked the failure came from rename, so its errno is reported; otherwise
        // the saved write error is reported.
        const int failure = written ? errno : writeError;
        ::unlink(temporary.constData());
        setJournalError(error, posixFileError(FileWriteUnknownError, package, QStringLiteral("Could not write the file"), failure));
        return false;
    }
    // Flushing the package folder makes the rename itself durable, so the journal is on disk
    // before any step it lists is carried out.
    if (!flushFolder(package)) {
        setJournalError(error, posixFileError(FileWriteUnknownError, package, QStringLiteral("Could not write the folder to disk"), errno));
        return false;
    }
    return true;
}

bool FileWrapperJournal::read(const QString& package, FileWrapperJournal* journal, Error* error)
{
    QFile file(package + QLatin1Char('/') + fileName());
    if (!file.open(QIODevice::ReadOnly)) {
        setJournalError(error, fileError(FileReadUnknownError, file.fileName(), file.errorString()));
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QString damaged = QStringLiteral("The record of an interrupted save is damaged");
    if (lines.size() < 3 || lines.at(0) != kHeader || !lines.contains(kEnd)) {
        setJournalError(error, journalError(package, damaged));
        return false;
    }
    journal->stagingFolder = decoded(lines.at(1));
    const QString packageName = QFileInfo(package).fileName();
    // A staging folder must belong to this package: for ".../Trip.pkg" it must look like
    // ".Trip.pkg.saving-a1B2c3". Any other name marks the record as damaged.
    if (!journal->stagingFolder.isEmpty()
        && (!isStagingFolderName(journal->stagingFolder)
            || !journal->stagingFolder.startsWith(QLatin1Char('.') + packageName + QStringLiteral(".saving-")))) {
        setJournalError(error, journalError(package, damaged));
        return false;
    }
    // Lines after the end line are ignored; one malformed step line rejects the whole record.
    for (qsizetype i = 2; i < lines.size() && lines.at(i) != kEnd; ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        Step step;
        if (fields.size() == 4 && fields.at(0) == "move" && (fields.at(1) == "S" || fields.at(1) == "P")) {
            step.fromStaging = fields.at(1) == "S";
            step.source = decoded(fields.at(2));
            step.target = decoded(fields.at(3));
        } else if (fields.size() == 2 && fields.at(0) == "remove") {
            step.kind = Step::Kind::Remove;
            step.target = decoded(fields.at(1));
        } else {
            setJournalError(error, journalError(package, damaged));
            return false;
        }
        // A step taken from the staging folder has no base folder when the record names none.
        if (step.fromStaging && journal->stagingFolder.isEmpty()) {
            setJournalError(error, journalError(package, damaged));
            return false;
        }
        journal->steps.push_back(std::move(step));
    }
    return true;
}

bool FileWrapperJournal::carryOut(const QString& package, Error* error) const
{
    // The staging folder sits beside the package, in its parent folder.
    const QString staging = stagingFolder.isEmpty() ? QString() : parentOf(package) + QLatin1Char('/') + stagingFolder;
    // All paths are checked before the first step, so a record that points outside the package
    // changes nothing.
    if (!staysInside(package)) {
        setJournalError(error, journalError(package, QStringLiteral("The record of an interrupted save names a path outside the document")));
        return false;
    }
    // The parent of each target, flushed after all steps so that the renames inside it reach the
    // disk.
    QSet<QString> touched;
    for (const Step& step : steps) {
        const QString base = step.fromStaging ? staging : package;
        const QString target = package + QLatin1Char('/') + step.target;
        touched.insert(parentOf(target));
        if (step.kind == Step::Kind::Remove) {
            if (!removeEntry(target)) {
                setJournalError(error, fileError(FileWriteUnknownError, target, QStringLiteral("Could not delete a file that left the document")));
                return false;
            }
            continue;
        }
        const QString source = base + QLatin1Char('/') + step.source;
        const Entry from = entryAt(source);
        // This skip makes replay repeatable: a run cut off halfway is carried out again from the
        // start, and moves already done are passed over.
        if (from == Entry::Missing)
            continue; // moved by an earlier run of these steps
        // A folder cannot be renamed over another one: the old one steps aside for a moment.
        // Only an entry of a whole new package does so; a file never replaces a folder.
        const QString aside = parentOf(target) + QLatin1Char('/') + kAsidePrefix + nameOf(target);
        const Entry to = entryAt(target);
        // rename cannot put a folder over a non-empty folder, or over a file. For example, a new
        // "Tracks" folder from the staging folder first sends the old one to
        // ".saving-previous-Tracks". A leftover with that name from an earlier cut-off run is
        // removed first.
        if (step.fromStaging && (to == Entry::Folder || (to == Entry::Other && from == Entry::Folder))) {
            if (!removeEntry(aside) || ::rename(nativePath(target).constData(), nativePath(aside).constData()) != 0) {
                setJournalError(error, posixFileError(FileWriteUnknownError, target, QStringLiteral("Could not replace the file"), errno));
                return false;
            }
        }
        if (::rename(nativePath(source).constData(), nativePath(target).constData()) != 0) {
            setJournalError(error, posixFileError(FileWriteUnknownError, target, QStringLiteral("Could not move the new file into place"), errno));
            return false;
        }
    }
    // Set-aside entries are deleted only after every move has succeeded; an earlier failure
    // returns with them still present.
    for (const Step& step : steps) {
        const QString target = package + QLatin1Char('/') + step.target;
        if (step.kind == Step::Kind::Move)
            removeEntry(parentOf(target) + QLatin1Char('/') + kAsidePrefix + nameOf(target));
    }
    // A folder removed by a step is no longer a folder and is skipped.
    for (const QString& folder : std::as_const(touched)) {
        if (entryAt(folder) == Entry::Folder && !flushFolder(folder)) {
            setJournalError(error, posixFileError(FileWriteUnknownError, folder, QStringLiteral("Could not write the folder to disk"), errno));
            return false;
        }
    }
    // The journal is deleted last, so a crash before this point makes the next open or write
    // replay the whole record.
    if (!staging.isEmpty())
        removeEntry(staging);
    if (::unlink(nativePath(package + QLatin1Char('/') + fileName()).constData()) != 0 && errno != ENOENT) {
        setJournalError(error, posixFileError(FileWriteUnknownError, package, QStringLiteral("Could not finish the save"), errno));
        return false;
    }
    flushFolder(package);
    return true;
}

bool FileWrapperJournal::staysInside(const QString& package) const
{
    const QString staging = stagingFolder.isEmpty() ? QString() : parentOf(package) + QLatin1Char('/') + stagingFolder;
    // The staging folder must be a real folder or absent; a link or file there fails the check.
    if (!staging.isEmpty() && entryAt(staging) == Entry::Other)
        return false;
    for (const Step& step : steps) {
        if (!isSafePathBelow(package, step.target))
            return false;
        if (step.kind == Step::Kind::Move && !isSafePathBelow(step.fromStaging ? staging : package, step.source))
            return false;
    }
    return true;
}

bool FileWrapperJournal::finishInterruptedWrite(const QString& package, Error* error)
{
    const QString path = package + QLatin1Char('/') + fileName();
    // No journal means no interrupted write, so there is nothing to do.
    if (entryAt(path) == Entry::Missing)
        return true;
    FileWrapperJournal journal;
    Error damage;
    // A damaged record or one that leaves the package is deleted without carrying out any step,
    // and the result is still success; only carryOut can report an error.
    if (!read(package, &journal, &damage) || !journal.staysInside(package)) {
        // Not a record this program wrote: nothing in it is carried out.
        logLine(QStringLiteral("File wrapper: ignoring a damaged record of an interrupted save in %1").arg(package));
        ::unlink(nativePath(path).constData());
        return true;
    }
    logLine(QStringLiteral("File wrapper: finishing a save that was cut off in %1").arg(package));
    return journal.carryOut(package, error);
}

StagingFolderLock::StagingFolderLock(const QString& path)
    : m_descriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    // An exclusive, non-blocking lock held for the object's lifetime. If the folder cannot be
    // opened or another holder has the lock, the descriptor stays -1.
    if (m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

StagingFolderLock::~StagingFolderLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool FileWrapperJournal::isStagingFolderInUse(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // Only EWOULDBLOCK, meaning a writer holds the exclusive lock, counts as in use. A shared lock
    // that succeeds is released by the close. A path that cannot be opened as a folder counts as
    // not in use.
    const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

void FileWrapperJournal::removeLeftovers(const QString& package, const QString& keptStagingFolder)
{
    // For the package "/docs/Trip.pkg", this looks in "/docs" for entries such as
    // ".Trip.pkg.saving-a1B2c3", sparing the kept folder and any that are locked.
    const QString besidePrefix = QLatin1Char('.') + QFileInfo(package).fileName() + QStringLiteral(".saving-");
    const QDir parent(parentOf(package));
    const QStringList beside = parent.entryList({besidePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : beside)
        if (name != keptStagingFolder && isStagingFolderName(name) && !isStagingFolderInUse(parent.filePath(name)))
            removeEntry(parent.filePath(name));
    if (entryAt(package) != Entry::Folder)
        return;
    // Staging folders of single parts, and top-level temporaries of writes in place.
    const QStringList inside = QDir(package).entryList({QStringLiteral(".*.saving-*"), QStringLiteral(".saving-*")},
                                                       QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // The journal itself is left for finishInterruptedWrite. Entries starting with ".saving-",
    // which include temporaries and set-aside entries, are removed unless a write still holds
    // them.
    for (const QString& name : inside)
        if (name != fileName() && (isStagingFolderName(name) || name.startsWith(QStringLiteral(".saving-")))
            && !isStagingFolderInUse(package + QLatin1Char('/') + name))
            removeEntry(package + QLatin1Char('/') + name);
}

} // namespace platform
