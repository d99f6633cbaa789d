/*
 * Builds Cocoa-domain file errors that carry the path and a reason, adds the POSIX cause beneath
 * them, and offers POSIX helpers for encoding paths, flushing a folder's entries and writing a
 * whole buffer to a descriptor.
 */
#include "platform/core/FileErrors.h"

#include "platform/core/FileWrapper.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

Error fileError(qint64 code, const QString& path, const QString& reason)
{
    // The reason alone, without the path: what a message may show where the path is a hidden one.
    return Error(CocoaErrorDomain, code,
                 QVariantMap{{LocalizedDescriptionKey, reason + QStringLiteral(": ") + path},
                             {LocalizedFailureReasonKey, reason},
                             {FilePathErrorKey, path}});
}

Error posixFileError(qint64 code, const QString& path, const QString& action, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        code = FileWriteOutOfSpaceError; // the user can act on this one: free some space
    Error failure = fileError(code, path, action + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char(')'));
    // Error has no setter, so the user info is copied, given the POSIX domain and errno, and built
    // into a new Error.
    QVariantMap info = failure.userInfo();
    info.insert(UnderlyingErrorKey, QVariantMap{{QStringLiteral("domain"), POSIXErrorDomain}, {QStringLiteral("code"), error}});
    return Error(failure.domain(), failure.code(), info);
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool flushFolder(const QString& folder)
{
    // A folder opened read-only is enough for fsync; the descriptor is closed whether or not the
    // flush worked.
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

bool writeAllToDescriptor(int fd, const QByteArray& contents)
{
    qsizetype done = 0;
    while (done < contents.size()) {
        const ssize_t written = ::write(fd, contents.constData() + done, size_t(contents.size() - done));
        if (written < 0) {
            // An interrupted write retries at the same offset; a short write advances done and
            // loops on the rest, and any other failure leaves errno for the caller.
            if (errno == EINTR)
                continue;
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace platform
