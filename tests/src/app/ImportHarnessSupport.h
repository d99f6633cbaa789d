#pragma once

// The real program on a copy of the three-run document, importing a sample file (or a fixture
// given by its whole path) through File > Import under the screenshot harness.
#include "support/TestData.h"

#include "platform/archive/PropertyList.h"
#include "platform/core/FileWrapper.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tarvik::test {

struct HarnessImport {
    QString errors; // the harness's, empty on success
    QString programLog;
};

// Types `path` (a file or a folder) into the import sheet and confirms it, waits `seconds`, runs
// `laterSteps` (harness step lines), then captures into `shot`. `defaults` are the program's user
// defaults; `options` go to the harness; `binary` runs in place of the program.
inline HarnessImport importPathThroughTheMenu(const QTemporaryDir& folder, const QString& path, const QString& shot,
                                              int seconds, const QVariantMap& defaults = {},
                                              const QStringList& options = {}, const QByteArray& laterSteps = {},
                                              const QString& binary = QStringLiteral(TARVIK_BINARY))
{
    HarnessImport run;
    // The import changes the document: it works on a copy.
    const QString document = folder.filePath(QStringLiteral("three-runs.tarvik5"));
    const auto fixture = platform::FileWrapper::fromPath(fixturePath(QStringLiteral("documents/three-runs.tarvik5")));
    if (!fixture || !fixture->writeToPath(document, nullptr, true)) {
        run.errors = QStringLiteral("the document was not copied");
        return run;
    }
    const QString defaultsPath = folder.filePath(QStringLiteral("Tarvik.plist"));
    if (!defaults.isEmpty()) {
        QFile file(defaultsPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(platform::PropertyList::toBinary(defaults)) < 0) {
            run.errors = QStringLiteral("the defaults were not written");
            return run;
        }
    }
    const QString steps = folder.filePath(QStringLiteral("steps"));
    {
        QFile file(steps);
        if (!file.open(QIODevice::WriteOnly)) {
            run.errors = QStringLiteral("the steps were not written");
            return run;
        }
        file.write("sleep 2\nkey ctrl+i\nsleep 2\ntype ");
        file.write(path.toUtf8());
        file.write("\nsleep 0.5\nkey Return\nsleep " + QByteArray::number(seconds) + "\n");
        file.write(laterSteps);
    }
    const QString log = folder.filePath(QStringLiteral("program.log"));
    QProcess harness;
    harness.start(QStringLiteral(TARVIK_SOURCE_DIR "/scripts/screenshot"),
                  QStringList{QStringLiteral("--binary"), binary, QStringLiteral("--steps"), steps,
                              QStringLiteral("--log"), log, QStringLiteral("--defaults"), defaultsPath,
                              QStringLiteral("--timeout"), QStringLiteral("30"), QStringLiteral("--output"), shot} +
                      options + QStringList{QStringLiteral("--"), document});
    const bool ended = harness.waitForFinished(150000);
    QFile logFile(log);
    run.programLog = logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString();
    if (!ended)
        run.errors = QStringLiteral("the harness did not end");
    else if (harness.exitCode() != 0)
        run.errors = QString::fromUtf8(harness.readAllStandardError());
    return run;
}

// The same with a sample file of the test data.
inline HarnessImport importSampleThroughTheMenu(const QTemporaryDir& folder, const QString& sample, const QString& shot,
                                                int seconds, const QVariantMap& defaults = {},
                                                const QStringList& options = {}, const QByteArray& laterSteps = {})
{
    return importPathThroughTheMenu(folder, samplePath(sample), shot, seconds, defaults, options, laterSteps);
}

} // namespace tarvik::test
