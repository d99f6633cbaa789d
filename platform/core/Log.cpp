/*
 * Sends each diagnostic line, including Qt's own messages once the handler is installed, to one
 * replaceable sink, or to standard error when none is set. One mutex serializes writes and sink
 * changes.
 */
#include "platform/core/Log.h"

#include <QMutex>
#include <cstdio>

namespace platform {
namespace {

QMutex& sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

LogSink& currentSink()
{
    static LogSink sink;
    return sink;
}

void writeLine(const QString& line)
{
    // The lock is held across the sink call, so a sink that logs or replaces the sink would block
    // on this non-recursive mutex.
    QMutexLocker lock(&sinkMutex());
    if (currentSink()) {
        currentSink()(line);
        return;
    }
    const QByteArray bytes = line.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

void qtMessageHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    writeLine(message);
}

} // namespace

void logLine(const QString& line)
{
    writeLine(line);
}

void installLogHandler()
{
    qInstallMessageHandler(qtMessageHandler);
}

void setLogSink(LogSink sink)
{
    QMutexLocker lock(&sinkMutex());
    currentSink() = std::move(sink);
}

} // namespace platform
