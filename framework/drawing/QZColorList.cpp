/*
 * Loads named colours from a text file into a hash once, when the list is constructed; the shared
 * instance reads the bundled colour resource on first use and afterwards only answers lookups by
 * name.
 */
#include "framework/drawing/QZColorList.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

#include <QFile>
#include <QTextStream>

using platform::Color;

QZColorList& QZColorList::sharedColorList()
{
    // Function-local statics are created once, safely against concurrent first use.
    static QZColorList list(platform::Bundle::pathForResource(QStringLiteral("QZColors"), QStringLiteral("clr"), QStringLiteral("colors")));
    return list;
}

QZColorList::QZColorList(const QString& path)
{
    QFile file(path);
    // An empty path or a file that cannot be opened is logged and leaves the list empty.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        platform::logLine(QStringLiteral("QZColorList: cannot read colour list \"%1\"").arg(path));
        return;
    }
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Four fields are a name plus red, green and blue; a fifth adds alpha. Lines with any
        // other count are skipped.
        if (fields.size() != 4 && fields.size() != 5)
            continue;
        // The alpha defaults to 1 when a line has only four fields.
        double values[4] = {0, 0, 0, 1};
        bool ok = true;
        // The loop stops at the first field that is not a number, and that line is then dropped.
        for (int i = 1; i < fields.size() && ok; ++i)
            values[i - 1] = fields[i].toDouble(&ok);
        if (ok)
            m_colors.insert(fields[0], Color::calibratedRGB(values[0], values[1], values[2], values[3]));
    }
}

Color QZColorList::colorWithName(const QString& name) const
{
    // An unknown name gives a default-constructed Color.
    return m_colors.value(name);
}
