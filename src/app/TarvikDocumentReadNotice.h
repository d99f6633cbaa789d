#pragma once

#include "src/core/data/TarvikData.h"

#include "platform/core/Error.h"

#include <optional>

// What the user is told after opening a package that had to do without some of its files:
// nothing when it was read whole.
std::optional<platform::Error> packageReadNotice(const TarvikData& data, const QString& documentName);
