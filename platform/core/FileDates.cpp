#include "platform/core/FileDates.h"

#include <QDateTime>
#include <QFileInfo>

namespace platform {

std::optional<Date> fileCreationDate(const QString& path)
{
    // Qt asks statx on Linux; file systems without birth times give an invalid time.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    const QDateTime birth = QFileInfo(target).birthTime();
    if (!birth.isValid())
        return std::nullopt;
    return Date::fromDateTime(birth);
}

} // namespace platform
