/*
 * Resolves fixture and sample paths against folders fixed at build time by TARVIK_FIXTURE_DIR and
 * TARVIK_TESTDATA_DIR, and reports whether the samples and the screenshot tools are present.
 */
#include "TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvik::test {

QString fixturePath(const QString& relative)
{
    return QDir(QStringLiteral(TARVIK_FIXTURE_DIR)).filePath(relative);
}

QString samplePath(const QString& relative)
{
    return QDir(QStringLiteral(TARVIK_TESTDATA_DIR)).filePath(relative);
}

QByteArray readSample(const QString& relative)
{
    QFile file(samplePath(relative));
    // A missing sample and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString samplesMissingReason()
{
    const QFileInfo dir(QStringLiteral(TARVIK_TESTDATA_DIR));
    if (dir.isDir())
        return {};
    return QStringLiteral("sample folder %1 not found (set TARVIK_TESTDATA_DIR)").arg(dir.absoluteFilePath());
}

bool screenshotHarnessToolsPresent()
{
    // Each tool is looked up on PATH, and the first missing one ends the search.
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

} // namespace tarvik::test
