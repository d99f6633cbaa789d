#pragma once

#include <QString>
#include <functional>

namespace platform {

// Diagnostics are plain lines to the system log (standard error); there are no levels.
void logLine(const QString& line);

// Routes Qt's own messages through the same plain-line output.
void installLogHandler();

// Tests capture diagnostics by installing a sink; an empty function restores standard error.
using LogSink = std::function<void(const QString&)>;
void setLogSink(LogSink sink);

} // namespace platform
