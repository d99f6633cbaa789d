#pragma once

#include "platform/core/Date.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// Small pieces that several service clients share: service-supplied ids in request paths and
// dump names, the debug folders, and dates read back from stored authorization info.
namespace QZServiceItemHelpers {

// An id from a service as one percent-encoded path segment; none for an id that an HTTP stack
// would resolve as a step up or in place (empty, "." or "..").
std::optional<QString> pathSegment(const QString& id);
// A file name from safe characters only: never a separator or a leading dot.
QString safeFileName(const QString& name);
// "<home>/Tarvik-Debug/<folder>/" when it exists as a folder; empty otherwise (dumps are off).
QString debugFolder(const QString& folderName);
// Writes `data` atomically to `safeFileName(name)` in the existing debug folder and logs
// "<logPrefix> Download: File saved at path: %@"; nothing without the folder.
void writeDebugFile(const QString& folderName, const QString& logPrefix, const QString& name, const QByteArray& data);
// A stored date of either kind (the document gives dates back as date-times).
std::optional<platform::Date> dateFromInfoValue(const QVariant& value);

} // namespace QZServiceItemHelpers
