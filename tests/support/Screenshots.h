#pragma once

// Where tests that render a picture for people to look at write it: docs/screenshots, defined
// as TARVIK_SCREENSHOT_DIR by the test programs that render.

#include <QDir>
#include <QString>

namespace tarvik::test {

inline QString screenshotPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    return QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
}

} // namespace tarvik::test
