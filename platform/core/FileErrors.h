#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QString>

// Errors and small steps shared by the file-tree writers.
namespace platform {

Error fileError(qint64 code, const QString& path, const QString& reason);
// With the POSIX error beneath; a full disk or quota becomes the out-of-space error.
Error posixFileError(qint64 code, const QString& path, const QString& action, int error);
QByteArray nativePath(const QString& path);
// Makes the folder's entries (new names, renames, deletions) durable.
bool flushFolder(const QString& folder);
// Writes all of `contents` to the descriptor, going on after interruptions; false on an error.
bool writeAllToDescriptor(int fd, const QByteArray& contents);

} // namespace platform
