#pragma once

#include "platform/core/Log.h"

#include <exception>
#include <utility>

namespace platform {

// Runs work that the event loop called (an event, an animation frame) and logs an exception
// it raises instead of letting it unwind through Qt's event loop, which cannot take one: the
// application goes on, as the platform's own application does.
template <class Work>
void runReportingException(const char* what, Work&& work)
{
    try {
        std::forward<Work>(work)();
    } catch (const std::exception& exception) {
        logLine(QStringLiteral("Uncaught exception while %1: %2").arg(QLatin1String(what), QString::fromUtf8(exception.what())));
    } catch (...) {
        logLine(QStringLiteral("Uncaught exception while %1").arg(QLatin1String(what)));
    }
}

} // namespace platform
