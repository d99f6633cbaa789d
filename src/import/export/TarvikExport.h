#pragma once

#include "src/core/model/Activity.h"

#include "platform/core/Error.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// Writers of the export formats: plain line templates, no XML library.
namespace TarvikExport {

enum Format { FormatGPX = 0, FormatTCXActivities = 1, FormatTCXCourse = 2, FormatText = 3 };

inline const QString kGPXCreator = QStringLiteral("Tarvik - https://tarvik.org");
inline const QString kExportWriteFailed = QStringLiteral("EXPORT:WriteFailed");
// The file could not be written (the Cocoa domain's "unknown write error").
constexpr qint64 kExportWriteFailedCode = 512;

// Writes the activities to a temporary file beside `path` and replaces `path` only when the
// whole file was written. On failure an existing file is left as it was, and the error says so
// ("EXPORT:WriteFailed") with the file system's reason as its failure reason.
std::optional<platform::Error> exportActivities(const QList<std::shared_ptr<Activity>>& activities, const QString& path,
                                        int format);
// The whole export as bytes, for the formats this writer knows; empty for other codes.
QByteArray exportedBytes(const QList<std::shared_ptr<Activity>>& activities, int format);
// The GPS time stamp of the date ("yyyy-MM-dd'T'HH:mm:ss'Z'", UTC, whole seconds) appended as bytes.
void appendGPSTimeStamp(QByteArray& out, platform::Date date);
// Text escaped for XML content and attribute values.
QString escapedXMLText(const QString& text);

} // namespace TarvikExport
