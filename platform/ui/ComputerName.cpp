/*
 * Gives the pretty host name from the machine-info file when it has a non-empty one, and Qt's
 * machine host name otherwise.
 */
#include "platform/ui/ComputerName.h"

#include <QFile>
#include <QSysInfo>

namespace platform {
namespace {
// systemd keeps the pretty name in /etc/machine-info as PRETTY_HOSTNAME=..., possibly quoted.
QString prettyHostName()
{
    QFile file(QStringLiteral("/etc/machine-info"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("PRETTY_HOSTNAME=")))
            continue;
        // 16 is the length of the key and its equals sign, so the value starts just after it.
        QString value = line.mid(16);
        // Strips one matching pair of quotes: "Study Desk" becomes Study Desk, while a lone or
        // mismatched quote stays.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value.trimmed();
    }
    return {};
}
} // namespace

QString computerName()
{
    const QString pretty = prettyHostName();
    return pretty.isEmpty() ? QSysInfo::machineHostName() : pretty;
}

} // namespace platform
