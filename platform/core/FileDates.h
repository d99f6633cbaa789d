#pragma once

#include "platform/core/Date.h"

#include <QString>
#include <optional>

namespace platform {

// When the file was created (its birth time), symbolic links resolved; none when the path does
// not exist or its file system keeps no birth time.
std::optional<Date> fileCreationDate(const QString& path);

} // namespace platform
