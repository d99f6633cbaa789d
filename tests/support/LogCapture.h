#pragma once

#include "platform/core/Log.h"

#include <QStringList>

namespace tarvik::test {

// Collects the diagnostic lines written while it lives (the log calls the sink under its lock).
struct LogCapture {
    LogCapture()
    {
        platform::setLogSink([this](const QString& line) { lines.append(line); });
    }
    ~LogCapture() { platform::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines;
};

} // namespace tarvik::test
